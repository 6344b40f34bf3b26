// SPDX-License-Identifier: GPL-3.0-or-later
// The 34 curve sets behind the model: built by LoadDefaults, re-bound by
// CommitImage, the link copies and ResetEq, addressed by EqChannel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <span>

#include "model/codes.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "response/curve_sets.h"

namespace t6 {
namespace {

// One curve set and the records it must be bound to.
struct Expected {
    // Also the key by which the link and reset tests pick out the sets they check.
    const char* name;
    CKTVEQ* set;
    // Addresses inside TheModel().image, not copies, so reading through them gives the record as
    // it is now.
    std::vector<EqBand*> bands;
    // Null together with lowPass for the dynamic sets; the helpers below test only this one before
    // using both.
    CrossoverRecord* highPass;
    CrossoverRecord* lowPass;
    int curveNumber;  // the crossover sections' number; 0 without crossovers
};

// Takes the array by reference so that the addresses are those of the model's own records; N
// varies because the equalisers differ in band count.
template <std::size_t N>
std::vector<EqBand*> Pointers(std::array<EqBand, N>& bands) {
    std::vector<EqBand*> out;
    for (auto& b : bands) out.push_back(&b);
    return out;
}

// A dynamic band wraps its EqBand in a larger record, and the section is bound to the inner one.
std::vector<EqBand*> Pointers(std::array<DynEqBand, 3>& dyn) { return {&dyn[0].band, &dyn[1].band, &dyn[2].band}; }

// Lists ten fixed sets and then 3 x 8 output sets, 34 in all, each paired with the records it must
// draw.
std::vector<Expected> AllSets() {
    CurveSets& cs = TheCurveSets();
    ParamImage& im = TheModel().image;
    std::vector<Expected> all = {
        {"eqMusicL", &cs.eqMusicL, Pointers(im.musicLeft.bands), &im.musicLeft.highPass, &im.musicLeft.lowPass, 20},
        {"eqMusicR", &cs.eqMusicR, Pointers(im.musicRight.bands), &im.musicRight.highPass, &im.musicRight.lowPass, 21},
        {"deqMusicL", &cs.deqMusicL, Pointers(im.musicLeft.dynBands), nullptr, nullptr, 0},
        {"deqMusicR", &cs.deqMusicR, Pointers(im.musicRight.dynBands), nullptr, nullptr, 0},
        {"eqMicL", &cs.eqMicL, Pointers(im.micLeft.bands), &im.micLeft.highPass, &im.micLeft.lowPass, 22},
        {"eqMicR", &cs.eqMicR, Pointers(im.micRight.bands), &im.micRight.highPass, &im.micRight.lowPass, 23},
        {"eqEchoA", &cs.eqEchoA, Pointers(im.echoA.bands), &im.echoA.highPass, &im.echoA.lowPass, 3},
        {"eqEchoB", &cs.eqEchoB, Pointers(im.echoB.bands), &im.echoB.highPass, &im.echoB.lowPass, 3},
        {"eqReverb", &cs.eqReverb, Pointers(im.reverb.bands), &im.reverb.highPass, &im.reverb.lowPass, 3},
        {"eqReverbSpare", &cs.eqReverbSpare, Pointers(im.reverbSpare.bands), &im.reverbSpare.highPass,
         &im.reverbSpare.lowPass, 3},
    };
    static const char* const kOutNames[3][8] = {
        {"eqOut[0][0]", "eqOut[0][1]", "eqOut[0][2]", "eqOut[0][3]", "eqOut[0][4]", "eqOut[0][5]", "eqOut[0][6]",
         "eqOut[0][7]"},
        {"eqOut[1][0]", "eqOut[1][1]", "eqOut[1][2]", "eqOut[1][3]", "eqOut[1][4]", "eqOut[1][5]", "eqOut[1][6]",
         "eqOut[1][7]"},
        {"eqOut[2][0]", "eqOut[2][1]", "eqOut[2][2]", "eqOut[2][3]", "eqOut[2][4]", "eqOut[2][5]", "eqOut[2][6]",
         "eqOut[2][7]"},
    };
    for (int s = 0; s < 3; ++s)
        for (int c = 0; c < 8; ++c) {
            OutputChannel& ch = im.outputSets[std::size_t(s)].channels[std::size_t(c)];
            // The number depends on the channel and not on the output set: channel 5 is number 13
            // in all three sets.
            all.push_back({kOutNames[s][c], &cs.eqOut[std::size_t(s)][std::size_t(c)], Pointers(ch.bands), &ch.highPass,
                           &ch.lowPass, c + 8});
        }
    return all;
}

// The set is laid out as its equaliser and every section's curve is the one a
// freshly bound section computes from the record now.
void ExpectFollowsRecords(const Expected& e) {
    SCOPED_TRACE(e.name);
    const int bands = int(e.bands.size());
    // Asserted before any GetAt, so a set of the wrong size ends this check instead of being
    // indexed past its end.
    ASSERT_EQ(e.set->GetSize(), bands + (e.highPass ? 2 : 0));
    for (int i = 0; i < bands; ++i) {
        CFilter* section = e.set->GetAt(i);
        ASSERT_EQ(section->Band(), e.bands[std::size_t(i)]) << "band " << i;
        EXPECT_EQ(section->GetName(), std::to_string(i + 1));
        // Only the dynamic sets, the ones without crossovers, stop drags at -12 dB.
        EXPECT_EQ(section->GainLimit12(), e.highPass == nullptr) << "band " << i;
        // The fresh section computes from the record at this moment. A set that missed a rebind
        // still holds the earlier kind and curve and so differs from it.
        CFilter fresh;
        fresh.SetBand(e.bands[std::size_t(i)]);
        EXPECT_EQ(section->GetKind(), fresh.GetKind()) << "band " << i;
        EXPECT_EQ(section->Db(), fresh.Db()) << "band " << i;
    }
    if (!e.highPass) return;
    const std::pair<CFilter*, CrossoverRecord*> sides[] = {{e.set->GetHighPass(), e.highPass},
                                                           {e.set->GetLowPass(), e.lowPass}};
    for (const auto& [section, record] : sides) {
        ASSERT_EQ(section->Crossover(), record);
        EXPECT_EQ(section->Number(), e.curveNumber) << section->GetName();
        CFilter fresh;
        // The kind is borrowed from the section under test, so this comparison covers the curve
        // but not the kind itself.
        fresh.SetKind(section->GetKind());
        fresh.SetCrossover(record);
        EXPECT_EQ(section->Db(), fresh.Db()) << section->GetName();
    }
    // The crossover sides follow the bands, high-pass first: with 15 bands they sit at positions
    // 15 and 16.
    EXPECT_EQ(e.set->GetAt(bands)->GetName(), "H");
    EXPECT_EQ(e.set->GetAt(bands + 1)->GetName(), "L");
}

// Writes varied in-range values into every band and crossover the sets draw,
// as a preset file or a dump from the unit would.
void ScribbleOverRecords(int salt) {
    // The same salt gives the same values on every run, so a failure can be repeated; different
    // salts keep successive scribbles apart.
    std::uint32_t n = std::uint32_t(salt);
    auto next = [&n](int range) {
        n = n * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped. The result lies in 0 to range - 1, which is why the gain call passes its
        // maximum plus one.
        return int((n >> 8) % std::uint32_t(range));
    };
    auto band = [&](EqBand& b) {
        b.freqCode.set(std::uint16_t(next(kFreqCodeCount)));
        b.gainCode = std::uint8_t(next(kGainCodeMax + 1));
        b.qIndex = std::uint8_t(next(kQIndexCount));
        b.kind = std::uint8_t(next(4));
    };
    auto xover = [&](CrossoverRecord& r) {
        r.freqCode.set(std::uint16_t(next(kFreqCodeCount)));
        r.slope = std::uint8_t(next(13));
    };
    // Only the records change here. The sets are not told and keep their old curves until
    // something rebinds them, which is what the tests below depend on.
    for (const Expected& e : AllSets()) {
        for (EqBand* b : e.bands) band(*b);
        if (e.highPass) {
            xover(*e.highPass);
            xover(*e.lowPass);
        }
    }
}

class CurveSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // InstallCurveSets must come before LoadDefaults, since it is that load which builds the
        // sets on their records.
        ResetModelForTest();
        InstallCurveSets();
        LoadDefaults();
    }
};

TEST_F(CurveSetsTest, LoadDefaultsBuildsAll34SetsOnTheirRecords) {
    const auto all = AllSets();
    EXPECT_EQ(all.size(), 34u);
    for (const Expected& e : all) {
        ExpectFollowsRecords(e);
        e.set->SetRect({0, 0, 600, 300});
        e.set->SumCurve();
        // A flat sum puts every point at one height, which is y = 110 in this rectangle.
        for (const PointF& p : e.set->Curve()) ASSERT_EQ(p.y, 110.0f) << e.name << " is not flat";
    }
    // Sizes include the two crossover sides: 17 is 15 bands plus 2, and 22 is 20 plus 2. The
    // dynamic sets have three bands and no sides.
    EXPECT_EQ(TheCurveSets().eqMusicL.GetSize(), 17);
    EXPECT_EQ(TheCurveSets().eqMicL.GetSize(), 22);
    EXPECT_EQ(TheCurveSets().eqEchoA.GetSize(), 9);
    EXPECT_EQ(TheCurveSets().eqOut[2][7].GetSize(), 12);
    EXPECT_EQ(TheCurveSets().deqMusicR.GetSize(), 3);
    EXPECT_EQ(TheCurveSets().eqMusicR.GetHighPass()->Number(), 21);
    EXPECT_EQ(TheCurveSets().eqMicR.GetLowPass()->Number(), 23);
    EXPECT_EQ(TheCurveSets().eqReverb.GetLowPass()->Number(), 3);
    EXPECT_EQ(TheCurveSets().eqOut[1][5].GetHighPass()->Number(), 13);
    EXPECT_TRUE(TheCurveSets().deqMusicL.GetAt(2)->GainLimit12());
}

TEST_F(CurveSetsTest, LoadingTheDefaultsAgainRebindsInsteadOfGrowing) {
    ScribbleOverRecords(1);
    // Had this second load appended sections, the size check in ExpectFollowsRecords would fail,
    // with 34 instead of 17 for the music sets.
    LoadDefaults();
    for (const Expected& e : AllSets()) ExpectFollowsRecords(e);
}

TEST_F(CurveSetsTest, CommitImageRebindsEverySetToTheReplacedRecords) {
    ScribbleOverRecords(7);
    // The scribble left the sets behind their records; this call alone has to bring all 34 back in
    // step.
    CommitImage(false);
    for (const Expected& e : AllSets()) ExpectFollowsRecords(e);
}

TEST_F(CurveSetsTest, PresetAndBankLoadsRebindEverySet) {
    const struct {
        const char* what;
        void (*load)(const ParamImage& image);
    } loaders[] = {
        {"preset file",
         [](const ParamImage& image) {
             const auto bytes = SerialisePreset({TheModel().system, image});
             ApplyLoadedPreset(*ParsePreset(bytes));
         }},
        {"bank file",
         [](const ParamImage& image) {
             BankRecords bank;
             // Every slot gets the same image, so the outcome does not depend on which slot the
             // load makes current.
             bank.slots.fill(image);
             bank.hasSystemBank = false;
             ApplyLoadedBank(bank, false);
         }},
    };
    int salt = 60;
    for (const auto& l : loaders) {
        SCOPED_TRACE(l.what);
        ScribbleOverRecords(salt++);
        ParamImage loaded = TheModel().image;
        loaded.musicLink = 1;  // the link copies run inside the load too
        loaded.mainLink = 1;
        LoadDefaults();  // the sets describe the defaults again
        l.load(loaded);
        // Guards against a load that does nothing: the sets would then still match the default
        // records and the loop below would pass.
        EXPECT_EQ(TheModel().image.musicLeft.bands[3].freqCode.get(), loaded.musicLeft.bands[3].freqCode.get());
        for (const Expected& e : AllSets()) ExpectFollowsRecords(e);
    }
}

TEST_F(CurveSetsTest, CommitImageWithTheSystemRecordLeavesTheCurves) {
    ScribbleOverRecords(3);
    CommitImage(true);
    // Bypass is what this section took from LoadDefaults. With true passed, the commit does not
    // rebind, so the scribbled record stays unseen.
    EXPECT_EQ(TheCurveSets().eqMusicL.GetAt(0)->GetKind(), FilterKind::Bypass);
}

TEST_F(CurveSetsTest, LinkCopiesRebindTheRightChannels) {
    const struct {
        const char* what;
        std::function<void()> link;
        // The sets that must be rebound. An output pair is named by its right channel's EqChannel,
        // and the link reaches all three output sets: 13 is index 5 in each.
        std::vector<std::string> followers;
    } cases[] = {
        {"music", [] { LinkMusic(true); }, {"eqMusicR", "deqMusicR"}},
        {"mic", [] { LinkMic(true); }, {"eqMicR"}},
        {"main", [] { LinkOutputPair(9); }, {"eqOut[0][1]", "eqOut[1][1]", "eqOut[2][1]"}},
        {"rear", [] { LinkOutputPair(13); }, {"eqOut[0][5]", "eqOut[1][5]", "eqOut[2][5]"}},
        {"surround", [] { LinkOutputPair(15); }, {"eqOut[0][7]", "eqOut[1][7]", "eqOut[2][7]"}},
    };
    int salt = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScribbleOverRecords(salt++);
        // Brings the sets in step with the first scribble. After the second they are stale again,
        // so a follower can match its records only if the link itself rebinds it.
        CommitImage(false);
        ScribbleOverRecords(salt++);  // the left channels change; no set hears of it
        c.link();
        // The other sets are skipped because they still show the first scribble and would rightly
        // fail the comparison.
        for (const Expected& e : AllSets())
            if (std::find(c.followers.begin(), c.followers.end(), e.name) != c.followers.end()) ExpectFollowsRecords(e);
    }
}

TEST_F(CurveSetsTest, ResetEqRebindsEachResetBand) {
    const struct {
        int eq;
        // Selects which output set an output EqChannel means: 12 resets eqOut[0][4] in mode 0 but
        // eqOut[2][4] in mode 3.
        std::uint8_t outputMode;
        const char* set;
    } cases[] = {
        {0, 1, "eqMusicL"},     {1, 1, "eqMusicR"},     {2, 1, "eqMicL"},       {3, 1, "eqMicR"},
        {4, 1, "eqEchoA"},      {5, 1, "eqEchoB"},      {6, 1, "eqReverb"},     {8, 1, "eqOut[0][0]"},
        {12, 0, "eqOut[0][4]"}, {12, 3, "eqOut[2][4]"}, {15, 2, "eqOut[1][7]"}, {16, 1, "deqMusicL"},
        {17, 1, "deqMusicR"},
    };
    int salt = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eq);
        ScribbleOverRecords(salt++);
        TheModel().image.outputMode = c.outputMode;
        // Puts the scribbled kinds into the sets, so that the Peaking expected after the reset is
        // compared with a varied starting state.
        CommitImage(false);
        for (const Expected& e : AllSets())
            for (EqBand* b : e.bands) b->kind = kEqBypass;  // unseen by the sets
        ResetEq(c.eq);
        for (const Expected& e : AllSets()) {
            // Other sets are passed over, as their records were changed to bypass without a
            // rebind.
            if (std::string(e.name) != c.set) continue;
            ExpectFollowsRecords(e);
            for (int i = 0; i < int(e.bands.size()); ++i)
                EXPECT_EQ(e.set->GetAt(i)->GetKind(), FilterKind::Peaking) << i;
        }
    }
}

TEST_F(CurveSetsTest, ResetEqSevenAndUnknownNumbersTouchNoSet) {
    ScribbleOverRecords(5);
    CommitImage(false);
    // 7 does name a set, the spare reverb, yet it is treated here like the numbers outside 0 to
    // 17.
    for (int eq : {7, -1, 18, 99}) ResetEq(eq);
    TheCurveSets().BindEqBand(7, 0);
    TheCurveSets().BindEqBand(0, 15);  // position 15 is the high-pass side, not a band
    // The dynamic sets have bands 0 to 2 only, so 3 is the first position past their end.
    TheCurveSets().BindEqBand(16, 3);
    for (const Expected& e : AllSets()) ExpectFollowsRecords(e);
}

// A damaged file or dump: codes past the lists, undefined kinds and slopes.
// Binding reads them as the nearest values a section has and writes none
// back: a load is no edit.
TEST_F(CurveSetsTest, AnyBytesInTheImageGiveFiniteCurvesAndLabelsAndStayAsStored) {
    std::uint32_t n = 99;
    for (int round = 0; round < 20; ++round) {
        // Covers every byte of the image, including mode and link fields, and not just the bands
        // and crossovers that ScribbleOverRecords fills.
        for (std::uint8_t& byte : Bytes(TheModel().image)) {
            n = n * 1103515245u + 12345u;
            byte = std::uint8_t(n >> 16);
        }
        // Copied before the commit so that the byte comparison shows any value that binding
        // corrected in place.
        const ParamImage stored = TheModel().image;
        CommitImage(false);
        EXPECT_EQ(std::memcmp(&stored, &TheModel().image, sizeof stored), 0) << "round " << round;
        for (const Expected& e : AllSets()) {
            e.set->SetRect({0, 0, 600, 300});
            e.set->SumCurve();
            for (const PointF& p : e.set->Curve()) ASSERT_TRUE(std::isfinite(p.y)) << e.name;
            for (int s = 0; s < e.set->GetSize(); ++s) {
                CFilter* section = e.set->GetAt(s);
                EXPECT_FALSE(section->GetLabelText().empty());
                // Sections without a band are passed over. A stored index past the list must read
                // as the last Q while the record keeps its own value.
                if (const EqBand* band = section->Band(); band && band->qIndex >= kQIndexCount) {
                    EXPECT_EQ(section->Q(), QOfIndex(kQIndexCount - 1));
                }
            }
        }
    }
}

TEST_F(CurveSetsTest, EqChannelNamesTheSetsAndOutputsFollowTheEffectiveSet) {
    CurveSets& cs = TheCurveSets();
    // Listed in EqChannel order, 0 to 7, because the loop uses the array index as the channel
    // number.
    CKTVEQ* const fixed[] = {&cs.eqMusicL, &cs.eqMusicR, &cs.eqMicL,   &cs.eqMicR,
                             &cs.eqEchoA,  &cs.eqEchoB,  &cs.eqReverb, &cs.eqReverbSpare};
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(cs.ByEqChannel(ch), fixed[ch]) << ch;
    EXPECT_EQ(cs.ByEqChannel(16), &cs.deqMusicL);
    EXPECT_EQ(cs.ByEqChannel(17), &cs.deqMusicR);
    for (int bad : {-1, 18, 1000}) EXPECT_EQ(cs.ByEqChannel(bad), nullptr) << bad;
    // Modes 0 and 1 share the first output set, and an undefined mode such as 9 falls back to it
    // as well.
    const struct {
        std::uint8_t mode;
        int set;
    } modes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {9, 0}};
    for (const auto& m : modes) {
        TheModel().image.outputMode = m.mode;
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(cs.ByEqChannel(kEqOutput + c), &cs.eqOut[std::size_t(m.set)][std::size_t(c)])
                << "mode " << int(m.mode) << " channel " << c;
    }
}

}  // namespace
}  // namespace t6
