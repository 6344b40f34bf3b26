// SPDX-License-Identifier: GPL-3.0-or-later
// The 420-point frequency grid on which every section curve is evaluated.
//
// Entry k is 1000 * 2^((k - 239) / 36) Hz (1/36 octave steps, k = 239 is
// 1000 Hz) rounded to three significant digits, halves up, from 10.0 Hz at
// k = 0 to 32000 Hz at k = 419; k = 116..119 hold 94, 95, 97 and 99 Hz
// instead. Every entry is a whole number of tenths of a hertz. The unit's
// selectable frequencies are a subset: frequency code c is grid entry c + 35.
#pragma once

#include <array>

namespace t6 {

inline constexpr int kGridPoints = 420;
inline constexpr int kGridIndexOfCode0 = 35;  // frequency code c sits at grid entry c + 35
inline constexpr double kSampleRate = 192000.0;

using DbCurve = std::array<double, kGridPoints>;

struct ResponseGrid {
    std::array<double, kGridPoints> hz;   // the frequencies, exact to 0.1 Hz
    std::array<int, kGridPoints> tenths;  // 10 * hz as an integer

    // e^(-j w) and e^(-2j w) at each entry, w = pi * tenths / 960000 (the
    // angle of the frequency at the unit's sample rate). Filled once so that
    // the evaluations need no trigonometry; the values are exactly those a
    // direct cos / sin of the same angle gives.
    std::array<double, kGridPoints> cos1, negSin1, cos2, negSin2;

    static const ResponseGrid& Get();
};

// The angle of grid entry k, as every evaluation computes it.
double GridOmega(int tenths);

}  // namespace t6
