// SPDX-License-Identifier: GPL-3.0-or-later
// The equaliser part of a channel page: the EQ graph and the row of band
// strips above it, with the row labels, the optional band scroll bar, the
// strip whose number is drawn red (the page's selected strip) and the
// handling of the graph's and the strips' notifications.
//
// The music, microphone and output pages own one graph and one row; the
// effect host owns the graph and each effect page a row on it.
#pragma once

#include <QLabel>
#include <QObject>
#include <QRect>
#include <QSlider>

#include <array>
#include <functional>
#include <vector>

#include "controls/CFStatic.h"
#include "controls/EQDlg.h"
#include "controls/FontStatic.h"
#include "model/model.h"
#include "pages/BiText.h"
#include "pages/PageParts.h"

namespace t6::pages {

// The graph set up in the order its pages use: Init, the plot rectangle
// for the family's sets, the shown set; and its menu's Import EQ / Export EQ
// / Save curve entries (EqExchange.h).
void SetUpGraph(controls::CFStatic& graph, int family, EqChannel shown);

// Which strip shows a band, with `first` the band in the first strip:
// -1 when the band is not shown.
int StripOfBand(int band, int first, int stripCount);
// The first band that brings `band` into view: 0 for bands within the
// first screen, else the band in the last strip; `first` when it is shown.
int FirstBandShowing(int band, int first, int stripCount);

// The four row labels beside a strip (type, gain, frequency, Q, at the
// strip's rows), for the strip whose top is at `stripTop`; ids of 0 make none.
std::array<QLabel*, 4> MakeRowLabels(QWidget* page, const std::array<int, 4>& ids, int left, int stripTop);
void SetRowLabelTexts(const std::array<QLabel*, 4>& labels);

class CBandStripRow : public QObject {
    Q_OBJECT

public:
    struct Layout {
        int stripCount = 10;
        QPoint firstStrip{60, 5};
        int stripPitch = 58;
        int bandCount = 15;     // bands of the equaliser; crossover items follow
        bool crossover = true;  // items bandCount and bandCount + 1 are the sides
        // The band scroll bar (range 0 .. bandCount - stripCount); empty: none.
        QRect scrollBar;
        int scrollBarId = 0;
        // Row labels beside the strips (type, gain, frequency, Q); 0: none.
        std::array<int, 4> rowLabelIds{};
        int rowLabelLeft = 2;
    };

    // `firstBand` is the page's view-state variable of the band in the first
    // strip, `lastBand` the one kept at first + stripCount - 1. A row that
    // shows every band (effects, outputs) passes null for both: band 0 is
    // always in the first strip.
    CBandStripRow(QWidget* page, controls::CFStatic* graph, const Layout& layout, int* firstBand, int* lastBand);

    // Creates the strips on `channel` and binds them from the first band.
    void Create(EqChannel channel);
    // Every strip from its band.
    void Refresh();
    // The channel changed: highlight cleared, every strip re-bound on `channel`.
    void SwitchChannel(EqChannel channel);
    // After a scroll or a reset: highlight cleared, strips bound from the
    // first band and refreshed.
    void Reassign();

    // A strip's bandEdited: the strip that shows `band` becomes the selected one.
    void OnBandEdited(int band);
    // The graph's sectionTouched with item k. Bands scroll into view and their
    // strip is refreshed, focused and selected; crossover items go to the
    // page's handler; anything else is ignored.
    void OnGraphItem(int item);
    // The page's reload of a crossover side's controls (item bandCount or
    // bandCount + 1).
    void SetCrossoverHandler(std::function<void(int item)> handler) { m_onCrossover = std::move(handler); }

    void UpdateTexts();

    int StripCount() const { return int(m_strips.size()); }
    controls::CEQDlg* Strip(int i) const { return m_strips[std::size_t(i)]; }
    controls::CEQDlg* SelectedStrip() const { return m_selected; }
    QSlider* ScrollBar() const { return m_scroll; }
    int FirstBand() const { return m_firstBand ? *m_firstBand : 0; }
    int HighPassItem() const { return m_layout.bandCount; }
    int LowPassItem() const { return m_layout.bandCount + 1; }

private:
    void Select(controls::CEQDlg* strip);
    void ClearSelection();
    void StoreFirstBand(int first);
    void ScrollTo(int first);
    // Numbers of unselected strips and the row labels: the page's text colour.
    QColor TextColour() const;

    QWidget* m_page;
    controls::CFStatic* m_graph;
    Layout m_layout;
    int* m_firstBand;
    int* m_lastBand;
    std::vector<controls::CEQDlg*> m_strips;
    std::array<QLabel*, 4> m_rowLabels{};
    QSlider* m_scroll = nullptr;
    controls::CEQDlg* m_selected = nullptr;
    std::function<void(int)> m_onCrossover;
};

// The equaliser of a channel page as one part: the EQ graph, the band
// strips with their row labels and scroll bar, the EQ reset and bypass
// buttons and, where the equaliser has a crossover, its high-pass and
// low-pass groups. Everything is bound to one current channel: a page that
// switches channel changes what the binding returns, calls SwitchChannel
// and reloads.
class CEqPart : public QObject {
public:
    // The channel the part shows and edits.
    struct Binding {
        // Its EqChannel: the curve set, the strips' set and ResetEq's number.
        std::function<EqChannel()> channel;
        // Its eqBypass byte.
        std::function<std::uint8_t&()> bypass;
    };
    struct Layout {
        int graphId = 0;
        QRect graph;
        int graphFamily = 0;  // CFStatic::SetupSets
        // A page inside a host that owns the graph (the echo and reverb
        // pages) draws on the host's: the host sets it up and hands its
        // reports to the page of the set shown (Strips().OnGraphItem).
        // graphId, graph and graphFamily are then unused.
        controls::CFStatic* hostGraph = nullptr;
        CBandStripRow::Layout strips;
        int resetId = 0;
        QRect reset;
        BiText resetText{"EQ 重置", "EQ Reset"};
        int bypassId = 0;
        QRect bypass;
        const char* bypassText = "EQ Bypass";  // the same in both languages
        // The crossover groups, used when strips.crossover is set.
        CCrossoverGroup::Ids highPassIds{}, lowPassIds{};
        QPoint highPassAt, lowPassAt;
        BiText highPassTitle{"高通", "HPF"};
        BiText lowPassTitle{"低通", "LPF"};
    };

    // `firstBand` / `lastBand` as for CBandStripRow.
    CEqPart(QWidget* page, const Layout& layout, Binding binding, int* firstBand, int* lastBand);

    // Graph, strips, crossover groups and bypass button from the image, the
    // graph on the current channel.
    void Load();
    // The channel changed: the strips re-bind on it (highlight cleared).
    void SwitchChannel(EqChannel channel);
    // The EQ reset button: every band of the current channel to its start
    // values, the strips re-assigned, the graph redrawn.
    void ResetEq();
    void UpdateTexts();
    // The high-pass and low-pass groups' controls.
    void SetCrossoverEnabled(bool enabled);

    controls::CFStatic& Graph() { return *m_graph; }
    CBandStripRow& Strips() { return *m_strips; }
    CCrossoverGroup& HighPass() { return *m_highPass; }
    CCrossoverGroup& LowPass() { return *m_lowPass; }
    controls::CBitButton& ResetButton() { return *m_reset; }
    controls::CBitButton& BypassButton() { return *m_bypass->Button(); }
    // The current channel's curve set.
    CKTVEQ& CurrentSet() const;

private:
    Binding m_binding;
    controls::CFStatic* m_graph;
    CBandStripRow* m_strips = nullptr;
    controls::CBitButton* m_reset;
    CFlagButton* m_bypass;
    CCrossoverGroup* m_highPass = nullptr;
    CCrossoverGroup* m_lowPass = nullptr;
    BiText m_resetText;
};

// One band of a dynamic EQ as a column: the band itself (kind, frequency,
// gain edit with its vertical slider, Q) as a dynamic-EQ strip on section
// `band` of the shown set, with the row labels left of it, and the band's
// dynamics (threshold, attack, release, ratio) as value rows right of it.
// The strip redraws the graph with its band highlighted after every edit.
class CDynEqColumn : public QObject {
public:
    struct Ids {
        std::array<int, 4> rowLabels;  // type, gain, frequency, Q
        std::array<CValueRow::Ids, 4> dynamics;
    };
    CDynEqColumn(QWidget* page, controls::CFStatic* graph, int band, const Ids& ids, QPoint topLeft,
                 const std::array<BiText, 4>& dynamicsCaptions, EqChannel shown, std::function<DynEqBand&()> record);

    // The band and the dynamics from the record.
    void Load();
    // The band's controls from the record (after a marker drag).
    void LoadBand();
    // The shown set changed (16 or 17): the strip re-binds on it.
    void SwitchChannel(EqChannel set);
    void UpdateTexts();

    controls::CEQDlg& Strip() { return *m_strip; }
    CValueColumn& Dynamics() { return *m_dynamics; }

    // Width of a column: labels, strip, value rows.
    static constexpr int kWidth = 340;

private:
    controls::CEQDlg* m_strip;
    std::array<QLabel*, 4> m_rowLabels{};
    CValueColumn* m_dynamics;
};

}  // namespace t6::pages
