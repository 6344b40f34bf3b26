// SPDX-License-Identifier: GPL-3.0-or-later
// Mapping between frequency / level and pixel offsets inside the EQ graph's
// plot area. The frequency axis is logarithmic from 10 Hz (x = 0) to 30 kHz
// (x = w), the level axis linear from +12 dB (y = 0) down to -24 dB (y = h).
// Offsets are relative to the plot's top-left corner, which sits at
// kPlotOrigin in the graph's client coordinates.
#pragma once

#include "response/geometry.h"

namespace t6 {

inline constexpr Point kPlotOrigin{35, 10};
inline constexpr double kPlotTopDb = 12.0;
inline constexpr double kPlotBottomDb = -24.0;
inline constexpr double kPlotSpanDb = kPlotTopDb - kPlotBottomDb;  // 36
inline constexpr double kPlotRightHz = 30000.0;

double FreqToX(double hz, int w);
double XToFreq(int x, int w);

// Inline: every curve point of every redraw goes through it.
inline double DbToY(double db, int h) { return h / kPlotSpanDb * (kPlotTopDb - db); }

// The level at offset y, moved half a decibel away from zero (the callers
// quantise it, so this rounds to the nearer step away from 0 dB).
inline double YToDb(int y, int h) {
    const double v = kPlotTopDb - kPlotSpanDb * y / h;
    return v > 0 ? v + 0.5 : v - 0.5;
}

}  // namespace t6
