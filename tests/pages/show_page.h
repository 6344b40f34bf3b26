// SPDX-License-Identifier: GPL-3.0-or-later
// A page shown as the main window shows it, for the page tests and the
// picture tools.
#pragma once

#include "pages/PageDlg.h"

namespace t6::test {

// At the size of the window's page area; texts, enables, then the load.
inline void ShowPage(pages::CPageDlg& page) {
    page.resize(1125, 532);
    page.UpdateTexts();
    page.UpdateEnables();
    page.UpdateFromImage();
    page.show();
}

}  // namespace t6::test
