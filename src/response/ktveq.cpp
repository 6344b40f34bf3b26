// SPDX-License-Identifier: GPL-3.0-or-later
#include "response/ktveq.h"

#include <cassert>

#include "response/plot_mapping.h"
#include "response/vector_versions.h"

namespace t6 {

CFilter& CKTVEQ::Append() {
    sections_.push_back(std::make_unique<CFilter>());
    summedRevisions_.push_back(~std::uint64_t(0));  // never summed
    skipped_ = -1;
    return *sections_.back();
}

void CKTVEQ::AppendCrossover(FilterKind side, int curveNumber, CrossoverRecord* record, int& index) {
    if (!record) return;
    index = GetSize();
    CFilter& section = Append();
    section.SetNumber(curveNumber);
    section.SetKind(side);
    section.SetCrossover(record);
}

void CKTVEQ::Build(std::span<EqBand> bands, int curveNumber, CrossoverRecord* highPass, CrossoverRecord* lowPass) {
    for (std::size_t i = 0; i < bands.size(); ++i) {
        CFilter& section = Append();
        section.SetNumber(int(i) + 1);
        section.SetBand(&bands[i]);
    }
    AppendCrossover(FilterKind::HighPass, curveNumber, highPass, highPassIndex_);
    AppendCrossover(FilterKind::LowPass, curveNumber, lowPass, lowPassIndex_);
}

void CKTVEQ::BuildDynamic(std::span<DynEqBand, 3> bands) {
    for (std::size_t i = 0; i < bands.size(); ++i) {
        CFilter& section = Append();
        section.SetNumber(int(i) + 1);
        section.SetGainLimit12(true);
        section.SetBand(&bands[i].band);
    }
}

CFilter* CKTVEQ::GetAt(int position) const {
    if (position < 0 || position >= GetSize()) return nullptr;
    return sections_[std::size_t(position)].get();
}

CFilter* CKTVEQ::GetHighPass() const {
    CFilter* section = GetAt(highPassIndex_);
    assert(section && section->GetKind() == FilterKind::HighPass);
    return section;
}

CFilter* CKTVEQ::GetLowPass() const {
    CFilter* section = GetAt(lowPassIndex_);
    assert(section && section->GetKind() == FilterKind::LowPass);
    return section;
}

T6_GRID_LOOP_VERSIONS
void CKTVEQ::SumDb(DbCurve& sum) const {
    // Summed in a local array: the compiler then knows no section's curve
    // aliases it and adds whole vectors.
    DbCurve total{};
    for (const auto& section : sections_) {
        const DbCurve& db = section->Db();
        for (int i = 0; i < kGridPoints; ++i) total[i] += db[i];
    }
    sum = total;
}

namespace {

T6_GRID_LOOP_VERSIONS
void AddCurves(const DbCurve& a, const DbCurve& b, DbCurve& sum) {
    for (int i = 0; i < kGridPoints; ++i) sum[i] = a[i] + b[i];
}

}  // namespace

T6_GRID_LOOP_VERSIONS
void CKTVEQ::SumForCurve(DbCurve& sum) {
    int changed = -1;
    int changedCount = 0;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const std::uint64_t revision = sections_[s]->Revision();
        if (revision == summedRevisions_[s]) continue;
        summedRevisions_[s] = revision;
        changed = int(s);
        ++changedCount;
    }
    if (changedCount == 1) {
        if (changed != skipped_) {
            DbCurve others{};
            for (std::size_t s = 0; s < sections_.size(); ++s) {
                if (int(s) == changed) continue;
                const DbCurve& db = sections_[s]->Db();
                for (int i = 0; i < kGridPoints; ++i) others[i] += db[i];
            }
            othersSum_ = others;
            skipped_ = changed;
        }
    } else if (changedCount > 1 || skipped_ < 0) {
        // Several sections changed (a re-bind, a reset), or nothing is kept.
        skipped_ = -1;
        SumDb(sum);
        return;
    }
    AddCurves(othersSum_, sections_[std::size_t(skipped_)]->Db(), sum);
}

T6_GRID_LOOP_VERSIONS
void CKTVEQ::SumCurve() {
    DbCurve sum;
    SumForCurve(sum);
    for (int i = 0; i < kGridPoints; ++i) curve_[i].y = float(DbToY(sum[i], plotHeight_) + kPlotOrigin.y);
}

void CKTVEQ::SetRect(const Rect& plot) {
    plotWidth_ = plot.Width();
    plotHeight_ = plot.Height();
    const ResponseGrid& grid = ResponseGrid::Get();
    for (int i = 0; i < kGridPoints; ++i) curve_[i].x = float(FreqToX(grid.hz[i], plotWidth_) + kPlotOrigin.x);
    for (const auto& section : sections_) section->SetRect(plot);
}

}  // namespace t6
