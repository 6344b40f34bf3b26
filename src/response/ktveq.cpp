#include "response/ktveq.h"

#include <cassert>

#include "response/plot_mapping.h"

namespace t6 {

CFilter& CKTVEQ::Append() {
    sections_.push_back(std::make_unique<CFilter>());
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

void CKTVEQ::SumCurve() {
    DbCurve sum;
    SumDb(sum);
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
