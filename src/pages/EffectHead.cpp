#include "pages/EffectHead.h"

#include "response/curve_sets.h"

namespace t6::pages {

namespace {

// Wet and dry volume: the code in per cent.
constexpr ValueFormat kPercent{DisplayKind::Integer, 0, 100, 1, 0, "%"};
constexpr QSize kMuteSize(30, 22);
// The mute sits at the right end of its row's caption line.
const QPoint kMuteInRow(194, -5);
constexpr QSize kButtonSize(86, 26);
constexpr int kButtonPitch = 92;
const QPoint kButtonsAt(CEffectHead::kRight, 6);
const QPoint kCrossoversAt(CEffectHead::kRight, 44);
const QPoint kLevelsAt(CEffectHead::kRight, 110);
constexpr BiText kResetText{"EQ重置", "EQ Reset"};
// The bypass button keeps its one text in both languages.
const char* const kBypassText = "EQ pass";

CBandStripRow::Layout StripLayout(const std::array<int, 4>& rowLabels) {
    CBandStripRow::Layout layout;
    layout.stripCount = CEffectHead::kBands;
    layout.bandCount = CEffectHead::kBands;
    layout.rowLabelIds = rowLabels;
    return layout;
}

}  // namespace

CEffectHead::CEffectHead(QWidget* page, controls::CFStatic* graph, const Ids& ids, const Texts& texts,
                         EffectHeadFields fields, std::function<EqChannel()> channel)
    : QObject(page), m_graph(graph), m_channel(std::move(channel)), m_texts(texts) {
    m_strips = std::make_unique<CBandStripRow>(page, graph, StripLayout(ids.rowLabels), nullptr, nullptr);
    m_strips->Create(m_channel());
    m_strips->SetCrossoverHandler([this](int item) {
        if (item == m_strips->HighPassItem()) m_highPass->LoadFrequency();
        if (item == m_strips->LowPassItem()) m_lowPass->LoadFrequency();
    });

    m_reset = new controls::CBitButton(page, ids.reset);
    TagControl(m_reset, ids.reset);
    SkinPageButton(*m_reset);
    m_reset->setGeometry(QRect(kButtonsAt, kButtonSize));
    connect(m_reset, &controls::CBitButton::clicked, this, [this] { ResetEq(); });
    m_bypass = new CFlagButton(page, ids.bypass, QRect(kButtonsAt + QPoint(kButtonPitch, 0), kButtonSize),
                               CFlagButton::Skin::Push, fields.eqBypass, [this] { m_graph->Redraw(-1); });
    m_bypass->Button()->setText(QString::fromLatin1(kBypassText));

    m_highPass = new CCrossoverGroup(page, ids.highPass, kCrossoversAt, texts.highPass);
    m_highPass->Bind(fields.highPass, [this] { return Set().GetHighPass(); }, graph, m_strips->HighPassItem());
    m_lowPass = new CCrossoverGroup(page, ids.lowPass, kCrossoversAt + QPoint(0, CCrossoverGroup::kHeight),
                                    texts.lowPass);
    m_lowPass->Bind(fields.lowPass, [this] { return Set().GetLowPass(); }, graph, m_strips->LowPassItem());

    const QPoint directAt = kLevelsAt + QPoint(kColumnPitch, 0);
    m_volume = new CValueRow(page, ids.volume, kLevelsAt, kPercent, ByteField(fields.volume));
    m_volumeMute = new CFlagButton(page, ids.volumeMute, QRect(kLevelsAt + kMuteInRow, kMuteSize),
                                   CFlagButton::Skin::Mute, fields.volumeMute);
    m_direct = new CValueRow(page, ids.direct, directAt, kPercent, ByteField(fields.direct));
    m_directMute = new CFlagButton(page, ids.directMute, QRect(directAt + kMuteInRow, kMuteSize),
                                   CFlagButton::Skin::Mute, fields.directMute);
}

CEffectHead::~CEffectHead() = default;

CKTVEQ& CEffectHead::Set() { return *TheCurveSets().ByEqChannel(m_channel()); }

void CEffectHead::Load() {
    m_strips->Refresh();
    m_volume->Load();
    m_volumeMute->Load();
    m_direct->Load();
    m_directMute->Load();
    m_highPass->Load();
    m_lowPass->Load();
    m_bypass->Load();
}

void CEffectHead::SwitchChannel(EqChannel channel) { m_strips->SwitchChannel(channel); }

void CEffectHead::ResetEq() {
    const EqChannel channel = m_channel();
    t6::ResetEq(channel);
    m_strips->Reassign();
    m_graph->SelectSet(channel);
    m_graph->Redraw(-1);
}

void CEffectHead::UpdateTexts() {
    m_volume->SetCaption(Pick(m_texts.volume));
    m_direct->SetCaption(Pick(m_texts.direct));
    m_highPass->UpdateTexts();
    m_lowPass->UpdateTexts();
    m_reset->setText(Pick(kResetText));
    m_strips->UpdateTexts();
}

}  // namespace t6::pages
