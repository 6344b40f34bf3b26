// The output page, shared by the five output tabs (4 Main, 5 Center, 6 SUB,
// 7 Rear, 8 Surround): which output group it shows follows the current page.
#pragma once

#include "pages/PageDlg.h"

namespace t6::pages {

enum class OutputGroup { Main = 0, Center = 1, Sub = 2, Rear = 3, Surround = 4 };

// The group of tab 4..8; tabs outside that range keep the Main group.
OutputGroup OutputGroupOfTab(int tab);

class CMainDlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CMainDlg(QWidget* parent = nullptr);

    // Takes the output group from ViewState::currentPage.
    void ShowOutputTab();
    OutputGroup Group() const { return m_group; }

private:
    OutputGroup m_group = OutputGroup::Main;
};

}  // namespace t6::pages
