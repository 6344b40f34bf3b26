// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/field_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "model/codes.h"

namespace t6 {
namespace {

// The output modes, as the output page names them.
constexpr std::array<std::string_view, 4> kOutputModeTexts = {"Auto", "Sing", "Disco", "Decode"};

// The forms of the pages' controls, by what they edit.
constexpr FieldForm kSwitch{.minimum = 0, .maximum = 1, .shown = Shown::Switch};
// For bytes that no control edits as a number: the mode's name, the passwords and the checksum.
constexpr FieldForm kAnyCode{};
constexpr FieldForm kFrequency{.minimum = 0, .maximum = kFreqCodeMax, .shown = Shown::Frequency, .unit = "Hz"};
constexpr FieldForm kQ{.minimum = 0, .maximum = kQIndexCount - 1, .shown = Shown::Q, .decimals = 3};
constexpr FieldForm kBandKind{.minimum = 0, .maximum = 3, .shown = Shown::List, .texts = kEqKindNames};
constexpr FieldForm kSlope{.minimum = 0, .maximum = 12, .shown = Shown::List, .texts = kSlopeNames};
constexpr FieldForm kTime{.minimum = 0, .maximum = 19, .shown = Shown::List, .unit = "ms", .texts = kTimeTexts};
// The texts of this list come from kAttackTexts although it serves the release fields; the attack
// fields use kTime with its 20 entries.
constexpr FieldForm kRelease{.minimum = 0, .maximum = 7, .shown = Shown::List, .texts = kAttackTexts};
constexpr FieldForm kRatio{.minimum = 0, .maximum = 40, .shown = Shown::List, .texts = kRatioTexts};
constexpr FieldForm kPercent(unsigned maximum) {
    return {.minimum = 0, .maximum = maximum, .shown = Shown::Number, .unit = "%"};
}
// EQ gain, code * 0.2 - 24 dB: the band strips reach -24..+12 dB, the
// dynamic bands -12..+12 dB; the extra bands, which no page shows, the whole code range.
constexpr FieldForm Gain(unsigned minimum, unsigned maximum) {
    // Code 120 is 120 * 0.2 - 24 = 0 dB, code 60 is -12 dB and code 180 is +12 dB.
    return {.minimum = minimum,
            .maximum = maximum,
            .shown = Shown::Number,
            .step = 0.2,
            .offset = 24.0,
            .decimals = 1,
            .unit = "dB"};
}
constexpr FieldForm kStripGain = Gain(0, 180);
constexpr FieldForm kDynamicGain = Gain(60, 180);
constexpr FieldForm kFullGain = Gain(kGainCodeMin, kGainCodeMax);
// Compressor and limiter thresholds: code - 22, in dBV on the inputs, dB on the outputs.
constexpr FieldForm Threshold(std::string_view unit) {
    // Code 0 is -22, code 22 is 0 and code 34 is +12, in the unit handed in.
    return {.minimum = 0, .maximum = 34, .shown = Shown::Number, .offset = 22.0, .unit = unit};
}
// Code 0 means OFF, so the numbers begin at code 1: 1 - 78 = -77 dBV, up to 60 - 78 = -18 dBV.
constexpr FieldForm kGateThreshold{
    .minimum = 0, .maximum = 60, .shown = Shown::OffOrNumber, .offset = 78.0, .unit = "dBV"};
constexpr FieldForm kDynamicThreshold{
    .minimum = 0, .maximum = 60, .shown = Shown::Number, .offset = 48.0, .unit = "dBV"};
constexpr FieldForm kExciterStep{.minimum = 0, .maximum = 9, .shown = Shown::Number};
// Levels of 0.5 dB from -10 dB: the microphone level and the input gains.
constexpr FieldForm HalfDecibels(std::string_view unit) {
    // Code 0 is -10, code 20 is 0 and code 40 is +10.
    return {
        .minimum = 0, .maximum = 40, .shown = Shown::Number, .step = 0.5, .offset = 10.0, .decimals = 1, .unit = unit};
}
// Delays stored in a finer unit than their slider moves: the page loads
// stored / factor and stores code * factor.
constexpr FieldForm Delay(unsigned codes, unsigned factor, double step) {
    // The maximum is in stored units, while step belongs to one slider code. With 250 codes,
    // factor 20 and step 2.0 the field holds up to 5000, which stands for 500 ms; a stored 40 is
    // code 2, or 4 ms.
    return {
        .minimum = 0, .maximum = codes * factor, .shown = Shown::Number, .factor = factor, .step = step, .unit = "ms"};
}
// Stored in tenths of a millisecond, so 1500 stands for 150.0 ms.
constexpr FieldForm kOutputDelay{
    .minimum = 0, .maximum = 1500, .shown = Shown::Number, .step = 0.1, .decimals = 1, .unit = "ms"};
// The list must not be empty, since size() - 1 would wrap round to a huge maximum.
constexpr FieldForm List(std::span<const std::string_view> texts) {
    return {.minimum = 0, .maximum = unsigned(texts.size() - 1), .shown = Shown::List, .texts = texts};
}
constexpr FieldForm Fixed(unsigned value) { return {.minimum = value, .maximum = value}; }
constexpr FieldForm Plain(unsigned minimum, unsigned maximum) {
    return {.minimum = minimum, .maximum = maximum, .shown = Shown::Number};
}
// The maximum is that of the level alone; the mute bit comes on top of it in the stored byte.
constexpr FieldForm MasterVolume(unsigned highestLevel) {
    return {.minimum = 0, .maximum = highestLevel, .shown = Shown::VolumeAndMute};
}

// Walks a record and lists its leaves with their offsets from the record's start.
class Walker {
public:
    // Every member handed to Field must lie inside the object at base, since offsets come from the
    // distance between the two addresses.
    Walker(std::vector<FieldInfo>& out, bool inSystem, const void* base, std::string prefix)
        : out_(out), inSystem_(inSystem), base_(static_cast<const std::uint8_t*>(base)), prefix_(std::move(prefix)) {}

    // The value is taken by reference because its address is what counts; a copy would give an
    // offset that means nothing.
    void Field(std::string_view name, const std::uint8_t& value, const FieldForm& form,
               FieldRole role = FieldRole::Setting) {
        Leaf(name, &value, 1, form, role);
    }
    void Field(std::string_view name, const char& value, const FieldForm& form, FieldRole role = FieldRole::Setting) {
        Leaf(name, &value, 1, form, role);
    }
    void Field(std::string_view name, const U16le& value, const FieldForm& form, FieldRole role = FieldRole::Setting) {
        Leaf(name, &value, 2, form, role);
    }
    // Arrays and records pass their forms on to every element.
    template <typename T, std::size_t N, typename... Forms>
    void Field(std::string_view name, const std::array<T, N>& values, const Forms&... forms) {
        // Each element goes back through Field, so an array of records unfolds into names such as
        // "bands[0].freqCode", "bands[0].gainCode" and so on, all with the same forms.
        for (std::size_t i = 0; i < N; ++i) Field(Element(name, i), values[i], forms...);
    }
    // Takes the records; bytes, chars and U16le match the plain overloads above exactly, and
    // arrays the more special template. The Describe overloads stand further down and are found by
    // argument-dependent lookup when this is instantiated.
    template <typename Record, typename... Forms>
    requires(!std::is_arithmetic_v<Record>) void Field(std::string_view name, const Record& record,
                                                       const Forms&... forms) {
        // The inner walker keeps the outer base and list and only lengthens the prefix. Offsets
        // therefore still count from the start of the whole record, and the leaves join the one
        // table in order.
        Walker inner(out_, inSystem_, base_, prefix_ + std::string(name) + ".");
        Describe(inner, record, forms...);
    }

    // Public because the system record's description builds the names of some elements itself.
    static std::string Element(std::string_view name, std::size_t i) {
        return std::string(name) + "[" + std::to_string(i) + "]";
    }

private:
    void Leaf(std::string_view name, const void* at, std::size_t width, const FieldForm& form, FieldRole role) {
        const auto offset = std::size_t(static_cast<const std::uint8_t*>(at) - base_);
        out_.push_back({prefix_ + std::string(name), inSystem_, offset, width, form, role});
    }

    std::vector<FieldInfo>& out_;
    bool inSystem_;
    const std::uint8_t* base_;
    std::string prefix_;
};

// One description per record, members in record order, with the form of
// the control that edits each. Bytes the unit leaves unused are not listed.
void Describe(Walker& w, const EqBand& r, const FieldForm& gain) {
    w.Field("freqCode", r.freqCode, kFrequency);
    w.Field("gainCode", r.gainCode, gain);
    w.Field("qIndex", r.qIndex, kQ);
    w.Field("kind", r.kind, kBandKind);
}
// The side byte is fixed per record: 0 on every high-pass record, 1 on every low-pass one.
enum class Side : unsigned { HighPass = 0, LowPass = 1 };
void Describe(Walker& w, const CrossoverRecord& r, Side side) {
    // Minimum and maximum are the same here, so any other byte in a side field counts as out of
    // range.
    w.Field("side", r.side, Fixed(unsigned(side)));
    w.Field("freqCode", r.freqCode, kFrequency);
    w.Field("slope", r.slope, kSlope);
}
void Describe(Walker& w, const CompressorRecord& r, std::string_view thresholdUnit) {
    // The unit is the one thing that differs between the inputs and the outputs, so the caller
    // hands it down through Field.
    w.Field("threshold", r.threshold, Threshold(thresholdUnit));
    w.Field("attack", r.attack, kTime);
    w.Field("release", r.release, kRelease);
    w.Field("ratio", r.ratio, kRatio);
}
void Describe(Walker& w, const NoiseGateRecord& r) {
    w.Field("threshold", r.threshold, kGateThreshold);
    w.Field("attack", r.attack, kTime);
    w.Field("release", r.release, kRelease);
}
void Describe(Walker& w, const ExciterRecord& r) {
    w.Field("freqCode", r.freqCode, kFrequency);
    w.Field("amount", r.amount, kExciterStep);
    w.Field("timbre", r.timbre, kExciterStep);
}
void Describe(Walker& w, const DynEqBand& r) {
    // A whole EqBand within the dynamic band, so its leaves are named like
    // "dynBands[0].band.freqCode".
    w.Field("band", r.band, kDynamicGain);
    w.Field("threshold", r.threshold, kDynamicThreshold);
    w.Field("attack", r.attack, kTime);
    w.Field("release", r.release, kRelease);
    w.Field("ratio", r.ratio, kRatio);
    w.Field("active", r.active, kSwitch);
}
// EchoRecord and ReverbRecord share bytes 0..47.
template <typename Effect>
void DescribeEffectHead(Walker& w, const Effect& r) {
    // Both effects take these names and forms from one place; a change here reaches the echoes and
    // the reverbs alike.
    w.Field("bands", r.bands, kStripGain);
    w.Field("eqBypass", r.eqBypass, kSwitch);
    w.Field("volume", r.volume, kPercent(100));
    w.Field("volumeMute", r.volumeMute, kSwitch);
    w.Field("direct", r.direct, kPercent(100));
    w.Field("directMute", r.directMute, kSwitch);
    w.Field("highPass", r.highPass, Side::HighPass);
    w.Field("lowPass", r.lowPass, Side::LowPass);
}
void Describe(Walker& w, const EchoRecord& r) {
    DescribeEffectHead(w, r);
    // 150 codes of 1 ms, stored times 10, so the field holds 0..1500.
    w.Field("preDelay", r.preDelay, Delay(150, 10, 1.0));
    w.Field("rightPreDelay", r.rightPreDelay, kPercent(50));
    w.Field("delay", r.delay, Delay(250, 20, 2.0));
    // Shown with an offset of 50, so codes 0..100 read as -50..+50 %.
    w.Field("rightDelay", r.rightDelay, FieldForm{.maximum = 100, .shown = Shown::Number, .offset = 50.0, .unit = "%"});
    w.Field("repeat", r.repeat, kPercent(90));
}
void Describe(Walker& w, const ReverbRecord& r) {
    DescribeEffectHead(w, r);
    w.Field("preDelay", r.preDelay, Delay(100, 20, 2.0));
    // 100 codes of 50 ms reach 5000 ms and are stored as up to 50000, which still fits the 16 bits
    // of a field.
    w.Field("reverbTime", r.reverbTime, Delay(100, 500, 50.0));
}
// MicChannel and MusicChannel share their chain from the compressor to the extra bands.
template <typename Input>
void DescribeInputChain(Walker& w, const Input& r) {
    w.Field("compressor", r.compressor, std::string_view("dBV"));
    w.Field("noiseGate", r.noiseGate);
    w.Field("highPass", r.highPass, Side::HighPass);
    w.Field("lowPass", r.lowPass, Side::LowPass);
    w.Field("bands", r.bands, kStripGain);
    w.Field("eqBypass", r.eqBypass, kSwitch);
    // These use the full code range, since a narrower one would report stored gains as out of
    // range that no page can bring back into it.
    w.Field("extraBands", r.extraBands, kFullGain);
    w.Field("extraBypass", r.extraBypass, kSwitch);
}
void Describe(Walker& w, const MicChannel& r) {
    w.Field("level", r.level, HalfDecibels("dB"));
    w.Field("feedback", r.feedback, List(kFeedbackNames));
    DescribeInputChain(w, r);
    w.Field("bassExciter", r.bassExciter);
    w.Field("trebleExciter", r.trebleExciter);
}
void Describe(Walker& w, const MusicChannel& r) {
    DescribeInputChain(w, r);
    w.Field("mainHighPass", r.mainHighPass, Side::HighPass);
    w.Field("dynBands", r.dynBands);
    w.Field("bassExciter", r.bassExciter);
    w.Field("trebleExciter", r.trebleExciter);
}
void Describe(Walker& w, const MixPair& r) {
    w.Field("level", r.level, kPercent(200));
    w.Field("mute", r.mute, kSwitch);
}
void Describe(Walker& w, const OutputChannel& r) {
    w.Field("mute", r.mute, kSwitch);
    w.Field("mix", r.mix);
    w.Field("bands", r.bands, kStripGain);
    w.Field("eqBypass", r.eqBypass, kSwitch);
    // The limiter is described by the compressor's function, here with dB in place of the dBV of
    // the inputs.
    w.Field("limiter", r.limiter, std::string_view("dB"));
    w.Field("highPass", r.highPass, Side::HighPass);
    w.Field("lowPass", r.lowPass, Side::LowPass);
    w.Field("delay", r.delay, kOutputDelay);
}
void Describe(Walker& w, const OutputSet& r) { w.Field("channels", r.channels); }
void Describe(Walker& w, const ParamImage& r) {
    // The name becomes one field per byte, "presetName[0]" onwards; other code recognises them by
    // that beginning.
    w.Field("presetName", r.presetName, kAnyCode);
    w.Field("echoA", r.echoA);
    w.Field("echoB", r.echoB);
    w.Field("reverb", r.reverb);
    w.Field("reverbSpare", r.reverbSpare);
    w.Field("micLeft", r.micLeft);
    w.Field("micRight", r.micRight);
    w.Field("micLink", r.micLink, kSwitch);
    w.Field("musicLeft", r.musicLeft);
    w.Field("musicRight", r.musicRight);
    w.Field("musicLink", r.musicLink, kSwitch);
    w.Field("outputSets", r.outputSets);
    w.Field("outputMode", r.outputMode, List(kOutputModeTexts));
    w.Field("mainLink", r.mainLink, kSwitch);
    w.Field("spareLink", r.spareLink, kSwitch);
    w.Field("rearLink", r.rearLink, kSwitch);
    w.Field("surroundLink", r.surroundLink, kSwitch);
    // The role keeps the checksum out of comparisons, carried changes and range checks, which take
    // only FieldRole::Setting.
    w.Field("imageSum", r.imageSum, kAnyCode, FieldRole::Checksum);
}
void Describe(Walker& w, const SystemRecord& r) {
    // A stored 0 is outside this form; field_range.cpp lets it pass as "no mode yet".
    w.Field("presetNumber", r.presetNumber, Plain(1, kSlotCount));
    // Effect, microphone, music: the master sliders and the maxima reach 70, 84, 84.
    constexpr std::array<unsigned, 3> kHighestVolume = {70, 84, 84};
    // The array overload would give each element the same form, but here every element has its own
    // maximum, so the loop names them through Element as that overload does.
    for (std::size_t i = 0; i < 3; ++i)
        w.Field(Walker::Element("masterVolume", i), r.masterVolume[i], MasterVolume(kHighestVolume[i]));
    for (std::size_t i = 0; i < 3; ++i)
        w.Field(Walker::Element("maxVolume", i), r.maxVolume[i], Plain(0, kHighestVolume[i]));
    w.Field("phantomPower", r.phantomPower, List(kPhantomPowerNames));
    w.Field("inputSelect", r.inputSelect, List(kInputSelectNames));
    w.Field("sensitivityAndKey", r.sensitivityAndKey, FieldForm{.shown = Shown::KeyAndSensitivity});
    w.Field("inputGain", r.inputGain, HalfDecibels(""));
    w.Field("remoteControl", r.remoteControl, List(kRemoteControlNames));
    w.Field("panelPassword", r.panelPassword, kAnyCode, FieldRole::Password);
    w.Field("systemPassword", r.systemPassword, kAnyCode, FieldRole::Password);
    w.Field("spare", r.spare, FieldForm{.maximum = 0xFFFF});
}

std::vector<FieldInfo> BuildTable() {
    // Only the addresses of members in these two objects are used, never their values.
    static const ParamImage image{};
    static const SystemRecord system{};
    std::vector<FieldInfo> fields;
    Walker imageWalker(fields, false, &image, "");
    Describe(imageWalker, image);
    // The prefix sets the system fields apart by name, and inSystem sets them apart by record,
    // since offsets start again from 0 here.
    Walker systemWalker(fields, true, &system, "system.");
    Describe(systemWalker, system);
    return fields;
}

// For short texts only: snprintf cuts whatever does not fit into 63 characters and the end mark.
std::string Printf(const char* format, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, which a plain char can
               // hold, so each char becomes unsigned first.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The text without the unit at its end (in any letter case), if it has one.
std::string_view WithoutUnit(std::string_view text, std::string_view unit) {
    // The unit is compared at the end of the text, and the blank before it goes afterwards: "12
    // dB" becomes "12 " and then "12".
    if (!unit.empty() && text.size() >= unit.size() && SameLetters(text.substr(text.size() - unit.size()), unit))
        text.remove_suffix(unit.size());
    return Trimmed(text);
}

// A decimal number that is the whole text: "12", "-3.2", "+7", ".5".
std::optional<double> WholeNumber(std::string_view text) {
    // from_chars accepts a minus sign but no plus sign, so one plus is removed by hand.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    // The fixed format leaves an exponent unread, so "1e3" stops at the "e" and is refused below.
    // from_chars also reads "inf" and "nan", which is why the result must be finite. It does not
    // depend on the locale.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Joined(std::span<const std::string_view> texts) {
    std::string line;
    for (const std::string_view text : texts) {
        if (!line.empty()) line += ", ";
        line += text;
    }
    return line;
}

// The least number of characters to insert, delete or replace to turn one text into the other,
// kept in a single row of the usual table. "volum" and "volume" are 1 apart.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    // Row 0: from an empty text to the first j characters of b takes j insertions.
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // row[j] still holds the previous line's value here. It is saved before it is
            // overwritten because the next column needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

const std::vector<FieldInfo>& AllFields() {
    // Built at the first call and unchanged afterwards, so pointers to its entries hold for the
    // rest of the run. Callers keep such pointers, as FieldDifference does.
    static const std::vector<FieldInfo> table = BuildTable();
    return table;
}

const FieldInfo* FindField(std::string_view name) {
    // Names must match exactly, letter case included.
    for (const FieldInfo& field : AllFields()) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

const FieldInfo* FieldAt(bool inSystem, std::size_t offset) {
    for (const FieldInfo& field : AllFields()) {
        // Only a field's first byte matches; the offset of the second byte of a 16-bit field finds
        // nothing.
        if (field.inSystem == inSystem && field.offset == offset) return &field;
    }
    return nullptr;
}

std::vector<std::string> CloseFieldNames(std::string_view name, std::size_t count) {
    std::vector<std::pair<std::size_t, std::size_t>> ranked;  // distance, table position
    const auto& fields = AllFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Passwords are never suggested.
        if (!fields[i].IsPassword()) ranked.emplace_back(EditDistance(name, fields[i].name), i);
    }
    // The sort is stable, so names at the same distance keep the order of the table.
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < ranked.size() && names.size() < count; ++i)
        names.push_back(fields[ranked[i].second].name);
    return names;
}

unsigned ReadField(const FieldInfo& field, const ParamImage& image, const SystemRecord& system) {
    const std::uint8_t* bytes = field.inSystem ? Bytes(system).data() : Bytes(image).data();
    unsigned value = bytes[field.offset];
    // The low byte comes first: the bytes 0x34 0x12 read as 0x1234, whatever the byte order of the
    // machine.
    if (field.width == 2) value |= unsigned(bytes[field.offset + 1]) << 8;
    return value;
}

// Writes without a range check, so callers test with InRange or parse first. Bits beyond the
// field's width are dropped: 300 in a one-byte field is stored as 44.
void WriteField(const FieldInfo& field, unsigned value, ParamImage& image, SystemRecord& system) {
    std::uint8_t* bytes = field.inSystem ? Bytes(system).data() : Bytes(image).data();
    bytes[field.offset] = std::uint8_t(value & 0xFF);
    if (field.width == 2) bytes[field.offset + 1] = std::uint8_t(value >> 8);
}

unsigned FieldMaximum(const FieldInfo& field) { return field.width == 2 ? 0xFFFFu : 0xFFu; }

std::optional<int> OutputSetOf(const FieldInfo& field) {
    constexpr std::size_t kFirst = offsetof(ParamImage, outputSets);
    constexpr std::size_t kEnd = kFirst + sizeof(ParamImage::outputSets);
    // System offsets count from another record, so they must be ruled out before the comparison
    // with the image's range.
    if (field.inSystem || field.offset < kFirst || field.offset >= kEnd) return std::nullopt;
    // Whole division by the size of a set gives its index: an offset just at the start of the
    // second set yields 1.
    return int((field.offset - kFirst) / sizeof(OutputSet));
}

// --- values ------------------------------------------------------------------

bool InRange(const FieldInfo& field, unsigned value) {
    return value <= FieldMaximum(field) && FormHolds(field.form, long(value));
}

std::string CodeRangeText(const FieldInfo& field) {
    const FieldForm& form = field.form;
    switch (form.shown) {
        case Shown::KeyAndSensitivity:
            return "key 0.." + std::to_string(kMusicKeyForm.maximum) +
                   " in the high nibble, sensitivity 0..1 in the low nibble";
        // A level of 40 is stored as 40, and as 168 when muted.
        case Shown::VolumeAndMute: return "0.." + std::to_string(form.maximum) + ", plus 128 when muted";
        default:
            // A fixed field names its single value instead of a range.
            if (form.minimum == form.maximum) return std::to_string(form.minimum);
            return std::to_string(form.minimum) + ".." + std::to_string(form.maximum);
    }
}

std::string ShownRangeText(const FieldInfo& field) {
    const FieldForm& form = field.form;
    const auto steps = [&form] {
        // A step finer than the shown digits goes without saying.
        if (std::fabs(form.step - std::pow(10.0, -form.decimals)) < 1e-9) return std::string();
        return " in steps of " + Printf("%g", form.step);
    };
    // The lower end without its unit: "0..500ms".
    FieldForm bare = form;
    bare.unit = {};
    switch (form.shown) {
        case Shown::Code: return CodeRangeText(field);
        case Shown::Number: return FormText(bare, form.minimum) + ".." + FormText(form, form.maximum) + steps();
        case Shown::OffOrNumber:
            // The lowest code is OFF, so the numbers start one above it.
            return "OFF or " + FormText(bare, form.minimum + 1) + ".." + FormText(form, form.maximum) + steps();
        case Shown::List: {
            // Only the entries within the form's range are offered, which may be fewer than the
            // table holds.
            const auto texts = form.texts.subspan(form.minimum, form.maximum - form.minimum + 1);
            return Joined(texts) + (form.unit.empty() ? "" : " (" + std::string(form.unit) + ")");
        }
        case Shown::Frequency:
        case Shown::Crossover:
            return FormText(bare, form.minimum) + ".." + FormText(form, form.maximum) + ", the nearest list frequency";
        case Shown::Q:
            return FormText(form, form.minimum) + ".." + FormText(form, form.maximum) + ", the nearest list value";
        case Shown::Switch: return Joined(kSwitchTexts);
        case Shown::KeyAndSensitivity:
            return "KEY SENSITIVITY: key " + FormText(kMusicKeyForm, kMusicKeyForm.minimum) + ".." +
                   FormText(kMusicKeyForm, kMusicKeyForm.maximum) + ", sensitivity " + Joined(kSensitivityNames) +
                   " (\"0 L\")";
        case Shown::VolumeAndMute:
            return "0.." + std::to_string(form.maximum) + ", \"muted\" after it when muted (\"40 muted\")";
    }
    return {};
}

std::string ShownText(const FieldInfo& field, unsigned value, bool spacedUnit) {
    // A value wider than the field belongs to no form, so it is shown as a bare code before
    // FormText is asked.
    if (field.form.shown != Shown::Code && value > FieldMaximum(field)) return "code " + std::to_string(value);
    return FormText(field.form, long(value), {.spacedUnit = spacedUnit, .outsideAsCode = true});
}

ParsedValue ParseCode(const FieldInfo& field, std::string_view text) {
    // ParsedValue carries either the code or this text, so the same message serves every way in
    // which the input can fail.
    const std::string reason = field.name + " takes a whole number " + CodeRangeText(field);
    unsigned value = 0;
    // For an unsigned target from_chars takes no sign and no leading blank, so "-1" and "+5" are
    // refused. The end must be reached as well, or "12x" would pass as 12.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !InRange(field, value))
        return reason;
    return value;
}

namespace {

constexpr int kKeyOffset = int(kMusicKeyForm.offset);

// The index of the text in the list (letter case aside); numbers also match
// by value, so "1" finds "1.0".
std::optional<unsigned> ListIndex(const FieldForm& form, std::string_view typed) {
    const std::optional<double> number = WholeNumber(typed);
    // The second bound keeps the index inside the texts even if a form's maximum goes beyond them.
    for (unsigned i = form.minimum; i <= form.maximum && i < form.texts.size(); ++i) {
        if (SameLetters(form.texts[i], typed)) return i;
        const std::optional<double> listed = WholeNumber(form.texts[i]);
        if (number && listed && *number == *listed) return i;
    }
    return std::nullopt;
}

// The code of a number shown as code * step - offset, when it falls on a step.
std::optional<unsigned> CodeOfNumber(const FieldForm& form, double number, unsigned lowest, unsigned highest) {
    // For a strip gain, 3 dB gives (3 + 24) / 0.2 = 135, while 0.3 dB gives 121.5 and is refused
    // rather than rounded. The 1e-6 takes up the error of fractions such as 0.2 that binary
    // numbers cannot hold exactly.
    const double code = (number + form.offset) / form.step;
    const double whole = std::round(code);
    if (std::fabs(code - whole) > 1e-6 || whole < lowest || whole > highest) return std::nullopt;
    return unsigned(whole);
}

// Turns what a user typed into the stored code, in the same form in which the field is shown. An
// empty result means that the text does not fit; ParseShown then answers with the accepted range.
std::optional<unsigned> ShownValue(const FieldInfo& field, std::string_view typed) {
    const FieldForm& form = field.form;
    switch (form.shown) {
        case Shown::Code: break;  // read as a code
        case Shown::OffOrNumber:
        case Shown::Number: {
            if (form.shown == Shown::OffOrNumber && SameLetters(typed, "OFF")) return form.minimum;
            const auto number = WholeNumber(WithoutUnit(typed, form.unit));
            if (!number) return std::nullopt;
            // The limits are turned from stored units into slider codes. For a form with OFF, the
            // lowest code cannot be reached by number: -78 on the noise gate would be code 0 and
            // is refused, only "OFF" gives it.
            const unsigned lowest = form.minimum / form.factor + (form.shown == Shown::OffOrNumber ? 1 : 0);
            const auto code = CodeOfNumber(form, *number, lowest, form.maximum / form.factor);
            if (!code) return std::nullopt;
            // Back to stored units: 4 ms on the echo delay is code 2, times 20 is 40.
            return *code * form.factor;
        }
        case Shown::List: return ListIndex(form, WithoutUnit(typed, form.unit));
        case Shown::Frequency:
        case Shown::Crossover: {
            const auto hz = WholeNumber(WithoutUnit(typed, form.unit));
            // Half a step of the list's ends still means its end.
            if (!hz || *hz < EqFreqOfCode(0) * 0.99 || *hz > EqFreqOfCode(kFreqCodeMax) * 1.01) return std::nullopt;
            // A frequency between two list entries goes to the nearest one, and the clamp then
            // keeps it within this field's own range.
            return unsigned(std::clamp(NearestEqFreqCode(*hz), int(form.minimum), int(form.maximum)));
        }
        case Shown::Q: {
            const auto q = WholeNumber(typed);
            // As with the frequencies, one percent beyond either end is still accepted, and values
            // further out are refused rather than pulled in.
            if (!q || *q < QOfIndex(0) * 0.99 || *q > QOfIndex(kQIndexCount - 1) * 1.01) return std::nullopt;
            return unsigned(std::clamp(NearestQIndex(*q), int(form.minimum), int(form.maximum)));
        }
        case Shown::Switch: {
            // The position in kSwitchTexts is the stored value.
            for (unsigned i = 0; i < kSwitchTexts.size(); ++i)
                if (SameLetters(typed, kSwitchTexts[i])) return i;
            return std::nullopt;
        }
        case Shown::KeyAndSensitivity: {
            const std::size_t space = typed.find_first_of(" \t");
            // Both settings share one byte, so both must be typed; a key alone is refused.
            if (space == std::string_view::npos) return std::nullopt;
            const auto key = WholeNumber(typed.substr(0, space));
            const std::string_view sensitivity = Trimmed(typed.substr(space));
            // The key is shown as the nibble minus the offset, so it runs equally far to both
            // sides of 0 and must be whole.
            if (!key || *key != std::round(*key) || std::fabs(*key) > kKeyOffset) return std::nullopt;
            for (unsigned s = 0; s < kSensitivityNames.size(); ++s) {
                // The shift binds tighter than the OR: the key, moved up by its offset so that it
                // is not negative, fills the high nibble, and the sensitivity's list position the
                // low one.
                if (SameLetters(sensitivity, kSensitivityNames[s])) return unsigned(*key + kKeyOffset) << 4 | s;
            }
            return std::nullopt;
        }
        case Shown::VolumeAndMute: {
            unsigned mute = 0;
            // The text must be longer than the word itself, so "muted" without a level is not cut
            // down to nothing here; it fails below because it is no number.
            if (typed.size() > kMutedText.size() &&
                SameLetters(typed.substr(typed.size() - kMutedText.size()), kMutedText)) {
                mute = kVolumeMuteBit;
                typed = Trimmed(typed.substr(0, typed.size() - kMutedText.size()));
            }
            const auto level = WholeNumber(typed);
            if (!level || *level != std::round(*level) || *level < 0 || *level > form.maximum) return std::nullopt;
            // The level stays below the mute bit, so the OR cannot disturb it: "40 muted" gives 40
            // | 128 = 168.
            return unsigned(*level) | mute;
        }
    }
    return std::nullopt;
}

}  // namespace

ParsedValue ParseShown(const FieldInfo& field, std::string_view text) {
    // ParseCode accepts no blanks, so the text is trimmed first. Fields shown as bare codes take
    // this way and never reach ShownValue.
    if (field.form.shown == Shown::Code) return ParseCode(field, Trimmed(text));
    if (const auto value = ShownValue(field, Trimmed(text))) return *value;
    return field.name + " takes " + ShownRangeText(field);
}

}  // namespace t6
