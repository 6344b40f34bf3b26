// SPDX-License-Identifier: GPL-3.0-or-later
// Section design and frequency-response evaluation.
//
// The unit realises every EQ band as one digital second-order section and
// every crossover side as a cascade of second-order sections (plus one
// first-order section for odd orders), all at 192 kHz with the band formulas
// of the Audio EQ Cookbook. The functions here compute those coefficients and
// evaluate them on the response grid. Nothing here allocates.
#pragma once

#include <array>
#include <span>

#include "model/records.h"
#include "response/response_grid.h"

namespace t6 {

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

// 20 log10 |H| of one section at every grid entry.
void SectionDb(const BiquadCoeffs& c, DbCurve& db);
// The level of a cascade at every grid entry: the sum of its sections' levels.
inline constexpr int kMaxCascadeSections = 4;  // an order-8 slope
using CascadeSections = std::array<BiquadCoeffs, kMaxCascadeSections>;
void CascadeDb(std::span<const BiquadCoeffs> sections, DbCurve& db);

// The same levels at grid entry k through the complex quotient and the
// library's logarithm, as the engine has always computed them. The loops
// above agree with them to about 1e-13 dB; the EQ graph takes these where
// those last bits could decide a pixel row.
double ReferenceSectionDb(const BiquadCoeffs& c, int k);
double ReferenceCascadeDb(std::span<const BiquadCoeffs> sections, int k);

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

// The sections a crossover side's slope builds, into `sections`; their count
// (0 for "ByPass"). The side byte and a code above 361 read as below.
int CrossoverSections(const CrossoverRecord& record, CascadeSections& sections);

// dB curve of one crossover side: all zero for "ByPass", else the sum of its
// sections' magnitudes. The side byte selects high-pass (0) or low-pass
// (any other value); a code above 361 is read as 361.
void CrossoverResponse(const CrossoverRecord& record, DbCurve& db);

}  // namespace t6
