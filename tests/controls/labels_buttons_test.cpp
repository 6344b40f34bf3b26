// SPDX-License-Identifier: GPL-3.0-or-later
// Value labels, bitmap buttons, the English edit, the tab control and the
// meters as widgets.
#include <QApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/BitButton.h"
#include "controls/Bitmaps.h"
#include "controls/EnTabCtrl.h"
#include "controls/Edit_Static.h"
#include "controls/EnglishEdit.h"
#include "controls/MeterPanel.h"
#include "controls/Palette.h"
#include "controls/SLamp.h"

namespace t6::controls {
namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    // Qt merges and delays update requests, so pending events are run first; otherwise a repaint
    // that is still queued would be missed. The count is a running total, so tests compare two
    // readings.
    int Count() {
        QCoreApplication::processEvents();
        return count_;
    }

protected:
    // Returning false passes the event on, so the widget still paints as usual while being
    // counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count_;
        return false;
    }

private:
    int count_ = 0;
};

// ------------------------------------------------------------ value label ----

TEST(EditStaticTest, ShowsTheCodeByItsKind) {
    // An integer shows code * scale - offset, so code 0 with offset 7 gives -7. A distance shows
    // 0.034 m per code, so 10 gives 0.340m. OFF replaces the suffix as well as the number.
    const struct {
        DisplayKind kind;
        int min, max, scale, offset;
        double realStep, realOffset;
        const char* suffix;
        int code;
        const char* text;
    } cases[] = {
        {DisplayKind::Integer, 0, 14, 1, 7, 0, 0, "", 0, "-7"},
        {DisplayKind::Integer, 0, 14, 1, 7, 0, 0, "", 14, "7"},
        {DisplayKind::Integer, 0, 14, 1, 7, 0, 0, "dB", 14, "7dB"},  // no blank before the suffix
        {DisplayKind::Integer, 0, 84, 1, 0, 0, 0, "", 40, "40"},
        {DisplayKind::IntegerOrOff, 0, 30, 1, 0, 0, 0, "ms", 0, "OFF"},
        {DisplayKind::IntegerOrOff, 0, 30, 1, 0, 0, 0, "ms", 5, "5ms"},
        {DisplayKind::Distance, 0, 1000, 1, 0, 0, 0, "", 10, "0.340m"},
        {DisplayKind::Real, 0, 40, 1, 0, 0.5, 10.0, "dB", 25, "2.5dB"},
        {DisplayKind::XoverFreq, 0, 361, 1, 0, 0, 0, "Hz", 0, "OFF"},
    };
    for (const auto& c : cases) {
        CEdit_Static label;
        label.SetRange(c.min, c.max);
        label.SetFormat(1, c.scale, c.offset, QString::fromLatin1(c.suffix));
        // The Real row takes its own step and offset: 25 * 0.5 - 10 = 2.5.
        if (c.kind == DisplayKind::Real)
            label.SetRealFormat(1, c.realStep, c.realOffset, QString::fromLatin1(c.suffix));
        label.SetKind(c.kind);
        label.SetValue(c.code);
        EXPECT_EQ(label.Text(), QString::fromLatin1(c.text)) << static_cast<int>(c.kind) << " code " << c.code;
    }
}

// The two ends differ: 3 is raised to 10 in the stored code as well as in the text, but 25 is kept
// above the maximum of 20. Code() can therefore exceed the range.
TEST(EditStaticTest, CodesBelowTheMinimumAreRaisedAndAboveTheMaximumShown) {
    CEdit_Static label;
    label.SetRange(10, 20);
    label.SetFormat(1, 1, 0, {});
    label.SetKind(DisplayKind::Integer);
    label.SetValue(3);
    EXPECT_EQ(label.Code(), 10);
    EXPECT_EQ(label.Text(), QStringLiteral("10"));
    label.SetValue(25);
    EXPECT_EQ(label.Code(), 25);
    EXPECT_EQ(label.Text(), QStringLiteral("25"));
}

// ----------------------------------------------------------------- button ----

class MuteButtonTest : public testing::Test {
protected:
    void SetUp() override {
        // The first three bitmaps serve the unchecked button and the last three the checked one.
        // As each three are alike, a changed picture in these tests can come from the check but
        // not from the mouse.
        button.SetBitmaps(kBmpMasterMute, kBmpMasterMute, kBmpMasterMute, kBmpMasterMuteOn, kBmpMasterMuteOn,
                          kBmpMasterMuteOn);
        button.resize(30, 22);
    }
    CBitButton button{nullptr, 4000};
};

TEST_F(MuteButtonTest, CheckedShowsTheCheckedBitmapInEveryMouseState) {
    EXPECT_EQ(button.CurrentBitmap(), kBmpMasterMute);
    button.SetCheck(1);
    EXPECT_EQ(button.GetCheck(), 1);
    EXPECT_EQ(button.CurrentBitmap(), kBmpMasterMuteOn);
    // The enter event is sent by hand, so hovering does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.IsHover());
    EXPECT_EQ(button.CurrentBitmap(), kBmpMasterMuteOn);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button.IsPressedDown());
    EXPECT_EQ(button.CurrentBitmap(), kBmpMasterMuteOn);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.GetCheck(), 1) << "only the owner changes the checked state";
}

TEST_F(MuteButtonTest, SettingTheSameCheckAgainDoesNotRedraw) {
    button.show();
    PaintCounter paints(&button);
    (void)QTest::qWaitForWindowExposed(&button);
    // Showing the window may paint it more than once, so the tests count from here instead of
    // expecting a fixed number. The first SetCheck must raise the count, which proves that the
    // counter would notice a second repaint.
    const int before = paints.Count();
    button.SetCheck(1);
    const int afterFirst = paints.Count();
    EXPECT_GT(afterFirst, before);
    button.SetCheck(1);
    EXPECT_EQ(paints.Count(), afterFirst);
}

TEST_F(MuteButtonTest, AClickIsAnOrdinaryClickedSignal) {
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
}

// With no checked bitmaps given, the checked button falls back to the unchecked one.
// SetDisabledBitmaps takes the unchecked bitmap first and the checked one second, so disabling the
// button while it is checked gives kBmpButtonDown.
TEST(BitButtonTest, CheckedBitmapsDefaultToTheirUncheckedTwins) {
    CBitButton button;
    button.SetBitmaps(kBmpButton, kBmpButtonDown, kBmpButtonDown);
    button.SetCheck(1);
    EXPECT_EQ(button.CurrentBitmap(), kBmpButton);
    button.SetDisabledBitmaps(kBmpButton, kBmpButtonDown);
    button.setEnabled(false);
    EXPECT_EQ(button.CurrentBitmap(), kBmpButtonDown);
}

TEST(BitButtonTest, WithoutABitmapTheFaceIsTheButtonColour) {
    CBitButton button;
    button.resize(40, 20);
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 10), button.palette().color(QPalette::Button));
}

TEST(BitButtonTest, TheFaceIsStretchedToTheButton) {
    CBitButton button;
    button.SetBitmaps(kBmpButton, kBmpButton, kBmpButton);
    button.resize(120, 30);
    const QImage image = button.grab().toImage();
    // A grab is measured in device pixels, so this also confirms a scale of 1, on which the pixel
    // positions below depend.
    EXPECT_EQ(image.size(), QSize(120, 30));
    const QImage face = LoadBitmap(kBmpButton, 1.0);
    // The corners keep the artwork's pixels.
    EXPECT_EQ(image.pixel(3, 3), face.pixel(3, 3));
    // (116, 26) is 3 pixels in from the right and bottom edges, as (3, 3) is from the left and
    // top. It matches a pixel 56 columns and 6 rows nearer the origin, so the extra size goes
    // between the corners.
    EXPECT_EQ(image.pixel(116, 26), face.pixel(60, 20));
}

// ----------------------------------------------------------- English edit ----

TEST(EnglishEditTest, EveryTypedCharacterIsReportedAndChineseIsRefused) {
    CEnglishEdit edit(nullptr, 2605);
    QSignalSpy typed(&edit, &CEnglishEdit::typed);
    QTest::keyClicks(&edit, QStringLiteral("ab1"));
    EXPECT_EQ(typed.count(), 3);
    // Backspace counts as a typed character although it removes text, so the signal is not limited
    // to insertions.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(typed.count(), 4);
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));

    // Chinese can arrive in two ways, as the text of a key press and as a commit from an input
    // method. The second does not pass through the key handler, so each needs its own refusal.
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中"));
    QApplication::sendEvent(&edit, &chinese);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(&edit, &composed);
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
    EXPECT_EQ(typed.count(), 4);

    // Home puts the cursor before the "a", so Delete really changes the text; at the end of the
    // line it would do nothing and prove nothing. Both this and setText change the text without
    // typing, so counting text changes would be wrong.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    edit.setText(QStringLiteral("set by the page"));
    EXPECT_EQ(typed.count(), 4) << "Delete and texts from code are not typed characters";
}

TEST(EnglishEditTest, LightFieldWithBlackText) {
    CEnglishEdit edit;
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::black));
    // Disabled, it sinks into the page, its text still readable.
    const QPalette& p = edit.palette();
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Base), controls::colour::kFace);
    // The disabled text is held to a minimum contrast instead of a fixed colour, so the shade may
    // change as long as it stays at 3 to 1 or above.
    EXPECT_GE(controls::ContrastRatio(p.color(QPalette::Disabled, QPalette::Text),
                                      p.color(QPalette::Disabled, QPalette::Base)),
              3.0);
}

// ------------------------------------------------------------ tab control ----

class MainTabsTest : public testing::Test {
protected:
    void SetUp() override {
        // The look is a setting of the class, switched on before the control is created. A plain
        // member would already be constructed when SetUp runs, hence the pointer filled here.
        CEnTabCtrl::EnableCustomLook(true, 31);
        tabs = std::make_unique<CEnTabCtrl>(nullptr, 1028);
        QPalette system;
        // Fixed palette colours keep the desktop's theme out of the pixel checks. With the white
        // background and look 31 they are the inputs of the main window case in the colour tests,
        // so E5E5E5 and B2B2B2 apply here too.
        system.setColor(QPalette::Button, QColor(0xF0, 0xF0, 0xF0));
        system.setColor(QPalette::WindowText, Qt::black);
        tabs->setPalette(system);
        tabs->SetBkgndColor(Qt::white);
        EXPECT_TRUE(tabs->EnableDraw(2));
        for (const char* text :
             {"Music", "DEQ", "Mic", "Effect", "Main", "Center", "SUB", "Rear", "Surround", "System"})
            tabs->InsertItem(tabs->GetItemCount(), QString::fromLatin1(text));
        tabs->resize(700, 200);
    }
    // The setting outlives the control, so it is reset here; otherwise tabs created by later tests
    // would start with the custom look.
    void TearDown() override { CEnTabCtrl::EnableCustomLook(false, 0); }
    std::unique_ptr<CEnTabCtrl> tabs;
};

TEST_F(MainTabsTest, OnlyTheUsersChoiceIsReported) {
    QSignalSpy selected(tabs.get(), &CBaseTabCtrl::selectionChanged);
    // A selection made by code changes the tab silently. An owner can therefore set the tab from
    // its own data without getting its own change reported back.
    tabs->SetCurSel(9);
    EXPECT_EQ(selected.count(), 0);
    const auto items = tabs->ItemRects();
    // The position comes from ItemRects because tab widths depend on the font; 5 pixels in from
    // the corner is inside the tab.
    QTest::mouseClick(tabs.get(), Qt::LeftButton, {}, QPoint(items[6].left + 5, items[6].top + 5));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 6);
    EXPECT_EQ(tabs->GetCurSel(), 6);
    QTest::mouseClick(tabs.get(), Qt::LeftButton, {}, QPoint(items[6].left + 5, items[6].top + 5));
    EXPECT_EQ(selected.count(), 1) << "the selected tab again is no change";
}

// A refused mode returns false and leaves the earlier mode 2 in force.
TEST_F(MainTabsTest, ModesOutsideTheThreeAreRefused) {
    EXPECT_FALSE(tabs->EnableDraw(3));
    EXPECT_FALSE(tabs->EnableDraw(-1));
    EXPECT_EQ(tabs->DrawMode(), 2);
}

TEST_F(MainTabsTest, DrawsTheSelectedTabWhiteAndTheOthersGrey) {
    tabs->SetCurSel(9);
    const QImage image = tabs->grab().toImage();
    const auto items = tabs->ItemRects();
    // Just inside the top border: the gradient's first band. The selected
    // tab starts 2 pixels above the row.
    EXPECT_EQ(image.pixel(items[9].left + 4, items[9].top - 1), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(image.pixel(items[3].left + 4, items[3].top + 1), qRgb(0xE5, 0xE5, 0xE5));
    const int h = items[3].Height();
    // The gradient is painted in bands 2 pixels high, so the last row takes the colour of the band
    // it lies in, the largest even offset below h. For h = 19 or h = 20 that is 18.
    const int lastBand = (h - 1) / 2 * 2;
    // The bottom is exclusive, so bottom - 1 is the last row. The mask removes the alpha byte,
    // which GradientBand's result does not carry.
    EXPECT_EQ(image.pixel(items[3].left + 4, items[3].bottom - 1) & 0xFFFFFF,
              GradientBand(0xE5E5E5, 0xB2B2B2, lastBand, h));
    // The strip above the row is the background colour.
    EXPECT_EQ(image.pixel(300, 0), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(tabs->PageRect().top(), items[0].bottom + 2);
}

TEST(TabLookTest, ControlsMadeWithoutALookUseTheStyle) {
    CEnTabCtrl::EnableCustomLook(false, 0);
    CEnTabCtrl plain;
    plain.InsertItem(0, QStringLiteral("A"));
    EXPECT_EQ(plain.DrawMode(), 0);
    EXPECT_FALSE(plain.grab().isNull());
}

// ------------------------------------------------------------------ meter ----

TEST(LampTest, ReadingsLightSegmentsAndRepaintOnce) {
    CSLamp lamp;
    lamp.resize(14, 151);
    // A widget that is not yet shown gets its resize event late, so the segments are laid out by
    // hand before they are read.
    lamp.LayoutSegments();
    EXPECT_EQ(lamp.Segments()[0], (IntRect{0, 149, 14, 151}));
    // (116 - 110) / 6 = 1, so segments 0 and 1 light up. The same reading again must not request a
    // second repaint.
    lamp.SetLevel(116);
    EXPECT_EQ(lamp.RepaintRequests(), 1);
    lamp.SetLevel(116);
    EXPECT_EQ(lamp.RepaintRequests(), 1);
    EXPECT_TRUE(lamp.Shown()[1]);
    EXPECT_FALSE(lamp.Shown()[2]);

    const QImage image = lamp.grab().toImage();
    EXPECT_EQ(image.pixel(7, 150), qRgb(0x00, 0xB0, 0x50));  // segment 0
    EXPECT_EQ(image.pixel(7, 146), qRgb(0x84, 0x84, 0x84));  // the gap above it
    // Segment 2 covers rows 133 and 134, since 149 - 2 * 8 = 133. Unlit, it has the same grey as
    // the gaps and cannot be seen.
    EXPECT_EQ(image.pixel(7, 134), qRgb(0x84, 0x84, 0x84));  // segment 2, off

    lamp.SetLevel(200);
    // A limit reading below 200 lights the mark, so 100 turns it on. The clip segment covers rows
    // 21 and 22 and the limit segment 13 and 14, which is where the next two pixels are taken.
    lamp.SetLimit(100);
    const QImage full = lamp.grab().toImage();
    EXPECT_EQ(full.pixel(7, 22), qRgb(0xFF, 0xFF, 0x00));  // clip
    EXPECT_EQ(full.pixel(7, 14), qRgb(0xFF, 0xA5, 0x00));  // limit

    // Clearing puts out the level, clip and limit segments together.
    lamp.ClearLamp();
    for (bool on : lamp.Shown()) EXPECT_FALSE(on);
}

// The panel's meters and frame stand where the parent declared them, in
// the frame's coordinates, although the widget reaches beyond the frame.
TEST(MeterPanelTest, MetersAndFrameStandWhereTheParentDeclaredThem) {
    QWidget parent;
    parent.resize(400, 300);
    QPalette background = parent.palette();
    // Magenta does not occur in the panel, so any spot where the panel leaves its margin unpainted
    // shows clearly.
    background.setColor(QPalette::Window, Qt::magenta);
    parent.setPalette(background);
    parent.setAutoFillBackground(true);
    const QRect frame(50, 20, 300, 260);
    // Each group ends with the x of its first meter, the distance between meters and their number:
    // 70, 52 and 2 put meters at 70 and 70 + 52 = 122, and the second group adds one at 210. The
    // 40 is their top within the frame.
    CMeterPanel panel(&parent, frame, 40, {20, 200},
                      {{10, QStringLiteral("dB"), {{0, QStringLiteral("-45")}}, 70, 52, 2},
                       {150, QStringLiteral("dBv"), {}, 210, 58, 1}});
    ASSERT_EQ(panel.MeterCount(), 3);
    // Meter positions are relative to the panel, which starts outside the frame, so they are
    // mapped to the parent before being compared with frame coordinates.
    const auto at = [&](int i) { return panel.mapToParent(panel.Meter(i).geometry().topLeft()); };
    EXPECT_EQ(at(0), frame.topLeft() + QPoint(70, 40));
    EXPECT_EQ(at(1), frame.topLeft() + QPoint(122, 40));
    EXPECT_EQ(at(2), frame.topLeft() + QPoint(210, 40));

    const QImage image = parent.grab().toImage();
    EXPECT_EQ(image.pixel(frame.topLeft()), colour::kFrame.rgb());
    // QRect's bottomRight() is the last pixel inside, here (349, 279), so it falls on the border
    // itself and not beside it.
    EXPECT_EQ(image.pixel(frame.bottomRight()), colour::kFrame.rgb());
    EXPECT_EQ(image.pixel(frame.topLeft() + QPoint(1, 1)), colour::kEditBase.rgb());
    EXPECT_EQ(image.pixel(frame.topLeft() - QPoint(1, 1)), QColor(Qt::magenta).rgb()) << "the margin is the parent's";

    // A level of 200 first lights the 16 level segments and the clip mark on each meter, so that
    // clearing has something to put out.
    for (int i = 0; i < panel.MeterCount(); ++i) panel.Meter(i).SetLevel(200);
    panel.ClearMeters();
    for (int i = 0; i < panel.MeterCount(); ++i)
        for (bool on : panel.Meter(i).Shown()) EXPECT_FALSE(on) << i;
}

}  // namespace
}  // namespace t6::controls
