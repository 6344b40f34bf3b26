// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the serial link moves settings between the program and a unit.
//
// Runs the program's connection and serial link against the virtual unit
// over a pseudo-terminal, the unit pacing its answers like a 115200 baud
// 8N1 line with 1 ms of think time, and prints:
//   - connect-to-synced: from the connect request until names, system record
//     and image have arrived (25 exchanges);
//   - edit-to-unit latency: from writing one byte of the image at a random
//     moment until the unit has the whole frame, p50 and p99;
//   - sustained edits per second: many different fields changed at once;
//   - meter polls per second while nothing changes;
// each beside what the line itself allows (bytes on the wire and the unit's
// think time, plus the 20 ms the link keeps between an answer and the next frame).
//
//   link_bench [--edits N] [--runs N]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "link/discovery.h"
#include "model/model.h"
#include "protocol/connection.h"
#include "protocol/frame.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"
#include "protocol/ui_services.h"
#include "sim/virtual_unit.h"
#include "../support/quiet_ui.h"

namespace t6 {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kByteMs = 10.0 * 1000.0 / 115200.0;  // one 8N1 byte on the line
constexpr double kThinkMs = 1.0;                      // the unit's reply delay
constexpr double kGapMs = 20.0;                       // the link's distance after an answer

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Frames the unit received, with their arrival times.
struct Arrivals {
    std::mutex mutex;
    std::vector<std::pair<Clock::time_point, std::vector<std::uint8_t>>> frames;
    std::vector<std::size_t> answerSizes;

    void Add(const sim::FrameLogEntry& entry) {
        std::lock_guard lock(mutex);
        if (entry.direction == sim::Direction::ToUnit)
            frames.emplace_back(Clock::now(), entry.bytes);
        else
            answerSizes.push_back(entry.bytes.size());
    }
    // Bytes of the first `exchanges` frames and their answers.
    std::size_t ExchangeBytes(std::size_t exchanges) {
        std::lock_guard lock(mutex);
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < exchanges && i < frames.size(); ++i) bytes += frames[i].second.size();
        for (std::size_t i = 0; i < exchanges && i < answerSizes.size(); ++i) bytes += answerSizes[i];
        return bytes;
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return frames.size();
    }
};

struct Rig {
    Arrivals arrivals;
    QuietUi ui;
    std::unique_ptr<sim::VirtualUnit> unit;
    std::unique_ptr<Connection> connection;

    Rig() {
        ResetModelForTest();
        LoadDefaults();
        ResetFrameBuffers();
        ResetMeterState();
        TheSendQueue().Clear();
        sim::VirtualUnitOptions options;
        options.state = sim::FactoryState(TheModel().image, TheModel().system);
        options.replyDelay = std::chrono::microseconds(int(kThinkMs * 1000));
        options.onFrame = [this](const sim::FrameLogEntry& entry) { arrivals.Add(entry); };
        unit = std::make_unique<sim::VirtualUnit>(std::move(options));
        if (auto error = unit->Start()) {
            std::fprintf(stderr, "virtual unit: %s\n", error->c_str());
            std::exit(1);
        }
        std::vector<CandidateSource> sources;
        sources.push_back(SerialCandidateSource({unit->SlavePath()}, false));
        connection = std::make_unique<Connection>(ui, std::move(sources));
    }
    ~Rig() {
        connection.reset();
        unit->Stop();
    }
    bool Run(const std::function<bool()>& done, Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() > deadline || !connection->Connected()) return false;
            connection->WaitAndProcess(1ms);
        }
        return true;
    }
    // Connects and waits for the synchronisation; its duration in ms, or -1.
    double ConnectAndSync() {
        const auto start = Clock::now();
        connection->ConnectToggle();
        if (!Run([&] { return ui.lastStep == 24 && ui.images > 0; }, 10s)) return -1;
        return Ms(Clock::now() - start);
    }
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

void Row(const char* what, const std::string& measured, const std::string& limit, const char* goal) {
    std::printf("%-34s %18s %22s %12s\n", what, measured.c_str(), limit.c_str(), goal);
}

std::string Fixed(double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %s", value, unit);
    return text;
}

}  // namespace
}  // namespace t6

int main(int argc, char** argv) {
    using namespace t6;
    int edits = 300, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--edits") == 0) edits = std::max(10, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }

    // 1. Connect to synced, over fresh connections.
    std::vector<double> syncTimes;
    double syncWire = 0;
    for (int run = 0; run < runs; ++run) {
        Rig rig;
        const double ms = rig.ConnectAndSync();
        if (ms < 0) {
            std::fprintf(stderr, "the synchronisation did not finish\n");
            return 1;
        }
        syncTimes.push_back(ms);
        // The 25 exchanges of the sync (device information, 22 names, system
        // record, image): bytes both ways, think time, and the gaps between them.
        constexpr std::size_t kExchanges = 25;
        syncWire = double(rig.arrivals.ExchangeBytes(kExchanges)) * kByteMs + double(kExchanges) * kThinkMs +
                   double(kExchanges - 1) * kGapMs;
    }

    Rig rig;
    if (rig.ConnectAndSync() < 0) return 1;
    Model& model = TheModel();

    // 2. Single edits at random moments.
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> pause(0, 60);
    std::vector<double> latencies;
    std::uint8_t volume = model.image.echoA.volume;
    for (int i = 0; i < edits; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        const std::size_t seen = rig.arrivals.Count();
        volume = std::uint8_t(volume == 60 ? 20 : volume + 1);
        const auto edited = Clock::now();
        model.image.echoA.volume = volume;
        Clock::time_point arrived{};
        const bool ok = rig.Run(
            [&] {
                std::lock_guard lock(rig.arrivals.mutex);
                for (std::size_t f = seen; f < rig.arrivals.frames.size(); ++f) {
                    const auto& bytes = rig.arrivals.frames[f].second;
                    if (bytes.size() == 8 && bytes[4] == kCmdLevel && bytes[5] == 1 && bytes[6] == volume) {
                        arrived = rig.arrivals.frames[f].first;
                        return true;
                    }
                }
                return false;
            },
            2s);
        if (!ok) {
            std::fprintf(stderr, "edit %d did not arrive\n", i);
            return 1;
        }
        latencies.push_back(Ms(arrived - edited));
    }
    const double pollExchange = (7 + 19) * kByteMs + kThinkMs;  // a meter poll and its answer
    const double editFrame = 8 * kByteMs;

    // 3. Sustained edits: every EQ band's gain at once, one frame each.
    const std::size_t before = rig.arrivals.Count();
    const auto burst = Clock::now();
    int burstEdits = 0;
    for (auto& band : model.image.musicLeft.bands) band.gainCode = std::uint8_t(band.gainCode ^ 1), ++burstEdits;
    for (auto& band : model.image.micLeft.bands) band.gainCode = std::uint8_t(band.gainCode ^ 1), ++burstEdits;
    for (auto& band : model.image.micRight.bands) band.gainCode = std::uint8_t(band.gainCode ^ 1), ++burstEdits;
    for (auto& band : model.image.echoA.bands) band.gainCode = std::uint8_t(band.gainCode ^ 1), ++burstEdits;
    int bandFrames = 0;
    Clock::time_point firstBand{}, lastBand{};
    rig.Run(
        [&] {
            std::lock_guard lock(rig.arrivals.mutex);
            bandFrames = 0;
            for (std::size_t f = before; f < rig.arrivals.frames.size(); ++f) {
                if (rig.arrivals.frames[f].second[4] != kCmdEqBand) continue;
                if (++bandFrames == 1) firstBand = rig.arrivals.frames[f].first;
                lastBand = rig.arrivals.frames[f].first;
            }
            return bandFrames >= burstEdits;
        },
        30s);
    // Frames per interval between the first and the last arrival: the pace of a long stream.
    const double editsPerSecond = double(bandFrames - 1) * 1000.0 / Ms(lastBand - firstBand);
    const double burstMs = Ms(lastBand - burst);
    const double bandExchange = (12 + 7) * kByteMs + kThinkMs;

    // 4. Meter polls while nothing changes.
    std::this_thread::sleep_for(200ms);
    const std::size_t pollsFrom = rig.arrivals.Count();
    const auto pollStart = Clock::now();
    rig.Run([&] { return Clock::now() - pollStart > 3s; }, 4s);
    const double pollsPerSecond = double(rig.arrivals.Count() - pollsFrom) / (Ms(Clock::now() - pollStart) / 1000.0);

    std::printf("serial link against the virtual unit, 115200 baud 8N1, %.0f ms think time per answer\n\n", kThinkMs);
    std::printf("%-34s %18s %22s %12s\n", "", "measured", "wire-time limit", "goal");
    Row("connect to synced (median)", Fixed(Percentile(syncTimes, 0.5), "ms"), Fixed(syncWire, "ms"), "<= 1000 ms");
    Row("connect to synced (best)", Fixed(*std::min_element(syncTimes.begin(), syncTimes.end()), "ms"), "", "");
    Row("edit to unit, p50", Fixed(Percentile(latencies, 0.5), "ms"), Fixed(editFrame, "ms") + " alone", "");
    Row("edit to unit, p99", Fixed(Percentile(latencies, 0.99), "ms"),
        Fixed(pollExchange + kGapMs + editFrame, "ms") + " worst", "<= 30 ms");
    Row("edit to unit, max", Fixed(*std::max_element(latencies.begin(), latencies.end()), "ms"), "", "");
    Row("sustained edits per second", Fixed(editsPerSecond, "/s"), Fixed(1000.0 / (bandExchange + kGapMs), "/s"),
        ">= 35 /s");
    Row("meter polls per second", Fixed(pollsPerSecond, "/s"), Fixed(1000.0 / (pollExchange + kGapMs), "/s"), "");
    std::printf(
        "\nthe limits include the %.0f ms the link keeps between an answer and the next frame;\n"
        "without it the line would carry %.0f edits/s and %.0f polls/s. The unit paces its answers;\n"
        "the program's own bytes cross the pseudo-terminal at once, so a figure may beat its limit a little.\n",
        kGapMs, 1000.0 / bandExchange, 1000.0 / pollExchange);
    std::printf("%d single edits, %d connections; %d edits made at once all reached the unit in %.0f ms\n", edits, runs,
                burstEdits, burstMs);
    return 0;
}
