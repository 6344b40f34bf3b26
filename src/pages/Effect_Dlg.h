// The effect page (tab 3): echo A, echo B and the reverb.
#pragma once

#include "pages/PageDlg.h"

namespace t6::pages {

class CEffect_Dlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CEffect_Dlg(QWidget* parent = nullptr);
};

}  // namespace t6::pages
