// SPDX-License-Identifier: GPL-3.0-or-later
// How long the window waits for the link lock while the link works.
//
// The serial link runs against the virtual unit on a pseudo-terminal while
// the main thread plays the window's part: a band drag, one mouse move every
// 10 ms, each writing a band's frequency code and gain under the link lock
// as the graph's drag does. The longest time it took the main thread to get
// the lock is printed for three units:
//   (a) one that answers;
//   (b) one that is silent (the link writes each frame three times, fails,
//       and is opened again, as the program's watcher does);
//   (c) one that refuses every setting (meter polls are answered).
// Goal: at most 1 ms in each.
//
//   lock_wait_bench [--seconds N]   (N seconds of drags per unit, default 60)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/serial_port.h"
#include "model/model.h"
#include "protocol/change.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"
#include "sim/virtual_unit.h"
#include "../support/quiet_ui.h"

namespace t6 {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kGoalMs = 1.0;
constexpr auto kDragStep = 10ms;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Counts the link's failures and wakes the thread that opens it again.
class FailureSink final : public MessageSink {
public:
    void Post(unsigned message, std::intptr_t, std::intptr_t) override {
        if (message != WM_LINK_FAILED) return;
        {
            std::lock_guard lock(mutex_);
            ++failures_;
        }
        signal_.notify_all();
    }
    // Waits for a failure not yet taken; false when `stop` came first.
    bool WaitForFailure(const std::atomic<bool>& stop) {
        std::unique_lock lock(mutex_);
        while (taken_ == failures_) {
            if (stop) return false;
            signal_.wait_for(lock, 50ms);
        }
        ++taken_;
        return true;
    }
    int Failures() {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    int failures_ = 0;
    int taken_ = 0;
};

struct Result {
    double longestMs = 0;
    double p99Ms = 0;
    int drags = 0;
    std::uint64_t bytesToUnit = 0;
    int failures = 0;
};

Result Run(const char* what, const sim::FaultPlan& faults, double seconds) {
    ResetModelForTest();
    LoadDefaults();
    ResetFrameBuffers();
    ResetMeterState();
    TheSendQueue().Clear();
    CommitImage(true);
    Model& model = TheModel();

    sim::VirtualUnitOptions options;
    options.state = sim::FactoryState(model.image, model.system);
    options.faults = faults;
    options.logCapacity = 16;
    sim::VirtualUnit unit(std::move(options));
    if (auto error = unit.Start()) {
        std::fprintf(stderr, "virtual unit: %s\n", error->c_str());
        std::exit(1);
    }

    QuietUi ui;
    FailureSink sink;
    SetParserSinks(&sink, nullptr);
    model.connected = true;
    TheProtocolState().activeLink = Link::Serial;
    CSerialPort port(LinkHost{&sink, &ui});
    if (!port.Open(unit.SlavePath()).ok() || !port.StartMonitoring()) {
        std::fprintf(stderr, "%s: the link did not open\n", what);
        std::exit(1);
    }

    // A failed link is opened again at once, and what the unit was not told
    // goes out again, as after the program's reconnect.
    std::atomic<bool> stop{false};
    std::thread keeper([&] {
        while (sink.WaitForFailure(stop)) {
            port.ClosePort();
            {
                std::lock_guard lock(LinkLock());
                ForgetUnansweredChange();
            }
            if (!port.Open(unit.SlavePath()).ok() || !port.StartMonitoring()) {
                std::fprintf(stderr, "%s: the link did not open again\n", what);
                std::exit(1);
            }
        }
    });

    Result result;
    std::vector<double> waits;
    EqBand& band = model.image.musicLeft.bands[2];
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto next = Clock::now();
    int step = 0;
    while (Clock::now() < end) {
        next += kDragStep;
        std::this_thread::sleep_until(next);
        // A drag across the band's range and back: the frequency code moves
        // through 255/256, where its two bytes change together.
        const int position = step++ % 200;
        const int code = 160 + (position < 100 ? position : 200 - position);
        const auto asked = Clock::now();
        {
            std::lock_guard lock(LinkLock());
            waits.push_back(Ms(Clock::now() - asked));
            band.freqCode.set(std::uint16_t(code + 40));
            band.gainCode = std::uint8_t(60 + code % 60);
        }
    }
    stop = true;
    keeper.join();
    port.ClosePort();
    SetParserSinks(nullptr, nullptr);
    TheProtocolState().activeLink = Link::None;
    model.connected = false;
    unit.Stop();

    std::sort(waits.begin(), waits.end());
    result.drags = int(waits.size());
    result.longestMs = waits.empty() ? 0 : waits.back();
    result.p99Ms = waits.empty() ? 0 : waits[std::size_t(double(waits.size() - 1) * 0.99)];
    result.bytesToUnit = unit.Counters().bytesIn;
    result.failures = sink.Failures();
    return result;
}

}  // namespace
}  // namespace t6

int main(int argc, char** argv) {
    using namespace t6;
    // Each unit's row as it is measured, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    double seconds = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1.0, std::atof(argv[i + 1]));
    }

    sim::FaultPlan answers;
    sim::FaultPlan silent;
    silent.neverAnswer = true;
    sim::FaultPlan refusing;
    refusing.refuseStatus = 1;
    for (int command = kCmdMasterVolume; command <= kCmdOutputMode; ++command) {
        if (command != kCmdMeterLevels && command != kCmdMeterLimiters) refusing.commands.insert(std::uint8_t(command));
    }

    struct Case {
        const char* what;
        const sim::FaultPlan* faults;
    };
    const Case cases[] = {
        {"(a) the unit answers", &answers},
        {"(b) the unit is silent", &silent},
        {"(c) the unit refuses every setting", &refusing},
    };
    std::printf("the window's longest wait for the link lock, %.0f s of band drags (a move every %lld ms) per unit\n\n",
                seconds, static_cast<long long>(kDragStep.count()));
    std::printf("%-36s %10s %10s %8s %8s %9s\n", "", "longest", "p99", "drags", "to unit", "failures");
    bool met = true;
    std::vector<std::pair<const char*, double>> longest;
    for (const Case& c : cases) {
        const Result r = Run(c.what, *c.faults, seconds);
        std::printf("%-36s %7.3f ms %7.3f ms %8d %6llu B %9d\n", c.what, r.longestMs, r.p99Ms, r.drags,
                    static_cast<unsigned long long>(r.bytesToUnit), r.failures);
        longest.emplace_back(c.what, r.longestMs);
    }
    std::printf("\n");
    for (const auto& [what, ms] : longest) {
        const bool ok = ms <= kGoalMs;
        met = met && ok;
        std::printf("goal %s: longest wait <= %.0f ms: %s\n", what, kGoalMs, ok ? "met" : "MISSED");
    }
    return met ? 0 : 1;
}
