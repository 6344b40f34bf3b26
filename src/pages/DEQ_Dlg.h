// SPDX-License-Identifier: GPL-3.0-or-later
// The dynamic EQ page (tab 1): the three dynamic bands of each music
// channel, one column each, over the graph of the shown channel's dynamic
// set. It shares musicLink with the music page. The easy mode disables the
// whole page.
#pragma once

#include <array>

#include "controls/BitButton.h"
#include "controls/CFStatic.h"
#include "pages/EqSection.h"
#include "pages/PageDlg.h"
#include "pages/PagePart.h"
#include "pages/PageParts.h"

namespace t6::pages {

class CDEQ_Dlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CDEQ_Dlg(QWidget* parent = nullptr);

    // SelectDeqChannel: 16 left, 17 right, -1 after musicLink changed.
    void SelectDeqChannel(int channel);

    // --- parts, for the tests ---
    controls::CFStatic& Graph() { return *m_graph; }
    CChannelPair& Channels() { return *m_channels; }
    CDynEqColumn& Column(int band) { return *m_columns[std::size_t(band)]; }
    controls::CBitButton& ResetButton() { return *m_reset; }
    controls::CBitButton& BypassButton() { return *m_bypass; }
    // The channel whose bands every column reads and writes.
    MusicChannel& Current();

    static constexpr int kBands = 3;

private:
    EqChannel CurrentSet();
    void ResetEq();

    controls::CFStatic* m_graph;
    CChannelPair* m_channels;
    std::array<CDynEqColumn*, kBands> m_columns{};
    controls::CBitButton* m_reset;
    controls::CBitButton* m_bypass;
};

}  // namespace t6::pages
