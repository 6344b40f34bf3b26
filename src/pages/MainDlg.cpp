// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/MainDlg.h"

#include "model/codes.h"

namespace t6::pages {

namespace {

constexpr int kOutputDialogId = 149;
constexpr int kGraphId = 1298;
constexpr int kSyncId = 3700, kLeftId = 3701, kRightId = 3702, kResetId = 3703, kBypassId = 3704;
constexpr int kLeftMuteId = 3705, kRightMuteId = 3706;
constexpr int kGraphFamilyOutputs = 4;
constexpr int kOutputBands = 10;

// Left: the ten strips above the graph. Right: channel and EQ buttons, the
// output modes, the crossover rows, the mix beside the limiter, the delays
// with their mutes.
using layout::ButtonSlot;
using layout::kButtonPitch;
using layout::kRight;
constexpr int kStripPitch = 53;
// The mode buttons in the row under the channel buttons.
const QRect kFirstModeButton = ButtonSlot(0).translated(0, 34);
constexpr int kCrossoverTop = 78;
constexpr int kColumnsTop = 146;
constexpr int kMixPitch = 42;
// A mix mute sits right of the caption, above the value.
const QPoint kMixMuteOffset(194, -3);
const QSize kMixMuteSize(30, 22);  // the mute pictures 160 / 161
constexpr int kDelaysTop = 372;
constexpr int kDelayPitch = 42;
// The channel mute right of the delay's distance label.
const QPoint kMuteOffset(300, 12);
const QSize kMuteSize(kButtonPitch - 6, 26);

// A delay label's range does not limit it from above: a stored code beyond
// the slider (a file or a unit) shows as it is.
constexpr int kDelayMax = 1500;  // 150.0 ms
constexpr ValueFormat kDelayFormat{DisplayKind::Real, 0, kDelayMax, 1, 0, "ms", 0.1, 0.0};
constexpr int kDistanceLabelX = 228;
constexpr int kDistanceLabelWidth = 64;

constexpr ValueFormat kMixFormat{DisplayKind::Integer, 0, 200, 1, 0, "%"};

constexpr std::array<BiText, 5> kGroupTitles{{
    {"主输出", "Main"},
    {"中置", "Center"},
    {"超低音", "SUB"},
    {"后置", "Rear"},
    {"环绕", "Surround"},
}};

constexpr std::array<CChoiceButtons::Choice, 4> kModes{{
    {3707, kOutputAuto, {"自动", "Auto"}},
    {3708, kOutputSing, {"唱歌", "Sing"}},
    {3709, kOutputDisco, {"热舞", "Disco"}},
    {3710, kOutputDecode, {"解码", "Decode"}},
}};

// Caption, slider, value and mute of each source, in the mix order.
struct MixIds {
    CValueRow::Ids row;
    int mute;
};
constexpr std::array<MixIds, kMixSourceCount> kMixIds{{
    {{1252, 3720, 1253}, 3750},
    {{1255, 3721, 1256}, 3751},
    {{1258, 3722, 1259}, 3752},
    {{1261, 3723, 1262}, 3753},
    {{1264, 3724, 1265}, 3754},
}};
constexpr std::array<BiText, kMixSourceCount> kMixCaptions{{
    {"音乐电平", "Music Level"},
    {"话筒电平", "Mic Level"},
    {"回声A电平", "EchoA Level"},
    {"回声B电平", "EchoB Level"},
    {"混响电平", "Reverb Level"},
}};

constexpr int kLimiterTitleId = 1267;
const std::array<CValueRow::Ids, 4> kLimiterIds{{{1268, 3725, 1269}, {1271, 3726, 1272}, {1274, 3727, 1275},
                                                 {1277, 3728, 1278}}};
constexpr std::array<BiText, 4> kLimiterCaptions{{
    {"压限启动电平", "Limit Level"},
    {"压限启动时间", "Attack Time"},
    {"压限释放时间", "Release Time"},
    {"压缩比例", "Ratio"},
}};

constexpr CDelayRow::Ids kLeftDelayIds{1280, 3729, 1281, 1415};
constexpr CDelayRow::Ids kRightDelayIds{1283, 3730, 1284, 1416};

constexpr BiText kLeftMuteText{"左静音", "L Mute"};
constexpr BiText kRightMuteText{"右静音", "R Mute"};
constexpr BiText kSingleMuteText{"静音", "Mute"};
constexpr BiText kLeftDelayText{"左声道延时", "Left Delay"};
constexpr BiText kRightDelayText{"右声道延时", "Right Delay"};
constexpr BiText kNone{"", ""};

const std::array<OutputTab, 5> kTabs{{
    {OutputGroup::Main, kMainL, kMainR, &ParamImage::mainLink, &ViewState::mainEqChannel,
     {{"主左", "Main L"}, {"主右", "Main R"}, kLeftMuteText, kRightMuteText, {"主输出压限", "Main Limit"},
      kLeftDelayText, kRightDelayText}},
    {OutputGroup::Center, kCenter, -1, nullptr, nullptr,
     {kNone, kNone, kSingleMuteText, kNone, {"中置压限", "Center Limit"}, {"中置延时", "Center Delay"}, kNone}},
    {OutputGroup::Sub, kSub, -1, nullptr, nullptr,
     {kNone, kNone, kSingleMuteText, kNone, {"超低压限", "SUB Limit"}, {"超低延时", "SUB Delay"}, kNone}},
    {OutputGroup::Rear, kRearL, kRearR, &ParamImage::rearLink, &ViewState::rearEqChannel,
     {{"后左", "Rear L"}, {"后右", "Rear R"}, kLeftMuteText, kRightMuteText, {"后置输出压限", "Rear Limit"},
      kLeftDelayText, kRightDelayText}},
    {OutputGroup::Surround, kSurroundL, kSurroundR, &ParamImage::surroundLink, &ViewState::surroundEqChannel,
     {{"环绕左", "Surround L"}, {"环绕右", "Surround R"}, kLeftMuteText, kRightMuteText,
      {"环绕输出压限", "Surround Limit"}, kLeftDelayText, kRightDelayText}},
}};

bool HasText(const BiText& text) { return text.english[0] != '\0'; }

ParamImage& Image() { return TheModel().image; }
ViewState& View() { return TheModel().view; }

std::string FormatDelay(DisplayKind kind, const char* unit, int code) {
    return FormatValue(kind, code, kDelayFormat.min, kDelayFormat.max, 1, 0, kDelayFormat.realStep,
                       kDelayFormat.realOffset, unit);
}

}  // namespace

OutputGroup OutputGroupOfTab(int tab) {
    const int group = tab - kTabMain;
    if (group < 0 || group >= int(kTabs.size())) return OutputGroup::Main;
    return OutputGroup(group);
}

const OutputTab& OutputTabOf(OutputGroup group) { return kTabs[std::size_t(group)]; }

int CurrentOutputChannel(const OutputTab& tab, const ParamImage& image, const ViewState& view) {
    if (!tab.IsPair() || image.*tab.link != 0) return tab.left;
    return view.*tab.shown == kEqOutput + tab.right ? tab.right : tab.left;
}

OutputChannel& EffectiveOutputChannel(int channel) { return EffectiveSet(Image()).channels[std::size_t(channel)]; }

bool OutputModeEditable(int outputMode) { return outputMode >= kOutputSing && outputMode <= kOutputDecode; }

bool OutputControlEnabled(int outputMode, bool fullMode, bool fullOnly) {
    return OutputModeEditable(outputMode) && (fullMode || !fullOnly);
}

std::string DelayText(int code) { return FormatDelay(DisplayKind::Real, kDelayFormat.unit, code); }

std::string DelayDistanceText(int code) { return FormatDelay(DisplayKind::Distance, "", code); }

// ------------------------------------------------------------ delay row ----

CDelayRow::CDelayRow(QWidget* page, Ids ids, QPoint topLeft, std::function<U16le&()> delay)
    : QObject(page),
      m_row(new CValueRow(page, {ids.caption, ids.slider, ids.value}, topLeft, kDelayFormat, U16Field(delay))),
      m_distance(new controls::CEdit_Static(page)),
      m_field(U16Field(std::move(delay))) {
    TagControl(m_distance, ids.distance);
    m_distance->SetKind(DisplayKind::Distance);
    m_distance->SetRange(kDelayFormat.min, kDelayFormat.max);
    m_distance->SetTextColor(page->palette().color(QPalette::WindowText));
    m_distance->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_distance->setGeometry(QRect(topLeft + QPoint(kDistanceLabelX, 17), QSize(kDistanceLabelWidth, 20)));
    // The time label and the store are the row's; the distance follows the slider.
    controls::OnEveryMove(m_row->Slider(), this, [this] { m_distance->SetValue(m_row->Slider()->GetPos()); });
}

void CDelayRow::Load() {
    m_row->Load();
    m_distance->SetValue(m_field.load());
}

void CDelayRow::SetEnabled(bool enabled) {
    m_row->SetEnabled(enabled);
    m_distance->setEnabled(enabled);
}

void CDelayRow::SetVisible(bool visible) {
    m_row->Caption()->setVisible(visible);
    m_row->Slider()->setVisible(visible);
    m_row->Value()->setVisible(visible);
    m_distance->setVisible(visible);
}

// ----------------------------------------------------------------- page ----

CMainDlg::CMainDlg(QWidget* parent) : CPageDlg(parent, kOutputDialogId, kGroupTitles[0]) {
    SetTitleShown(false);  // the strips' numbers and row labels start at the top-left

    CEqPart::Layout eq;
    eq.graphId = kGraphId;
    eq.graph = layout::kEqGraph;
    eq.graphFamily = kGraphFamilyOutputs;
    eq.strips.stripCount = kOutputBands;
    eq.strips.stripPitch = kStripPitch;
    eq.strips.bandCount = kOutputBands;
    eq.strips.rowLabelIds = {1406, 1407, 1408, 1409};
    eq.resetId = kResetId;
    eq.reset = ButtonSlot(3);
    eq.resetText = {"EQ重置", "EQ Reset"};
    eq.bypassId = kBypassId;
    eq.bypass = ButtonSlot(4);
    eq.bypassText = "EQ Pass";
    eq.highPassIds = {1286, 1025, 1287, 3731};
    eq.highPassAt = {kRight, kCrossoverTop};
    eq.lowPassIds = {1410, 1026, 1290, 3732};
    eq.lowPassAt = {kRight, kCrossoverTop + CCrossoverGroup::kHeight};
    m_eq = new CEqPart(
        this, eq,
        CEqPart::Binding{[this] { return CurrentEqChannel(); },
                         [this]() -> std::uint8_t& { return Current().eqBypass; }},
        nullptr, nullptr);

    m_channels = new CChannelPair(this, CChannelPair::Ids{kSyncId, kLeftId, kRightId}, layout::kButtonsAt,
                                  kButtonPitch, CChannelPair::Config{}, [this](EqChannel) { UpdateFromImage(); });
    ConfigurePair();

    m_modes = new CChoiceButtons(this, kModes, kFirstModeButton, QPoint(kButtonPitch, 0),
                                 ByteField([]() -> std::uint8_t& { return Image().outputMode; }),
                                 [this](int) { UpdateFromImage(); });

    for (int s = 0; s < kMixSourceCount; ++s) {
        const QPoint at(kRight, kColumnsTop + kMixPitch * s);
        const auto source = std::size_t(s);
        m_mix[source] = new CValueRow(this, kMixIds[source].row, at, kMixFormat,
                                      ByteField([this, source]() -> std::uint8_t& { return Current().mix[source].level; }));
        m_mixMutes[source] = new CFlagButton(this, kMixIds[source].mute, QRect(at + kMixMuteOffset, kMixMuteSize),
                                             CFlagButton::Skin::Mute,
                                             [this, source]() -> std::uint8_t& { return Current().mix[source].mute; });
    }

    m_limiter = new CValueColumn(
        this, kLimiterTitleId, kTabs[0].texts.limiter, {kRight + layout::kColumnPitch, kColumnsTop},
        CompressorRows(kLimiterIds, kLimiterCaptions, kLimiterThreshold,
                       CompressorBytes([this]() -> CompressorRecord& { return Left().limiter; })));

    const QPoint leftDelayAt(kRight, kDelaysTop);
    const QPoint rightDelayAt(kRight, kDelaysTop + kDelayPitch);
    m_leftDelay = new CDelayRow(this, kLeftDelayIds, leftDelayAt, [this]() -> U16le& { return Left().delay; });
    m_rightDelay = new CDelayRow(this, kRightDelayIds, rightDelayAt, [this]() -> U16le& { return Right().delay; });
    m_leftMute = new CFlagButton(this, kLeftMuteId, QRect(leftDelayAt + kMuteOffset, kMuteSize),
                                 CFlagButton::Skin::Push, [this]() -> std::uint8_t& { return Left().mute; });
    m_rightMute = new CFlagButton(this, kRightMuteId, QRect(rightDelayAt + kMuteOffset, kMuteSize),
                                  CFlagButton::Skin::Push, [this]() -> std::uint8_t& { return Right().mute; });

    ShowOutputTab();
    UpdateTexts();
}

OutputChannel& CMainDlg::Current() { return EffectiveOutputChannel(CurrentOutputChannel(Tab(), Image(), View())); }

OutputChannel& CMainDlg::Left() { return EffectiveOutputChannel(Tab().left); }

// A single tab has no right channel; its right controls are hidden and
// reach the single record, which they never write.
OutputChannel& CMainDlg::Right() { return EffectiveOutputChannel(Tab().IsPair() ? Tab().right : Tab().left); }

EqChannel CMainDlg::CurrentEqChannel() const {
    return kEqOutput + CurrentOutputChannel(Tab(), Image(), View());
}

void CMainDlg::ConfigurePair() {
    const OutputTab& tab = Tab();
    if (!tab.IsPair()) return;
    const auto link = tab.link;
    const int right = kEqOutput + tab.right;
    m_channels->Configure({[link]() -> std::uint8_t& { return Image().*link; }, &(View().*tab.shown),
                           kEqOutput + tab.left, right, [right] { UnlinkOutputPair(right); },
                           [this] { UpdateFromImage(); }});
}

void CMainDlg::ShowPairControls(bool shown) {
    for (QWidget* w : {static_cast<QWidget*>(m_channels->Sync()), static_cast<QWidget*>(m_channels->Left()),
                       static_cast<QWidget*>(m_channels->Right()), static_cast<QWidget*>(m_rightMute->Button())})
        w->setVisible(shown);
    m_rightDelay->SetVisible(shown);
}

void CMainDlg::ShowOutputTab() {
    m_group = OutputGroupOfTab(View().currentPage);
    if (Tab().IsPair()) m_lastPair = m_group;
    ConfigurePair();
    ShowPairControls(Tab().IsPair());
    m_eq->SwitchChannel(CurrentEqChannel());
    m_eq->Graph().SelectSet(CurrentEqChannel());
    SetTitle(kGroupTitles[std::size_t(m_group)]);
}

void CMainDlg::LoadFromImage() {
    // A link flag from the unit or a file while the right channel is shown:
    // the page moves to the one channel that is edited.
    if (Tab().IsPair()) {
        m_channels->FollowLink();
        m_channels->Load();
    }
    // The strips follow the effective set on every reload: a read image, a
    // recalled mode or a loaded file may have changed outputMode.
    m_eq->SwitchChannel(CurrentEqChannel());
    m_eq->Load();
    m_modes->Load();
    for (CValueRow* row : m_mix) row->Load();
    for (CFlagButton* mute : m_mixMutes) mute->Load();
    m_limiter->Load();
    m_leftMute->Load();
    m_leftDelay->Load();
    if (Tab().IsPair()) {
        m_rightMute->Load();
        m_rightDelay->Load();
    }
    ApplyEnables();
    UpdateTabTexts();
}

// One rule for a reload and for a mode switch of the window: nothing but the
// mode buttons takes input unless outputMode names a set, and the advanced
// controls (SYNC, the limiter) only in full mode.
void CMainDlg::ApplyEnables() {
    const int mode = Image().outputMode;
    const bool full = FullMode();
    const bool basic = OutputControlEnabled(mode, full, false);
    const bool advanced = OutputControlEnabled(mode, full, true);

    for (int i = 0; i < m_eq->Strips().StripCount(); ++i) m_eq->Strips().Strip(i)->setEnabled(basic);
    m_eq->ResetButton().setEnabled(basic);
    m_eq->BypassButton().setEnabled(basic);
    m_eq->SetCrossoverEnabled(basic);
    for (CValueRow* row : m_mix) row->SetEnabled(basic);
    for (CFlagButton* mute : m_mixMutes) mute->Button()->setEnabled(basic);
    for (int i = 0; i < m_limiter->RowCount(); ++i) m_limiter->At(i).SetEnabled(advanced);
    m_leftMute->Button()->setEnabled(basic);
    m_rightMute->Button()->setEnabled(basic);
    m_leftDelay->SetEnabled(basic);
    m_rightDelay->SetEnabled(basic);

    m_channels->Sync()->setEnabled(advanced);
    // Single tabs hide the pair's buttons and leave them as they were.
    if (Tab().IsPair()) m_channels->SetChannelsAllowed(basic);
}

void CMainDlg::UpdateEnables() {
    ApplyEnables();
    CPageDlg::UpdateEnables();
}

void CMainDlg::UpdateTexts() {
    CPageDlg::UpdateTexts();
    m_eq->UpdateTexts();
    m_modes->UpdateTexts();
    for (std::size_t s = 0; s < m_mix.size(); ++s) m_mix[s]->SetCaption(Pick(kMixCaptions[s]));
    m_limiter->UpdateTexts();
    UpdateTabTexts();
}

void CMainDlg::UpdateTabTexts() {
    const OutputTabTexts& texts = Tab().texts;
    const auto set = [](auto&& apply, const BiText& text) {
        if (HasText(text)) apply(Pick(text));
    };
    // Single tabs hide the pair's buttons; they keep the names of the last
    // pair shown, in the language shown.
    const OutputTabTexts& pair = OutputTabOf(m_lastPair).texts;
    m_channels->UpdateTexts(pair.leftButton, pair.rightButton);
    set([this](const QString& t) { m_leftMute->Button()->setText(t); }, texts.leftMute);
    set([this](const QString& t) { m_rightMute->Button()->setText(t); }, texts.rightMute);
    set([this](const QString& t) { m_limiter->Title()->SetText(t); }, texts.limiter);
    set([this](const QString& t) { m_leftDelay->SetCaption(t); }, texts.leftDelay);
    set([this](const QString& t) { m_rightDelay->SetCaption(t); }, texts.rightDelay);
}

}  // namespace t6::pages
