#include "pages/DEQ_Dlg.h"

#include "model/model.h"

namespace t6::pages {

CDEQ_Dlg::CDEQ_Dlg(QWidget* parent) : CPageDlg(parent, 144, {"动态均衡", "DEQ"}) {}

void CDEQ_Dlg::UpdateEnables() {
    setEnabled(TheModel().fullMode == 1);
    CPageDlg::UpdateEnables();
}

}  // namespace t6::pages
