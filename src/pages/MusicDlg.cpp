#include "pages/MusicDlg.h"

namespace t6::pages {

CMusicDlg::CMusicDlg(QWidget* parent) : CPageDlg(parent, 135, {"音乐", "Music"}) {}

}  // namespace t6::pages
