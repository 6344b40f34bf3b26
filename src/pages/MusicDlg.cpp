#include "pages/MusicDlg.h"


namespace t6::pages {

namespace {

constexpr int kMusicDialogId = 135;
constexpr int kGraphId = 1292;
constexpr int kBandScrollId = 1029;
constexpr int kSyncId = 1064, kLeftId = 1065, kRightId = 1066, kResetId = 1067, kBypassId = 1068;
constexpr int kGraphFamilyMusic = 0;
constexpr int kMusicBands = 15;
constexpr int kShownStrips = 10;

// Left: the strips above the graph (plot 600 x 252 pixels). Right: the
// buttons, the key, the crossover rows, the dynamics columns, the exciters.
const QRect kGraphRect(5, 244, 645, 282);
const QRect kBandScrollRect(60, 218, 568, 22);
constexpr int kRight = 664;
constexpr int kButtonPitch = 92;
const QPoint kButtonsAt(kRight, 6);
QRect ButtonSlot(int slot) { return QRect(kButtonsAt + QPoint(kButtonPitch * slot, 0), QSize(kButtonPitch - 6, 26)); }
const QPoint kKeyAt(kRight, 40);
constexpr int kCrossoverTop = 86;
constexpr int kDynamicsTop = 178;
constexpr int kColumnPitch = 232;
constexpr int kExcitersTop = 366;

constexpr BiText kTitle{"音乐", "Music"};
constexpr BiText kKeyText{"音乐变调", "Key Control"};
constexpr BiText kSyncText{"同步", "SYNC"};
constexpr BiText kLeftText{"音乐左", "Music Left"};
constexpr BiText kRightText{"音乐右", "Music Right"};

const CDynamicsGroup::Ids kDynamicsIds{
    1044, {{{1045, 1047, 1046}, {1048, 1050, 1049}, {1051, 1080, 1052}}},
    1032, {{{1033, 1038, 1037}, {1034, 1081, 1039}, {1035, 1041, 1040}, {1036, 1042, 1043}}},
};
const CDynamicsGroup::Texts kDynamicsTexts{
    {"噪声门", "NoiseGate"},
    {{{"启动电平", "Threshold"}, {"启动时间", "Attack Time"}, {"释放时间", "Release Time"}}},
    {"音乐压限器", "Music Limit"},
    {{{"压限启动电平", "Limit Level"},
      {"压限启动时间(Atk)", "Attack Time(Atk)"},
      {"压限释放时间", "Release Time"},
      {"压缩比例", "Ratio"}}},
};
const CExciterGroup::Ids kBassIds{1082, 1056, 1084, 1293, 1058, 1025, 1059, 1030};
const CExciterGroup::Ids kTrebleIds{1083, 1062, 1085, 1294, 1061, 1026, 1060, 1031};
const CExciterGroup::Texts kBassTexts{{"低音激励", "Low Exciter"}, {"低音激励等级", "Low Exciter"}};
const CExciterGroup::Texts kTrebleTexts{{"高音激励", "High Exciter"}, {"高音激励等级", "High Exciter"}};

CEqPart::Layout EqLayout() {
    CEqPart::Layout layout;
    layout.graphId = kGraphId;
    layout.graph = kGraphRect;
    layout.graphFamily = kGraphFamilyMusic;
    layout.strips.stripCount = kShownStrips;
    layout.strips.bandCount = kMusicBands;
    layout.strips.scrollBar = kBandScrollRect;
    layout.strips.scrollBarId = kBandScrollId;
    layout.strips.rowLabelIds = {1390, 1391, 1392, 1393};
    layout.resetId = kResetId;
    layout.reset = ButtonSlot(3);
    layout.bypassId = kBypassId;
    layout.bypass = ButtonSlot(4);
    layout.highPassIds = {1074, 1053, 1023, 1076};
    layout.highPassAt = {kRight, kCrossoverTop + CCrossoverGroup::kHeight};
    layout.lowPassIds = {1077, 1054, 1024, 1079};
    layout.lowPassAt = {kRight, kCrossoverTop + 2 * CCrossoverGroup::kHeight};
    return layout;
}

ViewState& View() { return TheModel().view; }
ParamImage& Image() { return TheModel().image; }

}  // namespace

CMusicDlg::CMusicDlg(QWidget* parent) : CPageDlg(parent, kMusicDialogId, kTitle) {
    SetTitleShown(false);  // the strips' numbers and row labels start at the top-left

    m_eq = std::make_unique<CEqPart>(
        this, EqLayout(),
        CEqPart::Binding{[this] { return &Current() == &Image().musicRight ? kEqMusicR : kEqMusicL; },
                         [this]() -> std::uint8_t& { return Current().eqBypass; }},
        &View().musicFirstBand, &View().musicLastBand);

    CChannelPair::Config pair{[]() -> std::uint8_t& { return Image().musicLink; }, &View().musicEqChannel,
                              kEqMusicL, kEqMusicR, [] { LinkMusic(true); }};
    m_channels = std::make_unique<CChannelPair>(this, CChannelPair::Ids{kSyncId, kLeftId, kRightId}, kButtonsAt,
                                                kButtonPitch, pair, [this](EqChannel channel) {
                                                    m_eq->SwitchChannel(channel);
                                                    UpdateFromImage();
                                                });

    // The key: the high nibble of sensitivityAndKey, shown as -7 .. 7.
    m_key = new CValueRow(this, {1385, 1387, 1386}, kKeyAt, {DisplayKind::Integer, 0, 14, 1, 7, ""},
                          HighNibbleField([]() -> std::uint8_t& { return TheModel().system.sensitivityAndKey; }));

    // The main music high-pass is a bare record, beside the equaliser's crossover.
    m_mainHighPass = new CCrossoverGroup(this, {1070, 1055, 1022, 1069}, {kRight, kCrossoverTop},
                                         {"主通道音乐高通", "MainMusic HPF"});
    m_mainHighPass->Bind([this]() -> CrossoverRecord& { return Current().mainHighPass; }, {}, nullptr, -1);

    // The music dynamics are the left channel's whichever channel is shown.
    m_dynamics = new CDynamicsGroup(
        this, kDynamicsIds, {kRight, kDynamicsTop}, kColumnPitch, kDynamicsTexts,
        []() -> NoiseGateRecord& { return Image().musicLeft.noiseGate; },
        []() -> CompressorRecord& { return Image().musicLeft.compressor; });

    m_bass = new CExciterGroup(this, kBassIds, {kRight, kExcitersTop}, kBassTexts,
                               [this]() -> ExciterRecord& { return Current().bassExciter; });
    m_treble = new CExciterGroup(this, kTrebleIds, {kRight + kColumnPitch, kExcitersTop}, kTrebleTexts,
                                 [this]() -> ExciterRecord& { return Current().trebleExciter; });
    UpdateTexts();
}

CMusicDlg::~CMusicDlg() = default;

MusicChannel& CMusicDlg::Current() {
    return Image().musicLink == 0 && View().musicEqChannel == kEqMusicR ? Image().musicRight : Image().musicLeft;
}

void CMusicDlg::LoadFromImage() {
    if (m_channels->FollowLink()) m_eq->SwitchChannel(View().musicEqChannel);
    m_channels->Load();
    m_key->Load();
    m_mainHighPass->Load();
    m_dynamics->Load();
    m_bass->Load();
    m_treble->Load();
    m_eq->Load();
}

void CMusicDlg::SelectMusicChannel(int channel) { m_channels->Select(channel); }

void CMusicDlg::UpdateTexts() {
    CPageDlg::UpdateTexts();
    m_key->SetCaption(Pick(kKeyText));
    m_channels->Sync()->setText(Pick(kSyncText));
    m_channels->Left()->setText(Pick(kLeftText));
    m_channels->Right()->setText(Pick(kRightText));
    m_mainHighPass->UpdateTexts();
    m_dynamics->UpdateTexts();
    m_bass->UpdateTexts(FullMode());
    m_treble->UpdateTexts(FullMode());
    m_eq->UpdateTexts();
}

void CMusicDlg::UpdateEnables() {
    const bool full = FullMode();
    m_channels->Sync()->setEnabled(full);
    m_mainHighPass->SetEnabled(full);
    for (int i : {1, 2}) m_dynamics->Gate(i).SetEnabled(full);
    for (int i = 0; i < 4; ++i) m_dynamics->Compressor(i).SetEnabled(full);
    m_bass->SetFullMode(full);
    m_treble->SetFullMode(full);
    CPageDlg::UpdateEnables();
}


}  // namespace t6::pages
