// SPDX-License-Identifier: GPL-3.0-or-later
// The microphone page (tab 2): the two microphone channels' level, feedback
// suppression, 20-band equaliser with its crossover, noise gate, compressor
// and exciters, all of the channel shown. The page only writes the image and
// the bound filter sections; the change detector sends.
#pragma once

#include <memory>

#include "controls/BitButton.h"
#include "controls/CFStatic.h"
#include "pages/EqSection.h"
#include "pages/PageDlg.h"
#include "pages/PageParts.h"

namespace t6::pages {

class CMic_Dlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CMic_Dlg(QWidget* parent = nullptr);
    ~CMic_Dlg() override;

    void UpdateTexts() override;
    void UpdateEnables() override;

    // SelectMicChannel: 2 microphone 1, 3 microphone 2, -1 after micLink changed.
    void SelectMicChannel(int channel);

    // --- parts, for the tests ---
    CEqPart& Eq() { return *m_eq; }
    controls::CFStatic& Graph() { return m_eq->Graph(); }
    CBandStripRow& Strips() { return m_eq->Strips(); }
    CChannelPair& Channels() { return *m_channels; }
    CValueRow& Level() { return *m_level; }
    CCodeList& Feedback() { return *m_feedback; }
    CDynamicsGroup& Dynamics() { return *m_dynamics; }
    CExciterGroup& BassExciter() { return m_exciters->Bass(); }
    CExciterGroup& TrebleExciter() { return m_exciters->Treble(); }
    // The channel every control reads and writes.
    MicChannel& Current();

protected:
    void LoadFromImage() override;

private:
    std::unique_ptr<CEqPart> m_eq;
    std::unique_ptr<CChannelPair> m_channels;
    CValueRow* m_level;
    controls::CFontStatic* m_feedbackCaption;
    CCodeList* m_feedback;
    CDynamicsGroup* m_dynamics;
    CExciterPair* m_exciters;
};

}  // namespace t6::pages
