// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ graph's menu in a real X session: a right click on the empty plot
// opens it, and it never takes a drag from the right button.
#include <QApplication>
#include <QMouseEvent>

#include "pages/MusicDlg.h"
#include "x11/real_window.h"

namespace t6::x11 {
namespace {

constexpr int kMusicTab = 0;
constexpr int kRight = 3;

class GraphMenuX11Test : public RealWindowTest {
protected:
    controls::CFStatic& Graph() { return dynamic_cast<pages::CMusicDlg&>(Twin().Page(kMusicTab)).Graph(); }
    // A point of the plot far below every marker.
    QPoint EmptyPlot() {
        const Rect& plot = Graph().PlotRect();
        return {plot.left + plot.Width() / 3, plot.bottom - 8};
    }
    // The menu's first entry opens the import's file dialog, whose title
    // shows that the menu was there.
    bool ImportDialogOpensFromTheMenu() {
        Key("Down");
        Key("Return");
        return WaitFor([&] { return WindowRect("^Import EQ$").has_value(); }, 5s);
    }
    void CloseImportDialog() {
        Key("Escape");
        ASSERT_TRUE(WaitFor([&] { return !WindowRect("^Import EQ$").has_value(); }, 20s));
    }
};

TEST_F(GraphMenuX11Test, ARightClickOnTheEmptyPlotOpensTheMenuAndARightDragOnAMarkerDoesNot) {
    ShowTab(kMusicTab);
    const QPoint empty = OnScreen(Graph(), EmptyPlot());
    MoveTo(empty + QPoint(0, 1));
    MoveTo(empty);
    Press(kRight);
    Release(kRight);
    ASSERT_TRUE(ImportDialogOpensFromTheMenu()) << "no menu after a right click on the empty plot";
    CloseImportDialog();

    // A right drag on a band marker stays a Q drag: a frame for the band,
    // and no menu at its release.
    constexpr int kBand = 6;
    const Point centre = Graph().ShownSet()->GetAt(kBand)->Marker().Center();
    const QPoint marker = OnScreen(Graph(), QPoint(centre.x, centre.y));
    const std::size_t mark = Barrier();
    MoveTo(marker + QPoint(0, 1));
    MoveTo(marker);
    Press(kRight);
    DragTo(marker, marker + QPoint(40, 0));
    Release(kRight);
    EXPECT_TRUE(WaitForFrame(mark, [](const Frame& f) { return f.Command() == 3 && f.Index() == kBand; }))
        << "the right drag sent no Q";
    EXPECT_FALSE(ImportDialogOpensFromTheMenu()) << "a menu opened at the end of a Q drag";
    if (WindowRect("^Import EQ$")) CloseImportDialog();

    // A right press on the empty plot that moves before its release is no click.
    MoveTo(empty);
    Press(kRight);
    DragTo(empty, empty + QPoint(60, 0), 4);
    Release(kRight);
    EXPECT_FALSE(ImportDialogOpensFromTheMenu()) << "a menu opened after a right drag on the plot";
}

}  // namespace
}  // namespace t6::x11
