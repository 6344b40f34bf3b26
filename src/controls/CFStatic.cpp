// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/CFStatic.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>

#include "controls/ImageWrite.h"
#include "controls/PressLoss.h"
#include "model/model.h"
#include "response/curve_sets.h"
#include "response/plot_mapping.h"

namespace t6::controls {

namespace eqgraph {

Rect PlotRectOf(int clientWidth, int clientHeight) {
    return {kPlotInsetLeft, kPlotInsetTop, clientWidth - kPlotInsetRight, clientHeight - kPlotInsetBottom};
}

std::array<int, kGridLineCount> GridXs(int plotWidth) {
    std::array<int, kGridLineCount> xs{};
    for (int i = 0; i < kGridLineCount; ++i)
        xs[std::size_t(i)] = int(FreqToX(kGridHz[std::size_t(i)], plotWidth)) + kPlotOrigin.x;
    return xs;
}

int LevelLineY(const Rect& plot, int i) { return plot.top + int(plot.Height() / double(kLevelLineCount) * i); }

std::array<AxisText, kAxisTextCount> AxisTexts(const Rect& plot, const std::array<int, kGridLineCount>& gridX) {
    const int h = plot.Height();
    const int twelfth = h / 12;
    const int bottom = plot.bottom;
    auto at = [&](int gridIndex, int shift) { return Point{gridX[std::size_t(gridIndex)] - shift, bottom}; };
    return {{
        {"+12", {6, 5}},
        {"+6", {6, twelfth * 2 + 3}},
        {"0", {6, twelfth * 4 + 3}},
        {"-6dB", {6, twelfth * 6 + 5}},
        {"-12", {6, twelfth * 8 + 9}},
        {"-18", {6, twelfth * 10 + 9}},
        {"-24", {6, h}},
        {"10", {30, bottom}},
        {"20", at(1, 8)},
        {"50", at(4, 8)},
        {"100", at(9, 10)},
        {"200", at(10, 10)},
        {"500", at(13, 10)},
        {"1K", at(18, 8)},
        {"2K", at(19, 8)},
        {"5K", at(22, 8)},
        {"10K", at(27, 10)},
        {"20K", at(28, 15)},
        {"30K", at(29, 15)},
    }};
}

NameAlignment MarkerNameAlignment(const Rect& marker, const Rect& plot, double frequencyHz) {
    if (marker.right == plot.right) return NameAlignment::Left;
    if (frequencyHz <= 20.0) return NameAlignment::Right;
    if (frequencyHz < 20600.0) return NameAlignment::Centre;
    return NameAlignment::Left;
}

namespace {

constexpr EqChannel kEqReverbSpareChannel = 7;

// The eqBypass byte of the equaliser a set index names; null for the
// dynamic EQ, for outputs under Auto and for numbers that name nothing.
const std::uint8_t* BypassByte(const ParamImage& image, int setIndex) {
    switch (setIndex) {
        case kEqMusicL: return &image.musicLeft.eqBypass;
        case kEqMusicR: return &image.musicRight.eqBypass;
        case kEqMicL: return &image.micLeft.eqBypass;
        case kEqMicR: return &image.micRight.eqBypass;
        case kEqEchoA: return &image.echoA.eqBypass;
        case kEqEchoB: return &image.echoB.eqBypass;
        case kEqReverb: return &image.reverb.eqBypass;
        case kEqReverbSpareChannel: return &image.reverbSpare.eqBypass;
        default: break;
    }
    if (setIndex >= kEqOutput && setIndex < kEqOutput + kOutputChannelCount && image.outputMode != kOutputAuto &&
        image.outputMode <= image.outputSets.size())
        return &image.outputSets[std::size_t(image.outputMode - 1)]
                    .channels[std::size_t(setIndex - kEqOutput)]
                    .eqBypass;
    return nullptr;
}

}  // namespace

bool ShowsBypassBanner(const ParamImage& image, int setIndex) {
    const std::uint8_t* flag = BypassByte(image, setIndex);
    return flag && *flag != 0;
}

bool IgnoresMouseMoves(const ParamImage& image, int setIndex) {
    // A mode byte beyond Decode (a file or a unit) addresses Sing as Auto
    // does, and locks the outputs the same way.
    const bool setChosen = image.outputMode >= kOutputSing && image.outputMode <= kOutputDecode;
    return setIndex >= kEqOutput && setIndex < kEqOutput + kOutputChannelCount && !setChosen;
}

}  // namespace eqgraph

using namespace eqgraph;

namespace {

const QColor kFrameBorder(100, 100, 100);
const QColor kAxisText(100, 100, 100);
const QColor kPlotBorder(0, 180, 0);
const QColor kGridLine(21, 100, 21);
const QColor kSectionArea(68, 86, 98);
const QColor kCurve(255, 49, 68);
const QColor kMarkerBorder(255, 0, 0);
const QColor kBannerGlow(94, 104, 116, 32);
const QColor kBannerFill(155, 155, 155);
constexpr double kCurveWidth = 2.0;
constexpr int kBannerGlowPasses = 7;
constexpr int kBannerPixels = 48;
// Banners kept for other graphs and sizes: a few pages' graphs, a window
// and its maximised size (at ratio 2 about 0.3 MB each, at 1.5 the graph's size).
constexpr std::size_t kDrawnBannersKept = 4;
constexpr int kAxisFontPixels = 12;
constexpr int kNameFontPixels = 11;
const char* const kBannerText = "EQ BYPASS";

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

QFont GraphFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A rectangle's 1-pixel border inside its edges, as the unit's tools draw
// boxes.
void FrameBorder(QPainter& p, const QRect& box, const QColor& border) {
    if (box.width() <= 2 || box.height() <= 2) return p.fillRect(box, border);
    p.fillRect(QRect(box.left(), box.top(), box.width(), 1), border);
    p.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), border);
    p.fillRect(QRect(box.left(), box.top() + 1, 1, box.height() - 2), border);
    p.fillRect(QRect(box.right(), box.top() + 1, 1, box.height() - 2), border);
}

// The border with the fill inside. Each pixel is filled once: the boxes of
// the background span the whole graph.
void FrameBox(QPainter& p, const QRect& box, const QColor& border, const QColor& fill) {
    FrameBorder(p, box, border);
    p.fillRect(box.adjusted(1, 1, -1, -1), fill);
}

Qt::Alignment QtAlignment(NameAlignment a) {
    switch (a) {
        case NameAlignment::Left: return Qt::AlignLeft;
        case NameAlignment::Right: return Qt::AlignRight;
        case NameAlignment::Centre: break;
    }
    return Qt::AlignHCenter;
}

}  // namespace

CFStatic::CFStatic(QWidget* parent, int controlId) : QWidget(parent), m_controlId(controlId) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CFStatic::Init() {
    m_frame = {0, 0, width(), height()};
    m_plot = PlotRectOf(width(), height());
    m_gridX = GridXs(m_plot.Width());
    m_layers = {};
}

void CFStatic::SetupSets(int family) {
    CurveSets& sets = TheCurveSets();
    auto give = [&](std::initializer_list<CKTVEQ*> list) {
        for (CKTVEQ* set : list) set->SetRect(m_plot);
    };
    switch (family) {
        case 0: give({&sets.eqMusicL, &sets.eqMusicR}); break;
        case 1: give({&sets.deqMusicL, &sets.deqMusicR}); break;
        case 2: give({&sets.eqMicL, &sets.eqMicR}); break;
        case 3: give({&sets.eqEchoA, &sets.eqEchoB, &sets.eqReverb, &sets.eqReverbSpare}); break;
        default:
            if (family < kFamilyCount && family > 3)
                for (auto& outputSet : sets.eqOut)
                    for (CKTVEQ& set : outputSet) set.SetRect(m_plot);
            break;
    }
}

void CFStatic::SelectSet(int setIndex) {
    m_setIndex = setIndex;
    m_shown = TheCurveSets().ByEqChannel(setIndex);
    m_active = nullptr;
    Redraw(-1, false);
}

void CFStatic::Redraw(int selectedIndex, bool forgetActive) {
    m_selectedIndex = selectedIndex;
    if (forgetActive) m_active = nullptr;
    update();
}

CFilter* CFStatic::HighlightedSection() const {
    if (m_selectedIndex >= 0) return m_shown ? m_shown->GetAt(m_selectedIndex) : nullptr;
    return m_active;
}

// ------------------------------------------------------------------ paint ----

const CFStatic::Layers& CFStatic::LayersFor(qreal ratio) {
    if (m_layers.size == size() && m_layers.ratio == ratio) return m_layers;
    m_layers.size = size();
    m_layers.ratio = ratio;
    // Opaque: the frame covers every pixel (so it needs no fill first), and
    // an opaque pixmap is copied rather than blended.
    m_layers.background = QPixmap(size() * ratio);
    m_layers.background.setDevicePixelRatio(ratio);
    m_layers.plot = QPixmap(size() * ratio);
    m_layers.plot.setDevicePixelRatio(ratio);
    m_layers.plotValid = false;
    {
        QPainter p(&m_layers.background);
        PaintBackground(p);
    }
    return m_layers;
}

CFStatic::PlotKey CFStatic::CurrentPlotKey() const {
    PlotKey key;
    key.set = m_shown;
    key.highlighted = HighlightedSection();
    if (m_shown)
        for (int i = 0; i < m_shown->GetSize(); ++i) key.revisions += m_shown->GetAt(i)->Revision();
    key.banner = ShowsBypassBanner(TheModel().image, m_setIndex);
    return key;
}

void CFStatic::PaintBackground(QPainter& p) const {
    FrameBox(p, ToQRect(m_frame), kFrameBorder, Qt::black);
    p.setFont(GraphFont(kAxisFontPixels));
    p.setPen(kAxisText);
    for (const AxisText& t : AxisTexts(m_plot, m_gridX))
        p.drawText(QRect(t.topLeft.x, t.topLeft.y, 100, 100), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromLatin1(t.text));
    // Inside the plot's border the frame's black stays.
    FrameBorder(p, ToQRect(m_plot), kPlotBorder);
}

void CFStatic::PaintGrid(QPainter& p) const {
    for (int i = kFirstDrawnGridLine; i <= kLastDrawnGridLine; ++i)
        p.fillRect(QRect(m_gridX[std::size_t(i)], m_plot.top, 1, m_plot.Height()), kGridLine);
    for (int i = 1; i <= kLevelLineCount; ++i)
        p.fillRect(QRect(m_plot.left, LevelLineY(m_plot, i), m_plot.Width(), 1), kGridLine);
}

QPainterPath CFStatic::BannerPath() const {
    // The text's outline, its line's top on 0, made once: the glyphs'
    // outlines cost more than moving them.
    struct Text {
        QPainterPath path;
        double centreX;
    };
    static const Text text = [] {
        QFont font(QStringLiteral("Arial"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(kBannerPixels);
        QPainterPath path;
        path.addText(0, QFontMetricsF(font).ascent(), font, QString::fromLatin1(kBannerText));
        return Text{path, path.boundingRect().center().x()};
    }();
    // The line centred horizontally on (w / 2, h / 3) of the graph's client
    // coordinates (the curve's too), its top on that point.
    const double centreX = m_plot.Width() / 2;
    const double top = m_plot.Height() / 3;
    return text.path.translated(centreX - text.centreX, top);
}

namespace {

// The glow's strokes, widest last, then the text's fill: each one layer.
std::vector<StripPainting::Layer> BannerLayers(const QPainterPath& path) {
    std::vector<StripPainting::Layer> layers;
    for (int width = 1; width <= kBannerGlowPasses; ++width)
        layers.push_back([path, width](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.strokePath(path, QPen(kBannerGlow, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        });
    layers.push_back([path](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, kBannerFill);
    });
    return layers;
}

// Room around the text for the widest glow stroke and its antialiased edge.
constexpr int kBannerGlowReach = kBannerGlowPasses / 2 + 2;

}  // namespace

CFStatic::BannerKey CFStatic::BannerKeyFor(qreal ratio) const {
    // At a whole ratio the image is just the text's size, placed on whole
    // pixels, and a size whose text sits where the last one's did (the
    // anchor moves every two or three pixels) reuses it. At other ratios a
    // small image could not land on whole pixels wherever the plot puts it:
    // it covers the whole graph.
    const bool whole = ratio == std::floor(ratio);
    return {ratio, QPoint(m_plot.Width() / 2, m_plot.Height() / 3), whole ? QSize() : size()};
}

std::vector<CFStatic::DrawnBanner>& CFStatic::DrawnBanners() {
    static std::vector<DrawnBanner> drawn;
    return drawn;
}

void CFStatic::StartBanner(qreal ratio) {
    const BannerKey key = BannerKeyFor(ratio);
    if (m_banner.key == key) return;
    m_banner.key = key;
    m_banner.drawing.reset();
    for (const DrawnBanner& drawn : DrawnBanners()) {
        if (!(drawn.key == key)) continue;
        m_banner.box = drawn.box;
        m_banner.image = drawn.image;
        return;
    }
    const QPainterPath path = BannerPath();
    m_banner.box = !key.graphSize.isEmpty()
                       ? rect()
                       : path.boundingRect().toAlignedRect().adjusted(-kBannerGlowReach, -kBannerGlowReach,
                                                                      kBannerGlowReach, kBannerGlowReach);
    m_banner.image = {};
    // Seven strokes of the text cost more than the rest of a first paint
    // together: they are drawn on other threads while this one draws the
    // layers beneath. At a ratio of 1 the thinnest stroke is one device pixel
    // wide, which strips would change: one strip.
    const bool strips = ratio > 1;
    m_banner.drawing = std::make_unique<StripPainting>(
        m_banner.box, ratio, strips ? StripCountHere() : 1,
        [subpaths = SplitSubpaths(path), fillRule = path.fillRule()](double left, double right) {
            return BannerLayers(SubpathsNear(subpaths, left, right, kBannerGlowReach, fillRule));
        });
}

void CFStatic::PaintBannerLayer(QPainter& p) {
    if (m_banner.drawing) {
        m_banner.image = m_banner.drawing->Take();
        m_banner.drawing.reset();
        std::vector<DrawnBanner>& drawn = DrawnBanners();
        if (drawn.size() == kDrawnBannersKept) drawn.pop_back();
        drawn.insert(drawn.begin(), {m_banner.key, m_banner.box, m_banner.image});
    }
    p.drawImage(m_banner.box.topLeft(), m_banner.image);
}

void CFStatic::PaintCurve(QPainter& p) {
    if (!m_shown) {
        // No set: the flat line at 0 dB.
        const double y = DbToY(0.0, m_plot.Height()) + m_plot.top;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kCurve, kCurveWidth));
        p.drawLine(QPointF(m_plot.left, y), QPointF(m_plot.right, y));
        p.restore();
        return;
    }
    m_shown->SumCurve();
    const auto& curve = m_shown->Curve();
    std::array<QPointF, kGridPoints> points;
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = QPointF(curve[i].x, curve[i].y);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kCurve, kCurveWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPolyline(points.data(), int(points.size()));
    p.restore();
}

void CFStatic::PaintNames(QPainter& p) const {
    if (!m_shown) return;
    p.setFont(GraphFont(kNameFontPixels, true));
    p.setPen(Qt::white);
    for (int i = m_shown->GetSize() - 1; i >= 0; --i) {
        const CFilter& s = *m_shown->GetAt(i);
        const FilterKind kind = s.GetKind();
        const QString name = kind == FilterKind::HighPass  ? QStringLiteral("H")
                             : kind == FilterKind::LowPass ? QStringLiteral("L")
                                                           : QString::number(i + 1);
        const Qt::Alignment align = QtAlignment(MarkerNameAlignment(s.Marker(), m_plot, s.Frequency()));
        p.drawText(ToQRect(s.Marker()), int(align | Qt::AlignVCenter | Qt::TextSingleLine), name);
    }
}

void CFStatic::PaintHighlight(QPainter& p, CFilter& section) const {
    FrameBox(p, ToQRect(section.Marker()), kMarkerBorder, kSectionArea);
    p.setPen(Qt::white);
    p.setFont(GraphFont(kNameFontPixels, true));
    p.drawText(ToQRect(section.Marker()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromStdString(section.GetName()));
    p.setFont(GraphFont(kAxisFontPixels));
    p.drawText(ToQRect(section.LabelBox()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromStdString(section.GetLabelText()));
}

void CFStatic::PaintPlotLayer(QPainter& p) {
    p.drawPixmap(0, 0, m_layers.background);
    // The plot step draws inside the plot only, as onto a bitmap of the plot
    // rectangle: a steep crossover's area, a marker hanging over the edge and
    // the grid line on the plot's bottom edge stop at the border.
    p.setClipRect(ToQRect(m_plot));
    if (CFilter* highlighted = HighlightedSection()) {
        const auto& points = highlighted->CurvePoints();
        QPolygon polygon(int(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) polygon.setPoint(int(i), points[i].x, points[i].y);
        p.setPen(kSectionArea);
        p.setBrush(kSectionArea);
        p.drawPolygon(polygon);
        p.setBrush(Qt::NoBrush);
    }
    // Forty one-pixel rectangles cost less than blending a layer of them.
    PaintGrid(p);
    PaintCurve(p);
    if (m_layers.plotKey.banner) PaintBannerLayer(p);
}

void CFStatic::Paint(QPainter& p) {
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : devicePixelRatioF();
    const PlotKey key = CurrentPlotKey();
    if (key.banner) StartBanner(ratio);
    LayersFor(ratio);
    if (!m_layers.plotValid || !(m_layers.plotKey == key)) {
        m_layers.plotKey = key;
        QPainter layer(&m_layers.plot);
        PaintPlotLayer(layer);
        m_layers.plotValid = true;
    }
    p.drawPixmap(0, 0, m_layers.plot);

    p.save();
    p.setClipRect(ToQRect(m_plot));
    PaintNames(p);
    if (CFilter* highlighted = HighlightedSection()) PaintHighlight(p, *highlighted);
    p.restore();
}

void CFStatic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Paint(p);
}

void CFStatic::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Init();
}

// ------------------------------------------------------------------ mouse ----

namespace {

Point PointOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

}  // namespace

void CFStatic::HoverSearch(Point point) {
    if (!m_shown) return;
    for (int i = 0; i < m_shown->GetSize(); ++i) {
        CFilter* s = m_shown->GetAt(i);
        if (!Contains(s->Marker(), point)) continue;
        m_active = s;
        s->hot = true;
        m_activeIndex = i;
        Redraw(-1, false);
        m_overMarker = true;
        return;
    }
    m_overMarker = false;
}

void CFStatic::FinishBandDragStep(bool handled, bool startedInside, Point point) {
    if (handled) m_changed = true;
    Redraw(-1, false);
    // Inside the box the pointer may now be over the moved box; outside it the
    // drag goes on with the marker following the pointer.
    m_overMarker = startedInside && Contains(m_active->Marker(), point);
}

void CFStatic::HandleMove(Point point) {
    CFilter* a = m_active;
    if (!a) return HoverSearch(point);
    const bool inside = Contains(a->Marker(), point);
    const FilterKind kind = a->GetKind();
    if (IsBandKind(kind)) {
        // A drag step writes the frequency code and the gain: one whole write.
        if (a->dragging) return FinishBandDragStep(WriteWhole([&] { return a->DragBand(point); }), inside, point);
        if (a->qDragging) return FinishBandDragStep(a->DragQ(point.x), inside, point);
        if (inside) {
            a->hot = true;
            m_overMarker = true;
            return;
        }
        return HoverSearch(point);
    }
    if (IsCrossoverKind(kind)) {
        if (a->dragging) {
            if (WriteWhole([&] { return a->DragCrossover(point); })) {
                m_changed = true;
                Redraw(-1, false);
            }
            m_overMarker = true;
            return;
        }
        if (inside) {
            m_overMarker = true;
            return;
        }
        m_active = nullptr;
        m_overMarker = false;
    }
}

bool CFStatic::DragOutlivedItsButton(Qt::MouseButtons held) const {
    if (!m_active) return false;
    return (m_active->dragging && !(held & Qt::LeftButton)) || (m_active->qDragging && !(held & Qt::RightButton));
}

void CFStatic::EndDrag() {
    if (!m_active || !(m_active->dragging || m_active->qDragging)) return;
    m_active->dragging = false;
    m_active->qDragging = false;
    m_active->hot = false;
    m_overMarker = false;
}

void CFStatic::mouseMoveEvent(QMouseEvent* event) {
    const Point point = PointOf(event);
    // The release went elsewhere (a menu, another window, a grab of the
    // window manager): this move is the pointer's own, and edits nothing.
    if (DragOutlivedItsButton(event->buttons())) EndDrag();
    if (!IgnoresMouseMoves(TheModel().image, m_setIndex)) HandleMove(point);
    if (m_changed) {
        m_changed = false;
        Post();
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (m_active && Contains(m_active->Marker(), point))
        shape = IsCrossoverKind(m_active->GetKind()) ? Qt::SizeHorCursor : Qt::SizeAllCursor;
    if (cursor().shape() != shape) setCursor(shape);
}

void CFStatic::mousePressEvent(QMouseEvent* event) {
    const Point point = PointOf(event);
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        if (m_overMarker && m_active && m_active->hot) {
            m_active->dragging = true;
            m_active->BeginDrag(point);
        }
        m_changed = false;
        Post();
    } else if (event->button() == Qt::RightButton) {
        const bool qDrag = m_overMarker && m_active && IsBandKind(m_active->GetKind()) && m_active->hot;
        if (qDrag) {
            m_active->qDragging = true;
            m_active->BeginQDrag();
            m_active->BeginDrag(point);
        }
        NoteMenuPress(*event, qDrag || m_overMarker);
    }
}

void CFStatic::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    if (OpenMenuOnRelease(*event)) return;
    if (m_active && m_active->hot) {
        m_active->dragging = false;
        m_active->hot = false;
        m_active->qDragging = false;
        m_overMarker = false;
    }
}

bool CFStatic::event(QEvent* event) {
    if (WindowLostTheUser(*this, *event)) EndDrag();
    return QWidget::event(event);
}

void CFStatic::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) EndDrag();
    QWidget::changeEvent(event);
}

void CFStatic::focusOutEvent(QFocusEvent* event) {
    // The page moves the focus to a band strip while a drag goes on; only a
    // popup or another window taking the focus takes the mouse as well.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) EndDrag();
    QWidget::focusOutEvent(event);
}

void CFStatic::hideEvent(QHideEvent* event) {
    EndDrag();
    QWidget::hideEvent(event);
}

void CFStatic::Post() {
    const int setIndex = m_setIndex;
    const int activeIndex = m_activeIndex;
    QMetaObject::invokeMethod(
        this, [this, setIndex, activeIndex] { Q_EMIT sectionTouched(setIndex, activeIndex); }, Qt::QueuedConnection);
}

}  // namespace t6::controls
