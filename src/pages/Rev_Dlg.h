// SPDX-License-Identifier: GPL-3.0-or-later
// The reverb page inside the effect host: the reverb record, its strips on
// the host's graph.
#pragma once

#include "controls/CFStatic.h"
#include "pages/EffectHead.h"
#include "pages/PageDlg.h"
#include "pages/PageParts.h"

namespace t6::pages {

class CRev_Dlg : public CPageDlg {
    Q_OBJECT

public:
    CRev_Dlg(QWidget* host, controls::CFStatic* graph);

    // The host's graph reported item k of the reverb's set.
    void OnGraphItem(int item) { m_head->OnGraphItem(item); }

    // --- parts, for the host's tests ---
    CEffectHead& Head() { return *m_head; }
    CValueRow& PreDelay() { return m_rows->At(0); }
    CValueRow& ReverbTime() { return m_rows->At(1); }

private:
    CEffectHead* m_head;
    CValueColumn* m_rows;
};

}  // namespace t6::pages
