// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a filter text: decoding and parsing never fail on a
// line, every filter they give is a finite, positive design, the mapping
// onto an equaliser stays inside the unit's codes, and the equaliser it
// yields is written out and read back to the same records.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "exchange/eq_export.h"
#include "exchange/eq_import.h"
#include "exchange/eq_text.h"
#include "model/codes.h"
#include "response/biquad.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

t6::exchange::EqualiserRecords Target(std::uint8_t flavour) {
    t6::exchange::EqualiserRecords eq;
    const bool dynamic = flavour & 1;
    eq.bands.resize(dynamic ? 3 : 7 + (flavour >> 1) % 14);
    eq.hasCrossover = !dynamic;
    eq.gainCodeMin = dynamic ? 60 : 0;
    eq.highPass.slope = std::uint8_t(flavour % t6::kSlopeCount);
    eq.lowPass.side = 1;
    return eq;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace t6::exchange;
    const std::span<const std::uint8_t> bytes(data, size);
    ParseOptions options;
    options.shelves = size % 2 ? ShelfReading::Centre : ShelfReading::Corner;
    options.channelNames = {"L", "1"};
    options.chinese = size % 3 == 0;
    const ParseResult parsed = ParseEqBytes(bytes, options);
    Require(parsed.ok == parsed.error.empty());
    if (!parsed.ok) return 0;
    for (const TextFilter& f : parsed.text.filters) {
        Require(std::isfinite(f.hz) && f.hz > 0);
        Require(std::isfinite(f.q) && f.q > 0);
        Require(std::isfinite(f.gainDb));
        Require(!f.firstOrder || f.type == TextFilterType::LowPass || f.type == TextFilterType::HighPass);
    }

    const EqualiserRecords target = Target(size > 0 ? data[0] : 0);
    const ImportPlan plan = PlanImport(parsed.text, target, options.chinese);
    Require(plan.after.bands.size() == target.bands.size());
    for (const t6::EqBand& band : plan.after.bands) {
        Require(band.freqCode.get() <= t6::kFreqCodeMax && band.qIndex < t6::kQIndexCount);
        Require(band.kind <= t6::kEqHighShelf);
        Require(band.kind == t6::kEqBypass ||
                (band.gainCode >= target.gainCodeMin && band.gainCode <= target.gainCodeMax));
    }
    Require(plan.after.highPass.slope < t6::kSlopeCount && plan.after.lowPass.slope < t6::kSlopeCount);
    Require(plan.applied + plan.skipped == int(plan.lines.size()));
    // Lines that name a filter kind are among the unreadable ones; only they refuse.
    Require(plan.unreadableFilters.size() <= plan.unreadable.size());
    Require(plan.Refused() == !plan.unreadableFilters.empty());
    Require(!std::isnan(plan.largestDifference.db));
    (void)FormatReport(plan, "fuzz");

    const ExportedText exported = ExportEqText(plan.after, "fuzz");
    const ImportPlan again = PlanImport(ParseEqText(exported.text, options), plan.after);
    Require(SameRecords(again.after, plan.after));
    return 0;
}
