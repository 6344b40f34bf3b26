#include "protocol/change.h"

#include <algorithm>
#include <array>
#include <cstring>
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
        list_.push_back({source, offset, std::uint8_t(size), mask, command, std::uint8_t(index), encoding});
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

// The last change frame built until the unit answers it: which sent copy it
// brought up to date and what that copy held before. Guarded by the link lock.
struct UnansweredChange {
    bool pending = false;
    Source source = Source::Image;
    std::uint16_t offset = 0;
    std::uint8_t size = 0;
    std::array<std::uint8_t, kMaxFieldSize> before{};
};

UnansweredChange& Unanswered() {
    static UnansweredChange change;
    return change;
}

// Compares one field with its sent copy; on a difference brings the copy up
// to date and encodes the field. The field is read once, so the frame and the
// sent copy agree even while a page writes the image.
bool TrySend(const Candidate& c, std::span<const std::uint8_t> now, std::span<std::uint8_t> sent) {
    std::array<std::uint8_t, kMaxFieldSize> value{};
    std::copy_n(now.begin() + c.offset, c.size, value.begin());
    std::uint8_t* copy = sent.data() + c.offset;
    UnansweredChange& unanswered = Unanswered();
    const auto remember = [&] {
        unanswered = {true, c.source, c.offset, c.size, {}};
        std::copy_n(copy, c.size, unanswered.before.begin());
    };
    if (c.size == 1) {
        if ((value[0] & c.mask) == (copy[0] & c.mask)) return false;
        remember();
        copy[0] = std::uint8_t((copy[0] & ~c.mask) | (value[0] & c.mask));
    } else {
        if (std::memcmp(value.data(), copy, c.size) == 0) return false;
        remember();
        std::memcpy(copy, value.data(), c.size);
    }
    Encode(c, value.data());
    return true;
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
    const auto image = Bytes(m.image);
    const auto sentImage = Bytes(m.sentImage);
    const auto system = Bytes(m.system);
    const auto sentSystem = Bytes(m.sentSystem);
    const std::vector<Candidate>& candidates = CandidatesFor(EffectiveOutputSet());
    // A new output mode goes out before anything else: the unit puts every
    // output frame into the set it is using, so the new set's differences
    // sent ahead of the switch would land in the old set and be lost to the
    // new one.
    const Candidate& mode = candidates.back();
    if (TrySend(mode, image, sentImage)) return true;
    for (const Candidate& c : candidates) {
        const bool sent = c.source == Source::Image ? TrySend(c, image, sentImage) : TrySend(c, system, sentSystem);
        if (sent) return true;
    }
    BuildMeterPoll(m.image.outputMode);
    return true;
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
    std::uint8_t* sent = change.source == Source::Image ? Bytes(m.sentImage).data() : Bytes(m.sentSystem).data();
    std::copy_n(change.before.begin(), change.size, sent + change.offset);
}

}  // namespace t6
