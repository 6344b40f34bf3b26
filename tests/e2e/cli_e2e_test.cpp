// SPDX-License-Identifier: GPL-3.0-or-later
// t6ctl as a user runs it, against the virtual unit on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include "e2e/tool_support.h"
#include "fields/field_table.h"
#include "fields/field_wire.h"
#include "model/fixed_text.h"
#include "model/preset_file.h"

#ifdef T6CTL_PATH

namespace t6::test {
namespace {

// Looks for each name anywhere in standard output, so the layout of the help may change while a
// dropped command is noticed.
TEST(ToolUsageTest, HelpListsTheOnlineCommands) {
    const Outcome o = RunTool({"--help"});
    EXPECT_EQ(o.exit, 0);
    for (const char* name :
         {"info", "pull", "push", "get", "set", "fields", "recall", "pull-bank", "push-bank", "meters", "--port"}) {
        EXPECT_NE(o.out.find(name), std::string::npos) << name;
    }
}

// Exit 2 means the request itself is wrong, exit 1 that a well-formed request could not be carried
// out, here because no port opens. A misspelt field name is answered with the right one.
TEST(ToolUsageTest, WrongArgumentsAndMissingUnitsAreReported) {
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* err;  // part of stderr
    };
    // The values sit just outside their ranges where that matters: 1501 against 0..1500, and modes
    // 0 and 22 around 1..21. 256 would become 0 in a single byte, so it has to be refused before
    // it is narrowed.
    const Case cases[] = {
        {{"get", "echoA.volum"}, 2, "echoA.volume"},
        {{"set", "musicLeft.bands[3].gainCod", "1"}, 2, "musicLeft.bands[3].gainCode"},
        {{"set", "echoA.volume", "256"}, 2, "0..100"},
        {{"set", "outputSets[1].channels[4].delay", "1501"}, 2, "0..1500"},
        {{"set", "echoA.volume"}, 2, "usage: t6ctl set [--shown] FIELD VALUE"},
        {{"recall", "22"}, 2, "1..21"},
        {{"recall", "0"}, 2, "1..21"},
        {{"meters", "--count", "x"}, 2, "usage: t6ctl meters"},
        {{"push-bank", "bank.txt"}, 2, ".dat"},
        {{"push", "bank.dat"}, 2, "bank.dat: a bank file; push-bank writes a whole bank"},
        {{"--port"}, 2, "--port needs a PATH"},
        {{"--port", "/dev/pts/99999", "info"}, 1, "Unable to Open Device!"},
        {{"--port", "/dev/null", "--port", "/nonexistent", "get", "echoA.volume"}, 1, "Unable to Open Device!"},
    };
    for (const Case& c : cases) {
        // The command line in one string, used only to tell which case failed.
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        const Outcome o = RunTool(c.args);
        EXPECT_EQ(o.exit, c.exit) << joined << o.err;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << joined << "\n" << o.err;
        // Errors go to standard error alone, so a script that reads the output never takes a
        // message for data.
        EXPECT_TRUE(o.out.empty()) << joined << o.out;
    }
}

TEST(ToolUsageTest, FieldsListsEveryNameOfTheTable) {
    const Outcome o = RunTool({"fields"});
    EXPECT_EQ(o.exit, 0);
    // Samples written out by hand, which the comparison with the table further down cannot
    // replace, since that builds its text with the table's own helpers. For gainCode, 0..180 in
    // steps of 0.2 from -24.0 ends at 36 - 24 = 12.0.
    for (const char* line : {"echoA.volume  0..100  shown 0..100%\n",
                             "musicLeft.bands[3].gainCode  0..180  shown -24.0..12.0dB in steps of 0.2\n",
                             "micRight.compressor.ratio  0..40  shown 1.0, 1.2, 1.4",
                             "outputSets[1].channels[4].delay  0..1500  shown 0.0..150.0ms\n",
                             "outputSets[0].channels[2].mix[1].level  0..200  shown 0..200%\n",
                             "outputMode  0..3  shown Auto, Sing, Disco, Decode\n", "musicLink  0..1  shown off, on\n",
                             "system.masterVolume[2]  0..84, plus 128 when muted  shown 0..84, \"muted\" after it",
                             "system.maxVolume[0]  0..70  shown 0..70\n", "system.inputSelect  0..8  shown Auto, VOD",
                             "presetName[3]  0..255  (not sent to the unit)\n",
                             "reverbSpare.volume  0..100  shown 0..100%  (not sent to the unit)\n",
                             "musicRight.compressor.attack  0..19  shown 0.5, 0.7,"}) {
        EXPECT_NE(o.out.find(line), std::string::npos) << line;
    }
    EXPECT_GT(std::count(o.out.begin(), o.out.end(), '\n'), 2000);
    EXPECT_EQ(o.out.find("Password"), std::string::npos) << "password fields are not listed";

    // Every field of the table, one line each, as the table describes it
    // and sends it.
    std::istringstream lines(o.out);
    std::string line;
    // Walks the table and the output in step, so a missing, extra or misplaced line shows up as a
    // mismatch at that field. Password fields are skipped because the tool prints no line for
    // them.
    for (const FieldInfo& field : AllFields()) {
        if (field.IsPassword()) continue;
        ASSERT_TRUE(std::getline(lines, line)) << field.name;
        std::string wanted = field.name + "  " + CodeRangeText(field);
        // A field shown as its plain code gets no "shown" part, as it would only repeat the range.
        if (field.form.shown != Shown::Code) wanted += "  shown " + ShownRangeText(field);
        // A field counts as sent if any of the sets 1 to 3 gives steps for it. Fields of an output
        // set go out only while that set is in use, so asking for one set alone would mark the
        // others as not sent.
        bool sent = false;
        for (int set = 1; set <= 3; ++set) sent = sent || !StepsOf(field, set).empty();
        if (!sent) wanted += "  (not sent to the unit)";
        EXPECT_EQ(line, wanted);
    }
    // The output must end where the table does.
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

// The expected names and flags are those of the fixture's unit; only the port is read at run time,
// since a pseudo-terminal gets a new path on each start.
TEST_F(ToolTest, InfoShowsThePortTheModeAndTheNames) {
    const Outcome o = Online({"info"});
    ASSERT_EQ(o.exit, 0) << o.err;
    EXPECT_NE(o.out.find("port: " + unit_->SlavePath() + "\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("mode: 1 Mode 1\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("slot 16: Mode 16\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("slot 21: F5\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("unitSlotRecords: 1\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("store permission: 1\n"), std::string::npos) << o.out;
}

// Names come from the unit as raw bytes; a terminal must never receive its
// control sequences. Printable ASCII stays as it is, everything else as \xNN.
TEST_F(ToolTest, NamesWithControlBytesArePrintedEscaped) {
    sim::UnitState state = DistinctUnitState();
    // ESC [2J clears a terminal's screen, the newline would break the list, and the last two bytes
    // lie outside ASCII. The backslash is printable but needs care too.
    const char raw[] = "\x1B[2JEvil\nname\\\xB2\xE2";
    // Index 1 is mode 2. The name goes into the stored mode and into the current image, because
    // info prints the two on different lines.
    WriteFixedText(state.slots[1].presetName, raw);
    WriteFixedText(state.image.presetName, raw);
    sim::VirtualUnit& unit = AddUnit(std::move(state));
    const Outcome o = RunTool({"--port", unit.SlavePath(), "info"});
    ASSERT_EQ(o.exit, 0) << o.err;
    // A backslash in the name is printed doubled, so a name that really contains \x1B as text can
    // be told from an escaped ESC byte.
    const std::string shown = "\\x1B[2JEvil\\x0Aname\\\\\\xB2\\xE2\n";
    EXPECT_NE(o.out.find("mode: 1 " + shown), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("slot  2: " + shown), std::string::npos) << o.out;
    // Port, mode, 21 slots, unitSlotRecords and store permission make 1 + 1 + 21 + 1 + 1 = 25. A
    // newline let through from a name would raise the count.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 25) << "one line per item";
    EXPECT_EQ(o.out.find('\x1B'), std::string::npos);
}

// A unit that refuses a setting three times ends the link; the tool must say
// so and fail, not report the refused setting as made.
TEST_F(ToolTest, ASettingTheUnitRefusesIsAFailure) {
    sim::FaultPlan refuseEchoSettings;
    refuseEchoSettings.refuseStatus = 2;
    // Only command 2 is refused, so the link comes up as usual and fails on the setting itself.
    refuseEchoSettings.commands = {2};
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState(), refuseEchoSettings);
    const std::uint8_t before = unit.State().image.echoA.volume;
    // One more than the held value, so the request is a real change and the check at the end can
    // tell whether it arrived.
    const Outcome o = RunTool({"--port", unit.SlavePath(), "set", "echoA.volume", std::to_string(before + 1)});
    EXPECT_EQ(o.exit, 1);
    // The whole text is compared: the general message first, then the port with the reason, then
    // the setting that was lost, so the user knows what to repeat.
    EXPECT_EQ(o.err, "t6ctl: Unable to Open Device!\nt6ctl: " + unit.SlavePath() +
                         ": the unit refused command 2 (status 2)\nt6ctl: did not reach the unit: echoA.volume " +
                         std::to_string(before + 1) + "\n");
    EXPECT_EQ(unit.State().image.echoA.volume, before);
}

TEST_F(ToolTest, SetChangesTheUnitAndGetReadsItBack) {
    struct Case {
        const char* field;
        unsigned value;
        // Reads the value out of the unit's own state, so a set and a get that were wrong in the
        // same way could not confirm each other.
        std::function<unsigned(const sim::UnitState&)> held;
    };
    // The cases cover a plain field, a nested one, a system field and a delay of 1234, which does
    // not fit in one byte and so checks both halves of the wider number.
    const Case cases[] = {
        {"echoA.volume", 41, [](const sim::UnitState& s) { return unsigned(s.image.echoA.volume); }},
        {"outputSets[0].channels[2].mix[1].level", 77,
         [](const sim::UnitState& s) { return unsigned(s.image.outputSets[0].channels[2].mix[1].level); }},
        {"outputSets[0].channels[4].delay", 1234,
         [](const sim::UnitState& s) { return unsigned(s.image.outputSets[0].channels[4].delay.get()); }},
        {"system.maxVolume[0]", 66, [](const sim::UnitState& s) { return unsigned(s.system.maxVolume[0]); }},
    };
    for (const Case& c : cases) {
        const Outcome set = Online({"set", c.field, std::to_string(c.value)});
        ASSERT_EQ(set.exit, 0) << c.field << ": " << set.err;
        EXPECT_EQ(c.held(unit_->State()), c.value) << c.field;
        const Outcome get = Online({"get", c.field});
        ASSERT_EQ(get.exit, 0) << c.field << ": " << get.err;
        EXPECT_EQ(get.out, std::to_string(c.value) + "\n") << c.field;
    }
    // A field the change detector never sends is refused rather than left hanging.
    const Outcome o = Online({"set", "musicRight.compressor.ratio", "3"});
    EXPECT_EQ(o.exit, 2) << "the request is wrong, as the same line in apply";
    EXPECT_NE(o.err.find("not one of the settings"), std::string::npos) << o.err;
}

// 700 lies within the field's 0..1500, so the refusal comes from the set not being in use and not
// from the value.
TEST_F(ToolTest, SetOnAnOutputSetNotInUseSaysWhichSetIsSent) {
    const Outcome o = Online({"set", "outputSets[1].channels[4].delay", "700"});
    EXPECT_EQ(o.exit, 2);
    EXPECT_NE(o.err.find("outputSets[1] is not the output set in use (outputSets[0], outputMode 1)"), std::string::npos)
        << o.err;
    EXPECT_EQ(unit_->State().image.outputSets[1].channels[4].delay.get(), 300 + 1) << "the unit keeps its value";
}

TEST_F(ToolTest, RecallMakesAStoredModeCurrent) {
    const Outcome o = Online({"recall", "18"});
    ASSERT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out, "F2 F2\n");
    EXPECT_EQ(unit_->State().system.presetNumber, 18);
    // The unit's stored modes each hold their own echo volume, 10 plus the mode number. 28
    // therefore proves that mode 18 was loaded, and not just that the number changed.
    EXPECT_EQ(unit_->State().image.echoA.volume, 10 + 18);
}

TEST_F(ToolTest, MetersPrintTheRequestedNumberOfReadings) {
    const Outcome o = Online({"meters", "--count", "4"});
    ASSERT_EQ(o.exit, 0) << o.err;
    // Each reading is one line, so four readings give four newlines and the command ends by
    // itself.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 4);
    EXPECT_NE(o.out.find("levels:"), std::string::npos);
    EXPECT_NE(o.out.find("limiters:"), std::string::npos);
}

TEST_F(ToolTest, APulledPresetPushedBackGoesOutAs132Then131) {
    const auto file = Temp("pulled.dia");
    const Outcome pulled = Online({"pull", file.string()});
    ASSERT_EQ(pulled.exit, 0) << pulled.err;
    PresetRecords records;
    ASSERT_EQ(ReadPresetFile(file, records), PresetError::None);
    EXPECT_EQ(records.system.maxVolume, unit_->State().system.maxVolume);
    EXPECT_EQ(records.image.reverb.volume, unit_->State().image.reverb.volume);

    // One value in the image and one in the system record, since the file holds both and they go
    // to the unit in separate frames.
    records.image.micLeft.level = 29;
    records.system.inputSelect = 6;
    const auto edited = Temp("edited.dia");
    {
        const auto bytes = SerialisePreset(records);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the tool opens the file. The bytes need a name because write takes a pointer into them.
        std::ofstream(edited, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    const Outcome pushed = Online({"push", edited.string()});
    ASSERT_EQ(pushed.exit, 0) << pushed.err;
    EXPECT_EQ(unit_->State().image.micLeft.level, 29);
    EXPECT_EQ(unit_->State().system.inputSelect, 6);
    auto commands = CommandsReceived(*unit_);
    // Entries read command:index. Other traffic, such as that of connecting, is dropped, leaving
    // the image (132) and then the system record (131), both at index 0 for the current ones.
    std::erase_if(commands, [](const std::string& s) { return !s.starts_with("131") && !s.starts_with("132"); });
    EXPECT_EQ(commands, (std::vector<std::string>{"132:0", "131:0"}));
}

// A file holding a value no page could set is refused, naming the field,
// and goes out only with --force: as its bytes, with no frame after them.
TEST_F(ToolTest, PushAndPushBankRefuseAValueOutOfRangeUnlessForced) {
    const auto file = Temp("odd.dia");
    ASSERT_EQ(Online({"pull", file.string()}).exit, 0);
    PresetRecords records;
    ASSERT_EQ(ReadPresetFile(file, records), PresetError::None);
    // The field's range is 0..100, but a byte holds 150 without trouble, so the file itself still
    // reads as valid.
    records.image.musicLeft.bands[0].qIndex = 150;
    {
        const auto bytes = SerialisePreset(records);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Keeps the frames that would show a write: commands beginning with 13, and command 3. The
    // colon in "3:" keeps out longer numbers that begin with 3.
    const auto writes = [this] {
        auto commands = CommandsReceived(*unit_);
        std::erase_if(commands, [](const std::string& c) { return !c.starts_with("13") && !c.starts_with("3:"); });
        return commands;
    };
    // The log grows over the whole test, so later checks compare with this snapshot instead of
    // expecting an empty list.
    const auto before = writes();
    Outcome refused = Online({"push", file.string()});
    // Exit 1 and not 2: the command line is right, the file's content is what stops it.
    EXPECT_EQ(refused.exit, 1);
    EXPECT_NE(refused.err.find("field musicLeft.bands[0].qIndex holds 150, outside 0..100"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(writes(), before) << "nothing was written";

    const Outcome forced = Online({"push", "--force", file.string()});
    ASSERT_EQ(forced.exit, 0) << forced.err;
    EXPECT_EQ(unit_->State().image.musicLeft.bands[0].qIndex, 150);
    auto after = writes();
    // Cuts off what was logged before the refused push, leaving only the frames of the forced one.
    after.erase(after.begin(), after.begin() + std::ptrdiff_t(before.size()));
    std::erase_if(after, [](const std::string& c) { return c.starts_with("130") || c.starts_with("129"); });
    EXPECT_EQ(after, (std::vector<std::string>{"132:0", "131:0"})) << "the file's own frames and nothing after them";

    // The unit's own bank with one value out of range in mode 4.
    const sim::UnitState unit = unit_->State();
    auto bank = std::make_unique<BankRecords>();
    bank->bankSystem = unit.system;
    bank->slots = unit.slots;
    bank->systemBank = unit.slotSystems;
    bank->hasSystemBank = true;
    // Index 3 is mode 4, and the message must name the mode counted from 1. The other values are
    // the unit's own.
    bank->slots[3].echoB.repeat = 255;
    const auto bankFile = Temp("odd.dat");
    {
        const auto bytes = SerialiseBank(*bank);
        std::ofstream(bankFile, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    const auto beforeBank = writes();
    refused = Online({"push-bank", bankFile.string()});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_NE(refused.err.find("mode 4: field echoB.repeat holds 255"), std::string::npos) << refused.err;
    // The whole bank is checked before the first frame goes out. Otherwise modes 1 to 3 would
    // already be overwritten when the bad value in mode 4 was met.
    EXPECT_EQ(writes(), beforeBank) << "nothing was written";
}

// A pulled file carries the start values where the unit's passwords are; a
// pushed file's passwords go nowhere, and its settings become the unit's
// current ones whether or not the unit keeps a system record per mode.
TEST(ToolPasswordTest, PresetFilesNeitherCarryNorSetThePasswords) {
    struct Case {
        const char* name;
        bool keepsSlotRecords;
    };
    for (const Case c : {Case{"per-mode records", true}, Case{"one record", false}}) {
        SCOPED_TRACE(c.name);
        sim::UnitState state = DistinctUnitState();
        state.keepsSlotRecords = c.keepsSlotRecords;
        // Passwords other than the start values, so that a pulled file holding the unit's real
        // ones would fail the comparison below.
        std::ranges::copy(std::string_view("2468"), state.system.panelPassword.begin());
        std::ranges::copy(std::string_view("135799"), state.system.systemPassword.begin());
        sim::VirtualUnitOptions options;
        options.state = state;
        sim::VirtualUnit unit(std::move(options));
        // Start returns an error, so a false result means that the unit is running.
        ASSERT_FALSE(unit.Start());
        // The process number in the name keeps test processes that run side by side from sharing a
        // file.
        const auto file = std::filesystem::temp_directory_path() / ("t6_e2e_pw_" + std::to_string(::getpid()) + ".dia");

        const Outcome pulled = RunTool({"--port", unit.SlavePath(), "pull", file.string()});
        ASSERT_EQ(pulled.exit, 0) << pulled.err;
        PresetRecords records;
        ASSERT_EQ(ReadPresetFile(file, records), PresetError::None);
        EXPECT_EQ(std::string(records.system.systemPassword.begin(), records.system.systemPassword.end()),
                  SystemPasswordStart());
        EXPECT_EQ(std::string(records.system.panelPassword.begin(), records.system.panelPassword.end()),
                  PanelPasswordStart());

        records.system.inputSelect = 7;
        // Differs from both the start value and the unit's 135799, so whichever of the three
        // reaches the wire can be recognised.
        std::ranges::copy(std::string_view("999999"), records.system.systemPassword.begin());
        const auto bytes = SerialisePreset(records);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const Outcome pushed = RunTool({"--port", unit.SlavePath(), "push", file.string()});
        // Removed before the exit code is checked, because a failed ASSERT leaves the test at once
        // and the file would stay behind.
        std::filesystem::remove(file);
        ASSERT_EQ(pushed.exit, 0) << pushed.err;

        EXPECT_EQ(unit.State().system.inputSelect, 7);
        // Command 131 went out with the current settings at index 0, carrying the unit's own passwords.
        std::vector<std::uint8_t> written;
        // Picks the system record out of the log by direction, length and the command at byte 4; a
        // later match replaces an earlier one. Byte 5 is the index and the record starts at byte
        // 6.
        for (const auto& entry : unit.FrameLog()) {
            if (entry.direction == sim::Direction::ToUnit && entry.bytes.size() == 73 && entry.bytes[4] == 131)
                written = entry.bytes;
        }
        // Must be an ASSERT: with no such frame the vector is empty, and the indexing below would
        // read outside it.
        ASSERT_EQ(written.size(), 73u);
        EXPECT_EQ(written[5], 0);
        // Offsets are written as frame header plus place in the record: inputSelect at 8, the four
        // panel digits at 15 and the six system digits at 19, so the two passwords lie next to
        // each other.
        EXPECT_EQ(written[6 + 8], 7);
        EXPECT_EQ(std::string(written.begin() + 6 + 19, written.begin() + 6 + 25), "135799");
        EXPECT_EQ(std::string(written.begin() + 6 + 15, written.begin() + 6 + 19), "2468");
        unit.Stop();
    }
}

TEST_F(ToolTest, AWholeBankPulledAndPushedBackArrivesUnchanged) {
    const auto file = Temp("bank.dat");
    const Outcome pulled = Online({"pull-bank", file.string()});
    ASSERT_EQ(pulled.exit, 0) << pulled.err;
    BankRecords bank;
    ASSERT_EQ(ReadBankFile(file, bank), PresetError::None);
    // A copy taken before the push, as the unit's state changes underneath while the bank is
    // written.
    const sim::UnitState before = unit_->State();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Slots count from 1 as the user sees them, while the arrays start at 0.
        EXPECT_EQ(ReadFixedText(bank.slots[std::size_t(slot - 1)].presetName), sim::FactoryModeName(slot));
        EXPECT_EQ(bank.slots[std::size_t(slot - 1)].echoA.volume, before.slots[std::size_t(slot - 1)].echoA.volume);
    }
    const Outcome pushed = Online({"push-bank", file.string()});
    ASSERT_EQ(pushed.exit, 0) << pushed.err;
    auto commands = CommandsReceived(*unit_);
    std::erase_if(commands, [](const std::string& s) { return !s.starts_with("132"); });
    EXPECT_EQ(commands.size(), 22u) << "the 21 modes, then the current image";
    const sim::UnitState after = unit_->State();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Compares the raw bytes of each image, so a field that neither the file nor the wire
        // carried properly is noticed without being named here.
        EXPECT_EQ(
            std::memcmp(&after.slots[std::size_t(slot - 1)], &before.slots[std::size_t(slot - 1)], sizeof(ParamImage)),
            0)
            << "slot " << slot;
    }
    // The unit plays the mode the bank made current.
    const int current = BankMode(bank.systemBank[0].presetNumber);
    // Compared with the stored mode and not with the image played before: the push ends by sending
    // that mode as the current image, the last of the 22 frames.
    EXPECT_EQ(std::memcmp(&after.image, &before.slots[std::size_t(current - 1)], sizeof(ParamImage)), 0);
}

}  // namespace
}  // namespace t6::test

#endif
