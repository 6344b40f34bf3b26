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
const QRect kGraphRect(5, 244, 645, 282);
const QRect kBandScrollRect(60, 218, 568, 22);
constexpr int kRight = 664;
constexpr int kColumnPitch = 232;
constexpr int kButtonPitch = 92;
const QPoint kButtonsAt(kRight, 6);
QRect ButtonSlot(int slot) { return QRect(kButtonsAt + QPoint(kButtonPitch * slot, 0), QSize(kButtonPitch - 6, 26)); }
const QPoint kLevelAt(kRight, 40);
const QRect kFeedbackCaptionRect(kRight + kColumnPitch, 40, 120, 16);
const QRect kFeedbackListRect(kRight + kColumnPitch, 57, 96, 22);
constexpr int kCrossoverTop = 88;
constexpr int kDynamicsTop = 152;
constexpr int kExcitersTop = 336;

constexpr BiText kTitle{"话筒", "Mic"};
constexpr BiText kLevelText{"话筒电平", "Mic Level"};
constexpr BiText kFeedbackText{"啸叫抑制", "Feedback"};
constexpr BiText kSyncText{"同步", "SYNC"};
constexpr BiText kLeftText{"话筒1", "Mic 1"};
constexpr BiText kRightText{"话筒2", "Mic 2"};

// Level: code * 0.5 - 10.0 dB.
const ValueFormat kLevelFormat{DisplayKind::Real, 0, 40, 1, 0, "dB", 0.5, 10.0};

const CDynamicsGroup::Ids kDynamicsIds{
    3047, {{{3048, 3004, 3049}, {3050, 3005, 3051}, {3052, 3006, 3053}}},
    3054, {{{3055, 3007, 3056}, {3057, 3008, 3058}, {3059, 3009, 3060}, {3061, 3010, 3062}}},
};
const CDynamicsGroup::Texts kDynamicsTexts{
    {"噪声门", "NoiseGate"},
    {{{"启动电平", "Threshold"}, {"启动时间", "Attack Time"}, {"释放时间", "Release Time"}}},
    {"压限器", "Limit"},
    {{{"压限启动电平", "Limit Level"},
      {"压限启动时间(Atk)", "Attack Time(Atk)"},
      {"压限释放时间", "Release Time"},
      {"压缩比例", "Ratio"}}},
};
const CExciterGroup::Ids kBassIds{3063, 3064, 3012, 1022, 3066, 3023, 3067, 3020};
const CExciterGroup::Ids kTrebleIds{3068, 3069, 3011, 1023, 3071, 3022, 3072, 3021};
const CExciterGroup::Texts kBassTexts{{"低音激励", "Low Exciter"}, {"低音激励等级", "Low Exciter"}};
const CExciterGroup::Texts kTrebleTexts{{"高音激励", "High Exciter"}, {"高音激励等级", "High Exciter"}};

CEqPart::Layout EqLayout() {
    CEqPart::Layout layout;
    layout.graphId = kGraphId;
    layout.graph = kGraphRect;
    layout.graphFamily = kGraphFamilyMic;
    layout.strips.stripCount = kShownStrips;
    layout.strips.bandCount = kMicBands;
    layout.strips.scrollBar = kBandScrollRect;
    layout.strips.scrollBarId = kBandScrollId;
    layout.strips.rowLabelIds = {1394, 1395, 1396, 1397};
    layout.resetId = kResetId;
    layout.reset = ButtonSlot(3);
    layout.bypassId = kBypassId;
    layout.bypass = ButtonSlot(4);
    layout.highPassIds = {3041, 3025, 3031, 3001};
    layout.highPassAt = {kRight, kCrossoverTop};
    layout.lowPassIds = {3043, 3024, 3030, 3002};
    layout.lowPassAt = {kRight, kCrossoverTop + CCrossoverGroup::kHeight};
    return layout;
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
                              kEqMicR, [] { LinkMic(true); }};
    m_channels = std::make_unique<CChannelPair>(this, CChannelPair::Ids{kSyncId, kLeftId, kRightId}, kButtonsAt,
                                                kButtonPitch, pair, [this](EqChannel channel) {
                                                    m_eq->SwitchChannel(channel);
                                                    UpdateFromImage();
                                                });

    m_level = new CValueRow(this, {3044, 3003, 3045}, kLevelAt, kLevelFormat,
                            ByteField([this]() -> std::uint8_t& { return Current().level; }));
    m_feedbackCaption = MakeCaption(this, 3046, kFeedbackCaptionRect);
    m_feedback = new CCodeList(this, 1053, kFeedbackListRect, kFeedbackNames,
                               ByteField([this]() -> std::uint8_t& { return Current().feedback; }));

    // Unlike the music page, the dynamics are the shown channel's own.
    m_dynamics = new CDynamicsGroup(
        this, kDynamicsIds, {kRight, kDynamicsTop}, kColumnPitch, kDynamicsTexts,
        [this]() -> NoiseGateRecord& { return Current().noiseGate; },
        [this]() -> CompressorRecord& { return Current().compressor; });

    m_bass = new CExciterGroup(this, kBassIds, {kRight, kExcitersTop}, kBassTexts,
                               [this]() -> ExciterRecord& { return Current().bassExciter; });
    m_treble = new CExciterGroup(this, kTrebleIds, {kRight + kColumnPitch, kExcitersTop}, kTrebleTexts,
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
    m_bass->Load();
    m_treble->Load();
    m_eq->Load();
}

void CMic_Dlg::SelectMicChannel(int channel) { m_channels->Select(channel); }

void CMic_Dlg::UpdateTexts() {
    CPageDlg::UpdateTexts();
    m_level->SetCaption(Pick(kLevelText));
    m_feedbackCaption->SetText(Pick(kFeedbackText));
    m_channels->Sync()->setText(Pick(kSyncText));
    m_channels->Left()->setText(Pick(kLeftText));
    m_channels->Right()->setText(Pick(kRightText));
    m_dynamics->UpdateTexts();
    m_bass->UpdateTexts(FullMode());
    m_treble->UpdateTexts(FullMode());
    m_eq->UpdateTexts();
}

void CMic_Dlg::UpdateEnables() {
    const bool full = FullMode();
    m_channels->Sync()->setEnabled(full);
    for (int i : {1, 2}) m_dynamics->Gate(i).SetEnabled(full);
    for (int i = 0; i < 4; ++i) m_dynamics->Compressor(i).SetEnabled(full);
    // The exciter frequency sliders stay enabled in easy mode: a drag still
    // moves the disabled edit and stores.
    m_bass->SetFullMode(full, false);
    m_treble->SetFullMode(full, false);
    CPageDlg::UpdateEnables();
}

}  // namespace t6::pages
