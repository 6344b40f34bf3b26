// The dynamic EQ page (tab 1): the dynamic bands of the music channels. The
// easy mode disables the whole page.
#pragma once

#include "pages/PageDlg.h"

namespace t6::pages {

class CDEQ_Dlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CDEQ_Dlg(QWidget* parent = nullptr);

    void UpdateEnables() override;
};

}  // namespace t6::pages
