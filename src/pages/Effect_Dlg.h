// SPDX-License-Identifier: GPL-3.0-or-later
// The effect page (tab 3): three selectors (echo A, echo B, reverb) and the
// graph the effects share on the left, the echo page or the reverb page
// beside them. The graph's reports go to the page of the set it shows.
#pragma once

#include <array>

#include "controls/CFStatic.h"
#include "pages/Echo_Dlg.h"
#include "pages/PageDlg.h"
#include "pages/PageParts.h"
#include "pages/Rev_Dlg.h"

namespace t6::pages {

class CEffect_Dlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CEffect_Dlg(QWidget* parent = nullptr);

    // --- parts, for the window's tests ---
    controls::CFStatic& Graph() { return *m_graph; }
    CChoiceButtons& Selectors() { return *m_selectors; }
    CEcho_Dlg& EchoPage() { return *m_echo; }
    CRev_Dlg& ReverbPage() { return *m_reverb; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSectionTouched(int setIndex, int item);
    std::array<CPageDlg*, 2> InnerPages() const { return {m_echo, m_reverb}; }

    controls::CFStatic* m_graph;
    CChoiceButtons* m_selectors;
    CEcho_Dlg* m_echo;
    CRev_Dlg* m_reverb;
};

}  // namespace t6::pages
