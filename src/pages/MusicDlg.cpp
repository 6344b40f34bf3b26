#include "pages/MusicDlg.h"

#include "response/curve_sets.h"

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
constexpr BiText kResetText{"EQ 重置", "EQ Reset"};
const char* const kBypassText = "EQ Bypass";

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

CBandStripRow::Layout StripLayout() {
    CBandStripRow::Layout layout;
    layout.stripCount = kShownStrips;
    layout.bandCount = kMusicBands;
    layout.scrollBar = kBandScrollRect;
    layout.scrollBarId = kBandScrollId;
    layout.rowLabelIds = {1390, 1391, 1392, 1393};
    return layout;
}

ViewState& View() { return TheModel().view; }
ParamImage& Image() { return TheModel().image; }

}  // namespace

CMusicDlg::CMusicDlg(QWidget* parent) : CPageDlg(parent, kMusicDialogId, kTitle), m_graph(this, kGraphId) {
    setPalette(PagePalette(palette()));
    SetTitleShown(false);  // the strips' numbers and row labels start at the top-left
    setFocusPolicy(Qt::ClickFocus);  // Enter and Escape park the focus here

    // The graph, then the strips on it.
    TagControl(&m_graph, kGraphId);
    m_graph.setGeometry(kGraphRect);
    SetUpGraph(m_graph, this, kGraphFamilyMusic, View().musicEqChannel);
    connect(&m_graph, &controls::CFStatic::notify, this, [this](int message, int setIndex, int item) {
        if (message == controls::kEqGraphNotify) OnGraphNotify(setIndex, item);
    });
    m_strips = std::make_unique<CBandStripRow>(this, &m_graph, StripLayout(), &View().musicFirstBand,
                                               &View().musicLastBand);
    m_strips->Create(View().musicEqChannel);
    m_strips->SetCrossoverHandler([this](int item) {
        if (item == m_strips->HighPassItem()) m_highPass->LoadFrequency();
        if (item == m_strips->LowPassItem()) m_lowPass->LoadFrequency();
    });

    // Buttons.
    CChannelPair::Config pair{[]() -> std::uint8_t& { return Image().musicLink; }, &View().musicEqChannel,
                              kEqMusicL, kEqMusicR, [] { LinkMusic(true); }};
    m_channels = std::make_unique<CChannelPair>(this, CChannelPair::Ids{kSyncId, kLeftId, kRightId}, kButtonsAt,
                                                kButtonPitch, pair, [this](EqChannel channel) {
                                                    m_strips->SwitchChannel(channel);
                                                    UpdateFromImage();
                                                });
    auto buttonSlot = [](int slot) {
        return QRect(kButtonsAt + QPoint(kButtonPitch * slot, 0), QSize(kButtonPitch - 6, 26));
    };
    m_reset = new controls::CBitButton(this, kResetId);
    TagControl(m_reset, kResetId);
    SkinPageButton(*m_reset);
    m_reset->setGeometry(buttonSlot(3));
    connect(m_reset, &controls::CBitButton::clicked, this, [this] { ResetEq(); });
    m_bypass = new CFlagButton(
        this, kBypassId, buttonSlot(4), CFlagButton::Skin::Push,
        [this]() -> std::uint8_t& { return Current().eqBypass; }, [this] { m_graph.Redraw(-1); });
    m_bypass->Button()->setText(QString::fromLatin1(kBypassText));

    // The key: the high nibble of sensitivityAndKey, shown as -7 .. 7.
    m_key = new CValueRow(this, {1385, 1387, 1386}, kKeyAt, {DisplayKind::Integer, 0, 14, 1, 7, ""},
                          HighNibbleField([]() -> std::uint8_t& { return TheModel().system.sensitivityAndKey; }));

    // Crossovers: the main music high-pass is a bare record; the music
    // high-pass and low-pass go through the current set's sections.
    m_mainHighPass = new CCrossoverGroup(this, {1070, 1055, 1022, 1069}, {kRight, kCrossoverTop},
                                         {"主通道音乐高通", "MainMusic HPF"});
    m_mainHighPass->Bind([this]() -> CrossoverRecord& { return Current().mainHighPass; }, {}, nullptr, -1);
    m_highPass = new CCrossoverGroup(this, {1074, 1053, 1023, 1076},
                                     {kRight, kCrossoverTop + CCrossoverGroup::kHeight}, {"高通", "HPF"});
    m_highPass->Bind([this]() -> CrossoverRecord& { return Current().highPass; },
                     [this] { return CurrentSet().GetHighPass(); }, &m_graph, m_strips->HighPassItem());
    m_lowPass = new CCrossoverGroup(this, {1077, 1054, 1024, 1079},
                                    {kRight, kCrossoverTop + 2 * CCrossoverGroup::kHeight}, {"低通", "LPF"});
    m_lowPass->Bind([this]() -> CrossoverRecord& { return Current().lowPass; },
                    [this] { return CurrentSet().GetLowPass(); }, &m_graph, m_strips->LowPassItem());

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
    return !m_channels->Linked() && View().musicEqChannel == kEqMusicR ? Image().musicRight : Image().musicLeft;
}

CKTVEQ& CMusicDlg::CurrentSet() {
    return &Current() == &Image().musicRight ? TheCurveSets().eqMusicR : TheCurveSets().eqMusicL;
}

void CMusicDlg::LoadFromImage() {
    m_strips->Refresh();
    if (m_channels->FollowLink()) m_strips->SwitchChannel(View().musicEqChannel);
    m_channels->Load();
    m_key->Load();
    m_mainHighPass->Load();
    m_highPass->Load();
    m_lowPass->Load();
    m_dynamics->Load();
    m_bass->Load();
    m_treble->Load();
    m_bypass->Load();
    m_graph.SelectSet(View().musicEqChannel);
    m_graph.Redraw(-1);
}

void CMusicDlg::SelectMusicChannel(int channel) { m_channels->Select(channel); }

void CMusicDlg::OnGraphNotify(int, int item) { m_strips->OnGraphItem(item); }

void CMusicDlg::ResetEq() {
    t6::ResetEq(View().musicEqChannel);
    m_strips->Reassign();
    m_graph.SelectSet(View().musicEqChannel);
    m_graph.Redraw(-1);
}

void CMusicDlg::UpdateTexts() {
    CPageDlg::UpdateTexts();
    m_key->SetCaption(Pick(kKeyText));
    m_channels->Sync()->setText(Pick(kSyncText));
    m_channels->Left()->setText(Pick(kLeftText));
    m_channels->Right()->setText(Pick(kRightText));
    m_reset->setText(Pick(kResetText));
    m_mainHighPass->UpdateTexts();
    m_highPass->UpdateTexts();
    m_lowPass->UpdateTexts();
    m_dynamics->UpdateTexts();
    m_bass->UpdateTexts(TheModel().fullMode == 1);
    m_treble->UpdateTexts(TheModel().fullMode == 1);
    m_strips->UpdateTexts();
}

void CMusicDlg::UpdateEnables() {
    const bool full = TheModel().fullMode == 1;
    m_channels->Sync()->setEnabled(full);
    m_mainHighPass->SetEnabled(full);
    for (int i : {1, 2}) m_dynamics->Gate(i).SetEnabled(full);
    for (int i = 0; i < 4; ++i) m_dynamics->Compressor(i).SetEnabled(full);
    m_bass->SetFullMode(full);
    m_treble->SetFullMode(full);
    CPageDlg::UpdateEnables();
}


void CMusicDlg::keyPressEvent(QKeyEvent* event) {
    if (!controls::ParkFocusOnCommitKey(*this, *event)) CPageDlg::keyPressEvent(event);
}

bool CMusicDlg::focusNextPrevChild(bool) { return false; }

}  // namespace t6::pages
