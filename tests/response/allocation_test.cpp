// SPDX-License-Identifier: GPL-3.0-or-later
// Setters, drags and the summed curve run on every mouse move and redraw;
// none of them may reach the heap. This file counts every allocation of the
// test program through its own global operator new.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "model/codes.h"
#include "response/ktveq.h"

namespace {
// Replaces the global operator new with one that counts, then runs each setter, drag and curve
// step and expects the count to stand still. The filters are built and laid out beforehand, so
// only the steps are measured. The counter is thread_local, so allocations on other threads do not
// disturb it.
thread_local long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    // malloc may return null for size 0, while operator new must return a valid pointer, so one
    // byte is requested instead.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The memory comes from malloc, so both forms of delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace t6 {
namespace {

TEST(AllocationTest, SettersDragsAndSumsNeverAllocate) {
    std::array<EqBand, 20> bands{};
    for (auto& b : bands) {
        b.freqCode.set(kFreqCode1kHz);
        b.gainCode = kGainCodeZeroDb;
        b.qIndex = kQIndexDefault;
        b.kind = kEqPeaking;
    }
    CrossoverRecord highPass{0, {}, 11};
    CrossoverRecord lowPass{1, {}, 6};
    lowPass.freqCode.set(300);
    CKTVEQ set;
    set.Build(bands, 22, &highPass, &lowPass);
    set.SetRect({0, 0, 600, 300});
    CFilter& band = *set.GetAt(4);
    CFilter& hp = *set.GetHighPass();

    const struct {
        const char* what;
        // Building a std::function may allocate; that happens here, before counting, and only the
        // call is measured.
        std::function<void()> run;
    } steps[] = {
        {"SetBand", [&] { band.SetBand(&bands[4]); }},
        {"SetEqFreqCode", [&] { band.SetEqFreqCode(100); }},
        {"SetGainCode", [&] { band.SetGainCode(170); }},
        {"SetQIndex", [&] { band.SetQIndex(40); }},
        {"SetKind", [&] { band.SetKind(FilterKind::HighShelf); }},
        {"SetCrossover", [&] { hp.SetCrossover(&highPass); }},
        {"SetXoverFreqCode", [&] { hp.SetXoverFreqCode(50); }},
        {"SetXoverSlope", [&] { hp.SetXoverSlope(10); }},
        {"DragBand",
         [&] {
             band.BeginDrag(band.Marker().Center());
             band.DragBand(band.Marker().Center() + Point{30, 20});
         }},
        {"DragQ",
         [&] {
             band.BeginQDrag();
             band.DragQ(band.Marker().Center().x + 40);
         }},
        {"DragCrossover",
         [&] {
             hp.BeginDrag(hp.Marker().Center());
             hp.DragCrossover(hp.Marker().Center() + Point{25, 0});
         }},
        {"SumCurve", [&] { set.SumCurve(); }},
        {"SetRect",
         [&] {
             set.SetRect({0, 0, 500, 240});
         }},
    };
    {  // the counter sees the program's allocations
        const long before = allocations;
        // A hundred characters exceed the small-string buffer of the common libraries, so the text
        // needs exactly one allocation.
        std::string text(100, 'x');
        // The volatile read keeps the compiler from dropping the string and its allocation.
        volatile char seen = text[50];
        (void)seen;
        EXPECT_EQ(allocations - before, 1);
    }
    // The steps run in order on the same filters, so each starts from the state the last one left:
    // DragBand moves a high shelf.
    for (const auto& step : steps) {
        const long before = allocations;
        step.run();
        // The difference is computed before the test library builds any message, and each round
        // takes a fresh start value.
        EXPECT_EQ(allocations - before, 0) << step.what;
    }
}

}  // namespace
}  // namespace t6
