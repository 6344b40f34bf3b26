// SPDX-License-Identifier: GPL-3.0-or-later
// The microphone page (tab 2): a stereo EQ page of the two microphone
// channels (20 bands), with the channel's level and feedback suppression of
// its own; everything edits the channel shown.
#pragma once

#include <functional>

#include "controls/FontStatic.h"
#include "pages/PageDlg.h"
#include "pages/PageParts.h"
#include "pages/StereoEqPage.h"

namespace t6::pages {

// The microphone page's own parts, between the channel buttons and the dynamics.
struct MicOwnParts {
    MicOwnParts(CPageDlg& page, const std::function<MicChannel&()>& current);

    CValueRow* level;
    controls::CFontStatic* feedbackCaption;
    CCodeList* feedback;
};

class CMic_Dlg : public CStereoEqPage<MicChannel, MicOwnParts> {
    Q_OBJECT

public:
    explicit CMic_Dlg(QWidget* parent = nullptr);

    // SelectMicChannel: 2 microphone 1, 3 microphone 2, -1 after micLink changed.
    void SelectMicChannel(int channel) { Channels().Select(channel); }

    CValueRow& Level() { return *OwnParts().level; }
    CCodeList& Feedback() { return *OwnParts().feedback; }
};

}  // namespace t6::pages
