// SPDX-License-Identifier: GPL-3.0-or-later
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
    // A box's text, each line an error line of the tool's own.
    void Print(const std::string& text) {
        std::lock_guard lock(mutex_);
        EndBar();
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            if (end > start) std::fprintf(stderr, "t6ctl: %s\n", Printable(text.substr(start, end - start)).c_str());
            start = end + 1;
        }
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

    // Queues frames for the unit with `queue` (a device command, a file's
    // write) and notes each of them, so that Drain can wait for every answer
    // and tell which frames did not reach the unit.
    void Queue(const std::function<void()>& queue) {
        std::lock_guard lock(LinkLock());
        SendQueue& frames = TheSendQueue();
        // The synchronisation's frames have all been answered once Connect
        // returned: what is counted from here on answers this command's.
        if (queued_.empty()) answeredBase_ = TheProtocolState().queuedAnswers;
        const std::size_t before = frames.Count();
        queue();
        for (std::size_t i = before; i < frames.Count(); ++i) {
            const FrameRecord* frame = frames.ItemFrame(i);
            queued_.push_back({FrameCommand(*frame), FrameIndex(*frame)});
        }
    }
    // The file operations' context, whose writes to the unit go through Queue.
    FileContext Files() {
        FileContext context = connection_->Files();
        context.writeToUnit = [this, write = context.writeToUnit](int argument) { Queue([&] { write(argument); }); };
        return context;
    }

    // Waits until the unit has answered every frame queued through Queue.
    // False when the link failed first: what reached the unit and what did
    // not is then on stderr.
    bool Drain() {
        const bool answered = RunUntil([&] { return Answered() >= queued_.size(); }, kStepTimeout);
        if (!answered) ReportUnanswered();
        return answered;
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
        return taken &&
               RunUntil(
                   [&] {
                       std::lock_guard lock(LinkLock());
                       return !std::equal(last->bytes.begin(), last->bytes.begin() + 8, ChangeFrame().bytes.begin());
                   },
                   kStepTimeout);
    }

    Connection& connection() { return *connection_; }

    ConsoleUi ui;

private:
    struct QueuedFrame {
        std::uint8_t command = 0, index = 0;
    };

    // How many of the frames queued through Queue the unit has answered.
    std::size_t Answered() const {
        return std::min<std::size_t>(std::size_t(TheProtocolState().queuedAnswers - answeredBase_), queued_.size());
    }
    void ReportUnanswered() const {
        const std::size_t answered = Answered();
        const std::vector<QueuedFrame> reached(queued_.begin(), queued_.begin() + std::ptrdiff_t(answered));
        const std::vector<QueuedFrame> lost(queued_.begin() + std::ptrdiff_t(answered), queued_.end());
        std::string line = "did not reach the unit: " + Describe(lost);
        if (!reached.empty()) line = "reached the unit: " + Describe(reached) + "; " + line;
        Fail(line);
    }
    // The frames by what they carry, runs of one command over consecutive
    // modes told as one ("the images of modes 1..21 (132)").
    static std::string Describe(const std::vector<QueuedFrame>& frames) {
        std::string text;
        for (std::size_t i = 0; i < frames.size();) {
            std::size_t end = i + 1;
            while (end < frames.size() && frames[end].command == frames[i].command && frames[i].index != 0 &&
                   frames[end].index == frames[end - 1].index + 1)
                ++end;
            if (!text.empty()) text += ", ";
            text += FrameText(frames[i], end - i > 1 ? frames[end - 1].index : frames[i].index);
            i = end;
        }
        return text;
    }
    static std::string FrameText(const QueuedFrame& frame, int lastIndex) {
        const std::string modes = lastIndex != frame.index
                                      ? "modes " + std::to_string(frame.index) + ".." + std::to_string(lastIndex)
                                      : "mode " + std::to_string(frame.index);
        const std::string code = " (" + std::to_string(frame.command) + ")";
        switch (frame.command) {
            case kCmdWriteImages:
                return (frame.index == 0 ? std::string("the current settings") : "the settings of " + modes) + code;
            case kCmdWriteSystem:
                return (frame.index == 0 ? std::string("the system settings") : "the system settings of " + modes) +
                       code;
            case kCmdReadImages:
                return (frame.index == 0 ? std::string("the read of the current settings")
                                         : "the read of the settings of " + modes) +
                       code;
            case kCmdReadSystem:
                return (frame.index == 0 ? std::string("the read of the system settings")
                                         : "the read of the system settings of " + modes) +
                       code;
            case kCmdRecallMode: return "the recall of " + modes + code;
            case kCmdSystemPassword: return "the new system password" + code;
            case kCmdPanelPassword: return "the new panel password" + code;
            default: return "command " + std::to_string(frame.command) + " " + std::to_string(frame.index);
        }
    }

    std::unique_ptr<Connection> connection_;
    std::vector<QueuedFrame> queued_;
    std::uint64_t answeredBase_ = 0;
};

}  // namespace t6::cli
