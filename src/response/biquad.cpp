#include "response/biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/codes.h"

namespace t6 {
namespace {

constexpr double kTenOverLn10 = 10.0 / std::numbers::ln10;

// 10 log10 of a power ratio through the natural logarithm (cheaper than
// log10, same value to a few ulp).
inline double PowerDb(double p) { return kTenOverLn10 * std::log(p); }

}  // namespace

BiquadCoeffs DesignBiquad(SectionType type, double hz, double q, double gainDb) {
    const double w0 = 2.0 * std::numbers::pi * hz / kSampleRate;
    const double cs = std::cos(w0);
    const double sn = std::sin(w0);
    const double alpha = sn / (2.0 * q);
    const double a = std::pow(10.0, gainDb / 40.0);
    const double s = 2.0 * std::sqrt(a) * alpha;

    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type) {
    case SectionType::HighPass:
        b0 = (1 + cs) / 2;
        b1 = -(1 + cs);
        b2 = (1 + cs) / 2;
        a0 = 1 + alpha;
        a1 = -2 * cs;
        a2 = 1 - alpha;
        break;
    case SectionType::LowPass:
        b0 = (1 - cs) / 2;
        b1 = 1 - cs;
        b2 = (1 - cs) / 2;
        a0 = 1 + alpha;
        a1 = -2 * cs;
        a2 = 1 - alpha;
        break;
    case SectionType::Peaking:
        b0 = 1 + alpha * a;
        b1 = -2 * cs;
        b2 = 1 - alpha * a;
        a0 = 1 + alpha / a;
        a1 = -2 * cs;
        a2 = 1 - alpha / a;
        break;
    case SectionType::LowShelf:
        b0 = a * ((a + 1) - (a - 1) * cs + s);
        b1 = 2 * a * ((a - 1) - (a + 1) * cs);
        b2 = a * ((a + 1) - (a - 1) * cs - s);
        a0 = (a + 1) + (a - 1) * cs + s;
        a1 = -2 * ((a - 1) + (a + 1) * cs);
        a2 = (a + 1) + (a - 1) * cs - s;
        break;
    case SectionType::HighShelf:
        b0 = a * ((a + 1) + (a - 1) * cs + s);
        b1 = -2 * a * ((a - 1) + (a + 1) * cs);
        b2 = a * ((a + 1) + (a - 1) * cs - s);
        a0 = (a + 1) - (a - 1) * cs + s;
        a1 = 2 * ((a - 1) - (a + 1) * cs);
        a2 = (a + 1) - (a - 1) * cs - s;
        break;
    }
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

BiquadCoeffs DesignFirstOrder(CrossoverSide side, double hz) {
    const double wc = 2.0 * std::numbers::pi * hz;
    const double k = wc / std::tan(std::numbers::pi * hz / kSampleRate);
    const double d = wc + k;
    BiquadCoeffs c;
    if (side == CrossoverSide::HighPass) {
        c.b0 = k / d;
        c.b1 = -k / d;
    } else {
        c.b0 = wc / d;
        c.b1 = wc / d;
    }
    c.a1 = (wc - k) / d;
    c.b2 = c.a2 = 0.0;
    return c;
}

namespace {

// N = b0 + b1 e^-jw + b2 e^-2jw and D = 1 + a1 e^-jw + a2 e^-2jw at every
// grid entry, term by term from the grid's cos and -sin; `use(i, nr, ni, dr,
// di)` takes the parts of N and D. Inlined into each caller, so the loop
// stays one vector loop.
template <typename Use>
inline void ForEachGridTerm(const BiquadCoeffs& coeffs, Use&& use) {
    const BiquadCoeffs c = coeffs;  // a local copy cannot alias the output
    const ResponseGrid& g = ResponseGrid::Get();
    const double* __restrict cos1 = g.cos1.data();
    const double* __restrict negSin1 = g.negSin1.data();
    const double* __restrict cos2 = g.cos2.data();
    const double* __restrict negSin2 = g.negSin2.data();
    for (int i = 0; i < kGridPoints; ++i) {
        const double nr = c.b0 + c.b1 * cos1[i] + c.b2 * cos2[i];
        const double ni = c.b1 * negSin1[i] + c.b2 * negSin2[i];
        const double dr = 1.0 + c.a1 * cos1[i] + c.a2 * cos2[i];
        const double di = c.a1 * negSin1[i] + c.a2 * negSin2[i];
        use(i, nr, ni, dr, di);
    }
}

}  // namespace

// H = N / D.
void EvaluateResponse(const BiquadCoeffs& coeffs, ComplexCurve& out) {
    double* __restrict re = out.re.data();
    double* __restrict im = out.im.data();
    ForEachGridTerm(coeffs, [re, im](int i, double nr, double ni, double dr, double di) {
        const double den = dr * dr + di * di;
        re[i] = (nr * dr + ni * di) / den;
        im[i] = (ni * dr - nr * di) / den;
    });
}

void AccumulatePower(const BiquadCoeffs& coeffs, DbCurve& power) {
    double* __restrict p = power.data();
    ForEachGridTerm(coeffs, [p](int i, double nr, double ni, double dr, double di) {
        p[i] *= (nr * nr + ni * ni) / (dr * dr + di * di);
    });
}

void PowerToDb(const DbCurve& power, DbCurve& db) {
    for (int i = 0; i < kGridPoints; ++i) db[i] = PowerDb(power[i]);
}

void ResponseToDb(const ComplexCurve& response, DbCurve& db) {
    for (int i = 0; i < kGridPoints; ++i) {
        const double re = response.re[i];
        const double im = response.im[i];
        db[i] = PowerDb(re * re + im * im);
    }
}

std::span<const double> CrossoverSlope::SectionQs() const {
    const int sections = order / 2;
    if (sections == 0) return {};
    const int position = int(std::find(kSlopeOrders.begin(), kSlopeOrders.end(), order) - kSlopeOrders.begin());
    const auto& row = kSlopeQTable[std::size_t(int(family) * 5 + position - 1)];
    return std::span<const double>(row.data(), std::size_t(sections));
}

CrossoverSlope CrossoverSlope::OfCode(int slopeCode) {
    using F = SlopeFamily;
    static constexpr CrossoverSlope kByCode[kSlopeCount] = {
        {F::Butterworth, 0},    // "ByPass"
        {F::Butterworth, 1},    // "6dB/ct"
        {F::Bessel, 2},         // "12dB Bessel"
        {F::Butterworth, 2},    // "12dB Butuerworth"
        {F::LinkwitzRiley, 2},  // "12dBLink-Riley"
        {F::Bessel, 3},         // "18dB Bessel"
        {F::Butterworth, 3},    // "18dB Butuerworth"
        {F::Bessel, 4},         // "24dB Bessel"
        {F::Butterworth, 4},    // "24dB Butuerworth"
        {F::LinkwitzRiley, 4},  // "24dBLink-Riley"
        {F::Bessel, 6},         // "36dB Bessel"
        {F::Butterworth, 6},    // "36dB Butuerworth"
        {F::LinkwitzRiley, 6},  // "36dBLink-Riley"
    };
    if (slopeCode < 0 || slopeCode >= kSlopeCount) return kByCode[kSlopeBypass];
    return kByCode[slopeCode];
}

double RecordCodeHz(std::uint16_t code) { return EqFreqOfCode(std::min<int>(code, kFreqCodeMax)); }

void CrossoverResponse(const CrossoverRecord& record, DbCurve& db) {
    const CrossoverSlope slope = CrossoverSlope::OfCode(record.slope);
    if (slope.order == 0) {
        db.fill(0.0);
        return;
    }
    const double hz = RecordCodeHz(record.freqCode.get());
    const bool highPass = record.side == std::uint8_t(CrossoverSide::HighPass);
    const SectionType type = highPass ? SectionType::HighPass : SectionType::LowPass;

    DbCurve power;
    power.fill(1.0);
    for (double q : slope.SectionQs()) AccumulatePower(DesignBiquad(type, hz, q, 0.0), power);
    if (slope.HasFirstOrder())
        AccumulatePower(DesignFirstOrder(highPass ? CrossoverSide::HighPass : CrossoverSide::LowPass, hz), power);
    PowerToDb(power, db);
}

}  // namespace t6
