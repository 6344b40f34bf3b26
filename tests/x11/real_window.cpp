// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11/real_window.h"

#include <unistd.h>

#include <QApplication>

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>

#include "app/LanguageTexts.h"
#include "app/WindowMath.h"
#include "app/app_test_support.h"

namespace t6::x11 {

namespace {

// The screen is larger than the window with room around it: no small-screen
// adaptation, and the window manager has somewhere to place the dialogs.
constexpr const char* kScreen = "1600x1000x24";
// Must agree with kScreen above: the twin is told this size so that it lays itself out as the
// program does on the X screen, though the twin draws offscreen.
const QSize kScreenSize(1600, 1000);
constexpr auto kStartTimeout = 30s;
// The title of the main window, in the English build.
const std::string kMainTitle = "^T6 Muti-Purpose Audio Processor";

// The cast to int matters, since a std::uint8_t would be streamed as a character. The value 0x0A
// gives "0A".
std::string Hex(std::uint8_t b) {
    std::ostringstream out;
    out << std::uppercase << std::hex << std::setw(2) << std::setfill('0') << int(b);
    return out.str();
}

// "Absolute upper-left X:  123" and the like, from xwininfo.
std::optional<int> Field(const std::string& text, const std::string& name) {
    // atoi skips the blanks after the name and stops at the first character that is no digit. A
    // missing name gives nullopt, but a name with no number behind it gives 0.
    const auto at = text.find(name);
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(text.c_str() + at + name.size());
}

// A file that can't be opened gives an empty text, so failure messages can use this without a
// check.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Frame& frame) {
    for (std::size_t i = 0; i < frame.bytes.size(); ++i) os << (i ? " " : "") << Hex(frame.bytes[i]);
    return os;
}

// Reads the whole log again on each call. A frame keeps its index while the log only grows, which
// is what lets the tests use a frame count as a mark.
std::vector<Frame> FramesToUnit(const std::filesystem::path& log) {
    std::vector<Frame> frames;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        // "<time> -> FF 55 ..." (to the unit) or "<time> <- ..." (its answers).
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        // The 4 steps over " -> " itself. Reading stops at the first token that is not two hex
        // digits, so anything after the bytes is ignored.
        std::istringstream tokens(line.substr(arrow + 4));
        Frame frame;
        std::string token;
        while (tokens >> token && token.size() == 2 && std::isxdigit(token[0]) && std::isxdigit(token[1]))
            frame.bytes.push_back(std::uint8_t(std::stoi(token, nullptr, 16)));
        // A line still being written ends early; its frame is read next time.
        if (frame.bytes.size() >= 7 && in.good()) frames.push_back(std::move(frame));
    }
    return frames;
}

// ------------------------------------------------------------ X server ----

std::string XServer::Start(const std::filesystem::path& folder) {
    // Looked up first so that a missing tool is reported by name instead of as a timeout later.
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo"}) {
        if (!OnPath(tool))
            return std::string(tool) +
                   " is not installed: scripts/install-deps.sh installs what the real-window tests need";
    }
    // Xvfb picks a free display itself and writes its number to descriptor 3.
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    SpawnOptions xvfb;
    xvfb.argv = {"Xvfb", "-displayfd", "3", "-screen", "0", kScreen, "-nolisten", "tcp", "-noreset"};
    xvfb.output = folder / "xvfb.log";
    xvfb.passFd = fds[1];
    std::string error;
    // The parent's copy of the write end is closed right after the spawn: only then does read()
    // report the end of the pipe if Xvfb exits without writing a number.
    xvfb_ = ChildProcess::Spawn(xvfb, &error);
    ::close(fds[1]);
    if (!xvfb_) {
        ::close(fds[0]);
        return error;
    }
    std::string number;
    const bool got = WaitFor(
        [&] {
            char c = 0;
            // Takes one byte at a time up to the newline: "7\n" leaves "7" in number, and the
            // display becomes ":7". At the end of the pipe the loop falls through to the Running()
            // check, so a dead server ends the wait early.
            while (::read(fds[0], &c, 1) == 1) {
                if (c == '\n') return true;
                number += c;
            }
            return !xvfb_->Running();
        },
        kStartTimeout);
    ::close(fds[0]);
    // An Xvfb that exited makes the wait succeed with no number, so both conditions are needed to
    // catch a failed start.
    if (!got || number.empty()) return "Xvfb did not start: " + FileText(folder / "xvfb.log");
    display_ = ":" + number;

    SpawnOptions wm;
    wm.argv = {"openbox", "--sm-disable"};
    wm.env = Env();
    wm.output = folder / "openbox.log";
    wm_ = ChildProcess::Spawn(wm, &error);
    if (!wm_) return error;
    // The window manager is up once it has announced itself on the root.
    const bool managed = WaitFor(
        [&] {
            return Client({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") != std::string::npos;
        },
        kStartTimeout, 50ms);
    // An empty string means success; SetUp turns anything else into the failure message.
    return managed ? std::string() : "openbox did not start: " + FileText(folder / "openbox.log");
}

// ----------------------------------------------------------- the fixture ----

void RealWindowTest::SetUp() {
    folder_ = std::make_unique<test::ScratchFolder>("t6-x11");
    // FAIL() returns from SetUp here, so the later members stay unset. TearDown runs all the same
    // and has to cope with that.
    if (const std::string error = x_.Start(folder_->Folder()); !error.empty()) FAIL() << error;

    unitLog_ = folder_->Path("unit.log");
    // Without a unit the program is pointed at the link path. StartUnit passes the same path to
    // the simulator, so a unit started later by the test turns up on the port the program already
    // knows.
    std::string port = LinkPath().string();
    if (StartsWithTheUnit()) {
        StartUnit();
        // An ASSERT inside StartUnit leaves only that function, so its failure has to be checked
        // for here.
        if (HasFatalFailure()) return;
        port = unitPty_;
    }

    const std::filesystem::path runtime = folder_->Path("run");
    std::filesystem::create_directory(runtime);
    // The XDG rules want the runtime directory open to its owner alone.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    SpawnOptions program;
    program.argv = {T6CONTROL_PATH, "--port", port};
    for (const std::string& argument : ProgramArguments()) program.argv.push_back(argument);
    program.env = x_.Env();
    // The test's main() sets this variable to offscreen for its own process; the program needs xcb
    // to put real windows on the X server.
    program.env.push_back("QT_QPA_PLATFORM=xcb");
    program.env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    program.output = folder_->Path("program.log");
    std::string error;
    program_ = ChildProcess::Spawn(program, &error);
    ASSERT_TRUE(program_) << error;

    // Also ends when the program has exited, so a crash at start doesn't use up the whole timeout.
    // The check of windowId_ below then tells the two outcomes apart.
    ASSERT_TRUE(WaitFor([&] { return !(windowId_ = FindWindow(kMainTitle)).empty() || !program_->Running(); },
                        kStartTimeout, 50ms));
    ASSERT_FALSE(windowId_.empty()) << "the program's window did not appear";
    StartTwin();
    // A test that expects a modal box at start turns this off and calls ActivateMainWindow itself
    // before it aims at controls.
    if (WaitsForTheUnit()) WaitForTheUnit();
}

void RealWindowTest::StartUnit(const std::vector<std::string>& extra) {
    SpawnOptions unit;
    unit.argv = {T6SIM_PATH, "--log", unitLog_.string(), "--link", LinkPath().string()};
    for (const std::string& option : UnitOptions()) unit.argv.push_back(option);
    for (const std::string& option : extra) unit.argv.push_back(option);
    unit.output = folder_->Path("unit-stderr.log");
    unit.pipeStdout = true;
    std::string error;
    unit_ = ChildProcess::Spawn(unit, &error);
    ASSERT_TRUE(unit_) << error;
    // The simulator's first line of output is the name of its port, which is why stdout is piped
    // while stderr goes to a file.
    const std::optional<std::string> pty = unit_->ReadLine(kStartTimeout);
    ASSERT_TRUE(pty && !pty->empty()) << "t6sim printed no line";
    unitPty_ = *pty;
}

void RealWindowTest::TearDown() {
    // The evidence is gathered before anything is stopped: the screenshot needs the X server and
    // the logs lie in the scratch folder.
    if (HasFailure() && folder_) {
        SaveScreen(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-failed");
        std::cerr << "--- program output\n"
                  << FileText(folder_->Path("program.log")) << "--- last frames to the unit\n";
        const std::vector<Frame> frames = Frames();
        // Starts 30 frames from the end: with 100 frames at index 70, with 12 at index 0. The
        // comparison keeps the unsigned subtraction from wrapping.
        for (std::size_t i = frames.size() > 30 ? frames.size() - 30 : 0; i < frames.size(); ++i)
            std::cerr << frames[i] << "\n";
    }
    // The clients go before the X server, and the folder goes last because the processes write
    // their logs into it.
    program_.reset();
    unit_.reset();
    x_.Stop();
    twin_.reset();
    folder_.reset();
}

// With --all a window must match both the process and the title, a regular expression. Returns the
// first id, or an empty string if none matches; program_ must have been started.
std::string RealWindowTest::FindWindow(const std::string& titlePattern) const {
    const RunResult found = x_.Client({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                       std::to_string(program_->Pid()), "--name", titlePattern});
    std::istringstream lines(found.output);
    std::string first;
    std::getline(lines, first);
    return first;
}

int RealWindowTest::VisibleWindows() const {
    const RunResult found = x_.Client(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(program_->Pid()), "--name", ""});
    std::istringstream lines(found.output);
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += !line.empty();
    return count;
}

std::optional<QRect> RealWindowTest::PopupRect() const {
    const RunResult found = x_.Client(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(program_->Pid()), "--name", ""});
    std::istringstream lines(found.output);
    for (std::string line; std::getline(lines, line);) {
        // Takes the first visible window of the program that isn't the main one, so with several
        // open the choice is xdotool's order.
        if (!line.empty() && line != windowId_) return RectOf(line);
    }
    return std::nullopt;
}

std::optional<QRect> RealWindowTest::WindowRect(const std::string& titlePattern) const {
    const std::string id = FindWindow(titlePattern);
    if (id.empty()) return std::nullopt;
    return RectOf(id);
}

// A window can close between the search and this call. The fields are then missing and the result
// is nullopt, the same as for a window never found.
std::optional<QRect> RealWindowTest::RectOf(const std::string& id) const {
    const std::string info = x_.Client({"xwininfo", "-id", id}).output;
    const auto x = Field(info, "Absolute upper-left X:");
    const auto y = Field(info, "Absolute upper-left Y:");
    const auto w = Field(info, "Width:");
    const auto h = Field(info, "Height:");
    if (!x || !y || !w || !h) return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

void RealWindowTest::StartTwin() {
    app::test::StartModelAfresh();
    app::CNodraDlg::Options options;
    options.screenSize = kScreenSize;
    // The twin's boxes are answered at once; a real modal box in this process would stop the test.
    options.boxes = [](const app::BoxRequest&) { return BoxAnswer::Ok; };
    twin_ = std::make_unique<app::CNodraDlg>(std::move(options));
    twin_->show();
}

void RealWindowTest::WaitForTheUnit() {
    // Read: the image request went out and the link has since polled the
    // meters, which it does only with nothing else to send.
    std::size_t imageRead = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<Frame> frames = Frames();
            // Keeps the position just after the last image request: a request at index 5 gives 6,
            // so the idle wait below can't be satisfied by an earlier meter poll.
            for (std::size_t i = 0; i < frames.size(); ++i)
                if (frames[i].Command() == 130) imageRead = i + 1;
            return imageRead > 0;
        },
        kStartTimeout, 50ms))
        << "the program never read the unit";
    WaitUntilIdle(imageRead);
    // The progress faces block the window's input while they show.
    ASSERT_TRUE(WaitFor([&] { return FindWindow("^(Data transmission|Device lookup)").empty(); }, kStartTimeout, 50ms))
        << "the progress dialog stayed";
    ActivateMainWindow();
}

void RealWindowTest::ActivateMainWindow() {
    x_.Client({"xdotool", "windowactivate", windowId_});
    ASSERT_TRUE(WaitFor(
        [&] {
            // xdotool ends the id with a newline, which would make the comparison below fail.
            std::string active = x_.Client({"xdotool", "getactivewindow"}).output;
            while (!active.empty() && std::isspace(static_cast<unsigned char>(active.back()))) active.pop_back();
            return active == windowId_;
        },
        kStartTimeout, 50ms))
        << "the window did not become active";
    // OnScreen builds on this origin, so it is read only once the window is up and active. A
    // window moved afterwards would need this call again.
    const std::optional<QRect> client = WindowRect(kMainTitle);
    ASSERT_TRUE(client);
    clientOrigin_ = client->topLeft();
}

// The twin supplies the position inside the window and the X server the window's origin: origin
// (300, 200), control at (40, 60) and local (5, 5) give (345, 265).
QPoint RealWindowTest::OnScreen(const QWidget& twinControl, QPoint local) const {
    return clientOrigin_ + twinControl.mapTo(twin_.get(), local);
}

QPoint RealWindowTest::CentreOnScreen(const QWidget& twinControl) const {
    return OnScreen(twinControl, twinControl.rect().center());
}

void RealWindowTest::ShowTab(int tab) {
    const controls::IntRect r = twin_->Tabs().ItemRects()[std::size_t(tab)];
    Click(OnScreen(twin_->Tabs(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
    // The click reaches only the program. The twin has to follow by hand, or later positions would
    // be taken from a page it isn't showing.
    twin_->Tabs().SetCurSel(tab);
    twin_->SelectPage(tab);
}

void RealWindowTest::SaveScreen(const std::string& name) const {
    // Does nothing unless the variable names a folder and xwd is installed, so tests can call it
    // freely.
    const char* folder = std::getenv("T6_X11_SHOTS");
    if (!folder || !*folder || !OnPath("xwd")) return;
    x_.Client({"xwd", "-root", "-silent", "-out", (std::filesystem::path(folder) / (name + ".xwd")).string()});
}

// ------------------------------------------------------------- input ----

void RealWindowTest::MoveTo(QPoint screen) {
    x_.Client({"xdotool", "mousemove", std::to_string(screen.x()), std::to_string(screen.y())});
}

void RealWindowTest::Press(int button) { x_.Client({"xdotool", "mousedown", std::to_string(button)}); }

void RealWindowTest::Release(int button) { x_.Client({"xdotool", "mouseup", std::to_string(button)}); }

void RealWindowTest::DragTo(QPoint from, QPoint to, int steps) {
    // Begins at step 1 because the pointer is expected to be at `from` already. From x 0 to 40 in
    // 4 steps it visits 10, 20, 30 and 40; the last step lands exactly on `to`.
    for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * i / steps);
}

void RealWindowTest::Click(QPoint screen, int button) {
    MoveTo(screen);
    x_.Client({"xdotool", "click", std::to_string(button)});
}

void RealWindowTest::Type(const std::string& text) { x_.Client({"xdotool", "type", "--delay", "20", text}); }

void RealWindowTest::Key(const std::string& keysym) { x_.Client({"xdotool", "key", keysym}); }

// ------------------------------------------------------------ the unit ----

std::vector<Frame> RealWindowTest::FramesSince(std::size_t mark) const {
    std::vector<Frame> frames = Frames();
    // The clamp makes a mark beyond the end give an empty list instead of an invalid iterator.
    frames.erase(frames.begin(), frames.begin() + std::ptrdiff_t(std::min(mark, frames.size())));
    return frames;
}

std::optional<Frame> RealWindowTest::WaitForFrame(std::size_t mark, const std::function<bool(const Frame&)>& match,
                                                  std::chrono::milliseconds timeout) const {
    std::optional<Frame> found;
    WaitFor(
        [&] {
            // The earliest match after the mark wins; nullopt means the timeout passed, and the
            // caller decides whether that is a failure.
            for (const Frame& frame : FramesSince(mark))
                if (match(frame)) {
                    found = frame;
                    return true;
                }
            return false;
        },
        timeout, 20ms);
    return found;
}

std::size_t RealWindowTest::WaitUntilIdle(std::size_t mark, std::chrono::milliseconds timeout) const {
    std::size_t after = mark;
    const bool idle = WaitFor(
        [&] {
            const std::vector<Frame> frames = Frames();
            for (std::size_t i = mark; i < frames.size(); ++i)
                if (frames[i].IsMeterPoll()) {
                    // One past the first meter poll at or after the mark: mark 10 with a poll at
                    // index 13 returns 14. On a timeout the mark itself comes back and the test is
                    // marked failed, but goes on.
                    after = i + 1;
                    return true;
                }
            return false;
        },
        timeout, 20ms);
    EXPECT_TRUE(idle) << "the link never went idle";
    return after;
}

// Clicks the effect strip's mute as a marker behind all earlier input: once its frame is out, the
// window has handled what came before. It leaves the pointer on that button and the mute switched
// over, so callers must move back before they go on.
std::size_t RealWindowTest::Barrier() {
    const std::size_t mark = Frames().size();
    const app::MasterStrip& effect = app::kMasterStrips[app::kEffectStrip];
    // The frame numbers the volumes in the reverse order of the model: volumeIndex 0 is sent as 2,
    // and 2 as 0.
    const int index = 2 - int(effect.volumeIndex);
    effectMuted_ = !effectMuted_;
    Click(CentreOnScreen(twin_->Mute(app::kEffectStrip)));
    const bool muted = effectMuted_;
    const auto frame = WaitForFrame(mark, [&](const Frame& f) {
        // Bit 0x80 of the volume byte is the mute. Matching its new state keeps a frame with the
        // old state from passing for the answer.
        return f.Command() == 1 && f.Index() == index && ((f.Payload(0) & 0x80) != 0) == muted;
    });
    EXPECT_TRUE(frame) << "the barrier's mute frame never came";
    std::size_t after = mark;
    const std::vector<Frame> frames = Frames();
    // Goes on to the last frame of this strip, so that the idle wait starts behind all of them.
    // The result serves as a mark for FramesSince.
    for (std::size_t i = mark; i < frames.size(); ++i)
        if (frames[i].Command() == 1 && frames[i].Index() == index) after = i + 1;
    return WaitUntilIdle(after);
}

}  // namespace t6::x11
