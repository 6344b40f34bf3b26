// SPDX-License-Identifier: GPL-3.0-or-later
// When does one bulk write beat the change detector's single frames?
//
// An A/B switch or a large undo puts a state that differs in N values into
// the model. The change detector sends one frame per difference (about
// 25 ms each with the link's 20 ms gap); the bulk way writes the whole
// image and system record (132 0, 131 0) at once. This measures both, over
// the program's connection and serial link against the virtual unit on a
// pseudo-terminal paced like the 115200 baud line, for N equaliser bands
// changed (one frame each), and prints where the bulk way starts to win.
//
//   ab_bench [--runs N]
//
// Every record write makes the unit pause (4 s on the serial line), so the
// bulk way costs two pauses however little differs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "link/discovery.h"
#include "model/edit_history.h"
#include "model/model.h"
#include "protocol/connection.h"
#include "protocol/link_lock.h"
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

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Every equaliser band of the image in the set the change detector
// addresses: changing one gain costs one command-3 frame.
std::vector<EqBand*> SentBands(ParamImage& image) {
    std::vector<EqBand*> bands;
    auto add = [&](auto& array) {
        for (EqBand& band : array) bands.push_back(&band);
    };
    add(image.musicLeft.bands);
    add(image.micLeft.bands);
    add(image.micRight.bands);
    add(image.echoA.bands);
    add(image.echoB.bands);
    add(image.reverb.bands);
    for (OutputChannel& channel : EffectiveSet(image).channels) add(channel.bands);
    return bands;
}

struct Rig {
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
        options.replyDelay = 1ms;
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
    bool UnitHoldsModel() {
        const sim::UnitState state = unit->State();
        std::lock_guard lock(LinkLock());
        const Model& model = TheModel();
        return std::memcmp(&state.image, &model.image, sizeof model.image) == 0 &&
               std::memcmp(&state.system, &model.system, sizeof model.system) == 0 && TheSendQueue().Count() == 0;
    }
    // Every byte the unit was told made different, so that the change
    // detector sends every value it watches: the state of an A/B switch
    // between two unrelated presets. Returns the time and the frames it took.
    std::pair<double, std::size_t> PutEverything(bool bulk) {
        const std::size_t before = unit->FrameLog().size();
        const auto start = std::chrono::system_clock::now();
        {
            std::lock_guard lock(LinkLock());
            Model& model = TheModel();
            auto* sent = reinterpret_cast<std::uint8_t*>(&model.sentImage);
            for (std::size_t i = 0; i < sizeof model.sentImage; ++i) sent[i] = std::uint8_t(~sent[i]);
            if (bulk) connection->WriteCurrentState();
        }
        // Bytes the detector does not watch stay different: wait until it
        // and the queue fall silent, then count up to the last change frame.
        auto changeFrames = [&](std::chrono::system_clock::time_point* last) {
            std::size_t n = 0;
            const auto log = unit->FrameLog();
            for (std::size_t i = before; i < log.size(); ++i) {
                if (log[i].direction != sim::Direction::ToUnit || log[i].bytes.size() <= 4 || log[i].bytes[4] == 12 ||
                    log[i].bytes[4] == 24)
                    continue;
                ++n;
                if (last) *last = log[i].time;
            }
            return n;
        };
        std::size_t seen = 0;
        auto quietSince = Clock::now();
        if (!Run(
                [&] {
                    const std::size_t now = changeFrames(nullptr);
                    if (now != seen || TheSendQueue().Count() != 0) seen = now, quietSince = Clock::now();
                    return Clock::now() - quietSince > 500ms;
                },
                120s))
            return {-1, 0};
        std::chrono::system_clock::time_point last = start;
        const std::size_t frames = changeFrames(&last);
        return {std::chrono::duration<double, std::milli>(last - start).count(), frames};
    }
    // Puts `n` changed bands into the model, by frames or in bulk, and
    // returns the time until the unit holds the model's state.
    double Put(int n, bool bulk, std::uint8_t gain) {
        const auto start = Clock::now();
        {
            std::lock_guard lock(LinkLock());
            std::vector<EqBand*> bands = SentBands(TheModel().image);
            for (int i = 0; i < n && i < int(bands.size()); ++i) bands[std::size_t(i)]->gainCode = gain;
            if (bulk) connection->WriteCurrentState();
        }
        if (!Run([&] { return UnitHoldsModel(); }, 60s)) return -1;
        return Ms(Clock::now() - start);
    }
};

// 1000 steps as the window takes them: each a drag of one band (frequency
// and gain) somewhere in the image, recorded, then all undone and redone.
void HistoryFigures() {
    ResetModelForTest();
    LoadDefaults();
    EditableState state{TheModel().image, TheModel().system};
    std::vector<EqBand*> bands = SentBands(state.image);
    EditHistory history;
    const auto start = Clock::now();
    for (int i = 0; i < 1000; ++i) {
        const EditableState before = state;
        EqBand& band = *bands[std::size_t(i * 7) % bands.size()];
        band.freqCode.set(std::uint16_t((band.freqCode.get() + 13) % 362));
        band.gainCode = std::uint8_t((band.gainCode + 5) % 241);
        history.Record(before, state, "band", 0);
    }
    const auto recorded = Clock::now();
    while (history.Undo(state)) {}
    const auto undone = Clock::now();
    while (history.Redo(state)) {}
    const auto redone = Clock::now();
    std::printf(
        "history of 1000 band drags: %zu bytes kept (%.1f per step); recording %.2f ms (%.1f us per step),\n"
        "undoing all %.2f ms, redoing all %.2f ms\n\n",
        history.MemoryBytes(), double(history.MemoryBytes()) / 1000.0, Ms(recorded - start), Ms(recorded - start),
        Ms(undone - recorded), Ms(redone - undone));
}

}  // namespace
}  // namespace t6

int main(int argc, char** argv) {
    using namespace t6;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));

    HistoryFigures();

    Rig rig;
    rig.connection->ConnectToggle();
    if (!rig.Run([&] { return rig.ui.lastStep == 24 && rig.ui.images > 0; }, 10s)) {
        std::fprintf(stderr, "the synchronisation did not finish\n");
        return 1;
    }
    rig.Run([] { return false; }, 300ms);

    const int all = int(SentBands(TheModel().image).size());
    std::printf("A/B or undo of N equaliser bands (one frame each), virtual unit at 115200 baud, best of %d\n\n", runs);
    std::printf("%8s %14s %14s %10s\n", "N", "frames ms", "bulk ms", "faster");
    std::uint8_t gain = 100;
    int crossover = -1;
    double frames156 = 0, bulk156 = 0;
    for (int n : {1, 3, 10, 30, 100, all}) {
        double frames = 1e9, bulk = 1e9;
        for (int r = 0; r < runs; ++r) {
            frames = std::min(frames, rig.Put(n, false, ++gain));
            bulk = std::min(bulk, rig.Put(n, true, ++gain));
        }
        if (frames < 0 || bulk < 0) {
            std::fprintf(stderr, "the unit did not take the state for N = %d\n", n);
            return 1;
        }
        if (crossover < 0 && bulk < frames) crossover = n;
        if (n == all) frames156 = frames, bulk156 = bulk;
        std::printf("%8d %14.1f %14.1f %10s\n", n, frames, bulk, bulk < frames ? "bulk" : "frames");
    }
    const auto [everyFrames, frameCount] = rig.PutEverything(false);
    const auto [everyBulk, bulkFrames] = rig.PutEverything(true);
    std::printf("%8s %14.1f %14.1f %10s   (every value: %zu change frames)\n", "every", everyFrames, everyBulk,
                everyBulk < everyFrames ? "bulk" : "frames", frameCount);
    const double perFrame = frames156 / double(all);
    std::printf("\none change frame: %.1f ms; the bulk write: %.0f ms (the unit's pause after each record write)\n",
                perFrame, bulk156);
    std::printf("bulk write wins from about N = %.0f change frames on\n", bulk156 / perFrame);
    return 0;
}
