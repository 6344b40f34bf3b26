// SPDX-License-Identifier: GPL-3.0-or-later
#include "response/plot_mapping.h"

#include <cmath>

namespace t6 {
namespace {
// log10 of the right edge minus log10 of the left edge (10 Hz).
const double kDecades = std::log10(kPlotRightHz) - 1.0;
}  // namespace

double FreqToX(double hz, int w) { return (std::log10(hz) - 1.0) * w / kDecades; }

double XToFreq(int x, int w) { return std::pow(10.0, kDecades * x / w + 1.0); }

}  // namespace t6
