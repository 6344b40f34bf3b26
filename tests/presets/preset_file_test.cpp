// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading preset files through the model: links, the image sum,
// the flags, which system settings a bank load makes current, the hook that
// writes a load to the unit, and every failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <future>
#include <optional>
#include <ostream>

#include "preset_test_support.h"

namespace t6 {
namespace {

using test::AsSaved;
using test::ModelState;
using test::PatternedBank;
using test::PatternedImage;
using test::PatternedSystem;
using test::ReadAll;
using test::ToVector;
using test::WithPasswordsOf;
using test::WriteAll;

// Patterned records go into the model or straight into a file, a save or load runs on them, and
// the bytes left in the model, the file and the folder are compared with what the records predict.
// All tests work on the one model that TheModel() returns, which the base fixture resets once
// before each test; a test that loops over cases has to call ResetModel or clear `writes` itself.
// Recording supplies the context whose hook logs unit writes, and WriteBank makes bank files of
// either form without going through SaveBank. PresetFailures reuses all of this for its table of
// cases that must change nothing.
class PresetFiles : public test::PresetFixture {
protected:
    // Records every call of the unit-write hook.
    FileContext Recording(bool unitSlotRecords = false) {
        // The hook holds `this`, so the context may be used only while the test object lives. It
        // runs in the middle of a load, which is why it notes systemBankLoaded there: the flag can
        // differ again by the time the load returns.
        FileContext context;
        context.unitSlotRecords = unitSlotRecords;
        context.writeToUnit = [this](int argument) {
            writes.push_back(argument);
            systemBankLoadedAtWrite = TheModel().systemBankLoaded;
        };
        return context;
    }

    // Serialises the full form first and then cuts it to `length`, so kOlderBankFileSize gives the
    // older form simply by dropping the per-mode system records from the end.
    void WriteBank(const std::filesystem::path& path, const BankRecords& bank, std::size_t length = kBankFileSize) {
        auto bytes = SerialiseBank(bank);
        bytes.resize(length);
        WriteAll(path, bytes);
    }

    // The argument tells the two loads apart: a preset load passes 0 and a bank load passes 1. The
    // vector also shows how many writes were made.
    std::vector<int> writes;
    // Empty until the hook runs. An empty optional does not equal false, so comparing it with
    // false also proves that a write took place.
    std::optional<bool> systemBankLoadedAtWrite;
};

// Main R equals Main L in every byte but its own mute and delay.
void ExpectRightFollowsLeft(const OutputChannel& left, const OutputChannel& right, const OutputChannel& rightBefore) {
    // `left` and `right` are taken after linking, `rightBefore` from before it, since linking
    // overwrites everything else in the right channel.
    OutputChannel expected = left;
    expected.mute = rightBefore.mute;
    expected.delay = rightBefore.delay;
    EXPECT_EQ(ToVector(right), ToVector(expected));
}

// --- single preset ---------------------------------------------------------

TEST_F(PresetFiles, SavedPresetIsTheSystemRecordAndImageAfterTheLinks) {
    Model& model = TheModel();
    model.system = PatternedSystem(40, 3);
    // PatternedImage switches every link off, so micLink, set next, is the only link that can
    // change the image during the save.
    model.image = PatternedImage(60);
    model.image.micLink = 1;
    const MicChannel micLeft = model.image.micLeft;

    ASSERT_EQ(SavePreset(Path("set1")), PresetError::None);

    const auto bytes = ReadAll(Path("set1.dia"));
    ASSERT_EQ(bytes.size(), 2778u);
    // The file is the 66-byte system record followed directly by the 2712-byte image, 2778 bytes
    // in all. Only the system part needs AsSaved, because that is where the passwords are.
    EXPECT_EQ(std::vector(bytes.begin(), bytes.begin() + 66), ToVector(AsSaved(model.system)));
    EXPECT_EQ(std::vector(bytes.begin() + 66, bytes.end()), ToVector(model.image));
    // The link was applied to the live image before writing.
    EXPECT_EQ(ToVector(model.image.micRight), ToVector(micLeft));
    // Saving brings the sent copy into step with the linked live image too, although this test
    // writes nothing to a unit.
    EXPECT_EQ(ToVector(model.sentImage.micRight), ToVector(micLeft));
}

TEST_F(PresetFiles, SaveUsesTheCaseSensitiveExtensionRule) {
    ASSERT_EQ(SavePreset(Path("SET1.DIA")), PresetError::None);
    // Because ".DIA" does not count as the extension, ".dia" is added after it. A check that
    // ignored case would have left SET1.DIA.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"SET1.DIA.dia"});
}

TEST_F(PresetFiles, SaveThenLoadGivesBackTheSavedRecords) {
    Model& model = TheModel();
    model.system = PatternedSystem(1, 2);
    model.image = PatternedImage(2);
    model.image.musicLink = 1;
    model.image.mainLink = 1;
    ASSERT_EQ(SavePreset(Path("a.dia")), PresetError::None);
    // Both copies are taken after the save, because the save itself links the music and main
    // channels in the live image. Copies taken earlier would not match the file.
    const SystemRecord savedSystem = model.system;
    const ParamImage savedImage = model.image;

    // Other patterns replace everything that was saved, so a load that did nothing could not pass.
    // This also gives the model passwords that differ from the saved ones.
    model.system = PatternedSystem(99, 9);
    model.image = PatternedImage(99);
    const SystemRecord live = model.system;
    ASSERT_EQ(LoadPreset(Path("a.dia")), PresetError::None);

    // Every setting comes back but the passwords, which stay the program's own.
    EXPECT_EQ(ToVector(model.system), ToVector(WithPasswordsOf(savedSystem, live)));
    EXPECT_EQ(ToVector(model.sentSystem), ToVector(WithPasswordsOf(savedSystem, live)));
    auto loaded = ToVector(model.image), saved = ToVector(savedImage);
    // Of the 2712 image bytes the first 2711 must match. The one left out is the image sum, which
    // the load computes anew and which is checked on its own below.
    EXPECT_TRUE(std::equal(loaded.begin(), loaded.begin() + 2711, saved.begin()));
    EXPECT_EQ(model.image.imageSum, ImageSum(savedImage));
    EXPECT_EQ(ToVector(model.sentImage), ToVector(model.image));
}

TEST_F(PresetFiles, LoadAppliesTheFileLinksThenSetsTheImageSum) {
    PresetRecords file{PatternedSystem(5, 1), PatternedImage(33)};
    file.image.musicLink = 1;
    file.image.rearLink = 1;
    file.image.surroundLink = 1;
    // A recognisable stored sum. The load includes this byte when it computes the new sum and only
    // then overwrites it, so the expected value below depends on it.
    file.image.imageSum = 0x42;
    WriteAll(Path("links.dia"), SerialisePreset(file));

    ASSERT_EQ(LoadPreset(Path("links.dia")), PresetError::None);

    const ParamImage& image = TheModel().image;
    // The file's left channel is the reference here: a link copies left to right and leaves the
    // left side as it was.
    EXPECT_EQ(ToVector(image.musicRight), ToVector(file.image.musicLeft));
    EXPECT_EQ(ToVector(image.micRight), ToVector(file.image.micRight));  // micLink off
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(set);
        const auto& channels = image.outputSets[set].channels;
        const auto& before = file.image.outputSets[set].channels;
        // The links reach the channels of all three output sets, not just the set in use, and each
        // right channel keeps the mute and delay the file gave it.
        ExpectRightFollowsLeft(channels[kRearL], channels[kRearR], before[kRearR]);
        ExpectRightFollowsLeft(channels[kSurroundL], channels[kSurroundR], before[kSurroundR]);
        EXPECT_EQ(ToVector(channels[kMainR]), ToVector(before[kMainR]));  // mainLink off
    }
    // The sum covers the linked image and the stored sum byte as it stood.
    ParamImage linked = image;
    // `image` already holds the new sum, so the stored byte is put back before summing. Without
    // this the sum would cover its own result.
    linked.imageSum = 0x42;
    EXPECT_EQ(image.imageSum, ImageSum(linked));
    EXPECT_EQ(ToVector(TheModel().sentImage), ToVector(image));
}

TEST_F(PresetFiles, PresetLoadLeavesTheBankAlone) {
    Model& model = TheModel();
    model.bank.slots[3] = PatternedImage(8);
    model.systemBank[3] = PatternedSystem(8, 4);
    // Copies as plain bytes, taken before the load, because the model's own records are what the
    // load might overwrite.
    const auto bank = ToVector(model.bank.slots[3]);
    const auto record = ToVector(model.systemBank[3]);
    WriteAll(Path("p.dia"), SerialisePreset({PatternedSystem(1, 1), PatternedImage(1)}));

    ASSERT_EQ(LoadPreset(Path("p.dia")), PresetError::None);
    EXPECT_EQ(ToVector(model.bank.slots[3]), bank);
    EXPECT_EQ(ToVector(model.systemBank[3]), record);
    EXPECT_FALSE(model.bank.bankLoaded);
    EXPECT_TRUE(model.systemBankLoaded);
}

TEST_F(PresetFiles, LongerPresetFileIsReadAsFarAsTheRecordsGo) {
    PresetRecords file{PatternedSystem(5, 6), PatternedImage(7)};
    auto bytes = ToVector(file.system);
    const auto image = ToVector(file.image);
    bytes.insert(bytes.end(), image.begin(), image.end());
    // Adds 1222 bytes of 0xEE after the 2778 that count. A file that is too long is accepted for a
    // preset, whereas one byte too few is refused as incomplete.
    bytes.resize(4000, 0xEE);
    WriteAll(Path("long.dia"), bytes);
    const SystemRecord live = TheModel().system;

    ASSERT_EQ(LoadPreset(Path("long.dia")), PresetError::None);
    EXPECT_EQ(ToVector(TheModel().system), ToVector(WithPasswordsOf(file.system, live)));
}

// --- passwords ----------------------------------------------------------------

std::string PanelOf(const SystemRecord& r) { return {r.panelPassword.begin(), r.panelPassword.end()}; }
// Takes the whole fixed-length field, as PanelOf does, without looking for a terminator. A
// comparison therefore covers every byte of the password.
std::string SystemOf(const SystemRecord& r) { return {r.systemPassword.begin(), r.systemPassword.end()}; }

// A file is passed on: it never carries the unit's passwords, and a file's
// passwords never reach the program's records or, through command 131, the unit.
TEST_F(PresetFiles, FilesNeverCarryThePasswordsAndLoadsNeverTakeThem) {
    Model& model = TheModel();
    // Run again before each load, so that each pass starts from the same known passwords in both
    // the current and the sent record.
    const auto setLive = [&model] {
        for (SystemRecord* record : {&model.system, &model.sentSystem}) {
            std::ranges::copy(std::string_view("WXYZ"), record->panelPassword.begin());
            std::ranges::copy(std::string_view("PQRSTU"), record->systemPassword.begin());
        }
    };
    setLive();
    model.bank.system = model.system;
    // Gives every bank record a real password that a save could let out. The preset pass below
    // needs this as well: a preset load leaves these 21 records alone, yet the hook reads them and
    // expects the live password.
    model.systemBank.fill(model.system);

    ASSERT_EQ(SavePreset(Path("p")), PresetError::None);
    ASSERT_EQ(SaveBank(Path("b")), PresetError::None);
    PresetRecords preset;
    BankRecords bank;
    ASSERT_EQ(ReadPresetFile(Path("p.dia"), preset), PresetError::None);
    ASSERT_EQ(ReadBankFile(Path("b.dat"), bank), PresetError::None);
    // Collects all 23 system records found in the two files: one from the preset, the bank's own,
    // and the 21 per-mode records.
    std::vector<const SystemRecord*> saved{&preset.system, &bank.bankSystem};
    for (const SystemRecord& record : bank.systemBank) saved.push_back(&record);
    for (const SystemRecord* record : saved) {
        EXPECT_EQ(PanelOf(*record), PanelPasswordStart());
        EXPECT_EQ(SystemOf(*record), SystemPasswordStart());
    }
    EXPECT_EQ(SystemOf(model.system), "PQRSTU") << "saving leaves the program's passwords alone";

    // Files whose records all carry other passwords.
    PresetRecords presetFile{PatternedSystem(3, 2), PatternedImage(4)};
    WriteAll(Path("other.dia"), SerialisePreset(presetFile));
    WriteBank(Path("other.dat"), PatternedBank(4));
    model.connected = true;
    for (bool isBank : {false, true}) {
        SCOPED_TRACE(isBank ? "bank" : "preset");
        setLive();
        std::vector<std::string> seenAtWrite;
        FileContext context;
        context.unitSlotRecords = true;
        // Looks at the passwords while the write is under way. Putting them back only after the
        // hook had run would pass the checks that follow the load, but the unit would already have
        // been sent the file's passwords.
        context.writeToUnit = [&](int) {
            seenAtWrite.push_back(SystemOf(model.system));
            for (const SystemRecord& record : model.systemBank) seenAtWrite.push_back(SystemOf(record));
        };
        ASSERT_EQ(isBank ? LoadBank(Path("other.dat"), context) : LoadPreset(Path("other.dia"), context),
                  PresetError::None);
        std::vector<const SystemRecord*> kept{&model.system, &model.sentSystem};
        // Only a bank load replaces the bank's system record and the per-mode records, so only
        // then are they added to the check.
        if (isBank) {
            kept.push_back(&model.bank.system);
            for (const SystemRecord& record : model.systemBank) kept.push_back(&record);
        }
        for (const SystemRecord* record : kept) {
            EXPECT_EQ(PanelOf(*record), "WXYZ");
            EXPECT_EQ(SystemOf(*record), "PQRSTU");
        }
        // Guards against keeping too much: a load that skipped the whole record would also keep
        // the passwords. PatternedBank(4) names mode 4, so the current settings come from the
        // record at index 3.
        EXPECT_EQ(model.system.inputSelect,
                  isBank ? PatternedBank(4).systemBank[3].inputSelect : presetFile.system.inputSelect)
            << "every other setting comes from the file";
        // One call of the hook adds the current record and 21 per-mode records, which makes 22. No
        // call would give 0 and a second call 44.
        ASSERT_EQ(seenAtWrite.size(), 22u);
        for (const std::string& password : seenAtWrite) EXPECT_EQ(password, "PQRSTU");
    }
}

// --- unit write hook and lock ------------------------------------------------

TEST_F(PresetFiles, LoadWritesToTheUnitOnlyWhileConnected) {
    struct Case {
        bool connected;
        bool bank;
        std::vector<int> writes;
    };
    // The load itself succeeds in all four cases. Being off line only leaves out the write, it is
    // not an error.
    const Case cases[] = {
        {false, false, {}},
        {true, false, {0}},
        {false, true, {}},
        {true, true, {1}},
    };
    WriteAll(Path("p.dia"), SerialisePreset({PatternedSystem(1, 1), PatternedImage(1)}));
    WriteBank(Path("b.dat"), PatternedBank(2));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "connected " << c.connected << " bank " << c.bank);
        // The fixture is set up once for the whole loop, so writes logged by the case before would
        // otherwise be counted again.
        writes.clear();
        TheModel().connected = c.connected;
        const auto error = c.bank ? LoadBank(Path("b.dat"), Recording()) : LoadPreset(Path("p.dia"), Recording());
        EXPECT_EQ(error, PresetError::None);
        EXPECT_EQ(writes, c.writes);
    }
}

TEST_F(PresetFiles, UnitWriteRunsUnderTheLinkLock) {
    // A recursive mutex lets its owner lock it again, so trying it from the hook's own thread
    // would succeed and prove nothing. The attempt has to come from another thread.
    std::recursive_mutex linkLock;
    std::vector<bool> lockedDuringWrite;
    FileContext context;
    context.linkLock = &linkLock;
    context.writeToUnit = [&](int) {
        // std::launch::async is needed. With the default policy the task may be deferred until
        // get(), which would run it on the thread that holds the lock.
        auto otherThreadGotIt = std::async(std::launch::async, [&] {
            if (!linkLock.try_lock()) return false;
            linkLock.unlock();
            return true;
        });
        // get() waits for the other thread, so its attempt is over before the hook returns and the
        // load can release the lock.
        lockedDuringWrite.push_back(!otherThreadGotIt.get());
    };
    TheModel().connected = true;
    WriteAll(Path("p.dia"), SerialisePreset({PatternedSystem(1, 1), PatternedImage(1)}));
    WriteBank(Path("b.dat"), PatternedBank(2));

    ASSERT_EQ(LoadPreset(Path("p.dia"), context), PresetError::None);
    ASSERT_EQ(LoadBank(Path("b.dat"), context), PresetError::None);
    // One entry for each load, which also shows that both loads reached the hook.
    EXPECT_EQ(lockedDuringWrite, (std::vector<bool>{true, true}));
    ASSERT_TRUE(linkLock.try_lock());
    linkLock.unlock();
}

// --- bank ------------------------------------------------------------------

TEST_F(PresetFiles, FullBankMakesTheNamedModeCurrent) {
    struct Case {
        bool unitSlotRecords;
        bool record1TakesTheCurrentSettings;
    };
    // When the unit keeps no per-mode records, record 1 stands for the current settings and is
    // overwritten with them. When it does keep them, record 1 stays as the file has it.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.unitSlotRecords);
        ResetModel();
        // Record 1 names mode 5, so slot 5 and system record 5, both at index 4, become current.
        // The settings in record 1 itself are not the ones used.
        const BankRecords file = PatternedBank(5);
        WriteBank(Path("bank.dat"), file);
        // Taken after the reset and before the load, because these are the passwords that must
        // still be in place afterwards.
        const SystemRecord live = TheModel().system;
        const auto kept = [&live](const SystemRecord& record) { return ToVector(WithPasswordsOf(record, live)); };

        ASSERT_EQ(LoadBank(Path("bank.dat"), Recording(c.unitSlotRecords)), PresetError::None);

        const Model& model = TheModel();
        // Equal in every byte, the stored image sum included. A preset load differs here: it
        // replaces the sum with a newly computed one.
        EXPECT_EQ(ToVector(model.image), ToVector(file.slots[4]));
        EXPECT_EQ(ToVector(model.sentImage), ToVector(file.slots[4]));
        EXPECT_EQ(ToVector(model.system), kept(file.systemBank[4]));
        EXPECT_EQ(ToVector(model.sentSystem), kept(file.systemBank[4]));
        EXPECT_EQ(ToVector(model.systemBank[0]),
                  kept(c.record1TakesTheCurrentSettings ? file.systemBank[4] : file.systemBank[0]));
        EXPECT_EQ(ToVector(model.systemBank[4]), kept(file.systemBank[4]));
        EXPECT_EQ(ToVector(model.bank.system), kept(file.bankSystem));
        EXPECT_EQ(model.bank.spare, 0xA5);
        EXPECT_TRUE(model.bank.bankLoaded);
        EXPECT_TRUE(model.systemBankLoaded);
    }
}

// A unit without per-mode records gives every record the number of the mode
// current when it was read; the mode made current is the one record 1 names.
TEST_F(PresetFiles, TheCurrentSettingsNameTheModeMadeCurrent) {
    BankRecords file = PatternedBank(9);
    // Gives all records the number 5, then lets record 1 name 9. Mode 9's record is made current
    // although it says 5 inside, so the load has to write 9 into it; copying the record unchanged
    // would leave 5.
    for (SystemRecord& record : file.systemBank) record.presetNumber = 5;
    file.systemBank[0].presetNumber = 9;
    WriteBank(Path("bank.dat"), file);
    ASSERT_EQ(LoadBank(Path("bank.dat")), PresetError::None);
    EXPECT_EQ(TheModel().system.presetNumber, 9);
    EXPECT_EQ(TheModel().sentSystem.presetNumber, 9);
    // Slot 9 is at index 8. Going by the repeated number 5 would have picked index 4.
    EXPECT_EQ(ToVector(TheModel().image), ToVector(file.slots[8]));
}

TEST_F(PresetFiles, OlderBankTakesTheSystemSettingsFromItsFirstRecord) {
    Model& model = TheModel();
    const SystemRecord keptRecord = PatternedSystem(150, 9);
    model.systemBank[8] = keptRecord;
    BankRecords file = PatternedBank(1);
    // In the older form this record both supplies the settings and names the mode. It says 3, so
    // the image in slot 3, at index 2, becomes current.
    file.bankSystem = PatternedSystem(120, 3);
    WriteBank(Path("old.dat"), file, kOlderBankFileSize);
    const SystemRecord live = model.system;

    ASSERT_EQ(LoadBank(Path("old.dat"), Recording()), PresetError::None);

    // With no unit connected the flag stays false after an older file, since the file brought no
    // per-mode records. The connected case below ends with true instead.
    EXPECT_FALSE(model.systemBankLoaded);
    EXPECT_TRUE(model.bank.bankLoaded);
    EXPECT_EQ(ToVector(model.system), ToVector(WithPasswordsOf(file.bankSystem, live)));
    EXPECT_EQ(ToVector(model.systemBank[0]), ToVector(WithPasswordsOf(file.bankSystem, live)));
    // The other records are not in the file.
    EXPECT_EQ(ToVector(model.systemBank[8]), ToVector(WithPasswordsOf(keptRecord, live)));
    EXPECT_EQ(ToVector(model.image), ToVector(file.slots[2]));
}

TEST_F(PresetFiles, ConnectedBankLoadWritesBeforeSettingSystemBankLoaded) {
    TheModel().connected = true;
    WriteBank(Path("old.dat"), PatternedBank(1), kOlderBankFileSize);
    ASSERT_EQ(LoadBank(Path("old.dat"), Recording()), PresetError::None);
    EXPECT_EQ(writes, std::vector<int>{1});
    // The flag must still be false while the hook runs and may turn true only afterwards. Setting
    // it first would change what the hook sees.
    EXPECT_EQ(systemBankLoadedAtWrite, false);  // command 131 is built for the older form
    EXPECT_TRUE(TheModel().systemBankLoaded);
}

TEST_F(PresetFiles, BankLinksApplyToEverySlotOnSaveAndLoad) {
    Model& model = TheModel();
    for (int slot = 1; slot <= kSlotCount; ++slot) model.bank.slots[slot - 1] = PatternedImage(std::uint8_t(slot));
    // Index 6 is slot 7 and index 20 is slot 21, the last one, so a loop that stops one slot early
    // is caught.
    model.bank.slots[6].micLink = 1;
    model.bank.slots[20].mainLink = 1;
    // Copied before the save, which may link the slots in the model. The right channels' own mute
    // and delay can then still be compared.
    const ParamImage slot21 = model.bank.slots[20];
    const ParamImage live = model.image;

    ASSERT_EQ(SaveBank(Path("b")), PresetError::None);
    const auto bytes = ReadAll(Path("b.dat"));
    ASSERT_EQ(bytes.size(), 58405u);
    auto saved = ParseBank(bytes);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ToVector(saved->slots[6].micRight), ToVector(saved->slots[6].micLeft));
    // The neighbouring slot has its link off and must keep two different channels. This shows that
    // each slot follows its own switch.
    EXPECT_NE(ToVector(saved->slots[5].micRight), ToVector(saved->slots[5].micLeft));
    for (int set = 0; set < 3; ++set) {
        const auto& channels = saved->slots[20].outputSets[set].channels;
        ExpectRightFollowsLeft(channels[kMainL], channels[kMainR], slot21.outputSets[set].channels[kMainR]);
    }
    EXPECT_EQ(ToVector(model.image), ToVector(live));  // the live image is not linked

    // A file whose slot has a link switched on but unlinked contents is linked on load.
    BankRecords file = PatternedBank(2);
    file.slots[9].musicLink = 1;
    WriteBank(Path("l.dat"), file);
    ASSERT_EQ(LoadBank(Path("l.dat")), PresetError::None);
    // Slot 10 is not the one made current, since the file names mode 2. Links are therefore
    // applied to stored slots as well, not only to the image in use.
    EXPECT_EQ(ToVector(model.bank.slots[9].musicRight), ToVector(file.slots[9].musicLeft));
}

TEST_F(PresetFiles, BankRoundTripsThroughTheFile) {
    const BankRecords file = PatternedBank(7);
    WriteBank(Path("in.dat"), file);
    ASSERT_EQ(LoadBank(Path("in.dat")), PresetError::None);
    ASSERT_EQ(SaveBank(Path("out.dat")), PresetError::None);
    auto out = ReadAll(Path("out.dat"));
    // Every byte but the passwords, which a save writes as the start values.
    BankRecords saved = file;
    // The file's passwords are lost on the load and the live ones are left out on the save, so the
    // start values are expected in the bank's record and in all per-mode records.
    saved.bankSystem = AsSaved(saved.bankSystem);
    for (SystemRecord& record : saved.systemBank) record = AsSaved(record);
    auto expected = SerialiseBank(saved);
    // Record 1 took the current settings (the unit keeps no per-mode records).
    auto record1 = ToVector(saved.systemBank[6]);
    // Record 1 of the per-mode records starts at 57019: 66 bytes of system record, 21 images of
    // 2712 bytes and the spare byte come before it. The file names mode 7, so the record at index
    // 6 is expected there.
    std::copy(record1.begin(), record1.end(), expected.begin() + 57019);
    EXPECT_EQ(out, expected);
}

TEST_F(PresetFiles, ExportWhileOffLineNeedsALoadedBank) {
    // Without a loaded bank the call reports no error and yet creates no file, so a caller cannot
    // tell from the result alone that something was written.
    ASSERT_EQ(ExportBankOffline(Path("x")), PresetError::None);
    EXPECT_TRUE(FolderEntries().empty());

    Model& model = TheModel();
    model.bank.bankLoaded = true;
    model.system = PatternedSystem(30, 4);
    ASSERT_EQ(ExportBankOffline(Path("x")), PresetError::None);
    const auto saved = ParseBank(ReadAll(Path("x.dat")));
    ASSERT_TRUE(saved);
    // The export puts the current settings into the bank's system record. The record that was in
    // the bank before is not what ends up in the file.
    EXPECT_EQ(ToVector(saved->bankSystem), ToVector(AsSaved(model.system)));
}

TEST_F(PresetFiles, BankFromTheUnitSetsBankLoaded) {
    for (bool unitSlotRecords : {false, true}) {
        SCOPED_TRACE(unitSlotRecords);
        ResetModel();
        Model& model = TheModel();
        const SystemRecord record1 = PatternedSystem(3, 1);
        model.systemBank[0] = record1;
        model.system = PatternedSystem(70, 6);
        AcceptBankFromUnit(unitSlotRecords);
        EXPECT_TRUE(model.bank.bankLoaded);
        // Without per-mode records in the unit, record 1 takes the current settings, as it does
        // after a bank load from a file. With them, the record that was read is kept.
        const auto expected = ToVector(unitSlotRecords ? record1 : model.system);
        EXPECT_EQ(ToVector(model.systemBank[0]), expected);
        if (!unitSlotRecords) {
            EXPECT_EQ(ToVector(model.bank.system), ToVector(model.system));
        }
    }
}

// --- failures ----------------------------------------------------------------

enum class Operation { LoadPreset, LoadBank, SavePreset, SaveBank };

// `fileLength` has two kinds of nothing: no value means that no file is made, while 0 means that
// an empty file is there.
struct FailureCase {
    const char* name;
    Operation operation;
    const char* path;                       // inside the test folder
    std::optional<std::size_t> fileLength;  // a file of this length is there first
    bool folderAtPath;                      // a folder is there instead of a file
    PresetError expected;
};
// A case prints as what it tests, so that test names stay short and the same from run to run.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture to the table below, so every row runs as a test of its own with a fresh model
// and folder.
class PresetFailures : public PresetFiles, public testing::WithParamInterface<FailureCase> {};

TEST_P(PresetFailures, ChangeNothingAndSendNothing) {
    const FailureCase& c = GetParam();
    const auto path = Path(c.path);
    if (c.fileLength) {
        // The first bytes are a valid record set, so only the length is wrong.
        auto bytes = SerialiseBank(PatternedBank(3));
        // Cuts the bank to the wanted length; 0x11 would fill it up if a row asked for more than a
        // full bank.
        bytes.resize(*c.fileLength, 0x11);
        WriteAll(path, bytes);
    }
    if (c.folderAtPath) std::filesystem::create_directory(path);
    Model& model = TheModel();
    // Connected on purpose: off line the hook is never called, and an empty `writes` would say
    // nothing about the failure.
    model.connected = true;
    model.bank.bankLoaded = true;
    model.system = PatternedSystem(50, 2);
    model.image = PatternedImage(51);
    model.image.micLink = 1;  // a save that went ahead would link it
    // Both snapshots come after the set-up and just before the operation, so a single changed
    // byte, flag or left-over file shows up as a difference.
    const auto before = ModelState();
    const auto entriesBefore = FolderEntries();

    PresetError error = PresetError::None;
    switch (c.operation) {
        case Operation::LoadPreset: error = LoadPreset(path, Recording()); break;
        case Operation::LoadBank: error = LoadBank(path, Recording()); break;
        case Operation::SavePreset: error = SavePreset(path, Recording()); break;
        case Operation::SaveBank: error = SaveBank(path, Recording()); break;
    }

    EXPECT_EQ(error, c.expected);
    EXPECT_EQ(ModelState(), before);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(FolderEntries(), entriesBefore);
}

// The two accepted bank lengths are 57019 and 58405 bytes. The rows try one byte either side of
// the first and one below the second; a length in between is incomplete, not an older bank with
// extra bytes. The path counts too: a full-length bank named bank.txt is refused, and a .dat file
// is refused as a preset in either case of letters.
const FailureCase kFailures[] = {
    {"PresetMissing", Operation::LoadPreset, "none.dia", {}, false, PresetError::OpenFailed},
    {"PresetIsAFolder", Operation::LoadPreset, "dir.dia", {}, true, PresetError::OpenFailed},
    {"PresetEmpty", Operation::LoadPreset, "e.dia", 0, false, PresetError::Incomplete},
    {"PresetSystemOnly", Operation::LoadPreset, "s.dia", 66, false, PresetError::Incomplete},
    {"PresetOneByteShort", Operation::LoadPreset, "s.dia", 2777, false, PresetError::Incomplete},
    // Read as one preset, a bank's first 2778 bytes would reach the unit as settings.
    {"PresetFromABankFile", Operation::LoadPreset, "b.dat", 58405, false, PresetError::BankFile},
    {"PresetFromABankFileInCapitals", Operation::LoadPreset, "B.DAT", 57019, false, PresetError::BankFile},
    {"BankMissing", Operation::LoadBank, "none.dat", {}, false, PresetError::OpenFailed},
    {"BankIsAFolder", Operation::LoadBank, "dir.dat", {}, true, PresetError::OpenFailed},
    {"BankPathWithoutDat", Operation::LoadBank, "bank.txt", 58405, false, PresetError::NotBankPath},
    {"BankEmpty", Operation::LoadBank, "e.dat", 0, false, PresetError::Incomplete},
    {"BankShorterThanTheBlock", Operation::LoadBank, "s.dat", 57018, false, PresetError::Incomplete},
    {"BankOneByteAfterTheBlock", Operation::LoadBank, "s.dat", 57020, false, PresetError::Incomplete},
    {"BankOneByteShort", Operation::LoadBank, "s.dat", 58404, false, PresetError::Incomplete},
    {"SavePresetNoFolder", Operation::SavePreset, "missing/p.dia", {}, false, PresetError::CreateFailed},
    {"SavePresetOverAFolder", Operation::SavePreset, "dir.dia", {}, true, PresetError::CreateFailed},
    {"SaveBankNoFolder", Operation::SaveBank, "missing/b.dat", {}, false, PresetError::CreateFailed},
    {"SaveBankOverAFolder", Operation::SaveBank, "dir.dat", {}, true, PresetError::CreateFailed},
};

// The name becomes part of the test's name, so each row needs a unique one made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Table, PresetFailures, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A save that cannot write every byte (here: a file size limit, as a full
// disk would) reports it and leaves the existing file as it was.
TEST_F(PresetFiles, FailedSaveKeepsTheExistingFile) {
    // A function pointer carries no default arguments, so the calls through `save` pass an empty
    // context explicitly.
    struct Case {
        const char* name;
        PresetError (*save)(const std::filesystem::path&, const FileContext&);
    };
    const Case cases[] = {{"old.dia", &SavePreset}, {"old.dat", &SaveBank}};
    std::vector<std::uint8_t> old(3000);
    test::FillPattern(old, 44);

    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // program. The old limit is kept so that it can be put back.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(c.name), old);
        // Starts from the saved limits and lowers only the soft one. The hard limit stays as it
        // was, so the soft limit can be raised again without special rights.
        rlimit small = saved;
        // Below the size of both files, 2778 and 58405 bytes, so each save must fail part of the
        // way through.
        small.rlim_cur = 1000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit is lifted straight after this call, before anything is asserted. The next pass
        // has to write its 3000-byte file under the normal limit.
        const PresetError error = c.save(Path(c.name), {});
        ::setrlimit(RLIMIT_FSIZE, &saved);

        EXPECT_EQ(error, PresetError::WriteFailed);
        EXPECT_EQ(ReadAll(Path(c.name)), old);
        // `c` refers to the array element itself, so the difference is its index: one file is
        // expected after the first pass and two after the second.
        EXPECT_EQ(FolderEntries().size(), std::size_t(&c - cases + 1));  // no temporary file left
    }
}

// A save never writes into the existing file: it fills a new one and puts it
// in place whole, so a save cut short at any moment (power loss, a killed
// program) leaves the old file intact. A reader that opened the old file
// before the save still reads the old bytes.
TEST_F(PresetFiles, SaveReplacesTheFileWholeInsteadOfRewritingIt) {
    struct Case {
        const char* name;
        PresetError (*save)(const std::filesystem::path&, const FileContext&);
        std::size_t size;
    };
    const Case cases[] = {{"old.dia", &SavePreset, kPresetFileSize}, {"old.dat", &SaveBank, kBankFileSize}};
    // 3000 bytes lies between the two new sizes, so the preset makes the file shorter and the bank
    // makes it longer.
    std::vector<std::uint8_t> old(3000);
    test::FillPattern(old, 45);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(c.name), old);
        // Opened before the save but read after it. The stream stays with the file it opened, so
        // it sees the old bytes only if the save put a different file under the name.
        std::ifstream heldOpen(Path(c.name), std::ios::binary);
        ASSERT_TRUE(heldOpen);

        ASSERT_EQ(c.save(Path(c.name), {}), PresetError::None);

        EXPECT_EQ(ReadAll(Path(c.name)).size(), c.size);
        const std::vector<std::uint8_t> seen{std::istreambuf_iterator<char>(heldOpen),
                                             std::istreambuf_iterator<char>()};
        EXPECT_EQ(seen, old);
    }
}

TEST_F(PresetFiles, ReplacedFileKeepsItsPermissionsAndLinks) {
    WriteAll(Path("real.dia"), std::vector<std::uint8_t>(10));
    ASSERT_EQ(::chmod(Path("real.dia").c_str(), 0640), 0);
    // The target is a relative name, which is resolved from the folder that holds the link, not
    // from the working folder.
    std::filesystem::create_symlink("real.dia", Path("link.dia"));

    ASSERT_EQ(SavePreset(Path("link.dia")), PresetError::None);

    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.dia")));
    // The save must follow the link and replace its target. Replacing the link itself would leave
    // real.dia at its 10 bytes.
    EXPECT_EQ(ReadAll(Path("real.dia")).size(), kPresetFileSize);
    struct stat status {};
    ASSERT_EQ(::stat(Path("real.dia").c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds. Since a save puts a new file in
    // place, the old permissions have to be carried over to it.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"link.dia", "real.dia"}));
}

// A bank whose record 1 names no stored mode makes mode 1 current instead of
// reaching outside the bank.
TEST_F(PresetFiles, BankNamingNoStoredModeTakesModeOne) {
    struct Case {
        std::uint8_t named;
        bool fullForm;
    };
    // Modes run from 1 to 21, so 0 and 22 are the nearest values outside. Both forms are tried
    // because they name the mode in different records.
    const Case cases[] = {{0, true}, {22, true}, {255, true}, {0, false}, {200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.named) << (c.fullForm ? " full" : " older"));
        ResetModel();
        // PatternedBank puts the number into the bank's system record and into record 1 alike, so
        // the same call serves both forms.
        BankRecords file = PatternedBank(c.named);
        WriteBank(Path("odd.dat"), file, c.fullForm ? kBankFileSize : kOlderBankFileSize);
        const SystemRecord live = TheModel().system;

        ASSERT_EQ(LoadBank(Path("odd.dat")), PresetError::None);

        const Model& model = TheModel();
        // The full form falls back to its first per-mode record, while the older form has only the
        // bank's system record to offer.
        SystemRecord expected = WithPasswordsOf(c.fullForm ? file.systemBank[0] : file.bankSystem, live);
        // The number that names no mode is not kept. A file that says 200 leaves 1 in both the
        // current and the sent settings, in agreement with the image from slot 1.
        expected.presetNumber = 1;
        EXPECT_EQ(ToVector(model.image), ToVector(file.slots[0]));
        EXPECT_EQ(ToVector(model.system), ToVector(expected));
        EXPECT_EQ(ToVector(model.sentSystem), ToVector(expected));
        EXPECT_EQ(ApplyLoadedBank(file, false), 1);
    }
}

}  // namespace
}  // namespace t6
