// SPDX-License-Identifier: GPL-3.0-or-later
// The music page (tab 0): the two music input channels' 15-band equaliser
// with its crossover, the main music high-pass, the exciters, the music
// noise gate and compressor (always the left channel's records) and the
// music key. The page only writes the image, the system record and the
// bound filter sections; the change detector sends.
#pragma once

#include <memory>

#include "controls/BitButton.h"
#include "controls/CFStatic.h"
#include "pages/EqSection.h"
#include "pages/PageDlg.h"
#include "pages/PageParts.h"

namespace t6::pages {

class CMusicDlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CMusicDlg(QWidget* parent = nullptr);
    ~CMusicDlg() override;

    void UpdateTexts() override;
    void UpdateEnables() override;

    // SelectMusicChannel: 0 left, 1 right, -1 after musicLink changed.
    void SelectMusicChannel(int channel);

    // --- parts, for the window's tests ---
    CEqPart& Eq() { return *m_eq; }
    controls::CFStatic& Graph() { return m_eq->Graph(); }
    CBandStripRow& Strips() { return m_eq->Strips(); }
    CChannelPair& Channels() { return *m_channels; }
    CCrossoverGroup& HighPass() { return m_eq->HighPass(); }
    CCrossoverGroup& LowPass() { return m_eq->LowPass(); }
    CDynamicsGroup& Dynamics() { return *m_dynamics; }
    CExciterGroup& BassExciter() { return m_exciters->Bass(); }
    CExciterGroup& TrebleExciter() { return m_exciters->Treble(); }
    CValueRow& Key() { return *m_key; }
    controls::CBitButton& ResetButton() { return m_eq->ResetButton(); }
    controls::CBitButton& BypassButton() { return m_eq->BypassButton(); }
    // The channel every channel control reads and writes.
    MusicChannel& Current();

protected:
    void LoadFromImage() override;

private:
    std::unique_ptr<CEqPart> m_eq;
    std::unique_ptr<CChannelPair> m_channels;
    CValueRow* m_key;
    CCrossoverGroup* m_mainHighPass;
    CDynamicsGroup* m_dynamics;
    CExciterPair* m_exciters;
};

}  // namespace t6::pages
