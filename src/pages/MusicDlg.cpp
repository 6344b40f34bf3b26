// SPDX-License-Identifier: GPL-3.0-or-later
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
using layout::ButtonSlot;
using layout::kButtonPitch;
using layout::kButtonsAt;
using layout::kColumnPitch;
using layout::kRight;
const QPoint kKeyAt(kRight, 40);
constexpr int kCrossoverTop = 86;
constexpr int kDynamicsTop = 178;
constexpr int kExcitersTop = 366;

constexpr BiText kTitle{"音乐", "Music"};
constexpr BiText kKeyText{"音乐变调", "Key Control"};
constexpr BiText kLeftText{"音乐左", "Music Left"};
constexpr BiText kRightText{"音乐右", "Music Right"};

const CDynamicsGroup::Ids kDynamicsIds{
    1044, {{{1045, 1047, 1046}, {1048, 1050, 1049}, {1051, 1080, 1052}}},
    1032, {{{1033, 1038, 1037}, {1034, 1081, 1039}, {1035, 1041, 1040}, {1036, 1042, 1043}}},
};
constexpr CDynamicsGroup::Texts kDynamicsTexts = CDynamicsGroup::StandardTexts({"音乐压限器", "Music Limit"});
const CExciterGroup::Ids kBassIds{1082, 1056, 1084, 1293, 1058, 1025, 1059, 1030};
const CExciterGroup::Ids kTrebleIds{1083, 1062, 1085, 1294, 1061, 1026, 1060, 1031};

CEqPart::Layout EqLayout() {
    CEqPart::Layout eq;
    eq.graphId = kGraphId;
    eq.graph = layout::kEqGraph;
    eq.graphFamily = kGraphFamilyMusic;
    eq.strips.stripCount = kShownStrips;
    eq.strips.bandCount = kMusicBands;
    eq.strips.scrollBar = layout::kBandScroll;
    eq.strips.scrollBarId = kBandScrollId;
    eq.strips.rowLabelIds = {1390, 1391, 1392, 1393};
    eq.resetId = kResetId;
    eq.reset = ButtonSlot(3);
    eq.bypassId = kBypassId;
    eq.bypass = ButtonSlot(4);
    eq.highPassIds = {1074, 1053, 1023, 1076};
    eq.highPassAt = {kRight, kCrossoverTop + CCrossoverGroup::kHeight};
    eq.lowPassIds = {1077, 1054, 1024, 1079};
    eq.lowPassAt = {kRight, kCrossoverTop + 2 * CCrossoverGroup::kHeight};
    return eq;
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
                              kEqMusicL, kEqMusicR, [] { UnlinkMusic(); }};
    m_channels = std::make_unique<CChannelPair>(this, CChannelPair::Ids{kSyncId, kLeftId, kRightId}, kButtonsAt,
                                                kButtonPitch, pair, [this](EqChannel channel) {
                                                    m_eq->SwitchChannel(channel);
                                                    UpdateFromImage();
                                                });

    // The key: the high nibble of sensitivityAndKey, shown as -7 .. 7.
    m_key = new CValueRow(this, {1385, 1387, 1386}, kKeyAt, kMusicKeyForm,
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

    m_exciters = new CExciterPair(this, kBassIds, kTrebleIds, {kRight, kExcitersTop}, kColumnPitch,
                                  [this]() -> ExciterRecord& { return Current().bassExciter; },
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
    m_exciters->Load();
    m_eq->Load();
}

void CMusicDlg::SelectMusicChannel(int channel) { m_channels->Select(channel); }

void CMusicDlg::UpdateTexts() {
    CPageDlg::UpdateTexts();
    m_key->SetCaption(Pick(kKeyText));
    m_channels->UpdateTexts(kLeftText, kRightText);
    m_mainHighPass->UpdateTexts();
    m_dynamics->UpdateTexts();
    m_exciters->UpdateTexts(FullMode());
    m_eq->UpdateTexts();
}

void CMusicDlg::UpdateEnables() {
    const bool full = FullMode();
    m_channels->Sync()->setEnabled(full);
    m_mainHighPass->SetEnabled(full);
    for (int i : {1, 2}) m_dynamics->Gate(i).SetEnabled(full);
    for (int i = 0; i < 4; ++i) m_dynamics->Compressor(i).SetEnabled(full);
    m_exciters->SetFullMode(full);
    CPageDlg::UpdateEnables();
}


}  // namespace t6::pages
