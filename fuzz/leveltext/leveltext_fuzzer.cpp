// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a measurement: the reader gives rising, finite pairs
// or a reason, and a fit to what it gives stays inside the unit's codes and
// never leaves the error larger than it found it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/eq_fit.h"
#include "exchange/level_text.h"
#include "model/codes.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace t6::exchange;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LevelReadResult read = ParseLevelText(text, size % 2 == 0);
    Require(read.ok == read.error.empty());
    if (!read.ok) return 0;
    const LevelCurve& m = read.curve;
    Require(m.hz.size() == m.db.size() && m.hz.size() >= std::size_t(kLeastLevelPoints));
    bool modest = true;
    for (std::size_t i = 0; i < m.hz.size(); ++i) {
        Require(std::isfinite(m.hz[i]) && std::isfinite(m.db[i]) && m.hz[i] > 0);
        Require(i == 0 || m.hz[i] > m.hz[i - 1]);
        modest = modest && std::fabs(m.db[i]) < 1e6;
    }

    EqualiserRecords eq;
    eq.bands.resize(3);
    eq.gainCodeMin = size % 3 == 0 ? 60 : 0;
    FitOptions options;
    options.bands = 2;
    const FitResult fit = FitEqualiser(m, eq, options);
    if (!fit.ok) return 0;
    for (const t6::EqBand& band : fit.after.bands) {
        Require(band.kind <= t6::kEqHighShelf && band.qIndex < t6::kQIndexCount);
        Require(band.freqCode.get() <= t6::kFreqCodeMax);
        Require(band.kind == t6::kEqBypass || (band.gainCode >= eq.gainCodeMin && band.gainCode <= eq.gainCodeMax));
    }
    if (modest) Require(fit.errorAfter.rmsDb <= fit.errorBefore.rmsDb + 1e-6);
    (void)FormatFitReport(fit, "fuzz");
    return 0;
}
