// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/unit_core.h"

#include "fields/field_wire.h"
#include "model/model.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace t6::sim {

namespace {

// Payload size of every command the unit knows; nothing for the others.
std::optional<std::size_t> PayloadSize(std::uint8_t command) {
    // An empty result and 0 mean different things: 0 is a known command without payload, while an
    // empty result makes Dispatch answer kStatusUnknown.
    switch (command) {
        case kCmdMeterLevels:
        case kCmdMeterLimiters:
        case kCmdDeviceInfo:
        case kCmdReadNames:
        case kCmdReadSystem:
        case kCmdReadImages:
        case kCmdRecallMode: return 0;
        case kCmdSystemPassword: return 2 * kSystemPasswordLength - 1;  // the index carries the first old character
        case kCmdPanelPassword: return 2 * kPanelPasswordLength - 1;
        case kCmdWriteSystem: return sizeof(SystemRecord);
        case kCmdWriteImages: return sizeof(ParamImage);
        case kCmdStoreName: return kPresetNameLength;
        default: return SettingPayloadSize(command);
    }
}

// Mode 0 fails here, although the read, write and recall commands take index 0 for the current
// records.
bool IsSlot(std::uint8_t n) { return n >= 1 && n <= kSlotCount; }

// The output set (1..3) the unit's channel settings address: the set of the
// output mode, set 1 (Sing) while the mode is Auto.
int AddressedSet(const ParamImage& image) {
    // Any value outside kOutputSing..kOutputDecode ends in set 1, so a stray byte in a written
    // image still selects a real set.
    const int mode = image.outputMode;
    return mode >= kOutputSing && mode <= kOutputDecode ? mode : kOutputSing;
}

// One setting, decoded: which bytes of which record take which values.
struct Setting {
    // A refusal carries a status and leaves bytes empty, so status has to be tested before bytes
    // or offset is used.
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

// Decodes one setting command against the unit's current records by the
// step of the wire table it names. The payload has the command's size
// (checked by the caller).
Setting DecodeSetting(const UnitState& state, std::uint8_t command, std::uint8_t index,
                      std::span<const std::uint8_t> payload) {
    if (!SettingPayloadSize(command)) return Refusal(kStatusUnknown);
    // The addressed set takes part in the search, so the same command and index can land in
    // different output sets as the output mode changes.
    const WireStep* step = FindWireStep(AddressedSet(state.image), command, index, payload);
    if (!step) return Refusal(kStatusBadRequest);
    std::span<const std::uint8_t> record = Bytes(state.image);
    if (step->inSystem) record = Bytes(state.system);
    // The result starts as a copy of the field's present bytes. Whatever DecodeStep leaves alone
    // is therefore written back unchanged.
    const auto field = record.subspan(step->offset, step->size);
    Setting setting{kStatusAccepted, step->inSystem, step->offset, {field.begin(), field.end()}};
    DecodeStep(*step, index, payload, setting.bytes);
    return setting;
}

// --- links ------------------------------------------------------------------

struct ImageRange {
    std::size_t first;
    std::size_t size;
    // True only when the whole write lies inside the range. A write may end exactly at first +
    // size; one that crosses either edge is not held.
    bool Holds(std::size_t offset, std::size_t count) const {
        return offset >= first && offset + count <= first + size;
    }
};

// The output pairs the unit links: left channel, right channel, flag.
struct OutputPair {
    int left;
    int right;
    // The index of kCmdLinkFlags that switches this pair.
    int flagNumber;
    std::uint8_t ParamImage::*flag;
};
// Flag numbers 0 and 1 are the mic and music pairs, which LinkPair handles itself. For a number in
// neither place, such as 3, LinkPair copies nothing.
constexpr OutputPair kOutputPairs[] = {
    {kMainL, kMainR, 2, &ParamImage::mainLink},
    {kRearL, kRearR, 4, &ParamImage::rearLink},
    {kSurroundL, kSurroundR, 5, &ParamImage::surroundLink},
};

// A linked right output channel keeps its own mute and delay.
bool IsOwnOfRightChannel(std::size_t offsetInChannel, std::size_t count) {
    // An overlap test against two byte ranges, with mute taken as one byte and delay as
    // sizeof(U16le). A one-byte write to the second byte of delay counts as well: it starts before
    // the end of delay and ends after its start. One shared byte is enough to keep the whole write
    // from being mirrored.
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
    // The pair is copied in every output set, not just the addressed one, because one flag serves
    // the pair in all sets. MirrorLinked likewise looks through all sets.
    for (const OutputPair& pair : kOutputPairs) {
        if (pair.flagNumber != flagNumber) continue;
        for (OutputSet& set : im.outputSets) CopyOutputPair(set, pair.left, pair.right);
    }
}

// Copies a write into the left record of a linked pair over to the right record.
void MirrorLinked(ParamImage& im, std::size_t offset, std::span<const std::uint8_t> bytes) {
    // Adding the distance between the two records to the write's offset reaches the same field in
    // the right record. The caller must have found the write wholly inside the left record, or the
    // copy would spill into whatever follows the right one.
    auto mirror = [&](std::size_t distance) {
        std::memcpy(Bytes(im).data() + offset + distance, bytes.data(), bytes.size());
    };
    const ImageRange micLeft{offsetof(ParamImage, micLeft), sizeof(MicChannel)};
    const ImageRange musicLeft{offsetof(ParamImage, musicLeft), sizeof(MusicChannel)};
    // Linking works from left to right: a write into the right record matches no range here and
    // stays there alone until the next left write to that field.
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
            // Start of the left channel's record: for s = 1 and pair.left = 2 it is one OutputSet
            // and two OutputChannels past outputSets. This relies on the channels standing at the
            // front of OutputSet without gaps.
            const ImageRange left{offsetof(ParamImage, outputSets) + s * sizeof(OutputSet) +
                                      std::size_t(pair.left) * sizeof(OutputChannel),
                                  sizeof(OutputChannel)};
            if (!left.Holds(offset, bytes.size()) || IsOwnOfRightChannel(offset - left.first, bytes.size())) continue;
            mirror(std::size_t(pair.right - pair.left) * sizeof(OutputChannel));
            return;
        }
    }
}

// --- meters -----------------------------------------------------------------

constexpr int kMeterSpan = kLevelClip - 110;  // readings 110..200
// Lowest level at which MovingLimiters shows a limiter at work.
constexpr std::uint8_t kLimitFrom = 194;

std::uint8_t Triangle(std::uint64_t phase) {
    // With a span of 90 the wave repeats every 180 phases: phase 0 gives 110, 90 gives 200, 91
    // gives 199, 179 gives 111 and 180 is back at 110.
    const int x = int(phase % (2 * kMeterSpan));
    return std::uint8_t(110 + (x <= kMeterSpan ? x : 2 * kMeterSpan - x));
}

}  // namespace

std::vector<std::uint8_t> Acknowledgement(std::uint8_t command, std::uint8_t status) {
    return BuildFrame(command, status);
}

MeterValues MovingLevels(std::uint64_t poll) {
    MeterValues levels{};
    // Each poll moves a meter 7 phases on, and neighbouring meters stand 23 phases apart. Poll 1
    // gives meter 2 the phase 7 + 46 = 53, which reads 163.
    for (std::size_t i = 0; i < kMeterCount; ++i) levels[i] = Triangle(poll * 7 + i * 23);
    return levels;
}

MeterValues MovingLimiters(std::uint64_t poll) {
    MeterValues limiters{};
    const MeterValues levels = MovingLevels(poll);
    for (std::size_t i = 0; i < kMeterCount; ++i) {
        // The reading falls by 8 for each level step from kLimitFrom up: level 193 is still idle,
        // 194 reads 8 below idle and 200 reads 56 below.
        limiters[i] =
            levels[i] >= kLimitFrom ? std::uint8_t(kLimiterIdle - 8 * (levels[i] - kLimitFrom + 1)) : kLimiterIdle;
    }
    return limiters;
}

std::vector<std::uint8_t> UnitCore::Answer(const ReceivedFrame& frame) {
    if (!frame.checksumOk) {
        ++counters_.badChecksums;
        return {};
    }
    // Counted before the command is looked at, so unknown and refused commands are included.
    ++counters_.frames;
    ++counters_.byCommand[frame.command];
    std::vector<std::uint8_t> answer = Dispatch(frame.command, frame.index, frame.payload);
    // Only a short frame has a status in its index byte. Without the size test a name answer for
    // slot 2 would count as a refusal, as its index is not 0 either.
    if (answer.size() == kShortFrameSize && answer[kFrameIndexOffset] != kStatusAccepted) ++counters_.refusals;
    return answer;
}

std::vector<std::uint8_t> UnitCore::Dispatch(std::uint8_t command, std::uint8_t index,
                                             std::span<const std::uint8_t> payload) {
    // Both checks come before any state is touched. The handlers below copy payloads into records
    // and split passwords without checking lengths again, so they depend on the exact size
    // established here.
    const auto size = PayloadSize(command);
    if (!size) return Acknowledgement(command, kStatusUnknown);
    if (payload.size() != *size) return Acknowledgement(command, kStatusBadRequest);

    UnitState& s = state_;
    switch (command) {
        case kCmdMeterLevels:
        case kCmdMeterLimiters: return MeterAnswer(command, index);
        case kCmdDeviceInfo: {
            // The two unit properties travel in different places: keepsSlotRecords in the index
            // byte, the store permission as the single payload byte.
            const std::uint8_t info[] = {s.storePermission};
            return BuildFrame(command, s.keepsSlotRecords ? 1 : 0, info);
        }
        case kCmdReadNames: {
            if (index > kSlotCount) return Acknowledgement(command, kStatusBadRequest);
            // Index 0 is the current image and 1..kSlotCount are the slots, hence the shift by
            // one. The range check above keeps the array access in bounds.
            const ParamImage& image = index == 0 ? s.image : s.slots[index - 1u];
            // The name is the first kPresetNameLength bytes of an image; StoreMode writes it to
            // the same place.
            return BuildFrame(command, index, Bytes(image).first(kPresetNameLength));
        }
        case kCmdReadSystem: {
            if (index > kSlotCount) return Acknowledgement(command, kStatusBadRequest);
            // Without slot records each valid index reads the unit's one system record.
            const bool slotRecord = index != 0 && s.keepsSlotRecords;
            return BuildFrame(command, index, Bytes(slotRecord ? s.slotSystems[index - 1u] : s.system));
        }
        case kCmdReadImages: {
            if (index > kSlotCount) return Acknowledgement(command, kStatusBadRequest);
            return BuildFrame(command, index, Bytes(index == 0 ? s.image : s.slots[index - 1u]));
        }
        case kCmdWriteSystem: return Acknowledgement(command, WriteSystemRecord(index, payload));
        case kCmdWriteImages: {
            if (index > kSlotCount) return Acknowledgement(command, kStatusBadRequest);
            // Writing a slot leaves the current image as it is, even when that slot is the current
            // mode; a recall brings it in. The image is taken whole, without mirroring linked
            // pairs.
            ParamImage& target = index == 0 ? s.image : s.slots[index - 1u];
            std::copy(payload.begin(), payload.end(), Bytes(target).begin());
            return Acknowledgement(command, kStatusAccepted);
        }
        case kCmdRecallMode: return RecallMode(index);
        case kCmdStoreName: return Acknowledgement(command, StoreMode(index, payload));
        case kCmdSystemPassword:
        case kCmdPanelPassword: {
            // The old and new characters start at the index byte.
            std::vector<std::uint8_t> oldAndNew{index};
            // One index byte and 2 * length - 1 payload bytes make 2 * length characters, the old
            // password followed by the new, as ChangePassword expects.
            oldAndNew.insert(oldAndNew.end(), payload.begin(), payload.end());
            std::span<char> password = command == kCmdSystemPassword ? std::span<char>(s.system.systemPassword)
                                                                     : std::span<char>(s.system.panelPassword);
            const std::uint8_t status = ChangePassword(password, oldAndNew);
            // A confirmed system password grants the store permission.
            if (command == kCmdSystemPassword && status == kStatusAccepted) s.storePermission = 1;
            return Acknowledgement(command, status);
        }
        default: return Acknowledgement(command, ApplySetting(command, index, payload));
    }
}

std::uint8_t UnitCore::ApplySetting(std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> payload) {
    const Setting setting = DecodeSetting(state_, command, index, payload);
    // A refused setting leaves here with nothing changed, and its bytes are empty.
    if (setting.status != kStatusAccepted) return setting.status;
    if (setting.toSystem) {
        std::copy(setting.bytes.begin(), setting.bytes.end(),
                  Bytes(state_.system).begin() + std::ptrdiff_t(setting.offset));
        return kStatusAccepted;
    }
    ParamImage& im = state_.image;
    if (command == kCmdLinkFlags) {
        // The old flag has to be read before it is overwritten, as the records are copied only on
        // the change from off to on. Sending "on" again does not copy again, and switching off
        // leaves the right record with its present values.
        std::uint8_t& flag = Bytes(im)[setting.offset];
        const bool switchedOn = !flag && setting.bytes[0];
        flag = setting.bytes[0];
        if (switchedOn) LinkPair(im, index);
        return kStatusAccepted;
    }
    std::copy(setting.bytes.begin(), setting.bytes.end(), Bytes(im).begin() + std::ptrdiff_t(setting.offset));
    // The left record has its new bytes by now; a linked right record receives the same ones at
    // the matching offset.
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
    // Without slot records an index from 1 up falls through and writes the unit's one record, the
    // same record that kCmdReadSystem returns for it. With them, the slot takes the payload whole,
    // its password fields included, and the current record stays as it is.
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
    // The mode is checked before the permission, so mode 0 gets kStatusBadRequest whether or not
    // storing is permitted.
    if (!IsSlot(mode)) return kStatusBadRequest;
    if (!state_.storePermission) return kStatusRefused;
    // The new name goes into the current image first, so that the copy in the slot carries it and
    // both agree.
    std::copy(name.begin(), name.end(), Bytes(state_.image).begin());
    state_.slots[mode - 1u] = state_.image;
    // Set before the record is copied, so that the slot's system record names its own mode.
    state_.system.presetNumber = mode;
    if (state_.keepsSlotRecords) state_.slotSystems[mode - 1u] = state_.system;
    return kStatusAccepted;
}

std::vector<std::uint8_t> UnitCore::RecallMode(std::uint8_t mode) {
    if (mode > kSlotCount) return Acknowledgement(kCmdRecallMode, kStatusBadRequest);
    // Mode 0 changes nothing and simply answers with the current image.
    if (mode != 0) {
        state_.image = state_.slots[mode - 1u];
        if (state_.keepsSlotRecords) {
            SystemRecord record = state_.slotSystems[mode - 1u];
            // The slot's record may hold other passwords; the unit's present ones are carried
            // over, so a recall cannot change them.
            record.panelPassword = state_.system.panelPassword;
            record.systemPassword = state_.system.systemPassword;
            state_.system = record;
        }
        // Comes after the record is replaced, because a slot's record may name a different mode.
        // It also covers units without slot records.
        state_.system.presetNumber = mode;
    }
    return BuildFrame(kCmdRecallMode, mode, Bytes(state_.image));
}

std::uint8_t UnitCore::ChangePassword(std::span<char> password, std::span<const std::uint8_t> oldAndNew) {
    // Needs twice password.size() characters; Dispatch's size check provides them.
    const auto oldChars = oldAndNew.first(password.size());
    const auto newChars = oldAndNew.subspan(password.size(), password.size());
    if (!std::equal(oldChars.begin(), oldChars.end(), password.begin(),
                    [](std::uint8_t a, char b) { return a == std::uint8_t(b); })) {
        return kStatusRefused;
    }
    // The span refers to the password inside state_.system, so this copy changes the unit's record
    // directly. Slot records keep the passwords they have.
    std::copy(newChars.begin(), newChars.end(), password.begin());
    return kStatusAccepted;
}

}  // namespace t6::sim
