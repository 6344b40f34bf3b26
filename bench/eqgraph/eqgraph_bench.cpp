// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ graph's costs as the music page has it (plot 600 x 252 pixels, the
// 15-band music equaliser with both crossover sides): one whole redraw
// (plot, summed curve, markers, the highlighted section's area and labels)
// into an image of device pixel ratio 1 and 2, and one drag step from the
// mouse event to the painted frame. Goals: a redraw's median within 1 ms
// at ratio 1 and 1.5 ms at ratio 2, the first paint after a resize with the
// banner within 8 ms at ratio 2. The second argument of the redraws is 1
// when the equaliser is bypassed and the banner shows.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "../support/goal_lines.h"
#include "../support/machine_context.h"
#include "controls/CFStatic.h"
#include "model/model.h"
#include "response/curve_sets.h"
#include "shaped_music.h"

namespace t6 {
namespace {

struct Bench {
    controls::CFStatic graph;
    QImage frame;

    explicit Bench(qreal ratio, bool bypassed = false) {
        static const bool started = [] {
            InstallCurveSets();
            LoadDefaults();
            ShapeMusicLeft();
            return true;
        }();
        (void)started;
        TheModel().image.musicLeft.eqBypass = bypassed ? 1 : 0;
        graph.resize(645, 282);
        graph.Init();
        graph.SetupSets(0);
        graph.SelectSet(0);
        graph.Redraw(5);
        frame = QImage(graph.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        Paint();  // the first paint builds the cached layers
    }
    void Paint() {
        QPainter p(&frame);
        graph.Paint(p);
    }
};

void BM_GraphRedraw(benchmark::State& state) {
    Bench bench(qreal(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        bench.Paint();
        benchmark::DoNotOptimize(bench.frame.constBits());
    }
}
BENCHMARK(BM_GraphRedraw)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// The first paint after a resize: each size puts the banner's text in a
// place no size before it did (widths two pixels apart, 240 of them, and two
// heights), so every layer is made again each time, the banner included.
void BM_GraphFirstPaint(benchmark::State& state) {
    Bench bench(qreal(state.range(0)), state.range(1) != 0);
    constexpr int kWidths = 240;
    bench.frame = QImage(QSize(645 + 2 * kWidths, 285) * state.range(0), QImage::Format_ARGB32_Premultiplied);
    bench.frame.setDevicePixelRatio(qreal(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        bench.graph.resize(645 + 2 * (step % kWidths), step / kWidths % 2 ? 285 : 282);
        ++step;
        bench.graph.Init();
        bench.graph.SetupSets(0);
        bench.Paint();
        benchmark::DoNotOptimize(bench.frame.constBits());
    }
}
BENCHMARK(BM_GraphFirstPaint)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// The first paint after a resize back to a size drawn before (two sizes in
// turn, as a window and its maximised size): the layers are made again, the
// banner comes from those drawn.
void BM_GraphFirstPaintSeen(benchmark::State& state) {
    Bench bench(qreal(state.range(0)), state.range(1) != 0);
    const QSize sizes[] = {QSize(651, 285), QSize(645, 282)};
    bench.frame = QImage(sizes[0] * state.range(0), QImage::Format_ARGB32_Premultiplied);
    bench.frame.setDevicePixelRatio(qreal(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        bench.graph.resize(sizes[step++ % 2]);
        bench.graph.Init();
        bench.graph.SetupSets(0);
        bench.Paint();
        benchmark::DoNotOptimize(bench.frame.constBits());
    }
}
BENCHMARK(BM_GraphFirstPaintSeen)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
void SendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// Band 6 held by its marker and moved one step further each time (back and
// forth), the section recomputed, the summed curve and the frame painted.
void BM_DragStep(benchmark::State& state) {
    Bench bench(qreal(state.range(0)));
    CFilter& band = *TheCurveSets().eqMusicL.GetAt(6);
    const QPoint start(band.Marker().Center().x, band.Marker().Center().y);
    SendMouse(bench.graph, QEvent::MouseMove, start, Qt::NoButton);
    SendMouse(bench.graph, QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const int offset = (step++ % 40) - 20;
        SendMouse(bench.graph, QEvent::MouseMove, start + QPoint(3 * offset, 2 * offset), Qt::LeftButton);
        bench.Paint();
        benchmark::DoNotOptimize(bench.frame.constBits());
    }
    SendMouse(bench.graph, QEvent::MouseButtonRelease, start, Qt::NoButton);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_DragStep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace t6

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    t6::AddMachineContext();
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    t6::GoalReporter reporter(
        {{"BM_GraphRedraw/1/", 1e-3, "redraw at ratio 1 within 1 ms"},
         {"BM_GraphRedraw/2/", 1.5e-3, "redraw at ratio 2 within 1.5 ms"},
         {"BM_GraphFirstPaint/2/1", 8e-3, "first paint after a resize with the banner at ratio 2 within 8 ms"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintGoals();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
