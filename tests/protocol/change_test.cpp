// SPDX-License-Identifier: GPL-3.0-or-later
// The change detector: which field goes first, how each is encoded, and that
// the sent copies follow exactly what was sent.
#include "protocol/change.h"

#include <gtest/gtest.h>

#include <functional>

#include "protocol_test_support.h"

namespace t6::test {
namespace {

// Drives the change detector by editing the current image or system record and pulling frames with
// Next until a meter poll shows that no difference is left to send. Every pull also moves the sent
// field into the sent copy, so the order of calls matters and each case starts from SetUp.
// Expected frames come from tables built out of record offsets: the List functions cover fields
// sent as their own bytes, kEncodings those with a special form. Output channels exist in three
// sets, and only the set chosen by the output mode takes part. The last tests compare the
// detector's two predictions, ChangeDetectorWatches and ChangeFramesBetween, with what it really
// sends.
enum class Rec { Image, System };

// A compared field and the frame it must produce when only it differs.
struct Expect {
    Rec rec;
    // Byte offset from the start of the record. The size bytes found there are expected unchanged
    // as the payload.
    std::size_t at;
    std::size_t size;
    std::uint8_t command;
    std::uint8_t index;
};

// A copy of the parts of a frame that tests compare. It owns its payload, so several frames can be
// collected while the detector goes on.
struct SentFrame {
    std::uint8_t command;
    std::uint8_t index;
    ByteVector payload;
    bool operator==(const SentFrame&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SentFrame& f) {
    os << "{cmd " << int(f.command) << ", index " << int(f.index) << ", payload";
    for (std::uint8_t b : f.payload) os << ' ' << int(b);
    return os << '}';
}

// A poll is what the detector produces when nothing is left to send, so the tests use it as the
// end mark of a run of changes.
bool IsPoll(const SentFrame& f) { return f.command == kCmdMeterLevels || f.command == kCmdMeterLimiters; }

class ChangeTest : public ProtocolTest {
protected:
    // Returns a view of the live record, not a copy: writing through it is how a test makes a
    // change.
    std::span<std::uint8_t> Now(Rec rec) { return rec == Rec::Image ? Image() : System(); }

    SentFrame Next() {
        // A frame is expected even when nothing differs, because the detector then falls back to a
        // poll.
        EXPECT_TRUE(NextChangeFrame());
        const FrameRecord& frame = ChangeFrame();
        SentFrame f{FrameCommand(frame), FrameIndex(frame), ToVector(FramePayload(frame))};
        // Every frame is sealed as the unit expects it.
        EXPECT_EQ(ToVector(FrameBytes(frame)), WireFrame(f.command, f.index, f.payload)) << f;
        return f;
    }

    // Gives every listed field its own non-zero value, then collects the
    // frames up to the first poll.
    std::vector<SentFrame> ChangeAllAndDrain(const std::vector<Expect>& fields, std::vector<SentFrame>& expected) {
        // The seed goes up with every field, so that two fields of the same size get different
        // patterns and a swapped order shows in the payloads.
        unsigned salt = 1;
        for (const Expect& e : fields) {
            ByteVector value = Pattern(e.size, salt++);
            value[0] |= 0x01;  // never the zero of the sent copy
            std::copy(value.begin(), value.end(), Now(e.rec).begin() + e.at);
            expected.push_back({e.command, e.index, value});
        }
        std::vector<SentFrame> frames;
        // The limit keeps a detector that never reaches a poll from looping forever. N fields need
        // N + 1 calls including the poll, and N + 2 are allowed, so a surplus frame is still
        // collected and makes the comparison fail.
        for (std::size_t i = 0; i <= fields.size() + 1; ++i) {
            SentFrame f = Next();
            if (IsPoll(f)) break;
            frames.push_back(f);
        }
        return frames;
    }

    // Comparing the whole records afterwards works because only fields of the list were changed. A
    // byte that was sent but not copied, or copied wrongly, would leave a difference.
    void ExpectSentInOrder(const std::vector<Expect>& fields) {
        std::vector<SentFrame> expected;
        const std::vector<SentFrame> frames = ChangeAllAndDrain(fields, expected);
        EXPECT_EQ(frames, expected);
        EXPECT_EQ(ToVector(Image()), ToVector(SentImage()));
        EXPECT_EQ(ToVector(System()), ToVector(SentSystem()));
    }

    // Sets the mode in the current and the sent image alike, so that the mode itself is no
    // difference. Otherwise a frame with command 142 would come before the fields under test.
    void SelectOutputMode(std::uint8_t mode) {
        m.image.outputMode = mode;
        m.sentImage.outputMode = mode;
    }
};

// The effective set (index 0..2) for every output mode; Auto uses the remembered Sing.
struct ModeCase {
    std::uint8_t outputMode;
    int setIndex;
};
// Modes 1 to 3 use the set one below their number. Mode 0 is expected to work on set 0 here.
const ModeCase kModes[] = {{1, 0}, {2, 1}, {3, 2}, {0, 0}};

// --- list A ------------------------------------------------------------------

std::vector<Expect> ListA(int set) {
    // Values go out with command 2 and mutes with command 11, and a value and its mute share an
    // index. For the two echoes each mute directly follows its value, while the reverb sends both
    // values first and then both mutes.
    std::vector<Expect> list = {
        {Rec::Image, kEchoAAt + echo::repeat, 1, 2, 0},       {Rec::Image, kEchoAAt + echo::volume, 1, 2, 1},
        {Rec::Image, kEchoAAt + echo::volumeMute, 1, 11, 1},  {Rec::Image, kEchoAAt + echo::direct, 1, 2, 2},
        {Rec::Image, kEchoAAt + echo::directMute, 1, 11, 2},  {Rec::Image, kEchoBAt + echo::repeat, 1, 2, 3},
        {Rec::Image, kEchoBAt + echo::volume, 1, 2, 4},       {Rec::Image, kEchoBAt + echo::volumeMute, 1, 11, 4},
        {Rec::Image, kEchoBAt + echo::direct, 1, 2, 5},       {Rec::Image, kEchoBAt + echo::directMute, 1, 11, 5},
        {Rec::Image, kReverbAt + echo::volume, 1, 2, 6},      {Rec::Image, kReverbAt + echo::direct, 1, 2, 7},
        {Rec::Image, kReverbAt + echo::volumeMute, 1, 11, 6}, {Rec::Image, kReverbAt + echo::directMute, 1, 11, 7},
    };
    // Channels in the unit's mix order with the first index of their five sources.
    const struct {
        // The channels are not in numeric order, and the indices jump from 32 to 43 between
        // channel 6 and channel 1, so the first index has to be listed and cannot be computed from
        // the position.
        int channel, firstIndex;
    } mixes[] = {{0, 8}, {2, 13}, {3, 18}, {4, 23}, {6, 28}, {1, 43}, {5, 48}, {7, 53}};
    for (const auto& mix : mixes) {
        const std::size_t at = OutputChannelAt(set, mix.channel) + out::mix;
        // Each source takes two bytes, the value and then its mute, but a channel sends its five
        // values before its five mutes. Source 2 of channel 3 has index 18 + 2 = 20, with its
        // value at mix + 4 and its mute at mix + 5.
        for (int s = 0; s < 5; ++s) list.push_back({Rec::Image, at + 2 * s, 1, 2, std::uint8_t(mix.firstIndex + s)});
        for (int s = 0; s < 5; ++s)
            list.push_back({Rec::Image, at + 2 * s + 1, 1, 11, std::uint8_t(mix.firstIndex + s)});
    }
    return list;
}

// --- list B: band numbering --------------------------------------------------

std::vector<Expect> ListB(int set) {
    // A run is a block of consecutive bands of five bytes each, with the frame index of its first
    // band.
    struct Run {
        int first;
        std::size_t at;
        int count;
    };
    // Each first index is the previous one plus the previous count, so the numbering has no gaps:
    // 0 + 15 = 15, 15 + 5 = 20, and so on to 104 + 7 = 111, where the output channels begin. The
    // reverb stands between the two echoes.
    std::vector<Run> runs = {
        {0, kMusicLeftAt + music::bands, 15},
        {15, kMusicLeftAt + music::extraBands, 5},
        {20, kMusicRightAt + music::bands, 15},
        {35, kMusicRightAt + music::extraBands, 5},
        {40, kMicLeftAt + mic::bands, 20},
        {60, kMicLeftAt + mic::extraBands, 5},
        {65, kMicRightAt + mic::bands, 20},
        {85, kMicRightAt + mic::extraBands, 5},
        {90, kEchoAAt, 7},
        {97, kReverbAt, 7},
        {104, kEchoBAt, 7},
    };
    // Ten bands per channel: channel 6 starts at 111 + 60 = 171, and the last band of channel 7
    // has index 190.
    for (int c = 0; c < 8; ++c) runs.push_back({111 + 10 * c, OutputChannelAt(set, c) + out::bands, 10});
    std::vector<Expect> list;
    for (const Run& r : runs)
        for (int b = 0; b < r.count; ++b) list.push_back({Rec::Image, r.at + 5 * b, 5, 3, std::uint8_t(r.first + b)});
    return list;
}

// --- list C: pair numbering --------------------------------------------------

std::vector<Expect> ListC(int set) {
    struct Pair {
        std::size_t highPass, lowPass;
    };
    // The position in this table is the frame index, so rows must not be moved. The seven inputs
    // and effects take 0 to 6, and output channel c takes 7 + c.
    std::vector<Pair> pairs = {
        {kMusicLeftAt + music::highPass, kMusicLeftAt + music::lowPass},
        {kMusicRightAt + music::highPass, kMusicRightAt + music::lowPass},
        {kMicLeftAt + mic::highPass, kMicLeftAt + mic::lowPass},
        {kMicRightAt + mic::highPass, kMicRightAt + mic::lowPass},
        {kEchoAAt + echo::highPass, kEchoAAt + echo::lowPass},
        {kReverbAt + echo::highPass, kReverbAt + echo::lowPass},
        {kEchoBAt + echo::highPass, kEchoBAt + echo::lowPass},
    };
    for (int c = 0; c < 8; ++c)
        pairs.push_back({OutputChannelAt(set, c) + out::highPass, OutputChannelAt(set, c) + out::lowPass});
    std::vector<Expect> list;
    // High pass and low pass of a pair are separate frames with the same command and index, high
    // pass first.
    for (std::size_t n = 0; n < pairs.size(); ++n) {
        list.push_back({Rec::Image, pairs[n].highPass, 4, 4, std::uint8_t(n)});
        list.push_back({Rec::Image, pairs[n].lowPass, 4, 4, std::uint8_t(n)});
    }
    // These two have no low-pass partner. They continue the numbering after the 15 pairs and go
    // out last.
    list.push_back({Rec::Image, kMusicLeftAt + music::mainHighPass, 4, 4, 15});
    list.push_back({Rec::Image, kMusicRightAt + music::mainHighPass, 4, 4, 16});
    return list;
}

// --- lists D, E, F -------------------------------------------------------------

std::vector<Expect> ListD(int set) {
    // The position gives the index. Unlike in the band and pair lists, echo B comes before the
    // reverb here, so the echo B delay has index 6 and the delay of output channel c has 10 + c.
    std::vector<std::size_t> times = {
        kEchoAAt + echo::preDelay,  kEchoAAt + echo::rightPreDelay, kEchoAAt + echo::delay, kEchoAAt + echo::rightDelay,
        kEchoBAt + echo::preDelay,  kEchoBAt + echo::rightPreDelay, kEchoBAt + echo::delay, kEchoBAt + echo::rightDelay,
        kReverbAt + echo::preDelay, kReverbAt + reverb::reverbTime,
    };
    for (int c = 0; c < 8; ++c) times.push_back(OutputChannelAt(set, c) + out::delay);
    std::vector<Expect> list;
    for (std::size_t i = 0; i < times.size(); ++i) list.push_back({Rec::Image, times[i], 2, 5, std::uint8_t(i)});
    return list;
}

std::vector<Expect> ListE(int set) {
    // Only output channels 0, 2, 3, 4 and 6 appear, so the index is the position and not the
    // channel number: the limiter of channel 4 has index 5. The music compressor is taken from the
    // left channel alone and comes last.
    const std::size_t compressors[] = {
        kMicLeftAt + mic::compressor,           kMicRightAt + mic::compressor,
        OutputChannelAt(set, 0) + out::limiter, OutputChannelAt(set, 2) + out::limiter,
        OutputChannelAt(set, 3) + out::limiter, OutputChannelAt(set, 4) + out::limiter,
        OutputChannelAt(set, 6) + out::limiter, kMusicLeftAt + music::compressor,
    };
    std::vector<Expect> list;
    for (std::size_t i = 0; i < std::size(compressors); ++i)
        list.push_back({Rec::Image, compressors[i], 4, 7, std::uint8_t(i)});
    return list;
}

std::vector<Expect> ListF(int set) {
    // Eleven input and effect bypasses take indices 0 to 10, and the eight output channels follow
    // with 11 to 18. For the music and microphone channels the bypass of the main bands comes
    // before that of the extra bands.
    std::vector<std::size_t> bypasses = {
        kMusicLeftAt + music::eqBypass,     kMusicLeftAt + music::extraBypass, kMusicRightAt + music::eqBypass,
        kMusicRightAt + music::extraBypass, kMicLeftAt + mic::eqBypass,        kMicLeftAt + mic::extraBypass,
        kMicRightAt + mic::eqBypass,        kMicRightAt + mic::extraBypass,    kEchoAAt + echo::eqBypass,
        kReverbAt + echo::eqBypass,         kEchoBAt + echo::eqBypass,
    };
    for (int c = 0; c < 8; ++c) bypasses.push_back(OutputChannelAt(set, c) + out::eqBypass);
    std::vector<Expect> list;
    for (std::size_t i = 0; i < bypasses.size(); ++i) list.push_back({Rec::Image, bypasses[i], 1, 20, std::uint8_t(i)});
    return list;
}

// The flags do not depend on the output set. The unused parameter is there so that the function
// fits the pointer in ListCase.
std::vector<Expect> LinkFlags(int) {
    std::vector<Expect> list;
    const std::size_t flags[] = {kMicLinkAt, kMusicLinkAt, kMainLinkAt, kSpareLinkAt, kRearLinkAt, kSurroundLinkAt};
    for (std::size_t i = 0; i < std::size(flags); ++i) list.push_back({Rec::Image, flags[i], 1, 135, std::uint8_t(i)});
    return list;
}

std::vector<Expect> DynamicBands(int) {
    std::vector<Expect> list;
    for (int i = 0; i < 6; ++i) {
        // Three bands of ten bytes per side, the left side first. For i = 4 this is the right
        // channel at dynBands + 10, sent with index 4.
        const std::size_t at = (i < 3 ? kMusicLeftAt : kMusicRightAt) + music::dynBands + 10 * (i % 3);
        list.push_back({Rec::Image, at, 10, 17, std::uint8_t(i)});
    }
    return list;
}

// Fields sent with their own bytes as payload, whole list per case.
struct ListCase {
    const char* name;
    std::vector<Expect> (*fields)(int set);
};
const ListCase kLists[] = {{"list A", ListA},         {"list B", ListB},           {"list C", ListC},
                           {"list D", ListD},         {"list E", ListE},           {"list F", ListF},
                           {"link flags", LinkFlags}, {"dynamic EQ", DynamicBands}};

TEST_F(ChangeTest, EveryListGoesOutInItsOrderForTheEffectiveSet) {
    for (const ModeCase& mode : kModes) {
        for (const ListCase& list : kLists) {
            SCOPED_TRACE(std::string(list.name) + ", output mode " + std::to_string(mode.outputMode));
            // Clears the differences and sent copies of the previous list, and therefore has to
            // run before the output mode is selected.
            SetUp();
            SelectOutputMode(mode.outputMode);
            ExpectSentInOrder(list.fields(mode.setIndex));
        }
    }
}

TEST_F(ChangeTest, BandNumberOfChannelSixBandThree) {
    // Changes only the third byte of the band, which must be enough to send it. The index is 111 +
    // 6 * 10 + 3 = 174.
    Image()[OutputChannelAt(0, 6) + out::bands + 3 * 5 + 2] = 121;
    EXPECT_EQ(Next().index, 174);
}

TEST_F(ChangeTest, FieldsOfOtherOutputSetsAreNotSent) {
    for (const ModeCase& mode : kModes) {
        SCOPED_TRACE(int(mode.outputMode));
        SetUp();
        SelectOutputMode(mode.outputMode);
        for (int set = 0; set < 3; ++set) {
            if (set == mode.setIndex) continue;
            // Overwrites every byte of the two sets not in use, so a single one of them being
            // compared would produce a frame instead of the poll.
            for (std::size_t i = 0; i < kOutputSetSize; ++i) Image()[kOutputSetsAt + set * kOutputSetSize + i] = 0x5A;
        }
        EXPECT_TRUE(IsPoll(Next()));
    }
}

// --- single fields with their own encodings -----------------------------------

struct EncodingCase {
    // The value holds the bytes written into the record at the given offset, and the frame is the
    // one expected in return. The two differ wherever the detector reorders, packs or adds
    // something.
    const char* name;
    Rec rec;
    std::size_t at;
    ByteVector value;
    SentFrame frame;
};

// Several encodings recur. Single settings such as input select or output mode travel as the index
// with an empty payload. The noise gate adds a byte that is 1 when its first byte is not zero: 5 6
// 7 becomes 5 6 7 1, and 0 6 7 becomes 0 6 7 0. An exciter sends ten bytes: a flag, its four bytes
// and five zeros, where the flag is 1 if the third or fourth byte is not zero. Volume bytes are
// numbered backwards, so the first has index 2.
const EncodingCase kEncodings[] = {
    {"master volume effect", Rec::System, sys::masterVolume, {0x85}, {1, 2, {0x85}}},
    {"master volume microphone", Rec::System, sys::masterVolume + 1, {40}, {1, 1, {40}}},
    {"master volume music", Rec::System, sys::masterVolume + 2, {41}, {1, 0, {41}}},
    {"output mute", Rec::Image, OutputChannelAt(0, 5) + out::mute, {1}, {8, 5, {1, 0}}},
    {"sensitivity", Rec::System, sys::sensitivityAndKey, {0x01}, {19, 0, {0x01}}},
    {"mic left level", Rec::Image, kMicLeftAt + mic::level, {33}, {19, 1, {33}}},
    {"mic right level", Rec::Image, kMicRightAt + mic::level, {34}, {19, 2, {34}}},
    {"gain VOD", Rec::System, sys::inputGain, {9}, {19, 3, {9}}},
    {"gain OPTI", Rec::System, sys::inputGain + 3, {12}, {19, 6, {12}}},
    {"feedback left", Rec::Image, kMicLeftAt + mic::feedback, {3}, {6, 0, {0, 3}}},
    {"feedback right", Rec::Image, kMicRightAt + mic::feedback, {4}, {6, 1, {0, 4}}},
    {"music key", Rec::System, sys::sensitivityAndKey, {0xB0}, {9, 11, {0, 0}}},
    {"input select", Rec::System, sys::inputSelect, {7}, {13, 7, {}}},
    {"gate mic left", Rec::Image, kMicLeftAt + mic::noiseGate, {5, 6, 7}, {10, 0, {5, 6, 7, 1}}},
    {"gate mic right", Rec::Image, kMicRightAt + mic::noiseGate, {8, 1, 2}, {10, 1, {8, 1, 2, 1}}},
    {"gate music", Rec::Image, kMusicLeftAt + music::noiseGate, {9, 0, 0}, {10, 2, {9, 0, 0, 1}}},
    {"gate threshold 0", Rec::Image, kMicLeftAt + mic::noiseGate, {0, 6, 7}, {10, 0, {0, 6, 7, 0}}},
    {"treble music left",
     Rec::Image,
     kMusicLeftAt + music::trebleExciter,
     {0x10, 0x01, 3, 4},
     {18, 0, {1, 0x10, 0x01, 3, 4, 0, 0, 0, 0, 0}}},
    {"treble music right",
     Rec::Image,
     kMusicRightAt + music::trebleExciter,
     {1, 0, 0, 2},
     {18, 1, {1, 1, 0, 0, 2, 0, 0, 0, 0, 0}}},
    {"treble mic left",
     Rec::Image,
     kMicLeftAt + mic::trebleExciter,
     {1, 0, 5, 0},
     {18, 2, {1, 1, 0, 5, 0, 0, 0, 0, 0, 0}}},
    {"treble mic right",
     Rec::Image,
     kMicRightAt + mic::trebleExciter,
     {0, 0, 1, 1},
     {18, 3, {1, 0, 0, 1, 1, 0, 0, 0, 0, 0}}},
    {"bass music left, silent",
     Rec::Image,
     kMusicLeftAt + music::bassExciter,
     {0x69, 0x01, 0, 0},
     {18, 4, {0, 0x69, 0x01, 0, 0, 0, 0, 0, 0, 0}}},
    {"bass music right",
     Rec::Image,
     kMusicRightAt + music::bassExciter,
     {0, 0, 9, 9},
     {18, 5, {1, 0, 0, 9, 9, 0, 0, 0, 0, 0}}},
    {"bass mic left", Rec::Image, kMicLeftAt + mic::bassExciter, {0, 0, 2, 0}, {18, 6, {1, 0, 0, 2, 0, 0, 0, 0, 0, 0}}},
    {"bass mic right",
     Rec::Image,
     kMicRightAt + mic::bassExciter,
     {0, 0, 0, 2},
     {18, 7, {1, 0, 0, 0, 2, 0, 0, 0, 0, 0}}},
    {"max volume music", Rec::System, sys::maxVolume + 2, {84}, {137, 0, {84}}},
    {"max volume microphone", Rec::System, sys::maxVolume + 1, {83}, {137, 1, {83}}},
    {"max volume effect", Rec::System, sys::maxVolume, {70}, {137, 2, {70}}},
    {"phantom power", Rec::System, sys::phantomPower, {1}, {138, 1, {}}},
    {"remote control", Rec::System, sys::remoteControl, {1}, {139, 1, {}}},
    {"output mode", Rec::Image, kOutputModeAt, {3}, {142, 3, {}}},
};

TEST_F(ChangeTest, EachFieldIsEncodedItsOwnWayAndThenTheLinkPolls) {
    for (const EncodingCase& c : kEncodings) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Every other byte still equals its sent copy, so exactly one frame and then a poll must
        // follow.
        std::copy(c.value.begin(), c.value.end(), Now(c.rec).begin() + c.at);
        EXPECT_EQ(Next(), c.frame);
        EXPECT_EQ(ToVector(Image()), ToVector(SentImage()));
        EXPECT_EQ(ToVector(System()), ToVector(SentSystem()));
        EXPECT_TRUE(IsPoll(Next()));
    }
}

// The steps whose fields have their own encodings, every field changed at
// once: each step still sends field by field in its own order (master
// volumes by descending index, output mutes of the effective set only,
// maximum volumes from byte 6 down).
TEST_F(ChangeTest, EncodedStepsSendTheirFieldsInTheirOrder) {
    // Makes set 1 the effective one, counted from zero, so that a detector fixed to the first set
    // would be caught.
    SelectOutputMode(2);
    struct Field {
        Rec rec;
        std::size_t at;
        ByteVector value;
    };
    // The order of this table does not matter, as all changes are written before the first frame
    // is requested. The expected order is built separately below.
    std::vector<Field> fields = {
        {Rec::System, sys::masterVolume, {0x11}},
        {Rec::System, sys::masterVolume + 1, {0x12}},
        {Rec::System, sys::masterVolume + 2, {0x93}},
        {Rec::System, sys::sensitivityAndKey, {0x01}},
        {Rec::Image, kMicLeftAt + mic::level, {0x21}},
        {Rec::Image, kMicRightAt + mic::level, {0x22}},
        {Rec::Image, kMicLeftAt + mic::feedback, {1}},
        {Rec::Image, kMicRightAt + mic::feedback, {2}},
        {Rec::Image, kMicLeftAt + mic::noiseGate, {3, 4, 5}},
        {Rec::Image, kMicRightAt + mic::noiseGate, {0, 6, 7}},
        {Rec::Image, kMusicLeftAt + music::noiseGate, {8, 0, 0}},
        {Rec::System, sys::maxVolume, {70}},
        {Rec::System, sys::maxVolume + 1, {71}},
        {Rec::System, sys::maxVolume + 2, {72}},
    };
    // The mute values 1 to 8 are not real on/off states. They tie each payload to its channel, and
    // the 9 in the other set would stand out if it were sent.
    for (std::uint8_t c = 0; c < 8; ++c) {
        fields.push_back({Rec::Image, OutputChannelAt(1, c) + out::mute, {std::uint8_t(c + 1)}});
        fields.push_back({Rec::Image, OutputChannelAt(0, c) + out::mute, {9}});  // set 1 is not effective
    }
    for (std::uint8_t g = 0; g < 4; ++g) fields.push_back({Rec::System, sys::inputGain + g, {std::uint8_t(0x31 + g)}});
    const std::size_t exciters[] = {kMusicLeftAt + music::trebleExciter, kMusicRightAt + music::trebleExciter,
                                    kMicLeftAt + mic::trebleExciter,     kMicRightAt + mic::trebleExciter,
                                    kMusicLeftAt + music::bassExciter,   kMusicRightAt + music::bassExciter,
                                    kMicLeftAt + mic::bassExciter,       kMicRightAt + mic::bassExciter};
    for (std::uint8_t e = 0; e < 8; ++e)  // odd ones sound (timbre 1), even ones only move their frequency
        fields.push_back({Rec::Image, exciters[e], {std::uint8_t(0x40 + e), 0, 0, std::uint8_t(e % 2)}});
    for (const Field& f : fields) std::copy(f.value.begin(), f.value.end(), Now(f.rec).begin() + f.at);

    // The third volume byte has index 0, yet it goes last: the detector walks through the bytes
    // upwards while the index counts down.
    std::vector<SentFrame> expected = {{1, 2, {0x11}}, {1, 1, {0x12}}, {1, 0, {0x93}}};
    for (std::uint8_t c = 0; c < 8; ++c) expected.push_back({8, c, {std::uint8_t(c + 1), 0}});
    for (const SentFrame& f : std::vector<SentFrame>{{19, 0, {0x01}}, {19, 1, {0x21}}, {19, 2, {0x22}}})
        expected.push_back(f);
    // The input gains continue the numbering of command 19 after sensitivity and the two
    // microphone levels, so gain 0 has index 3 and gain 3 has index 6.
    for (std::uint8_t g = 0; g < 4; ++g) expected.push_back({19, std::uint8_t(3 + g), {std::uint8_t(0x31 + g)}});
    for (const SentFrame& f : std::vector<SentFrame>{
             {6, 0, {0, 1}}, {6, 1, {0, 2}}, {10, 0, {3, 4, 5, 1}}, {10, 1, {0, 6, 7, 0}}, {10, 2, {8, 0, 0, 1}}})
        expected.push_back(f);
    // The flag and the fourth exciter byte are both e % 2. For e = 3 the payload starts 1, 0x43,
    // 0, 0, 1, and for e = 2 it starts 0, 0x42, 0, 0, 0.
    for (std::uint8_t e = 0; e < 8; ++e)
        expected.push_back(
            {18, e, {std::uint8_t(e % 2), std::uint8_t(0x40 + e), 0, 0, std::uint8_t(e % 2), 0, 0, 0, 0, 0}});
    // Maximum volumes run the other way from the master volumes: the last byte goes first, with
    // index 0.
    for (const SentFrame& f : std::vector<SentFrame>{{137, 0, {72}}, {137, 1, {71}}, {137, 2, {70}}})
        expected.push_back(f);

    std::vector<SentFrame> frames;
    // Stops at the first poll, or once there is one frame more than expected, so that a surplus
    // frame fails the comparison and does not hang the test.
    for (SentFrame f = Next(); !IsPoll(f) && frames.size() <= expected.size(); f = Next()) frames.push_back(f);
    EXPECT_EQ(frames, expected);
    // The mutes of the set that is not effective stay unsent.
    EXPECT_EQ(SentImage()[OutputChannelAt(0, 0) + out::mute], 0);
}

// One field of every step, all changed at once: the steps go out in order.
TEST_F(ChangeTest, StepsRunInTheirOrder) {
    // The rows are listed roughly from last step to first, to show that the order of editing has
    // no influence. The numbers in the row comments are those of the detector's steps.
    const struct {
        Rec rec;
        std::size_t at;
    } fields[] = {
        {Rec::Image, kOutputModeAt},                          // 20
        {Rec::System, sys::remoteControl},                    // 19
        {Rec::System, sys::phantomPower},                     // 18
        {Rec::System, sys::maxVolume},                        // 17
        {Rec::Image, kMicRightAt + mic::bassExciter + 2},     // 16
        {Rec::Image, kMusicLeftAt + music::noiseGate},        // 15
        {Rec::System, sys::inputSelect},                      // 14
        {Rec::System, sys::sensitivityAndKey},                // 8 and 13 (both nibbles)
        {Rec::Image, kMicRightAt + mic::feedback},            // 12
        {Rec::Image, kMusicRightAt + music::dynBands + 25},   // 11
        {Rec::Image, kSpareLinkAt},                           // 10 (a flag that links no pair)
        {Rec::Image, OutputChannelAt(1, 7) + out::eqBypass},  // 9 (set 2 becomes effective)
        {Rec::Image, OutputChannelAt(1, 7) + out::mute},      // 7
        {Rec::Image, kMusicLeftAt + music::compressor + 3},   // 6
        {Rec::Image, kReverbAt + reverb::reverbTime + 1},     // 5
        {Rec::Image, kEchoBAt + echo::lowPass + 1},           // 4
        {Rec::Image, kMicRightAt + mic::extraBands + 24},     // 3
        {Rec::Image, OutputChannelAt(1, 7) + out::mix + 8},   // 2 (reverb level)
        {Rec::System, sys::masterVolume + 2},                 // 1
    };
    // The value 0x22 is not zero in either half, so the shared byte of sensitivity and key differs
    // in both nibbles and gives two frames. That is why 19 rows produce 20 commands.
    for (const auto& f : fields) Now(f.rec)[f.at] = 0x22;
    // Replaces the 0x22 just written with a real mode. The rows for output channels use set 1,
    // counted from zero, and would not be sent under another mode.
    Image()[kOutputModeAt] = 2;
    std::vector<int> commands;
    for (SentFrame f = Next(); !IsPoll(f); f = Next()) commands.push_back(f.command);
    // The output mode first, so that the set's frames reach the set it names.
    EXPECT_EQ(commands, (std::vector<int>{142, 1, 2, 3, 4, 5, 7, 8, 19, 20, 135, 17, 6, 9, 13, 10, 18, 137, 138, 139}));
}

TEST_F(ChangeTest, TheTwoNibblesOfByteNineAreSentAndCopiedApart) {
    struct Case {
        // The current and the previously sent value of the shared byte, followed by the frames
        // expected and the sent byte after each of them.
        std::uint8_t now, sent;
        std::vector<std::pair<SentFrame, std::uint8_t>> framesAndSentAfter;
    };
    // Low nibble goes with command 19 as payload, high nibble with command 9 as index, and each
    // updates only its own half of the sent byte. With 0x0F now and 0xF0 sent, the first frame
    // turns the sent byte into 0xFF and the second turns it into 0x0F. With 0xE3 against 0x13 the
    // low halves agree, so only the key is sent.
    const Case cases[] = {
        {0x0A, 0x00, {{{19, 0, {0x0A}}, 0x0A}}},
        {0x50, 0x00, {{{9, 5, {0, 0}}, 0x50}}},
        {0x0F, 0xF0, {{{19, 0, {0x0F}}, 0xFF}, {{9, 0, {0, 0}}, 0x0F}}},
        {0xE3, 0x13, {{{9, 14, {0, 0}}, 0xE3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.now));
        SetUp();
        System()[sys::sensitivityAndKey] = c.now;
        SentSystem()[sys::sensitivityAndKey] = c.sent;
        for (const auto& [frame, sentAfter] : c.framesAndSentAfter) {
            EXPECT_EQ(Next(), frame);
            EXPECT_EQ(SentSystem()[sys::sensitivityAndKey], sentAfter);
        }
        EXPECT_TRUE(IsPoll(Next()));
    }
}

TEST_F(ChangeTest, RepeatGoesBeforeVolume) {
    // The volume is written first on purpose, as the order of edits must not decide the order of
    // frames.
    Image()[kEchoAAt + echo::volume] = 9;
    Image()[kEchoAAt + echo::repeat] = 5;
    ASSERT_TRUE(NextChangeFrame());
    // Spelled out byte by byte, independent of the WireFrame helper: two header bytes, the length
    // 4 with its low byte first, command 2, index 0, value 5 and the checksum 4 + 2 + 5 = 11.
    EXPECT_EQ(ToVector(FrameBytes(ChangeFrame())), (ByteVector{0xFF, 0x55, 0x04, 0x00, 0x02, 0x00, 0x05, 0x0B}));
    EXPECT_EQ(Next(), (SentFrame{2, 1, {9}}));
}

// The question "would this byte ever be sent" answered without sending:
// for every byte of both records in every output set, the answer matches
// what the detector does when only that byte differs.
TEST_F(ChangeTest, WatchedBytesAreExactlyTheOnesThatGetSent) {
    for (const ModeCase& mode : kModes) {
        for (const Rec rec : {Rec::Image, Rec::System}) {
            // Runs once per mode and record, not once per byte. The loop below therefore has to
            // undo each change itself.
            SetUp();
            SelectOutputMode(mode.outputMode);
            const std::size_t size = Now(rec).size();
            for (std::size_t at = 0; at < size; ++at) {
                const std::uint8_t before = Now(rec)[at];
                // Flipping one bit guarantees a difference whatever the byte held before.
                Now(rec)[at] = std::uint8_t(before ^ 0x01);
                const bool sent = !IsPoll(Next());
                // The last argument is the effective mode counted from 1, so output mode 0 is
                // asked about as 1, the same as mode 1.
                EXPECT_EQ(ChangeDetectorWatches(rec == Rec::System, at, mode.setIndex + 1), sent)
                    << (rec == Rec::System ? "system byte " : "image byte ") << at << ", output mode "
                    << int(mode.outputMode);
                // The detector took the change into the sent copy; put both back.
                Now(rec)[at] = before;
                (rec == Rec::System ? SentSystem() : SentImage())[at] = before;
            }
        }
    }
}

TEST_F(ChangeTest, MusicRightCompressorAndGateAreNeverSent) {
    // Covers the four compressor bytes and the three that follow. Two polls in a row show that the
    // difference is not merely postponed to a later call.
    for (std::size_t i = 0; i < 7; ++i) Image()[kMusicRightAt + music::compressor + i] = 0x33;
    EXPECT_TRUE(IsPoll(Next()));
    EXPECT_TRUE(IsPoll(Next()));
}

TEST_F(ChangeTest, HalfChangedWordGoesOutWhole) {
    // Only the second byte differs, since the first is made equal in both images. The payload must
    // still hold both bytes of the word, so that the unit never receives half a value.
    Image()[kEchoBAt + echo::delay + 1] = 0x02;
    SentImage()[kEchoBAt + echo::delay] = 0x40;
    Image()[kEchoBAt + echo::delay] = 0x40;
    EXPECT_EQ(Next(), (SentFrame{5, 6, {0x40, 0x02}}));
}

TEST_F(ChangeTest, OutputModeChangeGoesOutBeforeTheNewSetsDifferences) {
    // Changes before the new mode would reach the unit's old set.
    Image()[kEchoAAt + echo::volume] = 9;  // earlier in the order than everything
    Image()[kOutputModeAt] = 2;
    Image()[OutputChannelAt(1, 6) + out::bands + 3 * 5] = 0x10;  // band 174 of set 2
    Image()[OutputChannelAt(1, 4) + out::limiter] = 0x07;        // limiter 5 of set 2
    Image()[OutputChannelAt(0, 6) + out::bands + 3 * 5] = 0x11;  // set 1, no longer effective
    EXPECT_EQ(Next(), (SentFrame{142, 2, {}}));
    // Each call to Next takes one frame, so these two lines check two different frames: the echo
    // volume and then the band of the new set.
    EXPECT_EQ(Next().command, 2);
    EXPECT_EQ(Next().index, 174);
    EXPECT_EQ(Next(), (SentFrame{7, 5, {0x07, 0, 0, 0}}));
    // The edit in the set that is no longer effective produces no frame, and the poll comes at
    // once.
    EXPECT_TRUE(IsPoll(Next()));
}

TEST_F(ChangeTest, NothingChangedPollsTwelveAndTwentyFourInTurn) {
    // Zero is included because the poll carries the selected mode itself as its index, not the
    // effective set: mode 0 polls with index 0.
    for (std::uint8_t mode : {1, 0, 2, 3}) {
        SCOPED_TRACE(int(mode));
        SetUp();
        SelectOutputMode(mode);
        Image()[kEchoAAt + echo::volume] = 7;  // an image that is not all zero, already sent
        SentImage()[kEchoAAt + echo::volume] = 7;
        // All four records are saved, because polling must change neither the current records nor
        // the sent copies.
        const ByteVector image = ToVector(Image()), sentImage = ToVector(SentImage());
        const ByteVector system = ToVector(System()), sentSystem = ToVector(SentSystem());
        for (std::uint8_t command : {12, 24, 12, 24, 12}) EXPECT_EQ(Next(), (SentFrame{command, mode, {}}));
        EXPECT_EQ(ToVector(Image()), image);
        EXPECT_EQ(ToVector(SentImage()), sentImage);
        EXPECT_EQ(ToVector(System()), system);
        EXPECT_EQ(ToVector(SentSystem()), sentSystem);
    }
}

TEST_F(ChangeTest, PollToggleRestartsWithTheMeterState) {
    EXPECT_EQ(Next().command, 12);
    EXPECT_EQ(Next().command, 24);
    EXPECT_EQ(Next().command, 12);
    // Three polls have been made, so the next would be 24. The reset makes the sequence begin with
    // 12 again.
    ResetMeterState();
    EXPECT_EQ(Next().command, 12);
}

TEST_F(ChangeTest, ChangeBetweenPollsKeepsTheToggle) {
    EXPECT_EQ(Next().command, 12);
    // The frame for this change goes between two polls and must not count as a turn: after 12 the
    // next poll is still 24.
    Image()[kEchoAAt + echo::repeat] = 1;
    EXPECT_EQ(Next().command, 2);
    EXPECT_EQ(Next().command, 24);
}

// Every count of changes waiting (the marker, the question, the A/B label)
// is the number of frames the detector then sends: each row is a state of
// the window against what the unit was told.
TEST_F(ChangeTest, TheCountOfChangesWaitingIsTheFramesTheDetectorThenSends) {
    // The edit is run after SetUp and may change the current records, the sent copies or both. The
    // number is how many frames must then come before the first poll.
    struct Case {
        const char* what;
        std::function<void()> edit;
        int frames;
    };
    // Builds an edit that writes one byte. Record, offset and value are captured by copy, since
    // the edit runs long after this call has returned.
    const auto set = [this](Rec rec, std::size_t at, std::uint8_t value) {
        return [=, this] { Now(rec)[at] = value; };
    };
    // The rows show where bytes and frames do not match one to one. One band of five bytes is one
    // frame however many of its bytes differ, while one byte with two nibbles can be two. Names,
    // the preset number and output sets not in use count as nothing. In a linked pair, right-hand
    // fields that the unit copies from the left are not counted, but the mute and delay of a right
    // output channel are, as each side keeps its own.
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"the mode's name and number (Store Mode)",
         [this] {
             for (std::size_t i = 0; i < 20; ++i) Image()[i] = std::uint8_t('A' + i);
             System()[sys::presetNumber] = 5;
         },
         0},
        {"the music right channel's noise gate and compressor",
         [this] {
             Image()[kMusicRightAt + music::noiseGate] = 9;
             Image()[kMusicRightAt + music::compressor + 1] = 9;
         },
         0},
        {"sensitivity and key: one byte, two frames", set(Rec::System, sys::sensitivityAndKey, 0x51), 2},
        {"three values of one band: one frame",
         [this] {
             Image()[kMicLeftAt + mic::bands] = 3;
             Image()[kMicLeftAt + mic::bands + 2] = 4;
             Image()[kMicLeftAt + mic::bands + 4] = 1;
         },
         1},
        {"an output set not in use", set(Rec::Image, OutputChannelAt(2, kMainL) + out::mute, 1), 0},
        {"a new output mode and the new set's differences",
         [this] {
             Image()[kOutputModeAt] = 3;
             Image()[OutputChannelAt(2, kMainL) + out::mute] = 1;
             Image()[OutputChannelAt(2, kSub) + out::delay] = 7;
         },
         3},
        {"right-hand edits of a pair the window links wait for the unit's copy",
         [this] {
             Image()[kMusicLinkAt] = 1;
             Image()[kMusicRightAt + music::bands] = 7;
             Image()[kMusicRightAt + music::dynBands + 3] = 7;
         },
         1},
        {"a left edit of a linked pair: the unit copies it",
         [this] {
             Image()[kMicLinkAt] = 1;
             SentImage()[kMicLinkAt] = 1;
             Image()[kMicLeftAt + mic::level] = 30;
         },
         1},
        {"a linked right output channel keeps its own mute and delay",
         [this] {
             Image()[kMainLinkAt] = 1;
             SentImage()[kMainLinkAt] = 1;
             Image()[OutputChannelAt(0, kMainR) + out::mute] = 1;
             Image()[OutputChannelAt(0, kMainR) + out::delay] = 9;
             Image()[OutputChannelAt(0, kMainR) + out::eqBypass] = 1;
         },
         2},
        {"SYNC off: the unit's right channel lacks the left's values",
         [this] {
             SentImage()[kMusicLinkAt] = 1;
             Image()[kMusicLeftAt + music::eqBypass] = 1;
             Image()[kMusicRightAt + music::eqBypass] = 1;
             SentImage()[kMusicLeftAt + music::eqBypass] = 1;
             SentImage()[kMusicRightAt + music::eqBypass] = 1;
             Image()[kMusicLeftAt + music::bands] = 5;
             Image()[kMusicRightAt + music::bands] = 5;
         },
         // The left band goes while the unit still links the pair and so
         // reaches both; then the flag.
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.edit();
        // Has to be counted before the first call to Next, because every frame sent changes the
        // sent copies that this compares against.
        const int counted = ChangeFramesBetween(m.image, m.system, m.sentImage, m.sentSystem);
        int sent = 0;
        while (!IsPoll(Next())) ++sent;
        // Checked apart from the table's number below, so a failure tells whether the count and
        // the detector disagree with each other or both differ from what the row expects.
        EXPECT_EQ(counted, sent);
        EXPECT_EQ(sent, c.frames);
        // Holds for linked pairs too: right-hand edits that were never sent on their own must not
        // remain as waiting changes.
        EXPECT_EQ(ChangeFramesBetween(m.image, m.system, m.sentImage, m.sentSystem), 0) << "nothing waits after";
    }
}

}  // namespace
}  // namespace t6::test
