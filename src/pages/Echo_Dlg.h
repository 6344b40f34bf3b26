// SPDX-License-Identifier: GPL-3.0-or-later
// The echo page inside the effect host: one page for echo A and echo B,
// editing the record of the echo the host's selectors chose
// (ViewState::effectEqChannel 4 or 5). Its strips draw on the host's graph.
#pragma once

#include "controls/CFStatic.h"
#include "pages/EffectHead.h"
#include "pages/PageDlg.h"
#include "pages/PageParts.h"

namespace t6::pages {

class CEcho_Dlg : public CPageDlg {
    Q_OBJECT

public:
    CEcho_Dlg(QWidget* host, controls::CFStatic* graph);

    // The host's selector chose echo A or echo B: the highlight goes and the
    // strips re-bind on its equaliser, even when it is the one shown before
    // the reverb. The host reloads the page next.
    void ShowEcho(EqChannel channel);
    // The host's graph reported item k of echo A's or echo B's set.
    void OnGraphItem(int item) { m_head->OnGraphItem(item); }

    // The echo shown: kEqEchoA or kEqEchoB.
    EqChannel Channel() const { return m_channel; }
    EchoRecord& Current();

    // --- parts, for the host's tests ---
    CEffectHead& Head() { return *m_head; }
    CValueRow& PreDelay() { return m_left->At(0); }
    CValueRow& Delay() { return m_left->At(1); }
    CValueRow& Repeat() { return m_left->At(2); }
    CValueRow& RightPreDelay() { return m_right->At(0); }
    CValueRow& RightDelay() { return m_right->At(1); }

private:
    EqChannel m_channel = kEqEchoA;
    CEffectHead* m_head;
    CValueColumn* m_left;
    CValueColumn* m_right;
};

}  // namespace t6::pages
