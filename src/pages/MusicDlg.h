// SPDX-License-Identifier: GPL-3.0-or-later
// The music page (tab 0): a stereo EQ page of the two music input channels
// (15 bands), with the music key and the main music high-pass of its own;
// its noise gate and compressor are always the left channel's records.
#pragma once

#include <functional>

#include "pages/PageDlg.h"
#include "pages/PageParts.h"
#include "pages/StereoEqPage.h"

namespace t6::pages {

// The music page's own parts, between the channel buttons and the dynamics.
struct MusicOwnParts {
    MusicOwnParts(CPageDlg& page, const std::function<MusicChannel&()>& current);

    CValueRow* key;
    CCrossoverGroup* mainHighPass;
};

class CMusicDlg : public CStereoEqPage<MusicChannel, MusicOwnParts> {
    Q_OBJECT

public:
    explicit CMusicDlg(QWidget* parent = nullptr);

    // SelectMusicChannel: 0 left, 1 right, -1 after musicLink changed.
    void SelectMusicChannel(int channel) { Channels().Select(channel); }

    CValueRow& Key() { return *OwnParts().key; }
};

}  // namespace t6::pages
