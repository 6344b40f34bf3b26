// SPDX-License-Identifier: GPL-3.0-or-later
// The timers of keeping the link, as the window runs them:
//   BM_MarkerCount        the count behind "N changes waiting": the window's
//                         state taken under the link lock and compared field
//                         by field with what the unit was told;
//   BM_LookPortThere      one look of the watch at a serial path that is there
//                         (stat, and which device node it is);
//   BM_LookPortGoneByUsb  one look when the path is gone and the adapter's USB
//                         place is known: every tty of the system's device
//                         tree is asked where it sits.
// Both run on the UI thread, so each should stay far below a millisecond.
#include <benchmark/benchmark.h>

#include <pty.h>
#include <unistd.h>

#include <mutex>

#include "app/EditRecorder.h"
#include "app/Nodra.h"
#include "fields/field_diff.h"
#include "link/port_presence.h"
#include "model/model.h"
#include "protocol/change.h"
#include "protocol/link_lock.h"

namespace t6::app {
namespace {

void BM_MarkerCount(benchmark::State& state) {
    PrepareModel();
    const EditableState told = CaptureEditable();
    // A few edits waiting: a band, a delay, a master volume.
    Model& model = TheModel();
    model.image.musicLeft.bands[3].gainCode = 7;
    model.image.echoA.delay.lo = 40;
    model.system.masterVolume[2] = 33;
    for (auto _ : state) {
        std::lock_guard lock(LinkLock());
        benchmark::DoNotOptimize(ChangeFramesBetween(CaptureEditable(), told));
    }
}
BENCHMARK(BM_MarkerCount)->Unit(benchmark::kMicrosecond);

// The count while the user has not yet answered the question: the user's
// changes are first put onto the unit's settings as read.
void BM_MarkerCountWhileAsked(benchmark::State& state) {
    PrepareModel();
    const EditableState base = CaptureEditable();
    EditableState unit = base;
    unit.image.echoA.volume = 40;
    unit.system.maxVolume[0] = 50;
    Model& model = TheModel();
    model.image.musicLeft.bands[3].gainCode = 7;
    model.system.masterVolume[2] = 33;
    for (auto _ : state) {
        std::lock_guard lock(LinkLock());
        benchmark::DoNotOptimize(ChangeFramesBetween(CarryChanges(base, CaptureEditable(), unit), unit));
    }
}
BENCHMARK(BM_MarkerCountWhileAsked)->Unit(benchmark::kMicrosecond);

void BM_LookPortThere(benchmark::State& state) {
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    for (auto _ : state) {
        const std::string found = FindSerialAgain(name, "");
        benchmark::DoNotOptimize(DeviceIdentity(found));
    }
    ::close(slave);
    ::close(master);
}
BENCHMARK(BM_LookPortThere)->Unit(benchmark::kMicrosecond);

void BM_LookPortGoneByUsb(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(FindSerialAgain("/dev/ttyUSB-gone", "9-9.9"));
}
BENCHMARK(BM_LookPortGoneByUsb)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace t6::app

BENCHMARK_MAIN();
