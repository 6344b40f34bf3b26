// SPDX-License-Identifier: GPL-3.0-or-later
// What the virtual unit starts from and what it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>

#include "model/fixed_text.h"
#include "sim_support.h"

namespace t6::sim {
namespace {

using namespace test;

// The process id in the name keeps test programs running side by side apart. Tests within one
// process all get the same folder, so only one TempDir may live at a time, and each test relies on
// the destructor of the one before it to start empty.
class TempDir {
public:
    TempDir() : path_(std::filesystem::temp_directory_path() / ("t6sim-state-" + std::to_string(::getpid()))) {
        // An existing folder is no error here, so anything left in it by an earlier process with
        // the same id would still be there.
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

TEST(FactoryState, NamesTheModesAndMakesModeOneCurrent) {
    const UnitState s = DefaultUnit();
    const struct {
        int mode;
        const char* name;
    } names[] = {{1, "Mode 1"}, {16, "Mode 16"}, {17, "F1"}, {21, "F5"}};
    for (const auto& n : names) {
        // Modes count from 1 and the arrays from 0, so mode 17, named "F1", sits in slots[16].
        EXPECT_EQ(ReadFixedText(std::span<const char>(s.slots[n.mode - 1].presetName)), n.name);
        EXPECT_EQ(s.slotSystems[n.mode - 1].presetNumber, n.mode);
    }
    // The current image is a copy of slot 0 and not a reference to it, so the two are compared
    // byte for byte.
    EXPECT_EQ(BytesOf(s.image), BytesOf(s.slots[0]));
    EXPECT_EQ(s.system.presetNumber, 1);
    // The rest of each mode is the program's default image.
    ParamImage unnamed = s.slots[20];
    // With the name put back, the byte comparison below covers the whole record: any other field
    // that differs from the default image fails it.
    unnamed.presetName = TheModel().image.presetName;
    EXPECT_EQ(BytesOf(unnamed), BytesOf(TheModel().image));
    EXPECT_EQ(s.levels[0], kLevelSilent);
    EXPECT_EQ(s.limiters[11], kLimiterIdle);
}

// Every slot carries its own number, so a test can tell which one was picked: slot 5 has echo
// volume 5 and gain 105. The bank's own record has gain 7, which no slot record has, since those
// start at 101.
BankRecords SampleBank(bool full, int currentMode, int ownRecordNames) {
    BankRecords bank;
    for (int n = 1; n <= kSlotCount; ++n) {
        bank.slots[n - 1].echoA.volume = std::uint8_t(n);
        bank.systemBank[n - 1].inputGain[1] = std::uint8_t(100 + n);
    }
    bank.bankSystem.inputGain[1] = 7;
    bank.bankSystem.presetNumber = std::uint8_t(ownRecordNames);
    // Only record one gets a mode number here; the other slot records keep the one they were
    // constructed with.
    bank.systemBank[0].presetNumber = std::uint8_t(currentMode);
    bank.hasSystemBank = full;
    return bank;
}

struct BankCase {
    const char* name;
    bool full;
    // Becomes the presetNumber of systemBank[0]; 0 and 30 stand for numbers that name no mode.
    int recordOneNames;
    int ownRecordNames;  // presetNumber of the bank's own system record
    // Checked against both the echo volume and presetNumber, which agree because SampleBank
    // numbers the volumes by slot.
    int current;
    int systemGain;  // inputGain[1] of the current system record
};
// A case prints as its name, so that test names stay short and the same from run to run.
void PrintTo(const BankCase& c, std::ostream* os) { *os << c.name; }

class StateFromBankFile : public ::testing::TestWithParam<BankCase> {};

TEST_P(StateFromBankFile, MakesTheNamedModeCurrent) {
    const BankCase& c = GetParam();
    const UnitState s = StateFromBank(SampleBank(c.full, c.recordOneNames, c.ownRecordNames), DefaultUnit());
    EXPECT_EQ(s.image.echoA.volume, c.current);
    EXPECT_EQ(s.system.presetNumber, c.current);
    EXPECT_EQ(s.system.inputGain[1], c.systemGain);
    // The slots are taken over whichever mode becomes current, so the last one still holds its own
    // number.
    EXPECT_EQ(s.slots[20].echoA.volume, 21);
}

// The bank's own record decides first: if it names a mode from 1 to 21, that mode is current and
// the own record supplies the gain, 7. Otherwise a full bank goes by record one, and the gain
// comes from the chosen slot's record: 5 gives 105, while 0 or 30 falls back to mode 1 and 101.
// The older form has no slot records, so its gain is 7 even when it falls back to mode 1.
INSTANTIATE_TEST_SUITE_P(Cases, StateFromBankFile,
                         ::testing::Values(BankCase{"full_mode_5", true, 5, 0, 5, 105},
                                           BankCase{"full_names_no_mode", true, 0, 0, 1, 101},
                                           BankCase{"full_names_mode_past_21", true, 30, 0, 1, 101},
                                           BankCase{"own_record_names_mode_9", true, 5, 9, 9, 7},
                                           BankCase{"own_record_past_21", true, 5, 22, 5, 105},
                                           BankCase{"older_form", false, 0, 0, 1, 7},
                                           BankCase{"older_form_mode_3", false, 0, 3, 3, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StateFiles, ABankSavedAndLoadedKeepsEveryMode) {
    TempDir dir;
    UnitState s = DefaultUnit();
    for (int n = 1; n <= kSlotCount; ++n) s.slots[n - 1].micLeft.level = std::uint8_t(n);
    // Index 3 is mode 4; the flag makes its system record differ from the default one.
    s.slotSystems[3].remoteControl = 1;
    // Image and system are separate copies, so both must be set to make mode 4 current.
    s.image = s.slots[3];
    s.system = s.slotSystems[3];
    ASSERT_EQ(SaveStateFile(dir / "unit.dat", s), std::nullopt);
    EXPECT_EQ(std::filesystem::file_size(dir / "unit.dat"), kBankFileSize);

    // Starting from defaults, the numbered levels can only come from the file.
    UnitState loaded = DefaultUnit();
    ASSERT_EQ(LoadStateFile(dir / "unit.dat", loaded), std::nullopt);
    for (int n = 1; n <= kSlotCount; ++n) {
        EXPECT_EQ(BytesOf(loaded.slots[n - 1]), BytesOf(s.slots[n - 1]));
        EXPECT_EQ(BytesOf(loaded.slotSystems[n - 1]), BytesOf(s.slotSystems[n - 1]));
    }
    // The bank's own record is the current one: mode 4 is current again.
    EXPECT_EQ(loaded.image.micLeft.level, 4);
    EXPECT_EQ(loaded.system.presetNumber, 4);
    EXPECT_EQ(loaded.system.remoteControl, 1);
}

TEST(StateFiles, APresetFileCarriesTheCurrentModeOnly) {
    TempDir dir;
    UnitState s = DefaultUnit();
    // Only the current copies change, not slot 0, since a preset file is written from the copies.
    s.image.reverb.volume = 33;
    s.system.maxVolume[2] = 44;
    ASSERT_EQ(SaveStateFile(dir / "now.dia", s), std::nullopt);
    EXPECT_EQ(std::filesystem::file_size(dir / "now.dia"), kPresetFileSize);

    UnitState loaded = DefaultUnit();
    // A load that also wrote into the slot would turn this 5 into 33.
    loaded.slots[0].reverb.volume = 5;
    ASSERT_EQ(LoadStateFile(dir / "now.dia", loaded), std::nullopt);
    EXPECT_EQ(loaded.image.reverb.volume, 33);
    EXPECT_EQ(loaded.system.maxVolume[2], 44);
    EXPECT_EQ(loaded.slots[0].reverb.volume, 5);
}

TEST(StateFiles, BrokenFilesAreReportedAndChangeNothing) {
    TempDir dir;
    {
        // The inner scope closes the stream, so all bytes are on disk before the file is loaded.
        std::ofstream shortFile(dir / "short.dat", std::ios::binary);
        shortFile << std::string(57500, '\0');  // between the two bank forms
    }
    UnitState s = DefaultUnit();
    const UnitState before = s;
    EXPECT_NE(LoadStateFile(dir / "short.dat", s), std::nullopt);
    EXPECT_NE(LoadStateFile(dir / "missing.dat", s), std::nullopt);
    EXPECT_EQ(BytesOf(s.image), BytesOf(before.image));
    EXPECT_NE(SaveStateFile(dir / "no" / "such" / "dir.dat", s), std::nullopt);
}

// A place the state cannot go is found before the unit starts, and a save
// that fails there leaves nothing behind: no temporary, no broken file.
TEST(StateFiles, AnUnsavablePlaceIsReportedAndLeavesNothingBehind) {
    TempDir dir;
    // A folder that already has the file's name blocks the save; one for each extension covers
    // both the bank and the preset form.
    std::filesystem::create_directory(dir / "folder.dat");
    std::filesystem::create_directory(dir / "folder.dia");
    const UnitState s = DefaultUnit();
    for (const char* name : {"folder.dat", "folder.dia", "missing/unit.dat"}) {
        SCOPED_TRACE(name);
        const auto checked = CheckSavePath(dir / name);
        // Has to be fatal, because the lines below dereference the message.
        ASSERT_NE(checked, std::nullopt);
        EXPECT_NE(checked->find((dir / name).string()), std::string::npos) << *checked;
        EXPECT_EQ(SaveStateFile(dir / name, s), checked);
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "")) left.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder.dat", "folder.dia"}));
    EXPECT_EQ(CheckSavePath(dir / "fine.dat"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir / "fine.dat.part"));
}

TEST(StateFiles, AUnitWithOneSystemRecordSavesItAsRecordOne) {
    UnitState s = DefaultUnit();
    s.keepsSlotRecords = false;
    // Set in the current record only, so the 4 in record one below must have been copied from
    // there.
    s.system.inputSelect = 4;
    const BankRecords bank = BankFromState(s);
    EXPECT_EQ(bank.systemBank[0].inputSelect, 4);
    EXPECT_EQ(bank.bankSystem.inputSelect, 4);
    EXPECT_TRUE(bank.hasSystemBank);
}

}  // namespace
}  // namespace t6::sim
