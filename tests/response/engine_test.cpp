// SPDX-License-Identifier: GPL-3.0-or-later
// The grid, section design and evaluation, crossover cascades and the plot mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "model/codes.h"
#include "reference_eval.h"
#include "response/biquad.h"
#include "response/plot_mapping.h"
#include "response/response_grid.h"

namespace t6 {
namespace {

using test::LongDb;
using test::PlainDb;

// --- grid ----------------------------------------------------------------------

TEST(ResponseGridTest, TellingRows) {
    const auto& hz = ResponseGrid::Get().hz;
    const struct {
        int k;
        double hz;
    } rows[] = {{0, 10.0}, {6, 11.3},  {35, 19.7},  {59, 31.3},  {116, 94},    {117, 95},   {118, 97},
                {119, 99}, {120, 101}, {239, 1000}, {240, 1020}, {396, 20600}, {419, 32000}};
    for (const auto& row : rows) EXPECT_EQ(hz[row.k], row.hz) << "k = " << row.k;
}

TEST(ResponseGridTest, AscendingWholeTenthsAndTheCodeListIsItsSubset) {
    const ResponseGrid& g = ResponseGrid::Get();
    for (int k = 0; k < kGridPoints; ++k) {
        EXPECT_EQ(g.hz[k], g.tenths[k] / 10.0);
        EXPECT_EQ(int(std::trunc(10.0 * g.hz[k])), g.tenths[k]) << "10 f truncates to another integer at " << k;
        if (k > 0) {
            EXPECT_GT(g.hz[k], g.hz[k - 1]);
        }
    }
    for (int code = 0; code < kFreqCodeCount; ++code)
        EXPECT_EQ(EqFreqOfCode(code), g.hz[code + kGridIndexOfCode0]) << "code " << code;
}

TEST(ResponseGridTest, TrigTablesAreTheDirectValues) {
    const ResponseGrid& g = ResponseGrid::Get();
    for (int k = 0; k < kGridPoints; ++k) {
        const double w = std::numbers::pi * g.tenths[k] / 960000.0;
        EXPECT_EQ(g.cos1[k], std::cos(w));
        EXPECT_EQ(g.negSin1[k], -std::sin(w));
        EXPECT_EQ(g.cos2[k], std::cos(2.0 * w));
        EXPECT_EQ(g.negSin2[k], -std::sin(2.0 * w));
    }
}

// --- design and evaluation ----------------------------------------------------------

struct DesignCase {
    SectionType type;
    double hz, q, gainDb;
};
// A case prints as what it tests, so that test names stay short and the same from run to run.
void PrintTo(const DesignCase& c, std::ostream* os) {
    *os << "type " << int(c.type) << ", " << c.hz << " Hz, Q " << c.q << ", " << c.gainDb << " dB";
}

// Ordinary settings and the extremes of the codes: lowest and highest
// frequency, Q 0.4 and 128, +-24 dB.
const DesignCase kDesigns[] = {
    {SectionType::Peaking, 1000, 0.71, 6},    {SectionType::Peaking, 1000, 0.71, -12},
    {SectionType::Peaking, 19.7, 128, 24},    {SectionType::Peaking, 20600, 128, -24},
    {SectionType::Peaking, 19.7, 0.4, -24},   {SectionType::LowShelf, 101, 0.71, 6},
    {SectionType::LowShelf, 19.7, 128, 24},   {SectionType::LowShelf, 20600, 0.4, -24},
    {SectionType::HighShelf, 19.7, 128, 24},  {SectionType::HighShelf, 20600, 128, -24},
    {SectionType::HighShelf, 5000, 1.0, 12},  {SectionType::HighPass, 19.7, 0.5, 0},
    {SectionType::HighPass, 20600, 1.932, 0}, {SectionType::LowPass, 19.7, 1.932, 0},
    {SectionType::LowPass, 20600, 0.5, 0},
};

class DesignTest : public ::testing::TestWithParam<DesignCase> {};

TEST_P(DesignTest, GridEvaluationEqualsThePlainEvaluation) {
    const DesignCase d = GetParam();
    const BiquadCoeffs c = DesignBiquad(d.type, d.hz, d.q, d.gainDb);
    DbCurve db;
    SectionDb(c, db);
    for (int k = 0; k < kGridPoints; ++k) {
        ASSERT_NEAR(db[k], PlainDb(c, k), 1e-12) << "k = " << k;
        ASSERT_NEAR(db[k], ReferenceSectionDb(c, k), 1e-12) << "k = " << k;
    }
}

TEST_P(DesignTest, AgreesWithALongDoubleEvaluation) {
    const DesignCase d = GetParam();
    const BiquadCoeffs c = DesignBiquad(d.type, d.hz, d.q, d.gainDb);
    DbCurve db;
    SectionDb(c, db);
    // Q 128 near 20 Hz puts the poles next to the unit circle: the levels
    // still agree far better than 1e-6 dB.
    for (int k = 0; k < kGridPoints; ++k) {
        const double hz = ResponseGrid::Get().hz[k];
        ASSERT_NEAR(db[k], LongDb(c, hz), 1e-6) << "k = " << k;
        ASSERT_NEAR(ReferenceSectionDb(c, k), LongDb(c, hz), 1e-6) << "k = " << k;
    }
}

TEST_P(DesignTest, ACascadeSumsTheLevelsOfItsSections) {
    const DesignCase d = GetParam();
    const BiquadCoeffs c = DesignBiquad(d.type, d.hz, d.q, d.gainDb);
    const BiquadCoeffs flat;
    const BiquadCoeffs sections[] = {c, flat, c};
    DbCurve db;
    CascadeDb(sections, db);
    for (int k = 0; k < kGridPoints; ++k) {
        ASSERT_NEAR(db[k], 2.0 * PlainDb(c, k), 1e-11) << "k = " << k;
        ASSERT_NEAR(db[k], ReferenceCascadeDb(sections, k), 1e-11) << "k = " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, DesignTest, ::testing::ValuesIn(kDesigns));

// Levels whose quotient leaves the normal range (a zero on the unit circle,
// overflow) go through the library's logarithm: -inf where |H| is 0.
TEST(DesignTest, QuotientsOutsideTheNormalRangeTakeTheLibraryLogarithm) {
    const ResponseGrid& g = ResponseGrid::Get();
    // b0 + b1 z^-1 + b2 z^-2 with a double zero at grid entry 100.
    BiquadCoeffs zero;
    zero.b0 = 1.0;
    zero.b1 = -2.0 * g.cos1[100];
    zero.b2 = 1.0;
    DbCurve db;
    SectionDb(zero, db);
    for (int k = 0; k < kGridPoints; ++k) {
        if (k == 100) continue;
        ASSERT_NEAR(db[k], ReferenceSectionDb(zero, k), 1e-9) << "k = " << k;
    }
    EXPECT_LT(db[100], -200.0);  // |N|^2 rounds to a tiny value or to 0 (then -inf)

    BiquadCoeffs huge;
    huge.b0 = 1e200;
    const BiquadCoeffs twice[] = {huge, huge};
    CascadeDb(twice, db);  // |N|^2 of the cascade overflows to inf
    for (double v : db) ASSERT_TRUE(std::isinf(v) && v > 0);
}

DbCurve DbOf(const BiquadCoeffs& c) {
    DbCurve db;
    SectionDb(c, db);
    return db;
}

TEST(DesignTest, PeakingReachesItsGainAtTheCentre) {
    constexpr int k1000 = 239;
    for (double gain : {6.0, -12.0, 24.0, -24.0})
        EXPECT_NEAR(DbOf(DesignBiquad(SectionType::Peaking, 1000, 0.71, gain))[k1000], gain, 1e-9) << gain;
}

TEST(DesignTest, ShelvesHaveHalfTheirGainAtTheCornerAndAllOfItFarAway) {
    const DbCurve low = DbOf(DesignBiquad(SectionType::LowShelf, 101, 0.71, 6));
    EXPECT_NEAR(low[120], 3.0, 1e-3);  // 101 Hz
    EXPECT_NEAR(low[0], 6.0, 1e-3);    // 10 Hz
    EXPECT_NEAR(low[419], 0.0, 1e-3);  // 32 kHz
    const DbCurve high = DbOf(DesignBiquad(SectionType::HighShelf, 1000, 0.71, -6));
    EXPECT_NEAR(high[239], -3.0, 1e-3);
    EXPECT_NEAR(high[0], 0.0, 1e-3);
}

TEST(DesignTest, FirstOrderSectionsAreThreeDecibelsDownAtTheCornerAndComplementary) {
    for (double hz : {19.7, 1020.0, 20600.0}) {
        const BiquadCoeffs hp = DesignFirstOrder(CrossoverSide::HighPass, hz);
        const BiquadCoeffs lp = DesignFirstOrder(CrossoverSide::LowPass, hz);
        EXPECT_EQ(hp.b2, 0.0);
        EXPECT_EQ(hp.a2, 0.0);
        EXPECT_NEAR(LongDb(hp, hz), -3.0103, 1e-4) << hz;
        EXPECT_NEAR(LongDb(lp, hz), -3.0103, 1e-4) << hz;
        // A first-order pair sums to an all-pass: |HP|^2 + |LP|^2 = 1 everywhere.
        for (double f : {10.0, 500.0, 30000.0}) {
            const double sum = std::norm(test::LongResponse(hp, f)) + std::norm(test::LongResponse(lp, f));
            EXPECT_NEAR(sum, 1.0, 1e-9) << hz << " at " << f;
        }
    }
}

// --- crossovers -------------------------------------------------------------------

CrossoverRecord Xover(std::uint8_t side, int code, int slope) {
    CrossoverRecord r;
    r.side = side;
    r.freqCode.set(std::uint16_t(code));
    r.slope = std::uint8_t(slope);
    return r;
}

constexpr int kCode1020 = 205;  // grid entry 240
constexpr int kGrid1020 = 240;

// At its corner a second-order section of the cookbook has |H| = Q exactly
// (the bilinear transform is pre-warped there) and the first-order section
// 1/sqrt(2), so each level is 20 log10 of the product; the rounded figures
// are the ones quoted for the unit.
TEST(CrossoverTest, LevelAtTheCorner) {
    const double firstOrder = 20 * std::log10(std::sqrt(0.5));
    const struct {
        std::uint8_t side;
        int slope;
        double db, rounded;
    } cases[] = {
        {0, 3, 20 * std::log10(0.7071), -3.01},              // 12 dB Butterworth
        {0, 9, 40 * std::log10(0.71), -5.95},                // 24 dB Linkwitz-Riley: two sections of Q 0.71
        {0, 1, firstOrder, -3.01},                           // 6 dB/oct
        {0, 6, 20 * std::log10(1.0) + firstOrder, -3.01},    // 18 dB Butterworth: Q 1.0 and the first-order section
        {1, 2, 20 * std::log10(0.5773), -4.77},              // 12 dB Bessel low-pass
        {1, 4, 20 * std::log10(0.5), -6.02},                 // 12 dB Linkwitz-Riley: Q 0.5
        {1, 5, 20 * std::log10(0.691) + firstOrder, -6.22},  // 18 dB Bessel
        {1, 12, 20 * std::log10(0.5 * 1.0 * 1.0), -6.02},    // 36 dB Linkwitz-Riley: 0.5, 1.0, 1.0
        {0, 11, 20 * std::log10(0.5177 * 0.7071 * 1.932), -3.01},  // 36 dB Butterworth
    };
    for (const auto& c : cases) {
        DbCurve db;
        CrossoverResponse(Xover(c.side, kCode1020, c.slope), db);
        EXPECT_NEAR(db[kGrid1020], c.db, 1e-9) << "slope " << c.slope << " side " << int(c.side);
        EXPECT_NEAR(db[kGrid1020], c.rounded, 0.005) << "slope " << c.slope << " side " << int(c.side);
    }
}

TEST(CrossoverTest, EverySlopeCodeBuildsItsSectionsAndFallsAtSixDecibelsPerOrderAndOctave) {
    const struct {
        int order, sections;
        bool firstOrder;
        SlopeFamily family;
    } expected[kSlopeCount] = {
        {0, 0, false, SlopeFamily::Butterworth},   {1, 0, true, SlopeFamily::Butterworth},
        {2, 1, false, SlopeFamily::Bessel},        {2, 1, false, SlopeFamily::Butterworth},
        {2, 1, false, SlopeFamily::LinkwitzRiley}, {3, 1, true, SlopeFamily::Bessel},
        {3, 1, true, SlopeFamily::Butterworth},    {4, 2, false, SlopeFamily::Bessel},
        {4, 2, false, SlopeFamily::Butterworth},   {4, 2, false, SlopeFamily::LinkwitzRiley},
        {6, 3, false, SlopeFamily::Bessel},        {6, 3, false, SlopeFamily::Butterworth},
        {6, 3, false, SlopeFamily::LinkwitzRiley},
    };
    for (int code = 0; code < kSlopeCount; ++code) {
        const CrossoverSlope s = CrossoverSlope::OfCode(code);
        EXPECT_EQ(s.order, expected[code].order) << code;
        EXPECT_EQ(int(s.SectionQs().size()), expected[code].sections) << code;
        EXPECT_EQ(s.HasFirstOrder(), expected[code].firstOrder) << code;
        if (s.order > 0) {
            EXPECT_EQ(s.family, expected[code].family) << code;
        }
        // Far below a 20.6 kHz high-pass corner the level rises 20 log10 of
        // the frequency ratio per order (6 dB per octave and order).
        DbCurve db;
        CrossoverResponse(Xover(0, kFreqCodeMax, code), db);
        const auto& hz = ResponseGrid::Get().hz;
        const double perOrder = 20 * std::log10(hz[72] / hz[36]);
        EXPECT_NEAR(db[72] - db[36], perOrder * s.order, 0.01 * s.order + 1e-12) << "slope " << code;
    }
}

TEST(CrossoverTest, SectionQsComeFromTheirTableRows) {
    const struct {
        int code;
        std::vector<double> qs;
    } cases[] = {
        {2, {0.5773}},
        {3, {0.7071}},
        {4, {0.5}},
        {5, {0.691}},
        {6, {1.0}},
        {7, {0.5219, 0.8055}},
        {8, {0.5412, 1.3065}},
        {9, {0.71, 0.71}},
        {10, {0.5103, 0.6112, 1.0234}},
        {11, {0.5177, 0.7071, 1.932}},
        {12, {0.5, 1.0, 1.0}},
    };
    for (const auto& c : cases) {
        const auto qs = CrossoverSlope::OfCode(c.code).SectionQs();
        EXPECT_EQ(std::vector<double>(qs.begin(), qs.end()), c.qs) << c.code;
    }
    // Rows no code reaches are kept with the table.
    EXPECT_EQ(kSlopeQTable[1 * 5 + 4][3], 2.5628);  // Butterworth order 8
    EXPECT_EQ(kSlopeQTable[2 * 5 + 1][0], 0.6);     // Linkwitz-Riley order 3
    EXPECT_EQ(kSlopeQTable[0 * 5 + 4][1], 1.2258);  // Bessel order 8
}

TEST(CrossoverTest, CascadeIsTheSumOfItsSectionsInDecibels) {
    for (int code = 1; code < kSlopeCount; ++code) {
        for (std::uint8_t side : {std::uint8_t(0), std::uint8_t(1)}) {
            const CrossoverRecord r = Xover(side, 150, code);
            DbCurve db;
            CrossoverResponse(r, db);
            const double hz = EqFreqOfCode(150);
            const SectionType type = side == 0 ? SectionType::HighPass : SectionType::LowPass;
            const CrossoverSlope s = CrossoverSlope::OfCode(code);
            for (int k = 0; k < kGridPoints; ++k) {
                double sum = 0;
                for (double q : s.SectionQs()) sum += PlainDb(DesignBiquad(type, hz, q, 0), k);
                if (s.HasFirstOrder())
                    sum +=
                        PlainDb(DesignFirstOrder(side == 0 ? CrossoverSide::HighPass : CrossoverSide::LowPass, hz), k);
                // One logarithm of the power product instead of one per section.
                ASSERT_NEAR(db[k], sum, 1e-12 * std::max(1.0, std::abs(sum)))
                    << "slope " << code << " side " << int(side) << " k " << k;
            }
        }
    }
}

TEST(CrossoverTest, BypassUnknownSlopesAndOddRecordsStayFlatOrSafe) {
    for (int slope : {0, 13, 255}) {
        DbCurve db;
        db.fill(7.0);
        CrossoverResponse(Xover(0, 100, slope), db);
        for (double v : db) ASSERT_EQ(v, 0.0) << "slope " << slope;
    }
    // A code beyond the list reads as its top entry; any non-zero side is a low-pass.
    DbCurve beyond, top, oddSide, lowPass;
    CrossoverResponse(Xover(0, 9999, 3), beyond);
    CrossoverResponse(Xover(0, kFreqCodeMax, 3), top);
    EXPECT_EQ(beyond, top);
    CrossoverResponse(Xover(7, 100, 3), oddSide);
    CrossoverResponse(Xover(1, 100, 3), lowPass);
    EXPECT_EQ(oddSide, lowPass);
}

// --- plot mapping --------------------------------------------------------------------

TEST(PlotMappingTest, FrequencyAxis) {
    EXPECT_NEAR(FreqToX(1000, 600), 345.1, 0.05);
    EXPECT_NEAR(FreqToX(20, 600), 51.9, 0.05);
    EXPECT_NEAR(FreqToX(20000, 600), 569.6, 0.05);
    EXPECT_DOUBLE_EQ(FreqToX(10, 600), 0.0);
    EXPECT_DOUBLE_EQ(FreqToX(30000, 600), 600.0);
    EXPECT_DOUBLE_EQ(XToFreq(0, 600), 10.0);
    EXPECT_NEAR(XToFreq(600, 600), 30000.0, 1e-9);
    for (int x : {1, 100, 345, 599}) EXPECT_NEAR(FreqToX(XToFreq(x, 600), 600), x, 1e-9);
}

TEST(PlotMappingTest, LevelAxisAndTheHalfDecibelShiftAwayFromZero) {
    EXPECT_DOUBLE_EQ(DbToY(12, 300), 0.0);
    EXPECT_DOUBLE_EQ(DbToY(-24, 300), 300.0);
    EXPECT_DOUBLE_EQ(DbToY(0, 300), 100.0);
    EXPECT_DOUBLE_EQ(DbToY(0, 301), 301.0 / 3);  // no integer division of the height
    const struct {
        int y, h;
        double db;
    } cases[] = {{0, 300, 12.5},  {300, 300, -24.5}, {100, 300, -0.5},
                 {99, 300, 0.62}, {101, 300, -0.62}, {150, 300, -6.5}};
    for (const auto& c : cases) EXPECT_NEAR(YToDb(c.y, c.h), c.db, 1e-12) << c.y << "/" << c.h;
}

}  // namespace
}  // namespace t6
