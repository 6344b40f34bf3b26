// SPDX-License-Identifier: GPL-3.0-or-later
// A parsed text mapped onto the unit's equalisers: steps, clamps, crossover
// slopes, too many filters, what stays as it was, and the report's numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "exchange/eq_import.h"
#include "fresh_equaliser.h"
#include "model/codes.h"
#include "model/model.h"

namespace t6::exchange {
namespace {

// Parses with default options and plans with default arguments, which means English text and a
// refusal when a filter can't be read. Tests that need something else call PlanImport directly.
ImportPlan Import(const std::string& text, const EqualiserRecords& eq) { return PlanImport(ParseEqText(text), eq); }

// Each row puts one filter into an empty equaliser and checks the raw codes of the first band.
// Moving to the nearest step still counts as Applied; just a value outside the unit's range makes
// the line Adjusted and adds a reason.
TEST(PlanImport, BandsTakeTheNearestStepsAndSayWhatWasClamped) {
    struct Case {
        const char* name;
        const char* line;
        // The lowest gain code the band accepts. Code 0 is -24 dB, and 60 is -12 dB, as the
        // dynamic row needs.
        int gainCodeMin;
        int freqCode, qIndex, gainCode, kind;
        LineOutcome outcome;
        const char* reason;  // part of a reason, or ""
    };
    // Gain codes count 0.2 dB steps with 120 as 0 dB: -3.0 dB is 120 - 15 = 105, and +12 dB is
    // 180. A gain of -3.5 dB falls on 102.5 and goes up to 103. The frequency codes at the two
    // clamps are 0 for 19.7 Hz and 361 for 20600 Hz.
    const Case cases[] = {
        {"on_the_steps", "Filter: ON PK Fc 1000 Hz Gain -3.0 dB Q 0.71", 0, 204, 10, 105, 1, LineOutcome::Applied, ""},
        {"between_steps", "Filter: ON PK Fc 1250 Hz Gain -3.5 dB Q 1.41", 0, 216, 22, 103, 1, LineOutcome::Applied, ""},
        {"low_shelf", "Filter: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.70", 0, 87, 10, 148, 2, LineOutcome::Applied, ""},
        {"high_shelf", "Filter: ON HSC Fc 10000 Hz Gain -2.8 dB Q 0.70", 0, 324, 10, 106, 3, LineOutcome::Applied, ""},
        {"above_the_top", "Filter: ON PK Fc 25000 Hz Gain 1 dB Q 1", 0, 361, 16, 125, 1, LineOutcome::Adjusted,
         "Fc 25000 Hz is above 20600 Hz"},
        {"below_the_bottom", "Filter: ON PK Fc 10 Hz Gain 1 dB Q 1", 0, 0, 16, 125, 1, LineOutcome::Adjusted,
         "Fc 10.0 Hz is below 19.7 Hz"},
        {"q_too_narrow", "Filter: ON PK Fc 1000 Hz Gain 1 dB Q 300", 0, 204, 100, 125, 1, LineOutcome::Adjusted,
         "Q 300 is above"},
        {"q_too_wide", "Filter: ON PK Fc 1000 Hz Gain 1 dB Q 0.2", 0, 204, 0, 125, 1, LineOutcome::Adjusted,
         "Q 0.2 is below"},
        {"boost_beyond_12", "Filter: ON PK Fc 1000 Hz Gain 15 dB Q 1", 0, 204, 16, 180, 1, LineOutcome::Adjusted,
         "gain +15.0 dB is beyond this band's +12.0 dB"},
        {"cut_beyond_24", "Filter: ON PK Fc 1000 Hz Gain -30 dB Q 1", 0, 204, 16, 0, 1, LineOutcome::Adjusted,
         "-24.0 dB"},
        {"dynamic_cut_beyond_12", "Filter: ON PK Fc 1000 Hz Gain -20 dB Q 1", 60, 204, 16, 60, 1, LineOutcome::Adjusted,
         "-12.0 dB"},
        // Between Q 121 and 128 a linear scale would pick 121; on a log scale 128 is nearer.
        {"q_on_a_log_scale", "Filter: ON PK Fc 1000 Hz Gain 1 dB Q 124.47", 0, 204, 100, 125, 1, LineOutcome::Applied,
         ""},
    };
    for (const Case& c : cases) {
        const ImportPlan plan = Import(c.line, Fresh(7, true, c.gainCodeMin));
        // With a single filter in the text, the first band is the one it fills.
        const EqBand& band = plan.after.bands[0];
        EXPECT_EQ(band.freqCode.get(), c.freqCode) << c.name;
        EXPECT_EQ(band.qIndex, c.qIndex) << c.name;
        EXPECT_EQ(band.gainCode, c.gainCode) << c.name;
        EXPECT_EQ(band.kind, c.kind) << c.name;
        // Stops the test here on a wrong count, because the checks below index lines[0].
        ASSERT_EQ(plan.lines.size(), 1u) << c.name;
        EXPECT_EQ(plan.lines[0].outcome, c.outcome) << c.name;
        std::string reasons;
        for (const auto& r : plan.lines[0].reasons) reasons += r + "\n";
        EXPECT_NE(reasons.find(c.reason), std::string::npos) << c.name << "\n" << reasons;
        // A clamped filter still counts as applied, so this is 1 for Adjusted rows as well.
        EXPECT_EQ(plan.applied, 1) << c.name;
    }
}

// Checks the lookup alone against the unit's own list, so a changed list needs no new numbers
// here.
TEST(PlanImport, FrequenciesGoToTheNearestCodeOnALogScale) {
    const auto list = FrequencyList();
    // Every seventh code is a sample over the whole range. The bound keeps code + 1 inside the
    // list, as each round reads a pair of neighbours.
    for (int code = 0; code + 1 < kFreqCodeCount; code += 7) {
        const double low = list[std::size_t(code)], high = list[std::size_t(code + 1)];
        // Above the geometric mean and below the arithmetic one: the log
        // scale says the upper code, a linear one would say the lower.
        const double between = (std::sqrt(low * high) + (low + high) / 2) / 2;
        // With neighbours of 100 and 102 Hz, say, the geometric mean is 100.995 and the arithmetic
        // one 101, so the probe is 100.9975: nearer to 102 by ratio, nearer to 100 by distance.
        EXPECT_EQ(NearestOnLogScale(list, between), code + 1) << low << " " << high;
        // The other direction: a hundredth of a percent above a code must not push the result to
        // the next one.
        EXPECT_EQ(NearestOnLogScale(list, low * 1.0001), code) << low;
    }
}

// Passes go to the crossover sides, never to bands. The rows cover a single section, whose Q picks
// the slope type, and several sections at one frequency, which are joined into one steeper slope.
TEST(PlanImport, HighAndLowPassesBecomeCrossoverSlopes) {
    struct Case {
        const char* name;
        const char* text;
        int highPassSlope, lowPassSlope;  // -1: left as it was
        LineOutcome firstOutcome;
        // Lines left out of the plan. It is 0 for a joined cascade, since both of its lines went
        // into the slope.
        int skipped;
    };
    // Slope codes by row: 1 is 6 dB/oct; 2, 3 and 4 are the 12 dB Bessel, Butterworth and
    // Linkwitz-Riley; 5 and 6 are the 18 dB Bessel and Butterworth; 8 and 9 are the 24 dB
    // Butterworth and Linkwitz-Riley. A Q between types takes the nearest and is Adjusted: 0.9
    // goes to 0.707, code 3. Sections at 80 and 90 Hz can't be joined, so the first stands alone,
    // its Q 0.5412 nearest to 0.577, code 2, and the second is skipped.
    const Case cases[] = {
        {"butterworth_12", "Filter: ON HP Fc 80 Hz", 3, -1, LineOutcome::Applied, 0},
        {"butterworth_12_q", "Filter: ON HPQ Fc 80 Hz Q 0.707", 3, -1, LineOutcome::Applied, 0},
        {"bessel_12", "Filter: ON HPQ Fc 80 Hz Q 0.577", 2, -1, LineOutcome::Applied, 0},
        {"linkwitz_riley_12", "Filter: ON LPQ Fc 2000 Hz Q 0.5", -1, 4, LineOutcome::Applied, 0},
        {"other_q_to_the_nearest", "Filter: ON LPQ Fc 2000 Hz Q 0.9", -1, 3, LineOutcome::Adjusted, 0},
        {"wide_q_to_the_nearest", "Filter: ON HPQ Fc 80 Hz Q 0.3", 4, -1, LineOutcome::Adjusted, 0},
        {"second_filter_of_a_side", "Filter: ON HP Fc 80 Hz\nFilter: ON HP Fc 100 Hz", 3, -1, LineOutcome::Applied, 1},
        {"both_sides", "Filter: ON HP Fc 80 Hz\nFilter: ON LP Fc 12000 Hz", 3, 3, LineOutcome::Applied, 0},
        // A cascade at one frequency, as the export writes it, is its slope.
        {"butterworth_24_cascade", "Filter: ON HPQ Fc 80 Hz Q 0.5412\nFilter: ON HPQ Fc 80 Hz Q 1.3065", 8, -1,
         LineOutcome::Applied, 0},
        {"linkwitz_riley_24_as_two_hp", "Filter: ON LP Fc 2000 Hz\nFilter: ON LP Fc 2000 Hz", -1, 9,
         LineOutcome::Applied, 0},
        {"cascade_at_two_frequencies", "Filter: ON HPQ Fc 80 Hz Q 0.5412\nFilter: ON HPQ Fc 90 Hz Q 1.3065", 2, -1,
         LineOutcome::Adjusted, 1},
        // A first-order pass is the 6 dB/oct slope; with a section at its
        // frequency, the odd slope of that section.
        {"first_order", "Filter: ON HP1 Fc 80 Hz", 1, -1, LineOutcome::Applied, 0},
        {"first_order_by_its_slope", "Filter: ON LP Fc 12000 Hz 6 dB/oct", -1, 1, LineOutcome::Applied, 0},
        {"butterworth_18_cascade", "Filter: ON HP1 Fc 80 Hz\nFilter: ON HPQ Fc 80 Hz Q 1.0", 6, -1,
         LineOutcome::Applied, 0},
        {"bessel_18_cascade", "Filter: ON LPQ Fc 2000 Hz Q 0.691\nFilter: ON LP1 Fc 2000 Hz", -1, 5,
         LineOutcome::Applied, 0},
        {"two_first_orders", "Filter: ON HP1 Fc 80 Hz\nFilter: ON HP1 Fc 80 Hz", 1, -1, LineOutcome::Applied, 1},
    };
    for (const Case& c : cases) {
        EqualiserRecords eq = Fresh(10);
        // No row expects 12, so a side that was written by mistake can't pass for one that was
        // left alone.
        eq.highPass.slope = 12;  // a side no filter names keeps this
        eq.lowPass.slope = 12;
        const ImportPlan plan = Import(c.text, eq);
        EXPECT_EQ(plan.after.highPass.slope, c.highPassSlope < 0 ? 12 : c.highPassSlope) << c.name;
        EXPECT_EQ(plan.after.lowPass.slope, c.lowPassSlope < 0 ? 12 : c.lowPassSlope) << c.name;
        ASSERT_FALSE(plan.lines.empty()) << c.name;
        // Just the first line's outcome is checked; what became of a second line shows in the
        // skipped count.
        EXPECT_EQ(plan.lines[0].outcome, c.firstOutcome) << c.name;
        EXPECT_EQ(plan.skipped, c.skipped) << c.name;
        EXPECT_EQ(plan.bandsUsed, 0) << c.name << ": passes take no band";
    }
    const ImportPlan at80 = Import("Filter: ON HP Fc 80 Hz", Fresh(10));
    // 80 Hz is not a step of the unit; 80.3 Hz is the nearest one, and both must lead to the same
    // code.
    EXPECT_EQ(at80.after.highPass.freqCode.get(), NearestEqFreqCode(80.3));
    EXPECT_EQ(at80.after.highPass.side, 0) << "the side byte stays";
}

// An equaliser built without a crossover has nowhere to put a pass. The line is skipped with its
// reason, and the peak after it is still applied.
TEST(PlanImport, TheDynamicEqHasNoCrossoverAndSkipsPasses) {
    const ImportPlan plan =
        Import("Filter: ON HP Fc 80 Hz\nFilter: ON PK Fc 100 Hz Gain 3 dB Q 1", Fresh(3, false, 60));
    EXPECT_EQ(plan.applied, 1);
    EXPECT_EQ(plan.lines[0].outcome, LineOutcome::Skipped);
    // The reason for skipping is looked for as the last one of the line.
    EXPECT_NE(plan.lines[0].reasons.back().find("no crossover"), std::string::npos);
}

// Twelve peaks at 100 to 1200 Hz meet seven bands: 100 to 700 Hz are placed, 800 to 1200 Hz are
// skipped. Bands are handed out in the order of the text, not by frequency or gain.
TEST(PlanImport, MoreFiltersThanBandsKeepTheFirstInLineOrder) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "Filter: ON PK Fc " + std::to_string(100 * (i + 1)) + " Hz Gain -1 dB Q 2\n";
    const ImportPlan plan = Import(text, Fresh(7));
    EXPECT_EQ(plan.applied, 7);
    EXPECT_EQ(plan.skipped, 5);
    // The seventh filter is the last to fit, at 7 x 100 = 700 Hz.
    EXPECT_EQ(plan.after.bands[6].freqCode.get(), NearestEqFreqCode(700));
    // Report lines keep the order of the text, one for each filter here, so index 7 is the eighth
    // filter and the first without a band.
    for (int i = 7; i < 12; ++i) {
        EXPECT_EQ(plan.lines[std::size_t(i)].outcome, LineOutcome::Skipped);
        EXPECT_NE(plan.lines[std::size_t(i)].reasons.back().find("all 7 bands are taken"), std::string::npos);
    }
    // The skipped filters still belong to the text's curve.
    EXPECT_GT(plan.largestDifference.db, 0.5);
}

// One filter fills the first band, so the fifth is left over. It is silenced through its kind
// alone; frequency, gain and Q stay, so the band can be switched back on with its former values.
TEST(PlanImport, UnfilledBandsBecomeBypassWithTheirOtherBytesKept) {
    EqualiserRecords eq = Fresh(10);
    eq.bands[4].freqCode.set(100);
    eq.bands[4].gainCode = 150;
    eq.bands[4].qIndex = 30;
    // Starts as an active peak, otherwise finding it bypassed afterwards would prove nothing.
    eq.bands[4].kind = kEqPeaking;
    // The crossover follows another rule than the bands: a side the text doesn't name is kept in
    // full and not switched off.
    eq.highPass.freqCode.set(40);
    eq.highPass.slope = 8;
    const ImportPlan plan = Import("Filter: ON PK Fc 1000 Hz Gain 1 dB Q 1", eq);
    EXPECT_EQ(plan.after.bands[4].kind, kEqBypass);
    EXPECT_EQ(plan.after.bands[4].freqCode.get(), 100);
    EXPECT_EQ(plan.after.bands[4].gainCode, 150);
    EXPECT_EQ(plan.after.bands[4].qIndex, 30);
    EXPECT_EQ(plan.after.highPass.freqCode.get(), 40) << "no filter names the high-pass side";
    EXPECT_EQ(plan.after.highPass.slope, 8);
    // This flag lets a caller tell a side that was kept from one the text set.
    EXPECT_FALSE(plan.highPassNamed);
}

// Headroom comes from the highest point of the curve, not from the Preamp line: the text says -9
// dB, yet a single +6 dB peak calls for 6 dB. The Preamp is reported as not copied.
TEST(PlanImport, ReportsTheCurveDifferenceAndTheHeadroomNotThePreamp) {
    // Every value on the unit's steps: the curves agree.
    const ImportPlan exact = Import("Preamp: -9 dB\nFilter: ON PK Fc 1000 Hz Gain 6.0 dB Q 0.71", Fresh(10));
    // 1000 Hz, +6.0 dB and Q 0.71 are all steps of the unit, so nothing but rounding in the
    // arithmetic may be left.
    EXPECT_LT(exact.largestDifference.db, 1e-9);
    EXPECT_NEAR(exact.highest.db, 6.0, 0.01);
    EXPECT_NEAR(exact.highest.hz, 1000, 1);
    EXPECT_NEAR(exact.HeadroomDb(), 6.0, 0.01);
    const std::string report = FormatReport(exact, "musicL");
    EXPECT_NE(report.find("lower the level by 6.0 dB"), std::string::npos) << report;
    EXPECT_NE(report.find("Preamp -9.0 dB is not copied"), std::string::npos) << report;
    EXPECT_NE(report.find("Filter: ON PK Fc 1000 Hz Gain 6.0 dB Q 0.71"), std::string::npos) << report;
    EXPECT_NE(report.find("band 1: P 1000 Hz Q 0.71 +6.0 dB"), std::string::npos) << report;

    // Off the steps: the difference is what snapping costs, a fraction of a dB.
    const ImportPlan snapped = Import("Filter: ON PK Fc 1250 Hz Gain -3.5 dB Q 1.41", Fresh(10));
    EXPECT_GT(snapped.largestDifference.db, 0.0);
    // Here 1250 Hz becomes 1260, -3.5 dB becomes -3.4 and Q 1.41 becomes 1.40, which must cost
    // something but stay under 0.2 dB.
    EXPECT_LT(snapped.largestDifference.db, 0.2);
    // A curve that just cuts needs no headroom; the value stops at exactly 0 and doesn't go
    // negative.
    EXPECT_EQ(snapped.HeadroomDb(), 0.0);
    EXPECT_NE(FormatReport(snapped, "x").find("no level change needed"), std::string::npos);

    // What the unit cannot build stays in the text's curve.
    const ImportPlan notch = Import("Filter: ON NO Fc 1000 Hz Q 5\nFilter: ON PK Fc 100 Hz Gain 1 dB Q 1", Fresh(10));
    // The peak is applied although the notch before it was skipped: one unsupported filter doesn't
    // hold up the rest.
    EXPECT_EQ(notch.applied, 1);
    EXPECT_NE(notch.lines[0].reasons.back().find("no notch"), std::string::npos);
    // A notch is very deep at its centre and the unit's curve has nothing there, hence the large
    // difference.
    EXPECT_GT(notch.largestDifference.db, 20.0);
}

// LS with a Q can be meant as corner or as centre, and the two put the shelf in different places,
// so the reading chosen has to appear as a warning in the report. LSC names the centre outright
// and must raise none.
TEST(PlanImport, WarnsWhenTheShelfReadingMatters) {
    const ImportPlan plan = Import("Filter: ON LS Fc 100 Hz Gain 6 dB Q 0.7", Fresh(10));
    ASSERT_FALSE(plan.warnings.empty());
    EXPECT_NE(FormatReport(plan, "x").find("read as the corner frequency"), std::string::npos);
    EXPECT_TRUE(Import("Filter: ON LSC Fc 100 Hz Gain 6 dB Q 0.7", Fresh(10)).warnings.empty());
}

// Empty text, a comment, a filter switched off, a kind the unit lacks and a lone Preamp all leave
// no filter to place. Such a text must not be written, as it would otherwise set every band to
// bypass.
TEST(PlanImport, ATextWithoutUsableFiltersIsNotUsable) {
    for (const char* text :
         {"", "# nothing\n", "Filter: OFF PK Fc 100 Hz Gain 1 dB Q 1", "Filter: ON AP Fc 100 Hz", "Preamp: -3 dB"}) {
        const ImportPlan plan = Import(text, Fresh(10));
        EXPECT_FALSE(plan.Usable()) << text;
        EXPECT_FALSE(plan.Writes()) << text;
        const std::string report = FormatReport(plan, "x");
        EXPECT_NE(report.find("nothing written"), std::string::npos) << report;
        // The report must not speak of bands going to bypass when no band is touched.
        EXPECT_EQ(report.find("bypass"), std::string::npos) << report;
    }
}

// The four lines cover the distinct cases: a good filter, a known kind with a bad number, an
// unknown kind, and a filter that is OFF. Just the second refuses the import, because a filter of
// the text would silently go missing.
TEST(PlanImport, AFilterLineThatCannotBeReadRefusesTheImportUnlessSkipped) {
    const std::string text =
        "Filter 1: ON PK Fc 1000 Hz Gain 6 dB Q 1\n"
        "Filter 2: ON PK Fc 1x Hz Gain -9 dB Q 1\n"  // a filter kind: a filter of the text
        "Filter 3: ON XYZ Fc 100 Hz\n"               // no kind the format knows
        "Filter 4: OFF PK Fc 1x Hz\n";
    const ImportPlan refused = Import(text, Fresh(10));
    // Usable and Refused are separate answers: the first filter could be applied, but the second
    // blocks it. Writes must be false as soon as the plan is refused.
    EXPECT_TRUE(refused.Usable());
    EXPECT_TRUE(refused.Refused());
    EXPECT_FALSE(refused.Writes());
    EXPECT_EQ(refused.unreadable, (std::vector<int>{2, 3}));
    EXPECT_EQ(refused.unreadableFilters, (std::vector<int>{2}));
    const std::string refusal = FormatReport(refused, "x");
    for (const char* part : {"nothing written: line(s) 2 hold a filter that cannot be read",
                             "2 line(s) cannot be read: 2, 3", "the text's curve leaves out line(s) 2, 3"})
        EXPECT_NE(refusal.find(part), std::string::npos) << part << "\n" << refusal;
    // A refused plan must not describe changes as if they had been made.
    for (const char* absent : {"bypass", "applied", "left as it was"})
        EXPECT_EQ(refusal.find(absent), std::string::npos) << absent << "\n" << refusal;

    // The caller may accept the loss with Skip. The same lines are still named in the report, and
    // the third argument keeps it in English.
    const ImportPlan skipped = PlanImport(ParseEqText(text), Fresh(10), false, UnreadableFilters::Skip);
    EXPECT_TRUE(skipped.Writes());
    const std::string report = FormatReport(skipped, "x");
    for (const char* part : {"1 filter(s) applied, 3 line(s) skipped; bands 2..10 set to bypass",
                             "2 line(s) cannot be read: 2, 3", "leaves out line(s) 2, 3"})
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
    EXPECT_EQ(skipped.after.bands[0].kind, kEqPeaking);

    // A line of no kind the format knows is named but refuses nothing.
    EXPECT_TRUE(Import("Filter 1: ON PK Fc 1000 Hz Gain 6 dB Q 1\nFilter 2: ON XYZ Fc 100 Hz\n", Fresh(10)).Writes());
    // Nor does an unreadable line for another channel.
    EXPECT_TRUE(
        Import("Filter 1: ON PK Fc 1000 Hz Gain 6 dB Q 1\nChannel: R\nFilter 2: ON PK Fc 1x Hz\n", Fresh(10)).Writes());
}

TEST(PlanImport, TheTextsCurveTakesTheReadersDefaults) {
    // A notch without a Q is the reader's Q 30, narrow: the text's curve
    // and so the report's difference are those of Q 30, not of Q 0.707.
    auto difference = [](const char* notch) {
        // The added peak gives the unit something to apply. It is the same in each call, so the
        // results differ through the notch alone.
        return Import(std::string(notch) + "\nFilter: ON PK Fc 100 Hz Gain 1 dB Q 1\n", Fresh(10)).largestDifference;
    };
    const CurvePoint byDefault = difference("Filter: ON NO Fc 800 Hz");
    const CurvePoint q30 = difference("Filter: ON NO Fc 800 Hz Q 30");
    // Leaving out the Q and writing Q 30 must give the same curve, both in the size of the largest
    // difference and in where it lies.
    EXPECT_DOUBLE_EQ(byDefault.db, q30.db);
    EXPECT_DOUBLE_EQ(byDefault.hz, q30.hz);
    // Guards the two checks above: if the Q had no influence on the curve, they would pass with
    // any default. A wide notch must come out at least 5 dB further off.
    EXPECT_GT(difference("Filter: ON NO Fc 800 Hz Q 0.7071").db, byDefault.db + 5.0);
    // A first-order pass is in the text's curve as one: the unit's
    // 6 dB/oct slope at the same frequency leaves nothing.
    const ImportPlan firstOrder = Import("Filter: ON HP1 Fc 1000 Hz\n", Fresh(10));
    // 1000 Hz is one of the unit's steps, so no frequency rounding can hide a wrong order of the
    // filter.
    EXPECT_LT(firstOrder.largestDifference.db, 1e-9);
}

}  // namespace
}  // namespace t6::exchange

namespace t6::exchange {
namespace {

// The language is set twice, in the parser's options and in the call to PlanImport, and the report
// has to be Chinese throughout. The text brings together an applied, a switched-off and a clamped
// filter with a Preamp, so that each kind of message appears.
TEST(FormatReport, SpeaksTheWindowsLanguage) {
    ParseOptions chinese;
    chinese.chinese = true;
    const ParsedText text = ParseEqText(
        "Preamp: -9 dB\nFilter: ON PK Fc 1000 Hz Gain 6.0 dB Q 0.71\nFilter: OFF PK Fc 100 Hz Gain 1 dB Q 1\n"
        "Filter: ON PK Fc 30000 Hz Gain 1 dB Q 1\n",
        chinese);
    EqualiserRecords eq;
    // Three bands are enough for the two filters that are ON, so no line is skipped for lack of
    // room.
    eq.bands.resize(3);
    const std::string report = FormatReport(PlanImport(text, eq, true), "musicL");
    for (const char* part :
         {"滤波器文本导入 musicL", "成功 第 2 行：Filter: ON PK Fc 1000 Hz Gain 6.0 dB Q 0.71",
          "频段 1：P 1000 Hz Q 0.71 +6.0 dB", "跳过：已关闭（OFF）", "已限制：Fc 30000 Hz 高于本机的上限 20600 Hz",
          "请把电平降低 6.0 dB", "未采用文本中的 Preamp -9.0 dB"})
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
    // The input never contains "band", so finding it would mean that an English phrase was left in
    // the report.
    EXPECT_EQ(report.find("band"), std::string::npos) << report;
}

}  // namespace
}  // namespace t6::exchange
