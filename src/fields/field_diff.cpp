// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/field_diff.h"

#include <cstddef>
#include <optional>
#include <tuple>

namespace t6 {
namespace {

// The offsets count from the start of ParamImage, the same base as FieldInfo::offset of an image
// field, so the two can be compared directly. Left and right have the same layout, and size covers
// one of them.
struct LinkedPair {
    std::size_t flag;   // offset of the link flag in ParamImage
    std::size_t left;   // the left record
    std::size_t right;  // the right record, which the link fills from the left one
    std::size_t size;
};

constexpr std::size_t kChannelSize = sizeof(OutputChannel);
constexpr std::size_t ChannelAt(std::size_t set, std::size_t channel) {
    return offsetof(ParamImage, outputSets) + set * sizeof(OutputSet) + channel * kChannelSize;
}

// The pairs with their link flags; an output pair is linked in all three sets.
std::vector<LinkedPair> LinkedPairs() {
    std::vector<LinkedPair> pairs = {
        {offsetof(ParamImage, micLink), offsetof(ParamImage, micLeft), offsetof(ParamImage, micRight),
         sizeof(MicChannel)},
        {offsetof(ParamImage, musicLink), offsetof(ParamImage, musicLeft), offsetof(ParamImage, musicRight),
         sizeof(MusicChannel)},
    };
    // Only the left channel is listed. The right one is taken to be the next index, so this needs
    // each right channel to sit directly behind its left one.
    const std::pair<std::size_t, std::size_t> outputs[] = {{offsetof(ParamImage, mainLink), kMainL},
                                                           {offsetof(ParamImage, rearLink), kRearL},
                                                           {offsetof(ParamImage, surroundLink), kSurroundL}};
    for (std::size_t set = 0; set < std::tuple_size_v<decltype(ParamImage::outputSets)>; ++set) {
        // One flag governs a pair in all sets, so the same flag offset goes into the list once per
        // set with different record offsets.
        for (const auto& [flag, left] : outputs)
            pairs.push_back({flag, ChannelAt(set, left), ChannelAt(set, left + 1), kChannelSize});
    }
    return pairs;
}

// A linked right output channel keeps its own mute and delay.
bool KeptByTheRightChannel(const LinkedPair& pair, std::size_t offset) {
    // Output pairs are told from the input pairs by their record size alone, so this relies on
    // MicChannel and MusicChannel differing in size from OutputChannel.
    if (pair.size != kChannelSize) return false;
    // The caller has already checked that offset lies inside the right record, so this unsigned
    // subtraction cannot wrap.
    const std::size_t inChannel = offset - pair.right;
    return inChannel == offsetof(OutputChannel, mute) ||
           (inChannel >= offsetof(OutputChannel, delay) && inChannel < offsetof(OutputChannel, delay) + 2);
}

// The left twin of a field the link copies from the left record.
std::optional<FieldInfo> LeftTwin(const FieldInfo& field, const ParamImage& before, const ParamImage& after) {
    // Offsets of system fields count from another record and could fall into a pair's range by
    // chance.
    if (field.inSystem) return std::nullopt;
    static const std::vector<LinkedPair> pairs = LinkedPairs();
    for (const LinkedPair& pair : pairs) {
        if (field.offset < pair.right || field.offset >= pair.right + pair.size) continue;
        // A link that is on in only one of the two states explains no change, so both flags must
        // be set.
        const bool linked = Bytes(before)[pair.flag] != 0 && Bytes(after)[pair.flag] != 0;
        if (!linked || KeptByTheRightChannel(pair, field.offset)) return std::nullopt;
        // The twin keeps the right field's name and form. It serves only for ReadField, which
        // looks at inSystem, offset and width.
        FieldInfo twin = field;
        twin.offset = field.offset - pair.right + pair.left;
        return twin;
    }
    return std::nullopt;
}

}  // namespace

std::vector<FieldDifference> DifferingFields(const ParamImage& imageBefore, const SystemRecord& systemBefore,
                                             const ParamImage& imageAfter, const SystemRecord& systemAfter) {
    std::vector<FieldDifference> differences;
    for (const FieldInfo& field : AllFields()) {
        if (field.role != FieldRole::Setting) continue;
        const unsigned before = ReadField(field, imageBefore, systemBefore);
        const unsigned after = ReadField(field, imageAfter, systemAfter);
        if (before == after) continue;
        // If left and right both go from 120 to 130, only the left field is listed. If the right
        // one goes from 110 to 130, its old value differs from the left one's and it is listed
        // too.
        if (const auto twin = LeftTwin(field, imageBefore, imageAfter)) {
            if (ReadField(*twin, imageBefore, systemBefore) == before &&
                ReadField(*twin, imageAfter, systemAfter) == after)
                continue;
        }
        // The pointer leads into the static table behind AllFields, so it stays valid after the
        // return.
        differences.push_back({&field, before, after});
    }
    return differences;
}

namespace {

// The current mode's name and number.
bool IsUnitsOwn(const FieldInfo& field) {
    return field.name.starts_with("presetName") || field.name == "system.presetNumber";
}

}  // namespace

EditableState CarryChanges(const EditableState& base, const EditableState& edited, const EditableState& onto) {
    EditableState carried = onto;
    for (const FieldInfo& field : AllFields()) {
        if (field.role != FieldRole::Setting || IsUnitsOwn(field)) continue;
        const unsigned was = ReadField(field, base.image, base.system);
        const unsigned now = ReadField(field, edited.image, edited.system);
        if (was == now) continue;
        unsigned value = now;
        if (field.form.shown == Shown::KeyAndSensitivity) {
            // The key (high nibble) and the sensitivity (low nibble) are two settings.
            const unsigned unit = ReadField(field, onto.image, onto.system);
            // The XOR shows which nibble the user changed. With was 0x71, now 0x81 and the unit at
            // 0x60, the high nibble comes from now and the low one from the unit, which gives
            // 0x80.
            value = ((was ^ now) & 0xF0 ? now : unit) & 0xF0;
            value |= ((was ^ now) & 0x0F ? now : unit) & 0x0F;
        }
        WriteField(field, value, carried.image, carried.system);
    }
    return carried;
}

}  // namespace t6
