// SPDX-License-Identifier: GPL-3.0-or-later
// One filter section of an equaliser as the EQ graph shows it.
//
// A CFilter is bound to one record of the parameter image, an EqBand (kinds
// Bypass..HighShelf) or a CrossoverRecord (kinds HighPass, LowPass). It keeps
// that section's dB curve on the response grid, its marker box, its label
// text and label box and the polygon the graph fills, and turns mouse drags
// on the graph into new record values. Setters write the record and
// recompute at once, so the curve always matches the record after a setter
// returns. The records belong to the image and outlive the section; the
// section never frees them. User-interface thread only.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "model/records.h"
#include "response/biquad.h"
#include "response/geometry.h"
#include "response/response_grid.h"

namespace t6 {

enum class FilterKind : std::int32_t {
    Bypass = 0,     // "BY", flat
    Peaking = 1,    // "PEQ"
    LowShelf = 2,   // "LS"
    HighShelf = 3,  // "HS"
    HighPass = 4,   // crossover high-pass side, name "H"
    LowPass = 5,    // crossover low-pass side, name "L"
};

// The gain slider of a band strip, which follows drags of its band on the
// graph. SetValue takes the gain code; the slider shows it upside down.
class LinkedSlider {
public:
    virtual ~LinkedSlider() = default;
    virtual void SetValue(int gainCode) = 0;
};

inline constexpr int kMarkerSize = 16;
inline constexpr int kCurvePolygonPoints = kGridPoints + 2;  // start anchor, the curve, end anchor

class CFilter {
public:
    CFilter() = default;
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // --- binding and setters (each recomputes at once) ---
    void SetBand(EqBand* band);
    // The kind is set to HighPass or LowPass by SetKind beforehand.
    void SetCrossover(CrossoverRecord* crossover);
    void SetKind(FilterKind kind);
    void SetNumber(int number);
    void SetEqFreqCode(int code);
    void SetXoverFreqCode(int code);
    void SetQIndex(int index);
    void SetGainCode(int code);
    void SetXoverSlope(int slope);
    void SetLinkedSlider(LinkedSlider* slider) { linkedSlider_ = slider; }
    void SetGainLimit12(bool on) { gainLimit12_ = on; }
    // Plot rectangle: only its size matters; positions are in client
    // coordinates with the plot at kPlotOrigin.
    void SetRect(const Rect& plot);

    // --- what the graph reads ---
    FilterKind GetKind() const { return kind_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetLabelText();
    const DbCurve& Db() const { return db_; }
    const Rect& Marker() const { return marker_; }
    const Rect& LabelBox() const { return labelBox_; }
    // The polygon's rows follow the curve when first asked for after a
    // recomputation: the graph fills one section's polygon at a time, so a
    // re-bind of a whole set computes none. The polygon itself is made when
    // first asked for: of the 408 sections the graph highlights a few, and
    // all of them holding one would take 1.4 MB.
    const std::array<Point, kCurvePolygonPoints>& CurvePoints() const;

    double Frequency() const { return frequency_; }
    double Gain() const { return gain_; }
    double Q() const { return q_; }
    int Slope() const { return slope_; }
    int Number() const { return number_; }
    bool GainLimit12() const { return gainLimit12_; }
    EqBand* Band() const { return band_; }
    CrossoverRecord* Crossover() const { return crossover_; }
    LinkedSlider* GetLinkedSlider() const { return linkedSlider_; }
    int PlotWidth() const { return plotWidth_; }
    int PlotHeight() const { return plotHeight_; }
    // Counts the recomputations of the curve: a set sums again only the
    // sections whose count moved. Read and written across threads (a
    // re-bind on a link thread), hence atomic.
    std::uint64_t Revision() const { return revision_.load(std::memory_order_acquire); }

    // --- interaction state, written by the graph ---
    bool hot = false;        // the pointer is over the marker
    bool dragging = false;   // left-button drag in progress
    bool qDragging = false;  // right-button Q drag in progress

    // --- drags (client coordinates) ---
    void BeginDrag(Point client);
    void BeginQDrag();
    // Moves the band's frequency and gain; false for crossover sides.
    bool DragBand(Point client);
    // Steps the band's Q by one index per 10 pixels from the marker centre;
    // false for crossover sides.
    bool DragQ(int clientX);
    // Moves a crossover side's frequency; false for band kinds.
    bool DragCrossover(Point client);

private:
    bool IsCrossoverKind() const { return kind_ == FilterKind::HighPass || kind_ == FilterKind::LowPass; }
    // The band fields mirror the bound band; out-of-range codes read as the nearest valid one.
    void ReadBand();
    void ReadCrossover();
    void Recalculate();
    void PlaceBandMarker();
    void PlaceCrossoverMarker();
    void PlaceMarker();
    // The y of every curve point from the dB curve; entries whose row the
    // last bits of their level could decide take it from the reference level.
    void UpdateCurveLevels() const;
    // The polygon's anchors and the x of every curve point, from the plot size.
    void PlaceCurveColumns() const;

    DbCurve db_{};
    std::atomic<std::uint64_t> revision_{0};
    // The designed sections db_ was computed from; none for a flat curve.
    CascadeSections sections_{};
    int sectionCount_ = 0;
    Point grabOffset_;
    Rect marker_;
    LinkedSlider* linkedSlider_ = nullptr;
    EqBand* band_ = nullptr;
    CrossoverRecord* crossover_ = nullptr;
    bool gainLimit12_ = false;
    FilterKind kind_ = FilterKind::Peaking;
    double frequency_ = 20.0;
    double gain_ = 0.0;
    double q_ = 0.3;
    int qIndexAtDragStart_ = 0;
    int slope_ = 0;
    int plotWidth_ = 0;
    int plotHeight_ = 0;
    int number_ = -1;
    std::string name_;
    bool plotPlaced_ = false;  // SetRect was called: the polygon's columns follow the plot
    mutable std::unique_ptr<std::array<Point, kCurvePolygonPoints>> curvePoints_;
    mutable std::atomic<bool> rowsStale_{true};
    Rect labelBox_;
    std::string label_;
};

}  // namespace t6
