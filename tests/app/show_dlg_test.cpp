// SPDX-License-Identifier: GPL-3.0-or-later
// The progress dialog's three faces, its timers and the owner it blocks.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <thread>

#include "app/Show_Dlg.h"
#include "model/model.h"

namespace t6::app {
namespace {

using Face = CShow_Dlg::Face;

// Checks when the progress dialog appears, when it goes away and that its owner takes no input in
// between. The counted face ends with its last frame, while the waiting and searching faces ask a
// callback whether work goes on and then linger. The fixture supplies that callback through busy_,
// which a test clears to end the work. Showing another face replaces the current one, and
// HideWaiting ends any of them. Timed tests start their clock before the face shows, so the
// measured time is at least the promised one.
class ShowDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The language lives in the shared model, so it is set before each test and put back after
        // it; the texts expected in most tests are the English ones.
        TheModel().uiChinese = false;
        owner_.resize(1139, 628);
        owner_.move(100, 50);
        owner_.show();
    }
    void TearDown() override { TheModel().uiChinese = false; }

    bool Busy() const { return busy_; }

    QWidget owner_;
    // Declared after owner_, so it is built on a live owner and destroyed before it.
    CShow_Dlg dialog_{&owner_};
    // True at the start, so a waiting or searching face stays until a test clears it.
    std::atomic<bool> busy_{true};
};

TEST_F(ShowDlgTest, CountedTransferHidesAfterItsLastFrameOnly) {
    struct Case {
        int total;
        int lastReported;
        bool visibleAfter;
    };
    // Each pair stops on the last frame or one short of it: 42 of 42 hides the dialog, 41 of 42
    // leaves it up. A total of 1 hides at its first frame.
    const Case cases[] = {{42, 42, false}, {42, 41, true}, {1, 1, false}, {24, 23, true}};
    for (const Case& c : cases) {
        dialog_.StartProgress(c.total);
        EXPECT_TRUE(dialog_.isVisible());
        EXPECT_FALSE(dialog_.OwnerTakesInput());
        EXPECT_TRUE(dialog_.BarShown());
        EXPECT_EQ(dialog_.windowTitle(), "Data transmission");
        for (int position = 1; position <= c.lastReported; ++position) dialog_.SetProgress(position);
        EXPECT_EQ(dialog_.isVisible(), c.visibleAfter) << c.total << "/" << c.lastReported;
        EXPECT_EQ(dialog_.OwnerTakesInput(), !c.visibleAfter) << c.total << "/" << c.lastReported;
        // The position stays readable after the dialog has hidden itself.
        EXPECT_EQ(dialog_.Position(), c.lastReported);
        // Resets the dialog for the next case. For a finished transfer it is already hidden, and
        // the call must change nothing.
        dialog_.HideWaiting();
        EXPECT_TRUE(dialog_.OwnerTakesInput());
    }
}

TEST_F(ShowDlgTest, TheOwnerTakesNoInputWhileAFaceShowsAndKeepsItsLook) {
    QPushButton button(QStringLiteral("Connect"), &owner_);
    button.setGeometry(10, 10, 80, 24);
    button.show();
    QSignalSpy clicked(&button, &QPushButton::clicked);
    dialog_.StartProgress(2);
    // Mouse and keyboard are tried separately, since a block on one need not stop the other.
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 0);
    // Blocked, not disabled: the controls keep drawing as they are.
    EXPECT_TRUE(owner_.isEnabled());
    EXPECT_TRUE(button.isEnabled());
    dialog_.SetProgress(1);
    // Frame 2 of 2 hides the dialog, so the next click is the first to count.
    dialog_.SetProgress(2);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ShowDlgTest, ProgressFromAnotherThreadIsCarriedOutOnTheWindowsThread) {
    dialog_.StartProgress(42);
    std::thread sender([this] {
        for (int position = 1; position <= 42; ++position) dialog_.PostProgress(position);
    });
    // After the join all 42 positions have been posted, yet this thread has run no events, so the
    // dialog must still be up.
    sender.join();
    EXPECT_TRUE(dialog_.isVisible());  // nothing happens before the event loop runs
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog_.isVisible(); }, 2000));
    EXPECT_TRUE(dialog_.OwnerTakesInput());
    EXPECT_EQ(dialog_.Position(), 42);
}

TEST_F(ShowDlgTest, CloseButtonAndEscapeDoNothing) {
    dialog_.StartProgress(3);
    // close() returns false when the dialog refuses the close event.
    EXPECT_FALSE(dialog_.close());
    QTest::keyClick(&dialog_, Qt::Key_Escape);
    QTest::qWait(20);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_FALSE(dialog_.OwnerTakesInput());
    EXPECT_EQ(dialog_.CurrentFace(), Face::Counted);
}

TEST_F(ShowDlgTest, WaitingFaceStaysOneTickPlusItsLingerAfterBusyClearsEarly) {
    QElapsedTimer clock;
    clock.start();
    dialog_.ShowWaiting([this] { return Busy(); });
    EXPECT_EQ(dialog_.Text(), "Data transmission");
    EXPECT_FALSE(dialog_.BarShown());
    EXPECT_FALSE(dialog_.OwnerTakesInput());
    // Busy clears before the first poll, but the dialog notices only at that poll and then starts
    // its linger. The time shown is therefore at least the sum of both.
    QTimer::singleShot(50, [this] { busy_ = false; });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog_.isVisible(); }, 3000));
    EXPECT_GE(clock.elapsed(), CShow_Dlg::kWaitingPollMs + CShow_Dlg::kWaitingLingerMs);
    EXPECT_TRUE(dialog_.OwnerTakesInput());
}

TEST_F(ShowDlgTest, SearchingFaceStaysItsLingerAfterTheSearchEnds) {
    // The search is over before the face shows, so only the linger keeps it up.
    busy_ = false;
    QElapsedTimer clock;
    clock.start();
    dialog_.ShowSearching([this] { return Busy(); });
    EXPECT_EQ(dialog_.Text(), "Device lookup");
    EXPECT_EQ(dialog_.windowTitle(), "Device lookup ");
    QTest::qWait(CShow_Dlg::kSearchingLingerMs / 2);
    EXPECT_TRUE(dialog_.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog_.isVisible(); }, 3000));
    EXPECT_GE(clock.elapsed(), CShow_Dlg::kSearchingLingerMs);
    EXPECT_TRUE(dialog_.OwnerTakesInput());
}

TEST_F(ShowDlgTest, SearchEndingDuringTheReadLeavesTheCountedFaceShowing) {
    busy_ = false;
    dialog_.ShowSearching([this] { return Busy(); });
    // The counted face takes over while the search's linger is still running; its end must not
    // hide the new face.
    dialog_.StartProgress(24);
    QTest::qWait(CShow_Dlg::kSearchingLingerMs + 200);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(dialog_.CurrentFace(), Face::Counted);
    EXPECT_FALSE(dialog_.OwnerTakesInput());
    for (int position = 1; position <= 24; ++position) dialog_.SetProgress(position);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_TRUE(dialog_.OwnerTakesInput());
}

TEST_F(ShowDlgTest, HideWaitingEndsEveryFaceAtOnce) {
    dialog_.ShowWaiting([this] { return Busy(); });
    // busy_ is still true: HideWaiting does not ask the callback.
    dialog_.HideWaiting();
    EXPECT_FALSE(dialog_.isVisible());
    dialog_.ShowSearching([this] { return Busy(); });
    dialog_.HideWaiting();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_TRUE(dialog_.OwnerTakesInput());
    EXPECT_EQ(dialog_.CurrentFace(), Face::Hidden);
}

TEST_F(ShowDlgTest, TextsFollowTheLanguageWhenAFaceIsShown) {
    TheModel().uiChinese = true;
    dialog_.ShowWaiting([this] { return Busy(); });
    EXPECT_EQ(dialog_.Text(), QString::fromUtf8("数据正在传输中"));
    EXPECT_EQ(dialog_.windowTitle(), QString::fromUtf8("数据传输"));
    dialog_.ShowSearching([this] { return Busy(); });
    EXPECT_EQ(dialog_.Text(), QString::fromUtf8("设备查找中"));
    EXPECT_EQ(dialog_.windowTitle(), QString::fromUtf8("设备查找中"));
    dialog_.StartProgress(2);
    EXPECT_EQ(dialog_.windowTitle(), QString::fromUtf8("数据传输"));
}

// Where the dialog's client area is centred on the owner's.
QPoint CentredOn(const QWidget& owner, const QWidget& dialog) {
    // Both sizes are halved as one difference: an owner 900x600 and a dialog 300x100 give an
    // offset of (300, 250) from the owner's client corner.
    return owner.mapToGlobal(QPoint(0, 0)) +
           QPoint((owner.width() - dialog.width()) / 2, (owner.height() - dialog.height()) / 2);
}

TEST_F(ShowDlgTest, CountedAndSearchingFacesAreCentredOnTheOwner) {
    dialog_.StartProgress(5);
    EXPECT_EQ(dialog_.geometry().topLeft(), CentredOn(owner_, dialog_)) << "the client area, not the frame";
    // Frame 5 of 5 hides the dialog, so the searching face is placed afresh.
    dialog_.SetProgress(5);
    dialog_.ShowSearching([this] { return Busy(); });
    EXPECT_EQ(dialog_.geometry().topLeft(), CentredOn(owner_, dialog_));
}

TEST_F(ShowDlgTest, AFaceShownBeforeItsOwnerFollowsTheOwnerToItsPlace) {
    // At start-up the search begins before the window manager has placed
    // the main window.
    QWidget owner;
    // A separate owner, because SetUp has already shown the fixture's.
    owner.resize(900, 600);
    CShow_Dlg dialog(&owner);
    dialog.ShowSearching([this] { return Busy(); });
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    owner.move(230, 140);  // where the window manager puts it
    EXPECT_EQ(dialog.geometry().topLeft(), CentredOn(owner, dialog));
    owner.move(40, 70);
    EXPECT_EQ(dialog.geometry().topLeft(), CentredOn(owner, dialog)) << "moved with its owner";
    busy_ = false;
    dialog.HideSearching();
    const QPoint left = dialog.pos();
    owner.move(300, 200);
    EXPECT_EQ(dialog.pos(), left) << "a hidden dialog stays where it was";
    // busy_ is false by now, but the face stays up at least until its first poll, and no events
    // run before the check.
    dialog.ShowWaiting([this] { return Busy(); });
    owner.move(20, 20);
    EXPECT_EQ(dialog.pos(), left) << "the waiting face is not moved";
    dialog.HideWaiting();
}

}  // namespace
}  // namespace t6::app
