// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SysDlg.h"

#include <QRegularExpressionValidator>

#include <mutex>

#include "controls/Palette.h"
#include "model/codes.h"
#include "model/fixed_text.h"
#include "model/model.h"
#include "pages/PageHost.h"
#include "protocol/connection.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"

namespace t6::pages {

namespace {

using controls::CBitButton;
using controls::CEnglishEdit;
using controls::CMeterPanel;
using controls::CSLamp;
using Kind = CTextParts::Kind;

// Lays out and runs the system page. Value rows and lists edit the system record directly, while
// recalling and storing modes, the permission and the passwords go out through the main window's
// connection. LoadFromImage brings the controls back in line with the model, and the enables are
// worked out from the connection, the bank, the permission flag and the typed text. The
// constructor has to create m_parts before anything asks Button() for a button, and has to fill
// the password groups before their edits are connected. Preset names in the bank are read under
// LinkLock.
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
constexpr QRect kSettingsGroup(8, 6, 252, 520);
constexpr QPoint kRowsTopLeft(20, 28);
// Has to equal the number of rows SettingRows returns: the constructor multiplies it by the row
// height to find where the hidden key row and the lists go. A row added there without raising this
// number would lie under the first list.
constexpr int kValueRows = 7;  // three maxima, four input gains
constexpr CListColumn::Layout kListLayout{128, 96, 30};
constexpr QRect kMeterPanel(270, 6, 847, 296);
constexpr QRect kModeGroup(270, 310, 240, 216);
constexpr QRect kPermissionGroup(516, 310, 230, 216);
constexpr QRect kPasswordGroup(752, 310, 365, 216);

// The mode group: two captioned fields, then three rows of two buttons.
constexpr int kModeLeft = kModeGroup.left() + 12, kModeTop = kModeGroup.top() + 24;
// The 24 is a 12 pixel margin on both sides: 240 - 24 - 52 leaves 164 for the field.
constexpr int kModeCaptionWidth = 52, kModeFieldWidth = kModeGroup.width() - 24 - kModeCaptionWidth;
// Two buttons with a gap of 8 fill the same inner width: (240 - 24 - 8) / 2 = 104.
constexpr int kHalfWidth = (kModeGroup.width() - 24 - 8) / 2, kButtonHeight = 28;
constexpr QRect ModeCaption(int top) { return {kModeLeft, kModeTop + top + 2, kModeCaptionWidth, 20}; }
constexpr QRect ModeField(int top) { return {kModeLeft + kModeCaptionWidth, kModeTop + top, kModeFieldWidth, 24}; }
// Column 0 starts at x = 282, column 1 at 282 + 104 + 8 = 394. The second button ends at 498, 12
// short of the group's edge at 510.
constexpr QRect ModeButton(int column, int top) {
    return {kModeLeft + column * (kHalfWidth + 8), kModeTop + top, kHalfWidth, kButtonHeight};
}

// The store permission: caption, password edit, OK and the permission text.
constexpr int kPermissionLeft = kPermissionGroup.left() + 8, kPermissionTop = kPermissionGroup.top() + 24;
constexpr int kPermissionWidth = kPermissionGroup.width() - 16;
// The top is counted from kPermissionTop, not from the frame: PermissionRow(58, 28) starts at y =
// 334 + 58 = 392.
constexpr QRect PermissionRow(int top, int height) {
    return {kPermissionLeft, kPermissionTop + top, kPermissionWidth, height};
}

// The passwords: the system column left, the panel column right, each a
// title, three captioned edits (old, new, confirm) and Modify.
constexpr int kPasswordTop = kPasswordGroup.top() + 22, kPasswordWidth = 176;
// The columns start at x = 758 and 758 + 176 + 4 = 938. The panel column ends at 1114, just inside
// the group's edge at 1117, so the width has almost no room to grow.
constexpr int kSystemColumn = kPasswordGroup.left() + 6, kPanelColumn = kSystemColumn + kPasswordWidth + 4;
constexpr QRect PasswordTitle(int left) { return {left, kPasswordTop, kPasswordWidth, 18}; }
// Captions and edits repeat every 40 pixels. The last edit (row 2) covers 119 to 141 below
// kPasswordTop, which leaves 5 pixels before the Modify button at 146; a fourth row would need
// that button moved.
constexpr QRect PasswordCaption(int left, int row) { return {left, kPasswordTop + 22 + row * 40, kPasswordWidth, 16}; }
constexpr QRect PasswordEdit(int left, int row) { return {left, kPasswordTop + 39 + row * 40, kPasswordWidth, 22}; }
constexpr QRect PasswordModify(int left) { return {left, kPasswordTop + 146, kPasswordWidth, 28}; }

constexpr BiText kOld{"旧密码", "Old password"}, kNew{"新密码", "New password"},
    kConfirm{"确认密码", "Confirm password"};
constexpr BiText kModify{"修改", "Modify"};

// Frames first, so that every control lies above them.
constexpr CTextParts::Part kTextParts[] = {
    {Kind::Frame, 1362, kSettingsGroup, {"设置", "Setting"}},
    {Kind::Frame, 1367, kModeGroup, {"模式", "Mode"}},
    {Kind::Frame, 1365, kPermissionGroup, {"保存权限管理", "Save authority management "}},
    {Kind::Frame, 1368, kPasswordGroup, {"密码修改", "Password modification "}},
    {Kind::Caption, 2514, ModeCaption(0), {"模式", "Mode"}},
    {Kind::Caption, 2515, ModeCaption(32), {"名称", "Name"}},
    {Kind::Button, kRecallId, ModeButton(0, 68), {"调用设备模式", "Recall Mode"}},
    {Kind::Button, kStoreId, ModeButton(1, 68), {"保存设备模式", "Store Mode"}},
    {Kind::Button, kExportId, ModeButton(0, 106), {"导出", "Export"}},
    {Kind::Button, kImportId, ModeButton(1, 106), {"导入", "Import"}},
    {Kind::Button, kExportAllId, ModeButton(0, 142), {"导出所有", "Export all"}},
    {Kind::Button, kImportAllId, ModeButton(1, 142), {"导入所有", "Import all"}},
    {Kind::Caption, 1366, PermissionRow(0, 20), {"系统密码验证", "System password verification"}},
    {Kind::Button, kPermissionOkId, PermissionRow(58, 28), {"确定", "OK"}},
    {Kind::Caption, 2513, PasswordTitle(kSystemColumn), {"系统密码修改", "System password modify"}},
    {Kind::Caption, 2592, PasswordCaption(kSystemColumn, 0), kOld},
    {Kind::Caption, 2593, PasswordCaption(kSystemColumn, 1), kNew},
    {Kind::Caption, 1370, PasswordCaption(kSystemColumn, 2), kConfirm},
    {Kind::Button, kSystemModifyId, PasswordModify(kSystemColumn), kModify},
    {Kind::Caption, 2512, PasswordTitle(kPanelColumn), {"面板密码锁修改", "Panel password modify"}},
    {Kind::Caption, 2590, PasswordCaption(kPanelColumn, 0), kOld},
    {Kind::Caption, 2591, PasswordCaption(kPanelColumn, 1), kNew},
    {Kind::Caption, 1371, PasswordCaption(kPanelColumn, 2), kConfirm},
    {Kind::Button, kPanelModifyId, PasswordModify(kPanelColumn), kModify},
};

// The meters in the panel: four inputs with their scale, eight outputs with
// theirs.
constexpr int kMeterTop = 42;
constexpr QSize kMeterSize(20, 206);
// Input meter i is placed at 80 + i * 52, so the fourth one is at 236, ahead of the output scale
// at 304.
constexpr int kInputScaleLeft = 22, kInputMetersLeft = 80, kInputMeterPitch = 52, kInputMeters = 4;
// The eighth output meter is at 362 + 7 * 58 = 768, within the panel's width of 847.
constexpr int kOutputScaleLeft = 304, kOutputMetersLeft = 362, kOutputMeterPitch = 58;

// The order is shared: entry i names the lamp with id kFirstMeterId + i and the reading with index
// i. Center, entry 6, is control 3906. The first kInputMeters entries have to stay the inputs,
// because the panel splits its two sections there.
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

// The field lambdas call this on each access instead of keeping a reference to the record.
SystemRecord& System() { return TheModel().system; }

// A meter scale's labels: every 6 dB from its top (with "+" above 0 dB) and its bottom.
std::vector<CMeterPanel::ScaleMark> ScaleMarks(int bottomDb) {
    std::vector<CMeterPanel::ScaleMark> marks;
    // Only positive values need a sign added: 6 becomes "+6", 0 stays "0" and -12 brings its own
    // minus.
    for (int db : ScaleLabels(bottomDb))
        marks.push_back({ScaleSegment(db, bottomDb), db > 0 ? QStringLiteral("+%1").arg(db) : QString::number(db)});
    return marks;
}

std::string Text(const QLineEdit& edit) { return edit.text().toStdString(); }

// Both password readers return a string by value. Callers may pass the result straight on as a
// string_view, because the temporary lives until that call has returned; a view kept longer would
// dangle.
std::string CurrentSystemPassword() { return ReadFixedText(System().systemPassword); }
std::string CurrentPanelPassword() { return ReadFixedText(System().panelPassword); }

// Every nonzero value counts as permission; ConfirmPermission sets it to 1. The flag says nothing
// about the connection, which is why the permission text tests both.
bool StoreAllowed() { return TheProtocolState().unitInfo.load() != 0; }

// The main window's connection, when there is a window.
Connection* Unit() {
    CPageHost* host = MainWindow();
    // Null without a main window, so callers test the pointer before each command.
    return host ? &host->connection() : nullptr;
}

// A maximum's field: the byte, then the master volume above it comes down to it.
Field MaximumField(int index, void (CPageHost::*clamp)()) {
    return {[index] { return int(System().maxVolume[std::size_t(index)]); },
            [index, clamp](int code) {
                // The new maximum is written before the clamp runs, so that the clamp can work
                // with it. Without a main window only the byte changes.
                System().maxVolume[std::size_t(index)] = std::uint8_t(code);
                if (CPageHost* host = MainWindow()) (host->*clamp)();
            }};
}

// The settings' value rows: maxVolume byte 4 effect, 5 microphone, 6 music;
// then the input gains.
std::vector<CValueColumn::Row> SettingRows() {
    // Forms are looked up by a name built from the index: maximum(1) asks for
    // "system.maxVolume[1]". The same index has to go to the form and to the field of a row, or
    // the row would show one value's range and edit another.
    const auto maximum = [](std::size_t i) { return FormOf("system.maxVolume[" + std::to_string(i) + "]"); };
    const auto gain = [](std::size_t i) { return FormOf("system.inputGain[" + std::to_string(i) + "]"); };
    const auto gainField = [](std::size_t i) {
        return ByteField([i]() -> std::uint8_t& { return System().inputGain[i]; });
    };
    return {
        {{2500, 2570, 2550},
         {"效果最大音量", "Effect max volume"},
         maximum(0),
         MaximumField(0, &CPageHost::ClampEffectVolume)},
        {{2501, 2571, 2551},
         {"话筒最大音量", "Mic max volume"},
         maximum(1),
         MaximumField(1, &CPageHost::ClampMicVolume)},
        {{2502, 2572, 2552},
         {"音乐最大音量", "Music max volume"},
         maximum(2),
         MaximumField(2, &CPageHost::ClampMusicVolume)},
        {{2507, 2573, 2553}, {"VOD 输入增益", "VOD input gain"}, gain(0), gainField(0)},
        {{2508, 2574, 2554}, {"BGM 输入增益", "BGM input gain"}, gain(1), gainField(1)},
        {{2509, 2575, 2555}, {"COAX 输入增益", "COAX input gain"}, gain(2), gainField(2)},
        {{2510, 2576, 2556}, {"OPTI/HDMI1~3/ARC 输入增益", "OPTI/HDMI1~3/ARC input gain"}, gain(3), gainField(3)},
    };
}

// The settings' lists, in the order of CSysDlg's accessors.
std::vector<CListColumn::Row> ListRows() {
    return {
        {2505, 2603, {"输入选择", "Music Input"}, kInputSelectNames, ByteField([]() -> std::uint8_t& {
             return System().inputSelect;
         })},
        {2506, 2601, {"模拟输入灵敏度", "VOD/BGM Sen"}, kSensitivityNames, LowNibbleField([]() -> std::uint8_t& {
             // This list owns only the low nibble. The high nibble of the same byte belongs to the
             // music key, which m_key edits: in 0x53 the 3 is this list's part and the 5 is the
             // key's. A plain ByteField here would overwrite the key.
             return System().sensitivityAndKey;
         })},
        {2503, 2600, {"后话筒幻像电源", "RearMic Phantom"}, kPhantomPowerNames, ByteField([]() -> std::uint8_t& {
             return System().phantomPower;
         })},
        {2504, 2602, {"红外遥控", "IR Control"}, kRemoteControlNames, ByteField([]() -> std::uint8_t& {
             return System().remoteControl;
         })},
    };
}

}  // namespace

CSysDlg::CSysDlg(QWidget* parent) : CPageDlg(parent, kSystemDialogId, {"系统", "System"}) {
    SetTitleShown(false);  // the settings fill the top-left corner
    // Comes first because it creates the captions, frames and buttons of kTextParts; Button()
    // looks them up here, both later in this constructor and in the enable methods.
    m_parts = new CTextParts(this, kTextParts);

    // --- settings: maxima, input gains, the hidden key, the lists ---
    m_settings = new CValueColumn(this, 0, {}, kRowsTopLeft, SettingRows());
    const QPoint keyAt = kRowsTopLeft + QPoint(0, kValueRows * CValueRow::kHeight);
    // The music key lives on the music page; this copy stays hidden.
    m_key = new CValueRow(this, {2511, 2577, 2557}, keyAt, kMusicKeyForm,
                          HighNibbleField([]() -> std::uint8_t& { return System().sensitivityAndKey; }));
    // The row's caption, slider and value are hidden one by one. The row itself stays in use:
    // LoadFromImage still loads it.
    for (QWidget* part : std::initializer_list<QWidget*>{m_key->Caption(), m_key->Slider(), m_key->Value()})
        part->hide();
    // Starts 8 pixels below the key row's own position, since the hidden row needs no space.
    m_lists = new CListColumn(this, keyAt + QPoint(0, 8), kListLayout, ListRows());

    // --- meters ---
    m_meterPanel = new CMeterPanel(this, kMeterPanel, kMeterTop, kMeterSize,
                                   {{kInputScaleLeft, QStringLiteral("dB"), ScaleMarks(kInputScaleBottomDb),
                                     kInputMetersLeft, kInputMeterPitch, kInputMeters},
                                    {kOutputScaleLeft, QStringLiteral("dBv"), ScaleMarks(kOutputScaleBottomDb),
                                     kOutputMetersLeft, kOutputMeterPitch, kMeterCount - kInputMeters}});
    for (int i = 0; i < kMeterCount; ++i) TagControl(&m_meterPanel->Meter(i), kFirstMeterId + i);

    // --- modes and the file buttons ---
    m_modeList = new QComboBox(this);
    TagControl(m_modeList, kModeListId);
    m_modeList->setGeometry(ModeField(0));
    // As many visible items as there are modes, so that the open list need not scroll.
    m_modeList->setMaxVisibleItems(kModeCount);
    m_modeName = MakeTextEdit(this, kModeNameId, ModeField(32), kModeNameLength);

    // --- store permission ---
    m_permissionEdit = MakeTextEdit(this, kPermissionEditId, PermissionRow(24, 24), int(kSystemPasswordLength));
    m_permissionEdit->setEchoMode(QLineEdit::Password);
    m_permissionText = MakeCaption(this, kPermissionTextId, PermissionRow(100, 20));
    m_permissionText->SetCentered();

    // --- passwords ---
    struct PasswordColumn {
        // Points at the page's own member, which the loop below fills.
        PasswordGroup* group;
        int left;
        std::array<int, 3> editIds;
        int modifyId;
        // Used twice: as the length limit of the three edits, and, kept in the group, as the
        // length UpdateChain hands to PasswordChainOf.
        std::size_t length;
        bool digitsOnlyOld;
    };
    const PasswordColumn columns[] = {
        {&m_system,
         kSystemColumn,
         {kSystemOldId, kSystemNewId, kSystemConfirmId},
         kSystemModifyId,
         kSystemPasswordLength,
         true},
        {&m_panel,
         kPanelColumn,
         {kPanelOldId, kPanelNewId, kPanelConfirmId},
         kPanelModifyId,
         kPanelPasswordLength,
         false},
    };
    // One validator serves three edits: both of the system column's first two and the panel
    // column's new password. A line edit does not take ownership of its validator, so the page is
    // its parent. The star also accepts an empty text, so a field can be emptied again.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (const PasswordColumn& column : columns) {
        std::array<CEnglishEdit*, 3> edits{};
        for (std::size_t i = 0; i < edits.size(); ++i) {
            edits[i] = MakeTextEdit(this, column.editIds[i], PasswordEdit(column.left, int(i)), int(column.length));
            edits[i]->setEchoMode(QLineEdit::Password);
        }
        // Only the system column limits the old password to digits. The confirm edits get no
        // validator in either column; their text is used only by UpdateChain.
        if (column.digitsOnlyOld) edits[0]->setValidator(digits);
        edits[1]->setValidator(digits);  // a new password is digits only
        *column.group = {edits[0], edits[1], edits[2], Button(column.modifyId), column.length};
    }

    // --- what the controls do ---
    connect(m_modeList, &QComboBox::activated, this, &CSysDlg::OnModePicked);
    // Typing only decides whether OK can be pressed; nothing is sent before ConfirmPermission.
    connect(m_permissionEdit, &QLineEdit::textChanged, this, [this] { UpdatePermissionOk(); });
    const std::pair<int, void (CSysDlg::*)()> actions[] = {
        {kRecallId, &CSysDlg::Recall},
        {kStoreId, &CSysDlg::Store},
        {kPermissionOkId, &CSysDlg::ConfirmPermission},
        {kSystemModifyId, &CSysDlg::ChangeSystemPassword},
        {kPanelModifyId, &CSysDlg::ChangePanelPassword},
    };
    for (const auto& [id, action] : actions) connect(Button(id), &CBitButton::clicked, this, action);
    // These four are operations of the main window, not of the page, so they need a lambda that
    // finds the window first.
    const std::pair<int, void (CPageHost::*)()> files[] = {
        {kExportId, &CPageHost::SavePreset},
        {kImportId, &CPageHost::LoadPreset},
        {kExportAllId, &CPageHost::ExportBank},
        {kImportAllId, &CPageHost::LoadBank},
    };
    for (const auto& [id, operation] : files) {
        // The window is looked up at each click, and without one the click does nothing. The
        // operation is captured by copy, because the array it comes from ends with the
        // constructor.
        connect(Button(id), &CBitButton::clicked, this, [operation] {
            if (CPageHost* window = MainWindow()) (window->*operation)();
        });
    }
    // Typing, Backspace, Delete and pasting all change the text: the chain
    // is worked out again from all three edits each time.
    for (CEnglishEdit* edit : {m_system.old, m_system.fresh, m_system.confirm})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateChain(m_system, CurrentSystemPassword()); });
    for (CEnglishEdit* edit : {m_panel.old, m_panel.fresh, m_panel.confirm})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateChain(m_panel, CurrentPanelPassword()); });

    // Within a constructor this call reaches the version of this class, which uses the settings,
    // the lists, the permission text and the meter panel. It therefore has to follow the creation
    // of all of them.
    UpdateTexts();
    // Gives the password edits and Modify buttons their first enabled state; LoadFromImage repeats
    // this at each load.
    ResetGroup(m_system, CurrentSystemPassword());
    ResetGroup(m_panel, CurrentPanelPassword());
}

CSysDlg::~CSysDlg() = default;

CBitButton* CSysDlg::Button(int id) const { return m_parts->Button(id); }

// Searches by object name, which is the id in decimal: Control(2604) looks for a child named
// "2604". Only direct children count, so an equal id deeper in the tree is not found. The result
// is null when there is no match.
QWidget* CSysDlg::Control(int id) const { return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly); }

// --- texts and enables ----------------------------------------------------------------

void CSysDlg::UpdateTexts() {
    CPageDlg::UpdateTexts();
    m_parts->UpdateTexts();
    m_settings->UpdateTexts();
    m_lists->UpdateTexts();
    // Both conditions are needed: with the flag still set but no unit connected, the text reads
    // "No Store Allow". UpdatePermission applies the same rule and has to change along with this
    // one.
    m_permissionText->SetText(Pick(StoreAllowed() && TheModel().connected ? kStoreAllow : kNoStoreAllow));
    std::vector<QString> captions;
    for (const BiText& caption : kMeterCaptions) captions.push_back(Pick(caption));
    m_meterPanel->SetCaptions(std::move(captions));
    update();
}

// Phantom power, remote control and the input gains can be edited in full mode only. The code here
// leaves the three maxima and the other two lists alone.
void CSysDlg::UpdateEnables() {
    const bool full = FullMode();
    Phantom()->setEnabled(full);
    Remote()->setEnabled(full);
    for (int i = 0; i < kInputGains; ++i) InputGain(i).SetEnabled(full);
    CPageDlg::UpdateEnables();
}

// Gathers in one value what the mode rules depend on, so that the list, the enables and the check
// after a pick all start from the same four facts. The initialiser is positional and follows the
// member order of ModeState.
ModeState CSysDlg::CurrentModeState() const {
    const Model& model = TheModel();
    return {model.connected, model.bank.bankLoaded, StoreAllowed(), model.system.presetNumber};
}

// Rebuilds the mode list and the name field from the model, then sets the enables of the whole
// mode group. Slot names count as known when a unit is connected or a bank is loaded; otherwise
// every item is made from an empty name. Text typed into the name field is replaced.
void CSysDlg::FillModeList() {
    const ModeState state = CurrentModeState();
    const bool bankKnown = state.connected || state.bankLoaded;
    {
        // The slot names are read beside the link thread's name answers.
        std::lock_guard lock(LinkLock());
        // Clearing and refilling moves the current index several times; blocked signals keep those
        // steps from being reported. The blocker and the lock both end with this scope, before the
        // enables are set.
        const QSignalBlocker quiet(m_modeList);
        m_modeList->clear();
        for (int mode = 1; mode <= kModeCount; ++mode) {
            const std::string name =
                bankKnown ? ReadFixedText(TheModel().bank.slots[std::size_t(mode - 1)].presetName) : std::string();
            // Latin-1 maps each byte to one character, so no stored name can fail to decode.
            m_modeList->addItem(QString::fromLatin1(ModeItemText(mode, name)));
        }
        // The selection counts from 0 and serves as list index and slot index alike. Without one,
        // -1 leaves the box with no current item.
        const std::optional<int> selected = ModeSelection(state);
        m_modeList->setCurrentIndex(selected.value_or(-1));
        // The name comes from the selected slot if the bank's names are known, and from the
        // current image's preset name in all other cases.
        const auto& named = bankKnown && selected ? TheModel().bank.slots[std::size_t(*selected)].presetName
                                                  : TheModel().image.presetName;
        m_modeName->setText(QString::fromLatin1(ReadFixedText(named)));
    }
    // Works on the state taken at the start, so it needs no lock.
    const ModeEnables e = ModeEnablesOf(state);
    m_modeList->setEnabled(e.modeList);
    m_modeName->setEnabled(e.name);
    Button(kRecallId)->setEnabled(e.recall);
    Button(kStoreId)->setEnabled(e.store);
    Button(kExportId)->setEnabled(e.exportOne);
    Button(kImportId)->setEnabled(e.import);
    Button(kExportAllId)->setEnabled(e.exportAll);
    Button(kImportAllId)->setEnabled(e.importAll);
}

// Refreshes only what depends on the store permission. It leaves the list and the name's text
// untouched, so the picked mode and a half-typed name survive. UpdatePermissionOk has to come
// last, because it reads whether the permission edit is enabled.
void CSysDlg::UpdatePermission() {
    const ModeEnables e = ModeEnablesOf(CurrentModeState());
    m_permissionText->SetText(Pick(StoreAllowed() && TheModel().connected ? kStoreAllow : kNoStoreAllow));
    m_permissionEdit->setEnabled(e.permissionEdit);
    m_modeName->setEnabled(e.name);
    Button(kStoreId)->setEnabled(e.store);
    Button(kImportId)->setEnabled(e.import);
    Button(kImportAllId)->setEnabled(e.importAll);
    UpdatePermissionOk();
}

// Compares the typed text with the current system password, so it has to run again when either of
// them or the edit's enabled state changes.
void CSysDlg::UpdatePermissionOk() {
    Button(kPermissionOkId)
        ->setEnabled(
            PermissionConfirmable(m_permissionEdit->isEnabled(), CurrentSystemPassword(), Text(*m_permissionEdit)));
}

// Follows the user's pick in the list: index 4 is mode 5, whose name is in slots[4]. Only the
// Store button, the name field's enabled state and its text change; the mode itself is not
// recalled until Recall runs.
void CSysDlg::OnModePicked(int index) {
    if (index < 0) return;
    const int mode = index + 1;
    const bool storable = StorableAfterPick(mode, CurrentModeState());
    Button(kStoreId)->setEnabled(storable);
    m_modeName->setEnabled(storable);
    // Taken only for reading the name, which the link thread may be writing.
    std::lock_guard lock(LinkLock());
    m_modeName->setText(QString::fromLatin1(ReadFixedText(TheModel().bank.slots[std::size_t(index)].presetName)));
}

// --- loading ---------------------------------------------------------------------------

void CSysDlg::LoadFromImage() {
    // The list comes before the permission: both set the name field, Store and the import buttons,
    // and the second call also settles the OK button.
    FillModeList();
    UpdatePermission();
    m_settings->Load();
    m_lists->Load();
    m_key->Load();
    // A reload discards half-typed passwords and works out the enables against the passwords now
    // in the record.
    ResetGroup(m_panel, CurrentPanelPassword());
    ResetGroup(m_system, CurrentSystemPassword());
    // Off line no reading would replace the last one shown.
    if (!TheModel().connected) ClearMeters();
}

// Empties the three edits with their signals blocked. Otherwise each clear() would run UpdateChain
// on a half-emptied group; now it runs once, at the end, on three empty texts.
void CSysDlg::ResetGroup(const PasswordGroup& group, std::string_view current) {
    for (CEnglishEdit* edit : {group.old, group.fresh, group.confirm}) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    UpdateChain(group, current);
}

// Keeps no state of its own: the enables follow entirely from the connection, the current
// password, the three texts and the length. The enabled state of Modify is more than display,
// since both change methods test it before sending.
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
    // The index is -1 when nothing is selected. Modes count from 1, so index 0 recalls mode 1.
    const int index = m_modeList->currentIndex();
    if (index < 0) return;
    const int mode = index + 1;
    if (Connection* unit = Unit()) unit->RecallMode(mode);
    // Off line the mode came from the loaded bank at once; connected, the
    // page reloads when the unit's settings arrive.
    if (!TheModel().connected) UpdateFromImage();
}

// Does nothing without a selected mode or a connection, or for a mode past kLastStorableMode: if
// that were 10, index 9 would still be stored and index 10 would not.
void CSysDlg::Store() {
    const int index = m_modeList->currentIndex();
    if (index < 0 || !TheModel().connected) return;
    const int mode = index + 1;
    if (mode > kLastStorableMode) return;
    if (Connection* unit = Unit()) unit->StoreMode(mode, Text(*m_modeName));
    // Has to follow StoreMode, which takes the typed name; this call overwrites the name field
    // from the model.
    FillModeList();
    UpdatePermission();
}

// --- passwords -------------------------------------------------------------------------

void CSysDlg::ConfirmPermission() {
    // Sent first, because the edit is emptied right after.
    if (Connection* unit = Unit()) unit->SendSystemPassword(Text(*m_permissionEdit));
    {
        // Without the blocker, clearing would run UpdatePermissionOk while the flag still has its
        // old value; UpdatePermission below does that once everything is set.
        const QSignalBlocker quiet(m_permissionEdit);
        m_permissionEdit->clear();
    }
    // Set before UpdatePermission, which reads the flag through StoreAllowed and enables the
    // controls accordingly.
    if (TheModel().connected) TheProtocolState().unitInfo = 1;
    UpdatePermission();
}

// Relies on UpdateChain having set the Modify button for the present texts. The new password is
// read before ResetGroup empties the edits, and the system password is fetched again after the
// command. OK is worked out anew because it depends on that same password.
void CSysDlg::ChangeSystemPassword() {
    if (!m_system.modify->isEnabled()) return;
    if (Connection* unit = Unit()) unit->ChangeSystemPassword(Text(*m_system.fresh));
    ResetGroup(m_system, CurrentSystemPassword());
    UpdatePermissionOk();
}

// Works like ChangeSystemPassword but leaves the OK button alone, since the permission check does
// not use the panel password.
void CSysDlg::ChangePanelPassword() {
    if (!m_panel.modify->isEnabled()) return;
    if (Connection* unit = Unit()) unit->ChangePanelPassword(Text(*m_panel.fresh));
    ResetGroup(m_panel, CurrentPanelPassword());
}

// --- meters ----------------------------------------------------------------------------

void CSysDlg::UpdateMeters(int pollCommand) {
    // Remembered even when there is no connection and the meters are only cleared.
    m_lastMeterPoll = pollCommand;
    if (!TheModel().connected) {
        ClearMeters();
        return;
    }
    const LevelMeterState& readings = TheMeterState();
    for (int i = 0; i < kMeterCount; ++i) {
        CSLamp& meter = m_meterPanel->Meter(i);
        // One poll refreshes one half of the readings: levels come first, limits follow
        // kMeterCount entries later. With 12 meters, meter 3 has its level at 3 and its limit at
        // 15. Any command other than kCmdMeterLevels is taken as a limit poll.
        if (pollCommand == kCmdMeterLevels)
            meter.SetLevel(readings.meters[std::size_t(i)].load());
        else
            meter.SetLimit(readings.meters[std::size_t(kMeterCount + i)].load());
    }
}

void CSysDlg::ClearMeters() { m_meterPanel->ClearMeters(); }

void CSysDlg::hideEvent(QHideEvent* event) {
    // The unit reports levels only while this page shows: a hidden page
    // never comes back with a stale reading.
    ClearMeters();
    CPageDlg::hideEvent(event);
}

}  // namespace t6::pages
