// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

namespace t6 {
namespace {

// --- frequency list ---------------------------------------------------------

struct CodeHz {
    int code;
    double hz;
};

TEST(FrequencyList, TellingRows) {
    const CodeHz rows[] = {
        {0, 19.7},  {1, 20.1},   {2, 20.5},   {24, 31.3},  // 31.25 exactly: the half goes up
        {60, 62.5}, {80, 91.9},  {81, 94},    {82, 95},     {83, 97},     {84, 99},
        {85, 101},  {204, 1000}, {240, 2000}, {360, 20200}, {361, 20600},
    };
    for (const auto& [code, hz] : rows) {
        EXPECT_DOUBLE_EQ(EqFreqOfCode(code), hz) << "code " << code;
        EXPECT_DOUBLE_EQ(XoverFreqOfCode(code), hz) << "code " << code;
    }
}

// Every entry outside 81..84 is the formula rounded to three significant
// digits: a whole number of units of its third digit, less than half a unit
// from the exact value (ties only occur at 31.25, checked above).
TEST(FrequencyList, EntriesAreTheFormulaToThreeDigits) {
    const auto list = FrequencyList();
    for (int c = 0; c < kFreqCodeCount; ++c) {
        if (c >= 81 && c <= 84) continue;
        const long double exact = 1000.0L * std::pow(2.0L, (c - 204) / 36.0L);
        const long double unit = std::pow(10.0L, std::floor(std::log10(exact)) - 2);
        const long double units = list[c] / unit;
        EXPECT_NEAR(double(units), std::round(double(units)), 1e-9) << "code " << c;
        EXPECT_LE(std::fabs(double(list[c] - exact)), double(unit / 2) + 1e-9) << "code " << c;
    }
}

TEST(FrequencyList, StrictlyAscending) {
    const auto list = FrequencyList();
    for (int c = 1; c < kFreqCodeCount; ++c) EXPECT_LT(list[c - 1], list[c]) << "code " << c;
}

struct NearestCase {
    double hz;
    int code;
};

TEST(FrequencyList, NearestCode) {
    const NearestCase cases[] = {
        {19.0, 0},      {19.7, 0},      {20.0, 1},    // 20.1 is 0.1 away, 19.7 is 0.3
        {94.5, 82},                                   // 94 and 95 tie: the higher code wins
        {96.0, 83},     {98.0, 84},     {100.0, 85},  // ties around the whole-hertz rows
        {94.4, 81},     {91.9, 80},     {1000.0, 204}, {4230.0, 279}, {20600.0, 361},
        {22000.0, 361}, {25000.0, 361}, {0.0, 0},      {-5.0, 0},
    };
    for (const auto& [hz, code] : cases) {
        EXPECT_EQ(NearestEqFreqCode(hz), code) << hz << " Hz";
        EXPECT_EQ(NearestXoverFreqCode(hz), code) << hz << " Hz";
    }
}

TEST(FrequencyList, EveryEntryMapsBackToItsCode) {
    for (int c = 0; c < kFreqCodeCount; ++c) EXPECT_EQ(NearestEqFreqCode(EqFreqOfCode(c)), c);
}

// --- Q list -----------------------------------------------------------------

TEST(QList, AscendingAndRoundTrips) {
    for (int i = 1; i < kQIndexCount; ++i) EXPECT_LT(kQList[i - 1], kQList[i]) << "index " << i;
    for (int i = 0; i < kQIndexCount; ++i) EXPECT_EQ(NearestQIndex(QOfIndex(i)), i);
}

TEST(QList, NearestIndex) {
    const struct {
        double q;
        int index;
    } cases[] = {
        {0.7, 10},                                                   // 0.71 is nearer than 0.67
        {0.71, 10}, {0.4, 0},   {0.1, 0},  {0.0, 0},   {13.75, 62},  // 13.5 and 14 tie: the higher index
        {128, 100}, {500, 100}, {124, 99}, {125, 100},
    };
    for (const auto& [q, index] : cases) EXPECT_EQ(NearestQIndex(q), index) << "Q " << q;
    EXPECT_DOUBLE_EQ(QOfIndex(kQIndexDefault), 0.71);
    EXPECT_DOUBLE_EQ(QOfIndex(100), 128);
}

// --- gain -------------------------------------------------------------------

TEST(Gain, CodeToDb) {
    const struct {
        int code;
        double db;
    } cases[] = {{0, -24}, {1, -23.8}, {119, -0.2}, {120, 0}, {121, 0.2}, {150, 6}, {240, 24}};
    for (const auto& [code, db] : cases) EXPECT_NEAR(GainDbOfCode(code), db, 1e-9) << "code " << code;
}

TEST(Gain, DbToCode) {
    const struct {
        double db;
        int code;
    } cases[] = {{-24, 0},    {0, 120},    {6, 150},    {24, 240},   {0.2, 121},
                 {-0.2, 119}, {0.09, 120}, {0.11, 121}, {-23.95, 0}, {23.95, 240}};
    for (const auto& [db, code] : cases) EXPECT_EQ(GainCodeOfDb(db), code) << db << " dB";
}

TEST(Gain, EveryCodeRoundTrips) {
    for (int c = kGainCodeMin; c <= kGainCodeMax; ++c) EXPECT_EQ(GainCodeOfDb(GainDbOfCode(c)), c);
}

// --- text lists ---------------------------------------------------------------

TEST(TextLists, FirstAndLastEntries) {
    EXPECT_EQ(kRatioTexts.front(), "1.0");
    EXPECT_EQ(kRatioTexts[22], "9.0");
    EXPECT_EQ(kRatioTexts.back(), "100");
    EXPECT_EQ(kTimeTexts.front(), "0.5");
    EXPECT_EQ(kTimeTexts.back(), "400");
    EXPECT_EQ(kAttackTexts.front(), "Atk X2");
    EXPECT_EQ(kAttackTexts.back(), "Atk X32");
    EXPECT_EQ(kSlopeNames.front(), "ByPass");
    EXPECT_EQ(kSlopeNames[3], "12dB Butuerworth");
    EXPECT_EQ(kSlopeNames.back(), "36dBLink-Riley");
    EXPECT_EQ(kEqKindNames[0], "BY");
    EXPECT_EQ(kEqKindNames[3], "HS");
}

// --- FormatValue --------------------------------------------------------------

struct FormatCase {
    DisplayKind kind;
    int code;
    int rangeMin;
    int intStep;
    int intOffset;
    double realStep;
    double realOffset;
    const char* unit;
    const char* expected;
};
// A case prints as what it tests, so that test names stay short and the same from run to run.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << "kind " << int(c.kind) << ", code " << c.code << " -> \"" << c.expected << "\"";
}

class FormatValueTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatValueTest, Text) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatValue(c.kind, c.code, c.rangeMin, 1000, c.intStep, c.intOffset, c.realStep, c.realOffset, c.unit),
              c.expected);
}

using K = DisplayKind;
INSTANTIATE_TEST_SUITE_P(
    Kinds, FormatValueTest,
    ::testing::Values(
        // Lists: the entry, then the unit.
        FormatCase{K::TimeList, 0, 0, 1, 0, 0, 0, "ms", "0.5ms"},
        FormatCase{K::TimeList, 19, 0, 1, 0, 0, 0, "ms", "400ms"},
        FormatCase{K::AttackListB, 0, 0, 1, 0, 0, 0, "", "Atk X2"},
        FormatCase{K::AttackListA, 7, 0, 1, 0, 0, 0, "", "Atk X32"},
        FormatCase{K::RatioList, 0, 0, 1, 0, 0, 0, "", "1.0"}, FormatCase{K::RatioList, 40, 0, 1, 0, 0, 0, "", "100"},
        // Crossover frequency: tenths below code 82, whole hertz from 82; code 0 is OFF.
        FormatCase{K::XoverFreq, 0, 0, 1, 0, 0, 0, "Hz", "OFF"},
        FormatCase{K::XoverFreq, 1, 0, 1, 0, 0, 0, "Hz", "20.1Hz"},
        FormatCase{K::XoverFreq, 81, 0, 1, 0, 0, 0, "Hz", "94.0Hz"},
        FormatCase{K::XoverFreq, 82, 0, 1, 0, 0, 0, "Hz", "95Hz"},
        FormatCase{K::XoverFreq, 204, 0, 1, 0, 0, 0, "Hz", "1000Hz"},
        FormatCase{K::XoverFreq, 361, 0, 1, 0, 0, 0, "Hz", "20600Hz"},
        // Real: code * step - offset with one decimal.
        FormatCase{K::Real, 0, 0, 1, 0, 0.5, 10.0, "dB", "-10.0dB"},
        FormatCase{K::Real, 20, 0, 1, 0, 0.5, 10.0, "dB", "0.0dB"},
        FormatCase{K::Real, 40, 0, 1, 0, 0.5, 10.0, "dB", "10.0dB"},
        FormatCase{K::Real, 15, 0, 1, 0, 0.1, 0, "ms", "1.5ms"},
        FormatCase{K::Real, 1500, 0, 1, 0, 0.1, 0, "ms", "150.0ms"},
        // Integer: code * step - offset; the unit follows without a blank.
        FormatCase{K::Integer, 0, 0, 1, 7, 0, 0, "", "-7"}, FormatCase{K::Integer, 14, 0, 1, 7, 0, 0, "", "7"},
        FormatCase{K::Integer, 250, 0, 2, 0, 0, 0, "ms", "500ms"},
        FormatCase{K::Integer, 100, 0, 50, 0, 0, 0, "ms", "5000ms"},
        FormatCase{K::Integer, 0, 0, 1, 0, 0, 0, "%", "0%"},
        // Q with two decimals.
        FormatCase{K::Q, 0, 0, 1, 0, 0, 0, "", "0.40"}, FormatCase{K::Q, 10, 0, 1, 0, 0, 0, "", "0.71"},
        FormatCase{K::Q, 100, 0, 1, 0, 0, 0, "", "128.00"},
        // Integer or OFF at the range minimum (OFF carries no unit).
        FormatCase{K::IntegerOrOff, 0, 0, 1, 78, 0, 0, "dBV", "OFF"},
        FormatCase{K::IntegerOrOff, 5, 0, 1, 0, 0, 0, "dBV", "5dBV"},
        FormatCase{K::IntegerOrOff, 5, 0, 1, 78, 0, 0, "dBV", "-73dBV"},
        FormatCase{K::IntegerOrOff, 3, 3, 1, 0, 0, 0, "x", "OFF"},
        FormatCase{K::IntegerOrOff, 0, 3, 1, 0, 0, 0, "x", "0x"},
        // Distance: tenths of a millisecond at 0.34 m/ms, then "m", then the unit.
        FormatCase{K::Distance, 0, 0, 1, 0, 0, 0, "", "0.000m"},
        FormatCase{K::Distance, 10, 0, 1, 0, 0, 0, "", "0.340m"},
        FormatCase{K::Distance, 100, 0, 1, 0, 0, 0, "", "3.400m"},
        FormatCase{K::Distance, 100, 0, 1, 0, 0, 0, "u", "3.400mu"},
        FormatCase{K::Distance, 1500, 0, 1, 0, 0, 0, "", "51.000m"}));

// A code above the range maximum is shown as it is: the maximum does not limit.
TEST(FormatValue, MaximumDoesNotLimit) {
    EXPECT_EQ(FormatValue(DisplayKind::Integer, 300, 0, 200, 1, 0, 0, 0, "%"), "300%");
}

// One form, each caller's style: value labels keep the unit at the number
// and show a value beyond the range by the form; reports set the unit apart
// and name such a value by its code.
TEST(FormText, TheStyleDecidesSpacingAndValuesOutsideTheRange) {
    const FieldForm delay{
        .minimum = 0, .maximum = 5000, .shown = Shown::Number, .factor = 20, .step = 2.0, .unit = "ms"};
    const FieldForm attack{.minimum = 0, .maximum = 19, .shown = Shown::List, .unit = "ms", .texts = kTimeTexts};
    const FieldForm gate{.minimum = 0, .maximum = 60, .shown = Shown::OffOrNumber, .offset = 78.0, .unit = "dBV"};
    const TextStyle label{};
    const TextStyle report{.spacedUnit = true, .outsideAsCode = true};
    const struct {
        const FieldForm& form;
        long value;
        const char* label;
        const char* report;
    } cases[] = {
        {delay, 2000, "200ms", "200 ms"},
        {delay, 2010, "200ms", "200 ms"},     // the remainder below the factor is
                                              // dropped, as the row loads it
        {delay, 6000, "600ms", "code 6000"},  // beyond the slider
        {attack, 19, "400ms", "400 ms"},
        {attack, 25, "400ms", "code 25"},
        {gate, 0, "OFF", "OFF"},
        {gate, 1, "-77dBV", "-77 dBV"},
        {kMusicKeyForm, 0, "-7", "-7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormText(c.form, c.value, label), c.label) << c.value;
        EXPECT_EQ(FormText(c.form, c.value, report), c.report) << c.value;
    }
}

// --- out-of-range lookups ---------------------------------------------------------
// Codes arrive from preset files and from the unit, so any byte can reach a
// lookup: every build takes the nearest entry and never reads past a table.

TEST(CodeRange, OutOfRangeCodesTakeTheNearestEntry) {
    const struct {
        const char* what;
        std::function<std::string()> lookup;
        std::string clamped;
    } cases[] = {
        {"frequency 362", [] { return std::to_string(EqFreqOfCode(362)); }, std::to_string(20600.0)},
        {"frequency 65535", [] { return std::to_string(EqFreqOfCode(65535)); }, std::to_string(20600.0)},
        {"frequency -1", [] { return std::to_string(XoverFreqOfCode(-1)); }, std::to_string(19.7)},
        {"Q 101", [] { return std::to_string(QOfIndex(101)); }, std::to_string(128.0)},
        {"Q 255", [] { return std::to_string(QOfIndex(255)); }, std::to_string(128.0)},
        {"time list 20", [] { return FormatValue(DisplayKind::TimeList, 20, 0, 0, 1, 0, 0, 0, "ms"); }, "400ms"},
        {"time list 95", [] { return FormatValue(DisplayKind::TimeList, 95, 0, 0, 1, 0, 0, 0, "ms"); }, "400ms"},
        {"ratio list 41", [] { return FormatValue(DisplayKind::RatioList, 41, 0, 0, 1, 0, 0, 0, ""); }, "100"},
        {"attack list -1", [] { return FormatValue(DisplayKind::AttackListA, -1, 0, 0, 1, 0, 0, 0, ""); }, "Atk X2"},
        {"crossover 400", [] { return FormatValue(DisplayKind::XoverFreq, 400, 0, 0, 1, 0, 0, 0, "Hz"); }, "20600Hz"},
        {"Q label 200", [] { return FormatValue(DisplayKind::Q, 200, 0, 0, 1, 0, 0, 0, ""); }, "128.00"},
        {"band kind 9", [] { return std::string(ListText(kEqKindNames, 9)); }, "HS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.lookup(), c.clamped);
    }
}

// The display kind comes from the page's own table, never from outside.
TEST(CodeRangeDeathTest, UnknownDisplayKindAssertsOrGivesNoText) {
    std::string text = "unset";
    EXPECT_DEBUG_DEATH(text = FormatValue(DisplayKind(7), 1, 0, 0, 1, 0, 0, 0, "Hz"), "");
#ifdef NDEBUG
    EXPECT_EQ(text, "");
#endif
}

}  // namespace
}  // namespace t6
