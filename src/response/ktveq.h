// SPDX-License-Identifier: GPL-3.0-or-later
// One equaliser as the EQ graph draws it: its band sections in band order,
// then its crossover sides where it has them, and the summed curve of all of
// them. The sections are bound to records of the parameter image; the set
// owns the sections, never the records. User-interface thread only.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "model/records.h"
#include "response/filter.h"
#include "response/geometry.h"

namespace t6 {

class CKTVEQ {
public:
    CKTVEQ() = default;
    CKTVEQ(const CKTVEQ&) = delete;
    CKTVEQ& operator=(const CKTVEQ&) = delete;

    // Appends one section per band (band i numbered i + 1), then the
    // high-pass side ("H") and the low-pass side ("L") for each record given.
    // The curve number is the crossover sections' number; they are shown by
    // their names.
    void Build(std::span<EqBand> bands, int curveNumber, CrossoverRecord* highPass, CrossoverRecord* lowPass);
    // Appends the three bands of a dynamic equaliser, with the -12 dB drag floor.
    void BuildDynamic(std::span<DynEqBand, 3> bands);

    int GetSize() const { return int(sections_.size()); }
    // The section at a position; null outside 0..GetSize() - 1.
    CFilter* GetAt(int position) const;
    // The crossover sides. Asking a set without that side is a programming
    // error (asserted); release builds answer null.
    CFilter* GetHighPass() const;
    CFilter* GetLowPass() const;
    int HighPassIndex() const { return highPassIndex_; }
    int LowPassIndex() const { return lowPassIndex_; }

    // y of every curve point from the sum of all sections' dB curves. A drag
    // changes one section per step: the sum of all the others is kept and
    // that section's curve added to it, so a step adds two curves rather
    // than every section's (the same sum to about 1e-15 dB).
    void SumCurve();
    // That sum itself: the level of the whole equaliser at every grid entry.
    void SumDb(DbCurve& sum) const;
    // Stores the plot size, recomputes every curve point's x and passes the
    // rectangle to every section (which recalculates each of them).
    void SetRect(const Rect& plot);

    // Summed curve in client coordinates, one point per grid entry. Points of
    // entries above 30 kHz lie right of the plot; the graph clips them.
    const std::array<PointF, kGridPoints>& Curve() const { return curve_; }
    int PlotWidth() const { return plotWidth_; }
    int PlotHeight() const { return plotHeight_; }

private:
    CFilter& Append();
    void AppendCrossover(FilterKind side, int curveNumber, CrossoverRecord* record, int& index);

    // The curve sum for SumCurve: the revision of each section when last
    // summed, and the sum of every section but `skipped` (-1: none kept).
    void SumForCurve(DbCurve& sum);

    std::vector<std::unique_ptr<CFilter>> sections_;
    std::vector<std::uint64_t> summedRevisions_;
    DbCurve othersSum_{};
    int skipped_ = -1;
    std::array<PointF, kGridPoints> curve_{};
    int plotHeight_ = 0;
    int plotWidth_ = 0;
    int highPassIndex_ = -1;
    int lowPassIndex_ = -1;
};

}  // namespace t6
