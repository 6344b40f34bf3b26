// SPDX-License-Identifier: GPL-3.0-or-later
// The main window against the virtual unit over a pseudo-terminal: the
// automatic connection at start, the synchronisation with its progress
// dialog, the status label, and master-strip edits reaching the unit.
#include <gtest/gtest.h>

#include <QTest>

#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "unit_window_fixture.h"

namespace t6::app::test {
namespace {

constexpr int kSystemTab = 9;

class WindowE2eTest : public UnitWindowFixture {
protected:
    // A unit in factory mode 17 ("F1") with its own master volumes and an
    // effect maximum of 50.
    static sim::UnitState UnitInModeF1() {
        sim::UnitState state = sim::FactoryState(TheModel().image, TheModel().system);
        state.image = state.slots[16];
        state.system.presetNumber = 17;
        state.system.masterVolume = {0x11, 0x22, 0x33};
        state.system.maxVolume = {50, 84, 84};
        return state;
    }
};

TEST_F(WindowE2eTest, ConnectsAtStartReadsTheUnitAndShowsItsMode) {
    CNodraDlg& window = OpenOnUnit(UnitInModeF1());
    ASSERT_TRUE(WaitOnline(window));
    EXPECT_EQ(stepsAnnounced_, 24);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.progressDialog().isVisible(); }, kSyncMs));
    EXPECT_EQ(window.progressDialog().Position(), 24);
    EXPECT_TRUE(window.progressDialog().OwnerTakesInput());
    EXPECT_TRUE(boxes_.empty());

    EXPECT_TRUE(TheModel().connected);
    EXPECT_EQ(window.StatusLabel().Text(), "F1:F1");
    EXPECT_EQ(window.ConnectButton().text(), "Disconnect");
    EXPECT_EQ(window.Slider(kMusicStrip).GetPos(), 0x33);
    EXPECT_EQ(window.Value(kMicStrip).Code(), 0x22);
    EXPECT_EQ(window.Slider(kEffectStrip).GetPos(), 0x11);
    EXPECT_EQ(TheModel().view.currentPage, kSystemTab);
    // Once read, the link polls the meters for the system page, which is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.SystemPage().LastMeterPoll() != 0; }, kSyncMs));
    EXPECT_TRUE(window.SystemPage().LastMeterPoll() == 12 || window.SystemPage().LastMeterPoll() == 24);
}

TEST_F(WindowE2eTest, MusicSliderDragReachesTheUnitAsCommandOneIndexZero) {
    CNodraDlg& window = OpenOnUnit(UnitInModeF1());
    ASSERT_TRUE(WaitOnline(window));
    controls::CBitmapSlider& slider = window.Slider(kMusicStrip);
    Drag(slider, slider.width() / 4);
    const int dragged = slider.GetPos();
    ASSERT_NE(dragged, 0x33);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TheModel().system.masterVolume[2] == dragged; }, kSyncMs));
    ASSERT_TRUE(WaitForUnit([&](const sim::UnitState& s) { return s.system.masterVolume[2] == dragged; }));

    bool sentAsCommandOne = false;
    for (const sim::FrameLogEntry& entry : unit_->FrameLog()) {
        if (entry.direction == sim::Direction::ToUnit && entry.bytes.size() >= 7 && entry.bytes[4] == 1 &&
            entry.bytes[5] == 0 && entry.bytes[6] == dragged)
            sentAsCommandOne = true;
    }
    EXPECT_TRUE(sentAsCommandOne);
    // The other strips stayed where the unit had them.
    const sim::UnitState unit = unit_->State();
    EXPECT_EQ(unit.system.masterVolume[1], 0x22);
    EXPECT_EQ(unit.system.masterVolume[0], 0x11);
}

TEST_F(WindowE2eTest, MuteToggleReachesTheUnitBothWays) {
    CNodraDlg& window = OpenOnUnit(UnitInModeF1());
    ASSERT_TRUE(WaitOnline(window));
    QTest::mouseClick(&window.Mute(kMicStrip), Qt::LeftButton);
    ASSERT_TRUE(WaitForUnit([](const sim::UnitState& s) { return s.system.masterVolume[1] == 0xA2; }));
    QTest::mouseClick(&window.Mute(kMicStrip), Qt::LeftButton);
    ASSERT_TRUE(WaitForUnit([](const sim::UnitState& s) { return s.system.masterVolume[1] == 0x22; }));
}

TEST_F(WindowE2eTest, EffectSliderStopsAtTheUnitsMaximum) {
    CNodraDlg& window = OpenOnUnit(UnitInModeF1());
    ASSERT_TRUE(WaitOnline(window));
    controls::CBitmapSlider& slider = window.Slider(kEffectStrip);
    Drag(slider, slider.width() - 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider.GetPos() == 50; }, kSyncMs));
    EXPECT_EQ(window.Value(kEffectStrip).Code(), 50);
    ASSERT_TRUE(WaitForUnit([](const sim::UnitState& s) { return s.system.masterVolume[0] == 50; }));
}

TEST_F(WindowE2eTest, ConnectButtonDisconnectsAndConnectsAgain) {
    CNodraDlg& window = OpenOnUnit(UnitInModeF1());
    ASSERT_TRUE(WaitOnline(window));
    QTest::mouseClick(&window.ConnectButton(), Qt::LeftButton);
    EXPECT_FALSE(TheModel().connected);
    EXPECT_EQ(window.StatusLabel().Text(), "Off Line");
    EXPECT_EQ(window.ConnectButton().text(), "Connect");
    EXPECT_TRUE(window.progressDialog().OwnerTakesInput());

    QTest::mouseClick(&window.ConnectButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitOnline(window));
    EXPECT_EQ(window.StatusLabel().Text(), "F1:F1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.progressDialog().isVisible(); }, kSyncMs));
    EXPECT_TRUE(boxes_.empty());
}

// The window says so in its status label and watches for the unit's port
// (window_reconnect_test.cpp), rather than stopping the user with a box.
TEST_F(WindowE2eTest, LosingTheUnitWhileConnectedEndsOffLineWatchingForItWithoutABox) {
    CNodraDlg& window = OpenOnUnit(UnitInModeF1());
    ASSERT_TRUE(WaitOnline(window));
    unit_->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Lost; }, 20000));
    QTest::qWait(100);
    EXPECT_EQ(BoxesSaying("Unable to Open Device!"), 0);
    EXPECT_FALSE(TheModel().connected);
    EXPECT_EQ(window.StatusLabel().Text(), "Unit lost, watching for it");
    EXPECT_EQ(window.ConnectButton().text(), "Connect");
    EXPECT_TRUE(window.progressDialog().OwnerTakesInput());
    EXPECT_FALSE(window.progressDialog().isVisible());
}

TEST_F(WindowE2eTest, SilentLineEndsOffLineAfterOneBox) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    CNodraDlg& window = Open({SerialOnly({name})});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Failed; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.progressDialog().isVisible(); }, kSyncMs));
    QTest::qWait(100);
    // The box keeps its text and names the port and the reason below it.
    EXPECT_EQ(BoxesBeginning("Unable to Open Device!\n\n" + std::string(name) + ": no answer within "), 1);
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(TheModel().connected);
    EXPECT_EQ(window.StatusLabel().Text(), "Off Line");
    EXPECT_EQ(TheModel().view.currentPage, kSystemTab);
    EXPECT_TRUE(window.Page(kSystemTab).isVisible());
    EXPECT_TRUE(window.progressDialog().OwnerTakesInput());
    window_.reset();
    ::close(slave);
    ::close(master);
}

// Closing the window while the link is mid-transfer: the link thread stops
// before any widget goes (a late progress step or message it posted finds no
// window), closing does not wait on the unit, and the unit hears nothing more.
TEST_F(WindowE2eTest, ClosingTheWindowMidTransferStopsTheLinkCleanly) {
    struct Case {
        const char* what;
        bool readAllModes;  // else the 24-step synchronisation at connection
        int closeAtStep;
    };
    const Case cases[] = {
        {"during the synchronisation", false, 5},
        {"during the system records of read-all-modes", true, 6},
        {"during the images of read-all-modes, in a pause", true, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartModelAfresh();
        // A unit slow enough to be caught between frames.
        CNodraDlg& window = OpenOnUnit(UnitInModeF1(), std::chrono::milliseconds(c.readAllModes ? 1 : 20));
        if (c.readAllModes) {
            ASSERT_TRUE(WaitOnline(window));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window.progressDialog().isVisible(); }, kSyncMs));
            window.DeviceCommand(kCmdReadImages, 1);
            ASSERT_EQ(window.progressDialog().Total(), 42);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.progressDialog().Position() >= c.closeAtStep; }, kSyncMs));
        ASSERT_LT(window.progressDialog().Position(), window.progressDialog().Total());

        window.close();
        window_.reset();
        // The frame on the line when the window went may still be answered;
        // whatever the link posted last is handled, or dropped with the window.
        QTest::qWait(500);
        const std::size_t heard = unit_->FrameLog().size();
        QTest::qWait(500);
        EXPECT_EQ(unit_->FrameLog().size(), heard);
        EXPECT_GE(unit_->Counters().lineClosures, 1u);
        EXPECT_TRUE(boxes_.empty());
        unit_->Stop();
        unit_.reset();
    }
}

}  // namespace
}  // namespace t6::app::test
