// SPDX-License-Identifier: GPL-3.0-or-later
// t6sim: a virtual T6 unit on a pseudo-terminal.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <system_error>

#include "model/model.h"
#include "sim/options.h"
#include "sim/virtual_unit.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace t6::sim;
    const auto parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        std::cerr << "t6sim: " << error->message << "  (t6sim --help lists the options)\n";
        return kExitUsage;
    }
    const ProgramOptions& o = std::get<ProgramOptions>(parsed);
    if (o.help) {
        std::cout << UsageText();
        return 0;
    }

    // The unit leaves the factory with the program's own defaults.
    t6::LoadDefaults();
    UnitState state = FactoryState(t6::TheModel().image, t6::TheModel().system);
    if (!o.loadPath.empty()) {
        if (const auto error = LoadStateFile(o.loadPath, state)) {
            std::cerr << "t6sim: " << *error << "\n";
            return kExitFailure;
        }
    }
    if (!o.savePath.empty()) {
        if (const auto error = CheckSavePath(o.savePath)) {
            std::cerr << "t6sim: " << *error << "\n";
            return kExitFailure;
        }
    }
    if (o.keepsSlotRecords) state.keepsSlotRecords = *o.keepsSlotRecords;
    if (o.storePermission) state.storePermission = *o.storePermission;
    state.movingMeters = !o.stillMeters;

    std::ofstream logFile;
    std::ostream* log = nullptr;
    if (o.logPath == "-") {
        log = &std::cerr;
    } else if (!o.logPath.empty()) {
        logFile.open(o.logPath, std::ios::out | std::ios::trunc);
        if (!logFile) {
            std::cerr << "t6sim: cannot write " << o.logPath.string() << ": " << std::generic_category().message(errno)
                      << "\n";
            return kExitFailure;
        }
        log = &logFile;
    }

    VirtualUnitOptions unitOptions;
    unitOptions.state = std::move(state);
    unitOptions.faults = o.faults;
    unitOptions.baud = o.baud;
    unitOptions.replyDelay = o.replyDelay;
    unitOptions.linkPath = o.linkPath;
    // The executable writes the log as it goes and keeps none in memory.
    unitOptions.logCapacity = 0;
    if (log) {
        unitOptions.onFrame = [log](const FrameLogEntry& entry) { *log << FormatLogLine(entry) << std::endl; };
    }

    // Signals are taken by sigtimedwait below, never by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    VirtualUnit unit(std::move(unitOptions));
    if (const auto error = unit.Start()) {
        std::cerr << "t6sim: " << *error << "\n";
        return kExitFailure;
    }
    std::cout << unit.SlavePath() << std::endl;

    const timespec tick{0, 100'000'000};
    while (unit.Serving()) {
        if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) break;
    }
    const bool hungUp = unit.Counters().hungUp;
    unit.Stop();
    if (hungUp) std::cerr << "t6sim: hung up as asked\n";

    if (!o.savePath.empty()) {
        if (const auto error = SaveStateFile(o.savePath, unit.State())) {
            std::cerr << "t6sim: " << *error << "\n";
            return kExitFailure;
        }
    }
    return 0;
}
