// SPDX-License-Identifier: GPL-3.0-or-later
// CKTVEQ: section order and names, the dynamic form, the summed curve and SetRect.
#include <gtest/gtest.h>

#include <array>

#include "model/codes.h"
#include "response/ktveq.h"
#include "response/plot_mapping.h"

namespace t6 {
namespace {

constexpr int kW = 600;
// A multiple of 3, because 0 dB lies a third of the way down: row 100, drawn at y 110 once the
// 10-pixel plot origin is added.
constexpr int kH = 300;

EqBand Band(int code, int gainCode, EqKind kind) {
    EqBand b;
    b.freqCode.set(std::uint16_t(code));
    b.gainCode = std::uint8_t(gainCode);
    b.qIndex = kQIndexDefault;
    b.kind = kind;
    return b;
}

// The records of one music-sized equaliser.
struct MusicLike : ::testing::Test {
    // The set keeps pointers to these records rather than copies, so they are declared before it
    // and outlive it.
    std::array<EqBand, 15> bands{};
    CrossoverRecord highPass{0, {}, 0};
    CrossoverRecord lowPass{1, {}, 0};
    CKTVEQ set;
    void SetUp() override {
        // With both slopes at 0 and each band bypassed, the sections all start flat; a test then
        // shapes only the ones it needs.
        lowPass.freqCode.set(kFreqCodeMax);
        for (auto& b : bands) b = Band(kFreqCode1kHz, kGainCodeZeroDb, kEqBypass);
        set.Build(bands, 20, &highPass, &lowPass);
        set.SetRect({0, 0, kW, kH});
    }
};

TEST_F(MusicLike, SectionsInBandOrderThenHighPassThenLowPass) {
    ASSERT_EQ(set.GetSize(), 17);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(set.GetAt(i)->GetName(), std::to_string(i + 1));
        EXPECT_EQ(set.GetAt(i)->Band(), &bands[std::size_t(i)]);
    }
    EXPECT_EQ(set.HighPassIndex(), 15);
    EXPECT_EQ(set.LowPassIndex(), 16);
    EXPECT_EQ(set.GetHighPass(), set.GetAt(15));
    EXPECT_EQ(set.GetLowPass(), set.GetAt(16));
    EXPECT_EQ(set.GetHighPass()->GetName(), "H");
    EXPECT_EQ(set.GetLowPass()->GetName(), "L");
    // The number given to Build reaches the high pass even though its name shows "H" instead of
    // it.
    EXPECT_EQ(set.GetHighPass()->Number(), 20);
    EXPECT_EQ(set.GetHighPass()->Crossover(), &highPass);
    EXPECT_EQ(set.GetLowPass()->GetKind(), FilterKind::LowPass);
    EXPECT_EQ(set.GetAt(17), nullptr);
    EXPECT_EQ(set.GetAt(-1), nullptr);
    EXPECT_FALSE(set.GetAt(0)->GainLimit12());
}

TEST_F(MusicLike, FlatSetDrawsTheZeroDecibelLine) {
    set.SumCurve();
    for (const PointF& p : set.Curve()) ASSERT_EQ(p.y, float(kH / 3 + 10));
}

TEST_F(MusicLike, SumIsThePlainSumOfEverySection) {
    set.GetAt(3)->SetKind(FilterKind::Peaking);
    set.GetAt(3)->SetGainCode(150);
    set.GetAt(4)->SetKind(FilterKind::Peaking);
    // Gain code 150 is (150 - 120) / 5 = 6 dB. Two such bands give 12 dB at entry 239, the 1 kHz
    // point, which is plot row 0 and so y 10.
    set.GetAt(4)->SetGainCode(150);  // same frequency: +12 dB together
    set.SumCurve();
    EXPECT_NEAR(set.Curve()[239].y, DbToY(12.0, kH) + 10, 1e-4);

    set.GetAt(7)->SetKind(FilterKind::LowShelf);
    set.GetAt(7)->SetEqFreqCode(60);
    set.GetAt(7)->SetGainCode(40);
    set.GetHighPass()->SetXoverSlope(11);
    set.GetHighPass()->SetXoverFreqCode(20);
    set.GetLowPass()->SetXoverSlope(5);
    set.GetLowPass()->SetXoverFreqCode(300);
    set.SumCurve();
    for (int k = 0; k < kGridPoints; ++k) {
        // The comparison below is exact, so the levels are added as doubles in section order and
        // narrowed to float once, after the mapping to a row.
        double sum = 0;
        for (int s = 0; s < set.GetSize(); ++s) sum += set.GetAt(s)->Db()[k];
        ASSERT_EQ(set.Curve()[k].y, float(DbToY(sum, kH) + 10)) << k;
    }
}

TEST_F(MusicLike, SetRectPlacesEveryPointAndEverySection) {
    const auto& hz = ResponseGrid::Get().hz;
    // The summed curve keeps fractional positions, unlike the whole-pixel polygons of the
    // sections.
    for (int k = 0; k < kGridPoints; ++k) ASSERT_EQ(set.Curve()[k].x, float(FreqToX(hz[k], kW) + 35)) << k;
    EXPECT_GT(set.Curve()[419].x, float(kW + 35));  // not held inside the plot: the graph clips
    // The rectangle gives corners, not a size: 310 - 10 = 300 wide and 160 - 10 = 150 high. Each
    // polygon therefore ends at x 300 + 35 = 335 and y 150 / 3 + 10 = 60.
    set.SetRect({10, 10, 310, 160});
    EXPECT_EQ(set.PlotWidth(), 300);
    EXPECT_EQ(set.PlotHeight(), 150);
    for (int s = 0; s < set.GetSize(); ++s) {
        EXPECT_EQ(set.GetAt(s)->PlotWidth(), 300);
        EXPECT_EQ(set.GetAt(s)->CurvePoints().back(), (Point{335, 60}));
    }
}

TEST(KtveqTest, DynamicSetHasThreeBandsTenBytesApartWithTheTwelveDecibelFloor) {
    std::array<DynEqBand, 3> dyn{};
    CKTVEQ set;
    set.BuildDynamic(dyn);
    ASSERT_EQ(set.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(set.GetAt(i)->Band(), &dyn[std::size_t(i)].band);
        EXPECT_TRUE(set.GetAt(i)->GainLimit12());
        EXPECT_EQ(set.GetAt(i)->GetName(), std::to_string(i + 1));
    }
    // Subtracted as byte pointers, since a difference of EqBand pointers would count in whole
    // EqBand records and not show the 10-byte stride of DynEqBand.
    EXPECT_EQ(
        reinterpret_cast<std::uint8_t*>(set.GetAt(1)->Band()) - reinterpret_cast<std::uint8_t*>(set.GetAt(0)->Band()),
        10);
    EXPECT_EQ(set.HighPassIndex(), -1);
    EXPECT_EQ(set.LowPassIndex(), -1);
}

TEST(KtveqTest, ALowPassAloneSitsRightAfterTheBands) {
    std::array<EqBand, 2> bands{};
    CrossoverRecord lowPass{1, {}, 0};
    CKTVEQ set;
    // The null high pass takes no slot, so the low pass gets index 2, straight after bands 0 and
    // 1.
    set.Build(bands, 3, nullptr, &lowPass);
    ASSERT_EQ(set.GetSize(), 3);
    EXPECT_EQ(set.LowPassIndex(), 2);
    EXPECT_EQ(set.GetLowPass(), set.GetAt(2));
}

}  // namespace
}  // namespace t6
