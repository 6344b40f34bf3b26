// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/EffectHead.h"

#include "pages/PagePart.h"

namespace t6::pages {

namespace {

// Builds the controls that the effect pages have in common and registers them with the page that
// holds them. EqLayout turns ids and texts into the equaliser's placement, drawn on a graph the
// caller supplies; the constructor adds two level rows, each with a mute button. Values are
// reached through the functions in the fields argument, so the same widgets can serve whichever
// record those functions return.
constexpr QSize kMuteSize(30, 22);
// The mute sits at the right end of its row's caption line.
const QPoint kMuteInRow(194, -5);
constexpr QSize kButtonSize(86, 26);
constexpr int kButtonPitch = 92;
const QPoint kButtonsAt(CEffectHead::kRight, 6);
const QPoint kCrossoversAt(CEffectHead::kRight, 44);
const QPoint kLevelsAt(CEffectHead::kRight, 110);

// The bypass button starts at x = 564 + 92 = 656, six pixels past the end of the 86-pixel reset
// button.
CEqPart::Layout EqLayout(controls::CFStatic* graph, const CEffectHead::Ids& ids, const CEffectHead::Texts& texts) {
    CEqPart::Layout layout;
    layout.hostGraph = graph;
    layout.strips.stripCount = CEffectHead::kBands;
    layout.strips.bandCount = CEffectHead::kBands;
    layout.strips.rowLabelIds = ids.rowLabels;
    layout.resetId = ids.reset;
    layout.reset = QRect(kButtonsAt, kButtonSize);
    layout.resetText = {"EQ重置", "EQ Reset"};
    layout.bypassId = ids.bypass;
    layout.bypass = QRect(kButtonsAt + QPoint(kButtonPitch, 0), kButtonSize);
    layout.bypassText = "EQ pass";
    layout.highPassIds = ids.highPass;
    layout.highPassAt = kCrossoversAt;
    layout.highPassTitle = texts.highPass;
    layout.lowPassIds = ids.lowPass;
    layout.lowPassAt = kCrossoversAt + QPoint(0, CCrossoverGroup::kHeight);
    layout.lowPassTitle = texts.lowPass;
    return layout;
}

}  // namespace

CEffectHead::CEffectHead(CPageDlg* page, controls::CFStatic* graph, const Ids& ids, const Texts& texts,
                         EffectHeadFields fields, std::function<EqChannel()> channel)
    : QObject(page) {
    // `channel` is moved into the binding here, so nothing below may use it.
    m_eq = new CEqPart(page, EqLayout(graph, ids, texts), CEqPart::Binding{std::move(channel), fields.eqBypass},
                       nullptr, nullptr);
    // The dry column starts at x = 564 + 232 = 796, which puts its mute at 796 + 194 = 990 and y =
    // 110 - 5 = 105.
    const QPoint directAt = kLevelsAt + QPoint(kColumnPitch, 0);
    m_volume = new CValueRow(page, ids.volume, kLevelsAt, FormOf("echoA.volume"), ByteField(fields.volume));
    m_volumeMute = new CFlagButton(page, ids.volumeMute, QRect(kLevelsAt + kMuteInRow, kMuteSize),
                                   CFlagButton::Skin::Mute, fields.volumeMute);
    m_direct = new CValueRow(page, ids.direct, directAt, FormOf("echoA.direct"), ByteField(fields.direct));
    m_directMute = new CFlagButton(page, ids.directMute, QRect(directAt + kMuteInRow, kMuteSize),
                                   CFlagButton::Skin::Mute, fields.directMute);
    page->AddPart(EqPartOf(*m_eq));
    page->AddPart(RowPart(*m_volume, texts.volume));
    page->AddPart(FlagPart(*m_volumeMute));
    // The dry row alone carries Takes::FullModeOnly; its mute is registered without it.
    page->AddPart(RowPart(*m_direct, texts.direct, Takes::FullModeOnly));
    page->AddPart(FlagPart(*m_directMute));
}

}  // namespace t6::pages
