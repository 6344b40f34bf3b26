// SPDX-License-Identifier: GPL-3.0-or-later
#include "response/biquad.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "model/codes.h"
#include "response/vector_versions.h"

namespace t6 {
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

// N = b0 + b1 e^-jw + b2 e^-2jw and D = 1 + a1 e^-jw + a2 e^-2jw at grid
// entry k, term by term from the grid's cos and -sin. Inlined into each loop
// (and each instruction-set version of it), so the loop stays vector code.
struct GridTerm {
    double nr, ni, dr, di;
};
[[gnu::always_inline]] inline GridTerm TermAt(const BiquadCoeffs& c, const ResponseGrid& g, int k) {
    return {c.b0 + c.b1 * g.cos1[k] + c.b2 * g.cos2[k], c.b1 * g.negSin1[k] + c.b2 * g.negSin2[k],
            1.0 + c.a1 * g.cos1[k] + c.a2 * g.cos2[k], c.a1 * g.negSin1[k] + c.a2 * g.negSin2[k]};
}

// --- 10 log10(num / den) as straight-line arithmetic --------------------------------
//
// A level is 10 log10 |N|^2 / |D|^2. The library's log is a call per entry,
// which keeps the loop scalar, and the quotient costs a division of its own;
// this form takes the logarithm of the quotient from both parts with one
// division and a polynomial, so the whole loop runs as vector code. It is
// accurate to a few units in the last place: far below a display pixel
// and the 1e-9 dB the curves are held to.
//
// num = 2^en mn and den = 2^ed md with mn, md in [1, 2), their quotient
// brought into [1/sqrt2, sqrt2) by doubling one of them; then
// ln(mn / md) = 2 atanh(s) with s = (mn - md) / (mn + md), |s| <= 3 - 2 sqrt2,
// whose series 2 s (1 + s^2/3 + s^4/5 + ...) is within 2^-54 after the s^18 term.

constexpr double kTenOverLn10 = 10.0 / std::numbers::ln10;
constexpr int kMantissaWidth = 52;
constexpr std::uint64_t kMantissaMask = (std::uint64_t(1) << kMantissaWidth) - 1;
constexpr std::uint64_t kOneBits = 0x3FF0'0000'0000'0000;  // 1.0: a mantissa with this exponent lies in [1, 2)
constexpr std::uint64_t kExponentOne = std::uint64_t(1) << kMantissaWidth;
// 2^52 + 2^51: a small integer added to the bits of this double reads back as
// this double plus that integer (no int64 conversion in baseline x86 vectors).
constexpr double kIntegerMagic = 6755399441055744.0;
constexpr std::uint64_t kIntegerMagicBits = 0x4338'0000'0000'0000;
// ln 2 in two parts; the first has 32 trailing zero bits, so an exponent times it is exact.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
// Exponent fields of a positive normal number lie in 1..2046: (e - 1) | (e + 1)
// then has no bit at or above this one.
constexpr std::uint64_t kNotNormalBits = ~std::uint64_t(0x7FF);

// 10 log10(num / den) for positive normal numbers. `outside` collects the
// exponent test: any bit of kNotNormalBits in it means some entry was zero,
// subnormal, infinite or not a number, and its result is to be redone.
[[gnu::always_inline]] inline double RatioDb(double num, double den, std::uint64_t& outside) {
    const auto numBits = std::bit_cast<std::uint64_t>(num);
    const auto denBits = std::bit_cast<std::uint64_t>(den);
    const std::uint64_t numExponent = numBits >> kMantissaWidth;
    const std::uint64_t denExponent = denBits >> kMantissaWidth;
    outside |= (numExponent - 1) | (numExponent + 1) | (denExponent - 1) | (denExponent + 1);

    const std::uint64_t mnBits = (numBits & kMantissaMask) | kOneBits;
    const std::uint64_t mdBits = (denBits & kMantissaMask) | kOneBits;
    // The doubling and the exponent's step as masks added to the bits: a
    // mantissa in [1, 2) doubles exactly by one more in its exponent field.
    // Selects of doubles here became a tree of blends and spills in the
    // AVX2 version.
    const std::uint64_t above =
        0 - std::uint64_t(std::bit_cast<double>(mnBits) > std::numbers::sqrt2 * std::bit_cast<double>(mdBits));
    const std::uint64_t below =
        0 - std::uint64_t(std::bit_cast<double>(mnBits) * std::numbers::sqrt2 < std::bit_cast<double>(mdBits));
    const double md = std::bit_cast<double>(mdBits + (above & kExponentOne));
    const double mn = std::bit_cast<double>(mnBits + (below & kExponentOne));
    const double e =
        std::bit_cast<double>(kIntegerMagicBits + (numExponent - denExponent) + (above & 1) - (below & 1)) -
        kIntegerMagic;

    // mn - md is exact: the two lie within a factor of two of each other.
    const double s = (mn - md) / (mn + md);
    const double z = s * s;
    // 1/3 + z/5 + .. + z^8/19, the atanh series after its first term, in
    // pairs and powers of z (Estrin's scheme): a short chain of dependent
    // steps, so that consecutive entries overlap in the processor.
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double t0 = (1.0 / 3 + z * (1.0 / 5)) + z2 * (1.0 / 7 + z * (1.0 / 9));
    const double t4 = (1.0 / 11 + z * (1.0 / 13)) + z2 * (1.0 / 15 + z * (1.0 / 17));
    const double t = t0 + z4 * (t4 + z4 * (1.0 / 19));
    const double twoS = s + s;
    const double ln = e * kLn2High + (twoS + (twoS * (z * t) + e * kLn2Low));
    return kTenOverLn10 * ln;
}

// Entries RatioDb could not take, through the library's logarithm.
void RedoOutside(const DbCurve& num, const DbCurve& den, DbCurve& db) {
    for (int i = 0; i < kGridPoints; ++i) {
        const std::uint64_t n = std::bit_cast<std::uint64_t>(num[i]) >> kMantissaWidth;
        const std::uint64_t d = std::bit_cast<std::uint64_t>(den[i]) >> kMantissaWidth;
        if (((n - 1) | (n + 1) | (d - 1) | (d + 1)) & kNotNormalBits) db[i] = kTenOverLn10 * std::log(num[i] / den[i]);
    }
}

}  // namespace

double ReferenceSectionDb(const BiquadCoeffs& c, int k) {
    const auto [nr, ni, dr, di] = TermAt(c, ResponseGrid::Get(), k);
    const double den = dr * dr + di * di;
    const double re = (nr * dr + ni * di) / den;
    const double im = (ni * dr - nr * di) / den;
    return kTenOverLn10 * std::log(re * re + im * im);
}

double ReferenceCascadeDb(std::span<const BiquadCoeffs> sections, int k) {
    double power = 1.0;
    for (const BiquadCoeffs& c : sections) {
        const auto [nr, ni, dr, di] = TermAt(c, ResponseGrid::Get(), k);
        power *= (nr * nr + ni * ni) / (dr * dr + di * di);
    }
    return kTenOverLn10 * std::log(power);
}

T6_GRID_LOOP_VERSIONS
void SectionDb(const BiquadCoeffs& coeffs, DbCurve& db) {
    const BiquadCoeffs c = coeffs;  // a local copy cannot alias the output
    const ResponseGrid& g = ResponseGrid::Get();
    // Two loops: each alone is short enough for the processor to overlap
    // many entries of it.
    DbCurve num, den;
    for (int i = 0; i < kGridPoints; ++i) {
        const auto [nr, ni, dr, di] = TermAt(c, g, i);
        num[i] = nr * nr + ni * ni;
        den[i] = dr * dr + di * di;
    }
    double* __restrict out = db.data();
    std::uint64_t outside = 0;
    for (int i = 0; i < kGridPoints; ++i) out[i] = RatioDb(num[i], den[i], outside);
    if (outside & kNotNormalBits) RedoOutside(num, den, db);
}

T6_GRID_LOOP_VERSIONS
void CascadeDb(std::span<const BiquadCoeffs> sections, DbCurve& db) {
    // The products of the sections' |N|^2 and |D|^2, then one logarithm of
    // their quotient: a cascade costs one division and one logarithm per entry.
    const ResponseGrid& g = ResponseGrid::Get();
    DbCurve num, den;
    num.fill(1.0);
    den.fill(1.0);
    for (const BiquadCoeffs& section : sections) {
        const BiquadCoeffs c = section;
        double* __restrict n = num.data();
        double* __restrict d = den.data();
        for (int i = 0; i < kGridPoints; ++i) {
            const auto [nr, ni, dr, di] = TermAt(c, g, i);
            n[i] *= nr * nr + ni * ni;
            d[i] *= dr * dr + di * di;
        }
    }
    double* __restrict out = db.data();
    std::uint64_t outside = 0;
    for (int i = 0; i < kGridPoints; ++i) out[i] = RatioDb(num[i], den[i], outside);
    if (outside & kNotNormalBits) RedoOutside(num, den, db);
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

int CrossoverSections(const CrossoverRecord& record, CascadeSections& sections) {
    const CrossoverSlope slope = CrossoverSlope::OfCode(record.slope);
    const double hz = RecordCodeHz(record.freqCode.get());
    const bool highPass = record.side == std::uint8_t(CrossoverSide::HighPass);
    const SectionType type = highPass ? SectionType::HighPass : SectionType::LowPass;
    int count = 0;
    for (double q : slope.SectionQs()) sections[std::size_t(count++)] = DesignBiquad(type, hz, q, 0.0);
    if (slope.HasFirstOrder())
        sections[std::size_t(count++)] =
            DesignFirstOrder(highPass ? CrossoverSide::HighPass : CrossoverSide::LowPass, hz);
    return count;
}

void CrossoverResponse(const CrossoverRecord& record, DbCurve& db) {
    CascadeSections sections;
    const int count = CrossoverSections(record, sections);
    if (count == 0)
        db.fill(0.0);
    else
        CascadeDb(std::span(sections.data(), std::size_t(count)), db);
}

}  // namespace t6
