// SPDX-License-Identifier: GPL-3.0-or-later
// The real-window fixture: the program in an X server of its own (Xvfb with
// a small window manager, the xcb platform), driven with real X input through
// xdotool, against a virtual unit (t6sim on a pseudo-terminal) whose frame
// log the test reads.
//
// Where to click comes from a twin: the same main window built offscreen in
// the test process, on the same start values, so that a case names a control
// (the music page's graph, a band strip's edit) rather than a pixel.
//
// A case waits for states (a frame in the log, a window shown) with
// timeouts, never for a fixed time alone. To add one: ShowTab, then MoveTo /
// Press / DragTo / Release / Click / Type / Key on OnScreen(twin control,
// point), then WaitForFrame and Barrier to read what reached the unit.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/NodraDlg.h"
#include "support/scratch_folder.h"
#include "x11/x11_processes.h"

namespace t6::x11 {

// One frame the unit received, as its log shows it.
struct Frame {
    std::vector<std::uint8_t> bytes;

    int Command() const { return bytes.size() > 4 ? bytes[4] : -1; }
    int Index() const { return bytes.size() > 5 ? bytes[5] : -1; }
    // Payload byte i (after header, length, command and index); -1 past the end.
    int Payload(std::size_t i) const { return bytes.size() > 7 + i ? bytes[6 + i] : -1; }
    bool IsMeterPoll() const { return Command() == 12 || Command() == 24; }
};
std::ostream& operator<<(std::ostream& os, const Frame& frame);

// The frames to the unit in a t6sim log, oldest first.
std::vector<Frame> FramesToUnit(const std::filesystem::path& log);

// Xvfb on a display number of its own choosing, and openbox on it.
class XServer {
public:
    // Empty when both run; else what went wrong.
    std::string Start(const std::filesystem::path& folder);
    // The environment of a client of this server.
    std::vector<std::string> Env() const { return {"DISPLAY=" + display_}; }
    // Runs an X client (xdotool, xwininfo, ...) on this server.
    RunResult Client(const std::vector<std::string>& argv) const { return Run(argv, Env()); }
    const std::string& Display() const { return display_; }
    // The window manager first, then the server.
    void Stop() {
        wm_.reset();
        xvfb_.reset();
    }

private:
    std::string display_;
    std::unique_ptr<ChildProcess> xvfb_;
    std::unique_ptr<ChildProcess> wm_;
};

class RealWindowTest : public ::testing::Test {
protected:
    // What the virtual unit is told besides its log (t6sim options).
    virtual std::vector<std::string> UnitOptions() const { return {"--still-meters"}; }
    // Whether SetUp waits until the program has read the unit and is idle.
    virtual bool WaitsForTheUnit() const { return true; }
    // Arguments of the program after "--port <the unit>".
    virtual std::vector<std::string> ProgramArguments() const { return {}; }
    // Whether the unit is there when the program starts; else the program
    // is started on LinkPath(), where nothing is until StartUnit.
    virtual bool StartsWithTheUnit() const { return true; }

    void SetUp() override;
    void TearDown() override;

    // --- where things are ---------------------------------------------------
    app::CNodraDlg& Twin() { return *twin_; }
    // A point of a twin's control, in screen coordinates of the real window.
    QPoint OnScreen(const QWidget& twinControl, QPoint local) const;
    QPoint CentreOnScreen(const QWidget& twinControl) const;
    // Clicks the tab in the real window and shows the same page in the twin.
    void ShowTab(int tab);
    // The client rectangle of a visible window of the program whose title
    // matches `titlePattern` (an extended regular expression).
    std::optional<QRect> WindowRect(const std::string& titlePattern) const;
    // How many of the program's windows are mapped (the main window, a
    // dialog, an open list's popup).
    int VisibleWindows() const;
    // The rectangle of a mapped window of the program other than the main
    // window (an open menu or list popup, a dialog).
    std::optional<QRect> PopupRect() const;
    // Saves the screen as <T6_X11_SHOTS>/<name>.xwd when that is set.
    void SaveScreen(const std::string& name) const;

    // --- real input ------------------------------------------------------------
    void MoveTo(QPoint screen);
    void Press(int button);  // 1 left, 3 right
    void Release(int button);
    // Moves from where the pointer is to `to` in `steps` even steps.
    void DragTo(QPoint from, QPoint to, int steps = 8);
    void Click(QPoint screen, int button = 1);
    void Type(const std::string& text);
    void Key(const std::string& keysym);

    // --- the unit ----------------------------------------------------------------
    // Starts t6sim with UnitOptions() and `extra`; its line also appears at LinkPath().
    void StartUnit(const std::vector<std::string>& extra = {});
    std::filesystem::path LinkPath() const { return folder_->Path("unit-link"); }
    // Activates the main window and notes where its client area is.
    void ActivateMainWindow();

    // --- what reached the unit -------------------------------------------------
    std::vector<Frame> Frames() const { return FramesToUnit(unitLog_); }
    // The frames after the first `mark` of them.
    std::vector<Frame> FramesSince(std::size_t mark) const;
    // Waits for a frame after `mark` that `match` accepts; the frame.
    std::optional<Frame> WaitForFrame(std::size_t mark, const std::function<bool(const Frame&)>& match,
                                      std::chrono::milliseconds timeout = 20s) const;
    // Waits until the link polls the meters after `mark`: every change the
    // window made before has been sent. The mark after that poll.
    std::size_t WaitUntilIdle(std::size_t mark, std::chrono::milliseconds timeout = 20s) const;
    // A point in the input stream: the effect mute is toggled and its frame
    // awaited, so that everything the window did with the input before it
    // has reached the unit. The mark after the barrier's own frames.
    std::size_t Barrier();

    std::unique_ptr<test::ScratchFolder> folder_;
    XServer x_;
    std::unique_ptr<ChildProcess> unit_;
    std::unique_ptr<ChildProcess> program_;
    std::filesystem::path unitLog_;
    std::string unitPty_;
    std::string windowId_;
    QPoint clientOrigin_;
    std::unique_ptr<app::CNodraDlg> twin_;
    bool effectMuted_ = false;

    // The id of a visible window of the program whose title matches; empty when none.
    std::string FindWindow(const std::string& titlePattern) const;
    std::optional<QRect> RectOf(const std::string& windowId) const;

private:
    void StartTwin();
    void WaitForTheUnit();
};

}  // namespace t6::x11
