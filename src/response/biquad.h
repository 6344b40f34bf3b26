// Section design and frequency-response evaluation.
//
// The unit realises every EQ band as one digital second-order section and
// every crossover side as a cascade of second-order sections (plus one
// first-order section for odd orders), all at 192 kHz with the band formulas
// of the Audio EQ Cookbook. The functions here compute those coefficients and
// evaluate them on the response grid. Nothing here allocates.
#pragma once

#include <array>
#include <complex>
#include <span>

#include "model/records.h"
#include "response/response_grid.h"

namespace t6 {

// The complex response at every grid entry, real and imaginary parts in
// separate arrays so that the evaluation runs on whole vectors.
struct ComplexCurve {
    std::array<double, kGridPoints> re{};
    std::array<double, kGridPoints> im{};
    std::complex<double> operator[](int k) const { return {re[std::size_t(k)], im[std::size_t(k)]}; }
};

enum class SectionType { HighPass, LowPass, Peaking, LowShelf, HighShelf };

// CrossoverRecord.side
enum class CrossoverSide : std::uint8_t { HighPass = 0, LowPass = 1 };

// Normalised by a0: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
// A first-order section has b2 = a2 = 0.
struct BiquadCoeffs {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
};

BiquadCoeffs DesignBiquad(SectionType type, double hz, double q, double gainDb);
// Bilinear transform pre-warped at hz.
BiquadCoeffs DesignFirstOrder(CrossoverSide side, double hz);

// H at every grid entry.
void EvaluateResponse(const BiquadCoeffs& c, ComplexCurve& out);
// |H|^2 at every grid entry, multiplied into `power` (a cascade's power gain
// is the product of its sections').
void AccumulatePower(const BiquadCoeffs& c, DbCurve& power);

// 10 log10 of a power ratio (= 20 log10 of the magnitude).
void PowerToDb(const DbCurve& power, DbCurve& db);
// 20 log10 |H| of every entry.
void ResponseToDb(const ComplexCurve& response, DbCurve& db);

// --- crossover slopes ------------------------------------------------------------

enum class SlopeFamily { Bessel = 0, Butterworth = 1, LinkwitzRiley = 2 };

inline constexpr int kSlopeCount = 13;  // CrossoverRecord.slope 0..12
inline constexpr int kSlopeBypass = 0;

// Q of the second-order sections of each family and order: row
// family * 5 + (position of the order in kSlopeOrders) - 1, unused entries 0.
// The order-8 rows and the Linkwitz-Riley order-3 row belong to the unit's
// table although no slope code selects them.
inline constexpr std::array<int, 6> kSlopeOrders = {1, 2, 3, 4, 6, 8};
inline constexpr std::array<std::array<double, 5>, 15> kSlopeQTable = {{
    {0.5773},                          // Bessel 2
    {0.691},                           // Bessel 3
    {0.5219, 0.8055},                  // Bessel 4
    {0.5103, 0.6112, 1.0234},          // Bessel 6
    {0.506, 1.2258, 0.7109, 0.5596},   // Bessel 8
    {0.7071},                          // Butterworth 2
    {1.0},                             // Butterworth 3
    {0.5412, 1.3065},                  // Butterworth 4
    {0.5177, 0.7071, 1.932},           // Butterworth 6
    {0.5098, 0.6013, 0.8999, 2.5628},  // Butterworth 8
    {0.5},                             // Linkwitz-Riley 2
    {0.6},                             // Linkwitz-Riley 3
    {0.71, 0.71},                      // Linkwitz-Riley 4
    {0.5, 1.0, 1.0},                   // Linkwitz-Riley 6
    {0.54, 1.34, 0.54, 1.34},          // Linkwitz-Riley 8
}};

// What a slope code builds: order / 2 second-order sections with the Qs of
// its table row, all at the same corner frequency, and one first-order
// section when the order is odd. Order 0 is flat.
struct CrossoverSlope {
    SlopeFamily family = SlopeFamily::Butterworth;
    int order = 0;

    std::span<const double> SectionQs() const;
    bool HasFirstOrder() const { return order % 2 == 1; }

    // Slope codes outside 0..12 build nothing, like "ByPass".
    static CrossoverSlope OfCode(int slopeCode);
};

// Frequency of a code as a record holds it. The unit stores 0..361; a code
// above that (a damaged file) reads as 361 rather than past the list.
double RecordCodeHz(std::uint16_t code);

// dB curve of one crossover side: all zero for "ByPass", else the sum of its
// sections' magnitudes. The side byte selects high-pass (0) or low-pass
// (any other value); a code above 361 is read as 361.
void CrossoverResponse(const CrossoverRecord& record, DbCurve& db);

}  // namespace t6
