#include "pages/Mic_Dlg.h"

namespace t6::pages {

CMic_Dlg::CMic_Dlg(QWidget* parent) : CPageDlg(parent, 145, {"话筒", "Mic"}) {}

}  // namespace t6::pages
