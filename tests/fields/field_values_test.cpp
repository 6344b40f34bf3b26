// SPDX-License-Identifier: GPL-3.0-or-later
// Ranges and shown forms of the fields: what a page would show for a code,
// and the code a typed shown value gives back.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "fields/field_table.h"
#include "model/model.h"

namespace t6 {
namespace {

// Checks both directions between a field's stored code and the text a page shows for it. Tables
// pin chosen codes to their text, and typed text to a code or a reason for refusal; a loop over
// the whole field table then feeds shown text back to the parser and expects the same code.
// ParsedValue holds either the code or the reason, so the tests ask which one is there before they
// take the code. An unknown field name is recorded as a failure and answered with an empty entry,
// so that callers still get a reference.
const FieldInfo& Field(const char* name) {
    const FieldInfo* field = FindField(name);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a reference.
    EXPECT_NE(field, nullptr) << name;
    static const FieldInfo kNone{};
    return field ? *field : kNone;
}

// Gives an empty string when the parse succeeded, so it can go into a failure message without a
// check beforehand.
std::string ReasonOf(const ParsedValue& parsed) {
    const std::string* reason = std::get_if<std::string>(&parsed);
    return reason ? *reason : std::string();
}

TEST(FieldValuesTest, CodesShowAsTheirPagesShowThem) {
    struct Case {
        const char* field;
        unsigned code;
        const char* shown;
    };
    // Some codes worked through: echoA.delay counts tenths of a millisecond but is shown in steps
    // of 2 ms, so 4990 becomes 498ms. The equaliser gain is (code - 120) / 5, so 104 gives -3.2dB,
    // and micLeft.level is code / 2 - 10. sensitivityAndKey holds the key plus 7 in its high four
    // bits and H or L in the low ones: 0xE1 is 14 - 7 = 7 with H, while 0xF0 and 0x02 fit no such
    // pair and appear as plain codes.
    const Case cases[] = {
        {"echoA.volume", 55, "55%"},
        {"echoA.delay", 4800, "480ms"},
        {"echoA.delay", 4990, "498ms"},  // loaded by whole slider steps
        {"echoA.preDelay", 1500, "150ms"},
        {"echoB.rightDelay", 50, "0%"},
        {"echoB.rightDelay", 0, "-50%"},
        {"reverb.reverbTime", 5000, "500ms"},
        {"reverb.preDelay", 2000, "200ms"},
        {"micLeft.level", 0, "-10.0dB"},
        {"micLeft.level", 20, "0.0dB"},
        {"micLeft.level", 40, "10.0dB"},
        {"micLeft.feedback", 3, "FB.EX3"},
        {"musicLeft.noiseGate.threshold", 0, "OFF"},
        {"musicLeft.noiseGate.threshold", 1, "-77dBV"},
        {"musicLeft.noiseGate.attack", 0, "0.5ms"},
        {"musicLeft.noiseGate.release", 7, "Atk X32"},
        {"musicLeft.compressor.threshold", 34, "12dBV"},
        {"outputSets[0].channels[3].limiter.threshold", 0, "-22dB"},
        {"musicLeft.compressor.ratio", 40, "100"},
        {"musicLeft.bands[3].gainCode", 120, "0.0dB"},
        {"musicLeft.bands[3].gainCode", 104, "-3.2dB"},
        {"musicLeft.bands[3].gainCode", 180, "12.0dB"},
        {"musicLeft.bands[3].freqCode", 204, "1000Hz"},
        {"musicLeft.bands[3].freqCode", 0, "19.7Hz"},
        {"musicLeft.bands[3].freqCode", 361, "20600Hz"},
        {"musicLeft.bands[3].qIndex", 10, "0.710"},
        {"musicLeft.bands[3].kind", 2, "LS"},
        {"musicLeft.highPass.slope", 4, "12dBLink-Riley"},
        {"musicRight.dynBands[1].threshold", 48, "0dBV"},
        {"musicRight.dynBands[1].band.gainCode", 60, "-12.0dB"},
        {"musicRight.dynBands[1].active", 1, "on"},
        {"musicLeft.bassExciter.amount", 9, "9"},
        {"outputSets[2].channels[4].delay", 1500, "150.0ms"},
        {"outputSets[0].channels[1].mix[4].level", 200, "200%"},
        {"outputSets[0].channels[1].mute", 0, "off"},
        {"outputMode", 3, "Decode"},
        {"system.inputSelect", 8, "ARC"},
        {"system.phantomPower", 1, "ON"},
        {"system.remoteControl", 0, "Disable"},
        {"system.sensitivityAndKey", 0xE1, "7 H"},
        {"system.sensitivityAndKey", 0x00, "-7 L"},
        {"system.masterVolume[2]", 0x80 | 40, "40 muted"},
        {"system.masterVolume[0]", 70, "70"},
        {"system.maxVolume[1]", 84, "84"},
        {"system.inputGain[3]", 40, "10.0"},
        {"presetName[4]", 'A', "65"},
        // Codes no page would store are shown as codes, never as a near value.
        {"echoA.volume", 101, "code 101"},
        {"musicLeft.bands[3].gainCode", 200, "code 200"},
        {"outputMode", 4, "code 4"},
        {"system.masterVolume[0]", 71, "code 71"},
        {"system.sensitivityAndKey", 0xF0, "code 240"},
        {"system.sensitivityAndKey", 0x02, "code 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownText(Field(c.field), c.code), c.shown) << c.field << " " << c.code;
    }
    // The third argument puts a space between number and unit; a word such as OFF stays as it is.
    EXPECT_EQ(ShownText(Field("echoA.delay"), 2000, true), "200 ms");
    EXPECT_EQ(ShownText(Field("micLeft.feedback"), 0, true), "OFF");
    EXPECT_EQ(ShownText(Field("musicLeft.noiseGate.threshold"), 0, true), "OFF");
    EXPECT_EQ(ShownText(Field("musicLeft.noiseGate.attack"), 19, true), "400 ms");
}

// Every code a page can store comes back from its own shown text, for
// every field: the forms print nothing they cannot read.
TEST(FieldValuesTest, EveryShownValueReadsBackAsItsCode) {
    for (const FieldInfo& field : AllFields()) {
        const unsigned factor = field.form.factor;
        const unsigned span = field.form.maximum - field.form.minimum;
        // Keeps the loop to some hundreds of codes per field, in multiples of factor from the
        // minimum on. A span of 65535 with factor 1 gives a stride of 163. A span of 5000 with
        // factor 20 gives 12 / 20 * 20 = 0, which max raises to 20, as a stride of 0 would never
        // end the loop. factor itself must not be 0, since it divides.
        const unsigned stride = std::max(factor, span / 400 / factor * factor);
        for (unsigned code = field.form.minimum; code <= field.form.maximum; code += stride) {
            const bool muteBit = field.form.shown == Shown::VolumeAndMute;
            // A volume with a mute bit is tried plain and muted, for example as 40 and 168. Other
            // fields simply get the same value twice.
            for (const unsigned value : {code, muteBit ? code | 0x80u : code}) {
                // Between the minimum and the maximum there can be codes the field does not take.
                // Those have no shown form to read back, so they are left out.
                if (!InRange(field, value)) continue;
                for (const bool spaced : {false, true}) {
                    const std::string shown = ShownText(field, value, spaced);
                    const ParsedValue parsed = ParseShown(field, shown);
                    ASSERT_TRUE(std::holds_alternative<unsigned>(parsed))
                        << field.name << " " << shown << ": " << ReasonOf(parsed);
                    ASSERT_EQ(std::get<unsigned>(parsed), value) << field.name << " " << shown;
                }
            }
        }
    }
}

TEST(FieldValuesTest, TypedShownValuesGiveTheirCodesOrTheReason) {
    struct Case {
        const char* field;
        const char* typed;
        int code;                 // -1: refused
        const char* reason = "";  // part of the reason
    };
    // The way back from text: -3.5dB for micLeft.level is (-3.5 + 10) * 2 = 13, and "+7 h" is (7 +
    // 7) * 16 + 1 = 0xE1. Case and outer spaces do not matter and the unit may be left out, but a
    // wrong unit is refused. So is a value between two steps, such as 241ms, while frequency and Q
    // take the nearest list entry: 0.7 gives the code shown as 0.710. Outside the list nothing is
    // taken, so 5Hz is refused.
    const Case cases[] = {
        {"echoA.delay", "240ms", 2400},
        {"echoA.delay", "240 ms", 2400},
        {"echoA.delay", " 240MS ", 2400},
        {"echoA.delay", "240", 2400},
        {"echoA.delay", "241ms", -1, "echoA.delay takes 0..500ms in steps of 2"},
        {"echoA.delay", "502ms", -1, "0..500ms"},
        {"echoA.delay", "-2ms", -1, "0..500ms"},
        {"echoA.delay", "240s", -1, "0..500ms"},
        {"echoB.rightDelay", "-50%", 0},
        {"echoB.rightDelay", "+50", 100},
        {"micLeft.level", "-3.5dB", 13},
        {"micLeft.level", "-3.4dB", -1, "in steps of 0.5"},
        {"musicLeft.bands[0].gainCode", "-3.2", 104},
        {"musicLeft.bands[0].gainCode", "12.2dB", -1, "-24.0..12.0dB in steps of 0.2"},
        {"musicLeft.extraBands[0].gainCode", "24dB", 240},
        {"musicRight.dynBands[0].band.gainCode", "-20", -1, "-12.0..12.0dB"},
        {"musicLeft.bands[0].freqCode", "1000Hz", 204},
        {"musicLeft.bands[0].freqCode", "1001", 204},    // the nearest list frequency
        {"musicLeft.bands[0].freqCode", "94.5 Hz", 82},  // a tie goes up
        {"musicLeft.bands[0].freqCode", "5Hz", -1, "19.7..20600Hz"},
        {"musicLeft.bands[0].freqCode", "1kHz", -1, "19.7..20600Hz"},
        {"musicLeft.bands[0].qIndex", "0.7", 10},
        {"musicLeft.bands[0].qIndex", "500", -1, "0.400..128.000"},
        {"musicLeft.bands[0].kind", "ls", 2},
        {"musicLeft.bands[0].kind", "peak", -1, "BY, P, LS, HS"},
        {"musicLeft.highPass.slope", "24dB Butuerworth", 8},
        {"musicLeft.noiseGate.threshold", "off", 0},
        {"musicLeft.noiseGate.threshold", "-77dBV", 1},
        {"musicLeft.noiseGate.threshold", "-78dBV", -1, "OFF or -77..-18dBV"},
        {"musicLeft.noiseGate.attack", "1.0ms", 2},
        {"musicLeft.noiseGate.attack", "1 ms", 2},  // a listed number by its value
        {"musicLeft.compressor.ratio", "4", 10},
        {"musicLeft.compressor.release", "atk x4", 1},
        {"outputSets[1].channels[4].delay", "12.3ms", 123},
        {"outputSets[1].channels[4].delay", "12.34ms", -1, "0.0..150.0ms"},
        {"outputSets[1].channels[4].mute", "ON", 1},
        {"outputSets[1].channels[4].mute", "1", -1, "off, on"},
        {"outputMode", "disco", 2},
        {"system.inputSelect", "HDMI2", 6},
        {"system.sensitivityAndKey", "0 L", 0x70},
        {"system.sensitivityAndKey", "+7 h", 0xE1},
        {"system.sensitivityAndKey", "8 L", -1, "key -7..7"},
        {"system.masterVolume[1]", "84", 84},
        {"system.masterVolume[1]", "12 muted", 0x80 | 12},
        {"system.masterVolume[0]", "71", -1, "0..70"},
        {"system.presetNumber", "21", 21},
        {"system.presetNumber", "0", -1, "1..21"},
        {"presetName[0]", "65", 65},
        {"musicLeft.lowPass.side", "0", -1, "takes a whole number 1"},
        {"echoA.volume", "", -1, "0..100%"},
        {"echoA.volume", "1e2", -1, "0..100%"},
    };
    for (const Case& c : cases) {
        const ParsedValue parsed = ParseShown(Field(c.field), c.typed);
        if (c.code >= 0) {
            ASSERT_TRUE(std::holds_alternative<unsigned>(parsed))
                << c.field << " '" << c.typed << "': " << ReasonOf(parsed);
            EXPECT_EQ(std::get<unsigned>(parsed), unsigned(c.code)) << c.field << " '" << c.typed << "'";
        } else {
            // If the text was wrongly accepted, ReasonOf is empty and the expected part is not
            // found. This holds as long as each refused row names a part, since an empty one would
            // match any reason.
            EXPECT_NE(ReasonOf(parsed).find(c.reason), std::string::npos)
                << c.field << " '" << c.typed << "': " << ReasonOf(parsed);
        }
    }
}

TEST(FieldValuesTest, CodesAreWholeNumbersWithinTheFieldsRange) {
    struct Case {
        const char* field;
        const char* typed;
        int code;  // -1: refused
    };
    // Codes are taken as they are: 4990 stays 4990, although a page shows it as 498ms. For a
    // volume with a mute bit, 212 is 128 + 84 and valid, while 85 lies between the highest level
    // and the mute bit and is refused. 65536 is one more than two bytes can hold.
    const Case cases[] = {
        {"echoA.volume", "100", 100},
        {"echoA.volume", "101", -1},
        {"echoA.volume", "-1", -1},
        {"echoA.volume", "5.0", -1},
        {"echoA.volume", "", -1},
        {"echoA.delay", "4990", 4990},
        {"echoA.delay", "5001", -1},
        {"reverb.reverbTime", "50000", 50000},
        {"system.spare", "65535", 65535},
        {"system.spare", "65536", -1},
        {"system.masterVolume[2]", "212", 212},
        {"system.masterVolume[2]", "85", -1},
    };
    for (const Case& c : cases) {
        const ParsedValue parsed = ParseCode(Field(c.field), c.typed);
        if (c.code >= 0) {
            ASSERT_TRUE(std::holds_alternative<unsigned>(parsed)) << c.field << " " << c.typed;
            EXPECT_EQ(std::get<unsigned>(parsed), unsigned(c.code)) << c.field << " " << c.typed;
        } else {
            EXPECT_EQ(ReasonOf(parsed), c.field + std::string(" takes a whole number ") + CodeRangeText(Field(c.field)))
                << c.typed;
        }
    }
    EXPECT_EQ(CodeRangeText(Field("echoA.volume")), "0..100");
    EXPECT_EQ(CodeRangeText(Field("system.masterVolume[0]")), "0..70, plus 128 when muted");
}

// The factory defaults are values the pages can show: a wrong range or a
// form on the wrong field shows up here. presetNumber starts at 0, which
// the system page turns into 1.
TEST(FieldValuesTest, TheFactoryDefaultsLieInEveryRange) {
    ResetModelForTest();
    LoadDefaults();
    for (const FieldInfo& field : AllFields()) {
        // Its range begins at 1, so the starting value would be reported as out of range.
        if (field.name == "system.presetNumber") continue;
        const unsigned value = ReadField(field, TheModel().image, TheModel().system);
        EXPECT_TRUE(InRange(field, value)) << field.name << " = " << value << ", range " << CodeRangeText(field);
    }
}

TEST(FieldValuesTest, OnlyThePasswordsArePasswordFields) {
    int passwords = 0;
    for (const FieldInfo& field : AllFields()) {
        // Worked out from the names and not from the table's own marking, so a password field left
        // unmarked and an ordinary field marked as a password both fail.
        const bool password =
            field.name.starts_with("system.panelPassword[") || field.name.starts_with("system.systemPassword[");
        EXPECT_EQ(field.IsPassword(), password) << field.name;
        passwords += password;
    }
    // Guards the loop itself: if the name prefixes matched nothing and no field were marked, the
    // comparisons above would all agree. Four panel and six system password bytes must turn up.
    EXPECT_EQ(passwords, 4 + 6);
    EXPECT_EQ(FindField("imageSum")->role, FieldRole::Checksum);
    // A mistyped name is never answered with a password field's name.
    for (const std::string& close : CloseFieldNames("system.panelPassword", 5))
        EXPECT_FALSE(FindField(close)->IsPassword()) << close;
}

}  // namespace
}  // namespace t6
