// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/Mic_Dlg.h"

namespace t6::pages {

namespace {

// As the music page: the strips and the graph on the left, the buttons and
// the channel's other controls on the right.
using layout::kColumnPitch;
using layout::kRight;
// The level row and the feedback caption share y = 40, one column pitch apart. The caption is 16
// high and ends at y = 56, so the list at 57 clears it by one pixel. Move the three together.
const QPoint kLevelAt(kRight, 40);
const QRect kFeedbackCaptionRect(kRight + kColumnPitch, 40, 120, 16);
const QRect kFeedbackListRect(kRight + kColumnPitch, 57, 96, 22);

// Chinese first, English second: the entries are positional, so a swapped pair still compiles and
// shows the wrong language.
constexpr BiText kLevelText{"话筒电平", "Mic Level"};
constexpr BiText kFeedbackText{"啸叫抑制", "Feedback"};

// Level: code * 0.5 - 10.0 dB.

constexpr StereoEqDecl<MicChannel> kMicPage{
    .dialogId = 145,
    .title = {"话筒", "Mic"},
    .eq = {.graphId = 1295,
           .graphFamily = 2,
           .bandCount = 20,
           .bandScrollId = 3000,
           .rowLabelIds = {1394, 1395, 1396, 1397},
           .highPassIds = {3041, 3025, 3031, 3001},
           .lowPassIds = {3043, 3024, 3030, 3002},
           .highPassTop = 88},
    .left = &ParamImage::micLeft,
    .right = &ParamImage::micRight,
    .leftEq = kEqMicL,
    .rightEq = kEqMicR,
    .link = &ParamImage::micLink,
    .shownChannel = &ViewState::micEqChannel,
    .firstBand = &ViewState::micFirstBand,
    .lastBand = &ViewState::micLastBand,
    .unlink = UnlinkMic,
    .leftText = {"话筒1", "Mic 1"},
    .rightText = {"话筒2", "Mic 2"},
    .dynamicsIds = {3047,
                    {{{3048, 3004, 3049}, {3050, 3005, 3051}, {3052, 3006, 3053}}},
                    3054,
                    {{{3055, 3007, 3056}, {3057, 3008, 3058}, {3059, 3009, 3060}, {3061, 3010, 3062}}}},
    .dynamicsTexts = CDynamicsGroup::StandardTexts({"压限器", "Limit"}),
    .dynamicsTop = 152,
    // Unlike the music page, the dynamics are the shown channel's own.
    .dynamicsOfLeft = false,
    .bassIds = {3063, 3064, 3012, 1022, 3066, 3023, 3067, 3020},
    .trebleIds = {3068, 3069, 3011, 1023, 3071, 3022, 3072, 3021},
    .excitersTop = 336,
    .exciterSliderFollowsMode = false,
};

}  // namespace

// Both accessors below capture `current` by value, because the reference parameter ends with this
// constructor while the controls live on. They call it at each access and keep no pointer to a
// record.
MicOwnParts::MicOwnParts(CPageDlg& page, const std::function<MicChannel&()>& current) {
    // The left channel's form serves whichever channel `current` returns.
    level = new CValueRow(&page, {3044, 3003, 3045}, kLevelAt, FormOf("micLeft.level"),
                          ByteField([current]() -> std::uint8_t& { return current().level; }));
    page.AddPart(RowPart(*level, kLevelText));
    feedbackCaption = MakeCaption(&page, 3046, kFeedbackCaptionRect);
    feedback = new CCodeList(&page, 1053, kFeedbackListRect, kFeedbackNames,
                             ByteField([current]() -> std::uint8_t& { return current().feedback; }));
    // The list and its caption are separate controls joined in one part. Both pointers are
    // dereferenced here, so they must be assigned first.
    page.AddPart(CodeListPart(*feedback, *feedbackCaption, kFeedbackText));
}

// The page's differences are all data in kMicPage, which has static storage and so outlives every
// page built from it.
CMic_Dlg::CMic_Dlg(QWidget* parent) : CStereoEqPage(parent, kMicPage) {}

}  // namespace t6::pages
