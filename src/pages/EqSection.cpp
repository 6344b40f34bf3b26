// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/EqSection.h"

#include <QSignalBlocker>

#include "controls/ImageWrite.h"
#include "pages/EqExchange.h"
#include "response/curve_sets.h"

namespace t6::pages {

namespace {

const QColor kSelectedNumber(255, 0, 0);
// The dynamic-EQ column also builds on this width: kColumnStripLeft adds 2 to it, so widening the
// labels moves that column's strip and value rows to the right as well.
constexpr int kRowLabelWidth = 56;
constexpr int kRowLabelHeight = 20;
constexpr int kRowLabelPixels = 12;

// The index is the row: these texts, the ids passed to MakeRowLabels and its rowTops must all keep
// the order type, gain, frequency, Q, or a label lands beside the wrong control.
constexpr std::array<BiText, 4> kRowLabelTexts{{
    {"类型", "Type"},
    {"增益(dB)", "Gain(dB)"},
    {"频率(Hz)", "Freq(Hz)"},
    {"Q值", "Q"},
}};

}  // namespace

void SetUpGraph(controls::CFStatic& graph, int family, EqChannel shown) {
    graph.Init();
    graph.SetupSets(family);
    graph.SelectSet(shown);
    AttachEqExchange(graph);
}

// With 10 strips and band 3 in the first one, band 12 gives strip 9, while bands 2 and 13 give -1.
int StripOfBand(int band, int first, int stripCount) {
    const int strip = band - first;
    return strip >= 0 && strip < stripCount ? strip : -1;
}

// A visible band causes no scrolling. Otherwise, with 10 strips, band 12 seen from first band 0
// gives 12 - 9 = 3, which puts it in the last strip, and band 2 seen from first band 5 gives 0.
int FirstBandShowing(int band, int first, int stripCount) {
    if (StripOfBand(band, first, stripCount) >= 0) return first;
    return band <= stripCount - 1 ? 0 : band - (stripCount - 1);
}

// The labels are children of the page, which deletes them; the returned array only points at them.
// They have no text until SetRowLabelTexts runs.
std::array<QLabel*, 4> MakeRowLabels(QWidget* page, const std::array<int, 4>& ids, int left, int stripTop) {
    const int rowTops[4] = {controls::CEQDlg::TypeRowY(), controls::CEQDlg::GainRowY(), controls::CEQDlg::FreqRowY(),
                            controls::CEQDlg::QRowY()};
    std::array<QLabel*, 4> labels{};
    for (std::size_t r = 0; r < labels.size(); ++r) {
        // A row without an id keeps its null pointer, which SetRowLabelTexts skips.
        if (ids[r] == 0) continue;
        auto* label = new QLabel(page);
        label->setObjectName(QString::number(ids[r]));
        QFont font = label->font();
        font.setPixelSize(kRowLabelPixels);
        label->setFont(font);
        label->setGeometry(left, stripTop + rowTops[r], kRowLabelWidth, kRowLabelHeight);
        labels[r] = label;
    }
    return labels;
}

void SetRowLabelTexts(const std::array<QLabel*, 4>& labels) {
    for (std::size_t r = 0; r < labels.size(); ++r)
        if (labels[r]) labels[r]->setText(Pick(kRowLabelTexts[r]));
}

// Only stores its arguments; Create builds the controls. The two band pointers are borrowed and
// must stay valid as long as the row is used.
CBandStripRow::CBandStripRow(QWidget* page, controls::CFStatic* graph, const Layout& layout, int* firstBand,
                             int* lastBand)
    : QObject(page), m_page(page), m_graph(graph), m_layout(layout), m_firstBand(firstBand), m_lastBand(lastBand) {}

// Meant to run once per row, since it appends to m_strips and a second call would add another set
// of strips on top of the first.
void CBandStripRow::Create(EqChannel channel) {
    for (int i = 0; i < m_layout.stripCount; ++i) {
        auto* strip = new controls::CEQDlg(m_page);
        strip->SetGraph(m_graph);
        strip->SetNumberColour(TextColour());
        strip->move(m_layout.firstStrip + QPoint(m_layout.stripPitch * i, 0));
        strip->show();
        strip->SetSet(channel, false);
        strip->BindBand(FirstBand() + i);
        connect(strip, &controls::CEQDlg::bandEdited, this, &CBandStripRow::OnBandEdited);
        m_strips.push_back(strip);
    }

    m_rowLabels = MakeRowLabels(m_page, m_layout.rowLabelIds, m_layout.rowLabelLeft, m_layout.firstStrip.y());

    if (!m_layout.scrollBar.isEmpty()) {
        m_scroll = new QSlider(Qt::Horizontal, m_page);
        m_scroll->setObjectName(QString::number(m_layout.scrollBarId));
        m_scroll->setGeometry(m_layout.scrollBar);
        // With 15 bands and 10 strips the range is 0 to 5; at 5 the strips show bands 5 to 14.
        m_scroll->setRange(0, m_layout.bandCount - m_layout.stripCount);
        m_scroll->setPageStep(1);
        // Set before the connection below, so the starting position does not run the handler.
        m_scroll->setValue(FirstBand());
        // The new first band is stored before Reassign, which reads it back through FirstBand(). A
        // row with a scroll bar therefore needs a firstBand pointer: without one FirstBand() stays
        // 0 and the strips would not move.
        connect(m_scroll, &QSlider::valueChanged, this, [this](int first) {
            StoreFirstBand(first);
            Reassign();
        });
    }
    UpdateTexts();
}

void CBandStripRow::Refresh() {
    for (controls::CEQDlg* strip : m_strips) strip->Refresh();
}

// The first band is left alone, so the new channel appears at the same scroll position.
void CBandStripRow::SwitchChannel(EqChannel channel) {
    ClearSelection();
    for (controls::CEQDlg* strip : m_strips) strip->SetSet(channel, true);
}

// The highlight belongs to a strip, not to a band, so it is cleared before the strips take other
// bands; otherwise it would mark a band nobody selected.
void CBandStripRow::Reassign() {
    ClearSelection();
    for (int i = 0; i < StripCount(); ++i) {
        Strip(i)->BindBand(FirstBand() + i);
        Strip(i)->Refresh();
    }
}

void CBandStripRow::StoreFirstBand(int first) {
    if (m_firstBand) *m_firstBand = first;
    if (m_lastBand) *m_lastBand = first + m_layout.stripCount - 1;
}

void CBandStripRow::ScrollTo(int first) {
    StoreFirstBand(first);
    if (m_scroll) {
        // Without the blocker setValue would emit valueChanged and its handler would run Reassign
        // a second time. The direct call below also serves a row that has no scroll bar.
        const QSignalBlocker quiet(m_scroll);
        m_scroll->setValue(first);
    }
    Reassign();
}

void CBandStripRow::OnBandEdited(int band) {
    const int strip = StripOfBand(band, FirstBand(), StripCount());
    if (strip >= 0) Select(Strip(strip));
}

void CBandStripRow::OnGraphItem(int item) {
    // With 15 bands the crossover sides are items 15 and 16, so 16 is the last one accepted;
    // without a crossover it is 14.
    const int lastItem = m_layout.crossover ? LowPassItem() : m_layout.bandCount - 1;
    if (item < 0 || item > lastItem) return;
    if (item >= m_layout.bandCount) {
        if (m_onCrossover) m_onCrossover(item);
        return;
    }
    const int first = FirstBandShowing(item, FirstBand(), StripCount());
    // The slider's position is compared where there is one, so if the page's variable was changed
    // elsewhere, slider and strips are brought back in line here even for a band that counts as
    // visible.
    if (first != (m_scroll ? m_scroll->value() : FirstBand())) ScrollTo(first);
    // Looked up again because ScrollTo may have changed the first band. It can still be -1 in a
    // row without a firstBand pointer, which cannot scroll.
    const int strip = StripOfBand(item, FirstBand(), StripCount());
    if (strip < 0) return;
    Strip(strip)->RefreshAndFocus();
    Select(Strip(strip));
}

// Needs a non-null strip. The old selection is cleared first, because ClearSelection recolours
// whatever m_selected points at.
void CBandStripRow::Select(controls::CEQDlg* strip) {
    if (strip == m_selected) return;
    ClearSelection();
    m_selected = strip;
    m_selected->SetNumberColour(kSelectedNumber);
}

void CBandStripRow::ClearSelection() {
    if (m_selected) m_selected->SetNumberColour(TextColour());
    m_selected = nullptr;
}

QColor CBandStripRow::TextColour() const { return m_page->palette().color(QPalette::WindowText); }

void CBandStripRow::UpdateTexts() { SetRowLabelTexts(m_rowLabels); }

// ------------------------------------------------------------- EQ part ----

CEqPart::CEqPart(QWidget* page, const Layout& layout, Binding binding, int* firstBand, int* lastBand)
    : QObject(page),
      m_binding(std::move(binding)),
      m_graph(layout.hostGraph ? layout.hostGraph : new controls::CFStatic(page, layout.graphId)),
      m_resetText(layout.resetText) {
    // Reads the member, as the binding parameter has already been moved from.
    const EqChannel shown = m_binding.channel();
    if (!layout.hostGraph) {
        m_graph->setObjectName(QString::number(layout.graphId));
        m_graph->setGeometry(layout.graph);
        SetUpGraph(*m_graph, layout.graphFamily, shown);
        // The lambda looks up m_strips when the signal arrives, so it can be connected before the
        // row exists, provided the graph reports no touch during construction.
        connect(m_graph, &controls::CFStatic::sectionTouched, this,
                [this](int, int item) { m_strips->OnGraphItem(item); });
    }
    m_strips = new CBandStripRow(page, m_graph, layout.strips, firstBand, lastBand);
    m_strips->Create(shown);

    m_reset = new controls::CBitButton(page, layout.resetId);
    TagControl(m_reset, layout.resetId);
    SkinPageButton(*m_reset);
    m_reset->setGeometry(layout.reset);
    connect(m_reset, &controls::CBitButton::clicked, this, [this] { ResetEq(); });
    m_bypass = new CFlagButton(page, layout.bypassId, layout.bypass, CFlagButton::Skin::Push, m_binding.bypass,
                               [this] { m_graph->Redraw(-1); });
    m_bypass->Button()->setText(QString::fromLatin1(layout.bypassText));

    // Both groups are created together or stay null, which is why the other methods test only
    // m_highPass. HighPass() and LowPass() may be called only on a part with a crossover.
    if (!layout.strips.crossover) return;
    m_highPass = new CCrossoverGroup(page, layout.highPassIds, layout.highPassAt, layout.highPassTitle);
    // The lambdas look up the current set on each call, so a channel switch needs no new Bind,
    // only a Load.
    m_highPass->Bind([this]() -> CrossoverRecord& { return *CurrentSet().GetHighPass()->Crossover(); },
                     [this] { return CurrentSet().GetHighPass(); }, m_graph, m_strips->HighPassItem());
    m_lowPass = new CCrossoverGroup(page, layout.lowPassIds, layout.lowPassAt, layout.lowPassTitle);
    m_lowPass->Bind([this]() -> CrossoverRecord& { return *CurrentSet().GetLowPass()->Crossover(); },
                    [this] { return CurrentSet().GetLowPass(); }, m_graph, m_strips->LowPassItem());
    m_strips->SetCrossoverHandler([this](int item) {
        if (item == m_strips->HighPassItem()) m_highPass->LoadFrequency();
        if (item == m_strips->LowPassItem()) m_lowPass->LoadFrequency();
    });
}

CKTVEQ& CEqPart::CurrentSet() const { return *TheCurveSets().ByEqChannel(m_binding.channel()); }

void CEqPart::Load() {
    m_strips->Refresh();
    if (m_highPass) {
        m_highPass->Load();
        m_lowPass->Load();
    }
    m_bypass->Load();
    m_graph->SelectSet(m_binding.channel());
    m_graph->Redraw(-1);
}

// Moves only the strips; the graph, the crossover groups and the bypass button follow at the next
// Load.
void CEqPart::SwitchChannel(EqChannel channel) { m_strips->SwitchChannel(channel); }

// The reset comes before Reassign so that the strips read the new values. The t6:: prefix is
// needed because this method's own name hides the free function.
void CEqPart::ResetEq() {
    const EqChannel channel = m_binding.channel();
    // Every band of the equaliser at once: one whole write.
    controls::WriteWhole([channel] { t6::ResetEq(channel); });
    m_strips->Reassign();
    m_graph->SelectSet(channel);
    m_graph->Redraw(-1);
}

void CEqPart::UpdateTexts() {
    m_reset->setText(Pick(m_resetText));
    if (m_highPass) {
        m_highPass->UpdateTexts();
        m_lowPass->UpdateTexts();
    }
    m_strips->UpdateTexts();
}

void CEqPart::SetCrossoverEnabled(bool enabled) {
    if (!m_highPass) return;
    m_highPass->SetEnabled(enabled);
    m_lowPass->SetEnabled(enabled);
}

// ------------------------------------------------------ dynamic-EQ column ----

namespace {

constexpr int kColumnStripLeft = kRowLabelWidth + 2;
int ColumnRowsLeft() { return kColumnStripLeft + controls::CEQDlg::StripSize().width() + 10; }

}  // namespace

// The strip finds its band by set and number, while the value rows go through record; the caller
// must keep both on the same band.
CDynEqColumn::CDynEqColumn(QWidget* page, controls::CFStatic* graph, int band, const Ids& ids, QPoint topLeft,
                           const std::array<BiText, 4>& dynamicsCaptions, EqChannel shown,
                           std::function<DynEqBand&()> record)
    : QObject(page),
      m_strip(new controls::CEQDlg(page, controls::StripUse::DynamicEq)),
      m_rowLabels(MakeRowLabels(page, ids.rowLabels, topLeft.x(), topLeft.y())),
      m_dynamics(new CValueColumn(
          page, 0, {}, topLeft + QPoint(ColumnRowsLeft(), 0),
          CompressorRows(ids.dynamics, dynamicsCaptions, "musicLeft.dynBands[0]", DynEqBytes(std::move(record))))) {
    m_strip->SetGraph(graph);
    m_strip->SetNumberColour(page->palette().color(QPalette::WindowText));
    m_strip->move(topLeft + QPoint(kColumnStripLeft, 0));
    m_strip->show();
    m_strip->SetSet(shown, false);
    m_strip->BindBand(band);
}

void CDynEqColumn::Load() {
    LoadBand();
    m_dynamics->Load();
}

void CDynEqColumn::LoadBand() { m_strip->Refresh(); }

// Only the strip changes set here. The value rows need a Load afterwards, with record already
// returning the new set's band.
void CDynEqColumn::SwitchChannel(EqChannel set) { m_strip->SetSet(set, true); }

void CDynEqColumn::UpdateTexts() {
    SetRowLabelTexts(m_rowLabels);
    m_dynamics->UpdateTexts();
}

}  // namespace t6::pages
