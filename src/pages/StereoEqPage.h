// SPDX-License-Identifier: GPL-3.0-or-later
// The stereo EQ page: the page type of the music page (tab 0) and the
// microphone page (tab 2). Two linked channels (SYNC, left, right), one
// equaliser with its crossover on the graph, the channel's noise gate and
// compressor, its bass and treble exciters, and the page's own parts
// between the buttons and the dynamics. A page is a declaration
// (StereoEqDecl) and a struct of its own parts; the page writes only the
// image and the bound filter sections, the change detector sends.
#pragma once

#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "controls/BitButton.h"
#include "controls/CFStatic.h"
#include "model/model.h"
#include "pages/BiText.h"
#include "pages/EqSection.h"
#include "pages/PageDlg.h"
#include "pages/PagePart.h"
#include "pages/PageParts.h"

namespace t6::pages {

// The equaliser of a stereo EQ page: its graph and the graph's family of
// sets, its bands, the band scroll bar, the strips' row labels and the
// crossover rows (the low-pass under the high-pass).
struct StereoEqBands {
    int graphId;
    int graphFamily;
    int bandCount;
    int bandScrollId;
    std::array<int, 4> rowLabelIds;
    CCrossoverGroup::Ids highPassIds, lowPassIds;
    int highPassTop;
};

// What tells one stereo EQ page from the other. `Channel` is the record of
// one channel (MusicChannel, MicChannel).
template <typename Channel>
struct StereoEqDecl {
    int dialogId;
    BiText title;
    StereoEqBands eq;
    // The two channels: their records, their EqChannels, the link flag, the
    // view state's shown channel and first and last band, what unlinking
    // copies, the channel buttons' names.
    Channel ParamImage::*left;
    Channel ParamImage::*right;
    EqChannel leftEq, rightEq;
    std::uint8_t ParamImage::*link;
    int ViewState::*shownChannel;
    int ViewState::*firstBand;
    int ViewState::*lastBand;
    void (*unlink)();
    BiText leftText, rightText;
    // The noise gate and compressor; the music page's are the left
    // channel's whichever channel is shown.
    CDynamicsGroup::Ids dynamicsIds;
    CDynamicsGroup::Texts dynamicsTexts;
    int dynamicsTop;
    bool dynamicsOfLeft;
    // The exciters; where the frequency sliders stay enabled in easy mode
    // (the microphone page), a drag still moves the disabled edit.
    CExciterGroup::Ids bassIds, trebleIds;
    int excitersTop;
    bool exciterSliderFollowsMode;
};

// Where the two pages put what they share.
namespace stereo_eq {
inline constexpr int kSyncId = 1064, kLeftId = 1065, kRightId = 1066, kResetId = 1067, kBypassId = 1068;
inline constexpr int kShownStrips = 10;
CEqPart::Layout EqLayout(const StereoEqBands& bands);
}  // namespace stereo_eq

// `Own` is the page's own parts: built from (page, current channel) after
// the channel buttons, it adds them to the page itself.
template <typename Channel, typename Own>
class CStereoEqPage : public CPageDlg {
public:
    // Where a part finds its channel record.
    using ChannelRef = std::function<Channel&()>;

    CStereoEqPage(QWidget* parent, const StereoEqDecl<Channel>& decl)
        : CPageDlg(parent, decl.dialogId, decl.title), m_decl(decl) {
        SetTitleShown(false);  // the strips' numbers and row labels start at the top-left
        ViewState& view = TheModel().view;
        m_eq = new CEqPart(
            this, stereo_eq::EqLayout(decl.eq),
            CEqPart::Binding{[this] { return &Current() == &(Image().*m_decl.right) ? m_decl.rightEq : m_decl.leftEq; },
                             [this]() -> std::uint8_t& { return Current().eqBypass; }},
            &(view.*decl.firstBand), &(view.*decl.lastBand));

        const auto link = decl.link;
        CChannelPair::Config pair{[link]() -> std::uint8_t& { return Image().*link; }, &(view.*decl.shownChannel),
                                  decl.leftEq, decl.rightEq, decl.unlink};
        m_channels =
            new CChannelPair(this, CChannelPair::Ids{stereo_eq::kSyncId, stereo_eq::kLeftId, stereo_eq::kRightId},
                             layout::kButtonsAt, layout::kButtonPitch, pair, [this](EqChannel channel) {
                                 m_eq->SwitchChannel(channel);
                                 UpdateFromImage();
                             });
        AddPart(ChannelPart(*m_channels, decl.leftText, decl.rightText,
                            [this] { m_eq->SwitchChannel(TheModel().view.*m_decl.shownChannel); }));

        const ChannelRef current = [this]() -> Channel& { return Current(); };
        m_own.emplace(*this, current);

        const ChannelRef left = [this]() -> Channel& { return Image().*m_decl.left; };
        const ChannelRef dynamicsOf = decl.dynamicsOfLeft ? left : current;
        m_dynamics = new CDynamicsGroup(
            this, decl.dynamicsIds, {layout::kRight, decl.dynamicsTop}, layout::kColumnPitch, decl.dynamicsTexts,
            [dynamicsOf]() -> NoiseGateRecord& { return dynamicsOf().noiseGate; },
            [dynamicsOf]() -> CompressorRecord& { return dynamicsOf().compressor; });
        AddPart(DynamicsPart(*m_dynamics));

        m_exciters = new CExciterPair(
            this, decl.bassIds, decl.trebleIds, {layout::kRight, decl.excitersTop}, layout::kColumnPitch,
            [current]() -> ExciterRecord& { return current().bassExciter; },
            [current]() -> ExciterRecord& { return current().trebleExciter; });
        AddPart(ExciterPart(*m_exciters, decl.exciterSliderFollowsMode));
        // Last: the graph redraws once every other control shows the image.
        AddPart(EqPartOf(*m_eq));
        UpdateTexts();
    }

    // The channel every channel control reads and writes: the left one while
    // the pair is linked.
    Channel& Current() {
        ParamImage& image = Image();
        const bool right = image.*m_decl.link == 0 && TheModel().view.*m_decl.shownChannel == m_decl.rightEq;
        return right ? image.*m_decl.right : image.*m_decl.left;
    }

    // --- parts, for the window's tests ---
    CEqPart& Eq() { return *m_eq; }
    controls::CFStatic& Graph() { return m_eq->Graph(); }
    CBandStripRow& Strips() { return m_eq->Strips(); }
    CChannelPair& Channels() { return *m_channels; }
    CCrossoverGroup& HighPass() { return m_eq->HighPass(); }
    CCrossoverGroup& LowPass() { return m_eq->LowPass(); }
    controls::CBitButton& ResetButton() { return m_eq->ResetButton(); }
    controls::CBitButton& BypassButton() { return m_eq->BypassButton(); }
    CDynamicsGroup& Dynamics() { return *m_dynamics; }
    CExciterGroup& BassExciter() { return m_exciters->Bass(); }
    CExciterGroup& TrebleExciter() { return m_exciters->Treble(); }

protected:
    Own& OwnParts() { return *m_own; }

private:
    static ParamImage& Image() { return TheModel().image; }

    StereoEqDecl<Channel> m_decl;
    CEqPart* m_eq;  // children of the page
    CChannelPair* m_channels;
    std::optional<Own> m_own;
    CDynamicsGroup* m_dynamics;
    CExciterPair* m_exciters;
};

}  // namespace t6::pages
