// SPDX-License-Identifier: GPL-3.0-or-later
// Whole filter texts in the layouts the tools write (tests/exchange/data):
// every line is read, the applied curve stays within the error of the
// nearest steps of the text's curve, and the report's largest difference is
// the one measured here from the records the import writes.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/eq_import.h"
#include "exchange/eq_text.h"
#include "model/codes.h"
#include "model/model.h"
#include "response/biquad.h"

namespace t6::exchange {
namespace {

std::vector<std::uint8_t> ReadData(const std::string& name) {
    std::ifstream in(std::string(EQ_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 20 log10 |H| at hz, from the coefficients by complex arithmetic.
double LevelDb(const BiquadCoeffs& c, double hz) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kSampleRate), z2 = z1 * z1;
    return 20.0 * std::log10(std::abs((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2)));
}

using Sections = std::vector<BiquadCoeffs>;

// The text's filter as the cookbook designs it.
Sections TextSections(const TextFilter& f) {
    switch (f.type) {
        case TextFilterType::Peaking: return {DesignBiquad(SectionType::Peaking, f.hz, f.q, f.gainDb)};
        case TextFilterType::LowShelf: return {DesignBiquad(SectionType::LowShelf, f.hz, f.q, f.gainDb)};
        case TextFilterType::HighShelf: return {DesignBiquad(SectionType::HighShelf, f.hz, f.q, f.gainDb)};
        case TextFilterType::LowPass:
        case TextFilterType::HighPass: {
            const bool high = f.type == TextFilterType::HighPass;
            if (f.firstOrder) return {DesignFirstOrder(high ? CrossoverSide::HighPass : CrossoverSide::LowPass, f.hz)};
            return {DesignBiquad(high ? SectionType::HighPass : SectionType::LowPass, f.hz, f.q, 0.0)};
        }
        case TextFilterType::Notch: {
            const double w0 = 2.0 * std::numbers::pi * f.hz / kSampleRate, alpha = std::sin(w0) / (2.0 * f.q);
            const double a0 = 1.0 + alpha;
            return {{1.0 / a0, -2.0 * std::cos(w0) / a0, 1.0 / a0, -2.0 * std::cos(w0) / a0, (1.0 - alpha) / a0}};
        }
        default: ADD_FAILURE() << "no such filter in the data files"; return {};
    }
}

Sections BandSections(const EqBand& band) {
    const SectionType type = band.kind == kEqPeaking    ? SectionType::Peaking
                             : band.kind == kEqLowShelf ? SectionType::LowShelf
                                                        : SectionType::HighShelf;
    return {DesignBiquad(type, EqFreqOfCode(band.freqCode.get()), QOfIndex(band.qIndex), GainDbOfCode(band.gainCode))};
}

Sections SideSections(const CrossoverRecord& record) {
    CascadeSections sections;
    const int count = CrossoverSections(record, sections);
    return Sections(sections.begin(), sections.begin() + count);
}

double Level(const Sections& sections, double hz) {
    double db = 0;
    for (const BiquadCoeffs& c : sections) db += std::max(LevelDb(c, hz), -200.0);
    return db;
}

// The text's filters and what became of them, in parts whose curves should
// agree to the error of the nearest steps: one filter and its band, the
// filters of a crossover side and that side, a filter the unit has no place
// for and nothing.
struct Part {
    Sections text, applied;
};

struct FileCase {
    const char* file;
    int filters;  // ON filters for the left music equaliser
    int bands;    // of them in bands
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

class DataFile : public ::testing::TestWithParam<FileCase> {
protected:
    void SetUp() override {
        ResetModelForTest();
        LoadDefaults();
    }
};

TEST_P(DataFile, TheAppliedCurveIsTheTextsToTheNearestStepsAndTheReportSaysBy) {
    const FileCase& c = GetParam();
    ParseOptions options;
    options.channelNames = EqualiserNames()[kEqMusicL].channelNames;
    const ParseResult parsed = ParseEqBytes(ReadData(c.file), options);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const EqualiserRecords musicL = *ReadEqualiser(TheModel().image, kEqMusicL);
    const ImportPlan plan = PlanImport(parsed.text, musicL);
    const std::string report = FormatReport(plan, "musicL");
    ASSERT_TRUE(plan.unreadable.empty()) << report;
    ASSERT_TRUE(plan.Writes()) << report;
    ASSERT_EQ(int(parsed.text.filters.size()), c.filters) << report;
    EXPECT_EQ(plan.bandsUsed, c.bands) << report;

    // Each band holds the nearest steps of its filter.
    std::vector<Part> parts;
    Part sides[2];  // high-pass, low-pass
    int band = 0;
    for (const TextFilter& f : parsed.text.filters) {
        if (f.type == TextFilterType::Peaking || f.type == TextFilterType::LowShelf ||
            f.type == TextFilterType::HighShelf) {
            const EqBand& b = plan.after.bands[std::size_t(band++)];
            EXPECT_EQ(b.freqCode.get(), NearestOnLogScale(FrequencyList(), f.hz)) << f.source;
            EXPECT_EQ(b.qIndex, NearestOnLogScale(kQList, f.q)) << f.source;
            EXPECT_EQ(b.gainCode, GainCodeOfDb(std::clamp(f.gainDb, -24.0, 12.0))) << f.source;
            parts.push_back({TextSections(f), BandSections(b)});
        } else if (f.type == TextFilterType::HighPass || f.type == TextFilterType::LowPass) {
            const Sections s = TextSections(f);
            Part& side = sides[f.type == TextFilterType::HighPass ? 0 : 1];
            side.text.insert(side.text.end(), s.begin(), s.end());
        } else {
            parts.push_back({TextSections(f), {}});
        }
    }
    if (!sides[0].text.empty()) sides[0].applied = SideSections(plan.after.highPass);
    if (!sides[1].text.empty()) sides[1].applied = SideSections(plan.after.lowPass);
    parts.push_back(sides[0]);
    parts.push_back(sides[1]);

    // The curves of every band and of both sides, as the unit has them
    // after the import, against the text's; the bound is the sum of each
    // part's own error.
    double bound = 0;
    for (const Part& part : parts) {
        double error = 0;
        for (const double hz : ResponseGrid::Get().hz)
            if (hz >= kReportLowHz && hz <= kReportHighHz)
                error = std::max(error, std::fabs(Level(part.text, hz) - Level(part.applied, hz)));
        bound += error;
    }
    Sections text, applied = SideSections(plan.after.highPass);
    for (const Part& part : parts) text.insert(text.end(), part.text.begin(), part.text.end());
    for (const EqBand& b : plan.after.bands)
        if (b.kind != kEqBypass) {
            const Sections s = BandSections(b);
            applied.insert(applied.end(), s.begin(), s.end());
        }
    const Sections lowPass = SideSections(plan.after.lowPass);
    applied.insert(applied.end(), lowPass.begin(), lowPass.end());
    double largest = 0;
    for (const double hz : ResponseGrid::Get().hz)
        if (hz >= kReportLowHz && hz <= kReportHighHz)
            largest = std::max(largest, std::fabs(Level(text, hz) - Level(applied, hz)));
    EXPECT_LE(largest, bound + 1e-9) << report;
    EXPECT_NEAR(plan.largestDifference.db, largest, 0.05) << report;
    std::printf("%s: largest difference %.3f dB (measured %.3f dB, nearest-step bound %.3f dB)\n", c.file,
                plan.largestDifference.db, largest, bound);
}

INSTANTIATE_TEST_SUITE_P(Files, DataFile,
                         ::testing::Values(FileCase{"headphone-ParametricEQ.txt", 10, 10},
                                           FileCase{"headphone-older-ParametricEQ.txt", 5, 5},
                                           FileCase{"measurement-filters-fr.txt", 8, 7},
                                           FileCase{"measurement-filters-de.txt", 6, 5},
                                           FileCase{"system-equaliser-config.txt", 8, 5},
                                           FileCase{"autoeq-Sennheiser-HD-650-ParametricEQ.txt", 10, 10},
                                           FileCase{"autoeq-Apple-AirPods-ParametricEQ.txt", 10, 10},
                                           FileCase{"autoeq-Sennheiser-HD-650-FixedBandEQ.txt", 10, 10}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace t6::exchange
