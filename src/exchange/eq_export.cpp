// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/eq_export.h"

#include <cmath>
#include <cstdio>

#include "exchange/eq_import.h"
#include "exchange/text_format.h"
#include "model/codes.h"
#include "response/biquad.h"

namespace t6::exchange {
namespace {

// Turns equaliser records into numbered filter lines behind a preamp, and a response curve into
// CSV. ExportEqText takes the preamp from the whole curve first, then passes one Writer through
// WriteBand and WriteSide, so filter numbers run on from the bands into the crossover sides.
// Warnings collect in a separate list in the caller's language, while the text's own words stay
// English.
constexpr int kButterworth12 = 3;

constexpr BiText kBypassedWarning{"此均衡器在本机上处于旁通", "the equaliser is switched to bypass on the unit"};
// Both languages must keep the same order of arguments: side, slope name, frequency.
constexpr BiText kOddSlopeWarning{"%s侧 %s（%s Hz）不在文本中（奇数斜率）",
                                  "%s side %s at %s Hz is not in the text (odd slope)"};
constexpr BiText kHighPass{"高通", "high-pass"};
constexpr BiText kLowPass{"低通", "low-pass"};

// Below 100 Hz the frequency list has tenths, from there whole hertz: one
// decimal or none, never the three the reader takes for thousands.
std::string FrequencyWord(double hz) { return hz < 100.0 ? FormatC("%.1f", hz) : FormatC("%.0f", hz); }

// Only Filter advances the number, so comment lines and left-out bands leave no gap in the
// numbering.
class Writer {
public:
    void Filter(const std::string& body) { text_ += FormatC("Filter %d: ON ", ++number_) + body + "\n"; }
    void Line(const std::string& line) { text_ += line + "\n"; }
    std::string& Text() { return text_; }

private:
    std::string text_;
    int number_ = 0;
};

// Any kind but peaking and low shelf comes out as HSC, so the caller must sift out bypassed and
// unknown kinds first.
void WriteBand(Writer& out, const EqBand& band) {
    const char* type = band.kind == kEqPeaking ? "PK" : band.kind == kEqLowShelf ? "LSC" : "HSC";
    out.Filter(FormatC("%s Fc %s Hz Gain %.1f dB Q %.2f", type,
                       FrequencyWord(EqFreqOfCode(band.freqCode.get())).c_str(), GainDbOfCode(band.gainCode),
                       QOfIndex(band.qIndex)));
}

void WriteSide(Writer& out, const CrossoverRecord& record, bool highPass, bool chinese,
               std::vector<std::string>& warnings) {
    // The slope indexes kSlopeNames below, so a code out of range has to leave here.
    if (record.slope == kSlopeBypass || record.slope >= kSlopeCount) return;
    const std::string hz = FrequencyWord(EqFreqOfCode(record.freqCode.get()));
    const std::string slopeName(kSlopeNames[record.slope]);
    if (record.slope == kButterworth12) {
        out.Filter(FormatC("%s Fc %s Hz", highPass ? "HP" : "LP", hz.c_str()));
        return;
    }
    const CrossoverSlope slope = CrossoverSlope::OfCode(record.slope);
    // The whole side is left out, not just its first-order section: the remaining sections alone
    // would describe a different slope.
    if (slope.HasFirstOrder()) {
        // The file itself is in the format's own words, English.
        out.Line(FormatC("# %s side %s at %s Hz: an odd slope has no form in this text; set it by hand",
                         (highPass ? kHighPass : kLowPass).english, slopeName.c_str(), hz.c_str()));
        warnings.push_back(FormatC(kOddSlopeWarning.In(chinese), (highPass ? kHighPass : kLowPass).In(chinese),
                                   slopeName.c_str(), hz.c_str()));
        return;
    }
    // One line per section, all at the same frequency: two Qs make two filters.
    for (const double q : slope.SectionQs())
        out.Filter(FormatC("%s Fc %s Hz Q %.4f", highPass ? "HPQ" : "LPQ", hz.c_str(), q));
}

}  // namespace

ExportedText ExportEqText(const EqualiserRecords& records, std::string_view title, bool chinese) {
    ExportedText exported;
    Writer out;
    const CurvePoint highest = HighestPoint(EqualiserCurve(records));
    // Rounded up to the tenth written, so the preamp is always enough.
    const double preamp = highest.db > 0 ? std::ceil(highest.db * 10.0 - 1e-9) / 10.0 : 0.0;
    // A peak of 3.21 dB gives ceil(32.1) / 10 = 3.3, written -3.3; the test for zero keeps "-0.0"
    // out of the text.
    out.Line(FormatC("Preamp: %.1f dB", preamp == 0 ? 0.0 : -preamp));
    out.Line("# t6-control: " + std::string(title));
    // The filters are still written below, as they would act with bypass off.
    if (records.bypassed) {
        out.Line("# the equaliser is switched to bypass on the unit");
        exported.warnings.push_back(kBypassedWarning.In(chinese));
    }
    for (const EqBand& band : records.bands)
        if (band.kind >= kEqPeaking && band.kind <= kEqHighShelf) WriteBand(out, band);
    if (records.hasCrossover) {
        WriteSide(out, records.highPass, true, chinese, exported.warnings);
        WriteSide(out, records.lowPass, false, chinese, exported.warnings);
    }
    exported.text = std::move(out.Text());
    return exported;
}

std::string CurveCsv(const DbCurve& db) {
    std::string csv = "freq_hz,db\n";
    const auto& hz = ResponseGrid::Get().hz;
    // %g keeps six significant digits: 1234.567 Hz is written as 1234.57.
    for (int k = 0; k < kGridPoints; ++k) csv += FormatC("%g,%.9f\n", hz[k], db[k]);
    return csv;
}

}  // namespace t6::exchange
