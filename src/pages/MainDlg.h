// SPDX-License-Identifier: GPL-3.0-or-later
// The output page, shared by the five output tabs (4 Main, 5 Center, 6 SUB,
// 7 Rear, 8 Surround): the mix of the five sources into an output channel,
// its 10-band equaliser with high-pass and low-pass, the group limiter, the
// mutes and delays, and the output mode (Auto, Sing, Disco, Decode), which
// chooses the output set everything else edits.
//
// Every record is looked up in the effective output set at the moment it is
// read or written: no control keeps a pointer into a set, so a mode change,
// a recalled mode or a received image can never leave a control editing a
// set that is no longer shown.
#pragma once

#include <QString>

#include <array>
#include <string>

#include "controls/BitButton.h"
#include "controls/CFStatic.h"
#include "controls/Edit_Static.h"
#include "pages/EqSection.h"
#include "pages/PageDlg.h"
#include "pages/PageParts.h"

namespace t6::pages {

enum class OutputGroup { Main = 0, Center = 1, Sub = 2, Rear = 3, Surround = 4 };

// The group of tab 4..8; tabs outside that range keep the Main group.
OutputGroup OutputGroupOfTab(int tab);

// The texts that change with the tab. Single tabs leave the pair controls'
// texts empty: those controls are hidden and keep what they showed.
struct OutputTabTexts {
    BiText leftButton, rightButton;
    BiText leftMute, rightMute;
    BiText limiter;
    BiText leftDelay, rightDelay;
};

// One output tab: which channels of the output set it edits and where its
// pair's link flag and shown channel live.
struct OutputTab {
    OutputGroup group;
    int left;                        // OutputChannelIndex of the left (or the single) channel
    int right;                       // the right channel; -1 on single tabs
    std::uint8_t ParamImage::*link;  // the pair's link flag; null on single tabs
    int ViewState::*shown;           // the EqChannel shown (8, 9, 12, ...); null on single tabs
    OutputTabTexts texts;

    bool IsPair() const { return right >= 0; }
};

const OutputTab& OutputTabOf(OutputGroup group);

// The channel (0..7) that mix, equaliser, crossovers and EQ bypass edit:
// the single channel, the left one while the pair is linked, else the one
// the tab's view variable names.
int CurrentOutputChannel(const OutputTab& tab, const ParamImage& image, const ViewState& view);
// A channel of the output set that EffectiveOutputSet names now.
OutputChannel& EffectiveOutputChannel(int channel);

// outputMode names a set (1..3): the page takes edits. Auto and a byte above
// Decode (from a file or a unit) lock it, except the mode buttons.
bool OutputModeEditable(int outputMode);
// The one enable rule of every control but the mode buttons.
bool OutputControlEnabled(int outputMode, bool fullMode, bool fullOnly);

// A delay code (0.1 ms steps) as its two labels show it: "150.0ms" and the
// distance sound travels in that time, "51.000m".
std::string DelayText(int code);
std::string DelayDistanceText(int code);

// A delay: caption, slider (0..1500), the time label and the distance label.
class CDelayRow : public QObject {
public:
    struct Ids {
        int caption, slider, value, distance;
    };
    CDelayRow(QWidget* page, Ids ids, QPoint topLeft, std::function<U16le&()> delay);

    void Load();
    void SetCaption(const QString& text) { m_row->SetCaption(text); }
    void SetEnabled(bool enabled);
    void SetVisible(bool visible);

    CValueRow& Row() { return *m_row; }
    controls::CEdit_Static* Distance() const { return m_distance; }

private:
    CValueRow* m_row;
    controls::CEdit_Static* m_distance;
    Field m_field;
};

class CMainDlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CMainDlg(QWidget* parent = nullptr);

    // Takes the output group from ViewState::currentPage: shows or hides the
    // pair controls and points the graph and the strips at the tab's channel.
    void ShowOutputTab();
    OutputGroup Group() const { return m_group; }
    const OutputTab& Tab() const { return OutputTabOf(m_group); }

    // The records the controls edit, in the effective set.
    OutputChannel& Current();
    // The limiter, the left mute and the left delay: the left channel on
    // pair tabs (a group's limiter goes to the unit from its first channel).
    OutputChannel& Left();
    // Pair tabs only.
    OutputChannel& Right();
    EqChannel CurrentEqChannel() const;

    // --- parts, for tests ---
    CEqPart& Eq() { return *m_eq; }
    controls::CFStatic& Graph() { return m_eq->Graph(); }
    CBandStripRow& Strips() { return m_eq->Strips(); }
    CChannelPair& Channels() { return *m_channels; }
    CChoiceButtons& Modes() { return *m_modes; }
    CValueRow& Mix(int source) { return *m_mix[std::size_t(source)]; }
    controls::CBitButton& MixMute(int source) { return *m_mixMutes[std::size_t(source)]->Button(); }
    CDelayRow& RightDelay() { return *m_rightDelay; }

protected:
    void LoadFromImage() override;

private:
    void ConfigurePair();
    // A part shown only on the tabs `onTab` holds for (PairTab: Main, Rear
    // and Surround).
    PagePart OnTabs(PagePart part, bool (*onTab)(const OutputTab& tab));

    OutputGroup m_group = OutputGroup::Main;
    OutputGroup m_lastPair = OutputGroup::Main;
    CEqPart* m_eq;
    CChannelPair* m_channels;
    CChoiceButtons* m_modes;
    std::array<CValueRow*, kMixSourceCount> m_mix{};
    std::array<CFlagButton*, kMixSourceCount> m_mixMutes{};
    CDelayRow* m_rightDelay;
};

}  // namespace t6::pages
