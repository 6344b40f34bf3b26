// SPDX-License-Identifier: GPL-3.0-or-later
// An equaliser written as a filter text and read back: the same records,
// byte for byte, on every kind of equaliser the unit has.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <regex>
#include <string>

#include "exchange/eq_export.h"
#include "exchange/eq_import.h"
#include "response/biquad.h"
#include "model/codes.h"
#include "model/model.h"

namespace t6::exchange {
namespace {

EqualiserRecords ReadBack(const std::string& text, const EqualiserRecords& onto, EqChannel channel = 0) {
    ParseOptions options;
    options.channelNames = EqualiserNames()[std::size_t(channel)].channelNames;
    return PlanImport(ParseEqText(text, options), onto).after;
}

// Bands of every kind at spread-out values, the last ones bypassed, and the
// crossover slopes chosen by `variant`.
void Configure(EqualiserRecords& eq, int variant) {
    const int count = int(eq.bands.size());
    for (int i = 0; i < count; ++i) {
        EqBand& band = eq.bands[std::size_t(i)];
        band.freqCode.set(std::uint16_t((variant * 37 + i * 53) % kFreqCodeCount));
        band.qIndex = std::uint8_t((variant * 11 + i * 29) % kQIndexCount);
        const int span = eq.gainCodeMax - eq.gainCodeMin + 1;
        band.gainCode = std::uint8_t(eq.gainCodeMin + (variant * 13 + i * 41) % span);
        band.kind = std::uint8_t(i >= count - (count > 3 ? 2 : 1) ? kEqBypass : 1 + (variant + i) % 3);
    }
    if (eq.hasCrossover) {
        eq.highPass.freqCode.set(std::uint16_t((variant * 19) % 120));
        eq.highPass.slope = std::uint8_t(variant % kSlopeCount);
        eq.lowPass.freqCode.set(std::uint16_t(kFreqCodeMax - (variant * 7) % 120));
        eq.lowPass.slope = std::uint8_t((variant + 5) % kSlopeCount);
    }
}

EqBand Band(int code, int gainCode, int qIndex, std::uint8_t kind) {
    EqBand band;
    band.freqCode.set(std::uint16_t(code));
    band.gainCode = std::uint8_t(gainCode);
    band.qIndex = std::uint8_t(qIndex);
    band.kind = kind;
    return band;
}

std::string BandBytes(const EqualiserRecords& eq) {
    std::string bytes;
    for (const EqBand& band : eq.bands)
        bytes += std::to_string(band.freqCode.get()) + "/" + std::to_string(band.gainCode) + "/" +
                 std::to_string(band.qIndex) + "/" + std::to_string(band.kind) + " ";
    return bytes;
}

TEST(ExportEqText, ReadsBackToTheSameRecordsOnEveryEqualiser) {
    ResetModelForTest();
    ParamImage image{};
    for (const EqualiserName& name : EqualiserNames()) {
        for (int variant = 0; variant < kSlopeCount; ++variant) {
            auto eq = ReadEqualiser(image, name.channel);
            ASSERT_TRUE(eq) << name.name;
            Configure(*eq, variant + name.channel);
            ASSERT_TRUE(WriteEqualiser(image, name.channel, *eq));
            const EqualiserRecords stored = *ReadEqualiser(image, name.channel);
            const ExportedText exported = ExportEqText(stored, name.name);
            const EqualiserRecords back = ReadBack(exported.text, stored, name.channel);
            EXPECT_TRUE(SameRecords(back, stored)) << name.name << " variant " << variant << "\n"
                                                   << exported.text << BandBytes(stored) << "\n"
                                                   << BandBytes(back);
        }
    }
}

TEST(ExportEqText, EveryCodeQAndGainReadsBackToItself) {
    EqualiserRecords eq;
    eq.bands.resize(1);
    auto roundTrip = [&](int code, int q, int gain) {
        EqBand& band = eq.bands[0];
        band.freqCode.set(std::uint16_t(code));
        band.qIndex = std::uint8_t(q);
        band.gainCode = std::uint8_t(gain);
        band.kind = kEqPeaking;
        const EqualiserRecords back = ReadBack(ExportEqText(eq, "one band").text, eq);
        return back.bands[0].freqCode.get() == code && back.bands[0].qIndex == q && back.bands[0].gainCode == gain;
    };
    for (int code = 0; code < kFreqCodeCount; ++code) EXPECT_TRUE(roundTrip(code, 10, 120)) << "code " << code;
    for (int q = 0; q < kQIndexCount; ++q) EXPECT_TRUE(roundTrip(204, q, 120)) << "q " << q;
    for (int gain = 0; gain <= 180; ++gain) EXPECT_TRUE(roundTrip(204, 10, gain)) << "gain " << gain;
}

TEST(ExportEqText, WritesThePreampFirstAndNoFrequencyWithThreeDecimals) {
    EqualiserRecords eq;
    eq.bands.resize(3);
    eq.hasCrossover = true;
    eq.lowPass.side = 1;
    ExportedText flat = ExportEqText(eq, "flat");
    EXPECT_TRUE(flat.text.starts_with("Preamp: 0.0 dB\n")) << flat.text;

    eq.bands[0] = Band(204, 150, 10, kEqPeaking);  // +6 dB at 1 kHz
    EXPECT_TRUE(ExportEqText(eq, "boost").text.starts_with("Preamp: -6.0 dB\n"));

    eq.bands[1] = Band(87, 100, 10, kEqLowShelf);
    eq.bands[2] = Band(kFreqCodeMax, 118, 40, kEqHighShelf);
    eq.highPass.slope = 3;
    eq.highPass.freqCode.set(73);
    eq.lowPass.slope = 11;
    eq.lowPass.freqCode.set(300);
    const ExportedText text = ExportEqText(eq, "boosted");
    EXPECT_TRUE(text.text.starts_with("Preamp: -")) << text.text;
    EXPECT_NE(text.text.find("Filter 1: ON PK Fc 1000 Hz Gain 6.0 dB Q 0.71\n"), std::string::npos) << text.text;
    EXPECT_NE(text.text.find("Filter 2: ON LSC Fc 105 Hz Gain -4.0 dB Q 0.71\n"), std::string::npos) << text.text;
    EXPECT_NE(text.text.find(" ON HP Fc 80.3 Hz\n"), std::string::npos) << text.text;
    EXPECT_NE(text.text.find("ON LPQ Fc 6350 Hz Q 0.5177\nFilter 6: ON LPQ Fc 6350 Hz Q 0.7071\n"
                             "Filter 7: ON LPQ Fc 6350 Hz Q 1.9320\n"),
              std::string::npos)
        << text.text;
    EXPECT_TRUE(text.warnings.empty());

    const std::regex frequency("Fc ([^ ]+)");
    for (auto it = std::sregex_iterator(text.text.begin(), text.text.end(), frequency); it != std::sregex_iterator();
         ++it) {
        const std::string word = (*it)[1];
        EXPECT_FALSE(word.size() >= 4 && word[word.size() - 4] == '.') << word;
    }
}

TEST(ExportEqText, AnOddSlopeIsACommentWithAWarningAndStaysOnImport) {
    EqualiserRecords eq;
    eq.bands.resize(2);
    eq.bands[0] = Band(204, 110, 16, kEqPeaking);
    eq.hasCrossover = true;
    eq.highPass.slope = 6;  // 18 dB Butterworth
    eq.highPass.freqCode.set(50);
    const ExportedText text = ExportEqText(eq, "odd");
    ASSERT_EQ(text.warnings.size(), 1u);
    EXPECT_NE(text.text.find("# high-pass side 18dB Butuerworth"), std::string::npos) << text.text;
    EXPECT_EQ(text.text.find("HP"), std::string::npos) << text.text;
    EXPECT_TRUE(SameRecords(ReadBack(text.text, eq), eq));
}

TEST(CurveCsv, HasItsHeaderAndOneLinePerGridEntry) {
    DbCurve db{};
    db[239] = -3.5;
    const std::string csv = CurveCsv(db);
    EXPECT_TRUE(csv.starts_with("freq_hz,db\n10,0.000000000\n")) << csv.substr(0, 40);
    EXPECT_NE(csv.find("\n1000,-3.500000000\n"), std::string::npos);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), kGridPoints + 1);
}

}  // namespace
}  // namespace t6::exchange

namespace t6::exchange {
namespace {

// The window runs in the user's locale; a German one writes "1,5" for
// printf's "%.1f". The texts and the curve files must not follow it.
TEST(ExportEqText, WritesPointDecimalsUnderACommaLocale) {
    const std::string previous = setlocale(LC_ALL, nullptr);
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EqualiserRecords eq;
    eq.bands.resize(1);
    eq.bands[0] = Band(50, 150, 10, kEqPeaking);
    DbCurve db{};
    db[0] = -0.5;
    const std::string text = ExportEqText(eq, "de").text;
    const std::string csv = CurveCsv(db);
    setlocale(LC_ALL, previous.c_str());
    ASSERT_STREQ(probe, "1,5") << "the locale writes commas";
    EXPECT_NE(text.find("Filter 1: ON PK Fc 51.6 Hz Gain 6.0 dB Q 0.71\n"), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("Preamp: -6.0 dB\n")) << text;
    EXPECT_NE(csv.find("\n10,-0.500000000\n10.2,0.000000000\n"), std::string::npos) << csv.substr(0, 60);
}

}  // namespace
}  // namespace t6::exchange
