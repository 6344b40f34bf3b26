// SPDX-License-Identifier: GPL-3.0-or-later
// Independent evaluations the engine is checked against.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>

#include "response/biquad.h"
#include "response/response_grid.h"

namespace t6::test {

// The evaluation exactly as the unit's description states it, with a cos and
// a sin per coefficient and point and 20 log10 of the magnitude.
inline double PlainDb(const BiquadCoeffs& c, int gridIndex) {
    const int n = ResponseGrid::Get().tenths[gridIndex];
    const double w = std::numbers::pi * n / 960000.0;
    const double nr = c.b0 + c.b1 * std::cos(w) + c.b2 * std::cos(2.0 * w);
    const double ni = -c.b1 * std::sin(w) - c.b2 * std::sin(2.0 * w);
    const double dr = 1.0 + c.a1 * std::cos(w) + c.a2 * std::cos(2.0 * w);
    const double di = -c.a1 * std::sin(w) - c.a2 * std::sin(2.0 * w);
    const double den = dr * dr + di * di;
    const double re = (nr * dr + ni * di) / den;
    const double im = (ni * dr - nr * di) / den;
    return 20.0 * std::log10(std::sqrt(re * re + im * im));
}

// H(e^jw) in long double from the transfer function, at the frequency in Hz.
inline std::complex<long double> LongResponse(const BiquadCoeffs& c, double hz) {
    const long double w = 2.0L * std::numbers::pi_v<long double> * hz / 192000.0L;
    const std::complex<long double> z1 = std::polar(1.0L, -w);
    const std::complex<long double> z2 = z1 * z1;
    const auto num = (long double)c.b0 + (long double)c.b1 * z1 + (long double)c.b2 * z2;
    const auto den = 1.0L + (long double)c.a1 * z1 + (long double)c.a2 * z2;
    return num / den;
}

inline double LongDb(const BiquadCoeffs& c, double hz) {
    return double(20.0L * std::log10(std::abs(LongResponse(c, hz))));
}

}  // namespace t6::test
