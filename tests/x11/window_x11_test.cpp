// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and its progress dialog in a real X session.
#include "x11/real_window.h"

namespace t6::x11 {
namespace {

// A unit that never answers keeps the search going through every retry, so
// that its dialog shows long enough to be looked at.
class SearchDialogX11Test : public RealWindowTest {
protected:
    std::vector<std::string> UnitOptions() const override { return {"--never-answer"}; }
    bool WaitsForTheUnit() const override { return false; }
};

// At start-up the search dialog shows before the window manager has placed
// the main window; it ends up centred on the main window all the same.
TEST_F(SearchDialogX11Test, TheSearchDialogIsCentredOnTheMainWindow) {
    std::optional<QRect> main, dialog;  // as last seen together
    const bool centred = WaitFor(
        [&] {
            const std::optional<QRect> mainNow = WindowRect("^T6 Muti-Purpose Audio Processor");
            const std::optional<QRect> dialogNow = WindowRect("^Device lookup");
            if (!mainNow || !dialogNow) return false;
            main = mainNow;
            dialog = dialogNow;
            const QPoint offset = dialog->center() - main->center();
            return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
        },
        20s, 20ms);
    SaveScreen("search-dialog");
    ASSERT_TRUE(dialog) << "the search dialog was never seen beside the main window";
    EXPECT_TRUE(centred) << "main window " << main->x() << "," << main->y() << " " << main->width() << "x"
                         << main->height() << ", dialog " << dialog->x() << "," << dialog->y() << " " << dialog->width()
                         << "x" << dialog->height();
}

}  // namespace
}  // namespace t6::x11
