// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SysDlg.h"

#include <QPainter>
#include <QRegularExpressionValidator>

#include <mutex>

#include "controls/Palette.h"
#include "model/codes.h"
#include "model/fixed_text.h"
#include "model/model.h"
#include "pages/PageHost.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"

namespace t6::pages {

namespace {

using controls::CBitButton;
using controls::CEnglishEdit;
using controls::CFontStatic;
using controls::CSLamp;

constexpr int kSystemDialogId = 164;

// Control ids.
constexpr int kModeListId = 2604, kModeNameId = 2614;
constexpr int kRecallId = 1066, kStoreId = 1067;
constexpr int kExportId = 1069, kImportId = 1384, kExportAllId = 1388, kImportAllId = 1389;
constexpr int kSystemOldId = 2612, kSystemNewId = 2613, kSystemConfirmId = 1024, kSystemModifyId = 1065;
constexpr int kPanelOldId = 2610, kPanelNewId = 2611, kPanelConfirmId = 1369, kPanelModifyId = 1064;
constexpr int kPermissionEditId = 1023, kPermissionOkId = 1361, kPermissionTextId = 1412;
constexpr int kFirstMeterId = 3900;
constexpr int kModeNameLength = 20;

// Left: the settings. Right: the meters above the modes, the store
// permission and the passwords.
const QRect kSettingsGroup(8, 6, 252, 520);
constexpr int kRowsLeft = 20, kRowsTop = 28;
constexpr int kListCaptionWidth = 128, kListWidth = 96, kListRowPitch = 30;
const QRect kMeterPanel(270, 6, 847, 296);
const QRect kModeGroup(270, 310, 240, 216);
const QRect kPermissionGroup(516, 310, 230, 216);
const QRect kPasswordGroup(752, 310, 365, 216);

// The meters: four inputs with their scale, eight outputs with theirs.
constexpr int kMeterTop = 48, kMeterWidth = 20, kMeterHeight = 206;
constexpr int kInputScaleLeft = 292, kInputMetersLeft = 350, kInputMeterPitch = 52;
constexpr int kOutputScaleLeft = 574, kOutputMetersLeft = 632, kOutputMeterPitch = 58;
constexpr int kScaleWidth = 50;

constexpr std::array<BiText, CSysDlg::kMeterCount> kMeterCaptions{{
    {"音乐左", "Music L"},
    {"音乐右", "Music R"},
    {"话筒A", "Mic A"},
    {"话筒B", "Mic B"},
    {"主左", "Main L"},
    {"主右", "Main R"},
    {"中置", "Center"},
    {"超低音", "SUB"},
    {"后左", "Rear L"},
    {"后右", "Rear R"},
    {"环绕左", "Surr L"},
    {"环绕右", "Surr R"},
}};

constexpr BiText kStoreAllow{"有保存权限", "Store Allow"};
constexpr BiText kNoStoreAllow{"无保存权限", "No Store Allow"};

SystemRecord& System() { return TheModel().system; }

std::string Text(const QLineEdit& edit) { return edit.text().toStdString(); }

std::string CurrentSystemPassword() { return ReadFixedText(System().systemPassword); }
std::string CurrentPanelPassword() { return ReadFixedText(System().panelPassword); }

bool StoreAllowed() { return TheProtocolState().unitInfo.load() != 0; }

void Command(int command, int b) {
    if (CPageHost* host = MainWindow()) host->DeviceCommand(command, b);
}

// A maximum's field: the byte, then the master volume above it comes down to it.
Field MaximumField(int index, void (CPageHost::*clamp)()) {
    return {[index] { return int(System().maxVolume[std::size_t(index)]); },
            [index, clamp](int code) {
                System().maxVolume[std::size_t(index)] = std::uint8_t(code);
                if (CPageHost* host = MainWindow()) (host->*clamp)();
            }};
}

}  // namespace

CSysDlg::CSysDlg(QWidget* parent) : CPageDlg(parent, kSystemDialogId, {"系统", "System"}) {
    SetTitleShown(false);  // the settings fill the top-left corner

    // Group frames first, so that every control lies above them.
    Group(1362, kSettingsGroup, {"设置", "Setting"});
    Group(1367, kModeGroup, {"模式", "Mode"});
    Group(1365, kPermissionGroup, {"保存权限管理", "Save authority management "});
    Group(1368, kPasswordGroup, {"密码修改", "Password modification "});

    // --- settings: maxima, input gains, the hidden key, the lists ---
    struct RowTexts {
        CValueRow::Ids ids;
        BiText caption;
    };
    const RowTexts maxima[] = {{{2500, 2570, 2550}, {"效果最大音量", "Effect max volume"}},
                              {{2501, 2571, 2551}, {"话筒最大音量", "Mic max volume"}},
                              {{2502, 2572, 2552}, {"音乐最大音量", "Music max volume"}}};
    // maxVolume byte 4 effect, 5 microphone, 6 music.
    const Field maximumFields[] = {MaximumField(0, &CPageHost::ClampEffectVolume),
                                   MaximumField(1, &CPageHost::ClampMicVolume),
                                   MaximumField(2, &CPageHost::ClampMusicVolume)};
    int top = kRowsTop;
    for (std::size_t i = 0; i < m_maxima.size(); ++i, top += CValueRow::kHeight) {
        m_maxima[i] = new CValueRow(this, maxima[i].ids, {kRowsLeft, top}, FormOf("system.maxVolume[" + std::to_string(i) + "]"),
                                    maximumFields[i]);
        m_texts.emplace_back(m_maxima[i]->Caption(), maxima[i].caption);
    }
    const RowTexts gains[] = {{{2507, 2573, 2553}, {"VOD 输入增益", "VOD input gain"}},
                             {{2508, 2574, 2554}, {"BGM 输入增益", "BGM input gain"}},
                             {{2509, 2575, 2555}, {"COAX 输入增益", "COAX input gain"}},
                             {{2510, 2576, 2556}, {"OPTI/HDMI1~3/ARC 输入增益", "OPTI/HDMI1~3/ARC input gain"}}};
    for (std::size_t i = 0; i < m_gains.size(); ++i, top += CValueRow::kHeight) {
        m_gains[i] = new CValueRow(this, gains[i].ids, {kRowsLeft, top}, FormOf("system.inputGain[" + std::to_string(i) + "]"),
                                   ByteField([i]() -> std::uint8_t& { return System().inputGain[i]; }));
        m_texts.emplace_back(m_gains[i]->Caption(), gains[i].caption);
    }
    // The music key lives on the music page; this copy stays hidden.
    m_key = new CValueRow(this, {2511, 2577, 2557}, {kRowsLeft, top}, kMusicKeyForm,
                          HighNibbleField([]() -> std::uint8_t& { return System().sensitivityAndKey; }));
    for (QWidget* part : std::initializer_list<QWidget*>{m_key->Caption(), m_key->Slider(), m_key->Value()})
        part->hide();

    top += 8;
    struct ListRow {
        CCodeList** list;
        int captionId, id;
        BiText caption;
        std::span<const std::string_view> items;
        Field field;
    };
    const ListRow lists[] = {
        {&m_inputSelect, 2505, 2603, {"输入选择", "Music Input"}, kInputSelectNames,
         ByteField([]() -> std::uint8_t& { return System().inputSelect; })},
        {&m_sensitivity, 2506, 2601, {"模拟输入灵敏度", "VOD/BGM Sen"}, kSensitivityNames,
         LowNibbleField([]() -> std::uint8_t& { return System().sensitivityAndKey; })},
        {&m_phantom, 2503, 2600, {"后话筒幻像电源", "RearMic Phantom"}, kPhantomPowerNames,
         ByteField([]() -> std::uint8_t& { return System().phantomPower; })},
        {&m_remote, 2504, 2602, {"红外遥控", "IR Control"}, kRemoteControlNames,
         ByteField([]() -> std::uint8_t& { return System().remoteControl; })},
    };
    for (const ListRow& row : lists) {
        Caption(row.captionId, QRect(kRowsLeft, top + 2, kListCaptionWidth, 20), row.caption);
        *row.list = new CCodeList(this, row.id, QRect(kRowsLeft + kListCaptionWidth, top, kListWidth, 22),
                                   row.items, row.field);
        top += kListRowPitch;
    }

    // --- meters ---
    for (int i = 0; i < kMeterCount; ++i) {
        auto* meter = new CSLamp(this);
        TagControl(meter, kFirstMeterId + i);
        const int left = i < 4 ? kInputMetersLeft + i * kInputMeterPitch : kOutputMetersLeft + (i - 4) * kOutputMeterPitch;
        meter->setGeometry(left, kMeterTop, kMeterWidth, kMeterHeight);
        meter->LayoutSegments();
        m_meters[std::size_t(i)] = meter;
    }

    // --- modes and the file buttons ---
    const int modeLeft = kModeGroup.left() + 12, modeTop = kModeGroup.top() + 24;
    const int captionWidth = 52, fieldWidth = kModeGroup.width() - 24 - captionWidth;
    Caption(2514, QRect(modeLeft, modeTop + 2, captionWidth, 20), {"模式", "Mode"});
    m_modeList.setParent(this);
    TagControl(&m_modeList, kModeListId);
    m_modeList.setGeometry(modeLeft + captionWidth, modeTop, fieldWidth, 24);
    m_modeList.setMaxVisibleItems(kModeCount);
    m_controls.push_back(&m_modeList);
    connect(&m_modeList, &QComboBox::activated, this, &CSysDlg::OnModePicked);
    Caption(2515, QRect(modeLeft, modeTop + 34, captionWidth, 20), {"名称", "Name"});
    MakeEdit(m_modeName, kModeNameId, QRect(modeLeft + captionWidth, modeTop + 32, fieldWidth, 24), kModeNameLength);
    const int halfWidth = (kModeGroup.width() - 24 - 8) / 2, buttonHeight = 28, rightHalf = modeLeft + halfWidth + 8;
    m_texts.emplace_back(MakeButton(kRecallId, QRect(modeLeft, modeTop + 68, halfWidth, buttonHeight), &CSysDlg::Recall),
                         BiText{"调用设备模式", "Recall Mode"});
    m_texts.emplace_back(MakeButton(kStoreId, QRect(rightHalf, modeTop + 68, halfWidth, buttonHeight), &CSysDlg::Store),
                         BiText{"保存设备模式", "Store Mode"});
    const auto host = [](void (CPageHost::*operation)()) {
        return [operation] {
            if (CPageHost* window = MainWindow()) (window->*operation)();
        };
    };
    struct FileButton {
        int id;
        QRect where;
        BiText text;
        void (CPageHost::*operation)();
    };
    const FileButton files[] = {
        {kExportId, QRect(modeLeft, modeTop + 106, halfWidth, buttonHeight), {"导出", "Export"}, &CPageHost::SavePreset},
        {kImportId, QRect(rightHalf, modeTop + 106, halfWidth, buttonHeight), {"导入", "Import"}, &CPageHost::LoadPreset},
        {kExportAllId, QRect(modeLeft, modeTop + 142, halfWidth, buttonHeight), {"导出所有", "Export all"},
         &CPageHost::ExportBank},
        {kImportAllId, QRect(rightHalf, modeTop + 142, halfWidth, buttonHeight), {"导入所有", "Import all"},
         &CPageHost::LoadBank},
    };
    for (const FileButton& file : files) {
        CBitButton* button = MakeButton(file.id, file.where, nullptr);
        connect(button, &CBitButton::clicked, this, host(file.operation));
        m_texts.emplace_back(button, file.text);
    }

    // --- store permission ---
    const int permissionLeft = kPermissionGroup.left() + 8, permissionTop = kPermissionGroup.top() + 24;
    const int permissionWidth = kPermissionGroup.width() - 16;
    Caption(1366, QRect(permissionLeft, permissionTop, permissionWidth, 20),
            {"系统密码验证", "System password verification"});
    MakeEdit(m_permissionEdit, kPermissionEditId, QRect(permissionLeft, permissionTop + 24, permissionWidth, 24),
             int(kSystemPasswordLength));
    m_permissionEdit.setEchoMode(QLineEdit::Password);
    connect(&m_permissionEdit, &QLineEdit::textChanged, this, [this] { UpdatePermissionOk(); });
    m_texts.emplace_back(MakeButton(kPermissionOkId, QRect(permissionLeft, permissionTop + 58, permissionWidth, 28),
                                    &CSysDlg::ConfirmPermission),
                         BiText{"确定", "OK"});
    m_permissionText.setParent(this);
    TagControl(&m_permissionText, kPermissionTextId);
    m_permissionText.SetTextColor(controls::colour::kText);
    m_permissionText.SetCentered();
    m_permissionText.setGeometry(permissionLeft, permissionTop + 100, permissionWidth, 20);

    // --- passwords: the system group left, the panel group right ---
    struct PasswordColumn {
        PasswordGroup* group;
        int left;
        int titleId;
        BiText title;
        std::array<int, 3> captionIds, editIds;
        int modifyId;
        std::size_t length;
        bool digitsOnlyOld, digitsOnlyNew;
        void (CSysDlg::*change)();
    };
    const int passwordTop = kPasswordGroup.top() + 22, columnWidth = 176;
    const PasswordColumn groups[] = {
        {&m_system, kPasswordGroup.left() + 6, 2513, {"系统密码修改", "System password modify"},
         {2592, 2593, 1370}, {kSystemOldId, kSystemNewId, kSystemConfirmId}, kSystemModifyId,
         kSystemPasswordLength, true, true, &CSysDlg::ChangeSystemPassword},
        {&m_panel, kPasswordGroup.left() + 6 + columnWidth + 4, 2512, {"面板密码锁修改", "Panel password modify"},
         {2590, 2591, 1371}, {kPanelOldId, kPanelNewId, kPanelConfirmId}, kPanelModifyId, kPanelPasswordLength,
         false, true, &CSysDlg::ChangePanelPassword},
    };
    const std::array<BiText, 3> captions{{{"旧密码", "Old password"}, {"新密码", "New password"},
                                          {"确认密码", "Confirm password"}}};
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    std::size_t next = 0;
    for (const PasswordColumn& column : groups) {
        Caption(column.titleId, QRect(column.left, passwordTop, columnWidth, 18), column.title);
        std::array<CEnglishEdit*, 3> edits{};
        for (std::size_t i = 0; i < 3; ++i) {
            const int rowTop = passwordTop + 22 + int(i) * 40;
            Caption(column.captionIds[i], QRect(column.left, rowTop, columnWidth, 16), captions[i]);
            edits[i] = MakeEdit(m_passwordEdits[next++], column.editIds[i],
                                QRect(column.left, rowTop + 17, columnWidth, 22), int(column.length));
            edits[i]->setEchoMode(QLineEdit::Password);
        }
        if (column.digitsOnlyOld) edits[0]->setValidator(digits);
        if (column.digitsOnlyNew) edits[1]->setValidator(digits);
        CBitButton* modify =
            MakeButton(column.modifyId, QRect(column.left, passwordTop + 146, columnWidth, 28), column.change);
        m_texts.emplace_back(modify, BiText{"修改", "Modify"});
        *column.group = {edits[0], edits[1], edits[2], modify, column.length};
        const bool isSystem = column.group == &m_system;
        // Typing, Backspace, Delete and pasting all change the text: the
        // chain is worked out again from all three edits each time.
        for (CEnglishEdit* edit : edits) {
            connect(edit, &QLineEdit::textChanged, this, [this, isSystem] {
                if (isSystem) UpdateChain(m_system, CurrentSystemPassword());
                else UpdateChain(m_panel, CurrentPanelPassword());
            });
        }
    }

    UpdateTexts();
    ResetGroup(m_system, CurrentSystemPassword());
    ResetGroup(m_panel, CurrentPanelPassword());
}

CSysDlg::~CSysDlg() = default;

// --- building -------------------------------------------------------------------

CBitButton* CSysDlg::MakeButton(int id, QRect where, void (CSysDlg::*action)()) {
    auto* button = new CBitButton(this, id);
    TagControl(button, id);
    SkinPageButton(*button);
    button->setGeometry(where);
    if (action) connect(button, &CBitButton::clicked, this, action);
    m_controls.push_back(button);
    return button;
}

CEnglishEdit* CSysDlg::MakeEdit(CEnglishEdit& edit, int id, QRect where, int maxLength) {
    edit.setParent(this);
    edit.SetControlId(id);
    TagControl(&edit, id);
    edit.setMaxLength(maxLength);
    edit.setGeometry(where);
    m_controls.push_back(&edit);
    return &edit;
}

void CSysDlg::Caption(int id, QRect where, BiText text) {
    auto* label = new CFontStatic(this);
    TagControl(label, id);
    label->SetTextColor(controls::colour::kText);
    label->setGeometry(where);
    m_texts.emplace_back(label, text);
}

QGroupBox* CSysDlg::Group(int id, QRect where, BiText text) {
    auto* group = new QGroupBox(this);
    TagControl(group, id);
    group->setGeometry(where);
    group->lower();
    m_texts.emplace_back(group, text);
    return group;
}

QWidget* CSysDlg::Control(int id) const {
    for (QWidget* control : m_controls) {
        if (control->objectName() == QString::number(id)) return control;
    }
    return nullptr;
}

// --- texts and enables ----------------------------------------------------------------

void CSysDlg::UpdateTexts() {
    CPageDlg::UpdateTexts();
    for (const auto& [widget, text] : m_texts) {
        if (auto* label = qobject_cast<CFontStatic*>(widget)) label->SetText(Pick(text));
        else if (auto* button = qobject_cast<CBitButton*>(widget)) button->setText(Pick(text));
        else if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(Pick(text));
    }
    m_permissionText.SetText(Pick(StoreAllowed() && TheModel().connected ? kStoreAllow : kNoStoreAllow));
    update();
}

void CSysDlg::UpdateEnables() {
    const bool full = FullMode();
    Phantom()->setEnabled(full);
    Remote()->setEnabled(full);
    for (CValueRow* row : m_gains) row->SetEnabled(full);
    CPageDlg::UpdateEnables();
}

ModeState CSysDlg::CurrentModeState() const {
    const Model& model = TheModel();
    return {model.connected, model.bank.bankLoaded, StoreAllowed(), model.system.presetNumber};
}

void CSysDlg::FillModeList() {
    const ModeState state = CurrentModeState();
    const bool bankKnown = state.connected || state.bankLoaded;
    {
        // The slot names are read beside the link thread's name answers.
        std::lock_guard lock(LinkLock());
        const QSignalBlocker quiet(m_modeList);
        m_modeList.clear();
        for (int mode = 1; mode <= kModeCount; ++mode) {
            const std::string name =
                bankKnown ? ReadFixedText(TheModel().bank.slots[std::size_t(mode - 1)].presetName) : std::string();
            m_modeList.addItem(QString::fromLatin1(ModeItemText(mode, name)));
        }
        const std::optional<int> selected = ModeSelection(state);
        m_modeList.setCurrentIndex(selected.value_or(-1));
        const auto& named = bankKnown && selected ? TheModel().bank.slots[std::size_t(*selected)].presetName
                                                  : TheModel().image.presetName;
        m_modeName.setText(QString::fromLatin1(ReadFixedText(named)));
    }
    const ModeEnables e = ModeEnablesOf(state);
    m_modeList.setEnabled(e.modeList);
    m_modeName.setEnabled(e.name);
    Control(kRecallId)->setEnabled(e.recall);
    Control(kStoreId)->setEnabled(e.store);
    Control(kExportId)->setEnabled(e.exportOne);
    Control(kImportId)->setEnabled(e.import);
    Control(kExportAllId)->setEnabled(e.exportAll);
    Control(kImportAllId)->setEnabled(e.importAll);
}

void CSysDlg::UpdatePermission() {
    const ModeEnables e = ModeEnablesOf(CurrentModeState());
    m_permissionText.SetText(Pick(StoreAllowed() && TheModel().connected ? kStoreAllow : kNoStoreAllow));
    m_permissionEdit.setEnabled(e.permissionEdit);
    m_modeName.setEnabled(e.name);
    Control(kStoreId)->setEnabled(e.store);
    Control(kImportId)->setEnabled(e.import);
    Control(kImportAllId)->setEnabled(e.importAll);
    UpdatePermissionOk();
}

void CSysDlg::UpdatePermissionOk() {
    Control(kPermissionOkId)->setEnabled(
        PermissionConfirmable(m_permissionEdit.isEnabled(), CurrentSystemPassword(), Text(m_permissionEdit)));
}

void CSysDlg::OnModePicked(int index) {
    if (index < 0) return;
    const int mode = index + 1;
    const bool storable = StorableAfterPick(mode, CurrentModeState());
    Control(kStoreId)->setEnabled(storable);
    m_modeName.setEnabled(storable);
    std::lock_guard lock(LinkLock());
    m_modeName.setText(QString::fromLatin1(ReadFixedText(TheModel().bank.slots[std::size_t(index)].presetName)));
}

// --- loading ---------------------------------------------------------------------------

void CSysDlg::LoadFromImage() {
    FillModeList();
    UpdatePermission();
    for (CValueRow* row : m_maxima) row->Load();
    m_phantom->Load();
    m_remote->Load();
    m_inputSelect->Load();
    m_sensitivity->Load();
    for (CValueRow* row : m_gains) row->Load();
    m_key->Load();
    ResetGroup(m_panel, CurrentPanelPassword());
    ResetGroup(m_system, CurrentSystemPassword());
    if (!TheModel().connected) ClearMeters();
}

void CSysDlg::ResetGroup(const PasswordGroup& group, std::string_view current) {
    for (CEnglishEdit* edit : {group.old, group.fresh, group.confirm}) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    UpdateChain(group, current);
}

void CSysDlg::UpdateChain(const PasswordGroup& group, std::string_view current) {
    const PasswordChain chain = PasswordChainOf(TheModel().connected, current, Text(*group.old), Text(*group.fresh),
                                                Text(*group.confirm), group.length);
    group.old->setEnabled(chain.oldEnabled);
    group.fresh->setEnabled(chain.newEnabled);
    group.confirm->setEnabled(chain.confirmEnabled);
    group.modify->setEnabled(chain.modifyEnabled);
}

// --- modes -----------------------------------------------------------------------------

void CSysDlg::Recall() {
    const int index = m_modeList.currentIndex();
    if (index < 0) return;
    const int mode = index + 1;
    if (CPageHost* host = MainWindow()) host->RecallMode(mode);
    // Off line the mode came from the loaded bank at once; connected, the
    // page reloads when the unit's settings arrive.
    if (!TheModel().connected) UpdateFromImage();
}

void CSysDlg::Store() {
    const int index = m_modeList.currentIndex();
    if (index < 0 || !TheModel().connected) return;
    const int mode = index + 1;
    if (mode > kLastStorableMode) return;
    const std::string name = Text(m_modeName);
    // Old and new password equal: the unit takes it as the authentication
    // that allows storing.
    EnterNewSystemPassword(CurrentSystemPassword());
    Command(kCmdSystemPassword, 0);
    {
        std::lock_guard lock(LinkLock());
        StoreCurrentIntoSlot(mode, name, TheProtocolState().unitSlotRecords.load() != 0);
    }
    Command(kCmdStoreName, mode);
    FillModeList();
    UpdatePermission();
}

// --- passwords -------------------------------------------------------------------------

void CSysDlg::ConfirmPermission() {
    EnterNewSystemPassword(Text(m_permissionEdit));
    Command(kCmdSystemPassword, 0);
    {
        const QSignalBlocker quiet(m_permissionEdit);
        m_permissionEdit.clear();
    }
    if (TheModel().connected) TheProtocolState().unitInfo = 1;
    UpdatePermission();
}

void CSysDlg::ChangeSystemPassword() {
    if (!m_system.modify->isEnabled()) return;
    EnterNewSystemPassword(Text(*m_system.fresh));
    Command(kCmdSystemPassword, 0);
    ResetGroup(m_system, CurrentSystemPassword());
    UpdatePermissionOk();
}

void CSysDlg::ChangePanelPassword() {
    if (!m_panel.modify->isEnabled()) return;
    EnterNewPanelPassword(Text(*m_panel.fresh));
    Command(kCmdPanelPassword, 0);
    ResetGroup(m_panel, CurrentPanelPassword());
}

// --- meters ----------------------------------------------------------------------------

void CSysDlg::UpdateMeters(int pollCommand) {
    m_lastMeterPoll = pollCommand;
    if (!TheModel().connected) {
        ClearMeters();
        return;
    }
    const LevelMeterState& readings = TheMeterState();
    for (int i = 0; i < kMeterCount; ++i) {
        CSLamp& meter = *m_meters[std::size_t(i)];
        if (pollCommand == kCmdMeterLevels) meter.SetLevel(readings.meters[std::size_t(i)].load());
        else meter.SetLimit(readings.meters[std::size_t(kMeterCount + i)].load());
    }
}

void CSysDlg::ClearMeters() {
    for (CSLamp* meter : m_meters) meter->ClearLamp();
}

void CSysDlg::hideEvent(QHideEvent* event) {
    // The unit reports levels only while this page shows: a hidden page
    // never comes back with a stale reading.
    ClearMeters();
    CPageDlg::hideEvent(event);
}

void CSysDlg::paintEvent(QPaintEvent* event) {
    CPageDlg::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(kMeterPanel, controls::colour::kEditBase);
    p.setPen(controls::colour::kFrame);
    p.drawRect(kMeterPanel.adjusted(0, 0, -1, -1));

    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    // Each scale beside its meters: a label every 6 dB, the clip and limit
    // marks above, the unit on top.
    const auto& segments = m_meters.front()->Segments();
    const auto drawScale = [&](int left, int bottomDb, const char* unit) {
        p.setPen(controls::colour::kTitle);
        const auto rowOf = [&](int segment) {
            const controls::IntRect& s = segments[std::size_t(segment)];
            return QRect(left, kMeterTop + s.top - 4, kScaleWidth, s.bottom - s.top + 8);
        };
        for (int db : ScaleLabels(bottomDb)) {
            const QString text = db > 0 ? QStringLiteral("+%1").arg(db) : QString::number(db);
            p.drawText(rowOf(ScaleSegment(db, bottomDb)), Qt::AlignRight | Qt::AlignVCenter, text);
        }
        p.drawText(rowOf(controls::kLampClip), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Clip"));
        p.drawText(QRect(left, kMeterTop - 16, kScaleWidth, 12), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Limit"));
        p.drawText(QRect(left, kMeterTop - 34, kScaleWidth, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromLatin1(unit));
    };
    drawScale(kInputScaleLeft, kInputScaleBottomDb, "dB");
    drawScale(kOutputScaleLeft, kOutputScaleBottomDb, "dBv");

    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(controls::colour::kText);
    for (int i = 0; i < kMeterCount; ++i) {
        const QRect meter = m_meters[std::size_t(i)]->geometry();
        p.drawText(QRect(meter.center().x() - 30, meter.bottom() + 6, 60, 16), Qt::AlignHCenter | Qt::AlignTop,
                   Pick(kMeterCaptions[std::size_t(i)]));
    }
}

}  // namespace t6::pages
