#include "pages/Effect_Dlg.h"

namespace t6::pages {

CEffect_Dlg::CEffect_Dlg(QWidget* parent) : CPageDlg(parent, 146, {"效果", "Effect"}) {}

}  // namespace t6::pages
