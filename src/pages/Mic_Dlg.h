// The microphone page (tab 2): the two microphone channels.
#pragma once

#include "pages/PageDlg.h"

namespace t6::pages {

class CMic_Dlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CMic_Dlg(QWidget* parent = nullptr);
};

}  // namespace t6::pages
