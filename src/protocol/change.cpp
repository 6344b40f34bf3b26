// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/change.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "model/model.h"
#include "protocol/frame.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"

namespace t6 {

namespace {

// How a changed field becomes index and payload.
enum class Encoding : std::uint8_t {
    Bytes,          // payload: the field's bytes
    ValueThenZero,  // payload: the byte, then 0 (output mutes)
    ZeroThenValue,  // payload: 0, then the byte (feedback suppression)
    LowNibble,      // payload: the low nibble (analogue sensitivity)
    KeyNibble,      // index: the high nibble (music key); payload: 0, 0
    ValueAsIndex,   // index: the byte; no payload
    NoiseGate,      // threshold, attack, release, then 1 if threshold != 0
    Exciter,        // 1 if amount or timbre != 0, the 4 exciter bytes, 5 zeros
};

enum class Source : std::uint8_t { Image, System };

constexpr std::uint16_t kNoFlag = 0xFFFF;

// One field the detector compares with its sent copy. Single-byte fields
// carry a mask, so the two nibbles of SystemRecord byte 9 are compared and
// brought up to date each on its own.
struct Candidate {
    Source source;
    std::uint16_t offset;
    std::uint8_t size;
    std::uint8_t mask;
    std::uint8_t command;
    std::uint8_t index;
    Encoding encoding;
    // A field the unit copies from the left record of a linked pair: the
    // offset of the pair's flag in ParamImage, else kNoFlag.
    std::uint16_t linkFlag = kNoFlag;
};

constexpr std::size_t kMaxFieldSize = sizeof(DynEqBand);

// Empty records whose member addresses give the field offsets.
const ParamImage kImageShape{};
const SystemRecord kSystemShape{};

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
    std::uint16_t flag;      // the flag byte in ParamImage
    std::uint16_t left;      // the left record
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

// The compared fields of every step, in the order the unit is told about them.
class CandidateList {
public:
    template <typename Field>
    void Image(const Field& field, std::uint8_t command, int index, Encoding encoding = Encoding::Bytes) {
        static_assert(sizeof(Field) <= kMaxFieldSize);
        Add(Source::Image, OffsetIn(kImageShape, field), sizeof(Field), 0xFF, command, index, encoding);
    }
    template <typename Field>
    void System(const Field& field, std::uint8_t command, int index, Encoding encoding = Encoding::Bytes,
                std::uint8_t mask = 0xFF) {
        static_assert(sizeof(Field) <= kMaxFieldSize);
        Add(Source::System, OffsetIn(kSystemShape, field), sizeof(Field), mask, command, index, encoding);
    }
    std::vector<Candidate> Take() { return std::move(list_); }

private:
    void Add(Source source, std::uint16_t offset, std::size_t size, std::uint8_t mask, std::uint8_t command,
             int index, Encoding encoding) {
        Candidate c{source, offset, std::uint8_t(size), mask, command, std::uint8_t(index), encoding};
        FindPair(c);
        list_.push_back(c);
    }
    std::vector<Candidate> list_;
};

// List A, outputs: the effective set's channels in this order; the k-th
// channel's sources use index 5k + s + 8 (k <= 4) or 5k + s + 18 (k >= 5).
constexpr std::array<int, kOutputChannelCount> kMixChannelOrder = {kMainL,  kCenter, kSub,   kRearL,
                                                                   kSurroundL, kMainR, kRearR, kSurroundR};
int MixIndex(int k, int source) { return 5 * k + source + (k <= 4 ? 8 : 18); }

// List E: one limiter per output group, from the group's first channel.
constexpr std::array<int, 5> kLimiterChannels = {kMainL, kCenter, kSub, kRearL, kSurroundL};


std::vector<Candidate> BuildCandidates(int setIndex) {
    const ParamImage& p = kImageShape;
    const SystemRecord& s = kSystemShape;
    const OutputSet& out = p.outputSets[setIndex];
    CandidateList list;

    // 1. Master volumes, bytes 1, 2, 3 as index 2, 1, 0.
    for (int i = 0; i < 3; ++i) list.System(s.masterVolume[i], kCmdMasterVolume, 2 - i);

    // 2. List A: effect levels and mutes, then the output mixes.
    const auto echo = [&list](const EchoRecord& e, int base) {
        list.Image(e.repeat, kCmdLevel, base);
        list.Image(e.volume, kCmdLevel, base + 1);
        list.Image(e.volumeMute, kCmdSwitch, base + 1);
        list.Image(e.direct, kCmdLevel, base + 2);
        list.Image(e.directMute, kCmdSwitch, base + 2);
    };
    echo(p.echoA, 0);
    echo(p.echoB, 3);
    list.Image(p.reverb.volume, kCmdLevel, 6);
    list.Image(p.reverb.direct, kCmdLevel, 7);
    list.Image(p.reverb.volumeMute, kCmdSwitch, 6);
    list.Image(p.reverb.directMute, kCmdSwitch, 7);
    for (int k = 0; k < kOutputChannelCount; ++k) {
        const OutputChannel& ch = out.channels[kMixChannelOrder[k]];
        for (int src = 0; src < kMixSourceCount; ++src) list.Image(ch.mix[src].level, kCmdLevel, MixIndex(k, src));
        for (int src = 0; src < kMixSourceCount; ++src) list.Image(ch.mix[src].mute, kCmdSwitch, MixIndex(k, src));
    }

    // 3. List B: the 191 EQ bands.
    int band = 0;
    const auto bands = [&list, &band](const auto& array) {
        for (const EqBand& b : array) list.Image(b, kCmdEqBand, band++);
    };
    bands(p.musicLeft.bands);
    bands(p.musicLeft.extraBands);
    bands(p.musicRight.bands);
    bands(p.musicRight.extraBands);
    bands(p.micLeft.bands);
    bands(p.micLeft.extraBands);
    bands(p.micRight.bands);
    bands(p.micRight.extraBands);
    bands(p.echoA.bands);
    bands(p.reverb.bands);
    bands(p.echoB.bands);
    for (const OutputChannel& ch : out.channels) bands(ch.bands);

    // 4. List C: crossover pairs, high-pass before low-pass, one number per pair.
    int pair = 0;
    const auto crossover = [&list, &pair](const auto& record) {
        list.Image(record.highPass, kCmdCrossover, pair);
        list.Image(record.lowPass, kCmdCrossover, pair);
        ++pair;
    };
    crossover(p.musicLeft);
    crossover(p.musicRight);
    crossover(p.micLeft);
    crossover(p.micRight);
    crossover(p.echoA);
    crossover(p.reverb);
    crossover(p.echoB);
    for (const OutputChannel& ch : out.channels) crossover(ch);
    list.Image(p.musicLeft.mainHighPass, kCmdCrossover, 15);
    list.Image(p.musicRight.mainHighPass, kCmdCrossover, 16);

    // 5. List D: delays and the reverb time.
    int time = 0;
    for (const EchoRecord* e : {&p.echoA, &p.echoB}) {
        list.Image(e->preDelay, kCmdTime, time++);
        list.Image(e->rightPreDelay, kCmdTime, time++);
        list.Image(e->delay, kCmdTime, time++);
        list.Image(e->rightDelay, kCmdTime, time++);
    }
    list.Image(p.reverb.preDelay, kCmdTime, time++);
    list.Image(p.reverb.reverbTime, kCmdTime, time++);
    for (const OutputChannel& ch : out.channels) list.Image(ch.delay, kCmdTime, time++);

    // 6. List E: compressors; the music channel by musicLeft alone.
    list.Image(p.micLeft.compressor, kCmdCompressor, 0);
    list.Image(p.micRight.compressor, kCmdCompressor, 1);
    for (std::size_t i = 0; i < kLimiterChannels.size(); ++i)
        list.Image(out.channels[kLimiterChannels[i]].limiter, kCmdCompressor, int(i) + 2);
    list.Image(p.musicLeft.compressor, kCmdCompressor, 7);

    // 7. Output mutes.
    for (int c = 0; c < kOutputChannelCount; ++c)
        list.Image(out.channels[c].mute, kCmdOutputMute, c, Encoding::ValueThenZero);

    // 8. Sensitivity (low nibble of byte 9), microphone levels, input gains.
    list.System(s.sensitivityAndKey, kCmdInputLevel, 0, Encoding::LowNibble, 0x0F);
    list.Image(p.micLeft.level, kCmdInputLevel, 1);
    list.Image(p.micRight.level, kCmdInputLevel, 2);
    for (int i = 0; i < 4; ++i) list.System(s.inputGain[i], kCmdInputLevel, 3 + i);

    // 9. List F: bypass bytes.
    int bypass = 0;
    for (const MusicChannel* m : {&p.musicLeft, &p.musicRight}) {
        list.Image(m->eqBypass, kCmdBypass, bypass++);
        list.Image(m->extraBypass, kCmdBypass, bypass++);
    }
    for (const MicChannel* m : {&p.micLeft, &p.micRight}) {
        list.Image(m->eqBypass, kCmdBypass, bypass++);
        list.Image(m->extraBypass, kCmdBypass, bypass++);
    }
    list.Image(p.echoA.eqBypass, kCmdBypass, bypass++);
    list.Image(p.reverb.eqBypass, kCmdBypass, bypass++);
    list.Image(p.echoB.eqBypass, kCmdBypass, bypass++);
    for (const OutputChannel& ch : out.channels) list.Image(ch.eqBypass, kCmdBypass, bypass++);

    // 10. Link flags.
    int flag = 0;
    for (const std::uint8_t* f : {&p.micLink, &p.musicLink, &p.mainLink, &p.spareLink, &p.rearLink, &p.surroundLink})
        list.Image(*f, kCmdLinkFlags, flag++);

    // 11. Dynamic EQ bands, left then right.
    int dyn = 0;
    for (const MusicChannel* m : {&p.musicLeft, &p.musicRight})
        for (const DynEqBand& b : m->dynBands) list.Image(b, kCmdDynEq, dyn++);

    // 12. Feedback suppression.
    list.Image(p.micLeft.feedback, kCmdFeedback, 0, Encoding::ZeroThenValue);
    list.Image(p.micRight.feedback, kCmdFeedback, 1, Encoding::ZeroThenValue);

    // 13. Music key (high nibble of byte 9).
    list.System(s.sensitivityAndKey, kCmdMusicKey, 0, Encoding::KeyNibble, 0xF0);

    // 14. Input selection.
    list.System(s.inputSelect, kCmdInputSelect, 0, Encoding::ValueAsIndex);

    // 15. Noise gates; the music channel by musicLeft alone.
    list.Image(p.micLeft.noiseGate, kCmdNoiseGate, 0, Encoding::NoiseGate);
    list.Image(p.micRight.noiseGate, kCmdNoiseGate, 1, Encoding::NoiseGate);
    list.Image(p.musicLeft.noiseGate, kCmdNoiseGate, 2, Encoding::NoiseGate);

    // 16. Exciters: the four treble exciters, then the four bass exciters.
    int exciter = 0;
    for (const ExciterRecord* e : {&p.musicLeft.trebleExciter, &p.musicRight.trebleExciter, &p.micLeft.trebleExciter,
                                   &p.micRight.trebleExciter, &p.musicLeft.bassExciter, &p.musicRight.bassExciter,
                                   &p.micLeft.bassExciter, &p.micRight.bassExciter})
        list.Image(*e, kCmdExciter, exciter++, Encoding::Exciter);

    // 17. Maximum volumes, bytes 6, 5, 4 (music, microphone, effect) as index 0, 1, 2.
    for (int i = 0; i < 3; ++i) list.System(s.maxVolume[2 - i], kCmdMaxVolume, i);

    // 18..20. Values sent as the index.
    list.System(s.phantomPower, kCmdPhantomPower, 0, Encoding::ValueAsIndex);
    list.System(s.remoteControl, kCmdRemoteControl, 0, Encoding::ValueAsIndex);
    // Last in the list, and looked at first (NextChangeFrame).
    list.Image(p.outputMode, kCmdOutputMode, 0, Encoding::ValueAsIndex);

    return list.Take();
}

const std::vector<Candidate>& CandidatesFor(int effectiveSet) {
    static const std::array<std::vector<Candidate>, 3> tables = {BuildCandidates(0), BuildCandidates(1),
                                                                 BuildCandidates(2)};
    return tables[std::clamp(effectiveSet, 1, 3) - 1];
}

// Encodes the field's current bytes into the change frame and seals it.
void Encode(const Candidate& c, const std::uint8_t* value) {
    FrameRecord& frame = ChangeFrame();
    std::array<std::uint8_t, kMaxFieldSize> payload{};
    std::size_t size = c.size;
    std::uint8_t index = c.index;
    switch (c.encoding) {
        case Encoding::Bytes: std::copy_n(value, c.size, payload.begin()); break;
        case Encoding::ValueThenZero: payload = {value[0], 0}; size = 2; break;
        case Encoding::ZeroThenValue: payload = {0, value[0]}; size = 2; break;
        case Encoding::LowNibble: payload = {std::uint8_t(value[0] & 0x0F)}; size = 1; break;
        case Encoding::KeyNibble: index = std::uint8_t(value[0] >> 4); payload = {0, 0}; size = 2; break;
        case Encoding::ValueAsIndex: index = value[0]; size = 0; break;
        case Encoding::NoiseGate:
            payload = {value[0], value[1], value[2], std::uint8_t(value[0] != 0)};
            size = 4;
            break;
        case Encoding::Exciter: {
            const bool active = value[offsetof(ExciterRecord, amount)] != 0 || value[offsetof(ExciterRecord, timbre)] != 0;
            payload = {std::uint8_t(active), value[0], value[1], value[2], value[3]};
            size = 10;
            break;
        }
    }
    BuildFrame(frame, c.command, index, std::span<const std::uint8_t>(payload.data(), size));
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
std::optional<std::array<std::uint8_t, kMaxFieldSize>> Take(const Candidate& c, const Images& images) {
    const bool image = c.source == Source::Image;
    // While the window links a pair, its right record is the unit's business:
    // the unit copies the left one there when the flag arrives and every left
    // write after it. The pages edit the left record alone meanwhile.
    if (c.linkFlag != kNoFlag && images.image[c.linkFlag] != 0) return std::nullopt;
    std::array<std::uint8_t, kMaxFieldSize> value{};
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
