// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/field_wire.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace t6 {
namespace {

using enum WireEncoding;

// One row of the table: a field or record by its field-table name, the
// command and index it travels with, and its payload form. A row's name may
// stand for several steps:
//   "@"      the output set in use: "outputSets[0]" for set 1;
//   "[]"     every element of the array in turn, the index one up for each;
//   "{a,b}"  both records in turn under one index, told apart by their side
//            byte (0 for a, 1 for b).
struct Row {
    std::string_view name;
    std::uint8_t command;
    std::uint8_t index;
    WireEncoding encoding = WireEncoding::Bytes;
};

// The detector's steps, in the order the unit is told about them.
constexpr Row kRows[] = {
    // 1. Master volumes: bytes 1, 2, 3 (effect, microphone, music) as index 2, 1, 0.
    {"system.masterVolume[0]", kCmdMasterVolume, 2},
    {"system.masterVolume[1]", kCmdMasterVolume, 1},
    {"system.masterVolume[2]", kCmdMasterVolume, 0},

    // 2. List A: the effects' levels and mutes, indices 0..7 ...
    {"echoA.repeat", kCmdLevel, 0},
    {"echoA.volume", kCmdLevel, 1},
    {"echoA.volumeMute", kCmdSwitch, 1},
    {"echoA.direct", kCmdLevel, 2},
    {"echoA.directMute", kCmdSwitch, 2},
    {"echoB.repeat", kCmdLevel, 3},
    {"echoB.volume", kCmdLevel, 4},
    {"echoB.volumeMute", kCmdSwitch, 4},
    {"echoB.direct", kCmdLevel, 5},
    {"echoB.directMute", kCmdSwitch, 5},
    {"reverb.volume", kCmdLevel, 6},
    {"reverb.direct", kCmdLevel, 7},
    {"reverb.volumeMute", kCmdSwitch, 6},
    {"reverb.directMute", kCmdSwitch, 7},
    // ... then the output mixes, channels in the unit's order 0, 2, 3, 4, 6,
    // 1, 5, 7: the k-th channel's five sources from 5k + 8 (k <= 4) or
    // 5k + 18 (k >= 5), levels before mutes.
    {"@.channels[0].mix[].level", kCmdLevel, 8},
    {"@.channels[0].mix[].mute", kCmdSwitch, 8},
    {"@.channels[2].mix[].level", kCmdLevel, 13},
    {"@.channels[2].mix[].mute", kCmdSwitch, 13},
    {"@.channels[3].mix[].level", kCmdLevel, 18},
    {"@.channels[3].mix[].mute", kCmdSwitch, 18},
    {"@.channels[4].mix[].level", kCmdLevel, 23},
    {"@.channels[4].mix[].mute", kCmdSwitch, 23},
    {"@.channels[6].mix[].level", kCmdLevel, 28},
    {"@.channels[6].mix[].mute", kCmdSwitch, 28},
    {"@.channels[1].mix[].level", kCmdLevel, 43},
    {"@.channels[1].mix[].mute", kCmdSwitch, 43},
    {"@.channels[5].mix[].level", kCmdLevel, 48},
    {"@.channels[5].mix[].mute", kCmdSwitch, 48},
    {"@.channels[7].mix[].level", kCmdLevel, 53},
    {"@.channels[7].mix[].mute", kCmdSwitch, 53},

    // 3. List B: the 191 EQ bands.
    {"musicLeft.bands[]", kCmdEqBand, 0},
    {"musicLeft.extraBands[]", kCmdEqBand, 15},
    {"musicRight.bands[]", kCmdEqBand, 20},
    {"musicRight.extraBands[]", kCmdEqBand, 35},
    {"micLeft.bands[]", kCmdEqBand, 40},
    {"micLeft.extraBands[]", kCmdEqBand, 60},
    {"micRight.bands[]", kCmdEqBand, 65},
    {"micRight.extraBands[]", kCmdEqBand, 85},
    {"echoA.bands[]", kCmdEqBand, 90},
    {"reverb.bands[]", kCmdEqBand, 97},
    {"echoB.bands[]", kCmdEqBand, 104},
    {"@.channels[].bands[]", kCmdEqBand, 111},

    // 4. List C: crossover pairs, high-pass before low-pass, one number per pair.
    {"musicLeft.{highPass,lowPass}", kCmdCrossover, 0},
    {"musicRight.{highPass,lowPass}", kCmdCrossover, 1},
    {"micLeft.{highPass,lowPass}", kCmdCrossover, 2},
    {"micRight.{highPass,lowPass}", kCmdCrossover, 3},
    {"echoA.{highPass,lowPass}", kCmdCrossover, 4},
    {"reverb.{highPass,lowPass}", kCmdCrossover, 5},
    {"echoB.{highPass,lowPass}", kCmdCrossover, 6},
    {"@.channels[].{highPass,lowPass}", kCmdCrossover, 7},
    {"musicLeft.mainHighPass", kCmdCrossover, 15},
    {"musicRight.mainHighPass", kCmdCrossover, 16},

    // 5. List D: delays and the reverb time.
    {"echoA.preDelay", kCmdTime, 0},
    {"echoA.rightPreDelay", kCmdTime, 1},
    {"echoA.delay", kCmdTime, 2},
    {"echoA.rightDelay", kCmdTime, 3},
    {"echoB.preDelay", kCmdTime, 4},
    {"echoB.rightPreDelay", kCmdTime, 5},
    {"echoB.delay", kCmdTime, 6},
    {"echoB.rightDelay", kCmdTime, 7},
    {"reverb.preDelay", kCmdTime, 8},
    {"reverb.reverbTime", kCmdTime, 9},
    {"@.channels[].delay", kCmdTime, 10},

    // 6. List E: compressors; one limiter per output group, from the group's
    // first channel; the music channel by musicLeft alone.
    {"micLeft.compressor", kCmdCompressor, 0},
    {"micRight.compressor", kCmdCompressor, 1},
    {"@.channels[0].limiter", kCmdCompressor, 2},
    {"@.channels[2].limiter", kCmdCompressor, 3},
    {"@.channels[3].limiter", kCmdCompressor, 4},
    {"@.channels[4].limiter", kCmdCompressor, 5},
    {"@.channels[6].limiter", kCmdCompressor, 6},
    {"musicLeft.compressor", kCmdCompressor, 7},

    // 7. Output mutes.
    {"@.channels[].mute", kCmdOutputMute, 0, ValueThenZero},

    // 8. Sensitivity (the low nibble of byte 9), microphone levels, input gains.
    {"system.sensitivityAndKey", kCmdInputLevel, 0, LowNibble},
    {"micLeft.level", kCmdInputLevel, 1},
    {"micRight.level", kCmdInputLevel, 2},
    {"system.inputGain[]", kCmdInputLevel, 3},

    // 9. List F: bypass bytes.
    {"musicLeft.eqBypass", kCmdBypass, 0},
    {"musicLeft.extraBypass", kCmdBypass, 1},
    {"musicRight.eqBypass", kCmdBypass, 2},
    {"musicRight.extraBypass", kCmdBypass, 3},
    {"micLeft.eqBypass", kCmdBypass, 4},
    {"micLeft.extraBypass", kCmdBypass, 5},
    {"micRight.eqBypass", kCmdBypass, 6},
    {"micRight.extraBypass", kCmdBypass, 7},
    {"echoA.eqBypass", kCmdBypass, 8},
    {"reverb.eqBypass", kCmdBypass, 9},
    {"echoB.eqBypass", kCmdBypass, 10},
    {"@.channels[].eqBypass", kCmdBypass, 11},

    // 10. Link flags.
    {"micLink", kCmdLinkFlags, 0},
    {"musicLink", kCmdLinkFlags, 1},
    {"mainLink", kCmdLinkFlags, 2},
    {"spareLink", kCmdLinkFlags, 3},
    {"rearLink", kCmdLinkFlags, 4},
    {"surroundLink", kCmdLinkFlags, 5},

    // 11. Dynamic EQ bands, left then right.
    {"musicLeft.dynBands[]", kCmdDynEq, 0},
    {"musicRight.dynBands[]", kCmdDynEq, 3},

    // 12. Feedback suppression.
    {"micLeft.feedback", kCmdFeedback, 0, ZeroThenValue},
    {"micRight.feedback", kCmdFeedback, 1, ZeroThenValue},

    // 13. Music key (the high nibble of byte 9).
    {"system.sensitivityAndKey", kCmdMusicKey, 0, KeyNibble},

    // 14. Input selection.
    {"system.inputSelect", kCmdInputSelect, 0, ValueAsIndex},

    // 15. Noise gates; the music channel by musicLeft alone.
    {"micLeft.noiseGate", kCmdNoiseGate, 0, NoiseGate},
    {"micRight.noiseGate", kCmdNoiseGate, 1, NoiseGate},
    {"musicLeft.noiseGate", kCmdNoiseGate, 2, NoiseGate},

    // 16. Exciters: the four treble exciters, then the four bass exciters.
    {"musicLeft.trebleExciter", kCmdExciter, 0, Exciter},
    {"musicRight.trebleExciter", kCmdExciter, 1, Exciter},
    {"micLeft.trebleExciter", kCmdExciter, 2, Exciter},
    {"micRight.trebleExciter", kCmdExciter, 3, Exciter},
    {"musicLeft.bassExciter", kCmdExciter, 4, Exciter},
    {"musicRight.bassExciter", kCmdExciter, 5, Exciter},
    {"micLeft.bassExciter", kCmdExciter, 6, Exciter},
    {"micRight.bassExciter", kCmdExciter, 7, Exciter},

    // 17. Maximum volumes: bytes 6, 5, 4 (music, microphone, effect) as index 0, 1, 2.
    {"system.maxVolume[2]", kCmdMaxVolume, 0},
    {"system.maxVolume[1]", kCmdMaxVolume, 1},
    {"system.maxVolume[0]", kCmdMaxVolume, 2},

    // 18..20. Values sent as the index.
    {"system.phantomPower", kCmdPhantomPower, 0, ValueAsIndex},
    {"system.remoteControl", kCmdRemoteControl, 0, ValueAsIndex},
    // Last in the list, and looked at first: the unit puts every output
    // setting into the set its mode names.
    {"outputMode", kCmdOutputMode, 0, ValueAsIndex},
};

[[noreturn]] void Fault(const std::string& what) { throw std::logic_error("wire table: " + what); }

// Where in AllFields() the fields under each name lie: "echoA.volume",
// "echoA.bands[2]", "echoA.bands", "echoA" alike.
class FieldRanges {
public:
    struct Range {
        std::size_t first;
        std::size_t end;
    };

    FieldRanges() {
        const std::vector<FieldInfo>& fields = AllFields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string& name = fields[i].name;
            for (std::size_t cut = 0; cut <= name.size(); ++cut) {
                if (cut < name.size() && name[cut] != '.' && name[cut] != '[') continue;
                const auto [at, fresh] = ranges_.try_emplace(name.substr(0, cut), Range{i, i + 1});
                if (!fresh) at->second.end = i + 1;
            }
        }
    }
    const Range* Find(const std::string& name) const {
        const auto at = ranges_.find(name);
        return at == ranges_.end() ? nullptr : &at->second;
    }

private:
    std::unordered_map<std::string, Range> ranges_;
};

// The names a row stands for, with the index and side of each.
struct Named {
    std::string name;
    int ordinal;  // how many array elements before it
    std::uint8_t side;
};

// Expands the first "[]" or "{a,b}" of the name, then the rest of it.
void Expand(const FieldRanges& ranges, const std::string& name, std::vector<Named>& out, int& ordinal,
            std::uint8_t side = kNoSide) {
    const std::size_t open = name.find('{');
    const std::size_t each = name.find("[]");
    if (open == std::string::npos && each == std::string::npos) {
        out.push_back({name, ordinal++, side});
        return;
    }
    if (open < each) {
        if (side != kNoSide) Fault("two choices in " + name);
        const std::size_t close = name.find('}', open);
        const std::size_t comma = name.find(',', open);
        if (close == std::string::npos || comma == std::string::npos || comma > close) Fault("choice in " + name);
        const std::string head = name.substr(0, open);
        const std::string tail = name.substr(close + 1);
        const int first = ordinal;
        Expand(ranges, head + name.substr(open + 1, comma - open - 1) + tail, out, ordinal, 0);
        ordinal = first;
        Expand(ranges, head + name.substr(comma + 1, close - comma - 1) + tail, out, ordinal, 1);
        return;
    }
    const std::string head = name.substr(0, each);
    const std::string tail = name.substr(each + 2);
    for (std::size_t i = 0;; ++i) {
        const std::string element = head + "[" + std::to_string(i) + "]";
        if (!ranges.Find(element)) {
            if (i == 0) Fault("no elements of " + head);
            return;
        }
        Expand(ranges, element + tail, out, ordinal, side);
    }
}

WireStep MakeStep(const FieldRanges& ranges, const Row& row, const Named& named) {
    const FieldRanges::Range* range = ranges.Find(named.name);
    if (!range) Fault("no field " + named.name);
    const std::span<const FieldInfo> fields(AllFields().data() + range->first, range->end - range->first);
    // A step's fields are one run of bytes in one record.
    std::size_t size = 0;
    for (const FieldInfo& field : fields) {
        if (field.inSystem != fields.front().inSystem || field.offset != fields.front().offset + size)
            Fault(named.name + " is not one run of bytes");
        size += field.width;
    }
    if (size > kMaxWireStepSize) Fault(named.name + " is longer than a step");
    const int index = row.index + named.ordinal;
    if (index > 0xFF) Fault("index of " + named.name);
    WireStep step;
    step.path = named.name;
    step.inSystem = fields.front().inSystem;
    step.offset = std::uint16_t(fields.front().offset);
    step.size = std::uint8_t(size);
    step.mask = row.encoding == LowNibble ? 0x0F : row.encoding == KeyNibble ? 0xF0 : 0xFF;
    step.command = row.command;
    step.index = std::uint8_t(index);
    step.encoding = row.encoding;
    step.side = named.side;
    step.fields = fields;
    // The forms that read the record's members need that record.
    const std::size_t formSize = row.encoding == WireEncoding::Bytes ? size
                                 : row.encoding == NoiseGate         ? sizeof(NoiseGateRecord)
                                 : row.encoding == Exciter           ? sizeof(ExciterRecord)
                                                                     : 1;
    if (size != formSize) Fault(named.name + " does not fit its payload form");
    return step;
}

std::size_t PayloadSize(const WireStep& step) {
    switch (step.encoding) {
        case WireEncoding::Bytes: return step.size;
        case ValueThenZero:
        case ZeroThenValue:
        case KeyNibble: return 2;
        case LowNibble: return 1;
        case ValueAsIndex: return 0;
        case NoiseGate: return step.size + 1;
        case Exciter: return kMaxWirePayload;
    }
    return 0;
}

struct SetTable {
    std::vector<WireStep> steps;
    // Per command, the steps that use it.
    std::array<std::vector<std::size_t>, 256> byCommand;
};

SetTable BuildSet(const FieldRanges& ranges, int set) {
    SetTable table;
    const std::string setName = "outputSets[" + std::to_string(set - 1) + "]";
    for (const Row& row : kRows) {
        std::string name(row.name);
        if (name.starts_with('@')) name = setName + name.substr(1);
        std::vector<Named> named;
        int ordinal = 0;
        Expand(ranges, name, named, ordinal);
        for (const Named& n : named) {
            table.byCommand[row.command].push_back(table.steps.size());
            table.steps.push_back(MakeStep(ranges, row, n));
        }
    }
    return table;
}

const std::array<SetTable, 3>& Tables() {
    static const std::array<SetTable, 3> tables = [] {
        const FieldRanges ranges;
        return std::array<SetTable, 3>{BuildSet(ranges, 1), BuildSet(ranges, 2), BuildSet(ranges, 3)};
    }();
    return tables;
}

const SetTable& TableOf(int set) { return Tables()[std::size_t(std::clamp(set, 1, 3) - 1)]; }

std::array<std::optional<std::size_t>, 256> BuildPayloadSizes() {
    std::array<std::optional<std::size_t>, 256> sizes{};
    for (const WireStep& step : TableOf(1).steps) {
        std::optional<std::size_t>& size = sizes[step.command];
        if (size && *size != PayloadSize(step)) Fault("payload sizes of command " + std::to_string(step.command));
        size = PayloadSize(step);
    }
    return sizes;
}

}  // namespace

const std::vector<WireStep>& WireSteps(int set) { return TableOf(set).steps; }

std::vector<const WireStep*> StepsOf(const FieldInfo& field, int set) {
    std::vector<const WireStep*> steps;
    for (const WireStep& step : WireSteps(set)) {
        if (step.inSystem == field.inSystem && field.offset >= step.offset &&
            field.offset + field.width <= std::size_t(step.offset) + step.size)
            steps.push_back(&step);
    }
    return steps;
}

const WireStep* FindWireStep(int set, std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> payload) {
    const SetTable& table = TableOf(set);
    for (const std::size_t at : table.byCommand[command]) {
        const WireStep& step = table.steps[at];
        if (payload.size() != PayloadSize(step)) return nullptr;
        // The value travels in the index: one step takes every value that fits.
        if (step.encoding == ValueAsIndex) return &step;
        if (step.encoding == KeyNibble) return index <= step.mask >> 4 ? &step : nullptr;
        if (step.index != index) continue;
        if (step.side == kNoSide || step.side == payload[0]) return &step;
    }
    return nullptr;
}

std::optional<std::size_t> SettingPayloadSize(std::uint8_t command) {
    static const std::array<std::optional<std::size_t>, 256> sizes = BuildPayloadSizes();
    return sizes[command];
}

SettingFrame EncodeStep(const WireStep& step, std::span<const std::uint8_t> value) {
    SettingFrame frame;
    frame.command = step.command;
    frame.index = step.index;
    frame.size = PayloadSize(step);
    auto& p = frame.payload;
    switch (step.encoding) {
        case WireEncoding::Bytes: std::copy_n(value.begin(), step.size, p.begin()); break;
        case ValueThenZero: p[0] = value[0]; break;
        case ZeroThenValue: p[1] = value[0]; break;
        case LowNibble: p[0] = std::uint8_t(value[0] & step.mask); break;
        case KeyNibble: frame.index = std::uint8_t((value[0] & step.mask) >> 4); break;
        case ValueAsIndex: frame.index = value[0]; break;
        case NoiseGate:
            std::copy_n(value.begin(), step.size, p.begin());
            p[step.size] = std::uint8_t(value[offsetof(NoiseGateRecord, threshold)] != 0);
            break;
        case Exciter:
            p[0] = std::uint8_t(value[offsetof(ExciterRecord, amount)] != 0 ||
                                value[offsetof(ExciterRecord, timbre)] != 0);
            std::copy_n(value.begin(), step.size, p.begin() + 1);
            break;
    }
    return frame;
}

void DecodeStep(const WireStep& step, std::uint8_t index, std::span<const std::uint8_t> payload,
                std::span<std::uint8_t> bytes) {
    const auto masked = [&step, &bytes](std::uint8_t value) {
        bytes[0] = std::uint8_t((bytes[0] & ~step.mask) | (value & step.mask));
    };
    switch (step.encoding) {
        case WireEncoding::Bytes:
        case NoiseGate:  // the "on" byte follows from the threshold
            std::copy_n(payload.begin(), step.size, bytes.begin());
            break;
        case ValueThenZero: bytes[0] = payload[0]; break;
        case ZeroThenValue: bytes[0] = payload[1]; break;
        case LowNibble: masked(payload[0]); break;
        case KeyNibble: masked(std::uint8_t(index << 4)); break;
        case ValueAsIndex: bytes[0] = index; break;
        case Exciter: std::copy_n(payload.begin() + 1, step.size, bytes.begin()); break;
    }
}

}  // namespace t6
