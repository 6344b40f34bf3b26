// The music page (tab 0): the music input's equaliser, dynamic settings and links.
#pragma once

#include "pages/PageDlg.h"

namespace t6::pages {

class CMusicDlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CMusicDlg(QWidget* parent = nullptr);
};

}  // namespace t6::pages
