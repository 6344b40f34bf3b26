// SPDX-License-Identifier: GPL-3.0-or-later
// The filter-text parser on lines as the three writers produce them:
// headphone-correction results, measurement-tool filter exports and
// hand-written configs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "exchange/eq_text.h"

namespace t6::exchange {
namespace {

using T = TextFilterType;

// Checks that filter text gives the right type, centre frequency, gain and Q, and that filter
// lines not taken are reported with a fate and a reason. Rows of a table pair one line of text
// with the filter expected from it, and a parameterised test parses the line and compares the four
// values. The later tests hand text to ParseEqText directly, for refusals, line order, channel
// choice and the two readings of a shelf frequency. The last two check the number reader and the
// slope, Q and bandwidth conversions on their own.
struct ReadCase {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    const char* line;
    TextFilterType type;
    // The centre, even where the text gives a corner: "LS 12dB Fc 100 Hz Gain 6.0 dB" has slope 1,
    // so 100 * 10^(6 / 80) = 118.85 Hz is expected. With "6dB" the slope is 0.5 and the result 100
    // * 10^(6 / 40) = 141.25 Hz.
    double hz;
    double gainDb;
    // Where the line gives no Q, the parser must supply one: 0.7071 for a low or band pass, 30 for
    // a notch. A shelf's Q follows from its slope: 3 dB at slope 0.9 gives 1 / sqrt(2.0299 * (1 /
    // 0.9 - 1) + 2) = 0.6703.
    double q;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a row would be printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadsFilterLine : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadsFilterLine, AsTheWriterMeantIt) {
    const ReadCase& c = GetParam();
    const ParsedText parsed = ParseEqText(c.line);
    // ASSERT, since filters[0] is read next. The message tests skipped first because a line can
    // also be passed over without an entry there, which leaves both lists empty.
    ASSERT_EQ(parsed.filters.size(), 1u) << (parsed.skipped.empty() ? "" : parsed.skipped[0].reason);
    const TextFilter& f = parsed.filters[0];
    EXPECT_EQ(f.type, c.type);
    // Relative, as the frequencies run from 30 Hz to 1.25 MHz: at 100 Hz it allows 0.01 Hz. The
    // slack is needed because Q 0.7071 is a little below 1 / sqrt(2), so its slope is a little
    // below 1 and the centre lands slightly above 118.85 Hz.
    EXPECT_NEAR(f.hz, c.hz, c.hz * 1e-4);
    EXPECT_NEAR(f.gainDb, c.gainDb, 1e-9);
    EXPECT_NEAR(f.q, c.q, 1e-4);
}

// Shelf centres: Fc * 10^(+-|G| / (80 S)); Qs from S by the cookbook.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadsFilterLine,
    ::testing::Values(
        // Headphone-correction results.
        ReadCase{"result_peak", "Filter 2: ON PK Fc 1250 Hz Gain -3.5 dB Q 1.41", T::Peaking, 1250, -3.5, 1.41},
        ReadCase{"result_low_shelf_centre", "Filter 1: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.70", T::LowShelf, 105, 5.5,
                 0.70},
        ReadCase{"result_high_shelf_centre", "Filter 10: ON HSC Fc 10000 Hz Gain -2.8 dB Q 0.70", T::HighShelf, 10000,
                 -2.8, 0.70},
        ReadCase{"older_result_low_shelf_with_q_is_a_corner", "Filter 1: ON LS Fc 100 Hz Gain 6.0 dB Q 0.7071",
                 T::LowShelf, 100 * 1.1885022274, 6.0, 0.7071},
        // Measurement-tool filter exports: padded columns, locale decimals,
        // the thousands form, shelves without Q, "Modal", BW.
        ReadCase{"export_padded_locale", "Filter  1: ON  PK       Fc   50,0 Hz  Gain  -8,5 dB  Q  4,000", T::Peaking,
                 50, -8.5, 4.0},
        ReadCase{"export_thousands", "Filter  2: ON  PK       Fc   8.000 Hz  Gain  -2,0 dB  Q  1,500", T::Peaking, 8000,
                 -2.0, 1.5},
        ReadCase{"export_thousands_comma", "Filter 3: ON PK Fc 12,500 Hz Gain 1.0 dB Q 2", T::Peaking, 12500, 1.0, 2},
        ReadCase{"export_high_shelf_without_q_is_a_centre", "Filter  4: ON  HS       Fc   4.500 Hz  Gain  3,0 dB",
                 T::HighShelf, 4500, 3.0, 0.670318},
        ReadCase{"export_modal", "Filter  6: ON  Modal    Fc   63,5 Hz  Gain  -6,0 dB  Q  8,000", T::Peaking, 63.5,
                 -6.0, 8.0},
        ReadCase{"export_low_shelf_12db_corner", "Filter 7: ON LS 12dB Fc 100 Hz Gain 6.0 dB", T::LowShelf,
                 100 * 1.1885022274, 6.0, 0.707107},
        ReadCase{"export_low_shelf_6db_corner", "Filter 7: ON LS 6dB Fc 100 Hz Gain 6.0 dB", T::LowShelf,
                 100 * 1.4125375446, 6.0, 0.492644},
        ReadCase{"hand_low_shelf_12_db_apart", "Filter: ON LS 12 dB Fc 100 Hz Gain 6.0 dB", T::LowShelf,
                 100 * 1.1885022274, 6.0, 0.707107},
        ReadCase{"export_high_shelf_12db_corner", "Filter 8: ON HS 12dB Fc 8000 Hz Gain -4.0 dB", T::HighShelf,
                 8000 * 0.8912509381, -4.0, 0.707107},
        ReadCase{"export_high_pass_q", "Filter 9: ON HPQ Fc 30,0 Hz Q 0,707", T::HighPass, 30, 0, 0.707},
        // Hand-written configs.
        ReadCase{"hand_no_number", "Filter: ON PEQ Fc 500 Hz Gain -2 dB BW Oct 1", T::Peaking, 500, -2, 1.4142136},
        ReadCase{"hand_number_joined", "Filter12: ON PK Fc 2000 Hz Gain +1.5 dB Q 3", T::Peaking, 2000, 1.5, 3},
        ReadCase{"hand_low_pass_default_q", "Filter: ON LP Fc 18000 Hz", T::LowPass, 18000, 0, 0.7071068},
        ReadCase{"hand_centre_shelf_slope", "Filter: ON LSC 12 dB Fc 80 Hz Gain 4 dB", T::LowShelf, 80, 4, 0.707107},
        ReadCase{"hand_centre_shelf_slope_joined", "Filter: ON HSC 6dB Fc 6000 Hz Gain 2 dB", T::HighShelf, 6000, 2,
                 1.0 / std::sqrt((std::pow(10.0, 2 / 40.0) + std::pow(10.0, -2 / 40.0)) * 1.0 + 2.0)},
        ReadCase{"hand_exponent_is_no_thousands", "Filter: ON PK Fc 1.0e4 Hz Gain 1 dB Q 1", T::Peaking, 10000, 1, 1},
        ReadCase{"three_decimals_are_thousands", "Filter 1: ON PK Fc 1250.000 Hz Gain 1 dB Q 2.500", T::Peaking,
                 1250000, 1, 2.5},
        ReadCase{"notch", "Filter: ON NO Fc 60 Hz Q 30", T::Notch, 60, 0, 30},
        ReadCase{"band_pass_default_q", "Filter: ON BP Fc 1000 Hz", T::BandPass, 1000, 0, 0.7071068},
        ReadCase{"all_pass", "Filter: ON AP Fc 1000 Hz Q 0.5", T::AllPass, 1000, 0, 0.5},
        // Thousands apart are a frequency's only: a Q with words after it keeps its value.
        ReadCase{"q_then_a_number", "Filter: ON PK Fc 1 000 Hz Gain 2 dB Q 4 300 ms", T::Peaking, 1000, 2, 4},
        ReadCase{"notch_without_q_is_q_30", "Filter: ON NO Fc 800 Hz", T::Notch, 800, 0, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// With default options the 100 Hz is a corner and moves to about 118.85 Hz; with Centre it stays
// as written.
TEST(ParseEqText, ShelvesWithQCanBeReadAsCentresAndTheReadingIsFlagged) {
    const char* line = "Filter 1: ON LS Fc 100 Hz Gain 6.0 dB Q 0.7071";
    ParseOptions centre;
    centre.shelves = ShelfReading::Centre;
    // at() throws when the line gave no filter, which fails the test. The filter is copied out
    // because the ParsedText is gone at the end of the statement.
    const TextFilter asCorner = ParseEqText(line).filters.at(0);
    const TextFilter asCentre = ParseEqText(line, centre).filters.at(0);
    EXPECT_TRUE(asCorner.cornerConverted);
    EXPECT_FALSE(asCentre.cornerConverted);
    EXPECT_DOUBLE_EQ(asCentre.hz, 100);
    // The flag belongs to the line and not to the chosen reading, so it is raised both ways. At 0
    // dB the corner factor is 10^0 = 1 and both readings give the same centre, which is why the
    // flat shelf below raises none.
    EXPECT_TRUE(asCorner.shelfReadingMatters);
    EXPECT_TRUE(asCentre.shelfReadingMatters);
    // Forms whose reading is fixed, and a flat shelf, raise no flag.
    for (const char* fixed : {"Filter: ON LSC Fc 100 Hz Gain 6 dB Q 0.7", "Filter: ON LS 12dB Fc 100 Hz Gain 6 dB",
                              "Filter: ON LS Fc 100 Hz Gain 6 dB", "Filter: ON HS Fc 100 Hz Gain 0 dB Q 0.7"})
        EXPECT_FALSE(ParseEqText(fixed).filters.at(0).shelfReadingMatters) << fixed;
}

TEST(ParseEqText, CountsOffAndEmptySlotsAndListsUnreadableLines) {
    struct Case {
        const char* line;
        LineFate fate;
        const char* reason;  // part of the reason
    };
    // Two rows go past the limits of a double: 60 dB with Q 0.001 means a slope of about 3.2e-5,
    // so the exponent |G| / (80 S) is near 23700. The low shelf's centre would overflow and the
    // high shelf's would fall to 0, and both must be refused. Keywords count with their case: "pk"
    // and "on" are not PK and ON.
    const Case cases[] = {
        {"Filter  5: OFF PK       Fc   120 Hz  Gain  -3,0 dB  Q  2,000", LineFate::Off, "OFF"},
        {"Filter  3: ON  None", LineFate::EmptySlot, "None"},
        {"Filter 1: ON pk Fc 100 Hz Gain 1 dB Q 1", LineFate::Unreadable, "unknown filter type \"pk\""},
        {"Filter 1: on PK Fc 100 Hz Gain 1 dB Q 1", LineFate::Unreadable, "neither ON nor OFF"},
        {"Filter 1: ON PK Fc 1000 Hz Gain 3 dB", LineFate::Unreadable, "no Q or BW"},
        {"Filter 1: ON PK Gain 3 dB Q 1", LineFate::Unreadable, "no Fc"},
        {"Filter 1: ON PK Fc abc Hz Gain 3 dB Q 1", LineFate::Unreadable, "not a number"},
        {"Filter 1: ON PK Fc nan Hz Gain 3 dB Q 1", LineFate::Unreadable, "not a number"},
        {"Filter 1: ON PK Fc inf Hz Gain 3 dB Q 1", LineFate::Unreadable, "not a number"},
        {"Filter 1: ON PK Fc 0 Hz Gain 3 dB Q 1", LineFate::Unreadable, "no frequency"},
        {"Filter 1: ON PK Fc 100 Hz Gain 300 dB Q 1", LineFate::Unreadable, "beyond any filter"},
        {"Filter 1: ON PK Fc 100 Hz Gain 3 dB Q -1", LineFate::Unreadable, "no filter width"},
        {"Filter 1: ON PK Fc 100 Hz bogus Gain 3 dB Q 1", LineFate::Unreadable, "unexpected \"bogus\""},
        {"Filter 1: ON PK Q 1 T60 Fc 100 Hz Gain 3 dB", LineFate::Unreadable, "unexpected \"T60\""},
        {"Filter 1: ON PK Fc 100 Hz Gain 3 dB BW 1", LineFate::Unreadable, "BW without Oct"},
        {"Filter 1: ON PK Fc 100 Hz Gain 3 dB Q", LineFate::Unreadable, "Q without a value"},
        {"Filter 1:", LineFate::Unreadable, "nothing after the key"},
        {"Filter 1: ON", LineFate::Unreadable, "no filter type"},
        {"Filter 1: ON PK Fc +-100 Hz Gain 3 dB Q 1", LineFate::Unreadable, "not a number"},
        {"Filter 1: ON LS Fc 100 Hz Gain 60 dB Q 0.001", LineFate::Unreadable, "gives no centre frequency"},
        {"Filter 1: ON PK Fc 100 Hz Gain 3 dB BW Oct 1e-300", LineFate::Unreadable, "no filter width"},
        {"Filter 1: ON PK Fc 100 Hz Gain 3 dB Q 1e-300", LineFate::Unreadable, "no filter width"},
        {"Filter 1: ON PK Fc 1e-300 Hz Gain 3 dB Q 1", LineFate::Unreadable, "no frequency"},
        {"Filter 1: ON HS Fc 100 Hz Gain 60 dB Q 0.001", LineFate::Unreadable, "gives no centre frequency"},
    };
    for (const Case& c : cases) {
        const ParsedText parsed = ParseEqText(c.line);
        EXPECT_TRUE(parsed.filters.empty()) << c.line;
        // Ends the whole test and not just this row, as the checks below read skipped[0].
        ASSERT_EQ(parsed.skipped.size(), 1u) << c.line;
        EXPECT_EQ(parsed.skipped[0].fate, c.fate) << c.line;
        EXPECT_NE(parsed.skipped[0].reason.find(c.reason), std::string::npos)
            << c.line << ": " << parsed.skipped[0].reason;
    }
}

TEST(ParseEqText, AMeasurementToolExportIsReadInLineOrderPastItsHeader) {
    // The first header line begins with "Filter" and others have a colon after their first word,
    // yet none of them may be taken for a filter line.
    const char* text =
        "Filter Settings file\n"
        "\n"
        "Room EQ V5.20.13\n"
        "Dated: 10-03-2024 14:02:11\n"
        "\n"
        "Notes:\n"
        "\n"
        "Equaliser: Generic\n"
        "Averages 1\n"
        "Filter  3: ON  PK       Fc   50,0 Hz  Gain  -8,5 dB  Q  4,000\n"
        "Filter  1: ON  None\n"
        "Filter  2: ON  PK       Fc   8.000 Hz  Gain  -2,0 dB  Q  1,500\n";
    const ParsedText parsed = ParseEqText(text);
    ASSERT_EQ(parsed.filters.size(), 2u);
    EXPECT_EQ(parsed.filters[0].line, 10);
    EXPECT_DOUBLE_EQ(parsed.filters[0].hz, 50) << "line order, never the number";
    EXPECT_DOUBLE_EQ(parsed.filters[1].hz, 8000);
    // The empty slot alone: header lines are passed over without an entry, so they never reach a
    // list of skipped filters.
    EXPECT_EQ(parsed.skipped.size(), 1u);
    EXPECT_FALSE(parsed.preampDb);
    EXPECT_EQ(parsed.lineCount, 12);
}

TEST(ParseEqText, ChannelLinesChooseTheFiltersOfThisEqualiser) {
    const char* text =
        "Preamp: -6,3 dB\n"
        "Filter: ON PK Fc 100 Hz Gain 1 dB Q 1\n"
        "Channel: L\n"
        "Filter: ON PK Fc 200 Hz Gain 1 dB Q 1\n"
        "Channel: R\n"
        "Filter: ON PK Fc 300 Hz Gain 1 dB Q 1\n"
        "Channel: L R\n"
        "Filter: ON PK Fc 400 Hz Gain 1 dB Q 1\n"
        "Channel: ALL\n"
        "Filter: ON PK Fc 500 Hz Gain 1 dB Q 1\n";
    ParseOptions left;
    // One matching name is enough: "1" stands nowhere in the text, and "L" alone still takes the
    // 200 and 400 Hz filters.
    left.channelNames = {"L", "1"};
    const ParsedText forLeft = ParseEqText(text, left);
    std::vector<double> hz;
    for (const TextFilter& f : forLeft.filters) hz.push_back(f.hz);
    // The 100 Hz filter stands before the first Channel line and so applies to all channels, "L R"
    // includes L, and ALL covers L as well. The 300 Hz filter under "Channel: R" is the one left
    // out.
    EXPECT_EQ(hz, (std::vector<double>{100, 200, 400, 500}));
    ASSERT_EQ(forLeft.skipped.size(), 1u);
    EXPECT_EQ(forLeft.skipped[0].fate, LineFate::OtherChannel);
    EXPECT_DOUBLE_EQ(*forLeft.preampDb, -6.3);
    // An equaliser with no channel name takes what applies to every channel.
    EXPECT_EQ(ParseEqText(text).filters.size(), 2u);
}

TEST(ParseFormatNumber, ReadsTheWritersNumbers) {
    struct Case {
        const char* word;
        // Decides what three digits after a separator mean: "8.000" is 8000 as a frequency and 8
        // otherwise.
        bool frequency;
        std::optional<double> value;
    };
    // A word is read whole or refused, so the space in "12 " is enough to refuse it. 1e999 is
    // beyond a double, and inf, nan and 0x10 are refused although the standard library's strtod
    // would take them.
    const Case cases[] = {
        {"1.5", false, 1.5},
        {"1,5", false, 1.5},
        {"-3,0", false, -3.0},
        {"+2", false, 2.0},
        {"8.000", true, 8000.0},
        {"8.000", false, 8.0},
        {"8000", true, 8000.0},
        {"20.000", true, 20000.0},
        {"50,0", true, 50.0},
        {"1.0e4", true, 10000.0},
        {"99.5", true, 99.5},
        {"1.234.567", true, 1234567.0},
        {"", false, std::nullopt},
        {"-", false, std::nullopt},
        {"1.2.3", false, std::nullopt},
        {"inf", false, std::nullopt},
        {"nan", false, std::nullopt},
        {"0x10", false, std::nullopt},
        {"12 ", false, std::nullopt},
        {"1e999", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = ParseFormatNumber(c.word, c.frequency);
        EXPECT_EQ(value.has_value(), c.value.has_value()) << c.word;
        // Both must hold a value before either is dereferenced; a mismatch has already been
        // reported above.
        if (value && c.value) {
            EXPECT_DOUBLE_EQ(*value, *c.value) << c.word;
        }
    }
}

TEST(ShelfConversions, SlopeAndQAgreeBothWays) {
    for (const double gain : {-12.0, -3.0, 0.5, 6.0, 12.0})
        for (const double slope : {0.3, 0.5, 0.9, 1.0}) {
            // Slope 1 gives 1 / sqrt(2) at any gain, because the gain term is multiplied by 1 / S
            // - 1 = 0. Slope 0.5 at 6 dB gives 1 / sqrt(2.1205 + 2) = 0.4926.
            const double q = ShelfQOfSlope(slope, gain);
            EXPECT_NEAR(ShelfSlopeOfQ(q, gain), slope, 1e-9) << gain << " " << slope;
        }
    // For n octaves Q is sqrt(2^n) / (2^n - 1): one octave gives 1.4142 / 1, and a third gives
    // 1.12246 / 0.25992 = 4.3185.
    EXPECT_NEAR(QOfOctaves(1.0), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(QOfOctaves(1.0 / 3.0), 4.318473, 1e-6);
}

}  // namespace
}  // namespace t6::exchange
