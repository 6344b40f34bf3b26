// SPDX-License-Identifier: GPL-3.0-or-later
#include "response/response_grid.h"

#include <cmath>
#include <numbers>

namespace t6 {
namespace {

// 3 significant digits, halves rounded up, as a count of tenths of a hertz.
// The grid spans 10..32000 Hz, so a significant digit is never finer than 0.1 Hz.
int RoundedTenths(double hz) {
    const int exponent = int(std::floor(std::log10(hz)));
    const double unitTenths = std::pow(10.0, exponent - 1);  // tenths per last kept digit
    const double digits = std::floor(hz / std::pow(10.0, exponent - 2) + 0.5);
    return int(std::lround(digits * unitTenths));
}

ResponseGrid MakeGrid() {
    constexpr int kFirstSpecial = 116;  // the list's own values near 100 Hz
    constexpr int kSpecialTenths[] = {940, 950, 970, 990};
    ResponseGrid g{};
    for (int k = 0; k < kGridPoints; ++k) {
        const double exact = 1000.0 * std::pow(2.0, (k - 239) / 36.0);
        int tenths = RoundedTenths(exact);
        if (k >= kFirstSpecial && k < kFirstSpecial + 4) tenths = kSpecialTenths[k - kFirstSpecial];
        g.tenths[k] = tenths;
        g.hz[k] = tenths / 10.0;
        const double w = GridOmega(tenths);
        g.cos1[k] = std::cos(w);
        g.negSin1[k] = -std::sin(w);
        g.cos2[k] = std::cos(2.0 * w);
        g.negSin2[k] = -std::sin(2.0 * w);
    }
    return g;
}

}  // namespace

double GridOmega(int tenths) { return std::numbers::pi * tenths / 960000.0; }

const ResponseGrid& ResponseGrid::Get() {
    static const ResponseGrid grid = MakeGrid();
    return grid;
}

}  // namespace t6
