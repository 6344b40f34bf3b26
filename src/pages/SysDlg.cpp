#include "pages/SysDlg.h"

namespace t6::pages {

CSysDlg::CSysDlg(QWidget* parent) : CPageDlg(parent, 164, {"系统", "System"}) {}

void CSysDlg::UpdateMeters(int pollCommand) {
    m_lastMeterPoll = pollCommand;
    update();
}

}  // namespace t6::pages
