// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/MusicDlg.h"

namespace t6::pages {

namespace {

// Left: the strips above the graph (plot 600 x 252 pixels). Right: the
// buttons, the key, the crossover rows, the dynamics columns, the exciters.
const QPoint kKeyAt(layout::kRight, 40);
constexpr int kCrossoverTop = 86;

constexpr BiText kKeyText{"音乐变调", "Key Control"};

constexpr StereoEqDecl<MusicChannel> kMusicPage{
    .dialogId = 135,
    .title = {"音乐", "Music"},
    .eq = {.graphId = 1292,
           .graphFamily = 0,
           .bandCount = 15,
           .bandScrollId = 1029,
           .rowLabelIds = {1390, 1391, 1392, 1393},
           .highPassIds = {1074, 1053, 1023, 1076},
           .lowPassIds = {1077, 1054, 1024, 1079},
           // Under the main music high-pass.
           .highPassTop = kCrossoverTop + CCrossoverGroup::kHeight},
    .left = &ParamImage::musicLeft,
    .right = &ParamImage::musicRight,
    .leftEq = kEqMusicL,
    .rightEq = kEqMusicR,
    .link = &ParamImage::musicLink,
    .shownChannel = &ViewState::musicEqChannel,
    .firstBand = &ViewState::musicFirstBand,
    .lastBand = &ViewState::musicLastBand,
    .unlink = UnlinkMusic,
    .leftText = {"音乐左", "Music Left"},
    .rightText = {"音乐右", "Music Right"},
    .dynamicsIds = {1044,
                    {{{1045, 1047, 1046}, {1048, 1050, 1049}, {1051, 1080, 1052}}},
                    1032,
                    {{{1033, 1038, 1037}, {1034, 1081, 1039}, {1035, 1041, 1040}, {1036, 1042, 1043}}}},
    .dynamicsTexts = CDynamicsGroup::StandardTexts({"音乐压限器", "Music Limit"}),
    .dynamicsTop = 178,
    .dynamicsOfLeft = true,
    .bassIds = {1082, 1056, 1084, 1293, 1058, 1025, 1059, 1030},
    .trebleIds = {1083, 1062, 1085, 1294, 1061, 1026, 1060, 1031},
    .excitersTop = 366,
    .exciterSliderFollowsMode = true,
};

}  // namespace

MusicOwnParts::MusicOwnParts(CPageDlg& page, const std::function<MusicChannel&()>& current) {
    // The key: the high nibble of sensitivityAndKey, shown as -7 .. 7.
    key = new CValueRow(&page, {1385, 1387, 1386}, kKeyAt, kMusicKeyForm,
                        HighNibbleField([]() -> std::uint8_t& { return TheModel().system.sensitivityAndKey; }));
    page.AddPart(RowPart(*key, kKeyText));

    // The main music high-pass is a bare record, beside the equaliser's crossover.
    mainHighPass = new CCrossoverGroup(&page, {1070, 1055, 1022, 1069}, {layout::kRight, kCrossoverTop},
                                       {"主通道音乐高通", "MainMusic HPF"});
    mainHighPass->Bind([current]() -> CrossoverRecord& { return current().mainHighPass; }, {}, nullptr, -1);
    page.AddPart(CrossoverPart(*mainHighPass, Takes::FullModeOnly));
}

CMusicDlg::CMusicDlg(QWidget* parent) : CStereoEqPage(parent, kMusicPage) {}

}  // namespace t6::pages
