// SPDX-License-Identifier: GPL-3.0-or-later
// The numeric edit as a widget: typing, committing on focus loss, keys,
// wheel and the synchronous `edited`.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "controls/BitmapSlider.h"
#include "controls/NumEdit.h"
#include "support/window_sequences.h"

namespace t6::controls {
namespace {

constexpr int kId = 1022;

// One setup of the edit, handed whole to Configure. The shown value follows from type, step and
// offset, while min and max bound the code and not the shown number.
struct EditSetup {
    NumEditType type;
    int min, max;
    double step, offset;
    const char* unit;
};

// A linear edit shows code * step - offset: code 0 shows -24.0, code 120 shows 0.0 and code 180
// shows 180 * 0.2 - 24 = 12.0.
const EditSetup kGain{NumEditType::Linear, 0, 180, 0.2, 24.0, ""};
// The same scale with the lower bound at code 60, shown as -12.0. A minimum other than 0 tells a
// limit to min apart from a limit to zero.
const EditSetup kGainNarrow{NumEditType::Linear, 60, 180, 0.2, 24.0, ""};
// Step and offset are 0 here because the text comes from the type: code 0 shows 19.7Hz, 204 shows
// 1000Hz and 361 shows 20600Hz.
const EditSetup kFreq{NumEditType::EqFreq, 0, 361, 0, 0, "Hz"};
const EditSetup kQ{NumEditType::Q, 0, 100, 0, 0, ""};

// The edit has no parent and is never shown, so the helpers send focus and wheel events straight
// to it instead of relying on a window system.
class NumEditTest : public testing::Test {
protected:
    void Configure(const EditSetup& s, int code) {
        // Range first: a type change rewrites the code the edit holds.
        edit.SetRange(s.min, s.max);
        edit.SetStep(s.step);
        edit.SetOffset(s.offset);
        edit.SetType(s.type, QString::fromLatin1(s.unit));
        // The code goes last: SetRange puts it at min, and SetCode drops a code outside the range
        // in force.
        edit.SetCode(code);
    }
    // Clears first so that the keys replace the old text, then sends real key events, which pass
    // the edit's own key handling as setText would not.
    void Type(const QString& text) {
        edit.clear();
        QTest::keyClicks(&edit, text);
    }
    void LeaveField() {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
    }
    // The delta is an angle in eighths of a degree, so 120 is one notch of a common wheel and 60
    // is half of one.
    void Wheel(int delta) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&edit, &wheel);
    }

    CNumEdit edit{nullptr, kId};
    // Declared after the edit because it connects to it on construction. It counts each `edited`
    // from then on, so a test that needs a fresh count clears it.
    QSignalSpy changed{&edit, &CNumEdit::edited};
};

// Typed -3.1 lies between code 104 (-3.2) and code 105 (-3.0) and ends at 104, with the text
// rewritten to match. Values beyond the range go to the nearest bound: -20 on the narrow range
// gives code 60, not code 20.
TEST_F(NumEditTest, TypedValuesAreLimitedRewrittenAndReported) {
    const struct {
        EditSetup setup;
        const char* typed;
        int code;
        const char* text;
    } cases[] = {
        {kGain, "-3.1", 104, "-3.2"},      {kGain, "20", 180, "12.0"},     {kGain, "-40", 0, "-24.0"},
        {kGainNarrow, "-20", 60, "-12.0"}, {kFreq, "1000", 204, "1000Hz"}, {kFreq, "5", 0, "19.7Hz"},
        {kFreq, "99999", 361, "20600Hz"},  {kQ, "0.7", 10, "0.710"},       {kQ, "500", 100, "128.000"},
    };
    for (const auto& c : cases) {
        // Starts one above the minimum, a code that no case expects, so a commit that did nothing
        // cannot pass, not even where the result is min itself.
        Configure(c.setup, c.setup.min + 1);
        changed.clear();
        Type(QString::fromLatin1(c.typed));
        LeaveField();
        // Sent, not posted: the handler has run when the focus change returns.
        ASSERT_EQ(changed.count(), 1) << c.typed;
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(edit.GetCode(), c.code) << c.typed;
    }
}

TEST_F(NumEditTest, LeavingAnUntouchedFieldReportsNothing) {
    Configure(kGain, 150);
    LeaveField();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(edit.GetCode(), 150);
    EXPECT_EQ(edit.text(), QStringLiteral("6.0"));
}

// GetCode reads typed text and keeps the result: after 40, which is above the maximum of 12.0, it
// returns 104 from the earlier read and not the 150 set at first. Leaving the field would limit
// the value instead.
TEST_F(NumEditTest, GetCodeReadsATypedValueWithoutReporting) {
    Configure(kGain, 150);
    Type(QStringLiteral("-3.1"));
    EXPECT_EQ(edit.GetCode(), 104);
    Type(QStringLiteral("40"));  // out of range: the code stays
    EXPECT_EQ(edit.GetCode(), 104);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(NumEditTest, SetCodeIgnoresCodesOutsideTheRange) {
    Configure(kGainNarrow, 120);
    edit.SetCode(20);
    EXPECT_EQ(edit.GetCode(), 120);
    EXPECT_EQ(edit.text(), QStringLiteral("0.0"));
    // The bounds are the same as before, yet the code drops from 120 to 60 while the text still
    // shows 120's 0.0. GetCode therefore answers from the held code when nothing was typed.
    edit.SetRange(60, 180);
    EXPECT_EQ(edit.GetCode(), 60) << "SetRange puts the code at min";
    EXPECT_EQ(edit.text(), QStringLiteral("0.0")) << "without rewriting the text";
}

TEST_F(NumEditTest, LettersAndChineseNeverAppear) {
    Configure(kFreq, 204);
    Type(QStringLiteral("1a2b.5x"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    // Key 0 with a text stands for a character without a key code of its own. The input method's
    // commit string below arrives by another event, so both ways in are tried.
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中"));
    QApplication::sendEvent(&edit, &chinese);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("五百"));
    QApplication::sendEvent(&edit, &composed);
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    // The edit must still take editing keys after refusing the others, even where that leaves an
    // unfinished number such as "12.".
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("12."));
}

// Pasted text (Ctrl+V, the edit's menu, the X selection under the middle
// button) does not come as typed keys; letters must not come in that way
// either, while the unit's own letters can still be deleted.
TEST_F(NumEditTest, PastedLettersNeverAppear) {
    Configure(kFreq, 200);
    const QString before = edit.text();
    ASSERT_TRUE(before.endsWith(QStringLiteral("Hz")));
    // A paste is taken whole or not at all: "12k" must leave the old text and not insert its "12".
    const struct {
        const char* pasted;
        bool taken;
    } cases[] = {{"abc", false}, {"12k", false}, {"OFF", false}, {"250", true}, {"-1.5", true}};
    for (const auto& c : cases) {
        // Each round starts from the full text, all selected, so a paste that is taken replaces
        // everything and one that is refused must leave the text with its unit.
        edit.setText(before);
        edit.selectAll();
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        edit.paste();  // what the menu, Ctrl+V and the middle button do
        EXPECT_EQ(edit.text(), c.taken ? QString::fromLatin1(c.pasted) : before) << c.pasted;
    }
    edit.setText(before);
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), before.chopped(1)) << "the unit's letters may be deleted";
}

TEST_F(NumEditTest, ArrowKeysStepTheCodeWithinTheRange) {
    Configure(kGain, 179);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.GetCode(), 180);
    EXPECT_EQ(edit.text(), QStringLiteral("12.0"));
    EXPECT_EQ(changed.count(), 1);
    QTest::keyClick(&edit, Qt::Key_Up);  // at the maximum: nothing changes, nothing is sent
    EXPECT_EQ(edit.GetCode(), 180);
    EXPECT_EQ(changed.count(), 1);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.GetCode(), 179);
    EXPECT_EQ(changed.count(), 2);
    // With Control held the arrow is no step, although code 179 has room below it.
    QTest::keyClick(&edit, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(edit.GetCode(), 179);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(NumEditTest, WheelNotchesStepAndEveryMessageReports) {
    Configure(kQ, 99);
    // Half a notch moves nothing but is kept, so the second 60 completes the notch and steps from
    // 99 to 100.
    Wheel(60);
    EXPECT_EQ(edit.GetCode(), 99);
    Wheel(60);
    EXPECT_EQ(edit.GetCode(), 100);
    Wheel(120);  // at the maximum: reported, unchanged
    EXPECT_EQ(edit.GetCode(), 100);
    EXPECT_EQ(edit.text(), QStringLiteral("128.000"));
    // Three wheel messages give three reports, though the code moved only once: the half notch and
    // the one at the maximum count too.
    EXPECT_EQ(changed.count(), 3);
    Wheel(-120);
    EXPECT_EQ(edit.GetCode(), 99);
}

TEST_F(NumEditTest, EnterCommitsAndPutsTheCaretAtTheStart) {
    Configure(kGain, 120);
    // 3 becomes code (3 + 24) / 0.2 = 135, committed by the key alone without any loss of focus.
    Type(QStringLiteral("3"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edit.text(), QStringLiteral("3.0"));
    EXPECT_EQ(edit.GetCode(), 135);
    EXPECT_EQ(edit.cursorPosition(), 0);
}

// Nothing was typed and the button is still down when the count is checked, so the press itself
// reports, even without a change.
TEST_F(NumEditTest, APressReportsBeforeTheEditHandlesIt) {
    Configure(kGain, 120);
    QTest::mousePress(&edit, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(changed.count(), 1);
    QTest::mouseRelease(&edit, Qt::LeftButton, {}, QPoint(3, 3));
}

TEST_F(NumEditTest, TheLinkedSliderShowsItsFocusLookWhileTheEditHasFocus) {
    CBitmapSlider slider;
    Configure(kGain, 120);
    edit.SetLinkedSlider(&slider);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &in);
    EXPECT_TRUE(slider.FocusLook());
    EXPECT_EQ(edit.selectedText(), edit.text());
    LeaveField();
    EXPECT_FALSE(slider.FocusLook());
    // The slider is local and dies before the fixture's edit, so the link is cut first and the
    // edit keeps no pointer to it.
    edit.SetLinkedSlider(nullptr);
}

TEST_F(NumEditTest, GainingTheFocusSelectsTheTextUnlessReadOnly) {
    Configure(kGain, 120);
    for (bool readOnly : {false, true}) {
        edit.setReadOnly(readOnly);
        // Removes any selection left by the round before, so what is seen after the focus event
        // was made by that event.
        edit.deselect();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &in);
        EXPECT_EQ(edit.hasSelectedText(), !readOnly) << "read-only " << readOnly;
        LeaveField();
    }
}

TEST_F(NumEditTest, AHandlerMayReadTheCodeWhileTheEditCommits) {
    Configure(kGain, 120);
    int seen = -1;
    // The handler runs inside LeaveField, in the middle of the commit. Its GetCode must already
    // give 104, not the 120 held before typing.
    QObject::connect(&edit, &CNumEdit::edited, &edit, [&] { seen = edit.GetCode(); });
    Type(QStringLiteral("-3.1"));
    LeaveField();
    EXPECT_EQ(seen, 104);
}

}  // namespace
}  // namespace t6::controls

namespace t6::controls {
namespace {

// The frequency edit of a band strip beside another control that has the
// focus, in an active window: the focus arrives by the mouse, through the
// application as a window system delivers the press.
class NumEditFocusTest : public testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 60);
        other.setGeometry(0, 0, 80, 20);
        edit.setGeometry(100, 0, 60, 20);
        edit.SetType(NumEditType::EqFreq, QString());
        edit.SetRange(0, 361);
        // After SetRange, which would otherwise leave the code at 0.
        edit.SetCode(108);
        ASSERT_TRUE(test::ShowActive(window));
        // The focus starts elsewhere, so that in the tests it is the click or setFocus that brings
        // it to the edit.
        other.setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(other.hasFocus());
    }
    // Between the first characters of the text, where a press puts the caret.
    QPoint InText() const {
        return QPoint(edit.fontMetrics().horizontalAdvance(QLatin1Char('1')) + 4, edit.height() / 2);
    }

    // Declared first and so destroyed last: the two children are members, and they must leave
    // their parent before it would delete them itself.
    QWidget window;
    QLineEdit other{&window};
    CNumEdit edit{&window, 1023};
};

TEST_F(NumEditFocusTest, AClickThatGivesTheFocusSelectsTheWholeTextSoTypingReplacesIt) {
    const QString before = edit.text();
    QTest::mouseClick(&edit, Qt::LeftButton, {}, InText());
    ASSERT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.selectedText(), before);
    QTest::keyClicks(&edit, QStringLiteral("1000"));
    QTest::keyClick(&edit, Qt::Key_Return);
    // The unit is empty in this fixture, so the text is a bare 1000. Without the selection the
    // digits would have been inserted into the old text.
    EXPECT_EQ(edit.text(), QStringLiteral("1000"));
}

TEST_F(NumEditFocusTest, AHandThatTremblesBetweenTheFocusingPressAndItsReleaseKeepsTheSelection) {
    QTest::mousePress(&edit, Qt::LeftButton, {}, InText());
    ASSERT_TRUE(edit.hasFocus());
    // A move between press and release normally drags out a new selection in a line edit, which
    // here would replace the whole-text one.
    QTest::mouseMove(&edit, InText() + QPoint(9, 0));
    QTest::mouseRelease(&edit, Qt::LeftButton, {}, InText() + QPoint(9, 0));
    EXPECT_EQ(edit.selectedText(), edit.text());
}

TEST_F(NumEditFocusTest, AClickIntoTheFocusedEditPlacesTheCaret) {
    QTest::mouseClick(&edit, Qt::LeftButton, {}, InText());
    ASSERT_EQ(edit.selectedText(), edit.text());
    QTest::mouseClick(&edit, Qt::LeftButton, {}, InText());
    EXPECT_FALSE(edit.hasSelectedText());
    // Strictly inside the text: the caret follows the point of the click and does not jump to
    // either end.
    EXPECT_GT(edit.cursorPosition(), 0);
    EXPECT_LT(edit.cursorPosition(), edit.text().size());
}

TEST_F(NumEditFocusTest, FocusByTheKeyboardSelectsTheWholeText) {
    edit.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit.selectedText(), edit.text());
}

}  // namespace
}  // namespace t6::controls
