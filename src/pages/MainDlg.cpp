#include "pages/MainDlg.h"

#include <array>

#include "model/model.h"

namespace t6::pages {

namespace {

constexpr int kFirstOutputTab = kTabMain;
constexpr std::array<BiText, 5> kGroupTitles{{
    {"主输出", "Main"},
    {"中置", "Center"},
    {"超低音", "SUB"},
    {"后置", "Rear"},
    {"环绕", "Surround"},
}};

}  // namespace

OutputGroup OutputGroupOfTab(int tab) {
    const int group = tab - kFirstOutputTab;
    if (group < 0 || group >= int(kGroupTitles.size())) return OutputGroup::Main;
    return OutputGroup(group);
}

CMainDlg::CMainDlg(QWidget* parent) : CPageDlg(parent, 149, kGroupTitles[0]) {}

void CMainDlg::ShowOutputTab() {
    m_group = OutputGroupOfTab(TheModel().view.currentPage);
    SetTitle(kGroupTitles[std::size_t(m_group)]);
}

}  // namespace t6::pages
