// SPDX-License-Identifier: GPL-3.0-or-later
// What a user waits for in the window, painted as a screen of device pixel
// ratio 2 shows it (offscreen, QT_SCALE_FACTOR=2): a tab switch (the page's
// UpdateFromImage and the window's first paint of it) and a preset load
// (every curve set re-bound, the shown page refreshed and painted). Goal:
// each within one frame, 16 ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "../support/goal_lines.h"
#include "../support/machine_context.h"
#include "app/Nodra.h"
#include "app/NodraDlg.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "response/curve_sets.h"

namespace t6::app {
namespace {

// One window, off line, after its automatic connection attempt; closed by
// main() while the application still exists.
std::unique_ptr<CNodraDlg> theWindow;

CNodraDlg& Window() {
    if (!theWindow)
        theWindow = [] {
            CNodraDlg::Options options;
            options.boxes = [](const BoxRequest&) { return BoxAnswer::Ok; };
            auto w = std::make_unique<CNodraDlg>(std::move(options));
            w->show();
            QElapsedTimer waited;
            waited.start();
            while (w->Phase() != LinkPhase::Failed && waited.elapsed() < 5000) QApplication::processEvents();
            return w;
        }();
    return *theWindow;
}

// What the event loop does next: the posted updates, painted once into the
// window's backing store.
void Paint(CNodraDlg&) { QApplication::processEvents(); }

const char* const kTabNames[kTabCount] = {"music",  "deq", "mic",  "effect",   "main",
                                          "center", "sub", "rear", "surround", "system"};

// From the music page (or, for the music page, the system page) to the tab.
void BM_TabSwitch(benchmark::State& state) {
    CNodraDlg& window = Window();
    const int tab = int(state.range(0));
    const int from = tab == kTabMusic ? kTabSystem : kTabMusic;
    state.SetLabel(kTabNames[tab]);
    for (auto _ : state) {
        state.PauseTiming();
        window.SelectPage(from);
        Paint(window);
        state.ResumeTiming();
        window.SelectPage(tab);
        Paint(window);
    }
}
BENCHMARK(BM_TabSwitch)->DenseRange(0, kTabCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two presets that differ in every equaliser, loaded in turn on the tab.
struct Presets {
    QTemporaryDir folder;
    std::filesystem::path a, b;
    Presets() {
        a = folder.filePath(QStringLiteral("a.dia")).toStdString();
        b = folder.filePath(QStringLiteral("b.dia")).toStdString();
        Save(a, 0);
        Save(b, 1);
    }
    static void Save(const std::filesystem::path& path, int variant) {
        LoadDefaults();
        auto shape = [variant](auto& bands) {
            for (std::size_t i = 0; i < bands.size(); ++i) {
                bands[i].gainCode = std::uint8_t(60 + (7 * i + 40 * variant) % 120);
                bands[i].qIndex = std::uint8_t((5 * i + 11 * variant) % 100);
                bands[i].kind = std::uint8_t(1 + (i + variant) % 3);
            }
        };
        ParamImage& image = TheModel().image;
        shape(image.musicLeft.bands);
        shape(image.musicRight.bands);
        shape(image.micLeft.bands);
        shape(image.micRight.bands);
        shape(image.echoA.bands);
        shape(image.echoB.bands);
        shape(image.reverb.bands);
        for (auto& set : image.outputSets)
            for (auto& channel : set.channels) shape(channel.bands);
        if (SavePreset(path) != PresetError::None) std::abort();
    }
};

void BM_PresetLoad(benchmark::State& state) {
    CNodraDlg& window = Window();
    static Presets presets;
    const int tab = int(state.range(0));
    state.SetLabel(kTabNames[tab]);
    window.SelectPage(tab);
    Paint(window);
    bool second = false;
    for (auto _ : state) {
        if (LoadPreset(second ? presets.b : presets.a) != PresetError::None) std::abort();
        second = !second;
        window.ShowCurrentPage();
        window.UpdateStatus(true);
        Paint(window);
    }
}
BENCHMARK(BM_PresetLoad)->DenseRange(0, kTabCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace t6::app

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QApplication::setFont(t6::app::WindowFont());
    t6::app::PrepareModel();
    benchmark::Initialize(&argc, argv);
    t6::AddMachineContext();
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("device pixel ratio %.1f\n", t6::app::Window().devicePixelRatioF());
    t6::GoalReporter reporter(
        {{"BM_TabSwitch/", 16e-3, "tab switch within 16 ms"}, {"BM_PresetLoad/", 16e-3, "preset load within 16 ms"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintGoals();
    benchmark::Shutdown();
    t6::app::theWindow.reset();
    return met ? 0 : 1;
}
