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
    controls::CFStatic& Graph() { return m_graph; }
    CBandStripRow& Strips() { return *m_strips; }
    CChannelPair& Channels() { return *m_channels; }
    CCrossoverGroup& MainHighPass() { return *m_mainHighPass; }
    CCrossoverGroup& HighPass() { return *m_highPass; }
    CCrossoverGroup& LowPass() { return *m_lowPass; }
    CDynamicsGroup& Dynamics() { return *m_dynamics; }
    CExciterGroup& BassExciter() { return *m_bass; }
    CExciterGroup& TrebleExciter() { return *m_treble; }
    CValueRow& Key() { return *m_key; }
    controls::CBitButton& ResetButton() { return *m_reset; }
    controls::CBitButton& BypassButton() { return *m_bypass->Button(); }
    // The channel every channel control reads and writes.
    MusicChannel& Current();

protected:
    void LoadFromImage() override;
    // Enter and Escape park the focus on the page, so that an edit in
    // progress commits; Tab moves nowhere.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    CKTVEQ& CurrentSet();
    void OnGraphNotify(int setIndex, int item);
    void ResetEq();

    controls::CFStatic m_graph;
    std::unique_ptr<CBandStripRow> m_strips;
    std::unique_ptr<CChannelPair> m_channels;
    controls::CBitButton* m_reset;
    CFlagButton* m_bypass;
    CValueRow* m_key;
    CCrossoverGroup* m_mainHighPass;
    CCrossoverGroup* m_highPass;
    CCrossoverGroup* m_lowPass;
    CDynamicsGroup* m_dynamics;
    CExciterGroup* m_bass;
    CExciterGroup* m_treble;
};

}  // namespace t6::pages
