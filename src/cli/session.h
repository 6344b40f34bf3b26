// One connection to the unit for the length of a command, and the console
// that stands in for the window's boxes and progress dialog.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/commands.h"
#include "link/discovery.h"
#include "link/usb_discovery.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "protocol/connection.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace t6::cli {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Longest wait for one step after the connection stands (a whole-bank read
// with its 21 one-second pauses, or a bank write with its 4-second pauses).
constexpr auto kStepTimeout = 180s;

// The UI of the tool: boxes as lines on stderr, a progress bar on stderr
// when it is a terminal, and counters the commands wait on.
class ConsoleUi final : public UiServices {
public:
    ConsoleUi() : terminal_(::isatty(STDERR_FILENO) == 1) {}

    BoxAnswer MessageBox(const std::string& text, const std::string&, BoxIcon, BoxButtons) override {
        Print(text);
        return BoxAnswer::Ok;
    }
    void NotifyBox(const std::string& text, const std::string&, BoxIcon) override { Print(text); }
    void ShowProgress(ProgressFace face, int steps, std::function<bool()>) override {
        std::lock_guard lock(mutex_);
        total_ = face == ProgressFace::Counted ? steps : 0;
        if (total_ > 0) DrawBar(0);
    }
    void SetProgress(int position) override {
        std::lock_guard lock(mutex_);
        if (total_ <= 0) return;
        DrawBar(position);
        if (position >= total_) EndBar();
    }
    void HideProgress() override {
        std::lock_guard lock(mutex_);
        EndBar();
    }
    void UpdateStatus(bool) override {}
    void ShowCurrentPage() override { ++imageArrivals; }
    void SystemRecordArrived() override { ++systemArrivals; }
    void RefreshSystemPage() override {}
    void MetersArrived(int pollCommand) override { onMeters(pollCommand); }
    void SaveWholeBank() override {
        ++bankArrivals;
        if (onBank) onBank();
    }

    int imageArrivals = 0, systemArrivals = 0, bankArrivals = 0;
    std::function<void()> onBank;
    std::function<void(int)> onMeters = [](int) {};

private:
    void Print(const std::string& text) {
        std::lock_guard lock(mutex_);
        EndBar();
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    void DrawBar(int position) {
        if (!terminal_) return;
        constexpr int kWidth = 40;
        const int filled = total_ > 0 ? position * kWidth / total_ : 0;
        std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(std::size_t(filled), '#').c_str(),
                     std::string(std::size_t(kWidth - filled), ' ').c_str(), position, total_);
        std::fflush(stderr);
        barShown_ = true;
    }
    void EndBar() {
        if (barShown_) std::fprintf(stderr, "\n");
        barShown_ = false;
        total_ = 0;
    }

    const bool terminal_;
    std::mutex mutex_;
    int total_ = 0;
    bool barShown_ = false;
};

inline std::vector<CandidateSource> Sources(const GlobalOptions& options) {
    std::vector<CandidateSource> sources;
    if (!options.ports.empty()) {
        sources.push_back(SerialCandidateSource(options.ports, false));
        return sources;
    }
    sources.push_back(SerialCandidateSource({}, true));
    sources.push_back(UsbCandidateSource());
    return sources;
}

// One connection for the length of a command.
class Session {
public:
    explicit Session(const GlobalOptions& options) {
        LoadDefaults();
        ResetFrameBuffers();
        ResetMeterState();
        connection_ = std::make_unique<Connection>(ui, Sources(options));
    }
    ~Session() {
        if (connection_->Connected()) connection_->Disconnect();
    }

    // Searches, connects and reads the unit's settings. False (the reason
    // already on stderr) when no unit answered or the link failed.
    bool Connect() {
        connection_->ConnectToggle();
        return RunUntil([&] { return ui.imageArrivals > 0 && !TheSendQueue().HasItems(); }, kStepTimeout);
    }

    // Handles posted messages until `done` holds. False when the link is
    // lost (the reason on stderr) or the time is up (said on stderr unless
    // the caller explains it itself).
    bool RunUntil(const std::function<bool()>& done, Clock::duration timeout, bool reportTimeout = true) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            connection_->ProcessPending();
            if (!connection_->Connected()) return false;
            if (done()) {
                // A link that gives up posts its failure before it clears the
                // frame in flight, so a frame that seems answered may have
                // been given up: the failure is waiting among the messages.
                connection_->ProcessPending();
                return connection_->Connected();
            }
            if (Clock::now() >= deadline) {
                if (reportTimeout) Fail("the unit did not finish in time");
                return false;
            }
            connection_->WaitAndProcess(5ms);
        }
    }

    // Waits until the frames queued so far have gone out and been answered.
    bool Drain() {
        return RunUntil(
            [] {
                std::lock_guard lock(LinkLock());
                const std::uint8_t inFlight = FrameCommand(ChangeFrame());
                return !TheSendQueue().HasItems() && !TheProtocolState().transferBusy &&
                       inFlight != kCmdWriteImages && inFlight != kCmdWriteSystem;
            },
            kStepTimeout);
    }

    // After an edit: waits until `allSent` (asked under the link lock)
    // holds, so the change detector has built the last frame, and until the
    // unit has answered that frame, which the link then moves past.
    bool WaitUntilSent(const std::function<bool()>& allSent) {
        std::optional<FrameRecord> last;
        const bool taken = RunUntil(
            [&] {
                std::lock_guard lock(LinkLock());
                if (!allSent()) return false;
                last = ChangeFrame();
                return true;
            },
            kStepTimeout);
        return taken && RunUntil(
                            [&] {
                                std::lock_guard lock(LinkLock());
                                return !std::equal(last->bytes.begin(), last->bytes.begin() + 8,
                                                   ChangeFrame().bytes.begin());
                            },
                            kStepTimeout);
    }

    Connection& connection() { return *connection_; }
    FileContext Files() { return connection_->Files(); }

    ConsoleUi ui;

private:
    std::unique_ptr<Connection> connection_;
};

}  // namespace t6::cli
