// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder's boundaries under real event sequences: a drag of any length
// is one step, typing commits on Enter or on leaving the edit, a popup that
// takes the grab mid-drag still ends the step, undo and redo put back the
// bytes and never the passwords, a read from the unit starts anew.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <cstring>

#include "app/EditRecorder.h"
#include "app_test_support.h"

namespace t6::app::test {
namespace {

// A control that writes echo A's volume while dragged, as a slider does.
class DragPad : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) TheModel().image.echoA.volume = std::uint8_t(event->position().y());
    }
};

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartModelAfresh();
        auto* layout = new QVBoxLayout(&window_);
        pad_ = new DragPad(&window_);
        pad_->setFixedSize(100, 200);
        edit_ = new QLineEdit(&window_);
        layout->addWidget(pad_);
        layout->addWidget(edit_);
        QObject::connect(edit_, &QLineEdit::editingFinished,
                         [this] { TheModel().image.echoB.repeat = std::uint8_t(edit_->text().toInt()); });
        recorder_ = std::make_unique<CEditRecorder>(
            &window_, CEditRecorder::Hooks{[this] { return tab_; },
                                           [](const EditStep&) { return std::string("step"); },
                                           [this](const EditStep& step) { restoredTabs_.push_back(step.tab); },
                                           {}});
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    void Drag(int moves) {
        QTest::mousePress(pad_, Qt::LeftButton, {}, QPoint(50, 10));
        for (int i = 0; i < moves; ++i) QTest::mouseMove(pad_, QPoint(50, 10 + i * 3));
        QTest::mouseRelease(pad_, Qt::LeftButton, {}, QPoint(50, 10 + moves * 3));
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }

    QWidget window_;
    DragPad* pad_ = nullptr;
    QLineEdit* edit_ = nullptr;
    std::unique_ptr<CEditRecorder> recorder_;
    int tab_ = 3;
    std::vector<int> restoredTabs_;
};

TEST_F(RecorderTest, ADragOfFiftyMovesIsOneStepAndUndoRedoGiveTheBytesBack) {
    const ParamImage before = TheModel().image;
    Drag(50);
    const ParamImage after = TheModel().image;
    ASSERT_NE(before.echoA.volume, after.echoA.volume);
    EXPECT_EQ(recorder_->History().UndoCount(), 1u);

    tab_ = 7;  // undo from another tab goes back to the step's tab
    ASSERT_TRUE(recorder_->Undo());
    EXPECT_EQ(std::memcmp(&TheModel().image, &before, sizeof before), 0);
    ASSERT_EQ(restoredTabs_.size(), 1u);
    EXPECT_EQ(restoredTabs_[0], 3);
    ASSERT_TRUE(recorder_->Redo());
    EXPECT_EQ(std::memcmp(&TheModel().image, &after, sizeof after), 0);
    EXPECT_FALSE(recorder_->CanRedo());
}

TEST_F(RecorderTest, ATypedValueIsOneStepWhetherEnterOrLeavingCommitsIt) {
    edit_->setFocus();
    QTest::keyClicks(edit_, "42");
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder_->History().UndoCount(), 0u) << "typing alone changed nothing yet";
    QTest::keyClick(edit_, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(TheModel().image.echoB.repeat, 42);
    EXPECT_EQ(recorder_->History().UndoCount(), 1u);

    edit_->setText("17");
    pad_->setFocus();  // leaving the edit commits
    QCoreApplication::processEvents();
    EXPECT_EQ(TheModel().image.echoB.repeat, 17);
    EXPECT_EQ(recorder_->History().UndoCount(), 2u);
    recorder_->Undo();
    EXPECT_EQ(TheModel().image.echoB.repeat, 42);
}

TEST_F(RecorderTest, APopupTakingTheGrabMidDragEndsTheStep) {
    QTest::mousePress(pad_, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(pad_, QPoint(50, 60));
    EXPECT_TRUE(recorder_->Dragging());
    // A popup takes the grab and the release goes to it, not to our window.
    QMenu popup;
    popup.addAction("x");
    popup.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isVisible(); }, 1000));
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(1, 1));
    popup.close();
    QApplication::postEvent(&window_, new QEvent(QEvent::WindowActivate));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder_->History().UndoCount() == 1; }, 1000));
    EXPECT_FALSE(recorder_->Dragging());
}

TEST_F(RecorderTest, PasswordsAndSentCopiesNeverChangeByUndo) {
    Drag(5);
    Model& model = TheModel();
    std::memcpy(model.system.systemPassword.data(), "654321", 6);
    const ParamImage sent = model.sentImage;
    recorder_->Undo();
    EXPECT_EQ(std::string(model.system.systemPassword.data(), 6), "654321");
    EXPECT_EQ(std::memcmp(&model.sentImage, &sent, sizeof sent), 0);
}

TEST_F(RecorderTest, AReadFromTheUnitStartsANewHistoryAndIsNoStep) {
    Drag(5);
    ASSERT_TRUE(recorder_->CanUndo());
    TheModel().image.reverb.volume = 99;  // the unit's image arrived
    recorder_->StartNewHistory();
    EXPECT_FALSE(recorder_->CanUndo());
    Drag(3);
    recorder_->Undo();
    EXPECT_EQ(TheModel().image.reverb.volume, 99);
}

}  // namespace
}  // namespace t6::app::test
