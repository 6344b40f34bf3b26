// SPDX-License-Identifier: GPL-3.0-or-later
// Undo, redo and A/B in a real X session: the edit menu chosen with the
// mouse, and Ctrl+Z right after a value was committed, wherever the focus
// went with it.
#include <QMenu>

#include "controls/BitmapSlider.h"
#include "controls/EQDlg.h"
#include "controls/NumEdit.h"
#include "pages/MusicDlg.h"
#include "x11/real_window.h"

namespace t6::x11 {
namespace {

constexpr int kMusicTab = 0;
constexpr int kLeft = 1;
constexpr int kWheelUp = 4;

class EditMenuX11Test : public RealWindowTest {
protected:
    // Opens the edit menu with a click on its button and clicks `action` in it.
    void ChooseFromEditMenu(QAction* action) {
        const int windows = VisibleWindows();
        Click(CentreOnScreen(Twin().EditButton()));
        ASSERT_TRUE(WaitFor([&] { return VisibleWindows() > windows; }, 10s)) << "the edit menu did not open";
        const std::optional<QRect> menu = PopupRect();
        ASSERT_TRUE(menu) << "the edit menu's window was not found";
        // The twin's menu lays its entries out as the real one does; its
        // texts differ, so the click stays near the entries' left end.
        QMenu& twinMenu = Twin().EditMenu();
        twinMenu.ensurePolished();
        twinMenu.adjustSize();
        const QRect entry = twinMenu.actionGeometry(action);
        ASSERT_FALSE(entry.isEmpty());
        Click(menu->topLeft() + QPoint(std::min(entry.center().x(), 30), entry.center().y()));
        ASSERT_TRUE(WaitFor([&] { return VisibleWindows() == windows; }, 10s)) << "the edit menu stayed open";
    }
    QAction* MenuEntry(int index) { return Twin().EditMenu().actions().at(index); }

    static bool IsMusicVolumeFrame(const Frame& f) {
        const int index = 2 - int(app::kMasterStrips[app::kMusicStrip].volumeIndex);
        return f.Command() == 1 && f.Index() == index;
    }
    static bool IsBandFrame(const Frame& f, int band) {
        return f.Command() == 3 && f.Index() == band && f.bytes.size() == 12;
    }
    // The band's gain code, once the frame for it carries `gain`.
    bool WaitForBandGain(std::size_t mark, int band, int gain, std::chrono::milliseconds timeout) {
        return WaitForFrame(
                   mark, [&](const Frame& f) { return IsBandFrame(f, band) && f.Payload(2) == gain; }, timeout)
            .has_value();
    }
    // The last gain sent for the band after `mark`, or -1.
    int LastBandGain(std::size_t mark, int band) const {
        int gain = -1;
        for (const Frame& f : FramesSince(mark))
            if (IsBandFrame(f, band)) gain = f.Payload(2);
        return gain;
    }
    controls::CEQDlg& FirstStrip() {
        return *dynamic_cast<pages::CMusicDlg&>(Twin().Page(kMusicTab)).Strips().Strip(0);
    }
};

// The edit menu's entries chosen with the mouse do what their keys do: the
// press on the menu's button is no drag that would hold every step back.
TEST_F(EditMenuX11Test, UndoRedoAndSwitchToBChosenWithTheMouseReachTheUnit) {
    // Entries: undo, redo, a separator, switch, copy A to B, copy B to A, ...
    QAction* undo = MenuEntry(0);
    QAction* redo = MenuEntry(1);
    QAction* switchAb = MenuEntry(3);
    auto muted = [](bool on) {
        return [on](const Frame& f) { return IsMusicVolumeFrame(f) && ((f.Payload(0) & 0x80) != 0) == on; };
    };

    std::size_t mark = Frames().size();
    Click(CentreOnScreen(Twin().Mute(app::kMusicStrip)));
    ASSERT_TRUE(WaitForFrame(mark, muted(true))) << "the mute button sent nothing";

    mark = Frames().size();
    ChooseFromEditMenu(undo);
    EXPECT_TRUE(WaitForFrame(mark, muted(false), 10s)) << "Undo from the menu did not take the mute back";
    mark = Frames().size();
    ChooseFromEditMenu(redo);
    EXPECT_TRUE(WaitForFrame(mark, muted(true), 10s)) << "Redo from the menu did not put the mute back";
    SaveScreen("edit-menu");
    // B still holds the state read from the unit: unmuted.
    mark = Frames().size();
    ChooseFromEditMenu(switchAb);
    EXPECT_TRUE(WaitForFrame(mark, muted(false), 10s)) << "Switch to B from the menu did not reach the unit";
}

// A committed value is one step that Ctrl+Z takes back although the focus
// stayed in (or moved into) the band strip's gain edit; a text typed and not
// committed is the edit's own to undo.
TEST_F(EditMenuX11Test, CtrlZRightAfterACommittedValueUndoesItWhereverTheFocusIs) {
    ShowTab(kMusicTab);
    controls::CEQDlg& strip = FirstStrip();
    const int band = strip.BandIndex();
    const int start = strip.Section()->Band()->gainCode;
    const std::size_t begin = Barrier();

    // Typed and committed with Enter: the edit keeps the focus.
    std::size_t mark = Frames().size();
    Click(CentreOnScreen(*strip.GainEdit()));
    Type("5");
    Key("Return");
    ASSERT_TRUE(WaitForFrame(mark, [&](const Frame& f) { return IsBandFrame(f, band); }))
        << "the typed gain was not sent";
    const int typed = LastBandGain(mark, band);
    ASSERT_NE(typed, start);
    mark = Frames().size();
    Key("ctrl+z");
    EXPECT_TRUE(WaitForBandGain(mark, band, start, 10s)) << "Ctrl+Z after Enter did not undo the typed gain";
    mark = Frames().size();
    Key("ctrl+shift+z");
    EXPECT_TRUE(WaitForBandGain(mark, band, typed, 10s)) << "Ctrl+Shift+Z did not redo it";
    mark = Frames().size();
    Key("ctrl+z");
    ASSERT_TRUE(WaitForBandGain(mark, band, start, 10s));

    // A wheel notch over the strip's slider moves the focus into the gain edit.
    mark = Frames().size();
    Click(CentreOnScreen(*strip.GainSlider()), kWheelUp);
    ASSERT_TRUE(WaitForFrame(mark, [&](const Frame& f) { return IsBandFrame(f, band) && f.Payload(2) != start; }))
        << "the wheel sent nothing";
    mark = Frames().size();
    Key("ctrl+z");
    EXPECT_TRUE(WaitForBandGain(mark, band, start, 10s)) << "Ctrl+Z after a wheel notch did not undo it";

    // A drag of the slider does the same.
    controls::CBitmapSlider& slider = *strip.GainSlider();
    const QPoint thumb(slider.width() / 2, slider.ThumbCentre());
    mark = Frames().size();
    MoveTo(OnScreen(slider, thumb));
    Press(kLeft);
    DragTo(OnScreen(slider, thumb), OnScreen(slider, thumb + QPoint(0, -40)), 4);
    Release(kLeft);
    ASSERT_TRUE(WaitForFrame(mark, [&](const Frame& f) { return IsBandFrame(f, band) && f.Payload(2) != start; }))
        << "the drag sent nothing";
    mark = WaitUntilIdle(mark);
    Key("ctrl+z");
    EXPECT_TRUE(WaitForBandGain(mark, band, start, 10s)) << "Ctrl+Z after a slider drag did not undo it";

    // Typed but not committed: Ctrl+Z takes the typing back in the edit, so
    // that Enter commits the old value and nothing is sent.
    mark = WaitUntilIdle(Frames().size());
    Click(CentreOnScreen(*strip.GainEdit()));
    Type("3");
    Key("ctrl+z");
    Key("Return");
    Barrier();
    EXPECT_EQ(LastBandGain(mark, band), -1) << "the window undid a step while the edit held its own text";
    EXPECT_EQ(LastBandGain(begin, band) == -1 ? start : LastBandGain(begin, band), start);
}

}  // namespace
}  // namespace t6::x11
