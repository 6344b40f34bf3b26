// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting an equaliser on the unit's grid: measurements made from known
// sets of the unit's own bands are fitted back, noise does not derail the
// fit, the options bound what it sets, and bad texts are refused with a
// reason.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <string>

#include "exchange/eq_fit.h"
#include "exchange/eq_import.h"
#include "exchange/level_text.h"
#include "exchange/text_format.h"
#include "fresh_equaliser.h"
#include "model/codes.h"

namespace t6::exchange {
namespace {

// These are the unit's codes, not Hz or dB. From the figures in this file, gain code 60 is -12 dB
// and 105 is -3 dB, so a step is 0.2 dB and 120 is 0 dB; 150 therefore means +6 dB. Frequency code
// 204 is 1000 Hz and Q index 10 is 0.71.
struct KnownBand {
    int kind, freq, q, gain;
};

// The listed bands go in from the first one on, and the rest stay as Fresh made them. The index is
// not checked, so the list must not be longer than the record's bands.
EqualiserRecords WithBands(int bandCount, std::initializer_list<KnownBand> known) {
    EqualiserRecords eq = Fresh(bandCount);
    std::size_t i = 0;
    for (const KnownBand& k : known) {
        EqBand& band = eq.bands[i++];
        band.kind = std::uint8_t(k.kind);
        band.freqCode.set(std::uint16_t(k.freq));
        band.qIndex = std::uint8_t(k.q);
        band.gainCode = std::uint8_t(k.gain);
    }
    return eq;
}

// The level a measurement shows where `eq` would correct it exactly: the
// inverse of its curve, at the grid's frequencies, plus a level of 80 dB.
LevelCurve Inverse(const EqualiserRecords& eq, double level = 80.0) {
    const DbCurve db = EqualiserCurve(eq);
    LevelCurve m;
    // Sampling on the grid's own frequencies keeps interpolation error out of the measurement, so
    // what remains after a fit is the fit's own.
    for (int k = 0; k < kGridPoints; ++k) {
        m.hz.push_back(ResponseGrid::Get().hz[std::size_t(k)]);
        // A band that raises by 6 dB leaves 74 dB in a measurement at 80 dB, which is the hollow
        // it would fill.
        m.db.push_back(level - db[std::size_t(k)]);
    }
    return m;
}

TEST(FitEqualiser, InvertedKnownSetsAreFittedBack) {
    struct Case {
        const char* name;
        int bandCount;
        EqualiserRecords known;
    };
    const Case cases[] = {
        {"one_peak", 10, WithBands(10, {{kEqPeaking, 150, 30, 150}})},
        {"speaker_like", 10,
         WithBands(10, {{kEqLowShelf, 60, 10, 150},
                        {kEqPeaking, 110, 20, 90},
                        {kEqPeaking, 200, 40, 135},
                        {kEqPeaking, 250, 16, 105},
                        {kEqHighShelf, 320, 8, 100},
                        {kEqPeaking, 300, 60, 140}})},
        {"ten_bands", 10,
         WithBands(10, {{kEqPeaking, 40, 16, 140},
                        {kEqPeaking, 80, 30, 95},
                        {kEqPeaking, 120, 10, 130},
                        {kEqPeaking, 160, 45, 100},
                        {kEqPeaking, 190, 20, 128},
                        {kEqPeaking, 220, 35, 110},
                        {kEqPeaking, 255, 12, 135},
                        {kEqPeaking, 290, 50, 90},
                        {kEqHighShelf, 330, 10, 110},
                        {kEqLowShelf, 30, 6, 132}})},
        {"music_fifteen", 15,
         WithBands(15, {{kEqPeaking, 70, 22, 160}, {kEqPeaking, 230, 70, 60}, {kEqLowShelf, 90, 10, 110}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fit starts from a fresh equaliser and learns of the known bands only through the
        // measurement.
        const FitResult fit = FitEqualiser(Inverse(c.known), Fresh(c.bandCount), {});
        ASSERT_TRUE(fit.ok) << fit.error;
        EXPECT_LT(fit.errorAfter.rmsDb, 0.1);
        // Guards the test itself: a case that was nearly flat to begin with would pass the bound
        // above without any fitting.
        EXPECT_GT(fit.errorBefore.rmsDb, 1.0);
        // The errors are those of the curve the graph draws for the fitted records.
        const FitErrors again = CurveErrors(fit.measured, EqualiserCurve(fit.after), fit.target, 20, 20000);
        EXPECT_NEAR(again.rmsDb, fit.errorAfter.rmsDb, 1e-9);
    }
}

// Speaker-like: a bass hump, a dip, a treble rise, a narrow resonance, and
// measurement noise; the fit takes away most of the error and stays in bounds.
LevelCurve Speaker(double noiseDb, unsigned series) {
    // The standard fixes the output of mt19937 for a given seed, so each run sees the same noise.
    // Its numbers are scaled by hand below because the standard distributions may differ between
    // libraries.
    std::mt19937 random(series);
    LevelCurve m;
    // 48 points per octave from 15 Hz to just under 24 kHz, which covers the judged range of 20 Hz
    // to 20 kHz with room at both ends.
    for (double f = 15; f < 24000; f *= std::pow(2.0, 1.0 / 48)) {
        const double octave = std::log2(f);
        // Widths are in octaves. The hump adds its full 6 dB at 70 Hz, the dip takes 4 dB at 2500
        // Hz, the treble term reaches half of its 3 dB at 8 kHz, and the resonance at 430 Hz is
        // only a few hundredths of an octave wide.
        double db = 85.0 + 6.0 * std::exp(-std::pow((octave - std::log2(70)) / 0.7, 2)) -
                    4.0 * std::exp(-std::pow((octave - std::log2(2500)) / 0.4, 2)) +
                    3.0 / (1.0 + std::pow(8000.0 / f, 2)) +
                    5.0 * std::exp(-std::pow((octave - std::log2(430)) / 0.05, 2));
        // Maps the random number to -1 .. +1, so the noise stays within plus or minus noiseDb. The
        // same series at another noiseDb gives the same pattern at another size.
        db += noiseDb * (double(random()) / double(std::mt19937::max()) * 2.0 - 1.0);
        m.hz.push_back(f);
        m.db.push_back(db);
    }
    return m;
}

// The fitted bands judged on the speaker without its noise.
FitErrors OnClean(const FitResult& fit, const LevelCurve& clean) {
    DbCurve measured, flat{};
    // The clean curve has its own frequencies, so it is interpolated to the grid before the two
    // can be compared.
    for (int k = 0; k < kGridPoints; ++k) measured[std::size_t(k)] = clean.At(ResponseGrid::Get().hz[std::size_t(k)]);
    return CurveErrors(measured, EqualiserCurve(fit.after), flat, 20, 20000);
}

TEST(FitEqualiser, NoiseDoesNotDerailTheFit) {
    FitOptions options;
    options.maxBoostDb = 3.0;
    options.bands = 6;
    const LevelCurve clean = Speaker(0.0, 7);
    const FitResult cleanFit = FitEqualiser(clean, Fresh(10), options);
    ASSERT_TRUE(cleanFit.ok);
    EXPECT_LT(cleanFit.errorAfter.rmsDb, cleanFit.errorBefore.rmsDb * 0.5);
    // Both runs use series 7, like the clean one, so they differ in the size of the noise and not
    // in its shape.
    for (const double noise : {1.0, 3.0}) {
        SCOPED_TRACE(noise);
        const FitResult fit = FitEqualiser(Speaker(noise, 7), Fresh(10), options);
        ASSERT_TRUE(fit.ok) << fit.error;
        EXPECT_LT(fit.errorAfter.rmsDb, fit.errorBefore.rmsDb);
        // Judged without the noise, the fit may be worse than the clean one by 0.1 dB per dB of
        // noise: 0.3 dB at a noise of 3 dB.
        EXPECT_LT(OnClean(fit, clean).rmsDb, cleanFit.errorAfter.rmsDb + 0.1 * noise);
        EXPECT_LE(fit.bandsUsed, 6);
        for (const EqBand& band : fit.after.bands) {
            // A bypassed band is not in use, so the bound does not apply to the gain it holds.
            if (band.kind == kEqBypass) continue;
            EXPECT_LE(GainDbOfCode(band.gainCode), 3.0 + 1e-9);
        }
    }
}

TEST(FitEqualiser, OptionsBoundTheBands) {
    const LevelCurve m = Speaker(0.0, 1);
    FitOptions narrow;
    narrow.maxQ = 2.0;
    narrow.lowHz = 100;
    narrow.highHz = 5000;
    const FitResult fit = FitEqualiser(m, Fresh(3, true, 60), narrow);  // a dynamic EQ: -12 .. +12 dB
    ASSERT_TRUE(fit.ok) << fit.error;
    // The fit reports the grid points it used, not the limits asked for: the first one inside a
    // range from 100 Hz lies near 101 Hz.
    EXPECT_NEAR(fit.lowHz, 101, 0.5);
    EXPECT_NEAR(fit.highHz, 5000, 100);
    for (const EqBand& band : fit.after.bands) {
        if (band.kind == kEqBypass) continue;
        EXPECT_LE(QOfIndex(band.qIndex), 2.0);
        EXPECT_GE(band.gainCode, 60);
    }
    for (int k = 0; k < kGridPoints; ++k) {
        const double hz = ResponseGrid::Get().hz[std::size_t(k)];
        // Checked both ways: the result is NaN outside the range and a number at each grid point
        // inside it. Code that draws or sums the result has to allow for the NaN values.
        EXPECT_EQ(std::isnan(fit.result[std::size_t(k)]), hz < 100 || hz > 5000) << hz;
    }

    // The lift bound: no frequency ends more than 4 dB above the bands' median
    // level, although the speaker's hump and resonance would take more.
    FitOptions lifted;
    lifted.maxLiftDb = 4.0;
    // Gain codes 180 and 60 are +12 and -12 dB, so an exact correction would lift the bass far
    // beyond the 4 dB allowed.
    const FitResult low = FitEqualiser(Inverse(WithBands(10, {{kEqLowShelf, 40, 10, 180}, {kEqPeaking, 200, 30, 60}})),
                                       Fresh(10), lifted);
    ASSERT_TRUE(low.ok);
    EXPECT_LE(low.lift.db, 4.0 + 1e-9);
    // Shows that the bound is really being used; a fit that barely raised anything would satisfy
    // the line above as well.
    EXPECT_GT(low.lift.db, 3.0);
    EXPECT_LT(low.errorAfter.rmsDb, low.errorBefore.rmsDb * 0.7);

    // A tilt target: the result follows it.
    FitOptions tilted;
    // From 20 Hz to 20 kHz are three decades, so the target falls by 9 dB. Around its mean, such a
    // slope has an RMS of about 9 / sqrt(12) = 2.6 dB, which explains the bound of 2.0 on the
    // error before.
    tilted.tiltDbPerDecade = -3.0;
    const FitResult tilt = FitEqualiser(Inverse(Fresh(10)), Fresh(10), tilted);
    ASSERT_TRUE(tilt.ok);
    EXPECT_GT(tilt.errorBefore.rmsDb, 2.0);
    EXPECT_LT(tilt.errorAfter.rmsDb, 0.3);

    // Cancelled before it starts: nothing fitted.
    std::atomic<bool> cancel{true};
    FitOptions stopped;
    // The options hold a pointer, so the flag must live until the call returns. A cancelled fit is
    // marked by its own field besides ok being false.
    stopped.cancel = &cancel;
    const FitResult none = FitEqualiser(m, Fresh(10), stopped);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.cancelled);

    // Progress rises to the end.
    double last = 0;
    bool rising = true;
    FitOptions told;
    told.bands = 3;
    told.progress = [&](double done) {
        // Equal values may repeat; a step back clears the flag for good. The last call has to
        // report exactly 1.0.
        rising = rising && done >= last;
        last = done;
    };
    ASSERT_TRUE(FitEqualiser(m, Fresh(10), told).ok);
    EXPECT_TRUE(rising);
    EXPECT_DOUBLE_EQ(last, 1.0);
}

TEST(FitEqualiser, RangeTheMeasurementDoesNotCoverIsRefused) {
    LevelCurve m;
    // Twenty points from 100 to 119 Hz are plenty in number, so the refusal below comes from their
    // lying outside a range that starts at 1000 Hz.
    for (int i = 0; i < 20; ++i) {
        m.hz.push_back(100 + i);
        m.db.push_back(0);
    }
    FitOptions options;
    options.lowHz = 1000;
    const FitResult fit = FitEqualiser(m, Fresh(10), options);
    EXPECT_FALSE(fit.ok);
    EXPECT_NE(fit.error.find("covers fewer than 10 points"), std::string::npos) << fit.error;
}

// Levels far beyond any microphone's (a file gone wrong) overflow the
// fit's sums; the bands it sets still lie on the unit's codes.
TEST(FitEqualiser, OverflowingLevelsLeaveTheBandsOnTheUnitsCodes) {
    // The largest double is about 1.8e308, so squaring any of these levels gives infinity. With
    // 1e308 even the difference between two neighbouring points, 2e308, is too large.
    const double levels[] = {1e300, 1e307, -1e308};
    for (const double level : levels) {
        SCOPED_TRACE(level);
        LevelCurve m;
        for (int i = 1; i <= 12; ++i) {
            m.hz.push_back(100.0 * i);
            // Alternating signs make the levels jump from one point to the next, so removing a
            // common level does not bring them back to ordinary size.
            m.db.push_back(i % 2 ? -level : level);
        }
        EqualiserRecords eq = Fresh(3);
        eq.gainCodeMin = 60;
        FitOptions options;
        options.bands = 2;
        const FitResult fit = FitEqualiser(m, eq, options);
        // Refusing such data is a proper outcome too. Only a fit that claims success has to keep
        // its bands within the codes.
        if (!fit.ok) continue;
        for (const EqBand& band : fit.after.bands) {
            if (band.kind == kEqBypass) continue;
            EXPECT_GE(band.gainCode, 60);
            EXPECT_LE(band.gainCode, eq.gainCodeMax);
        }
    }
}

TEST(FitEqualiser, ReportShowsBandsAsThePageDoesAndBothErrors) {
    const FitResult fit = FitEqualiser(Inverse(WithBands(10, {{kEqPeaking, 204, 10, 105}})), Fresh(10), {});
    ASSERT_TRUE(fit.ok);
    const std::string report = FormatFitReport(fit, "equaliser 8 (mainL)");
    EXPECT_NE(report.find("Fit of equaliser 8 (mainL), 20.1 Hz - 19.80 kHz (359 points)"), std::string::npos) << report;
    EXPECT_NE(report.find("band 1: PEQ  1000Hz 0.71Q -3.0dB"), std::string::npos) << report;
    EXPECT_NE(report.find("bands 2..10 set to bypass"), std::string::npos) << report;
    EXPECT_NE(report.find("before: RMS "), std::string::npos) << report;
    EXPECT_NE(report.find("after:  RMS 0.00 dB"), std::string::npos) << report;
    // The only band is a broad cut, so the median of the curve lies slightly below 0 dB; 20.1 Hz,
    // which the cut hardly touches, therefore stands 0.2 dB above it.
    EXPECT_NE(report.find("lift: the bands raise 20.1 Hz by 0.2 dB above their median level"), std::string::npos)
        << report;
    // A single cut never rises above 0 dB, so no headroom is needed.
    EXPECT_NE(report.find("headroom: the curve stays at or below 0 dB"), std::string::npos) << report;
    EXPECT_EQ(report.find("warning:"), std::string::npos) << report;
    // A bypassed equaliser is still fitted, but the report has to warn that it is switched off.
    EqualiserRecords bypassed = Fresh(10);
    bypassed.bypassed = true;
    const FitResult off = FitEqualiser(Inverse(WithBands(10, {{kEqPeaking, 204, 10, 105}})), bypassed, {});
    EXPECT_NE(FormatFitReport(off, "x").find("warning: the equaliser is switched to bypass"), std::string::npos);
}

TEST(ParseLevelText, ReadsTheUsualExports) {
    std::string rows;
    // Row i pairs 100 * (i + 1) Hz with i + 0.5 dB, so the fourth row, i = 3, is 400 Hz and 3.5
    // dB.
    for (int i = 0; i < 10; ++i) rows += FormatC("%d %d.5\n", 100 * (i + 1), i);
    struct Case {
        const char* name;
        std::string text;
        double hz3, db3;  // the fourth pair
    };
    // What a comma means depends on the other separators. In "4,5;-4,25;90" the semicolons part
    // the columns and the commas are decimal, giving 4.5 and -4.25 with the third column left out;
    // in "4,4" the comma itself parts the columns.
    const Case cases[] = {
        {"blanks", rows, 400, 3.5},
        {"header_and_comments", "* Measurement data\n# more\nFreq(Hz) SPL(dB) Phase(degrees)\n" + rows, 400, 3.5},
        {"phase_column",
         "20.0 80.1 -10\n25 80.2 -11\n31.5 80.3 -12\n40 80.4 -13\n50 80.5 1\n63 80.6 2\n80 80.7 3\n100 80.8 4\n"
         "125 80.9 5\n160 81.0 6\n",
         40, 80.4},
        {"commas", "hz,db\n1,1\n2,2\n3,3\n4,4\n5,5\n6,6\n7,7\n8,8\n9,9\n10,10\n", 4, 4},
        {"comma_and_blank", "1, 1.5\n2, 2\n3, 3\n4, -4.25, 9\n5, 5\n6, 6\n7, 7\n8, 8\n9, 9\n10, 10\n", 4, -4.25},
        {"semicolons_decimal_commas", "1;1,5\n2;2\n3;3\n4,5;-4,25;90\n5;5\n6;6\n7;7\n8;8\n9;9\n10;10\n", 4.5, -4.25},
        {"tabs_decimal_commas", "1\t1,5\n2\t2\n3\t3\n4,5\t-4,25\n5\t5\n6\t6\n7\t7\n8\t8\n9\t9\n10\t10\r\n", 4.5, -4.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelReadResult r = ParseLevelText(c.text);
        ASSERT_TRUE(r.ok) << r.error;
        // Each text holds exactly ten pairs, the fewest the reader accepts, so a header counted as
        // data or a lost row would show here.
        ASSERT_EQ(r.curve.hz.size(), 10u);
        EXPECT_DOUBLE_EQ(r.curve.hz[3], c.hz3);
        EXPECT_DOUBLE_EQ(r.curve.db[3], c.db3);
    }
}

TEST(ParseLevelText, RefusesWithAReason) {
    std::string rows;
    // Ten good rows, enough to be accepted alone, so the line added to them is the sole cause of
    // the refusal.
    for (int i = 1; i <= 10; ++i) rows += FormatC("%d 0\n", 100 * i);
    const struct {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty", "", "no frequency and level pairs"},
        {"only_header", "Freq SPL\n", "no frequency and level pairs"},
        {"too_few", "100 1\n200 2\n300 3\n", "only 3 frequency and level pairs; at least 10 are needed"},
        {"falling", rows + "900 1\n", "line 11: frequency 900 Hz does not rise above 1000 Hz of line 10"},
        {"repeated", "100 1\n100 2\n" + rows, "line 2: frequency 100 Hz does not rise above 100 Hz of line 1"},
        {"text_in_the_data", "100 1\nabc def\n" + rows, "line 2: not a frequency and a level"},
        {"zero_frequency", "0 1\n" + rows, "line 1: frequency 0 Hz is not above 0"},
        {"not_a_number", "100 1\n200 nan\n" + rows, "line 2: not a frequency and a level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelReadResult r = ParseLevelText(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        // A refusal hands back no partial curve, even where good rows came before the bad one.
        EXPECT_TRUE(r.curve.Empty());
        EXPECT_FALSE(ParseLevelText(c.text, true).error.empty());
    }
    EXPECT_EQ(ParseLevelText("100 1\n100 2\n", true).error, "第 2 行：频率 100 Hz 不高于第 1 行的 100 Hz");
}

TEST(LevelCurve, InterpolatesOverLogFrequencyAndHoldsItsEnds) {
    LevelCurve c{{100, 1000}, {0, 10}};
    EXPECT_DOUBLE_EQ(c.At(50), 0);
    EXPECT_DOUBLE_EQ(c.At(2000), 10);
    // The geometric mean, about 316 Hz, is halfway between 100 and 1000 Hz on a log scale, hence 5
    // dB. Interpolating over plain Hz would give about 2.4 dB.
    EXPECT_NEAR(c.At(std::sqrt(100.0 * 1000.0)), 5, 1e-12);
}

}  // namespace
}  // namespace t6::exchange
