// SPDX-License-Identifier: GPL-3.0-or-later
// The system page in the window against the virtual unit over a
// pseudo-terminal, with a unit that keeps a system record per mode and with
// one that keeps only one: every control reaches the unit, passwords change
// there, modes are recalled and stored, and preset files go both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/preset_file.h"
#include "protocol/parser.h"
#include "system_page_support.h"

namespace t6::app::test {
namespace {

using sim::UnitState;

using namespace sys;

// Works the system page of a real window and checks the outcome in the program's model, on the
// page and in the simulated unit. Every test runs twice, for a unit with a system record per mode
// and for one with a single record. Writes reach the unit some time after the click, so the tests
// wait with WaitForUnit or Settled before they read its state or the received frames. File choices
// and answers to questions are laid out in paths_ and answers_ before a click, and boxes_ holds
// the messages that came up. Frames are counted from logStart_, which a test moves forward to
// leave out earlier traffic.
void Type(controls::CEnglishEdit& edit, const char* text) {
    edit.setFocus();
    edit.end(false);
    QTest::keyClicks(&edit, text);
}

// Takes all four positions: a panel password such as "2468" fills the field and leaves no room for
// an end mark.
std::string Text(const std::array<char, 4>& field) { return {field.begin(), field.end()}; }
// The same for the six positions of the system password.
std::string Text(const std::array<char, 6>& field) { return {field.begin(), field.end()}; }

class SystemPageE2eTest : public SystemPageFixture, public testing::WithParamInterface<bool> {
protected:
    bool KeepsSlotRecords() const { return GetParam(); }
    // In this state mode n has an echo A volume of 10 + n, which lets the tests tell the modes
    // apart.
    CNodraDlg& Open() { return OpenConnected(DistinctUnit(KeepsSlotRecords())); }
};

// --- settings -----------------------------------------------------------------------

TEST_P(SystemPageE2eTest, EveryControlWritesItsByteAndTheUnitReceivesIt) {
    struct Case {
        const char* name;
        std::function<void(pages::CSysDlg&)> act;
        std::function<bool(const SystemRecord&)> holds;  // in the program, then in the unit
    };
    // The cases run in order on one window. Sensitivity starts at L, so H comes first; picking L
    // first would change nothing and prove nothing.
    const Case cases[] = {
        {"effect maximum", [](pages::CSysDlg& p) { Move(*p.MaxVolume(0).Slider(), 50); },
         [](const SystemRecord& s) { return s.maxVolume[0] == 50; }},
        {"microphone maximum", [](pages::CSysDlg& p) { Move(*p.MaxVolume(1).Slider(), 60); },
         [](const SystemRecord& s) { return s.maxVolume[1] == 60; }},
        {"music maximum", [](pages::CSysDlg& p) { Move(*p.MaxVolume(2).Slider(), 70); },
         [](const SystemRecord& s) { return s.maxVolume[2] == 70; }},
        {"VOD gain", [](pages::CSysDlg& p) { Move(*p.InputGain(0).Slider(), 30); },
         [](const SystemRecord& s) { return s.inputGain[0] == 30; }},
        {"BGM gain", [](pages::CSysDlg& p) { Move(*p.InputGain(1).Slider(), 1); },
         [](const SystemRecord& s) { return s.inputGain[1] == 1; }},
        {"COAX gain", [](pages::CSysDlg& p) { Move(*p.InputGain(2).Slider(), 40); },
         [](const SystemRecord& s) { return s.inputGain[2] == 40; }},
        {"OPTI gain", [](pages::CSysDlg& p) { Move(*p.InputGain(3).Slider(), 21); },
         [](const SystemRecord& s) { return s.inputGain[3] == 21; }},
        {"input HDMI2", [](pages::CSysDlg& p) { Pick(*p.InputSelect(), 6); },
         [](const SystemRecord& s) { return s.inputSelect == 6; }},
        {"phantom on", [](pages::CSysDlg& p) { Pick(*p.Phantom(), 1); },
         [](const SystemRecord& s) { return s.phantomPower == 1; }},
        {"remote enabled", [](pages::CSysDlg& p) { Pick(*p.Remote(), 1); },
         [](const SystemRecord& s) { return s.remoteControl == 1; }},
        // The sensitivity is the low nibble of byte 9; the key above it stays.
        {"sensitivity H", [](pages::CSysDlg& p) { Pick(*p.Sensitivity(), 1); },
         [](const SystemRecord& s) { return s.sensitivityAndKey == 0xA1; }},
        {"sensitivity L", [](pages::CSysDlg& p) { Pick(*p.Sensitivity(), 0); },
         [](const SystemRecord& s) { return s.sensitivityAndKey == 0xA0; }},
    };
    UnitState state = DistinctUnit(KeepsSlotRecords());
    // Key A in the high nibble, sensitivity 0 in the low one. Picking H must give 0xA1, so a write
    // that drops the key shows up.
    state.system.sensitivityAndKey = 0xA0;
    CNodraDlg& window = OpenConnected(state);
    ASSERT_EQ(Page().Sensitivity()->currentIndex(), 0);
    window.SetMode(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(Page());
        // The program's record must hold the value at once; the unit gets it later, hence the wait
        // on the next check.
        EXPECT_TRUE(c.holds(TheModel().system));
        EXPECT_TRUE(WaitForUnit([&](const UnitState& s) { return c.holds(s.system); }));
    }
    // Code 30 reads 5.0 and code 1 reads -9.5: half a step per code, counted from -10.
    EXPECT_EQ(Page().InputGain(0).Value()->Text(), "5.0");
    EXPECT_EQ(Page().InputGain(1).Value()->Text(), "-9.5");
}

TEST_P(SystemPageE2eTest, LoweringAMaximumBelowTheVolumeLowersTheVolume) {
    UnitState state = DistinctUnit(KeepsSlotRecords());
    // The top bit of a volume byte is the mute, the rest the volume: 0x80 | 0x3C is 60 muted, 0x28
    // is 40 and 0x30 is 48, both unmuted.
    state.system.masterVolume = {0x28, 0x30, 0x80 | 0x3C};  // music 60, muted
    CNodraDlg& window = OpenConnected(state);
    ASSERT_EQ(window.Mute(kMusicStrip).GetCheck(), 1);

    Move(*Page().MaxVolume(0).Slider(), 65);  // above the effect volume 40: nothing changes
    Move(*Page().MaxVolume(2).Slider(), 50);  // below the music volume 60
    const SystemRecord& s = TheModel().system;
    EXPECT_EQ(s.masterVolume[0], 0x28);
    // The whole byte is compared: 50 with the mute still set would be 0xB2, not 0x32.
    EXPECT_EQ(s.masterVolume[2], 50) << "lowered, the mute released";
    EXPECT_EQ(window.Slider(kMusicStrip).GetPos(), 50);
    EXPECT_EQ(window.Value(kMusicStrip).Code(), 50);
    EXPECT_EQ(window.Mute(kMusicStrip).GetCheck(), 0);
    EXPECT_TRUE(WaitForUnit([](const UnitState& u) {
        return u.system.masterVolume[2] == 50 && u.system.maxVolume[2] == 50 && u.system.maxVolume[0] == 65;
    }));
    // Read after the wait above, when the new maxima have arrived: the effect volume of 40 is
    // still as it was.
    EXPECT_EQ(unit_->State().system.masterVolume[0], 0x28);
}

// --- passwords ----------------------------------------------------------------------

TEST_P(SystemPageE2eTest, PasswordChangesReachTheUnit) {
    Open();
    // The system password: old, new, confirmation, Modify.
    Type(Edit(kSystemOld), "135799");
    // The new password is typed in two goes. Type moves the cursor to the end first, so "24" and
    // "6801" make "246801".
    Type(Edit(kSystemNew), "24");
    Type(Edit(kSystemNew), "6801");
    Type(Edit(kSystemConfirm), "246801");
    // A disabled button would ignore the click, and the failure would show up only later as a
    // timeout.
    ASSERT_TRUE(Control(kSystemModify).isEnabled());
    Click(kSystemModify);
    EXPECT_TRUE(Edit(kSystemOld).text().isEmpty());
    EXPECT_FALSE(Control(kSystemNew).isEnabled()) << "the group is back at its start";
    // Waiting here keeps the two changes apart, so the order of their frames is fixed for the
    // check below.
    ASSERT_TRUE(WaitForUnit([](const UnitState& u) { return Text(u.system.systemPassword) == "246801"; }));

    // The panel password.
    Type(Edit(kPanelOld), "2468");
    Type(Edit(kPanelNew), "9753");
    Type(Edit(kPanelConfirm), "9753");
    Click(kPanelModify);
    ASSERT_TRUE(WaitForUnit([](const UnitState& u) { return Text(u.system.panelPassword) == "9753"; }));
    // The frame log is read next, so nothing may still be on its way.
    ASSERT_TRUE(Settled());

    // The frames carry the old and then the new password, every position written.
    std::vector<std::string> payloads;
    for (const auto& entry : unit_->FrameLog()) {
        // The size check makes byte 4 and the payload range valid: with 6 bytes the payload runs
        // from 5 to 5 and is empty.
        if (entry.direction != sim::Direction::ToUnit || entry.bytes.size() < 6) continue;
        // Byte 4 is the command: 140 carries the system password, 141 the panel password.
        if (entry.bytes[4] != 140 && entry.bytes[4] != 141) continue;
        // The payload starts after the command and leaves out the frame's last byte.
        payloads.emplace_back(entry.bytes.begin() + 5, entry.bytes.end() - 1);
    }
    // Old and new stand side by side without a separator: 6 + 6 characters for the system
    // password, 4 + 4 for the panel's.
    EXPECT_EQ(payloads, (std::vector<std::string>{"135799246801", "24689753"}));
    EXPECT_EQ(Text(TheModel().system.systemPassword), "246801");
    EXPECT_EQ(Text(TheModel().system.panelPassword), "9753");
    EXPECT_TRUE(TheModel().connected) << "the unit took both";
    EXPECT_TRUE(boxes_.empty());
}

TEST_P(SystemPageE2eTest, TheStorePermissionComesWithTheSystemPassword) {
    UnitState state = DistinctUnit(KeepsSlotRecords());
    // Withheld before connecting, so the page has to learn it from the unit.
    state.storePermission = 0;
    OpenConnected(state);
    EXPECT_EQ(Page().PermissionText().Text(), "No Store Allow");
    EXPECT_FALSE(Control(kStore).isEnabled());
    EXPECT_FALSE(Control(kImport).isEnabled());
    Type(Edit(kPermissionEdit), "135799");
    Click(kPermissionOk);
    // The page changes at the click, without a wait; the unit's own permission follows below.
    EXPECT_EQ(Page().PermissionText().Text(), "Store Allow");
    EXPECT_TRUE(Control(kStore).isEnabled());
    EXPECT_TRUE(Control(kImportAll).isEnabled());
    ASSERT_TRUE(WaitForUnit([](const UnitState& u) { return u.storePermission == 1; }));
    // The character '1' is 49, so the entry reads "140:49": the command and the first character of
    // "135799".
    EXPECT_EQ(Received(), std::vector<std::string>{"140:" + std::to_string(int('1'))});
}

// --- modes --------------------------------------------------------------------------

TEST_P(SystemPageE2eTest, RecallAsksForTheModeThenItsSettings) {
    CNodraDlg& window = Open();
    ASSERT_EQ(Page().ModeList().currentIndex(), 4);
    // The list counts from 0 and modes from 1, so row 2 is mode 3 and is sent as "133:3".
    Pick(Page().ModeList(), 2);
    Click(kRecall);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.StatusLabel().Text() == "3:Mode 3"; }, kUnitWaitMs));
    ASSERT_TRUE(Settled());
    // The order matters: the unit has to switch modes before it is asked for its settings, or it
    // would answer with the old ones.
    EXPECT_EQ(Received(), (std::vector<std::string>{"133:3", "129:0"}));
    // Mode 3 has 10 + 3, so these are the recalled mode's settings and not those of mode 5.
    EXPECT_EQ(TheModel().image.echoA.volume, 13);
    EXPECT_EQ(unit_->State().system.presetNumber, 3);
    EXPECT_EQ(Page().ModeList().currentIndex(), 2);
}

TEST_P(SystemPageE2eTest, StoreAuthenticatesThenNamesTheMode) {
    CNodraDlg& window = Open();
    // Changed in the model and not by a control; the program still has to bring it to the unit, or
    // the store would save the old value.
    TheModel().image.echoA.volume = 55;
    ASSERT_TRUE(WaitForUnit([](const UnitState& u) { return u.image.echoA.volume == 55; }));
    ASSERT_TRUE(Settled());
    // From here Received() lists only what the store sends, without the volume change.
    logStart_ = unit_->FrameLog().size();
    Pick(Page().ModeList(), 6);
    ASSERT_TRUE(Control(kStore).isEnabled());
    Edit(kModeName).setText("Party");
    Click(kStore);
    ASSERT_TRUE(Settled());
    // The password frame goes first and the store second, carrying the mode number 7 for list row
    // 6.
    EXPECT_EQ(Received(), (std::vector<std::string>{"140:" + std::to_string(int('1')), "134:7"}));
    const UnitState unit = unit_->State();
    EXPECT_EQ(ReadFixedText(unit.slots[6].presetName), "Party");
    // The name field is 20 characters, filled up with spaces: 5 for "Party" and 15 behind it.
    EXPECT_EQ(std::string(unit.slots[6].presetName.begin(), unit.slots[6].presetName.end()),
              "Party" + std::string(15, ' '));
    EXPECT_EQ(unit.slots[6].echoA.volume, 55);
    EXPECT_EQ(Text(unit.system.systemPassword), "135799") << "old and new were the same";
    // The program's bank follows: slot 7 is the current image.
    const Model& m = TheModel();
    // Compares every byte of the image, so the name must have entered the current settings as well
    // as the bank.
    EXPECT_EQ(std::memcmp(&m.bank.slots[6], &m.image, sizeof(ParamImage)), 0);
    EXPECT_EQ(m.system.presetNumber, 7);
    EXPECT_EQ(Page().ModeList().itemText(6), "7-Party");
    EXPECT_EQ(window.StatusLabel().Text(), "7:Party");
}

// --- preset files -------------------------------------------------------------------

TEST_P(SystemPageE2eTest, ImportWritesTheFileToTheUnitKeepingItsPasswords) {
    Open();
    // A file from elsewhere, with other settings and other passwords.
    PresetRecords file{TheModel().system, TheModel().image};
    file.system.inputSelect = 8;
    file.system.maxVolume = {33, 44, 55};
    file.image.reverb.volume = 42;
    // Passwords unlike the unit's, so any that slipped through the import would be seen below.
    WriteFixedText(file.system.systemPassword, "999999");
    WriteFixedText(file.system.panelPassword, "0000");
    const auto path = DataPath("other.dia");
    const auto bytes = SerialisePreset(file);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the import reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    paths_ = {InData("other.dia")};
    Click(kImport);
    ASSERT_TRUE(
        WaitForUnit([](const UnitState& u) { return u.image.reverb.volume == 42 && u.system.inputSelect == 8; }));
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(boxes_.empty());
    // Both frames carry 0 and no mode number: the import fills the current settings and stores no
    // mode.
    EXPECT_EQ(Received(), (std::vector<std::string>{"132:0", "131:0"}));
    const UnitState unit = unit_->State();
    EXPECT_EQ(unit.system.maxVolume, (std::array<std::uint8_t, 3>{33, 44, 55}));
    EXPECT_EQ(Text(unit.system.systemPassword), "135799");
    EXPECT_EQ(Text(unit.system.panelPassword), "2468");
    EXPECT_EQ(Text(TheModel().system.systemPassword), "135799");
    EXPECT_EQ(Page().MaxVolume(2).Slider()->GetPos(), 55);
    EXPECT_TRUE(TheModel().connected);

    // Exported again: the unit's passwords stay out of the file.
    paths_ = {InData("again")};
    Click(kExport);
    PresetRecords saved;
    ASSERT_EQ(ReadPresetFile(DataPath("again.dia"), saved), PresetError::None);
    // The file holds the starting passwords in place of the unit's own.
    EXPECT_EQ(Text(saved.system.systemPassword), SystemPasswordStart());
    EXPECT_EQ(Text(saved.system.panelPassword), PanelPasswordStart());
    EXPECT_EQ(saved.system.inputSelect, 8);
}

TEST_P(SystemPageE2eTest, AFileOpenedFromTheDesktopIsOfferedThenLoadedAsImportLoadsIt) {
    CNodraDlg& window = Open();
    PresetRecords file{TheModel().system, TheModel().image};
    file.image.reverb.volume = 37;
    WriteFixedText(file.system.systemPassword, "999999");
    const auto bytes = SerialisePreset(file);
    std::ofstream(DataPath("hall.dia"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Two bytes, far too few for a preset, so the file opens but can't be read whole.
    std::ofstream(DataPath("short.dia"), std::ios::binary).write("T6", 2);
    ASSERT_TRUE(Settled());

    // Unreadable or cut short: the message, no question, nothing sent.
    for (const char* name : {"missing.dia", "short.dia"}) {
        SCOPED_TRACE(name);
        boxes_.clear();
        EXPECT_FALSE(window.OfferFile(InData(name)));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].buttons, BoxButtons::Ok);
    }
    boxes_.clear();
    answers_ = {BoxAnswer::No};
    EXPECT_FALSE(window.OfferFile(InData("hall.dia")));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(boxes_[0].text, "Load \"hall.dia\" as the current settings?");
    // The file's value must differ from the current one, or this check could not tell whether it
    // was loaded.
    EXPECT_NE(TheModel().image.reverb.volume, 37) << "answered No: nothing changed";

    answers_ = {BoxAnswer::Yes};
    EXPECT_TRUE(window.OfferFile(InData("hall.dia")));
    ASSERT_TRUE(WaitForUnit([](const UnitState& u) { return u.image.reverb.volume == 37; }));
    ASSERT_TRUE(Settled());
    // logStart_ has not moved in this test, so the list also shows that the failed and declined
    // offers sent none of these frames.
    EXPECT_EQ(Received(), (std::vector<std::string>{"132:0", "131:0"}));
    EXPECT_EQ(Text(unit_->State().system.systemPassword), "135799") << "the unit keeps its passwords";

    // A bank while connected: its own question with Import all's.
    BankRecords bank;
    // A missing file gives OpenFailed. The bank is then written with the current system record;
    // the offer is declined below, so its modes are never loaded.
    ASSERT_EQ(ReadBankFile(DataPath("none.dat"), bank), PresetError::OpenFailed);
    bank.bankSystem = TheModel().system;
    const auto bankBytes = SerialiseBank(bank);
    std::ofstream(DataPath("all.dat"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bankBytes.data()), std::streamsize(bankBytes.size()));
    boxes_.clear();
    answers_ = {BoxAnswer::No};
    EXPECT_FALSE(window.OfferFile(InData("all.dat")));
    ASSERT_EQ(boxes_.size(), 1u);
    // Both questions stand in one box, so the user answers once.
    EXPECT_EQ(boxes_[0].text,
              "Load the preset bank \"all.dat\"?\n\nImport all replaces all 21 device modes on the unit.\nContinue?");
}

TEST_P(SystemPageE2eTest, ExportAllReadsTheUnitsModesAndImportAllWritesThemBack) {
    CNodraDlg& window = Open();
    paths_ = {InData("unit")};
    Click(kExportAll);
    // The file appears only after all modes have been read from the unit, hence the long limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(DataPath("unit.dat")); }, 60000));
    // Two for each of the 21 modes, whichever kind of unit is connected.
    EXPECT_EQ(window.progressDialog().Total(), 42) << "the read of all modes is counted";
    BankRecords bank;
    ASSERT_EQ(ReadBankFile(DataPath("unit.dat"), bank), PresetError::None);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        // Slot 1 gives 11 and slot 21 gives 31, so a mode read into the wrong slot would be
        // noticed.
        EXPECT_EQ(bank.slots[std::size_t(slot - 1)].echoA.volume, 10 + slot);
        EXPECT_EQ(Text(bank.systemBank[std::size_t(slot - 1)].systemPassword), SystemPasswordStart());
    }
    EXPECT_TRUE(TheModel().bank.bankLoaded);

    // Changed in the file, then written back after the question.
    for (int slot = 1; slot <= kSlotCount; ++slot)
        bank.slots[std::size_t(slot - 1)].echoB.volume = std::uint8_t(slot + 30);
    // The first system record says which mode becomes current. Mode 9 has just been given an echo
    // B volume of 9 + 30 = 39, which is checked at the end.
    bank.systemBank[0].presetNumber = 9;
    const auto bytes = SerialiseBank(bank);
    std::ofstream(DataPath("edited.dat"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Frames of the export must be over before logStart_ moves, or they would mix with those of
    // the import.
    ASSERT_TRUE(Settled());
    logStart_ = unit_->FrameLog().size();

    answers_ = {BoxAnswer::No};
    paths_ = {InData("edited.dat")};
    Click(kImportAll);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(boxes_[0].text, "Import all replaces all 21 device modes on the unit.\nContinue?");
    EXPECT_EQ(TheModel().image.echoB.volume, unit_->State().image.echoB.volume) << "answered No: nothing changed";

    answers_ = {BoxAnswer::Yes};
    paths_ = {InData("edited.dat")};
    Click(kImportAll);
    // The totals differ by 20: 21 system records go to a unit that keeps one per mode, a single
    // one to the other.
    EXPECT_EQ(window.progressDialog().Total(), KeepsSlotRecords() ? 44 : 24) << "the write of the bank is counted";
    // The last mode shows the value 21 + 30 = 51.
    ASSERT_TRUE(WaitForUnit([](const UnitState& u) { return u.slots[20].echoB.volume == 51; }, 90000));
    // The last mode is not the last frame: the current settings still follow, so the unit's state
    // is read only after this.
    ASSERT_TRUE(Settled(60000));
    const UnitState unit = unit_->State();
    for (int slot = 1; slot <= kSlotCount; ++slot) EXPECT_EQ(unit.slots[std::size_t(slot - 1)].echoB.volume, slot + 30);
    auto received = Received();
    // Leaves just the two kinds of write frame; their number must match the total the dialog
    // announced.
    std::erase_if(received, [](const std::string& s) { return !s.starts_with("132") && !s.starts_with("131"); });
    EXPECT_EQ(received.size(), KeepsSlotRecords() ? 44u : 24u);
    // The unit plays what the window shows.
    EXPECT_EQ(std::memcmp(&unit.image, &TheModel().image, sizeof(ParamImage)), 0);
    EXPECT_EQ(unit.system.presetNumber, 9);
    EXPECT_EQ(unit.system.inputSelect, TheModel().system.inputSelect);
    EXPECT_EQ(Text(unit.system.systemPassword), "135799");
    EXPECT_EQ(TheModel().image.echoB.volume, 39) << "mode 9 is current in the window";
    EXPECT_EQ(Page().ModeList().currentIndex(), 8);
    EXPECT_TRUE(TheModel().connected);
    // One question for the answer No and one for Yes, and no error message after either.
    EXPECT_EQ(boxes_.size(), 2u);
}

TEST_P(SystemPageE2eTest, ImportAllOfAShortOrOlderFileWhileConnected) {
    Open();
    BankRecords bank;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        bank.slots[std::size_t(slot - 1)] = unit_->State().slots[std::size_t(slot - 1)];
        // Values from 61 for mode 1 to 81 for mode 21, distinct per mode and within a byte.
        bank.slots[std::size_t(slot - 1)].echoB.volume = std::uint8_t(60 + slot);
    }
    bank.bankSystem = TheModel().system;
    // Makes mode 2 current after the import, so the current image must carry 60 + 2 = 62.
    bank.bankSystem.presetNumber = 2;
    bank.bankSystem.inputSelect = 3;
    const auto bytes = SerialiseBank(bank);
    // Writes only the first length bytes of the same bank. Cut at kOlderBankFileSize it is a whole
    // file of the older form; one byte less is too short for that as well.
    const auto write = [&](const char* name, std::size_t length) {
        std::ofstream(DataPath(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(length));
    };
    write("short.dat", kOlderBankFileSize - 1);
    write("older.dat", kOlderBankFileSize);

    // A short file: said at once, without the question; nothing changes, nothing is sent.
    const ParamImage before = TheModel().image;
    paths_ = {InData("short.dat")};
    Click(kImportAll);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "MusicFile read Error");
    EXPECT_EQ(std::memcmp(&TheModel().image, &before, sizeof(ParamImage)), 0);
    ASSERT_TRUE(Settled());
    // Nothing may be sent for a refused file, and Settled above makes sure that no late frame is
    // missed.
    EXPECT_TRUE(Received().empty());

    answers_ = {BoxAnswer::Yes};
    paths_ = {InData("older.dat")};
    Click(kImportAll);
    // The last mode has 60 + 21 = 81.
    ASSERT_TRUE(WaitForUnit([](const UnitState& u) { return u.slots[20].echoB.volume == 81; }, 90000));
    // The last mode's system record and the current settings still follow,
    // each with its pause.
    ASSERT_TRUE(Settled(60000));
    const UnitState unit = unit_->State();
    EXPECT_EQ(std::memcmp(&unit.image, &TheModel().image, sizeof(ParamImage)), 0);
    EXPECT_EQ(unit.image.echoB.volume, 62) << "mode 2 is current";
    EXPECT_EQ(unit.system.inputSelect, 3) << "the older form's settings are its first record";
    EXPECT_EQ(Text(unit.system.systemPassword), "135799");
    EXPECT_TRUE(TheModel().systemBankLoaded) << "written whole to the unit";
}

TEST_P(SystemPageE2eTest, MetersMoveWhileConnectedAndClearOffLine) {
    CNodraDlg& window = Open();
    // Counts the lit segments over all meters; each true adds 1.
    const auto lit = [this] {
        int n = 0;
        for (int i = 0; i < pages::CSysDlg::kMeterCount; ++i)
            for (bool on : Page().Meter(i).Shown()) n += on;
        return n;
    };
    // The meters fill only once a reading has arrived, so the first one is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lit() > 0; }, kUnitWaitMs));
    // The unit's readings change from poll to poll; the meters follow them.
    std::vector<bool> first;
    for (bool on : Page().Meter(0).Shown()) first.push_back(on);
    // Compares the whole pattern of the first meter, so a change in either direction counts.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            std::vector<bool> now;
            for (bool on : Page().Meter(0).Shown()) now.push_back(on);
            return now != first;
        },
        kUnitWaitMs));
    window.connection().ConnectToggle();
    EXPECT_FALSE(TheModel().connected);
    // Checked right after the disconnect: the meters must go dark at once and not keep their last
    // reading.
    EXPECT_EQ(lit(), 0);
}

// Bool() runs each test with false and true; the names tell in the test output which kind of unit
// failed.
INSTANTIATE_TEST_SUITE_P(Unit, SystemPageE2eTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "PerModeRecords" : "OneRecord"; });

}  // namespace
}  // namespace t6::app::test
