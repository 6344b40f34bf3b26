// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/Effect_Dlg.h"

#include "pages/EqSection.h"
#include "pages/PagePart.h"

namespace t6::pages {

namespace {

// Hosts the echo and reverb pages beside one graph and keeps all three on the same equaliser. The
// shared state is effectEqChannel in the view: a selector press writes it, re-binds the echo page
// if needed, switches the graph's set and reloads. Touches on the graph travel the other way, to
// the page whose set was touched.
constexpr int kEffectDialogId = 146;
constexpr int kGraphId = 1297;
constexpr int kGraphFamilyEffects = 3;

constexpr std::array<CChoiceButtons::Choice, 3> kSelectors{{
    {1064, kEqEchoA, {"回声A", "EchoA"}},
    {1065, kEqEchoB, {"回声B", "EchoB"}},
    {1066, kEqReverb, {"混响", "Reverb"}},
}};
const QRect kFirstSelector(8, 8, 84, 28);
const QPoint kSelectorStep(0, 34);
// The sub-pages sit right of the selectors and over the graph's row; the
// graph stays on top of them.
const QPoint kSubPageAt(100, 0);
const QRect kGraphRect(5, 244, 645, 282);

ViewState& View() { return TheModel().view; }

}  // namespace

CEffect_Dlg::CEffect_Dlg(QWidget* parent)
    : CPageDlg(parent, kEffectDialogId, {"效果", "Effect"}), m_graph(new controls::CFStatic(this, kGraphId)) {
    SetTitleShown(false);

    TagControl(m_graph, kGraphId);
    m_graph->setGeometry(kGraphRect);
    SetUpGraph(*m_graph, kGraphFamilyEffects, View().effectEqChannel);
    connect(m_graph, &controls::CFStatic::sectionTouched, this, &CEffect_Dlg::OnSectionTouched);

    m_selectors = new CChoiceButtons(
        this, kSelectors, kFirstSelector, kSelectorStep,
        {[] { return View().effectEqChannel; }, [](int channel) { View().effectEqChannel = channel; }},
        [this](int channel) {
            // The echo page serves two channels, so it must be bound to the right one before
            // UpdateFromImage reloads it.
            if (channel != kEqReverb) m_echo->ShowEcho(channel);
            m_graph->SelectSet(channel);
            UpdateFromImage();
        },
        SkinSelectorButton);

    m_echo = new CEcho_Dlg(this, m_graph);
    m_reverb = new CRev_Dlg(this, m_graph);
    // InnerPages reads both page pointers, so this loop has to follow their creation.
    for (CPageDlg* page : InnerPages()) {
        page->move(kSubPageAt);
        page->hide();
    }
    // Siblings created later stack higher, so without this the inner pages would cover the graph.
    m_graph->raise();

    // The page of the selector pressed shows and reloads; then the selectors
    // and the graph.
    const auto reverb = [] { return View().effectEqChannel == kEqReverb; };
    // The two conditions are opposites, so one page shows at a time; a channel other than reverb
    // selects the echo page.
    AddPart(InnerPagePart(*m_echo, [reverb] { return !reverb(); }));
    AddPart(InnerPagePart(*m_reverb, reverb));
    AddPart({[this] { m_selectors->Load(); }, [this] { m_selectors->UpdateTexts(); }});
    AddPart({[this] { m_graph->Redraw(-1); }});
    UpdateTexts();
}

void CEffect_Dlg::resizeEvent(QResizeEvent* event) {
    CPageDlg::resizeEvent(event);
    for (CPageDlg* page : InnerPages()) page->resize(size() - QSize(kSubPageAt.x(), kSubPageAt.y()));
}

// Touches from a set that belongs to neither page are ignored.
void CEffect_Dlg::OnSectionTouched(int setIndex, int item) {
    if (setIndex == kEqEchoA || setIndex == kEqEchoB)
        m_echo->OnGraphItem(item);
    else if (setIndex == kEqReverb)
        m_reverb->OnGraphItem(item);
}

}  // namespace t6::pages
