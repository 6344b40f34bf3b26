// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/unit_core.h"

#include "model/model.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace t6::sim {

namespace {

// Payload size of every command the unit knows; nothing for the others.
std::optional<std::size_t> PayloadSize(std::uint8_t command) {
    switch (command) {
    case kCmdInputSelect: case kCmdPhantomPower: case kCmdRemoteControl: case kCmdOutputMode:
    case kCmdMeterLevels: case kCmdMeterLimiters: case kCmdDeviceInfo: case kCmdReadNames:
    case kCmdReadSystem: case kCmdReadImages: case kCmdRecallMode:
        return 0;
    case kCmdMasterVolume: case kCmdLevel: case kCmdSwitch: case kCmdInputLevel:
    case kCmdBypass: case kCmdLinkFlags: case kCmdMaxVolume:
        return 1;
    case kCmdTime: case kCmdFeedback: case kCmdOutputMute: case kCmdMusicKey:
        return 2;
    case kCmdCrossover: case kCmdCompressor: case kCmdNoiseGate:
        return 4;
    case kCmdEqBand:
        return sizeof(EqBand);
    case kCmdDynEq: case kCmdExciter:
        return 10;
    case kCmdSystemPassword:
        return 2 * kSystemPasswordLength - 1;  // the index carries the first old character
    case kCmdPanelPassword:
        return 2 * kPanelPasswordLength - 1;
    case kCmdWriteSystem:
        return sizeof(SystemRecord);
    case kCmdWriteImages:
        return sizeof(ParamImage);
    case kCmdStoreName:
        return kPresetNameLength;
    default:
        return std::nullopt;
    }
}

bool IsSlot(std::uint8_t n) { return n >= 1 && n <= kSlotCount; }

template <typename Record, typename Field>
std::size_t OffsetOf(const Record& base, const Field& field) {
    return std::size_t(reinterpret_cast<const std::uint8_t*>(&field) - reinterpret_cast<const std::uint8_t*>(&base));
}

// The output set the unit's channel settings address: the set of the output
// mode, set 1 (Sing) while the mode is Auto.
OutputSet& AddressedSet(ParamImage& image) {
    const int mode = image.outputMode;
    return image.outputSets[(mode >= kOutputSing && mode <= kOutputDecode) ? std::size_t(mode - 1) : 0];
}

// One setting, decoded: which bytes of which record take which values.
struct Setting {
    std::uint8_t status = kStatusAccepted;
    bool toSystem = false;
    std::size_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

Setting Refusal(std::uint8_t status) {
    Setting setting;
    setting.status = status;
    return setting;
}
Setting Bad() { return Refusal(kStatusBadRequest); }

template <typename Field>
Setting ImageBytes(const ParamImage& image, const Field& field, std::span<const std::uint8_t> bytes) {
    static_assert(WireRecord<Field> || std::is_integral_v<Field>);
    return Setting{kStatusAccepted, false, OffsetOf(image, field), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + sizeof(Field))};
}
Setting ImageByte(const ParamImage& image, const std::uint8_t& field, std::uint8_t value) {
    return Setting{kStatusAccepted, false, OffsetOf(image, field), {value}};
}
Setting SystemByte(const SystemRecord& system, const std::uint8_t& field, std::uint8_t value) {
    return Setting{kStatusAccepted, true, OffsetOf(system, field), {value}};
}

// Band numbers of command 3.
EqBand* BandOfNumber(ParamImage& im, int n) {
    struct Range { int first; std::span<EqBand> bands; };
    const Range ranges[] = {
        {0, im.musicLeft.bands},   {15, im.musicLeft.extraBands},  {20, im.musicRight.bands},
        {35, im.musicRight.extraBands}, {40, im.micLeft.bands},    {60, im.micLeft.extraBands},
        {65, im.micRight.bands},   {85, im.micRight.extraBands},   {90, im.echoA.bands},
        {97, im.reverb.bands},     {104, im.echoB.bands},
    };
    for (const Range& r : ranges) {
        if (n >= r.first && n < r.first + int(r.bands.size())) return &r.bands[std::size_t(n - r.first)];
    }
    constexpr int kOutputFirst = 111;
    constexpr int kOutputBands = 10;
    if (n >= kOutputFirst && n < kOutputFirst + kOutputChannelCount * kOutputBands) {
        const int c = (n - kOutputFirst) / kOutputBands;
        return &AddressedSet(im).channels[std::size_t(c)].bands[std::size_t((n - kOutputFirst) % kOutputBands)];
    }
    return nullptr;
}

// Command 2 (levels) and 11 (mutes): effect indices 0..7, then the output mixes.
//   channel order 0, 2, 3, 4, 6, 1, 5, 7 (k = 0..7), source s = 0..4:
//   index 5k + s + 8 for k <= 4, 5k + s + 18 for k >= 5
const std::uint8_t* MixField(ParamImage& im, std::uint8_t command, int index) {
    const bool level = command == kCmdLevel;
    switch (index) {
    case 0: return level ? &im.echoA.repeat : nullptr;
    case 1: return level ? &im.echoA.volume : &im.echoA.volumeMute;
    case 2: return level ? &im.echoA.direct : &im.echoA.directMute;
    case 3: return level ? &im.echoB.repeat : nullptr;
    case 4: return level ? &im.echoB.volume : &im.echoB.volumeMute;
    case 5: return level ? &im.echoB.direct : &im.echoB.directMute;
    case 6: return level ? &im.reverb.volume : &im.reverb.volumeMute;
    case 7: return level ? &im.reverb.direct : &im.reverb.directMute;
    default: break;
    }
    constexpr int kChannelOrder[] = {kMainL, kCenter, kSub, kRearL, kSurroundL, kMainR, kRearR, kSurroundR};
    int k = -1;
    int s = 0;
    if (index >= 8 && index < 8 + 5 * 5) {
        k = (index - 8) / 5;
        s = (index - 8) % 5;
    } else if (index >= 43 && index < 43 + 3 * 5) {
        k = (index - 18) / 5;
        s = (index - 18) % 5;
    }
    if (k < 0) return nullptr;
    MixPair& pair = AddressedSet(im).channels[std::size_t(kChannelOrder[k])].mix[std::size_t(s)];
    return level ? &pair.level : &pair.mute;
}

// Crossover pairs of command 4.
struct CrossoverPair { CrossoverRecord* highPass; CrossoverRecord* lowPass; };
std::optional<CrossoverPair> PairOfNumber(ParamImage& im, int n) {
    switch (n) {
    case 0: return CrossoverPair{&im.musicLeft.highPass, &im.musicLeft.lowPass};
    case 1: return CrossoverPair{&im.musicRight.highPass, &im.musicRight.lowPass};
    case 2: return CrossoverPair{&im.micLeft.highPass, &im.micLeft.lowPass};
    case 3: return CrossoverPair{&im.micRight.highPass, &im.micRight.lowPass};
    case 4: return CrossoverPair{&im.echoA.highPass, &im.echoA.lowPass};
    case 5: return CrossoverPair{&im.reverb.highPass, &im.reverb.lowPass};
    case 6: return CrossoverPair{&im.echoB.highPass, &im.echoB.lowPass};
    case 15: return CrossoverPair{&im.musicLeft.mainHighPass, nullptr};
    case 16: return CrossoverPair{&im.musicRight.mainHighPass, nullptr};
    default: break;
    }
    if (n >= 7 && n < 7 + kOutputChannelCount) {
        OutputChannel& ch = AddressedSet(im).channels[std::size_t(n - 7)];
        return CrossoverPair{&ch.highPass, &ch.lowPass};
    }
    return std::nullopt;
}

// Time values of command 5.
U16le* TimeOfNumber(ParamImage& im, int n) {
    EchoRecord* echoes[] = {&im.echoA, &im.echoB};
    if (n >= 0 && n < 8) {
        EchoRecord& e = *echoes[n / 4];
        U16le* fields[] = {&e.preDelay, &e.rightPreDelay, &e.delay, &e.rightDelay};
        return fields[n % 4];
    }
    if (n == 8) return &im.reverb.preDelay;
    if (n == 9) return &im.reverb.reverbTime;
    if (n >= 10 && n < 10 + kOutputChannelCount) return &AddressedSet(im).channels[std::size_t(n - 10)].delay;
    return nullptr;
}

// Compressors of command 7: one limiter per output group.
CompressorRecord* CompressorOfNumber(ParamImage& im, int n) {
    OutputSet& set = AddressedSet(im);
    switch (n) {
    case 0: return &im.micLeft.compressor;
    case 1: return &im.micRight.compressor;
    case 2: return &set.channels[kMainL].limiter;
    case 3: return &set.channels[kCenter].limiter;
    case 4: return &set.channels[kSub].limiter;
    case 5: return &set.channels[kRearL].limiter;
    case 6: return &set.channels[kSurroundL].limiter;
    case 7: return &im.musicLeft.compressor;
    default: return nullptr;
    }
}

// Bypass bytes of command 20.
std::uint8_t* BypassOfNumber(ParamImage& im, int n) {
    std::uint8_t* fields[] = {
        &im.musicLeft.eqBypass, &im.musicLeft.extraBypass, &im.musicRight.eqBypass, &im.musicRight.extraBypass,
        &im.micLeft.eqBypass,   &im.micLeft.extraBypass,   &im.micRight.eqBypass,   &im.micRight.extraBypass,
        &im.echoA.eqBypass,     &im.reverb.eqBypass,       &im.echoB.eqBypass,
    };
    constexpr int kFixed = int(std::size(fields));
    if (n >= 0 && n < kFixed) return fields[n];
    if (n >= kFixed && n < kFixed + kOutputChannelCount) return &AddressedSet(im).channels[std::size_t(n - kFixed)].eqBypass;
    return nullptr;
}

// Link flags of command 135, in index order.
std::uint8_t* LinkFlagOfNumber(ParamImage& im, int n) {
    std::uint8_t* flags[] = {&im.micLink, &im.musicLink, &im.mainLink, &im.spareLink, &im.rearLink, &im.surroundLink};
    return (n >= 0 && n < int(std::size(flags))) ? flags[n] : nullptr;
}

// Exciters of command 18: treble of music L, music R, mic L, mic R, then bass of the same.
ExciterRecord* ExciterOfNumber(ParamImage& im, int n) {
    ExciterRecord* exciters[] = {
        &im.musicLeft.trebleExciter, &im.musicRight.trebleExciter, &im.micLeft.trebleExciter, &im.micRight.trebleExciter,
        &im.musicLeft.bassExciter,   &im.musicRight.bassExciter,   &im.micLeft.bassExciter,   &im.micRight.bassExciter,
    };
    return (n >= 0 && n < int(std::size(exciters))) ? exciters[n] : nullptr;
}

constexpr std::uint8_t kLowNibble = 0x0F;

// Decodes one setting command against the unit's current image. The payload
// has the command's size (checked by the caller).
Setting DecodeSetting(UnitState& state, std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> p) {
    ParamImage& im = state.image;
    SystemRecord& sys = state.system;
    switch (command) {
    case kCmdMasterVolume: {
        // index 2, 1, 0: effect, microphone, music (bytes 1, 2, 3)
        if (index > 2) return Bad();
        return SystemByte(sys, sys.masterVolume[std::size_t(2 - index)], p[0]);
    }
    case kCmdLevel:
    case kCmdSwitch: {
        const std::uint8_t* field = MixField(im, command, index);
        return field ? ImageByte(im, *field, p[0]) : Bad();
    }
    case kCmdEqBand: {
        const EqBand* band = BandOfNumber(im, index);
        return band ? ImageBytes(im, *band, p) : Bad();
    }
    case kCmdCrossover: {
        const auto pair = PairOfNumber(im, index);
        if (!pair) return Bad();
        if (!pair->lowPass) return ImageBytes(im, *pair->highPass, p);
        // Both sides travel under one pair number; the record's side byte tells them apart.
        const std::uint8_t side = p[0];
        if (side > 1) return Bad();
        return ImageBytes(im, side == 0 ? *pair->highPass : *pair->lowPass, p);
    }
    case kCmdTime: {
        const U16le* time = TimeOfNumber(im, index);
        return time ? ImageBytes(im, *time, p) : Bad();
    }
    case kCmdFeedback: {
        // payload: 0, then the value
        if (index > 1) return Bad();
        return ImageByte(im, index == 0 ? im.micLeft.feedback : im.micRight.feedback, p[1]);
    }
    case kCmdCompressor: {
        const CompressorRecord* c = CompressorOfNumber(im, index);
        return c ? ImageBytes(im, *c, p) : Bad();
    }
    case kCmdOutputMute: {
        // payload: the mute byte, then 0
        if (index >= kOutputChannelCount) return Bad();
        return ImageByte(im, AddressedSet(im).channels[index].mute, p[0]);
    }
    case kCmdMusicKey: {
        // the index is the key (high nibble of byte 9); the payload is 0, 0
        if (index > 15) return Bad();
        return SystemByte(sys, sys.sensitivityAndKey, std::uint8_t((sys.sensitivityAndKey & kLowNibble) | (index << 4)));
    }
    case kCmdNoiseGate: {
        // payload: threshold, attack, release, then "gate on" (derived from the threshold)
        NoiseGateRecord* gates[] = {&im.micLeft.noiseGate, &im.micRight.noiseGate, &im.musicLeft.noiseGate};
        if (index >= std::size(gates)) return Bad();
        return ImageBytes(im, *gates[index], p);
    }
    case kCmdInputSelect:
        return SystemByte(sys, sys.inputSelect, index);
    case kCmdDynEq: {
        // index 0..2 music left, 3..5 music right
        if (index >= 6) return Bad();
        MusicChannel& music = index < 3 ? im.musicLeft : im.musicRight;
        return ImageBytes(im, music.dynBands[index % 3], p);
    }
    case kCmdExciter: {
        // payload: "exciter on", the 4 exciter bytes, 5 bytes of 0
        const ExciterRecord* e = ExciterOfNumber(im, index);
        return e ? ImageBytes(im, *e, p.subspan(1)) : Bad();
    }
    case kCmdInputLevel: {
        switch (index) {
        case 0:
            return SystemByte(sys, sys.sensitivityAndKey,
                              std::uint8_t((sys.sensitivityAndKey & ~kLowNibble) | (p[0] & kLowNibble)));
        case 1: return ImageByte(im, im.micLeft.level, p[0]);
        case 2: return ImageByte(im, im.micRight.level, p[0]);
        case 3: case 4: case 5: case 6: return SystemByte(sys, sys.inputGain[std::size_t(index - 3)], p[0]);
        default: return Bad();
        }
    }
    case kCmdBypass: {
        const std::uint8_t* field = BypassOfNumber(im, index);
        return field ? ImageByte(im, *field, p[0]) : Bad();
    }
    case kCmdLinkFlags: {
        const std::uint8_t* flag = LinkFlagOfNumber(im, index);
        return flag ? ImageByte(im, *flag, p[0]) : Bad();
    }
    case kCmdMaxVolume: {
        // index 0, 1, 2: music, microphone, effect (bytes 6, 5, 4)
        if (index > 2) return Bad();
        return SystemByte(sys, sys.maxVolume[std::size_t(2 - index)], p[0]);
    }
    case kCmdPhantomPower: return SystemByte(sys, sys.phantomPower, index);
    case kCmdRemoteControl: return SystemByte(sys, sys.remoteControl, index);
    case kCmdOutputMode: return ImageByte(im, im.outputMode, index);
    default: return Refusal(kStatusUnknown);
    }
}

// --- links ------------------------------------------------------------------

struct ImageRange {
    std::size_t first;
    std::size_t size;
    bool Holds(std::size_t offset, std::size_t count) const { return offset >= first && offset + count <= first + size; }
};

// The output pairs the unit links: left channel, right channel, flag.
struct OutputPair { int left; int right; int flagNumber; std::uint8_t ParamImage::*flag; };
constexpr OutputPair kOutputPairs[] = {
    {kMainL, kMainR, 2, &ParamImage::mainLink},
    {kRearL, kRearR, 4, &ParamImage::rearLink},
    {kSurroundL, kSurroundR, 5, &ParamImage::surroundLink},
};

// A linked right output channel keeps its own mute and delay.
bool IsOwnOfRightChannel(std::size_t offsetInChannel, std::size_t count) {
    const std::size_t mute = offsetof(OutputChannel, mute);
    const std::size_t delay = offsetof(OutputChannel, delay);
    const std::size_t end = offsetInChannel + count;
    return (offsetInChannel <= mute && mute < end) || (offsetInChannel < delay + sizeof(U16le) && delay < end);
}

// A link flag was just switched on: the right record takes the left one.
void LinkPair(ParamImage& im, int flagNumber) {
    switch (flagNumber) {
    case 0: im.micRight = im.micLeft; return;
    case 1: im.musicRight = im.musicLeft; return;
    default: break;
    }
    for (const OutputPair& pair : kOutputPairs) {
        if (pair.flagNumber != flagNumber) continue;
        for (OutputSet& set : im.outputSets) CopyOutputPair(set, pair.left, pair.right);
    }
}

// Copies a write into the left record of a linked pair over to the right record.
void MirrorLinked(ParamImage& im, std::size_t offset, std::span<const std::uint8_t> bytes) {
    auto mirror = [&](std::size_t distance) {
        std::memcpy(Bytes(im).data() + offset + distance, bytes.data(), bytes.size());
    };
    const ImageRange micLeft{offsetof(ParamImage, micLeft), sizeof(MicChannel)};
    const ImageRange musicLeft{offsetof(ParamImage, musicLeft), sizeof(MusicChannel)};
    if (im.micLink && micLeft.Holds(offset, bytes.size())) {
        mirror(offsetof(ParamImage, micRight) - offsetof(ParamImage, micLeft));
        return;
    }
    if (im.musicLink && musicLeft.Holds(offset, bytes.size())) {
        mirror(offsetof(ParamImage, musicRight) - offsetof(ParamImage, musicLeft));
        return;
    }
    for (std::size_t s = 0; s < im.outputSets.size(); ++s) {
        for (const OutputPair& pair : kOutputPairs) {
            if (!(im.*pair.flag)) continue;
            const ImageRange left{offsetof(ParamImage, outputSets) + s * sizeof(OutputSet) + std::size_t(pair.left) * sizeof(OutputChannel),
                                  sizeof(OutputChannel)};
            if (!left.Holds(offset, bytes.size()) || IsOwnOfRightChannel(offset - left.first, bytes.size())) continue;
            mirror(std::size_t(pair.right - pair.left) * sizeof(OutputChannel));
            return;
        }
    }
}

// --- meters -----------------------------------------------------------------

constexpr int kMeterSpan = kLevelClip - 110;  // readings 110..200
constexpr std::uint8_t kLimitFrom = 194;

std::uint8_t Triangle(std::uint64_t phase) {
    const int x = int(phase % (2 * kMeterSpan));
    return std::uint8_t(110 + (x <= kMeterSpan ? x : 2 * kMeterSpan - x));
}

}  // namespace

std::vector<std::uint8_t> Acknowledgement(std::uint8_t command, std::uint8_t status) {
    return BuildFrame(command, status);
}

MeterValues MovingLevels(std::uint64_t poll) {
    MeterValues levels{};
    for (std::size_t i = 0; i < kMeterCount; ++i) levels[i] = Triangle(poll * 7 + i * 23);
    return levels;
}

MeterValues MovingLimiters(std::uint64_t poll) {
    MeterValues limiters{};
    const MeterValues levels = MovingLevels(poll);
    for (std::size_t i = 0; i < kMeterCount; ++i) {
        limiters[i] = levels[i] >= kLimitFrom ? std::uint8_t(kLimiterIdle - 8 * (levels[i] - kLimitFrom + 1)) : kLimiterIdle;
    }
    return limiters;
}

std::vector<std::uint8_t> UnitCore::Answer(const ReceivedFrame& frame) {
    if (!frame.checksumOk) {
        ++counters_.badChecksums;
        return {};
    }
    ++counters_.frames;
    ++counters_.byCommand[frame.command];
    std::vector<std::uint8_t> answer = Dispatch(frame.command, frame.index, frame.payload);
    if (answer.size() == kShortFrameSize && answer[kFrameIndexOffset] != kStatusAccepted) ++counters_.refusals;
    return answer;
}

std::vector<std::uint8_t> UnitCore::Dispatch(std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> payload) {
    const auto size = PayloadSize(command);
    if (!size) return Acknowledgement(command, kStatusUnknown);
    if (payload.size() != *size) return Acknowledgement(command, kStatusBadRequest);

    UnitState& s = state_;
    switch (command) {
    case kCmdMeterLevels:
    case kCmdMeterLimiters:
        return MeterAnswer(command, index);
    case kCmdDeviceInfo: {
        const std::uint8_t info[] = {s.storePermission};
        return BuildFrame(command, s.keepsSlotRecords ? 1 : 0, info);
    }
    case kCmdReadNames: {
        if (index > kSlotCount) return Acknowledgement(command, kStatusBadRequest);
        const ParamImage& image = index == 0 ? s.image : s.slots[index - 1u];
        return BuildFrame(command, index, Bytes(image).first(kPresetNameLength));
    }
    case kCmdReadSystem: {
        if (index > kSlotCount) return Acknowledgement(command, kStatusBadRequest);
        const bool slotRecord = index != 0 && s.keepsSlotRecords;
        return BuildFrame(command, index, Bytes(slotRecord ? s.slotSystems[index - 1u] : s.system));
    }
    case kCmdReadImages: {
        if (index > kSlotCount) return Acknowledgement(command, kStatusBadRequest);
        return BuildFrame(command, index, Bytes(index == 0 ? s.image : s.slots[index - 1u]));
    }
    case kCmdWriteSystem:
        return Acknowledgement(command, WriteSystemRecord(index, payload));
    case kCmdWriteImages: {
        if (index > kSlotCount) return Acknowledgement(command, kStatusBadRequest);
        ParamImage& target = index == 0 ? s.image : s.slots[index - 1u];
        std::copy(payload.begin(), payload.end(), Bytes(target).begin());
        return Acknowledgement(command, kStatusAccepted);
    }
    case kCmdRecallMode:
        return RecallMode(index);
    case kCmdStoreName:
        return Acknowledgement(command, StoreMode(index, payload));
    case kCmdSystemPassword:
    case kCmdPanelPassword: {
        // The old and new characters start at the index byte.
        std::vector<std::uint8_t> oldAndNew{index};
        oldAndNew.insert(oldAndNew.end(), payload.begin(), payload.end());
        std::span<char> password = command == kCmdSystemPassword ? std::span<char>(s.system.systemPassword)
                                                                    : std::span<char>(s.system.panelPassword);
        const std::uint8_t status = ChangePassword(password, oldAndNew);
        // A confirmed system password grants the store permission.
        if (command == kCmdSystemPassword && status == kStatusAccepted) s.storePermission = 1;
        return Acknowledgement(command, status);
    }
    default:
        return Acknowledgement(command, ApplySetting(command, index, payload));
    }
}

std::uint8_t UnitCore::ApplySetting(std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> payload) {
    const Setting setting = DecodeSetting(state_, command, index, payload);
    if (setting.status != kStatusAccepted) return setting.status;
    if (setting.toSystem) {
        std::copy(setting.bytes.begin(), setting.bytes.end(), Bytes(state_.system).begin() + std::ptrdiff_t(setting.offset));
        return kStatusAccepted;
    }
    ParamImage& im = state_.image;
    if (command == kCmdLinkFlags) {
        std::uint8_t& flag = *LinkFlagOfNumber(im, index);
        const bool switchedOn = !flag && setting.bytes[0];
        flag = setting.bytes[0];
        if (switchedOn) LinkPair(im, index);
        return kStatusAccepted;
    }
    std::copy(setting.bytes.begin(), setting.bytes.end(), Bytes(im).begin() + std::ptrdiff_t(setting.offset));
    MirrorLinked(im, setting.offset, setting.bytes);
    return kStatusAccepted;
}

std::vector<std::uint8_t> UnitCore::MeterAnswer(std::uint8_t command, std::uint8_t index) {
    const bool levels = command == kCmdMeterLevels;
    MeterValues values{};
    if (state_.movingMeters) {
        // One step per level poll; the limiter poll that follows reads the same step.
        if (levels) ++polls_;
        values = levels ? MovingLevels(polls_) : MovingLimiters(polls_);
        (levels ? state_.levels : state_.limiters) = values;
    } else {
        values = levels ? state_.levels : state_.limiters;
    }
    return BuildFrame(command, index, values);
}

std::uint8_t UnitCore::WriteSystemRecord(std::uint8_t index, std::span<const std::uint8_t> payload) {
    if (index > kSlotCount) return kStatusBadRequest;
    SystemRecord record;
    std::copy(payload.begin(), payload.end(), Bytes(record).begin());
    if (index != 0 && state_.keepsSlotRecords) {
        state_.slotSystems[index - 1u] = record;
        return kStatusAccepted;
    }
    // The unit's own passwords change only through commands 140 and 141.
    record.panelPassword = state_.system.panelPassword;
    record.systemPassword = state_.system.systemPassword;
    state_.system = record;
    return kStatusAccepted;
}

std::uint8_t UnitCore::StoreMode(std::uint8_t mode, std::span<const std::uint8_t> name) {
    if (!IsSlot(mode)) return kStatusBadRequest;
    if (!state_.storePermission) return kStatusRefused;
    std::copy(name.begin(), name.end(), Bytes(state_.image).begin());
    state_.slots[mode - 1u] = state_.image;
    state_.system.presetNumber = mode;
    if (state_.keepsSlotRecords) state_.slotSystems[mode - 1u] = state_.system;
    return kStatusAccepted;
}

std::vector<std::uint8_t> UnitCore::RecallMode(std::uint8_t mode) {
    if (mode > kSlotCount) return Acknowledgement(kCmdRecallMode, kStatusBadRequest);
    if (mode != 0) {
        state_.image = state_.slots[mode - 1u];
        if (state_.keepsSlotRecords) {
            SystemRecord record = state_.slotSystems[mode - 1u];
            record.panelPassword = state_.system.panelPassword;
            record.systemPassword = state_.system.systemPassword;
            state_.system = record;
        }
        state_.system.presetNumber = mode;
    }
    return BuildFrame(kCmdRecallMode, mode, Bytes(state_.image));
}

std::uint8_t UnitCore::ChangePassword(std::span<char> password, std::span<const std::uint8_t> oldAndNew) {
    const auto oldChars = oldAndNew.first(password.size());
    const auto newChars = oldAndNew.subspan(password.size(), password.size());
    if (!std::equal(oldChars.begin(), oldChars.end(), password.begin(),
                    [](std::uint8_t a, char b) { return a == std::uint8_t(b); })) {
        return kStatusRefused;
    }
    std::copy(newChars.begin(), newChars.end(), password.begin());
    return kStatusAccepted;
}

}  // namespace t6::sim
