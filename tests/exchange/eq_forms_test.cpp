// SPDX-License-Identifier: GPL-3.0-or-later
// Single filter lines as each tool and version writes them, each with the
// band or crossover side it must become on the music equaliser of a unit as
// it starts, read from every encoding the tools save in and in both decimal
// forms: the mapping end to end, as a user's file reaches it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "exchange/eq_import.h"
#include "exchange/eq_text.h"
#include "model/model.h"

namespace t6::exchange {
namespace {

// In the lines below '~' stands for a no-break space and '^' for a narrow
// no-break (thin) space, as locales put them between digit groups.
constexpr char kNoBreak = '~', kThin = '^';

// Whether the line is also read with ',' for its decimal points (a locale
// with the decimal comma). Lines that already carry a locale's own marks
// are read as written.
enum class Decimals { Both, AsWritten };

// One row of the tables below. The table's name function takes `name` as the last part of the
// gtest case name, so it must be unique within its suite and hold just letters, digits and
// underscores.
struct LineCase {
    const char* name;
    const char* line;
    Decimals decimals;
    // Compared whole with the line's `applied` text, so spacing, sign, rounding and the spelling
    // of a slope name all count.
    const char* becomes;  // the report's "->" text; "" when the line is skipped
    // Searched for as a substring in the joined reasons. An empty string is found in any text, so
    // "" checks nothing about the reasons.
    const char* reason;   // part of a reason of the line, or ""
};

// gtest finds this by argument lookup, so it has to sit in the namespace of LineCase. Without it a
// failing case would be printed as the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// The encodings a text arrives in, with a note line above the filter that
// holds a character beyond ASCII ("é"): without a mark, it tells UTF-8 from
// the 8-bit encoding as a real file's header does.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Encoded(const std::string& line) {
    // The \x01 is a placeholder that the loop swaps for the accented letter of each encoding. A
    // hex escape runs on over hex digits, and it ends here because 'j' is not one.
    const std::string text = "Notes: s\x01jour\r\n" + line + "\r\n";
    // UTF-16 starts with its byte order mark, FF FE, which says that the low byte of each unit
    // comes first.
    std::vector<std::uint8_t> utf8, eightBit, utf16 = {0xFF, 0xFE};
    auto add16 = [&](unsigned unit) {
        // Low byte, then high byte, to agree with the mark: 0x202F goes out as 2F 20.
        utf16.insert(utf16.end(), {std::uint8_t(unit & 0xFF), std::uint8_t(unit >> 8)});
    };
    for (const char ch : text) {
        if (ch == '\x01') {  // e acute
            utf8.insert(utf8.end(), {0xC3, 0xA9});
            eightBit.push_back(0xE9);
            add16(0xE9);
        } else if (ch == kNoBreak) {
            utf8.insert(utf8.end(), {0xC2, 0xA0});
            eightBit.push_back(0xA0);
            add16(0xA0);
        } else if (ch == kThin) {
            utf8.insert(utf8.end(), {0xE2, 0x80, 0xAF});
            eightBit.push_back(0xA0);  // the 8-bit encoding has no narrow one
            add16(0x202F);
        } else {
            utf8.push_back(std::uint8_t(ch));
            eightBit.push_back(std::uint8_t(ch));
            // The cast to an unsigned byte comes first so that a char can't be sign-extended into
            // the high half of the unit.
            add16(std::uint8_t(ch));
        }
    }
    // EF BB BF is the UTF-8 form of the byte order mark. The bytes after it are the same as in the
    // unmarked text, so the two cases differ in the mark alone.
    std::vector<std::uint8_t> marked = {0xEF, 0xBB, 0xBF};
    marked.insert(marked.end(), utf8.begin(), utf8.end());
    return {{"utf8", utf8}, {"utf8_mark", marked}, {"utf16_mark", utf16}, {"8bit", eightBit}};
}

// Every '.' between two digits as ','.
std::string WithDecimalCommas(std::string line) {
    // Starting at 1 and stopping one short of the end gives each tested character a neighbour on
    // both sides; lines under three characters pass through untouched. "Fc 1~276.5 Hz" becomes "Fc
    // 1~276,5 Hz".
    for (std::size_t i = 1; i + 1 < line.size(); ++i)
        if (line[i] == '.' && std::isdigit(static_cast<unsigned char>(line[i - 1])) &&
            std::isdigit(static_cast<unsigned char>(line[i + 1])))
            line[i] = ',';
    // A line without such a point, like the empty slot, comes back as it was and is then simply
    // read twice.
    return line;
}

// The model is global state shared by the whole test program, so the fixture rebuilds it before
// each case and no case depends on which ran earlier.
class ToolLine : public ::testing::TestWithParam<LineCase> {
protected:
    void SetUp() override {
        // Reset comes before the defaults, since a reset afterwards could discard what they put in
        // the image that the test reads.
        ResetModelForTest();
        LoadDefaults();
    }
};

// Runs one row through bytes, parser and plan, up to eight times: two decimal forms in four
// encodings. All of them must give the same result, so a failure names the form and encoding it
// came from.
TEST_P(ToolLine, BecomesItsBandOrCrossoverSideInEveryEncodingAndDecimalForm) {
    const LineCase& c = GetParam();
    ParseOptions options;
    // The channel names belong to the same equaliser whose records are read next, so parser and
    // plan work for one target.
    options.channelNames = EqualiserNames()[kEqMusicL].channelNames;
    // Held const outside the loops: each form and encoding is planned against the same starting
    // records, and a filter therefore lands in band 1 every time.
    const EqualiserRecords musicL = *ReadEqualiser(TheModel().image, kEqMusicL);
    std::vector<std::string> forms = {c.line};
    if (c.decimals == Decimals::Both) forms.push_back(WithDecimalCommas(c.line));
    for (const std::string& form : forms) {
        for (const auto& [encoding, bytes] : Encoded(form)) {
            const std::string where = form + " (" + encoding + ")";
            const ParseResult parsed = ParseEqBytes(bytes, options);
            // ASSERT rather than EXPECT, as there is no parsed text worth planning after a failed
            // parse.
            ASSERT_TRUE(parsed.ok) << where << ": " << parsed.error;
            const ImportPlan plan = PlanImport(parsed.text, musicL);
            // Exactly one report line: the note above the filter must not turn into one of its
            // own. The check also guards the access to lines[0] below.
            ASSERT_EQ(plan.lines.size(), 1u) << where;
            const ReportLine& line = plan.lines[0];
            std::string reasons;
            for (const std::string& reason : line.reasons) reasons += reason + "\n";
            // A skipped line has an empty `applied`, which is why its row has "" here and rests on
            // the reason instead.
            EXPECT_EQ(line.applied, c.becomes) << where << "\n" << reasons;
            EXPECT_NE(reasons.find(c.reason), std::string::npos) << where << "\n" << reasons;
            // Skipping is not the same as failing to read: a notch or an empty slot is understood
            // and must stay off this list.
            EXPECT_TRUE(plan.unreadable.empty()) << where << "\n" << reasons;
        }
    }
}

// Values go to the unit's steps. Gains move in 0.2 dB, and these halfway gains go to the higher
// step: 5.5 becomes +5.6, -3.5 becomes -3.4. LSC and HSC give the shelf's centre, so 105 Hz stays
// 105. LS with a Q gives the corner, and the centre of a +6 dB shelf lies above it: 100 becomes
// 118 Hz.
INSTANTIATE_TEST_SUITE_P(
    HeadphoneResults, ToolLine,
    ::testing::Values(LineCase{"low_shelf_centre", "Filter 1: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.70", Decimals::Both,
                               "band 1: LS 105 Hz Q 0.71 +5.6 dB", ""},
                      LineCase{"peak", "Filter 2: ON PK Fc 1250 Hz Gain -3.5 dB Q 1.41", Decimals::Both,
                               "band 1: P 1260 Hz Q 1.40 -3.4 dB", ""},
                      LineCase{"high_shelf_centre", "Filter 10: ON HSC Fc 10000 Hz Gain -2.8 dB Q 0.70", Decimals::Both,
                               "band 1: HS 10100 Hz Q 0.71 -2.8 dB", ""},
                      LineCase{"older_shelf_with_q_is_a_corner", "Filter 1: ON LS Fc 100 Hz Gain 6.0 dB Q 0.7071",
                               Decimals::Both, "band 1: LS 118 Hz Q 0.71 +6.0 dB", "read as the corner frequency"},
                      LineCase{"oldest_without_numbers", "Filter: ON PK Fc 3000 Hz Gain 2.1 dB Q 0.9", Decimals::Both,
                               "band 1: P 3000 Hz Q 0.89 +2.2 dB", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Digit grouping is the hard part here. In "8.000 Hz ... -2,0 dB" the comma is the decimal mark,
// so the point must group thousands and Fc is 8000; that row is AsWritten because swapping its
// point would destroy the case. By contrast "Q 4.000" has to stay 4 in both decimal forms. The Q
// of a pass picks its slope type: 0.577 Bessel, 0.5 Linkwitz-Riley, 0.707 Butterworth.
INSTANTIATE_TEST_SUITE_P(
    MeasurementExports, ToolLine,
    ::testing::Values(
        LineCase{"padded_peak", "Filter  1: ON  PK       Fc   50.0 Hz  Gain  -8.50 dB  Q  4.000", Decimals::Both,
                 "band 1: P 49.6 Hz Q 4.00 -8.4 dB", ""},
        LineCase{"dot_thousands_comma_decimals", "Filter  2: ON  PK       Fc   8.000 Hz  Gain  -2,0 dB  Q  1,500",
                 Decimals::AsWritten, "band 1: P 8000 Hz Q 1.50 -2.0 dB", "Fc read in thousands: 8000 Hz"},
        LineCase{"no_break_thousands", "Filter  3: ON  PK       Fc   1~276 Hz  Gain  -4.00 dB  Q  2.500",
                 Decimals::Both, "band 1: P 1280 Hz Q 2.50 -4.0 dB", "Fc read in thousands: 1276 Hz"},
        LineCase{"thin_thousands", "Filter  4: ON  PK       Fc   12^500 Hz  Gain  1.50 dB  Q  3.000", Decimals::Both,
                 "band 1: P 12500 Hz Q 3.00 +1.6 dB", "Fc read in thousands: 12500 Hz"},
        LineCase{"space_thousands", "Filter  5: ON  PK       Fc   2 150 Hz  Gain  -3.00 dB  Q  5.000", Decimals::Both,
                 "band 1: P 2160 Hz Q 5.00 -3.0 dB", "Fc read in thousands: 2150 Hz"},
        LineCase{"thousands_with_decimals", "Filter  5: ON  PK       Fc   1~276.5 Hz  Gain  -3.00 dB  Q  5.000",
                 Decimals::Both, "band 1: P 1280 Hz Q 5.00 -3.0 dB", ""},
        LineCase{"modal_with_t60",
                 "Filter  6: ON  Modal    Fc   89.40 Hz  Gain  -4.00 dB  Q 12.197  T60 target   300 ms", Decimals::Both,
                 "band 1: P 90.1 Hz Q 12.00 -4.0 dB", "read: T60 target ignored"},
        LineCase{"low_shelf_q", "Filter 15: ON  LS Q     Fc   500.0 Hz  Gain   6.00 dB Q  0.707", Decimals::Both,
                 "band 1: LS 595 Hz Q 0.71 +6.0 dB", "read as the corner frequency"},
        LineCase{"high_shelf_q", "Filter 16: ON  HS Q     Fc   6~000 Hz  Gain  -3.00 dB Q  0.707", Decimals::Both,
                 "band 1: HS 5550 Hz Q 0.71 -3.0 dB", "read as the corner frequency"},
        LineCase{"high_pass_q", "Filter 17: ON  HP Q     Fc   35.0 Hz  Q  0.577", Decimals::Both,
                 "high-pass: 12dB Bessel 35.1 Hz", ""},
        LineCase{"low_pass_q", "Filter 18: ON  LP Q     Fc   18~000 Hz  Q  0.500", Decimals::Both,
                 "low-pass: 12dBLink-Riley 18000 Hz", ""},
        LineCase{"low_shelf_6db", "Filter  7: ON  LS 6dB   Fc   80.0 Hz  Gain   4.00 dB", Decimals::Both,
                 "band 1: LS 101 Hz Q 0.50 +4.0 dB", "corner 80"},
        LineCase{"high_shelf_12db", "Filter  8: ON  HS 12dB  Fc   8~000 Hz  Gain  -2.50 dB", Decimals::Both,
                 "band 1: HS 7410 Hz Q 0.71 -2.4 dB", "corner 8000"},
        LineCase{"first_order_high_pass", "Filter  9: ON  HP1      Fc   25.0 Hz", Decimals::Both,
                 "high-pass: 6dB/ct 24.8 Hz", ""},
        LineCase{"first_order_low_pass", "Filter 10: ON  LP1      Fc   16~000 Hz", Decimals::Both,
                 "low-pass: 6dB/ct 16000 Hz", ""},
        LineCase{"high_pass_with_q", "Filter 11: ON  HPQ      Fc   30.0 Hz  Q  0.707", Decimals::Both,
                 "high-pass: 12dB Butuerworth 30.1 Hz", ""},
        LineCase{"notch_without_q", "Filter 12: ON  NO       Fc   800.0 Hz", Decimals::Both, "", "no notch"},
        LineCase{"switched_off", "Filter 13: OFF PK       Fc   1~000 Hz  Gain  -3.00 dB  Q  2.000", Decimals::Both, "",
                 "switched OFF"},
        LineCase{"empty_slot", "Filter 14: ON  None", Decimals::Both, "", "empty slot"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    SystemEqualiserConfigs, ToolLine,
    ::testing::Values(LineCase{"unit_spelled_apart", "Filter  1: ON  PK  Fc     100H z  Gain  -3.0 dB  Q  10.00",
                               Decimals::Both, "band 1: P 101 Hz Q 10.10 -3.0 dB", ""},
                      LineCase{"units_joined", "Filter 3: ON PK Fc 2000Hz Gain +1.5dB Q 3", Decimals::Both,
                               "band 1: P 2000 Hz Q 3.00 +1.6 dB", ""},
                      LineCase{"centre_shelf_slope_joined", "Filter: ON LSC 12dB Fc 80 Hz Gain 4 dB", Decimals::Both,
                               "band 1: LS 80.3 Hz Q 0.71 +4.0 dB", ""},
                      LineCase{"centre_shelf_slope_apart", "Filter: ON HSC 6 dB Fc 6000 Hz Gain 2 dB", Decimals::Both,
                               "band 1: HS 5990 Hz Q 0.50 +2.0 dB", ""},
                      LineCase{"corner_shelf_slope_apart", "Filter: ON LS 12 dB Fc 100 Hz Gain 6.0 dB", Decimals::Both,
                               "band 1: LS 118 Hz Q 0.71 +6.0 dB", "corner 100"},
                      LineCase{"bandwidth", "Filter: ON PEQ Fc 500 Hz Gain -2 dB BW Oct 1.0", Decimals::Both,
                               "band 1: P 500 Hz Q 1.40 -2.0 dB", "BW Oct 1 is Q"},
                      LineCase{"high_pass", "Filter: ON HP Fc 80 Hz", Decimals::Both,
                               "high-pass: 12dB Butuerworth 80.3 Hz", ""},
                      LineCase{"high_pass_6db_per_octave", "Filter: ON HP Fc 40 Hz 6 dB/oct", Decimals::Both,
                               "high-pass: 6dB/ct 40.1 Hz", ""},
                      LineCase{"low_pass_6db_per_octave_first", "Filter: ON LP 6dB/oct Fc 12000 Hz", Decimals::Both,
                               "low-pass: 6dB/ct 12000 Hz", ""},
                      LineCase{"band_pass", "Filter: ON BP Fc 1000 Hz Q 2", Decimals::Both, "", "no band-pass"},
                      LineCase{"all_pass", "Filter: ON AP Fc 1000 Hz Q 0.5", Decimals::Both, "", "no all-pass"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace t6::exchange
