// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "model_test_support.h"

namespace t6 {
namespace {

using namespace t6::test;

using Image = std::array<std::uint8_t, sizeof(ParamImage)>;

// Checks the model operations that copy or reset parts of the image: equaliser reset,
// left-to-right linking, linking of bank slots, commit to the sent copies and choice of the output
// set. The reset and linking tests fill the image with a pattern, snapshot it, build the expected
// bytes at numeric offsets, run the operation and compare the whole image, so a write outside the
// target shows as well. Flags and modes are written before the snapshot, because they are among
// the compared bytes. sentImage is checked too, as the operations differ in whether they update
// it.
Image Snapshot(const ParamImage& image) {
    Image copy;
    std::ranges::copy(Bytes(image), copy.begin());
    return copy;
}

// Right output channel := left one in raw bytes, keeping the right channel's
// mute (byte 0) and delay (bytes 74..75).
void CopyPairKeepingMuteAndDelay(std::span<std::uint8_t> image, int set, int left, int right) {
    // Set and channel count from 0: set 1, channel 4 starts at 882 + 608 + 4 * 76 = 1794.
    const std::size_t l = OutputChannelAt(set, left), r = OutputChannelAt(set, right);
    // Saved first, because the copy below covers all 76 bytes of the right channel, 0 to 75.
    const std::uint8_t mute = image[r], delayLo = image[r + 74], delayHi = image[r + 75];
    std::copy_n(image.begin() + long(l), kOutputChannelSize, image.begin() + long(r));
    image[r] = mute;
    image[r + 74] = delayLo;
    image[r + 75] = delayHi;
}

// Copies a range to the same offset in another image; the tests use it to build the sent copy they
// expect. at + size has to fit in both buffers.
void CopyRange(std::span<std::uint8_t> to, std::span<const std::uint8_t> from, std::size_t at, std::size_t size) {
    std::copy_n(from.begin() + long(at), size, to.begin() + long(at));
}

// Every test starts from the defaults with a pattern in the image, so that
// each write shows.
class OperationsTest : public ZeroModelTest {
protected:
    // The base SetUp clears the model first, then the pattern overwrites the image defaults. Each
    // pattern byte has its top bit set, so outputMode would be 128 or more, outside the modes 0 to
    // 3; it is put back to a real mode at the end.
    void SetUp() override {
        ZeroModelTest::SetUp();
        LoadDefaults();
        FillPattern(Bytes(m.image), 1);
        m.image.outputMode = kOutputSing;
    }
};

// --- ResetEq -------------------------------------------------------------------

struct ResetCase {
    int number;
    std::uint8_t outputMode;
    // The set to fall back on when outputMode names none, counted from 1.
    int rememberedSet;
    std::size_t firstBandAt;  // 0: nothing is reset
    std::size_t stride;
    // Start codes the bands return to; null goes with firstBandAt 0 and leaves the expected image
    // as it was.
    const std::vector<int>* codes;
};
// A case prints as what it tests, so that test names stay short and the same from run to run.
void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << "EqChannel " << c.number << ", outputMode " << int(c.outputMode);
}

class ResetEqTest : public OperationsTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetEqTest, ResetsOnlyTheNamedBands) {
    const ResetCase& c = GetParam();
    // SetOutputSet writes the mode as well as the remembered set, so it has to come before the
    // direct write of outputMode. Case {12, 0, 2} remembers 2, and mode 0 then makes the reset
    // land in outputSets[1].
    SetOutputSet(c.rememberedSet);
    m.image.outputMode = c.outputMode;
    Image expected = Snapshot(m.image);
    // Writes five bytes per band: the two-byte code, gain 120, Q 10 and the kind. With stride 10,
    // as for the dynamic bands, the other five bytes of each record keep their pattern.
    if (c.codes) ByteWriter{expected}.bands(c.firstBandAt, c.stride, *c.codes, kEqPeaking);

    ResetEq(c.number);

    // -1 means equal; another value is the offset of the first wrong byte.
    EXPECT_EQ(FirstDifference(Bytes(m.image), expected), -1);
    EXPECT_TRUE(AllZero(Bytes(m.sentImage)));  // the change detector sends the reset
}

// Numbers 8, 12 and 15 stand for output channels 0, 4 and 7, and the mode picks the set. {12, 3,
// 1} therefore expects channel 4 of the third set: 882 + 2 * 608 + 4 * 76 + 11 = 2413. Numbers 7,
// 18 and -1 must leave the image alone.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ResetEqTest,
    ::testing::Values(
        ResetCase{0, 1, 1, kMusicLeftAt + 15, 5, &kMusicBandCodes},
        ResetCase{1, 1, 1, kMusicRightAt + 15, 5, &kMusicBandCodes},
        ResetCase{2, 1, 1, kMicLeftAt + 17, 5, &kMicBandCodes}, ResetCase{3, 1, 1, kMicRightAt + 17, 5, &kMicBandCodes},
        ResetCase{4, 1, 1, kEchoAAt, 5, &kEffectBandCodes}, ResetCase{5, 1, 1, kEchoBAt, 5, &kEffectBandCodes},
        ResetCase{6, 1, 1, kReverbAt, 5, &kEffectBandCodes}, ResetCase{7, 1, 1, 0, 0, nullptr},  // names no equaliser
        ResetCase{8, 2, 1, OutputChannelAt(1, 0) + 11, 5, &kOutputBandCodes},
        ResetCase{12, 0, 1, OutputChannelAt(0, 4) + 11, 5, &kOutputBandCodes},  // Auto edits Sing
        ResetCase{12, 0, 2, OutputChannelAt(1, 4) + 11, 5, &kOutputBandCodes},  // ... or the remembered set
        ResetCase{12, 3, 1, OutputChannelAt(2, 4) + 11, 5, &kOutputBandCodes},
        ResetCase{12, 9, 1, OutputChannelAt(0, 4) + 11, 5, &kOutputBandCodes},  // damaged mode byte: as Auto
        ResetCase{15, 1, 1, OutputChannelAt(0, 7) + 11, 5, &kOutputBandCodes},
        // Dynamic bands: only the EqBand part; the dynamics and `active` stay.
        ResetCase{16, 1, 1, kMusicLeftAt + 121, 10, &kDynBandCodes},
        ResetCase{17, 1, 1, kMusicRightAt + 121, 10, &kDynBandCodes}, ResetCase{18, 1, 1, 0, 0, nullptr},
        ResetCase{-1, 1, 1, 0, 0, nullptr}));

// --- LinkMusic / LinkMic ------------------------------------------------------------

TEST_F(OperationsTest, LinkMusicAndMicCopyIntoBothImages) {
    const struct {
        const char* name;
        std::function<void()> link;
        std::size_t leftAt, rightAt, size;
    } cases[] = {
        {"music", [] { LinkMusic(false); }, kMusicLeftAt, kMusicRightAt, 164},
        {"mic", [] { LinkMic(false); }, kMicLeftAt, kMicRightAt, 157},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each case, since the link before changed both images. The music blocks lie
        // 164 bytes apart, and 164 * 7 is 124 modulo 128, not 0, so left and right differ at each
        // position and a byte that was not copied shows.
        FillPattern(Bytes(m.image), 1);
        FillPattern(Bytes(m.sentImage), 2);
        Image image = Snapshot(m.image), sent = Snapshot(m.sentImage);
        std::copy_n(image.begin() + long(c.leftAt), c.size, image.begin() + long(c.rightAt));
        // image already has the linked right block here, so the sent copy is expected to match the
        // new right channel and to keep its own pattern elsewhere.
        CopyRange(sent, image, c.rightAt, c.size);

        c.link();

        EXPECT_EQ(FirstDifference(Bytes(m.image), image), -1);
        EXPECT_EQ(FirstDifference(Bytes(m.sentImage), sent), -1);
    }
}

// --- LinkOutputPair --------------------------------------------------------------

struct PairCase {
    int number, left, right;
};
// A case prints as what it tests, so that test names stay short and the same from run to run.
void PrintTo(const PairCase& c, std::ostream* os) { *os << "pair " << c.number; }

class LinkOutputPairTest : public OperationsTest, public ::testing::WithParamInterface<PairCase> {};

// Left muted, right sounding with its own delay in every set: after the link
// the right channel still sounds and keeps its delay; every other byte equals
// the left channel, and the sent copy equals the new right channel.
TEST_P(LinkOutputPairTest, CopiesLeftKeepingMuteAndDelayInAllSets) {
    const PairCase& c = GetParam();
    FillPattern(Bytes(m.sentImage), 2);
    for (int s = 0; s < 3; ++s) {
        OutputSet& set = m.image.outputSets[s];
        // Opposite mutes, and below a different delay for each set (1000, 1001, 1002), so copying
        // either field or mixing up the sets shows.
        set.channels[c.left].mute = 1;
        set.channels[c.right].mute = 0;
        set.channels[c.right].delay.set(std::uint16_t(1000 + s));
    }
    Image image = Snapshot(m.image), sent = Snapshot(m.sentImage);
    for (int s = 0; s < 3; ++s) {
        // The right channel is built in image first; the sent copy then takes all 76 bytes of it,
        // the kept mute and delay included.
        CopyPairKeepingMuteAndDelay(image, s, c.left, c.right);
        CopyRange(sent, image, OutputChannelAt(s, c.right), kOutputChannelSize);
    }

    LinkOutputPair(c.number);

    EXPECT_EQ(FirstDifference(Bytes(m.image), image), -1);
    EXPECT_EQ(FirstDifference(Bytes(m.sentImage), sent), -1);
    // The same result read through the record fields, which ties raw byte 0 to mute and bytes 74
    // and 75 to delay.
    for (int s = 0; s < 3; ++s) {
        const OutputChannel& right = m.image.outputSets[s].channels[c.right];
        EXPECT_EQ(right.mute, 0) << "set " << s;
        EXPECT_EQ(right.delay.get(), 1000 + s) << "set " << s;
        // The pattern put 128 or more here before the link, so the 0 has to come from the right
        // channel.
        EXPECT_EQ(m.sentImage.outputSets[s].channels[c.right].mute, 0) << "set " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, LinkOutputPairTest,
                         ::testing::Values(PairCase{9, kMainL, kMainR}, PairCase{13, kRearL, kRearR},
                                           PairCase{15, kSurroundL, kSurroundR}));

TEST_F(OperationsTest, LinkOutputPairIgnoresOtherNumbers) {
    FillPattern(Bytes(m.sentImage), 2);
    const Image image = Snapshot(m.image), sent = Snapshot(m.sentImage);
    // Includes the direct neighbours of 9, 13 and 15 and numbers far outside. The snapshots are
    // taken once, before the loop, so a stray write by one number fails at that number.
    for (int number : {-1, 0, 1, 5, 7, 8, 10, 11, 12, 14, 16, 17, 23}) {
        LinkOutputPair(number);
        EXPECT_EQ(FirstDifference(Bytes(m.image), image), -1) << number;
        EXPECT_EQ(FirstDifference(Bytes(m.sentImage), sent), -1) << number;
    }
}

// --- ApplyLinks -------------------------------------------------------------------

TEST_F(OperationsTest, ApplyLinksCopiesEveryLinkedPair) {
    const struct {
        // Over the four rows each flag is seen on and off, and the two middle rows give
        // neighbouring flags opposite values.
        std::uint8_t music, mic, main, rear, surround;
    } cases[] = {{1, 1, 1, 1, 1}, {0, 1, 0, 1, 0}, {1, 0, 1, 0, 1}, {0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.music) << int(c.mic) << int(c.main) << int(c.rear) << int(c.surround));
        FillPattern(Bytes(m.image), 1);
        FillPattern(Bytes(m.sentImage), 2);
        m.image.outputMode = kOutputSing;
        // The pattern left the flags nonzero, so each one has to be written, a 0 as well as a 1.
        m.image.musicLink = c.music;
        m.image.micLink = c.mic;
        m.image.mainLink = c.main;
        m.image.rearLink = c.rear;
        m.image.surroundLink = c.surround;
        m.image.spareLink = 1;  // no pair behind it
        Image image = Snapshot(m.image), sent = Snapshot(m.sentImage);
        if (c.music) {
            std::copy_n(image.begin() + long(kMusicLeftAt), 164, image.begin() + long(kMusicRightAt));
            CopyRange(sent, image, kMusicRightAt, 164);
        }
        if (c.mic) {
            std::copy_n(image.begin() + long(kMicLeftAt), 157, image.begin() + long(kMicRightAt));
            CopyRange(sent, image, kMicRightAt, 157);
        }
        // The right channel is enough to name a pair, as the left one is right - 1.
        const std::pair<std::uint8_t, int> pairs[] = {{c.main, kMainR}, {c.rear, kRearR}, {c.surround, kSurroundR}};
        for (const auto& [flag, right] : pairs) {
            if (!flag) continue;
            // All three sets are linked, although outputMode names just one.
            for (int s = 0; s < 3; ++s) {
                CopyPairKeepingMuteAndDelay(image, s, right - 1, right);
                CopyRange(sent, image, OutputChannelAt(s, right), kOutputChannelSize);
            }
        }

        ApplyLinks();

        EXPECT_EQ(FirstDifference(Bytes(m.image), image), -1);
        EXPECT_EQ(FirstDifference(Bytes(m.sentImage), sent), -1);
    }
}

// --- ApplyBankLinks ------------------------------------------------------------------

// Each slot gets its own combination of link flags (the bits of its index);
// every slot is linked by its own flags only, and nothing outside the slot
// images changes.
TEST_F(OperationsTest, ApplyBankLinksUsesEachSlotsOwnFlags) {
    RecordingBinder binder;
    // The binder is local to this test. TearDown sets curves back to null before it resets the
    // model, so the reset does not reach a binder that is gone.
    m.curves = &binder;
    FillPattern(Bytes(m.sentImage), 2);
    FillPattern(Bytes(m.system), 3);
    FillPattern(Bytes(m.sentSystem), 4);
    FillPattern(Bytes(m.bank.system), 5);
    for (SystemRecord& r : m.systemBank) FillPattern(Bytes(r), 6);
    // With the live flags on, using them in place of a slot's own would link slots whose flags are
    // off.
    m.image.musicLink = m.image.micLink = m.image.mainLink = m.image.rearLink = m.image.surroundLink = 1;

    std::vector<Image> expected;
    for (int i = 0; i < kSlotCount; ++i) {
        ParamImage& slot = m.bank.slots[i];
        // A different salt for each slot, so a block taken from another slot shows.
        FillPattern(Bytes(slot), 10 + unsigned(i));
        // i = 5 is binary 00101: music and main are linked; mic, rear and surround are not.
        const bool music = i & 1, mic = i & 2, main = i & 4, rear = i & 8, surround = i & 16;
        slot.musicLink = music;
        slot.micLink = mic;
        slot.mainLink = main;
        slot.rearLink = rear;
        slot.surroundLink = surround;
        slot.spareLink = 1;
        Image e = Snapshot(slot);
        if (music) std::copy_n(e.begin() + long(kMusicLeftAt), 164, e.begin() + long(kMusicRightAt));
        if (mic) std::copy_n(e.begin() + long(kMicLeftAt), 157, e.begin() + long(kMicRightAt));
        const std::pair<bool, int> pairs[] = {{main, kMainR}, {rear, kRearR}, {surround, kSurroundR}};
        for (const auto& [flag, right] : pairs)
            if (flag)
                for (int s = 0; s < 3; ++s) CopyPairKeepingMuteAndDelay(e, s, right - 1, right);
        expected.push_back(e);
    }
    const Image image = Snapshot(m.image), sent = Snapshot(m.sentImage);
    const auto system = Bytes(m.system), sentSystem = Bytes(m.sentSystem), bankSystem = Bytes(m.bank.system);
    // Bytes gives a view that follows the live record, so the earlier contents are copied into
    // vectors to have something to compare with.
    const std::vector<std::uint8_t> systemBefore(system.begin(), system.end()),
        sentSystemBefore(sentSystem.begin(), sentSystem.end()), bankSystemBefore(bankSystem.begin(), bankSystem.end());
    const SystemBank systemBankBefore = m.systemBank;

    ApplyBankLinks();

    for (int i = 0; i < kSlotCount; ++i)
        EXPECT_EQ(FirstDifference(Bytes(m.bank.slots[i]), expected[i]), -1) << "slot " << i + 1;
    EXPECT_EQ(FirstDifference(Bytes(m.image), image), -1);
    EXPECT_EQ(FirstDifference(Bytes(m.sentImage), sent), -1);
    EXPECT_EQ(FirstDifference(Bytes(m.system), systemBefore), -1);
    EXPECT_EQ(FirstDifference(Bytes(m.sentSystem), sentSystemBefore), -1);
    EXPECT_EQ(FirstDifference(Bytes(m.bank.system), bankSystemBefore), -1);
    for (int i = 0; i < kSlotCount; ++i)
        EXPECT_EQ(FirstDifference(Bytes(m.systemBank[i]), Bytes(systemBankBefore[i])), -1) << "system " << i;
    EXPECT_TRUE(binder.calls.empty());  // no curve set shows a bank slot
}

// --- CommitImage -------------------------------------------------------------------

TEST_F(OperationsTest, CommitImageWithAndWithoutSystem) {
    for (bool withSystem : {true, false}) {
        SCOPED_TRACE(withSystem ? "with system" : "without system");
        FillPattern(Bytes(m.image), 1);
        FillPattern(Bytes(m.system), 3);
        // Cleared in each pass: the first pass fills sentSystem, and the second expects it to stay
        // zero.
        m.sentImage = ParamImage{};
        m.sentSystem = SystemRecord{};

        CommitImage(withSystem);

        EXPECT_EQ(FirstDifference(Bytes(m.sentImage), Bytes(m.image)), -1);
        if (withSystem)
            EXPECT_EQ(FirstDifference(Bytes(m.sentSystem), Bytes(m.system)), -1);
        else
            EXPECT_TRUE(AllZero(Bytes(m.sentSystem)));
    }
}

// --- output-set selector -------------------------------------------------------------

TEST_F(OperationsTest, OutputSetSelector) {
    const struct {
        const char* step;
        std::function<void(Model&)> act;
        // Expected values after the step. The steps share one model, each starting where the one
        // before ended. SetOutputSet with 1 to 3 also changes the remembered set, a direct write
        // of outputMode does not: with 2 remembered, writing 3 makes set 3 effective, and writing
        // 0 falls back to 2.
        int mode, effective, remembered;
    } steps[] = {
        {"start", [](Model&) {}, 1, 1, 1},
        {"set 2", [](Model&) { SetOutputSet(2); }, 2, 2, 2},
        {"set Auto", [](Model&) { SetOutputSet(0); }, 0, 2, 2},
        {"page writes 3", [](Model& m) { m.image.outputMode = 3; }, 3, 3, 2},
        {"page writes Auto", [](Model& m) { m.image.outputMode = 0; }, 0, 2, 2},
        {"set 1", [](Model&) { SetOutputSet(1); }, 1, 1, 1},
        {"set 3", [](Model&) { SetOutputSet(3); }, 3, 3, 3},
        {"damaged mode 4", [](Model& m) { m.image.outputMode = 4; }, 4, 3, 3},
        {"damaged mode 255", [](Model& m) { m.image.outputMode = 255; }, 255, 3, 3},
    };
    // Undoes the pattern from SetUp, so that the first row finds mode 1 and remembered set 1.
    ResetModelForTest();
    LoadDefaults();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act(m);
        EXPECT_EQ(m.image.outputMode, s.mode);
        EXPECT_EQ(EffectiveOutputSet(), s.effective);
        EXPECT_EQ(m.rememberedOutputSet, s.remembered);
        // Addresses are compared, so a copy of the set would fail. Sets count from 1 and the array
        // from 0: effective 2 is outputSets[1].
        EXPECT_EQ(&EffectiveSet(m.image), &m.image.outputSets[s.effective - 1]);
        // The mode in m.image picks the set here too; no step touches sentImage.
        EXPECT_EQ(&EffectiveSet(m.sentImage), &m.sentImage.outputSets[s.effective - 1]);
        const ParamImage& constImage = m.image;
        EXPECT_EQ(&EffectiveSet(constImage), &m.image.outputSets[s.effective - 1]);
    }
}

TEST_F(OperationsTest, SetOutputSetOutsideItsRangeAssertsOrChangesNothing) {
    SetOutputSet(2);
    // With asserts on, the call has to die, which happens in a child process. With NDEBUG it runs
    // in this process, so the checks below can see that it changed nothing.
    EXPECT_DEBUG_DEATH(SetOutputSet(4), "");
    EXPECT_DEBUG_DEATH(SetOutputSet(-1), "");
#ifdef NDEBUG
    EXPECT_EQ(m.image.outputMode, 2);
    EXPECT_EQ(m.rememberedOutputSet, 2);
#endif
}

}  // namespace
}  // namespace t6
