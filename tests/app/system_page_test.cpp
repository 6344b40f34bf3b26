// SPDX-License-Identifier: GPL-3.0-or-later
// The system page in the window without a unit: which controls the
// connection state, the bank, the store permission and the mode enable, the
// password chains, the meters, the texts, and the preset files off line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/preset_file.h"
#include "protocol/parser.h"
#include "system_page_support.h"

namespace t6::app::test {
namespace {

using controls::CBitButton;
using controls::CFontStatic;

using namespace sys;

// Puts the page into a wanted state by writing the model's flags and records directly, then drives
// the real controls and reads their enables and texts. A test opens the window first, since Page()
// needs one, fills the bank or the passwords, and calls Pretend() last, because that is what makes
// the page read the model again. The file helpers work on paths in the fixture's own scratch
// folder.
class SystemPageTest : public SystemPageFixture {
protected:
    // The model as a connection would leave it, without a link: the page
    // reads only the flags.
    void Pretend(bool connected, bool bankLoaded, bool storeAllowed, int presetNumber) {
        Model& m = TheModel();
        m.connected = connected;
        m.bank.bankLoaded = bankLoaded;
        // The store permission lives in the protocol state, not in the model: 1 stands for allowed
        // and 0 for not allowed.
        TheProtocolState().unitInfo = storeAllowed ? 1 : 0;
        m.system.presetNumber = std::uint8_t(presetNumber);
        // Without this call the controls would keep the enables of the state before.
        Page().UpdateFromImage();
    }
    // Gives each slot a name with its own number and the live image another one, so that a text on
    // the page tells which record it came from. The page isn't refreshed here; Pretend() does that
    // afterwards.
    void NameTheBank() {
        Model& m = TheModel();
        for (int slot = 1; slot <= kSlotCount; ++slot)
            WriteFixedText(m.bank.slots[std::size_t(slot - 1)].presetName, "Slot " + std::to_string(slot));
        WriteFixedText(m.image.presetName, "Live");
    }
    // Writes the passwords into the model's system record, which is what the typed ones are
    // compared with. The panel password has four characters in these tests and the system password
    // six.
    void SetPasswords(std::string_view panel, std::string_view system) {
        WriteFixedText(TheModel().system.panelPassword, panel);
        WriteFixedText(TheModel().system.systemPassword, system);
    }
    bool Enabled(int id) { return Control(id).isEnabled(); }
    // A file that can't be opened gives an empty vector, so a size check also catches a missing
    // file.
    std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Replaces what the file held. The stream is a temporary that closes at the end of the
    // statement, so the bytes can be read back as soon as this returns.
    static void WriteAll(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void TearDown() override {
        TheModel().connected = false;  // the window closes without a link
        SystemPageFixture::TearDown();
    }
};

// --- enables ------------------------------------------------------------------------

TEST_F(SystemPageTest, EnablesFollowTheConnectionTheBankThePermissionAndTheMode) {
    struct Row {
        bool connected, bankLoaded, storeAllowed;
        // Recall, Import, Export all, Import all, the permission edit; Store
        // and the name for a mode that may be overwritten.
        bool recall, import, exportAll, importAll, permissionEdit, storeWhenStorable;
    };
    // All eight combinations of the three flags. Recall and Export all need a connection or a
    // loaded bank. The two imports are closed only when connected without permission, which is
    // also the only time the permission edit is open. Store needs both the connection and the
    // permission, so the flag alone does nothing off line.
    const Row rows[] = {
        {false, false, false, false, true, false, true, false, false},
        {false, false, true, false, true, false, true, false, false},
        {false, true, false, true, true, true, true, false, false},
        {false, true, true, true, true, true, true, false, false},
        {true, false, false, true, false, true, false, true, false},
        {true, false, true, true, true, true, true, false, true},
        {true, true, false, true, false, true, false, true, false},
        {true, true, true, true, true, true, true, false, true},
    };
    struct Mode {
        int presetNumber;
        int selectedWithBank, selectedWithout;  // list index, -1 none
        bool storable;
    };
    // A number naming no mode counts as mode 1 once the bank is known.
    const Mode modes[] = {{0, 0, -1, true}, {5, 4, 4, true}, {17, 16, 16, false}, {30, 0, -1, true}};

    // Each of the eight rows runs with each of the four modes, 32 states on one window, so a state
    // left over from the round before would show up as well.
    OpenOffLine();
    NameTheBank();
    for (const Row& r : rows) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(testing::Message() << "connected " << r.connected << " bank " << r.bankLoaded << " allowed "
                                            << r.storeAllowed << " presetNumber " << mode.presetNumber);
            Pretend(r.connected, r.bankLoaded, r.storeAllowed, mode.presetNumber);
            // A connection alone makes the bank known to the page, even while bankLoaded is still
            // false.
            const bool bankKnown = r.connected || r.bankLoaded;
            // Store needs the row and the mode to agree: with connection and permission, mode 5
            // can be stored but mode 17, the first F mode, can't.
            const bool store = r.storeWhenStorable && mode.storable;
            EXPECT_TRUE(Page().ModeList().isEnabled());
            EXPECT_EQ(Enabled(kRecall), r.recall);
            EXPECT_EQ(Enabled(kStore), store);
            EXPECT_EQ(Enabled(kModeName), store);
            EXPECT_TRUE(Enabled(kExport));
            EXPECT_EQ(Enabled(kImport), r.import);
            EXPECT_EQ(Enabled(kExportAll), r.exportAll);
            EXPECT_EQ(Enabled(kImportAll), r.importAll);
            EXPECT_EQ(Enabled(kPermissionEdit), r.permissionEdit);
            EXPECT_FALSE(Enabled(kPermissionOk)) << "nothing typed yet";
            // The old passwords need only the connection. The edits and buttons after them stay
            // closed because no old password has been typed.
            for (int id : {kSystemOld, kPanelOld}) EXPECT_EQ(Enabled(id), r.connected) << id;
            for (int id : {kSystemNew, kSystemConfirm, kSystemModify, kPanelNew, kPanelConfirm, kPanelModify})
                EXPECT_FALSE(Enabled(id)) << id;
            // The permission flag by itself isn't enough for "Store Allow"; off line the text
            // stays "No Store Allow".
            EXPECT_EQ(Page().PermissionText().Text(), r.connected && r.storeAllowed ? "Store Allow" : "No Store Allow");

            QComboBox& list = Page().ModeList();
            // Modes 1 to 16 come first and F1 to F5 follow at indexes 16 to 20. Without a known
            // bank the entries keep their prefix and lose the name.
            ASSERT_EQ(list.count(), 21);
            EXPECT_EQ(list.itemText(0), bankKnown ? "1-Slot 1" : "1-");
            EXPECT_EQ(list.itemText(15), bankKnown ? "16-Slot 16" : "16-");
            EXPECT_EQ(list.itemText(16), bankKnown ? "F1-Slot 17" : "F1-");
            EXPECT_EQ(list.itemText(20), bankKnown ? "F5-Slot 21" : "F5-");
            const int selected = bankKnown ? mode.selectedWithBank : mode.selectedWithout;
            EXPECT_EQ(list.currentIndex(), selected);
            // The name comes from the selected slot when the bank is known, so presetNumber 5
            // selects index 4 and shows "Slot 5". Otherwise it comes from the live image, even
            // when an entry is selected.
            EXPECT_EQ(Page().ModeName().text(),
                      bankKnown ? QStringLiteral("Slot %1").arg(selected + 1) : QStringLiteral("Live"));
        }
    }
}

TEST_F(SystemPageTest, PickingAnFModeDisablesStoreAndTheName) {
    OpenOffLine();
    NameTheBank();
    // Connected with permission, so whatever closes Store below comes from the picked mode alone.
    Pretend(true, false, true, 5);
    struct Case {
        int index;
        bool storable;
    };
    // Goes back and forth between the two kinds and ends on both sides of the border: index 15 is
    // mode 16, the last storable one, and index 16 is F1.
    for (const Case c : {Case{17, false}, Case{2, true}, Case{15, true}, Case{16, false}}) {
        SCOPED_TRACE(c.index);
        Pick(Page().ModeList(), c.index);
        EXPECT_EQ(Enabled(kStore), c.storable);
        EXPECT_EQ(Enabled(kModeName), c.storable);
        EXPECT_EQ(Page().ModeName().text(), QStringLiteral("Slot %1").arg(c.index + 1));
    }
    // Index 2 was storable in the loop above, so only the withdrawn permission can close Store
    // here.
    Pretend(true, false, false, 5);
    Pick(Page().ModeList(), 2);
    EXPECT_FALSE(Enabled(kStore)) << "no store permission";
}

TEST_F(SystemPageTest, FullModeEnablesPhantomRemoteAndTheInputGains) {
    CNodraDlg& window = OpenOffLine();
    // The second 0 shows that leaving full mode closes the controls again, not only that they
    // start closed.
    for (int full : {0, 1, 0}) {
        SCOPED_TRACE(full);
        window.SetMode(full);
        EXPECT_EQ(Page().Phantom()->isEnabled(), full == 1);
        EXPECT_EQ(Page().Remote()->isEnabled(), full == 1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Page().InputGain(i).Slider()->isEnabled(), full == 1);
            EXPECT_EQ(Page().InputGain(i).Value()->isEnabled(), full == 1);
        }
        // These controls don't depend on the mode, so they are checked in every round.
        EXPECT_TRUE(Page().InputSelect()->isEnabled());
        EXPECT_TRUE(Page().Sensitivity()->isEnabled());
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Page().MaxVolume(i).Slider()->isEnabled());
    }
}

// --- passwords ----------------------------------------------------------------------

// Each step acts on one edit; afterwards the four enables of its group are as given.
struct ChainStep {
    const char* what;
    // The control the step acts on, which may lie earlier in the chain than the edit of the step
    // before.
    int edit;
    std::function<void(controls::CEnglishEdit&)> act;
    // The enables expected after the step, for the new password's edit, the confirmation's edit
    // and the Modify button.
    bool fresh, confirm, modify;
};

// Adds to what the edit holds: the cursor goes to the end without selecting, so "13579" followed
// by "9" gives "135799". The text goes in as single key presses and so passes the edit's own input
// rules, unlike a setText().
void Type(controls::CEnglishEdit& edit, const char* text) {
    edit.setFocus();
    edit.end(false);
    QTest::keyClicks(&edit, text);
}
auto Typing(const char* text) {
    return [text](controls::CEnglishEdit& e) { Type(e, text); };
}
// Takes off the last character with a real key press, as a user would.
auto Backspace() {
    return [](controls::CEnglishEdit& e) {
        e.setFocus();
        e.end(false);
        QTest::keyClick(&e, Qt::Key_Backspace);
    };
}
// Shortens the text from the front, so "135799" becomes "35799". A change away from the end has to
// be noticed too.
auto DeleteFirst() {
    return [](controls::CEnglishEdit& e) {
        e.setFocus();
        e.home(false);
        QTest::keyClick(&e, Qt::Key_Delete);
    };
}
// Clears the edit first, so the pasted text is all it holds. No key is pressed on this way, so it
// shows that the chain follows the text and not the keyboard.
auto Pasting(const char* text) {
    return [text](controls::CEnglishEdit& e) {
        e.clear();
        QApplication::clipboard()->setText(QString::fromLatin1(text));
        e.setFocus();
        e.paste();
    };
}

TEST_F(SystemPageTest, PasswordChainsFollowEveryChangeOfTheirEdits) {
    struct Group {
        const char* name;
        int old, fresh, confirm, modify;
        std::vector<ChainStep> steps;
    };
    // The steps of a group build on each other, as no edit is reset between them. In the system
    // group the new password grows from "24680" to "246801" and matches only the pasted
    // confirmation. When the old password breaks, the later texts stay in their closed edits, so
    // mending it opens Modify at once. The panel group does the same with four characters: "2467"
    // loses its 7 and gains an 8 to become "2468".
    const Group groups[] = {
        {"system",
         kSystemOld,
         kSystemNew,
         kSystemConfirm,
         kSystemModify,
         {
             {"old one short", kSystemOld, Typing("13579"), false, false, false},
             {"old complete", kSystemOld, Typing("9"), true, false, false},
             {"old with Backspace", kSystemOld, Backspace(), false, false, false},
             {"old pasted", kSystemOld, Pasting("135799"), true, false, false},
             {"new of five digits", kSystemNew, Typing("24680"), true, false, false},
             {"new of six", kSystemNew, Typing("1"), true, true, false},
             {"confirmation differs", kSystemConfirm, Typing("246802"), true, true, false},
             {"confirmation pasted", kSystemConfirm, Pasting("246801"), true, true, true},
             // An earlier edit changed: nothing after it stays enabled.
             {"old loses its first digit", kSystemOld, DeleteFirst(), false, false, false},
             {"old typed again", kSystemOld, Pasting("135799"), true, true, true},
             {"new with Backspace", kSystemNew, Backspace(), true, false, false},
             {"new back to six", kSystemNew, Typing("1"), true, true, true},
         }},
        {"panel",
         kPanelOld,
         kPanelNew,
         kPanelConfirm,
         kPanelModify,
         {
             {"old wrong", kPanelOld, Typing("2467"), false, false, false},
             {"old with Backspace", kPanelOld, Backspace(), false, false, false},
             {"old complete", kPanelOld, Typing("8"), true, false, false},
             {"new of three", kPanelNew, Typing("975"), true, false, false},
             {"new of four", kPanelNew, Typing("3"), true, true, false},
             {"confirmation", kPanelConfirm, Typing("9753"), true, true, true},
             {"confirmation with Delete", kPanelConfirm, DeleteFirst(), true, true, false},
             {"confirmation pasted", kPanelConfirm, Pasting("9753"), true, true, true},
             {"old with Backspace again", kPanelOld, Backspace(), false, false, false},
         }},
    };
    OpenOffLine();
    SetPasswords("2468", "135799");
    // The connection opens the two old password edits; without it the first step of each group
    // would have nowhere to type.
    Pretend(true, false, false, 1);
    for (const Group& g : groups) {
        SCOPED_TRACE(g.name);
        EXPECT_TRUE(Enabled(g.old));
        // All three edits of a group hide what is typed, not only the old password's.
        for (int id : {g.old, g.fresh, g.confirm}) EXPECT_EQ(Edit(id).echoMode(), QLineEdit::Password) << id;
        for (const ChainStep& step : g.steps) {
            SCOPED_TRACE(step.what);
            step.act(Edit(step.edit));
            EXPECT_EQ(Enabled(g.fresh), step.fresh);
            EXPECT_EQ(Enabled(g.confirm), step.confirm);
            EXPECT_EQ(Enabled(g.modify), step.modify);
        }
    }
    EXPECT_EQ(Edit(kPermissionEdit).echoMode(), QLineEdit::Password);
}

TEST_F(SystemPageTest, TheSystemPasswordEditsAndTheNewPanelPasswordTakeDigitsOnly) {
    OpenOffLine();
    SetPasswords("2468", "135799");
    Pretend(true, false, false, 1);
    // The letters are dropped one by one while the digits around them stay, which leaves exactly
    // the stored password. That opens the new password's edit for the next lines.
    Type(Edit(kSystemOld), "13a5x799");
    EXPECT_EQ(Edit(kSystemOld).text(), "135799");
    Type(Edit(kSystemNew), "1b2c3d4e5f6");
    EXPECT_EQ(Edit(kSystemNew).text(), "123456");
    // All four characters stay, the letter included, so this edit follows a different rule from
    // the system password's.
    Type(Edit(kPanelOld), "24x8");
    EXPECT_EQ(Edit(kPanelOld).text(), "24x8") << "the old panel password takes any single-byte text";
    // The wrong text has to go first, because Type() would add to it. Only the correct "2468"
    // opens the new panel password's edit, and a closed edit takes no keys.
    Edit(kPanelOld).clear();
    Type(Edit(kPanelOld), "2468");
    Type(Edit(kPanelNew), "9q8w");
    EXPECT_EQ(Edit(kPanelNew).text(), "98");
    // The length limit also holds for text set by the program: the 27 characters are cut to 20, "A
    // name that is far t".
    Edit(kModeName).setText("A name that is far too long");
    EXPECT_EQ(Edit(kModeName).text().size(), 20);
}

TEST_F(SystemPageTest, ThePermissionIsConfirmedWithTheSystemPassword) {
    OpenOffLine();
    SetPasswords("2468", "135799");
    Pretend(true, false, false, 1);
    // Five of the six digits aren't enough; the button opens with the digit that completes the
    // password.
    Type(Edit(kPermissionEdit), "13579");
    EXPECT_FALSE(Enabled(kPermissionOk));
    Type(Edit(kPermissionEdit), "9");
    EXPECT_TRUE(Enabled(kPermissionOk));
    // One click changes everything that hangs on the permission: the flag, the text, the edit,
    // which closes because it is no longer needed, and Store, which opens because mode 1 is
    // storable.
    Click(kPermissionOk);
    EXPECT_EQ(TheProtocolState().unitInfo.load(), 1);
    EXPECT_EQ(Page().PermissionText().Text(), "Store Allow");
    EXPECT_FALSE(Enabled(kPermissionEdit));
    EXPECT_TRUE(Enabled(kStore));
}

// --- meters -------------------------------------------------------------------------

TEST_F(SystemPageTest, MetersShowTheirOwnReadingsAndClearOffLine) {
    OpenOffLine();
    Pretend(true, false, false, 1);
    LevelMeterState& meters = TheMeterState();
    // Meter i gets a reading that lights segments 0..i; odd meters are limiting.
    for (int i = 0; i < 12; ++i) {
        // One array holds both kinds of reading: levels at 0 to 11 and limiter values at 12 to 23.
        // The levels run from 110 to 176 in steps of 6, one segment each, so meter 3 with 128
        // lights segment 3 but not 4. A limiter value of 150 lights the limit lamp and 200 leaves
        // it dark.
        meters.meters[std::size_t(i)] = std::uint8_t(110 + 6 * i);
        meters.meters[std::size_t(12 + i)] = std::uint8_t(i % 2 ? 150 : 200);
    }
    // Both updates are passed on before anything is checked, since each meter is judged on its
    // level and its limit lamp together.
    Page().UpdateMeters(12);
    Page().UpdateMeters(24);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const auto& shown = Page().Meter(i).Shown();
        // Each meter has a different highest segment, so a reading shown on the wrong meter would
        // fail here.
        EXPECT_TRUE(shown[std::size_t(i)]);
        EXPECT_FALSE(shown[std::size_t(i + 1)]);
        EXPECT_EQ(shown[controls::kLampLimit], i % 2 == 1);
    }
    // Looks at every lamp of the twelve meters, the limit lamp included.
    const auto anyLit = [this] {
        for (int i = 0; i < 12; ++i)
            for (bool on : Page().Meter(i).Shown())
                if (on) return true;
        return false;
    };
    // Off line: the next reading clears them, and so does a reload.
    TheModel().connected = false;
    // The readings in the state are still the same; it is the missing connection that makes the
    // update clear the meters.
    Page().UpdateMeters(12);
    EXPECT_FALSE(anyLit());
    Pretend(true, false, false, 1);
    Page().UpdateMeters(12);
    // Makes sure the meters are lit again, as the check after the reload would otherwise prove
    // nothing.
    ASSERT_TRUE(anyLit());
    TheModel().connected = false;
    Page().UpdateFromImage();
    EXPECT_FALSE(anyLit());
    // A hidden page never comes back with a stale reading.
    Pretend(true, false, false, 1);
    Page().UpdateMeters(12);
    // Choosing another page hides this one, and the meters have to be dark by then, not only when
    // the page is shown again.
    window_->SelectPage(0);
    EXPECT_FALSE(anyLit());
}

// --- texts --------------------------------------------------------------------------

std::vector<QString> PageTexts(const QWidget& page) {
    // Collects the texts of the page's direct children in child order, the combo box entries
    // included. Two results can be compared place by place as long as the children keep their
    // order; widgets of other kinds are passed over.
    std::vector<QString> texts;
    for (const QObject* child : page.children()) {
        if (auto* label = qobject_cast<const CFontStatic*>(child))
            texts.push_back(label->Text());
        else if (auto* button = qobject_cast<const CBitButton*>(child))
            texts.push_back(button->text());
        else if (auto* group = qobject_cast<const QGroupBox*>(child))
            texts.push_back(group->title());
        else if (auto* list = qobject_cast<const QComboBox*>(child))
            for (int i = 0; i < list->count(); ++i) texts.push_back(list->itemText(i));
    }
    return texts;
}

TEST_F(SystemPageTest, TheLanguageSwitchedTwiceGivesBackEveryText) {
    CNodraDlg& window = OpenOffLine();
    // The window opens in English, so the first switch leads to Chinese and the second one back.
    const std::vector<QString> english = PageTexts(Page());
    window.SwitchLanguage();
    const std::vector<QString> chinese = PageTexts(Page());
    window.SwitchLanguage();
    EXPECT_EQ(PageTexts(Page()), english);
    // The same number of texts in both languages means that no list lost or gained an entry
    // through the switch.
    ASSERT_EQ(chinese.size(), english.size());
    EXPECT_NE(chinese, english);

    struct Case {
        int id;
        const char* chinese;
        const char* english;
    };
    const Case cases[] = {{1066, "调用设备模式", "Recall Mode"},
                          {1067, "保存设备模式", "Store Mode"},
                          {1389, "导入所有", "Import all"},
                          {1065, "修改", "Modify"},
                          {2510, "OPTI/HDMI1~3/ARC 输入增益", "OPTI/HDMI1~3/ARC input gain"},
                          {1412, "无保存权限", "No Store Allow"}};
    for (bool inChinese : {true, false}) {
        // The switch is a toggle, so it is used only when needed. The two switches above left the
        // window in English, so the first round turns it once and the second round turns it back.
        if (inChinese != TheModel().uiChinese) window.SwitchLanguage();
        for (const Case& c : cases) {
            // The page's widgets carry their control id in decimal as object name, which is how
            // they are found here.
            QWidget* widget = Page().findChild<QWidget*>(QString::number(c.id));
            ASSERT_TRUE(widget) << c.id;
            // The table mixes buttons and labels, so the cast decides where the text is read from.
            // An id that is neither would leave a null pointer here.
            const QString shown = qobject_cast<CBitButton*>(widget) ? qobject_cast<CBitButton*>(widget)->text()
                                                                    : qobject_cast<CFontStatic*>(widget)->Text();
            EXPECT_EQ(shown, QString::fromUtf8(inChinese ? c.chinese : c.english)) << c.id;
        }
        EXPECT_EQ(Page().InputSelect()->itemText(8), "ARC") << "the same in both languages";
    }
}

// --- modes off line -----------------------------------------------------------------

TEST_F(SystemPageTest, RecallOffLineTakesTheModeFromTheLoadedBankAndSendsNothing) {
    OpenOffLine();
    // Each slot's volume is its own number, so the value found after the recall names the slot it
    // came from.
    Model& m = TheModel();
    for (int slot = 1; slot <= kSlotCount; ++slot)
        m.bank.slots[std::size_t(slot - 1)].echoA.volume = std::uint8_t(slot);
    NameTheBank();
    // Off line with a loaded bank, which is enough for Recall to be open.
    Pretend(false, true, false, 1);
    // Index 2 is mode 3, hence the 3 in the checks below. The list starts on mode 1, so the recall
    // has to follow the pick and not the old presetNumber.
    Pick(Page().ModeList(), 2);
    Click(kRecall);
    EXPECT_EQ(m.image.echoA.volume, 3);
    EXPECT_EQ(m.sentImage.echoA.volume, 3) << "committed: the change detector sends nothing for it";
    EXPECT_EQ(m.system.presetNumber, 3);
    EXPECT_EQ(Page().ModeList().currentIndex(), 2);
    EXPECT_FALSE(TheSendQueue().HasItems());
    EXPECT_EQ(window_->StatusLabel().Text(), "Off Line");
}

// --- preset files off line ----------------------------------------------------------

TEST_F(SystemPageTest, ExportAndImportRoundTripEveryByteButThePasswords) {
    OpenOffLine();
    Model& m = TheModel();
    // These values and the passwords are set before the copies below are taken, so the copies hold
    // just what the export should write.
    m.image.echoA.volume = 44;
    m.image.reverb.volume = 17;
    m.system.inputSelect = 6;
    m.system.maxVolume = {60, 61, 62};
    SetPasswords("WXYZ", "PQRSTU");
    const ParamImage savedImage = m.image;
    const SystemRecord savedSystem = m.system;

    // The path has no extension; the export adds it, and the file read back is set1.dia.
    paths_ = {InData("set1")};
    Click(kExport);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_TRUE(requests_[0].save);
    EXPECT_EQ(requests_[0].pattern, "*.dia");
    EXPECT_EQ(requests_[0].folder, PresetFolder());
    EXPECT_TRUE(requests_[0].folder.startsWith(QString::fromStdString(DataPath("").string())))
        << "the folders live under XDG_DATA_HOME";
    EXPECT_TRUE(requests_[0].folder.endsWith("/MusicFile"));
    EXPECT_TRUE(std::filesystem::is_directory(requests_[0].folder.toStdString()));
    EXPECT_TRUE(std::filesystem::is_directory(ModeFolder().toStdString()));
    const auto file = DataPath("set1.dia");
    // This is the full length of a mode file. The test for short files uses one byte less and
    // expects a refusal.
    ASSERT_EQ(ReadAll(file).size(), 2778u);

    // Everything the file should bring back is changed first, and the passwords too, so that an
    // import that did nothing or took too much would be seen.
    m.image.echoA.volume = 1;
    m.system.inputSelect = 0;
    SetPasswords("AAAA", "BBBBBB");
    paths_ = {InData("set1.dia")};
    Click(kImport);
    EXPECT_FALSE(requests_.back().save);
    EXPECT_EQ(requests_.back().pattern, "*.dia");
    EXPECT_TRUE(boxes_.empty());
    // The saved record with the passwords of now: the import has to leave those in the model alone
    // instead of bringing back "WXYZ" and "PQRSTU".
    SystemRecord expected = savedSystem;
    WriteFixedText(expected.panelPassword, "AAAA");
    WriteFixedText(expected.systemPassword, "BBBBBB");
    EXPECT_EQ(std::memcmp(&m.system, &expected, sizeof(SystemRecord)), 0) << "every byte but the passwords";
    EXPECT_EQ(std::memcmp(&m.image, &savedImage, 2711), 0);
    EXPECT_FALSE(TheSendQueue().HasItems()) << "off line nothing is sent";
    EXPECT_EQ(Page().MaxVolume(0).Slider()->GetPos(), 60) << "the page shows the loaded settings";
}

TEST_F(SystemPageTest, SavingOverAnExistingFileAsksFirst) {
    OpenOffLine();
    const auto file = DataPath("set1.dia");
    std::filesystem::create_directories(file.parent_path());
    // Ten bytes are far from the 2778 of a real export, so the size alone tells whether the file
    // was replaced.
    WriteAll(file, std::vector<std::uint8_t>(10, 7));
    struct Case {
        const char* typed;
        std::optional<BoxAnswer> answer;  // none: not asked
        std::size_t sizeAfter;
    };
    // The order matters, as the file is carried from case to case: two refusals leave it at 10
    // bytes, with and without the typed extension, and the Yes brings it to 2778. The last case
    // writes a new file, so nothing is asked and set1.dia keeps its size.
    const Case cases[] = {{"set1", BoxAnswer::No, 10},
                          {"set1.dia", BoxAnswer::No, 10},
                          {"set1", BoxAnswer::Yes, 2778},
                          {"other", std::nullopt, 2778}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes_.clear();
        if (c.answer) answers_ = {*c.answer};
        paths_ = {InData(c.typed)};
        Click(kExport);
        ASSERT_EQ(boxes_.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes_[0].buttons, BoxButtons::YesNo);
            EXPECT_NE(boxes_[0].text.find("\"set1.dia\" already exists"), std::string::npos) << boxes_[0].text;
        }
        EXPECT_EQ(ReadAll(file).size(), c.sizeAfter);
    }
    EXPECT_TRUE(std::filesystem::exists(DataPath("other.dia")));
    // Cancelled: nothing written, nothing said.
    boxes_.clear();
    // An empty path is what the scripted dialog gives for a cancel.
    paths_ = {QString()};
    Click(kExport);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(SystemPageTest, ImportRefusesABankFileAndReportsAShortFile) {
    OpenOffLine();
    struct Case {
        const char* name;
        std::size_t length;
        const char* message;
    };
    // Each case stops at a different point: the first is known as a bank file, the second is one
    // byte short of a mode file, and the third has length 0 and is never created.
    const Case cases[] = {{"bank.dat", 58405, "A bank file (.dat): load it with Import all"},
                          {"short.dia", 2777, "MusicFile read Error"},
                          {"missing.dia", 0, "File read Error"}};
    Model& m = TheModel();
    // A marker that must survive every refusal. The files are filled with 0x33, so even a partly
    // loaded image would differ from 9.
    m.image.echoA.volume = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.length) WriteAll(DataPath(c.name), std::vector<std::uint8_t>(c.length, 0x33));
        boxes_.clear();
        paths_ = {InData(c.name)};
        Click(kImport);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, c.message);
        EXPECT_EQ(m.image.echoA.volume, 9);
    }
}

TEST_F(SystemPageTest, ImportAllOffLineTakesBothFormsAndRefusesShortFiles) {
    OpenOffLine();
    // A bank as the program saves one: every record starts from the defaults.
    BankRecords bank;
    bank.bankSystem = TheModel().system;
    bank.slots.fill(TheModel().image);
    bank.systemBank.fill(TheModel().system);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Slot n gets volume 20 + n and input n % 9, so each slot can be told from the others:
        // slot 4 has volume 24 and input 4.
        bank.slots[std::size_t(slot - 1)].echoA.volume = std::uint8_t(20 + slot);
        WriteFixedText(bank.slots[std::size_t(slot - 1)].presetName, "B" + std::to_string(slot));
        bank.slots[std::size_t(slot - 1)].outputMode = 1;
        bank.systemBank[std::size_t(slot - 1)].inputSelect = std::uint8_t(slot % 9);
        bank.systemBank[std::size_t(slot - 1)].presetNumber = std::uint8_t(slot);
    }
    // Record 1 now names mode 4 instead of itself. The import has to follow that number, which
    // gives volume 24 and input 4 and not the 21 and 1 of slot 1.
    bank.systemBank[0].presetNumber = 4;
    // No expected value of the full form equals 7, so it shows when the settings come from this
    // record.
    bank.bankSystem.inputSelect = 7;
    bank.hasSystemBank = true;
    const auto bytes = SerialiseBank(bank);
    WriteAll(DataPath("full.dat"), bytes);
    // The older form is the front part of the full one and is told apart by its length. One byte
    // more fits neither form and has to be refused.
    WriteAll(DataPath("older.dat"), std::span(bytes).first(kOlderBankFileSize));
    WriteAll(DataPath("short.dat"), std::span(bytes).first(kOlderBankFileSize + 1));
    // The contents are those of the full bank, so only the extension can be the reason for
    // ignoring it.
    WriteAll(DataPath("bank.txt"), bytes);

    Model& m = TheModel();
    paths_ = {InData("short.dat")};
    Click(kImportAll);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "MusicFile read Error");
    EXPECT_FALSE(m.bank.bankLoaded);
    paths_ = {InData("bank.txt")};
    Click(kImportAll);
    EXPECT_EQ(boxes_.size(), 1u) << "a path without .dat: nothing happens, nothing is said";
    EXPECT_FALSE(m.bank.bankLoaded);
    EXPECT_EQ(requests_.back().pattern, "*.dat");

    // After the refusals the bank was still unloaded, so all that follows comes from this file.
    paths_ = {InData("full.dat")};
    Click(kImportAll);
    EXPECT_TRUE(m.bank.bankLoaded);
    EXPECT_TRUE(m.systemBankLoaded);
    EXPECT_EQ(m.image.echoA.volume, 24) << "the mode named by record 1";
    EXPECT_EQ(m.system.inputSelect, 4);
    EXPECT_EQ(Page().ModeList().itemText(3), "4-B4");
    EXPECT_EQ(Page().ModeList().currentIndex(), 3);
    EXPECT_TRUE(Enabled(kRecall));
    EXPECT_TRUE(Enabled(kExportAll));

    // Loaded over the full bank on purpose: the flag for the settings of each mode has to go back
    // to false, and the input changes from 4 to 7.
    paths_ = {InData("older.dat")};
    Click(kImportAll);
    EXPECT_FALSE(m.systemBankLoaded);
    EXPECT_EQ(m.system.inputSelect, 7) << "the older form's settings are its first record";
    // The one box is still that of the short file, so neither good import reported anything.
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(TheSendQueue().HasItems());
}

TEST_F(SystemPageTest, ExportAllOffLineNeedsALoadedBank) {
    OpenOffLine();
    Model& m = TheModel();
    EXPECT_FALSE(Enabled(kExportAll));
    // Called directly, because a click on the closed button would not get through. The function
    // has to check for a bank by itself.
    window_->ExportBank();
    EXPECT_TRUE(requests_.empty()) << "no bank: no dialog";

    for (int slot = 1; slot <= kSlotCount; ++slot)
        m.bank.slots[std::size_t(slot - 1)].echoB.volume = std::uint8_t(slot);
    // The flag is set by hand in place of an import, and the page has to be refreshed before its
    // button opens.
    m.bank.bankLoaded = true;
    m.system.inputSelect = 5;
    Page().UpdateFromImage();
    ASSERT_TRUE(Enabled(kExportAll));
    paths_ = {InData("all")};
    Click(kExportAll);
    BankRecords saved;
    // The file is read back with the program's own reader, which also shows that ".dat" was added
    // to the typed name.
    ASSERT_EQ(ReadBankFile(DataPath("all.dat"), saved), PresetError::None);
    EXPECT_EQ(saved.bankSystem.inputSelect, 5) << "the current settings become the bank's own record";
    // Each slot carries its own number, so slots written in the wrong order would be found.
    for (int slot = 1; slot <= kSlotCount; ++slot) EXPECT_EQ(saved.slots[std::size_t(slot - 1)].echoB.volume, slot);
    EXPECT_EQ(requests_.back().pattern, "*.dat");
}

}  // namespace
}  // namespace t6::app::test
