// SPDX-License-Identifier: GPL-3.0-or-later
// When the model tells the curve sets to re-bind, and that the records are
// complete at that moment.
#include "model/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "model_test_support.h"

namespace t6 {
namespace {

using namespace t6::test;

// The order counts: the tests compare the whole list, so LoadDefaults and CommitImage(false) must
// bind these nine groups in exactly this sequence, each once.
const std::vector<std::string> kAllGroups = {
    "Bind MusicLeft", "Bind MusicRight", "Bind MicLeft",     "Bind MicRight", "Bind EchoA",
    "Bind EchoB",     "Bind Reverb",     "Bind ReverbSpare", "Bind Outputs",
};

// Bands count up from 0, so BandCalls(16, 3) gives "Band 16.0", "Band 16.1", "Band 16.2".
std::vector<std::string> BandCalls(int eqNumber, int count) {
    std::vector<std::string> calls;
    for (int i = 0; i < count; ++i) calls.push_back("Band " + std::to_string(eqNumber) + "." + std::to_string(i));
    return calls;
}

class BinderTest : public ZeroModelTest {
protected:
    void SetUp() override {
        ZeroModelTest::SetUp();
        m.curves = &binder;
    }
    // GoogleTest builds a new fixture for each test, so recorded calls and the onCall hook never
    // carry over from one test to the next.
    RecordingBinder binder;
};

// Each Bind of LoadDefaults comes after its records hold their start values.
TEST_F(BinderTest, LoadDefaultsBindsEachGroupOnceItsRecordsAreFilled) {
    m.curves = nullptr;
    LoadDefaults();  // without curves: the reference start image
    const ParamImage reference = m.image;
    // Without this reset the image would still hold the start values, and a bind that came too
    // early would go unnoticed.
    ResetModelForTest();
    m.curves = &binder;

    // Offset and size in bytes of the part of the image each call depends on. The single outputs
    // call covers all three output sets.
    const std::map<std::string, std::pair<std::size_t, std::size_t>> records = {
        {"Bind MusicLeft", {kMusicLeftAt, 164}},
        {"Bind MusicRight", {kMusicRightAt, 164}},
        {"Bind MicLeft", {kMicLeftAt, 157}},
        {"Bind MicRight", {kMicRightAt, 157}},
        {"Bind EchoA", {kEchoAAt, 57}},
        {"Bind EchoB", {kEchoBAt, 57}},
        {"Bind Reverb", {kReverbAt, 52}},
        {"Bind ReverbSpare", {kReverbSpareAt, 52}},
        {"Bind Outputs", {kOutputSetsAt, 3 * kOutputSetSize}},
    };
    std::vector<std::string> notReady;
    binder.onCall = [&](const std::string& call) {
        // A call name missing from the map makes at() throw, so an unexpected bind fails the test
        // too.
        const auto [at, size] = records.at(call);
        const auto now = Bytes(m.image).subspan(at, size);
        const auto want = Bytes(reference).subspan(at, size);
        if (!std::equal(now.begin(), now.end(), want.begin())) notReady.push_back(call);
    };

    LoadDefaults();

    EXPECT_EQ(binder.calls, kAllGroups);
    // The message is evaluated only when the check fails, so front() is never reached on an empty
    // list.
    EXPECT_TRUE(notReady.empty()) << "bound before filled: " << notReady.front();
}

// One operation and the exact calls it must cause, in order. An empty list means that nothing may
// be bound.
struct BindCase {
    const char* name;
    std::function<void(Model&)> prepare;
    std::function<void()> act;
    std::vector<std::string> calls;
};

TEST_F(BinderTest, OperationsBindAtTheirPoints) {
    const auto none = [](Model&) {};
    const BindCase cases[] = {
        {"CommitImage(true)", none, [] { CommitImage(true); }, {}},
        {"CommitImage(false)", none, [] { CommitImage(false); }, kAllGroups},
        {"LinkMusic(true)", none, [] { LinkMusic(true); }, {"Bind MusicRight"}},
        {"LinkMusic(false)", none, [] { LinkMusic(false); }, {}},
        {"LinkMic(true)", none, [] { LinkMic(true); }, {"Bind MicRight"}},
        {"LinkMic(false)", none, [] { LinkMic(false); }, {}},
        {"LinkOutputPair(9)", none, [] { LinkOutputPair(9); }, {"Output 1"}},
        {"LinkOutputPair(13)", none, [] { LinkOutputPair(13); }, {"Output 5"}},
        {"LinkOutputPair(15)", none, [] { LinkOutputPair(15); }, {"Output 7"}},
        {"LinkOutputPair(10)", none, [] { LinkOutputPair(10); }, {}},
        {"ResetEq(0)", none, [] { ResetEq(0); }, BandCalls(0, 15)},
        {"ResetEq(3)", none, [] { ResetEq(3); }, BandCalls(3, 20)},
        {"ResetEq(4)", none, [] { ResetEq(4); }, BandCalls(4, 7)},
        {"ResetEq(7)", none, [] { ResetEq(7); }, {}},
        {"ResetEq(12)", none, [] { ResetEq(12); }, BandCalls(12, 10)},
        {"ResetEq(16)", none, [] { ResetEq(16); }, BandCalls(16, 3)},
        {"ApplyLinks, every flag",
         [](Model& m) {
             // Six flags lead to five calls, and the microphone pair comes before the music pair.
             m.image.musicLink = m.image.micLink = m.image.mainLink = m.image.rearLink = m.image.surroundLink =
                 m.image.spareLink = 1;
         },
         [] { ApplyLinks(); },
         {"Bind MicRight", "Bind MusicRight", "Output 1", "Output 5", "Output 7"}},
        {"ApplyLinks, music and surround",
         [](Model& m) { m.image.musicLink = m.image.surroundLink = 1; },
         [] { ApplyLinks(); },
         {"Bind MusicRight", "Output 7"}},
        {"ApplyLinks, no flag", none, [] { ApplyLinks(); }, {}},
        {"ApplyBankLinks",
         [](Model& m) {
             // The flags are set in the bank slots, not in the live image, so no curve set may be
             // told to re-bind.
             for (ParamImage& s : m.bank.slots) s.musicLink = s.mainLink = 1;
         },
         [] { ApplyBankLinks(); },
         {}},
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh defaults, so links or resets of an earlier case cannot leak
        // in. The binder has to stay attached through this reset, as it is not set again here.
        ResetModelForTest();
        LoadDefaults();
        c.prepare(m);
        // LoadDefaults has just recorded its own nine binds, which must not count towards the
        // case.
        binder.calls.clear();
        c.act();
        EXPECT_EQ(binder.calls, c.calls);
    }
}

// The curve sets recompute from the records at the moment of the call, so the
// records must already hold the new values.
TEST_F(BinderTest, RecordsAreWrittenBeforeTheyAreBound) {
    LoadDefaults();
    // After LoadDefaults the right channels already equal the left ones, so a bind before the copy
    // would look correct. The pattern replaces those values first.
    FillPattern(Bytes(m.image), 1);
    // Set after the pattern, which covers the whole image and would overwrite the mode. The band
    // check below expects ResetEq(12) to work on outputSets[2] in this mode.
    m.image.outputMode = kOutputDecode;
    binder.calls.clear();
    std::vector<std::string> stale;

    binder.onCall = [&](const std::string& call) {
        const ParamImage& im = m.image;
        // Calls that match no branch stay ok here; the count at the end catches extra ones.
        bool ok = true;
        if (call == "Bind MusicRight")
            ok = std::ranges::equal(Bytes(im.musicRight), Bytes(im.musicLeft)) &&
                 std::ranges::equal(Bytes(m.sentImage.musicRight), Bytes(im.musicLeft));
        else if (call == "Bind MicRight")
            ok = std::ranges::equal(Bytes(im.micRight), Bytes(im.micLeft));
        else if (call == "Output 1")
            for (const OutputSet& set : im.outputSets)
                ok = ok && std::ranges::equal(Bytes(set.channels[1].bands[9]), Bytes(set.channels[0].bands[9]));
        else if (call.rfind("Band 12.", 0) == 0) {
            // The prefix "Band 12." is eight characters long, so "Band 12.7" yields band 7.
            const int band = std::stoi(call.substr(8));
            ok = im.outputSets[2].channels[4].bands[std::size_t(band)].kind == kEqPeaking;
        }
        if (!ok) stale.push_back(call);
    };

    LinkMusic(true);
    LinkMic(true);
    LinkOutputPair(9);
    ResetEq(12);

    // Three link operations bind once each and ResetEq(12) binds ten bands. The count also proves
    // that the hook ran, since an empty stale list alone would pass with no calls.
    EXPECT_EQ(binder.calls.size(), 3u + 10u);
    EXPECT_TRUE(stale.empty()) << "bound before written: " << stale.front();
}

}  // namespace
}  // namespace t6
