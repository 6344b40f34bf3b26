// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/Mic_Dlg.h"

namespace t6::pages {

namespace {

constexpr int kMicDialogId = 145;
constexpr int kGraphId = 1295;
constexpr int kBandScrollId = 3000;
constexpr int kSyncId = 1064, kLeftId = 1065, kRightId = 1066, kResetId = 1067, kBypassId = 1068;
constexpr int kGraphFamilyMic = 2;
constexpr int kMicBands = 20;
constexpr int kShownStrips = 10;

// As the music page: the strips and the graph on the left, the buttons and
// the channel's other controls on the right.
using layout::ButtonSlot;
using layout::kButtonPitch;
using layout::kButtonsAt;
using layout::kColumnPitch;
using layout::kRight;
const QPoint kLevelAt(kRight, 40);
const QRect kFeedbackCaptionRect(kRight + kColumnPitch, 40, 120, 16);
const QRect kFeedbackListRect(kRight + kColumnPitch, 57, 96, 22);
constexpr int kCrossoverTop = 88;
constexpr int kDynamicsTop = 152;
constexpr int kExcitersTop = 336;

constexpr BiText kTitle{"话筒", "Mic"};
constexpr BiText kLevelText{"话筒电平", "Mic Level"};
constexpr BiText kFeedbackText{"啸叫抑制", "Feedback"};
constexpr BiText kLeftText{"话筒1", "Mic 1"};
constexpr BiText kRightText{"话筒2", "Mic 2"};

// Level: code * 0.5 - 10.0 dB.

const CDynamicsGroup::Ids kDynamicsIds{
    3047, {{{3048, 3004, 3049}, {3050, 3005, 3051}, {3052, 3006, 3053}}},
    3054, {{{3055, 3007, 3056}, {3057, 3008, 3058}, {3059, 3009, 3060}, {3061, 3010, 3062}}},
};
constexpr CDynamicsGroup::Texts kDynamicsTexts = CDynamicsGroup::StandardTexts({"压限器", "Limit"});
const CExciterGroup::Ids kBassIds{3063, 3064, 3012, 1022, 3066, 3023, 3067, 3020};
const CExciterGroup::Ids kTrebleIds{3068, 3069, 3011, 1023, 3071, 3022, 3072, 3021};

CEqPart::Layout EqLayout() {
    CEqPart::Layout eq;
    eq.graphId = kGraphId;
    eq.graph = layout::kEqGraph;
    eq.graphFamily = kGraphFamilyMic;
    eq.strips.stripCount = kShownStrips;
    eq.strips.bandCount = kMicBands;
    eq.strips.scrollBar = layout::kBandScroll;
    eq.strips.scrollBarId = kBandScrollId;
    eq.strips.rowLabelIds = {1394, 1395, 1396, 1397};
    eq.resetId = kResetId;
    eq.reset = ButtonSlot(3);
    eq.bypassId = kBypassId;
    eq.bypass = ButtonSlot(4);
    eq.highPassIds = {3041, 3025, 3031, 3001};
    eq.highPassAt = {kRight, kCrossoverTop};
    eq.lowPassIds = {3043, 3024, 3030, 3002};
    eq.lowPassAt = {kRight, kCrossoverTop + CCrossoverGroup::kHeight};
    return eq;
}

ViewState& View() { return TheModel().view; }
ParamImage& Image() { return TheModel().image; }

}  // namespace

CMic_Dlg::CMic_Dlg(QWidget* parent) : CPageDlg(parent, kMicDialogId, kTitle) {
    SetTitleShown(false);  // the strips' numbers and row labels start at the top-left

    m_eq = std::make_unique<CEqPart>(
        this, EqLayout(),
        CEqPart::Binding{[this] { return &Current() == &Image().micRight ? kEqMicR : kEqMicL; },
                         [this]() -> std::uint8_t& { return Current().eqBypass; }},
        &View().micFirstBand, &View().micLastBand);

    CChannelPair::Config pair{[]() -> std::uint8_t& { return Image().micLink; }, &View().micEqChannel, kEqMicL,
                              kEqMicR, [] { UnlinkMic(); }};
    m_channels = std::make_unique<CChannelPair>(this, CChannelPair::Ids{kSyncId, kLeftId, kRightId}, kButtonsAt,
                                                kButtonPitch, pair, [this](EqChannel channel) {
                                                    m_eq->SwitchChannel(channel);
                                                    UpdateFromImage();
                                                });

    m_level = new CValueRow(this, {3044, 3003, 3045}, kLevelAt, FormOf("micLeft.level"),
                            ByteField([this]() -> std::uint8_t& { return Current().level; }));
    m_feedbackCaption = MakeCaption(this, 3046, kFeedbackCaptionRect);
    m_feedback = new CCodeList(this, 1053, kFeedbackListRect, kFeedbackNames,
                               ByteField([this]() -> std::uint8_t& { return Current().feedback; }));

    // Unlike the music page, the dynamics are the shown channel's own.
    m_dynamics = new CDynamicsGroup(
        this, kDynamicsIds, {kRight, kDynamicsTop}, kColumnPitch, kDynamicsTexts,
        [this]() -> NoiseGateRecord& { return Current().noiseGate; },
        [this]() -> CompressorRecord& { return Current().compressor; });

    m_exciters = new CExciterPair(this, kBassIds, kTrebleIds, {kRight, kExcitersTop}, kColumnPitch,
                                  [this]() -> ExciterRecord& { return Current().bassExciter; },
                                  [this]() -> ExciterRecord& { return Current().trebleExciter; });
    UpdateTexts();
}

CMic_Dlg::~CMic_Dlg() = default;

MicChannel& CMic_Dlg::Current() {
    return Image().micLink == 0 && View().micEqChannel == kEqMicR ? Image().micRight : Image().micLeft;
}

void CMic_Dlg::LoadFromImage() {
    if (m_channels->FollowLink()) m_eq->SwitchChannel(View().micEqChannel);
    m_channels->Load();
    m_level->Load();
    m_feedback->Load();
    m_dynamics->Load();
    m_exciters->Load();
    m_eq->Load();
}

void CMic_Dlg::SelectMicChannel(int channel) { m_channels->Select(channel); }

void CMic_Dlg::UpdateTexts() {
    CPageDlg::UpdateTexts();
    m_level->SetCaption(Pick(kLevelText));
    m_feedbackCaption->SetText(Pick(kFeedbackText));
    m_channels->UpdateTexts(kLeftText, kRightText);
    m_dynamics->UpdateTexts();
    m_exciters->UpdateTexts(FullMode());
    m_eq->UpdateTexts();
}

void CMic_Dlg::UpdateEnables() {
    const bool full = FullMode();
    m_channels->Sync()->setEnabled(full);
    for (int i : {1, 2}) m_dynamics->Gate(i).SetEnabled(full);
    for (int i = 0; i < 4; ++i) m_dynamics->Compressor(i).SetEnabled(full);
    // The exciter frequency sliders stay enabled in easy mode: a drag still
    // moves the disabled edit and stores.
    m_exciters->SetFullMode(full, false);
    CPageDlg::UpdateEnables();
}

}  // namespace t6::pages
