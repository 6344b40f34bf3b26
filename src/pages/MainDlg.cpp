// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/MainDlg.h"

#include "model/codes.h"
#include "pages/PagePart.h"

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
const FieldForm& DelayForm() { return FormOf("outputSets[0].channels[0].delay"); }
constexpr int kDistanceLabelX = 228;
constexpr int kDistanceLabelWidth = 64;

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
const std::array<CValueRow::Ids, 4> kLimiterIds{
    {{1268, 3725, 1269}, {1271, 3726, 1272}, {1274, 3727, 1275}, {1277, 3728, 1278}}};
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
    {OutputGroup::Main,
     kMainL,
     kMainR,
     &ParamImage::mainLink,
     &ViewState::mainEqChannel,
     {{"主左", "Main L"},
      {"主右", "Main R"},
      kLeftMuteText,
      kRightMuteText,
      {"主输出压限", "Main Limit"},
      kLeftDelayText,
      kRightDelayText}},
    {OutputGroup::Center,
     kCenter,
     -1,
     nullptr,
     nullptr,
     {kNone, kNone, kSingleMuteText, kNone, {"中置压限", "Center Limit"}, {"中置延时", "Center Delay"}, kNone}},
    {OutputGroup::Sub,
     kSub,
     -1,
     nullptr,
     nullptr,
     {kNone, kNone, kSingleMuteText, kNone, {"超低压限", "SUB Limit"}, {"超低延时", "SUB Delay"}, kNone}},
    {OutputGroup::Rear,
     kRearL,
     kRearR,
     &ParamImage::rearLink,
     &ViewState::rearEqChannel,
     {{"后左", "Rear L"},
      {"后右", "Rear R"},
      kLeftMuteText,
      kRightMuteText,
      {"后置输出压限", "Rear Limit"},
      kLeftDelayText,
      kRightDelayText}},
    {OutputGroup::Surround,
     kSurroundL,
     kSurroundR,
     &ParamImage::surroundLink,
     &ViewState::surroundEqChannel,
     {{"环绕左", "Surround L"},
      {"环绕右", "Surround R"},
      kLeftMuteText,
      kRightMuteText,
      {"环绕输出压限", "Surround Limit"},
      kLeftDelayText,
      kRightDelayText}},
}};

bool HasText(const BiText& text) { return text.english[0] != '\0'; }

ParamImage& Image() { return TheModel().image; }
ViewState& View() { return TheModel().view; }

// The one enable rule of the page's parts: nothing but the mode buttons
// takes input unless outputMode names a set, and the advanced controls
// (SYNC, the limiter) only in full mode.
enum class Rule { Basic, Advanced };

bool Enabled(Rule rule, bool fullMode) {
    return OutputControlEnabled(Image().outputMode, fullMode, rule == Rule::Advanced);
}

PagePart Ruled(PagePart part, Rule rule, std::function<void(bool enabled)> setEnabled) {
    part.setFullMode = [rule, setEnabled](bool full) { setEnabled(Enabled(rule, full)); };
    return part;
}

bool PairTab(const OutputTab& tab) { return tab.IsPair(); }

// A text of the tab shown, where the tab has one: single tabs leave the
// pair controls' texts as they were.
void SetTabText(const BiText& text, const std::function<void(const QString&)>& apply) {
    if (HasText(text)) apply(Pick(text));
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

std::string DelayText(int code) { return FormText(DelayForm(), code); }

std::string DelayDistanceText(int code) {
    return FormatValue(DisplayKind::Distance, code, int(DelayForm().minimum), int(DelayForm().maximum), 1, 0, 0.0, 0.0,
                       "");
}

// ------------------------------------------------------------ delay row ----

CDelayRow::CDelayRow(QWidget* page, Ids ids, QPoint topLeft, std::function<U16le&()> delay)
    : QObject(page),
      m_row(new CValueRow(page, {ids.caption, ids.slider, ids.value}, topLeft, DelayForm(), U16Field(delay))),
      m_distance(new controls::CEdit_Static(page)),
      m_field(U16Field(std::move(delay))) {
    TagControl(m_distance, ids.distance);
    m_distance->SetKind(DisplayKind::Distance);
    m_distance->SetRange(int(DelayForm().minimum), int(DelayForm().maximum));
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

// The page's declaration: every part with its ids, place, field, texts,
// enable rule and the tabs it shows on, in the order a reload loads them.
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
    m_eq = new CEqPart(this, eq,
                       CEqPart::Binding{[this] { return CurrentEqChannel(); },
                                        [this]() -> std::uint8_t& { return Current().eqBypass; }},
                       nullptr, nullptr);

    m_channels = new CChannelPair(this, CChannelPair::Ids{kSyncId, kLeftId, kRightId}, layout::kButtonsAt, kButtonPitch,
                                  CChannelPair::Config{}, [this](EqChannel) { UpdateFromImage(); });
    ConfigurePair();
    // A link flag from the unit or a file while the right channel is shown:
    // the page moves to the one channel that is edited. Single tabs hide the
    // pair's buttons; they keep the names of the last pair shown, in the
    // language shown, and their enables.
    PagePart pair = ChannelPart(*m_channels, {}, {});
    pair.updateTexts = [this] {
        const OutputTabTexts& last = OutputTabOf(m_lastPair).texts;
        m_channels->UpdateTexts(last.leftButton, last.rightButton);
    };
    pair.setFullMode = [this](bool full) {
        m_channels->Sync()->setEnabled(Enabled(Rule::Advanced, full));
        if (Tab().IsPair()) m_channels->SetChannelsAllowed(Enabled(Rule::Basic, full));
    };
    pair.setVisible = [this](bool visible) {
        for (controls::CBitButton* b : {m_channels->Sync(), m_channels->Left(), m_channels->Right()})
            b->setVisible(visible);
    };
    AddPart(OnTabs(std::move(pair), PairTab));

    // The strips follow the effective set on every reload: a read image, a
    // recalled mode or a loaded file may have changed outputMode.
    PagePart eqPart = EqPartOf(*m_eq);
    eqPart.load = [this] {
        m_eq->SwitchChannel(CurrentEqChannel());
        m_eq->Load();
    };
    AddPart(Ruled(std::move(eqPart), Rule::Basic, [this](bool enabled) {
        for (int i = 0; i < m_eq->Strips().StripCount(); ++i) m_eq->Strips().Strip(i)->setEnabled(enabled);
        m_eq->ResetButton().setEnabled(enabled);
        m_eq->BypassButton().setEnabled(enabled);
        m_eq->SetCrossoverEnabled(enabled);
    }));

    // The mode buttons always take input.
    m_modes = new CChoiceButtons(this, kModes, kFirstModeButton, QPoint(kButtonPitch, 0),
                                 ByteField([]() -> std::uint8_t& { return Image().outputMode; }),
                                 [this](int) { UpdateFromImage(); });
    AddPart({[this] { m_modes->Load(); }, [this] { m_modes->UpdateTexts(); }});

    for (int s = 0; s < kMixSourceCount; ++s) {
        const QPoint at(kRight, kColumnsTop + kMixPitch * s);
        const auto source = std::size_t(s);
        CValueRow* row =
            new CValueRow(this, kMixIds[source].row, at, FormOf("outputSets[0].channels[0].mix[0].level"),
                          ByteField([this, source]() -> std::uint8_t& { return Current().mix[source].level; }));
        m_mix[source] = row;
        AddPart(
            Ruled(RowPart(*row, kMixCaptions[source]), Rule::Basic, [row](bool enabled) { row->SetEnabled(enabled); }));
        CFlagButton* mute = new CFlagButton(this, kMixIds[source].mute, QRect(at + kMixMuteOffset, kMixMuteSize),
                                            CFlagButton::Skin::Mute,
                                            [this, source]() -> std::uint8_t& { return Current().mix[source].mute; });
        m_mixMutes[source] = mute;
        AddPart(Ruled(FlagPart(*mute), Rule::Basic, [mute](bool enabled) { mute->Button()->setEnabled(enabled); }));
    }

    // The group limiter goes to the unit from the left channel; its title names the tab.
    CValueColumn* limiter =
        new CValueColumn(this, kLimiterTitleId, kTabs[0].texts.limiter, {kRight + layout::kColumnPitch, kColumnsTop},
                         CompressorRows(kLimiterIds, kLimiterCaptions, "outputSets[0].channels[0].limiter",
                                        CompressorBytes([this]() -> CompressorRecord& { return Left().limiter; })));
    PagePart limiterPart = ColumnPart(*limiter);
    limiterPart.updateTexts = [this, limiter] {
        limiter->UpdateTexts();
        SetTabText(Tab().texts.limiter, [limiter](const QString& t) { limiter->Title()->SetText(t); });
    };
    AddPart(Ruled(std::move(limiterPart), Rule::Advanced, [limiter](bool enabled) {
        for (int i = 0; i < limiter->RowCount(); ++i) limiter->At(i).SetEnabled(enabled);
    }));

    // The delays with the channels' mutes: the left (or single) channel's,
    // the right channel's on pair tabs only.
    const QPoint leftDelayAt(kRight, kDelaysTop);
    const QPoint rightDelayAt(kRight, kDelaysTop + kDelayPitch);
    CDelayRow* leftDelay = new CDelayRow(this, kLeftDelayIds, leftDelayAt, [this]() -> U16le& { return Left().delay; });
    m_rightDelay = new CDelayRow(this, kRightDelayIds, rightDelayAt, [this]() -> U16le& { return Right().delay; });
    CFlagButton* leftMute = new CFlagButton(this, kLeftMuteId, QRect(leftDelayAt + kMuteOffset, kMuteSize),
                                            CFlagButton::Skin::Push, [this]() -> std::uint8_t& { return Left().mute; });
    CFlagButton* rightMute =
        new CFlagButton(this, kRightMuteId, QRect(rightDelayAt + kMuteOffset, kMuteSize), CFlagButton::Skin::Push,
                        [this]() -> std::uint8_t& { return Right().mute; });
    const auto delayPart = [this](CDelayRow* delay, BiText OutputTabTexts::*text) {
        return Ruled({[delay] { delay->Load(); },
                      [this, delay, text] {
                          SetTabText(Tab().texts.*text, [delay](const QString& t) { delay->SetCaption(t); });
                      }},
                     Rule::Basic, [delay](bool enabled) { delay->SetEnabled(enabled); });
    };
    const auto mutePart = [this](CFlagButton* mute, BiText OutputTabTexts::*text) {
        PagePart part =
            Ruled(FlagPart(*mute), Rule::Basic, [mute](bool enabled) { mute->Button()->setEnabled(enabled); });
        part.updateTexts = [this, mute, text] {
            SetTabText(Tab().texts.*text, [mute](const QString& t) { mute->Button()->setText(t); });
        };
        return part;
    };
    AddPart(mutePart(leftMute, &OutputTabTexts::leftMute));
    AddPart(delayPart(leftDelay, &OutputTabTexts::leftDelay));
    PagePart rightMutePart = mutePart(rightMute, &OutputTabTexts::rightMute);
    rightMutePart.setVisible = [rightMute](bool visible) { rightMute->Button()->setVisible(visible); };
    AddPart(OnTabs(std::move(rightMutePart), PairTab));
    PagePart rightDelayPart = delayPart(m_rightDelay, &OutputTabTexts::rightDelay);
    rightDelayPart.setVisible = [this](bool visible) { m_rightDelay->SetVisible(visible); };
    AddPart(OnTabs(std::move(rightDelayPart), PairTab));

    ShowOutputTab();
    UpdateTexts();
}

PagePart CMainDlg::OnTabs(PagePart part, bool (*onTab)(const OutputTab& tab)) {
    part.shown = [this, onTab] { return onTab(Tab()); };
    return part;
}

OutputChannel& CMainDlg::Current() { return EffectiveOutputChannel(CurrentOutputChannel(Tab(), Image(), View())); }

OutputChannel& CMainDlg::Left() { return EffectiveOutputChannel(Tab().left); }

// A single tab has no right channel; its right controls are hidden and
// reach the single record, which they never write.
OutputChannel& CMainDlg::Right() { return EffectiveOutputChannel(Tab().IsPair() ? Tab().right : Tab().left); }

EqChannel CMainDlg::CurrentEqChannel() const { return kEqOutput + CurrentOutputChannel(Tab(), Image(), View()); }

void CMainDlg::ConfigurePair() {
    const OutputTab& tab = Tab();
    if (!tab.IsPair()) return;
    const auto link = tab.link;
    const int right = kEqOutput + tab.right;
    m_channels->Configure({[link]() -> std::uint8_t& { return Image().*link; }, &(View().*tab.shown),
                           kEqOutput + tab.left, right, [right] { UnlinkOutputPair(right); },
                           [this] { UpdateFromImage(); }});
}

void CMainDlg::ShowOutputTab() {
    m_group = OutputGroupOfTab(View().currentPage);
    if (Tab().IsPair()) m_lastPair = m_group;
    ConfigurePair();
    ShowParts();
    m_eq->SwitchChannel(CurrentEqChannel());
    m_eq->Graph().SelectSet(CurrentEqChannel());
    SetTitle(kGroupTitles[std::size_t(m_group)]);
}

void CMainDlg::LoadFromImage() {
    CPageDlg::LoadFromImage();
    // The enables follow outputMode, which the image just read may have changed.
    UpdateEnables();
    UpdateTexts();
}

}  // namespace t6::pages
