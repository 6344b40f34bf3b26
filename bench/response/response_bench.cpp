// SPDX-License-Identifier: GPL-3.0-or-later
// The response engine's costs on the largest equaliser the graph shows: 20
// bands and both crossover sides at 36 dB slopes (22 sections, 26 designed
// sections of 420 points). compare_numpy.py runs these beside numpy.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "../support/machine_context.h"
#include "model/codes.h"
#include "response/ktveq.h"
#include "response/plot_mapping.h"

namespace t6 {
namespace {

constexpr int kBands = 20;
constexpr int kSlope36dBButterworth = 11;

// Records and their curve set, bound as the parameter image binds a mic channel.
struct Equaliser {
    std::array<EqBand, kBands> bands{};
    CrossoverRecord highPass{0, {}, kSlope36dBButterworth};
    CrossoverRecord lowPass{1, {}, kSlope36dBButterworth};
    CKTVEQ set;

    Equaliser() {
        for (int i = 0; i < kBands; ++i) {
            EqBand& b = bands[std::size_t(i)];
            b.freqCode.set(std::uint16_t(5 + 18 * i));
            b.gainCode = std::uint8_t(60 + 9 * i);
            b.qIndex = std::uint8_t(5 * i);
            b.kind = std::uint8_t(1 + i % 3);  // peaking, low shelf, high shelf
        }
        highPass.freqCode.set(40);
        lowPass.freqCode.set(330);
        set.Build(bands, 22, &highPass, &lowPass);
        set.SetRect({0, 0, 600, 300});
    }

    void RebindAll() {
        for (int i = 0; i < kBands; ++i) set.GetAt(i)->SetBand(&bands[std::size_t(i)]);
        set.GetHighPass()->SetCrossover(&highPass);
        set.GetLowPass()->SetCrossover(&lowPass);
    }
};

void BM_BandSetter(benchmark::State& state) {
    Equaliser eq;
    CFilter* band = eq.set.GetAt(7);
    int code = 100;
    for (auto _ : state) {
        band->SetGainCode(code);
        code = code == 100 ? 140 : 100;
        benchmark::DoNotOptimize(band->Db().data());
    }
}
BENCHMARK(BM_BandSetter);

void BM_SumCurve(benchmark::State& state) {
    Equaliser eq;
    for (auto _ : state) {
        eq.set.SumCurve();
        benchmark::DoNotOptimize(eq.set.Curve().data());
    }
}
BENCHMARK(BM_SumCurve);

// One mouse-move of a band drag: the band is redesigned, and what the graph
// then draws computed: the sum and the dragged band's own polygon.
void BM_DragStep(benchmark::State& state) {
    Equaliser eq;
    CFilter* band = eq.set.GetAt(9);
    band->BeginDrag(band->Marker().Center());
    const Point a = band->Marker().Center() + Point{4, 3};
    const Point b = band->Marker().Center() - Point{4, 3};
    bool toA = true;
    for (auto _ : state) {
        band->DragBand(toA ? a : b);
        toA = !toA;
        eq.set.SumCurve();
        benchmark::DoNotOptimize(eq.set.Curve().data());
        benchmark::DoNotOptimize(band->CurvePoints().data());
    }
}
BENCHMARK(BM_DragStep);

// What CommitImage does to this set: every section bound and recomputed.
void BM_FullRebind(benchmark::State& state) {
    Equaliser eq;
    for (auto _ : state) {
        eq.RebindAll();
        benchmark::DoNotOptimize(eq.set.GetAt(0)->Db().data());
    }
}
BENCHMARK(BM_FullRebind);

}  // namespace

// An FNV-1a digest of what the benchmarks compute (every section's levels,
// the sum's points and a dragged band's polygon), so that runs of the grid
// loops' versions are seen to compute the same bits.
std::string CurvesDigest() {
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    Equaliser eq;
    eq.RebindAll();
    CFilter* band = eq.set.GetAt(9);
    band->BeginDrag(band->Marker().Center());
    band->DragBand(band->Marker().Center() + Point{4, 3});
    eq.set.SumCurve();
    for (int i = 0; i < eq.set.GetSize(); ++i) add(eq.set.GetAt(i)->Db().data(), sizeof(DbCurve));
    add(eq.set.Curve().data(), sizeof eq.set.Curve());
    add(band->CurvePoints().data(), sizeof band->CurvePoints());
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace t6

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    t6::AddMachineContext();
    benchmark::AddCustomContext("curves digest", t6::CurvesDigest());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
