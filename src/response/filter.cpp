// SPDX-License-Identifier: GPL-3.0-or-later
#include "response/filter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>

#include "model/codes.h"
#include "response/plot_mapping.h"
#include "response/vector_versions.h"

namespace t6 {
namespace {

constexpr double kDragTopDb = 12.0;
constexpr double kDragFloorDb = -24.0;
constexpr double kDragFloor12Db = -12.0;
constexpr int kPixelsPerQStep = 10;
// Label boxes: 200 pixels wide around a band marker, 66 beside a crossover marker.
constexpr int kBandLabelReach = 100;
constexpr int kXoverLabelReach = 50;
constexpr int kXoverLabelWidth = 66;
constexpr double kHighPassMarkerDb = 2.0;
// A row lies this close to a pixel edge when the last bits of its level
// could move it across: the fast loops and the reference differ by about
// 1e-13 dB, a few 1e-12 pixels on the tallest plot.
constexpr double kRowEdgeMargin = 1e-9;
// 2^52 + 2^51: adding and subtracting it rounds to the nearest integer.
constexpr double kRoundingMagic = 6755399441055744.0;

// A crossover label shows one decimal below code 82 (95 Hz).
constexpr double kWholeHzFromXover = 95.0;
// A band label shows one decimal below 101 Hz.
constexpr double kWholeHzFromBand = 101.0;

int QIndexOfRecord(const EqBand& band) { return std::min<int>(band.qIndex, kQIndexCount - 1); }

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

SectionType EqSectionType(FilterKind kind) {
    switch (kind) {
        case FilterKind::LowShelf: return SectionType::LowShelf;
        case FilterKind::HighShelf: return SectionType::HighShelf;
        default: return SectionType::Peaking;
    }
}

// The section kind a band's kind byte gives. The byte comes from files and
// the unit; one that names no band kind (4 and 5 would read as the crossover
// sides) makes a flat bypass section, and the record keeps its byte.
FilterKind BandSectionKind(std::uint8_t kindByte) {
    return kindByte <= kEqHighShelf ? FilterKind(kindByte) : FilterKind::Bypass;
}

bool IsEqKind(FilterKind kind) {
    return kind == FilterKind::Peaking || kind == FilterKind::LowShelf || kind == FilterKind::HighShelf;
}

}  // namespace

void CFilter::SetBand(EqBand* band) {
    band_ = band;
    crossover_ = nullptr;
    if (band_) {
        // An index beyond the list (a damaged file, the unit) is read as the
        // list's last entry and left in the record as stored: binding is no edit.
        kind_ = BandSectionKind(band_->kind);
    }
    Recalculate();
}

void CFilter::SetCrossover(CrossoverRecord* crossover) {
    crossover_ = crossover;
    band_ = nullptr;
    Recalculate();
}

void CFilter::SetKind(FilterKind kind) {
    kind_ = kind;
    if (kind == FilterKind::HighPass) name_ = "H";
    if (kind == FilterKind::LowPass) name_ = "L";
    if (band_) {
        band_->kind = std::uint8_t(kind);
        Recalculate();
    }
}

void CFilter::SetNumber(int number) {
    number_ = number;
    name_ = std::to_string(number);
}

void CFilter::SetEqFreqCode(int code) {
    frequency_ = EqFreqOfCode(code);
    if (band_) band_->freqCode.set(std::uint16_t(code));
    Recalculate();
}

void CFilter::SetXoverFreqCode(int code) {
    frequency_ = XoverFreqOfCode(code);
    if (crossover_) crossover_->freqCode.set(std::uint16_t(code));
    Recalculate();
}

void CFilter::SetQIndex(int index) {
    index = std::clamp(index, 0, kQIndexCount - 1);
    q_ = QOfIndex(index);
    if (band_) band_->qIndex = std::uint8_t(index);
    Recalculate();
}

void CFilter::SetGainCode(int code) {
    if (band_) band_->gainCode = std::uint8_t(code);
    gain_ = GainDbOfCode(code);
    Recalculate();
}

void CFilter::SetXoverSlope(int slope) {
    slope_ = slope;
    if (crossover_) crossover_->slope = std::uint8_t(slope);
    Recalculate();
}

void CFilter::SetRect(const Rect& plot) {
    plotWidth_ = plot.Width();
    plotHeight_ = plot.Height();
    plotPlaced_ = true;
    if (curvePoints_) PlaceCurveColumns();
    Recalculate();
}

void CFilter::PlaceCurveColumns() const {
    std::array<Point, kCurvePolygonPoints>& points = *curvePoints_;
    const int zeroY = int(DbToY(0.0, plotHeight_)) + kPlotOrigin.y;
    const int rightEdge = plotWidth_ + kPlotOrigin.x;
    points.front() = {kPlotOrigin.x, zeroY};
    points.back() = {rightEdge, zeroY};
    const ResponseGrid& grid = ResponseGrid::Get();
    for (int i = 0; i < kGridPoints; ++i)
        points[std::size_t(i) + 1].x = std::min(int(FreqToX(grid.hz[i], plotWidth_)) + kPlotOrigin.x, rightEdge);
}

void CFilter::ReadBand() {
    frequency_ = RecordCodeHz(band_->freqCode.get());
    q_ = QOfIndex(QIndexOfRecord(*band_));
    gain_ = GainDbOfCode(band_->gainCode);
}

void CFilter::ReadCrossover() {
    frequency_ = RecordCodeHz(crossover_->freqCode.get());
    slope_ = crossover_->slope;
}

void CFilter::Recalculate() {
    if (band_ || crossover_) {
        sectionCount_ = 0;
        if (band_) {
            ReadBand();
            // Bypass is flat; so is a kind byte the unit does not define.
            if (IsEqKind(kind_)) {
                sections_[0] = DesignBiquad(EqSectionType(kind_), frequency_, q_, gain_);
                sectionCount_ = 1;
            }
        } else {
            ReadCrossover();
            if (IsCrossoverKind()) sectionCount_ = CrossoverSections(*crossover_, sections_);  // none for "ByPass"
        }
        if (sectionCount_ == 0)
            db_.fill(0.0);
        else if (sectionCount_ == 1)
            SectionDb(sections_[0], db_);
        else
            CascadeDb(std::span(sections_.data(), std::size_t(sectionCount_)), db_);
    }
    PlaceMarker();
    rowsStale_.store(true, std::memory_order_release);
    revision_.fetch_add(1, std::memory_order_release);
}

const std::array<Point, kCurvePolygonPoints>& CFilter::CurvePoints() const {
    if (!curvePoints_) {
        curvePoints_ = std::make_unique<std::array<Point, kCurvePolygonPoints>>();
        if (plotPlaced_) PlaceCurveColumns();
        rowsStale_.store(true, std::memory_order_release);
    }
    if (rowsStale_.exchange(false, std::memory_order_acq_rel)) UpdateCurveLevels();
    return *curvePoints_;
}

T6_GRID_LOOP_VERSIONS
void CFilter::UpdateCurveLevels() const {
    // The fast loops may differ from the reference in the last bits. An entry
    // whose row those bits could decide (its y within kRowEdgeMargin of a
    // whole pixel) takes its row from the reference level, so the polygon is
    // the same pixel for pixel whichever computed it; Db() itself does not
    // depend on the plot. Most curves have an entry or two
    // of these: a band's own frequency sits at its gain exactly. The test is
    // integer steps on the bits of the distance (positive doubles order as
    // their bits), so the loop stays plain vector code on every processor.
    const double* __restrict db = db_.data();
    std::array<Point, kCurvePolygonPoints>& points = *curvePoints_;
    const auto marginBits = std::bit_cast<std::uint64_t>(kRowEdgeMargin);
    std::array<std::uint64_t, kGridPoints> nearEdge;
    std::uint64_t nearCount = 0;
    std::uint64_t nearIndexSum = 0;  // the entry itself when there is one
    for (int i = 0; i < kGridPoints; ++i) {
        const double y = DbToY(db[i], plotHeight_);
        points[std::size_t(i) + 1].y = int(y) + kPlotOrigin.y;
        const double distance = std::fabs(y - ((y + kRoundingMagic) - kRoundingMagic));
        const std::uint64_t near = (std::bit_cast<std::uint64_t>(distance) - marginBits) >> 63;
        nearEdge[std::size_t(i)] = near;
        nearCount += near;
        nearIndexSum += std::uint64_t(i) & (0 - near);
    }
    if (nearCount == 0 || sectionCount_ == 0 || plotHeight_ <= 0) return;
    const std::span<const BiquadCoeffs> sections(sections_.data(), std::size_t(sectionCount_));
    auto settle = [&](int i) {
        const double db = sectionCount_ == 1 ? ReferenceSectionDb(sections[0], i) : ReferenceCascadeDb(sections, i);
        points[std::size_t(i) + 1].y = int(DbToY(db, plotHeight_)) + kPlotOrigin.y;
    };
    if (nearCount == 1) return settle(int(nearIndexSum));
    for (int i = 0; i < kGridPoints; ++i)
        if (nearEdge[std::size_t(i)]) settle(i);
}

void CFilter::PlaceMarker() {
    if (IsCrossoverKind())
        PlaceCrossoverMarker();
    else
        PlaceBandMarker();
}

void CFilter::PlaceBandMarker() {
    const int w = plotWidth_;
    const int h = plotHeight_;
    Rect m;
    m.left = std::max(int(FreqToX(frequency_, w)) - kMarkerSize / 2, -kMarkerSize / 2);
    m.top = std::max(int(DbToY(gain_, h)) - kMarkerSize / 2, 0);
    m.right = m.left + kMarkerSize;
    m.bottom = m.top + kMarkerSize;
    if (m.right > w) {
        m.right = w;
        m.left = w - kMarkerSize;
    }
    if (m.bottom >= h) {
        m.bottom = h;
        m.top = h - kMarkerSize;
    }
    m.Offset(kPlotOrigin);
    marker_ = m;

    Rect label;
    label.left = m.left - kBandLabelReach;
    label.right = m.right + kBandLabelReach;
    if (label.right > w + kPlotOrigin.x) {
        label.right = w + kPlotOrigin.x;
        label.left = label.right - 2 * kBandLabelReach;
    } else if (label.left < kPlotOrigin.x) {
        label.left = kPlotOrigin.x;
        label.right = kPlotOrigin.x + 2 * kBandLabelReach;
    }
    // A boost or a flat band has its text below the marker, a cut above it.
    const bool cut = IsEqKind(kind_) && gain_ < 0.0;
    if (cut) {
        label.top = m.top - 50;
        label.bottom = m.top + 50;
    } else {
        label.top = m.top + 35;
        label.bottom = m.bottom + 85;
    }
    labelBox_ = label;
}

void CFilter::PlaceCrossoverMarker() {
    const int w = plotWidth_;
    const bool highPass = kind_ == FilterKind::HighPass;
    Rect m;
    m.left = std::max(int(FreqToX(frequency_, w)) - kMarkerSize / 2, -kMarkerSize / 2);
    // The box hangs below the level: +2 dB for the high-pass side, 0 dB for the low-pass side.
    m.top = int(DbToY(highPass ? kHighPassMarkerDb : 0.0, plotHeight_));
    m.right = m.left + kMarkerSize;
    m.bottom = m.top + kMarkerSize;
    if (m.right > w + kMarkerSize / 2) {
        m.right = w + kMarkerSize / 2;
        m.left = m.right - kMarkerSize;
    }
    m.Offset(kPlotOrigin);
    marker_ = m;

    Rect label;
    label.left = m.left;
    label.right = m.right + kXoverLabelReach;
    if (label.right > w + kPlotOrigin.x) {
        label.right = w + kPlotOrigin.x;
        label.left = label.right - kXoverLabelWidth;
    }
    if (highPass) {
        label.top = m.top + 15;
        label.bottom = m.bottom + 25;
    } else {
        label.top = m.top - 15;
        label.bottom = m.bottom + 20;
    }
    labelBox_ = label;
}

const std::string& CFilter::GetLabelText() {
    if (IsCrossoverKind()) {
        label_ = Format(frequency_ < kWholeHzFromXover ? "%.1fHz " : "%.0fHz ", frequency_);
        return label_;
    }
    static constexpr const char* kTypeWords[] = {"BY", "PEQ", "LS", "HS"};
    const int kind = int(kind_);
    const char* typeWord = (kind >= 0 && kind <= 3) ? kTypeWords[kind] : "?";
    const double q = band_ ? QOfIndex(QIndexOfRecord(*band_)) : q_;
    const bool shelf = kind_ == FilterKind::LowShelf || kind_ == FilterKind::HighShelf;
    label_ = typeWord;
    label_ += "  ";
    label_ += Format(frequency_ < kWholeHzFromBand ? "%.1fHz " : "%.0fHz ", frequency_);
    label_ += Format(shelf ? "%.3fQ " : "%.2fQ ", q);
    label_ += Format("%.1fdB", gain_);
    return label_;
}

void CFilter::BeginDrag(Point client) { grabOffset_ = client - marker_.Center(); }

void CFilter::BeginQDrag() { qIndexAtDragStart_ = band_ ? QIndexOfRecord(*band_) : NearestQIndex(q_); }

bool CFilter::DragBand(Point client) {
    if (IsCrossoverKind() || plotWidth_ <= 0 || plotHeight_ <= 0) return false;
    if (client == marker_.Center() + grabOffset_) return true;
    const Point p = client - grabOffset_ - kPlotOrigin;
    const int x = p.x < 1 ? 0 : std::min(p.x, plotWidth_);
    const int y = p.y < 1 ? 0 : std::min(p.y, plotHeight_);
    const double floorDb = gainLimit12_ ? kDragFloor12Db : kDragFloorDb;
    const double gain = std::clamp(YToDb(y, plotHeight_), floorDb, kDragTopDb);
    const double hz = std::clamp(XToFreq(x, plotWidth_), EqFreqOfCode(kFreqCodeMin), EqFreqOfCode(kFreqCodeMax));

    const int code = NearestEqFreqCode(hz);
    const int gainCode = GainCodeOfDb(gain);
    frequency_ = EqFreqOfCode(code);
    gain_ = GainDbOfCode(gainCode);
    if (band_) {
        band_->freqCode.set(std::uint16_t(code));
        band_->gainCode = std::uint8_t(gainCode);
    }
    if (linkedSlider_) linkedSlider_->SetValue(gainCode);
    Recalculate();
    return true;
}

bool CFilter::DragQ(int clientX) {
    if (IsCrossoverKind()) return false;
    // Integer division truncates toward zero: the first step needs a full 10 pixels either way.
    SetQIndex(qIndexAtDragStart_ + (clientX - marker_.Center().x) / kPixelsPerQStep);
    return true;
}

bool CFilter::DragCrossover(Point client) {
    if (!IsCrossoverKind() || plotWidth_ <= 0) return false;
    const Point p = client - grabOffset_ - kPlotOrigin;
    if (p.x <= 0 && kind_ == FilterKind::HighPass) {
        // Pulled off the left edge: the high-pass side goes to its lowest
        // code and is shown flat until it is next recalculated.
        if (crossover_) crossover_->freqCode.set(kFreqCodeMin);
        frequency_ = XoverFreqOfCode(kFreqCodeMin);
        db_.fill(0.0);
        sectionCount_ = 0;
        PlaceMarker();
        rowsStale_.store(true, std::memory_order_release);
        revision_.fetch_add(1, std::memory_order_release);
        return true;
    }
    const int x = std::clamp(p.x, 0, plotWidth_);
    const double hz = std::clamp(XToFreq(x, plotWidth_), XoverFreqOfCode(kFreqCodeMin), XoverFreqOfCode(kFreqCodeMax));
    const int code = NearestXoverFreqCode(hz);
    frequency_ = XoverFreqOfCode(code);
    if (crossover_) crossover_->freqCode.set(std::uint16_t(code));
    Recalculate();
    return true;
}

}  // namespace t6
