// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/change.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "fields/field_wire.h"
#include "model/model.h"
#include "protocol/frame.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"

namespace t6 {

namespace {

enum class Source : std::uint8_t { Image, System };

constexpr std::uint16_t kNoFlag = 0xFFFF;

// One step of the wire table (fields/field_wire.h) as the detector compares
// it with its sent copy. Single-byte fields carry a mask, so the two nibbles
// of SystemRecord byte 9 are compared and brought up to date each on its own.
struct Candidate {
    const WireStep* step;
    Source source;
    std::uint16_t offset;
    std::uint8_t size;
    std::uint8_t mask;
    std::uint8_t command;
    // A field the unit copies from the left record of a linked pair: the
    // offset of the pair's flag in ParamImage, else kNoFlag.
    std::uint16_t linkFlag = kNoFlag;
};

// Empty records whose member addresses give the field offsets.
const ParamImage kImageShape{};

template <typename Record, typename Field>
std::uint16_t OffsetIn(const Record& record, const Field& field) {
    return std::uint16_t(reinterpret_cast<const std::uint8_t*>(&field) -
                         reinterpret_cast<const std::uint8_t*>(&record));
}

// The unit's linked pairs (SYNC). While a pair's flag is set the unit copies
// every write into the left record over to the right one, except that a
// right output channel keeps its own mute and delay; a flag switched on
// copies the left record over the right at once. The sent copy follows the
// unit in both, so that it stays what the unit holds, and the detector sends
// a right-hand value only where the unit's copy differs from the window's.
struct LinkedPair {
    std::uint16_t flag;  // the flag byte in ParamImage
    std::uint16_t left;  // the left record
    std::uint16_t size;
    std::uint16_t distance;  // from the left record to the right one
    bool output;
};

template <typename Record>
LinkedPair InputPair(const std::uint8_t& flag, const Record& left, const Record& right) {
    return {OffsetIn(kImageShape, flag), OffsetIn(kImageShape, left), sizeof(Record),
            std::uint16_t(OffsetIn(kImageShape, right) - OffsetIn(kImageShape, left)), false};
}

const std::vector<LinkedPair>& LinkedPairs() {
    static const std::vector<LinkedPair> pairs = [] {
        const ParamImage& p = kImageShape;
        std::vector<LinkedPair> all = {InputPair(p.micLink, p.micLeft, p.micRight),
                                       InputPair(p.musicLink, p.musicLeft, p.musicRight)};
        const std::array<std::pair<const std::uint8_t*, int>, 3> outputs = {
            {{&p.mainLink, kMainL}, {&p.rearLink, kRearL}, {&p.surroundLink, kSurroundL}}};
        for (const OutputSet& set : p.outputSets) {
            for (const auto& [flag, left] : outputs)
                all.push_back({OffsetIn(kImageShape, *flag), OffsetIn(kImageShape, set.channels[left]),
                               sizeof(OutputChannel), sizeof(OutputChannel), true});
        }
        return all;
    }();
    return pairs;
}

// A linked right output channel keeps its own mute and delay.
bool OwnOfRightChannel(std::size_t inChannel, std::size_t count) {
    const std::size_t mute = offsetof(OutputChannel, mute);
    const std::size_t delay = offsetof(OutputChannel, delay);
    const std::size_t end = inChannel + count;
    return (inChannel <= mute && mute < end) || (inChannel < delay + sizeof(U16le) && delay < end);
}

bool Mirrored(const LinkedPair& pair, std::size_t offset, std::size_t size) {
    return offset >= pair.left && offset + size <= std::size_t(pair.left) + pair.size &&
           !(pair.output && OwnOfRightChannel(offset - pair.left, size));
}

// The unit took a write of `size` bytes at `offset` of its image.
void MirrorIntoRight(std::span<std::uint8_t> image, std::size_t offset, std::size_t size) {
    for (const LinkedPair& pair : LinkedPairs()) {
        if (image[pair.flag] == 0 || !Mirrored(pair, offset, size)) continue;
        std::memmove(image.data() + offset + pair.distance, image.data() + offset, size);
        return;
    }
}

// The unit switched the flag at `flag` on.
void CopyLinkedPairs(std::span<std::uint8_t> image, std::size_t flag) {
    for (const LinkedPair& pair : LinkedPairs()) {
        if (pair.flag != flag) continue;
        std::uint8_t* left = image.data() + pair.left;
        std::uint8_t* right = left + pair.distance;
        if (!pair.output) {
            std::memmove(right, left, pair.size);
            continue;
        }
        for (std::size_t i = 0; i < pair.size; ++i)
            if (!OwnOfRightChannel(i, 1)) right[i] = left[i];
    }
}

// Marks a field of a right record that the unit fills from the left one.
void FindPair(Candidate& c) {
    if (c.source != Source::Image) return;
    for (const LinkedPair& pair : LinkedPairs()) {
        const std::size_t left = std::size_t(c.offset) - pair.distance;
        if (c.offset < pair.distance || !Mirrored(pair, left, c.size)) continue;
        c.linkFlag = pair.flag;
        return;
    }
}

// The detector's candidates for output set `set`, in the wire table's order.
std::vector<Candidate> CandidatesOf(int set) {
    std::vector<Candidate> list;
    for (const WireStep& step : WireSteps(set)) {
        Candidate c{&step,       step.inSystem ? Source::System : Source::Image, step.offset, step.size, step.mask,
                    step.command};
        FindPair(c);
        list.push_back(c);
    }
    return list;
}

const std::vector<Candidate>& CandidatesFor(int effectiveSet) {
    static const std::array<std::vector<Candidate>, 3> tables = {CandidatesOf(1), CandidatesOf(2), CandidatesOf(3)};
    return tables[std::clamp(effectiveSet, 1, 3) - 1];
}

// Encodes the field's current bytes into the change frame and seals it.
void Encode(const Candidate& c, const std::uint8_t* value) {
    const SettingFrame wire = EncodeStep(*c.step, std::span<const std::uint8_t>(value, c.size));
    BuildFrame(ChangeFrame(), wire.command, wire.index, wire.Payload());
}

// The records the detector compares, and their sent copies.
struct Images {
    std::span<const std::uint8_t> image;
    std::span<const std::uint8_t> system;
    std::span<std::uint8_t> sentImage;
    std::span<std::uint8_t> sentSystem;
};

// Compares one field with its sent copy; on a difference brings the copy up
// to date, as the unit takes the frame (with the copies of a linked pair),
// and gives the value sent. The field is read once, so the frame and the
// sent copy agree even while a page writes the image.
std::optional<std::array<std::uint8_t, kMaxWireStepSize>> Take(const Candidate& c, const Images& images) {
    const bool image = c.source == Source::Image;
    // While the window links a pair, its right record is the unit's business:
    // the unit copies the left one there when the flag arrives and every left
    // write after it. The pages edit the left record alone meanwhile.
    if (c.linkFlag != kNoFlag && images.image[c.linkFlag] != 0) return std::nullopt;
    std::array<std::uint8_t, kMaxWireStepSize> value{};
    std::copy_n((image ? images.image : images.system).begin() + c.offset, c.size, value.begin());
    std::uint8_t* copy = (image ? images.sentImage : images.sentSystem).data() + c.offset;
    if (c.size == 1) {
        if ((value[0] & c.mask) == (copy[0] & c.mask)) return std::nullopt;
        const bool switchedOn = copy[0] == 0 && value[0] != 0;
        copy[0] = std::uint8_t((copy[0] & ~c.mask) | (value[0] & c.mask));
        if (c.command == kCmdLinkFlags) {
            if (switchedOn) CopyLinkedPairs(images.sentImage, c.offset);
            return value;
        }
    } else {
        if (std::memcmp(value.data(), copy, c.size) == 0) return std::nullopt;
        std::memcpy(copy, value.data(), c.size);
    }
    if (image) MirrorIntoRight(images.sentImage, c.offset, c.size);
    return value;
}

// The last change frame built until the unit answers it: the bytes of the
// sent copies it changed and what they held before. Guarded by the link lock.
struct UnansweredChange {
    bool pending = false;
    struct Byte {
        bool system;
        std::uint16_t offset;
        std::uint8_t before;
        // A byte no frame carries, which the image took from the sent copy.
        bool imageToo = false;
        std::uint8_t imageBefore = 0;
    };
    std::vector<Byte> bytes;
};

UnansweredChange& Unanswered() {
    static UnansweredChange change;
    return change;
}

// The sent copies as they were before this call's frame.
struct SentBefore {
    ParamImage image;
    SystemRecord system;
};

// The image bytes no frame ever carries, in any output set (the right output
// channels' limiters, the music right channel's compressor and noise gate):
// the unit's linked pairs alone set them there.
const std::vector<bool>& NeverSent() {
    static const std::vector<bool> never = [] {
        std::vector<bool> bytes(sizeof(ParamImage), true);
        for (int set = 1; set <= 3; ++set) {
            for (const Candidate& c : CandidatesFor(set)) {
                if (c.source != Source::Image) continue;
                for (std::size_t i = 0; i < c.size; ++i) bytes[c.offset + i] = false;
            }
        }
        return bytes;
    }();
    return never;
}

bool TrySend(const Candidate& c, const Images& images, const SentBefore& before, ParamImage& image) {
    const auto value = Take(c, images);
    if (!value) return false;
    UnansweredChange& unanswered = Unanswered();
    unanswered.pending = true;
    unanswered.bytes.clear();
    const auto note = [&unanswered](bool system, std::span<const std::uint8_t> was, std::span<const std::uint8_t> now) {
        for (std::size_t i = 0; i < was.size(); ++i)
            if (was[i] != now[i]) unanswered.bytes.push_back({system, std::uint16_t(i), was[i]});
    };
    note(false, Bytes(before.image), images.sentImage);
    note(true, Bytes(before.system), images.sentSystem);
    // What the unit's pair copied into bytes no frame carries is the
    // window's too: no page edits them, and nothing would ever correct them.
    const std::vector<bool>& never = NeverSent();
    for (UnansweredChange::Byte& byte : unanswered.bytes) {
        if (byte.system || !never[byte.offset]) continue;
        byte.imageToo = true;
        byte.imageBefore = Bytes(image)[byte.offset];
        Bytes(image)[byte.offset] = images.sentImage[byte.offset];
    }
    Encode(c, value->data());
    return true;
}

int SetOf(const ParamImage& image) {
    const int mode = image.outputMode;
    return mode >= kOutputSing && mode <= kOutputDecode ? mode : TheModel().rememberedOutputSet;
}

void BuildMeterPoll(std::uint8_t outputMode) {
    LevelMeterState& meters = TheMeterState();
    const bool limiters = meters.pollToggle.load();
    meters.pollToggle.store(!limiters);
    BuildFrame(ChangeFrame(), limiters ? kCmdMeterLimiters : kCmdMeterLevels, outputMode);
}

}  // namespace

bool NextChangeFrame() {
    Model& m = TheModel();
    Unanswered().pending = false;
    if (TheProtocolState().keepWindowState) {
        BuildMeterPoll(m.image.outputMode);
        return true;
    }
    const Images images{Bytes(m.image), Bytes(m.system), Bytes(m.sentImage), Bytes(m.sentSystem)};
    const SentBefore before{m.sentImage, m.sentSystem};
    const std::vector<Candidate>& candidates = CandidatesFor(EffectiveOutputSet());
    // A new output mode goes out before anything else: the unit puts every
    // output frame into the set it is using, so the new set's differences
    // sent ahead of the switch would land in the old set and be lost to the
    // new one.
    if (TrySend(candidates.back(), images, before, m.image)) return true;
    for (const Candidate& c : candidates) {
        if (TrySend(c, images, before, m.image)) return true;
    }
    BuildMeterPoll(m.image.outputMode);
    return true;
}

int ChangeFramesBetween(const ParamImage& image, const SystemRecord& system, const ParamImage& toldImage,
                        const SystemRecord& toldSystem) {
    if (std::memcmp(&image, &toldImage, sizeof image) == 0 && std::memcmp(&system, &toldSystem, sizeof system) == 0)
        return 0;
    ParamImage sentImage = toldImage;
    SystemRecord sentSystem = toldSystem;
    const Images images{Bytes(image), Bytes(system), Bytes(sentImage), Bytes(sentSystem)};
    const std::vector<Candidate>& candidates = CandidatesFor(SetOf(image));
    int frames = Take(candidates.back(), images) ? 1 : 0;
    // As the detector goes, one frame a call from the top of its list: the
    // fields before the one sent are equal, and a frame changes only later
    // ones in the sent copy, but for a link flag, whose copy reaches back.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!Take(candidates[i], images)) continue;
        ++frames;
        if (candidates[i].command == kCmdLinkFlags) i = std::size_t(-1);
    }
    return frames;
}

int ChangeFramesBetween(const EditableState& state, const EditableState& told) {
    return ChangeFramesBetween(state.image, state.system, told.image, told.system);
}

bool ChangeDetectorWatches(bool inSystem, std::size_t offset, int effectiveSet) {
    const Source source = inSystem ? Source::System : Source::Image;
    const auto& candidates = CandidatesFor(effectiveSet);
    return std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) {
        return c.source == source && offset >= c.offset && offset < std::size_t(c.offset) + c.size;
    });
}

void ConfirmChangeFrame() { Unanswered().pending = false; }

void ForgetUnansweredChange() {
    UnansweredChange& change = Unanswered();
    if (!change.pending) return;
    change.pending = false;
    Model& m = TheModel();
    for (const UnansweredChange::Byte& byte : change.bytes) {
        std::uint8_t* sent = byte.system ? Bytes(m.sentSystem).data() : Bytes(m.sentImage).data();
        sent[byte.offset] = byte.before;
        if (byte.imageToo) Bytes(m.image)[byte.offset] = byte.imageBefore;
    }
}

}  // namespace t6
