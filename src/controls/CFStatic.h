// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ graph of the equaliser pages: a dark plot with a logarithmic
// frequency axis (10 Hz .. 30 kHz) and a level axis (+12 .. -24 dB), the
// summed curve of one curve set, the numbered marker of every section and,
// for the section under the pointer or chosen by the page, its filled
// response, a red marker box, its name and its one-line description.
//
// Left-dragging a band marker moves the band's frequency and gain,
// right-dragging it its Q, left-dragging a crossover marker the side's
// frequency. The drags write the bound records of the parameter image
// through the sections; the graph posts sectionTouched to its page, which
// reloads its controls. Nothing is sent from here: the change detector finds
// the edits.
//
// What does not change between redraws (frame, axis texts, plot background)
// is kept in a pixmap keyed on the size and the device pixel ratio, and the
// plot drawn over it (highlighted area, grid, curve, bypass banner) in a
// second one that is drawn again only when the set, one of its sections or
// the highlight changed; the markers are drawn over them on every paint. The
// banner has an image of its own, as small as its text, drawn on other
// threads while the layers beneath it are painted.
// User-interface thread only.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "controls/StripPainting.h"
#include "model/records.h"
#include "response/filter.h"
#include "response/geometry.h"
#include "response/ktveq.h"

namespace t6::controls {

namespace eqgraph {

// The plot lies inside the client area with these insets.
inline constexpr int kPlotInsetLeft = 35, kPlotInsetTop = 10, kPlotInsetRight = 10, kPlotInsetBottom = 20;
// SetupSets families: 0 music, 1 dynamic EQ, 2 microphone, 3 effects, 4..8 outputs.
inline constexpr int kFamilyCount = 9;
inline constexpr int kGridLineCount = 30;
// 10, 20 .. 90, 100 .. 900, 1000 .. 9000, 10000, 20000, 30000 Hz.
inline constexpr std::array<double, kGridLineCount> kGridHz = {
    10,  20,  30,  40,   50,   60,   70,   80,   90,   100,  200,  300,  400,   500,   600,
    700, 800, 900, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000, 30000,
};
// The vertical lines drawn are entries 1..28 (20 Hz .. 20 kHz).
inline constexpr int kFirstDrawnGridLine = 1, kLastDrawnGridLine = 28;
inline constexpr int kLevelLineCount = 12;  // every 3 dB; line 4 is 0 dB

Rect PlotRectOf(int clientWidth, int clientHeight);
// Client x of every grid frequency: trunc(FreqToX(f, w)) + 35.
std::array<int, kGridLineCount> GridXs(int plotWidth);
// Client y of horizontal line i (1..12): plot top + trunc(h / 12 * i).
int LevelLineY(const Rect& plot, int i);

struct AxisText {
    const char* text;
    Point topLeft;
};
inline constexpr int kAxisTextCount = 19;
// The seven level texts, then the twelve frequency texts, with their
// top-left corners in client coordinates.
std::array<AxisText, kAxisTextCount> AxisTexts(const Rect& plot, const std::array<int, kGridLineCount>& gridX);

// How a section's name sits in its marker box: left-aligned when the box
// touches the plot's right edge, right-aligned at 20 Hz and below, centred
// below 20600 Hz, else left-aligned.
enum class NameAlignment { Left, Right, Centre };
NameAlignment MarkerNameAlignment(const Rect& marker, const Rect& plot, double frequencyHz);

// True when the equaliser of a set index shows the "EQ BYPASS" banner: its
// eqBypass byte is set. Output channels (8..15) read the set outputMode
// names, so none shows it under Auto; the dynamic EQ (16, 17) never does.
bool ShowsBypassBanner(const ParamImage& image, int setIndex);
// Output channels take no mouse moves unless outputMode names a set (1..3).
bool IgnoresMouseMoves(const ParamImage& image, int setIndex);

// The box test the marker hover uses: right and bottom lie outside.
inline bool Contains(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline bool IsBandKind(FilterKind k) { return k >= FilterKind::Bypass && k <= FilterKind::HighShelf; }
inline bool IsCrossoverKind(FilterKind k) { return k == FilterKind::HighPass || k == FilterKind::LowPass; }

}  // namespace eqgraph

// What the graph's menu asks of the page side for the shown equaliser.
enum class GraphRequest { ImportEq, FitEq, ExportEq, SaveCurvePng, SaveCurveCsv };

class CFStatic : public QWidget {
    Q_OBJECT

public:
    explicit CFStatic(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return m_controlId; }

    // Reads the client size and derives the plot rectangle and the grid.
    void Init();
    // Gives the plot rectangle to every set of a family (0..8); others do nothing.
    void SetupSets(int family);
    // Shows the set of an EqChannel (0..17) and forgets the active section.
    void SelectSet(int setIndex);
    // Highlights the section at `selectedIndex` (-1: the active section) and
    // draws again; with `forgetActive` the active section is forgotten.
    void Redraw(int selectedIndex = -1, bool forgetActive = false);

    // Draws the whole graph in client coordinates: what a paint shows.
    void Paint(QPainter& painter);

    // --- state, for the page and for tests ---
    CKTVEQ* ShownSet() const { return m_shown; }
    CFilter* ActiveSection() const { return m_active; }
    int SelectedIndex() const { return m_selectedIndex; }
    int SetIndex() const { return m_setIndex; }
    bool OverMarker() const { return m_overMarker; }
    const Rect& PlotRect() const { return m_plot; }
    // The section drawn highlighted now, if any.
    CFilter* HighlightedSection() const;
    // Forgets the banners every graph may take (each graph keeps its own):
    // the next graph whose banner is not its own draws it.
    static void ForgetDrawnBanners() { DrawnBanners().clear(); }

    // The graph's menu for the shown equaliser: Import EQ..., Export EQ...,
    // Save curve as PNG... / CSV..., at a global position. It opens only
    // where it takes nothing from a drag: on the Menu key or Shift+F10, and
    // on a right click that pressed and released on the plot without
    // touching a marker. A chosen entry becomes exchangeRequested.
    void OpenMenu(QPoint globalPos);

Q_SIGNALS:
    // Posted (emitted from the event loop) on every left press and after
    // every mouse move that followed a value-changing drag step: the shown
    // set and the index of the active section (-1: none yet).
    void sectionTouched(int setIndex, int activeIndex);
    // An entry of the graph's menu; the page side does the work.
    void exchangeRequested(t6::controls::GraphRequest request);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the plot layer was drawn from: any change of the set, of one of
    // its sections (each counts its recomputations), of the highlighted
    // section or of the banner draws it again.
    struct PlotKey {
        const CKTVEQ* set = nullptr;
        const CFilter* highlighted = nullptr;
        std::uint64_t revisions = 0;  // the sum of the set's sections' counts
        bool banner = false;
        bool operator==(const PlotKey&) const = default;
    };
    // Pixmaps keyed on size and ratio.
    struct Layers {
        QSize size;
        qreal ratio = 0;
        QPixmap background;  // frame, axis texts, plot background and border
        // The background with the plot step up to the markers drawn over it:
        // highlighted area, grid, curve and banner. Redraws that change none
        // of them (hover, a page refreshing its controls) copy it.
        QPixmap plot;
        PlotKey plotKey;
        bool plotValid = false;
    };
    // What the banner was drawn for: the ratio, the text's anchor (w / 2,
    // h / 3 of the plot) and, at ratios that are not whole numbers, the
    // graph's size.
    struct BannerKey {
        qreal ratio = 0;
        QPoint anchor;
        QSize graphSize;
        bool operator==(const BannerKey&) const = default;
    };
    // "EQ BYPASS" with its glow on transparent over `box` (client
    // coordinates); while `drawing`, being drawn on other threads.
    struct Banner {
        BannerKey key;
        QRect box;
        QImage image;
        std::unique_ptr<StripPainting> drawing;
    };
    // Banners finished by any graph, the latest first: the same key draws
    // the same pixels (one text path, placed by the anchor alone), so a graph
    // of another page at the same size, or this one back at a size it had,
    // takes its banner from here. A banner is not moved to another anchor:
    // the strokes' rounding differs there.
    struct DrawnBanner {
        BannerKey key;
        QRect box;
        QImage image;
    };
    static std::vector<DrawnBanner>& DrawnBanners();
    const Layers& LayersFor(qreal ratio);
    PlotKey CurrentPlotKey() const;
    void PaintPlotLayer(QPainter& p);
    // Starts drawing the banner unless the one made last fits.
    void StartBanner(qreal ratio);
    BannerKey BannerKeyFor(qreal ratio) const;
    void PaintBannerLayer(QPainter& p);
    void PaintBackground(QPainter& p) const;
    void PaintGrid(QPainter& p) const;
    // The banner's text path at its place for the current plot.
    QPainterPath BannerPath() const;
    void PaintCurve(QPainter& p);
    void PaintNames(QPainter& p) const;
    void PaintHighlight(QPainter& p, CFilter& section) const;

    // Ends a marker drag whose button is no longer down, or whose events this
    // graph will not see any more (grab lost, window deactivated, hidden):
    // the marker stays where the last held move put it.
    void EndDrag();
    // A drag whose button `held` no longer holds.
    bool DragOutlivedItsButton(Qt::MouseButtons held) const;
    void HandleMove(Point point);
    void HoverSearch(Point point);
    // One step of a band drag (DragBand or DragQ already applied: `handled`).
    void FinishBandDragStep(bool handled, bool startedInside, Point point);
    void Post();

    int m_controlId;
    CKTVEQ* m_shown = nullptr;
    CFilter* m_active = nullptr;
    std::array<int, eqgraph::kGridLineCount> m_gridX{};
    Rect m_frame;
    Rect m_plot;
    bool m_overMarker = false;
    bool m_changed = false;
    int m_activeIndex = -1;
    int m_selectedIndex = -1;
    int m_setIndex = 0;

    // --- the graph's menu (GraphMenu.cpp), apart from the drags ---
protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A right press that started no Q drag: where it was, until its release.
    void NoteMenuPress(const QMouseEvent& event, bool startedDrag);
    // True (and the menu opened) when this release ends such a press
    // without the pointer having moved off it.
    bool OpenMenuOnRelease(const QMouseEvent& event);
    std::optional<QPoint> m_menuPressAt;
    Layers m_layers;
    Banner m_banner;
};

}  // namespace t6::controls
