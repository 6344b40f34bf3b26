// SPDX-License-Identifier: GPL-3.0-or-later
// SYNC in every order against the unit's core: however the switches, the
// edits on both sides of a pair and the frames that carry them interleave,
// the unit ends with what the window shows (while a pair is linked, the
// left channel on both sides; once unlinked, both channels as they are).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "protocol/change.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"
#include "sim_support.h"

namespace t6::sim {
namespace {

using namespace test;

class SyncOrders : public ::testing::Test {
public:
    void SetUp() override {
        unit = UnitCore(DefaultUnit());
        // As after the start-up read: the window and the sent copy hold the unit's settings.
        Model& m = TheModel();
        m.image = m.sentImage = unit.State().image;
        m.system = m.sentSystem = unit.State().system;
        TheProtocolState().activeLink = Link::Serial;
        TheSendQueue().Clear();
    }
    void TearDown() override { TheProtocolState().activeLink = Link::None; }

    // Up to `frames` change frames to the unit, each answered; stops at a poll.
    void Send(int frames) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(NextChangeFrame());
            const std::uint8_t command = FrameCommand(ChangeFrame());
            if (command == kCmdMeterLevels || command == kCmdMeterLimiters) return;
            const std::vector<std::uint8_t> answer = Ask(unit, FrameBytes(ChangeFrame()));
            ASSERT_EQ(Feed(Link::Serial, answer.data(), answer.size()), FeedResult::Valid);
        }
    }
    void Drain() { Send(10000); }

    // The SYNC buttons: on, the flag alone; off, the flag and the copy into the image.
    static void Sync(std::uint8_t& flag, const std::function<void()>& unlink) {
        flag = flag ? 0 : 1;
        if (!flag) unlink();
    }
    static void MusicSync() {
        Sync(TheModel().image.musicLink, [] { UnlinkMusic(); });
    }
    static void MicSync() {
        Sync(TheModel().image.micLink, [] { UnlinkMic(); });
    }
    static void MainSync() {
        Sync(TheModel().image.mainLink, [] { UnlinkOutputPair(kEqOutput + kMainR); });
    }

    // While linked: the unit's right channel is its left one, which is the window's.
    void ExpectLinkedPairsAsShown() {
        const ParamImage& window = TheModel().image;
        const ParamImage& u = unit.State().image;
        if (window.musicLink) {
            EXPECT_EQ(BytesOf(u.musicLeft), BytesOf(window.musicLeft));
            EXPECT_EQ(BytesOf(u.musicRight), BytesOf(u.musicLeft)) << "the unit's music right channel";
        }
        if (window.micLink) {
            EXPECT_EQ(BytesOf(u.micLeft), BytesOf(window.micLeft));
            EXPECT_EQ(BytesOf(u.micRight), BytesOf(u.micLeft)) << "the unit's mic 2";
        }
        if (window.mainLink) {
            const OutputSet& set = EffectiveSet(u);
            OutputChannel expected = set.channels[kMainL];
            expected.mute = set.channels[kMainR].mute;
            expected.delay = set.channels[kMainR].delay;
            EXPECT_EQ(BytesOf(set.channels[kMainR]), BytesOf(expected)) << "the unit's Main R";
            EXPECT_EQ(set.channels[kMainR].mute, EffectiveSet(window).channels[kMainR].mute);
        }
    }

    // Every pair unlinked as the pages do it, then the unit equals the window byte for byte.
    void ExpectUnitAsShownOnceUnlinked() {
        Model& m = TheModel();
        if (m.image.musicLink) MusicSync();
        if (m.image.micLink) MicSync();
        if (m.image.mainLink) MainSync();
        Drain();
        EXPECT_EQ(Differences(BytesOf(unit.State().image), BytesOf(m.image)), "");
        EXPECT_EQ(ChangeFramesBetween(m.image, m.system, m.sentImage, m.sentSystem), 0);
    }

    UnitCore unit;
};

TEST_F(SyncOrders, TheUnitEndsWithWhatTheWindowShows) {
    struct Case {
        const char* what;
        std::function<void(SyncOrders&)> steps;
    };
    const Case cases[] = {
        {"SYNC on while right-channel edits wait",
         [](SyncOrders& t) {
             ParamImage& im = TheModel().image;
             im.musicRight.bands[2].gainCode = 150;     // before the flag in the detector's order
             im.musicRight.dynBands[0].threshold = 12;  // after it
             im.micRight.level = 44;
             im.micRight.bassExciter.amount = 3;
             MusicSync();
             MicSync();
             t.Drain();
         }},
        {"SYNC on while a left edit waits behind the flag",
         [](SyncOrders& t) {
             TheModel().image.musicLeft.dynBands[1].threshold = 20;
             MusicSync();
             t.Drain();
         }},
        {"SYNC on and off again before the flag went out",
         [](SyncOrders& t) {
             ParamImage& im = TheModel().image;
             im.musicRight.bands[3].gainCode = 150;
             MusicSync();
             im.musicLeft.bands[5].gainCode = 100;  // an edit while linked
             MusicSync();
             t.Drain();
         }},
        {"SYNC on and off again after the flag went out, before the left edit did",
         [](SyncOrders& t) {
             ParamImage& im = TheModel().image;
             MusicSync();
             t.Drain();
             im.musicLeft.dynBands[2].threshold = 30;  // behind the flag
             MusicSync();
             t.Drain();
         }},
        {"SYNC off while the right output channel's mute and delay wait",
         [](SyncOrders& t) {
             MainSync();
             t.Drain();
             OutputChannel& right = EffectiveSet(TheModel().image).channels[kMainR];
             right.mute = 1;
             right.delay.set(300);
             MainSync();
             t.Drain();
         }},
        {"SYNC off while the left output channel's limiter waits",
         [](SyncOrders& t) {
             MainSync();
             t.Drain();
             EffectiveSet(TheModel().image).channels[kMainL].limiter.ratio = 9;
             MainSync();
             t.Drain();
         }},
        {"SYNC on and off again before the flag went out, after a left limiter edit went out",
         [](SyncOrders& t) {
             // The unit's right limiter is its own: no frame carries it.
             EffectiveSet(TheModel().image).channels[kMainL].limiter.threshold = 26;
             TheModel().image.musicLeft.noiseGate.threshold = 7;
             t.Drain();
             MainSync();
             MusicSync();
             MainSync();
             MusicSync();
             t.Drain();
         }},
        {"waiting right-hand values of a linked pair after a newer left-hand edit",
         [](SyncOrders& t) {
             MusicSync();
             MicSync();
             t.Drain();
             // A state put back after a reconnect: its right side is older
             // than the left edit that goes out first.
             ParamImage& im = TheModel().image;
             im.musicRight.bands[3].gainCode = 90;
             im.musicLeft.bands[3].gainCode = 160;
             im.micRight.feedback = 2;
             im.micLeft.feedback = 5;
             t.Send(1);
             t.Drain();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.steps(*this);
        ExpectLinkedPairsAsShown();
        ExpectUnitAsShownOnceUnlinked();
    }
}

}  // namespace
}  // namespace t6::sim
