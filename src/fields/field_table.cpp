#include "fields/field_table.h"

#include <algorithm>
#include <numeric>

namespace t6 {
namespace {

// Walks a record and lists its leaves with their offsets from the record's start.
class Walker {
public:
    Walker(std::vector<FieldInfo>& out, bool inSystem, const void* base, std::string prefix)
        : out_(out), inSystem_(inSystem), base_(static_cast<const std::uint8_t*>(base)), prefix_(std::move(prefix)) {}

    void Field(std::string_view name, const std::uint8_t& value) { Leaf(name, &value, 1); }
    void Field(std::string_view name, const char& value) { Leaf(name, &value, 1); }
    void Field(std::string_view name, const U16le& value) { Leaf(name, &value, 2); }
    template <typename T, std::size_t N>
    void Field(std::string_view name, const std::array<T, N>& values) {
        for (std::size_t i = 0; i < N; ++i) Field(std::string(name) + "[" + std::to_string(i) + "]", values[i]);
    }
    template <typename Record>
        requires(!std::is_arithmetic_v<Record>)
    void Field(std::string_view name, const Record& record) {
        Walker inner(out_, inSystem_, base_, prefix_ + std::string(name) + ".");
        Describe(inner, record);
    }

private:
    void Leaf(std::string_view name, const void* at, std::size_t width) {
        const auto offset = std::size_t(static_cast<const std::uint8_t*>(at) - base_);
        out_.push_back({prefix_ + std::string(name), inSystem_, offset, width});
    }

    std::vector<FieldInfo>& out_;
    bool inSystem_;
    const std::uint8_t* base_;
    std::string prefix_;
};

// One description per record, members in record order. Bytes the unit
// leaves unused are not listed.
void Describe(Walker& w, const EqBand& r) {
    w.Field("freqCode", r.freqCode);
    w.Field("gainCode", r.gainCode);
    w.Field("qIndex", r.qIndex);
    w.Field("kind", r.kind);
}
void Describe(Walker& w, const CrossoverRecord& r) {
    w.Field("side", r.side);
    w.Field("freqCode", r.freqCode);
    w.Field("slope", r.slope);
}
void Describe(Walker& w, const CompressorRecord& r) {
    w.Field("threshold", r.threshold);
    w.Field("attack", r.attack);
    w.Field("release", r.release);
    w.Field("ratio", r.ratio);
}
void Describe(Walker& w, const NoiseGateRecord& r) {
    w.Field("threshold", r.threshold);
    w.Field("attack", r.attack);
    w.Field("release", r.release);
}
void Describe(Walker& w, const ExciterRecord& r) {
    w.Field("freqCode", r.freqCode);
    w.Field("amount", r.amount);
    w.Field("timbre", r.timbre);
}
void Describe(Walker& w, const DynEqBand& r) {
    w.Field("band", r.band);
    w.Field("threshold", r.threshold);
    w.Field("attack", r.attack);
    w.Field("release", r.release);
    w.Field("ratio", r.ratio);
    w.Field("active", r.active);
}
// EchoRecord and ReverbRecord share bytes 0..47.
template <typename Effect>
void DescribeEffectHead(Walker& w, const Effect& r) {
    w.Field("bands", r.bands);
    w.Field("eqBypass", r.eqBypass);
    w.Field("volume", r.volume);
    w.Field("volumeMute", r.volumeMute);
    w.Field("direct", r.direct);
    w.Field("directMute", r.directMute);
    w.Field("highPass", r.highPass);
    w.Field("lowPass", r.lowPass);
    w.Field("preDelay", r.preDelay);
}
void Describe(Walker& w, const EchoRecord& r) {
    DescribeEffectHead(w, r);
    w.Field("rightPreDelay", r.rightPreDelay);
    w.Field("delay", r.delay);
    w.Field("rightDelay", r.rightDelay);
    w.Field("repeat", r.repeat);
}
void Describe(Walker& w, const ReverbRecord& r) {
    DescribeEffectHead(w, r);
    w.Field("reverbTime", r.reverbTime);
}
void Describe(Walker& w, const MicChannel& r) {
    w.Field("level", r.level);
    w.Field("feedback", r.feedback);
    w.Field("compressor", r.compressor);
    w.Field("noiseGate", r.noiseGate);
    w.Field("highPass", r.highPass);
    w.Field("lowPass", r.lowPass);
    w.Field("bands", r.bands);
    w.Field("eqBypass", r.eqBypass);
    w.Field("extraBands", r.extraBands);
    w.Field("extraBypass", r.extraBypass);
    w.Field("bassExciter", r.bassExciter);
    w.Field("trebleExciter", r.trebleExciter);
}
void Describe(Walker& w, const MusicChannel& r) {
    w.Field("compressor", r.compressor);
    w.Field("noiseGate", r.noiseGate);
    w.Field("highPass", r.highPass);
    w.Field("lowPass", r.lowPass);
    w.Field("bands", r.bands);
    w.Field("eqBypass", r.eqBypass);
    w.Field("extraBands", r.extraBands);
    w.Field("extraBypass", r.extraBypass);
    w.Field("mainHighPass", r.mainHighPass);
    w.Field("dynBands", r.dynBands);
    w.Field("bassExciter", r.bassExciter);
    w.Field("trebleExciter", r.trebleExciter);
}
void Describe(Walker& w, const MixPair& r) {
    w.Field("level", r.level);
    w.Field("mute", r.mute);
}
void Describe(Walker& w, const OutputChannel& r) {
    w.Field("mute", r.mute);
    w.Field("mix", r.mix);
    w.Field("bands", r.bands);
    w.Field("eqBypass", r.eqBypass);
    w.Field("limiter", r.limiter);
    w.Field("highPass", r.highPass);
    w.Field("lowPass", r.lowPass);
    w.Field("delay", r.delay);
}
void Describe(Walker& w, const OutputSet& r) { w.Field("channels", r.channels); }
void Describe(Walker& w, const ParamImage& r) {
    w.Field("presetName", r.presetName);
    w.Field("echoA", r.echoA);
    w.Field("echoB", r.echoB);
    w.Field("reverb", r.reverb);
    w.Field("reverbSpare", r.reverbSpare);
    w.Field("micLeft", r.micLeft);
    w.Field("micRight", r.micRight);
    w.Field("micLink", r.micLink);
    w.Field("musicLeft", r.musicLeft);
    w.Field("musicRight", r.musicRight);
    w.Field("musicLink", r.musicLink);
    w.Field("outputSets", r.outputSets);
    w.Field("outputMode", r.outputMode);
    w.Field("mainLink", r.mainLink);
    w.Field("spareLink", r.spareLink);
    w.Field("rearLink", r.rearLink);
    w.Field("surroundLink", r.surroundLink);
    w.Field("imageSum", r.imageSum);
}
void Describe(Walker& w, const SystemRecord& r) {
    w.Field("presetNumber", r.presetNumber);
    w.Field("masterVolume", r.masterVolume);
    w.Field("maxVolume", r.maxVolume);
    w.Field("phantomPower", r.phantomPower);
    w.Field("inputSelect", r.inputSelect);
    w.Field("sensitivityAndKey", r.sensitivityAndKey);
    w.Field("inputGain", r.inputGain);
    w.Field("remoteControl", r.remoteControl);
    w.Field("panelPassword", r.panelPassword);
    w.Field("systemPassword", r.systemPassword);
    w.Field("spare", r.spare);
}

std::vector<FieldInfo> BuildTable() {
    static const ParamImage image{};
    static const SystemRecord system{};
    std::vector<FieldInfo> fields;
    Walker imageWalker(fields, false, &image, "");
    Describe(imageWalker, image);
    Walker systemWalker(fields, true, &system, "system.");
    Describe(systemWalker, system);
    return fields;
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

const std::vector<FieldInfo>& AllFields() {
    static const std::vector<FieldInfo> table = BuildTable();
    return table;
}

const FieldInfo* FindField(std::string_view name) {
    for (const FieldInfo& field : AllFields()) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

std::vector<std::string> CloseFieldNames(std::string_view name, std::size_t count) {
    std::vector<std::pair<std::size_t, std::size_t>> ranked;  // distance, table position
    const auto& fields = AllFields();
    for (std::size_t i = 0; i < fields.size(); ++i) ranked.emplace_back(EditDistance(name, fields[i].name), i);
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < ranked.size() && names.size() < count; ++i) names.push_back(fields[ranked[i].second].name);
    return names;
}

unsigned ReadField(const FieldInfo& field, const ParamImage& image, const SystemRecord& system) {
    const std::uint8_t* bytes = field.inSystem ? Bytes(system).data() : Bytes(image).data();
    unsigned value = bytes[field.offset];
    if (field.width == 2) value |= unsigned(bytes[field.offset + 1]) << 8;
    return value;
}

void WriteField(const FieldInfo& field, unsigned value, ParamImage& image, SystemRecord& system) {
    std::uint8_t* bytes = field.inSystem ? Bytes(system).data() : Bytes(image).data();
    bytes[field.offset] = std::uint8_t(value & 0xFF);
    if (field.width == 2) bytes[field.offset + 1] = std::uint8_t(value >> 8);
}

unsigned FieldMaximum(const FieldInfo& field) { return field.width == 2 ? 0xFFFFu : 0xFFu; }

std::optional<int> OutputSetOf(const FieldInfo& field) {
    constexpr std::size_t kFirst = offsetof(ParamImage, outputSets);
    constexpr std::size_t kEnd = kFirst + sizeof(ParamImage::outputSets);
    if (field.inSystem || field.offset < kFirst || field.offset >= kEnd) return std::nullopt;
    return int((field.offset - kFirst) / sizeof(OutputSet));
}

}  // namespace t6
