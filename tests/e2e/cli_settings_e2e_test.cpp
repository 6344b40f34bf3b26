// SPDX-License-Identifier: GPL-3.0-or-later
// t6ctl's settings by name against the virtual unit: shown values, scripts
// of settings, differences with the unit, and password changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/tool_support.h"
#include "fields/field_table.h"
#include "model/fixed_text.h"
#include "model/preset_file.h"
#include "protocol/change.h"
#include "protocol/frame.h"

#ifdef T6CTL_PATH

namespace t6::test {
namespace {

// Runs the t6ctl program against a virtual unit and compares what the tool printed and its exit
// code with what the unit holds afterwards. Held reads one field out of a snapshot of the unit's
// state, so its name must be in the field table; SettingsReceived filters the unit's frame log and
// so shows what was sent, or that nothing was. The cases inside a test share one unit and build on
// each other's values, so their order matters. The last test runs the tool at a pseudo-terminal
// instead, with ReadUntil collecting what it shows.
unsigned Held(const sim::VirtualUnit& unit, const char* name) {
    const sim::UnitState state = unit.State();
    return ReadField(*FindField(name), state.image, state.system);
}

// The commands the unit received that change a setting (everything but the
// reads of the synchronisation and the meter polls).
std::vector<std::string> SettingsReceived(const sim::VirtualUnit& unit) {
    std::vector<std::string> settings;
    for (const auto& entry : unit.FrameLog()) {
        // The log holds both directions, and bytes 4 and 5 are read below, so answers and frames
        // shorter than six bytes are skipped.
        if (entry.direction != sim::Direction::ToUnit || entry.bytes.size() < 6) continue;
        const std::uint8_t command = entry.bytes[4];
        // Whatever is not listed here counts as a setting. A further read command sent by the tool
        // has to be added, or the checks that nothing was sent would fail.
        const bool read = command == kCmdDeviceInfo || command == kCmdReadNames || command == kCmdReadSystem ||
                          command == kCmdReadImages || command == kCmdMeterLevels || command == kCmdMeterLimiters;
        // An entry is the command and the byte after it, both in decimal: command 140 followed by
        // the character '1' gives "140:49".
        if (!read) settings.push_back(std::to_string(command) + ":" + std::to_string(entry.bytes[5]));
    }
    return settings;
}

TEST_F(ToolTest, GetAndSetTakeAndPrintShownValues) {
    struct Case {
        const char* field;
        const char* typed;
        unsigned held;
        const char* printed;
    };
    // The typed form may differ from the printed one: "-3.2 dB" comes back without the space and
    // "+2 H" without the sign. Held values are the unit's codes: 240 ms is 2400, in tenths of a
    // millisecond, and gain code 104 is (104 - 120) * 0.2 = -3.2 dB.
    const Case cases[] = {
        {"echoA.delay", "240ms", 2400, "240ms"},
        {"musicLeft.highPass.slope", "24dB Butuerworth", 8, "24dB Butuerworth"},
        {"micLeft.bands[4].gainCode", "-3.2 dB", 104, "-3.2dB"},
        {"outputSets[0].channels[2].lowPass.freqCode", "1000Hz", 204, "1000Hz"},
        {"system.sensitivityAndKey", "+2 H", 0x91, "2 H"},
    };
    for (const Case& c : cases) {
        const Outcome set = Online({"set", "--shown", c.field, c.typed});
        ASSERT_EQ(set.exit, 0) << c.field << ": " << set.err;
        // Looking at the unit itself between set and get catches a conversion that is wrong in the
        // same way in both directions, which a round trip alone would let pass.
        EXPECT_EQ(Held(*unit_, c.field), c.held) << c.field;
        const Outcome get = Online({"get", c.field, "--shown"});
        ASSERT_EQ(get.exit, 0) << c.field << ": " << get.err;
        EXPECT_EQ(get.out, std::string(c.printed) + "\n") << c.field;
    }
}

// Each script either reaches the unit whole or, when any line is wrong,
// leaves it untouched: nothing is sent before the whole script is checked.
TEST_F(ToolTest, ApplyRunsAGoodScriptAndSendsNothingOfABadOne) {
    std::string tenThousand;
    // Two lines per turn make 20 000 lines. The last turn, i = 9999, decides what is held at the
    // end: echo volume 9999 % 101 = 0, and level 9999 % 201 = 150 on channel 9999 % 8 = 7.
    for (int i = 0; i < 10000; ++i) {
        tenThousand += "echoA.volume " + std::to_string(i % 101) + "\n";
        tenThousand +=
            "outputSets[0].channels[" + std::to_string(i % 8) + "].mix[2].level " + std::to_string(i % 201) + "\n";
    }
    tenThousand += "# the end\n";
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::string script;
        int exit;
        std::string err;                       // part of stderr
        std::map<std::string, unsigned> held;  // after the run
    };
    // The order counts. The first case leaves echoA.volume at 12, and each bad script starts with
    // a valid line setting 13, so a tool that sent lines as it read them would be caught by the 12
    // expected afterwards. The second case may set outputSets[1] because its first line selects
    // Disco; its last line returns to mode 1, which the case about an unused output set relies on.
    const Case cases[] = {
        {"good, with comments, blank lines and CRLF",
         {"apply", "-"},
         "# a quiet echo\r\nechoA.volume 12\r\n\r\n   \r\nmusicLeft.bands[3].gainCode 100  # -4 "
         "dB\r\nsystem.inputSelect 2\r\n",
         0,
         "",
         {{"echoA.volume", 12}, {"musicLeft.bands[3].gainCode", 100}, {"system.inputSelect", 2}}},
        {"good, shown values, the output mode first",
         {"apply", "--shown"},
         "outputMode Disco\noutputSets[1].channels[3].delay 12.5ms\nreverb.reverbTime 1500 ms\noutputMode Sing\n",
         0,
         "",
         {{"outputMode", 1}, {"outputSets[1].channels[3].delay", 125}, {"reverb.reverbTime", 15000}}},
        {"unknown field",
         {"apply"},
         "echoA.volume 13\nechoA.volumes 13\n",
         2,
         "stdin:2: no field \"echoA.volumes\"",
         {{"echoA.volume", 12}}},
        {"out of range",
         {"apply"},
         "echoA.volume 13\nmicLeft.level 41\n",
         2,
         "stdin:2: micLeft.level takes a whole number 0..40",
         {{"echoA.volume", 12}}},
        {"password field",
         {"apply"},
         "echoA.volume 13\nsystem.panelPassword[1] 50\n",
         2,
         "stdin:2: system.panelPassword[1] is a password",
         {{"echoA.volume", 12}}},
        {"an output set not in use",
         {"apply"},
         "echoA.volume 13\noutputSets[2].channels[0].mute 1\n",
         2,
         "stdin:2: outputSets[2] is not the output set in use (outputSets[0], outputMode 1)",
         {{"echoA.volume", 12}}},
        {"10 000 lines and more",
         {"apply"},
         tenThousand,
         0,
         "",
         {{"echoA.volume", 9999 % 101}, {"outputSets[0].channels[7].mix[2].level", 9999 % 201}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame log grows over all the cases, so a bad script is judged by the count not
        // having moved, not by an empty log.
        const std::size_t settingsBefore = SettingsReceived(*unit_).size();
        const Outcome o = Online(c.words, c.script);
        EXPECT_EQ(o.exit, c.exit) << o.err;
        // An empty expected text is found in any string, so the good scripts need the separate
        // check below that stderr is empty.
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        if (c.err.empty()) {
            EXPECT_TRUE(o.err.empty()) << o.err;
        }
        EXPECT_TRUE(o.out.empty()) << o.out;
        for (const auto& [field, value] : c.held) EXPECT_EQ(Held(*unit_, field.c_str()), value) << field;
        if (c.exit != 0) {
            EXPECT_EQ(SettingsReceived(*unit_).size(), settingsBefore) << "a bad script sends nothing";
        }
    }
}

// A thousand random settings of every page (links and the output mode
// aside, which make the unit copy records itself) arrive exactly.
TEST_F(ToolTest, AThousandLineScriptLeavesTheUnitHoldingExactlyItsValues) {
    // The fixed seed makes the generator give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(17);
    std::vector<const FieldInfo*> candidates;
    for (const FieldInfo& field : AllFields()) {
        if (field.role != FieldRole::Setting || !ChangeDetectorWatches(field.inSystem, field.offset, 1)) continue;
        if (field.name.ends_with("Link") || field.name == "outputMode") continue;
        candidates.push_back(&field);
    }
    std::shuffle(candidates.begin(), candidates.end(), random);
    // Cutting the shuffled list keeps 1000 different fields, so no line overwrites an earlier one
    // and each value can be checked at the end. There must be at least 1000 candidates, since
    // resize would otherwise fill up with null pointers.
    candidates.resize(1000);
    std::string script;
    std::vector<unsigned> values;
    for (const FieldInfo* field : candidates) {
        unsigned value = 0;
        // The + 1 lets the maximum be drawn too: a range of 0..40 takes the remainder by 41.
        // InRange has the last word, and a value it rejects is drawn again.
        do {
            value = field->form.minimum + unsigned(random()) % (field->form.maximum - field->form.minimum + 1);
        } while (!InRange(*field, value));
        values.push_back(value);
        script += field->name + " " + std::to_string(value) + "\n";
    }
    const Outcome o = Online({"apply"}, script);
    ASSERT_EQ(o.exit, 0) << o.err;
    // One snapshot, taken after the tool has ended, serves all the comparisons.
    const sim::UnitState state = unit_->State();
    int wrong = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const unsigned held = ReadField(*candidates[i], state.image, state.system);
        if (held != values[i]) ++wrong;
        EXPECT_EQ(held, values[i]) << candidates[i]->name;
    }
    EXPECT_EQ(wrong, 0);
}

// The unit refuses every echo level: the link ends and the tool says how
// far the script got. The band and the output mode (already 1) reached it.
TEST_F(ToolTest, ApplySaysHowManyLinesReachedTheUnitWhenTheLinkFails) {
    sim::FaultPlan refuseLevels;
    refuseLevels.refuseStatus = 2;
    // Only this command is refused; the band and output mode lines use others and get through.
    refuseLevels.commands = {kCmdLevel};
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState(), refuseLevels);
    const Outcome o =
        RunTool({"--port", unit.SlavePath(), "apply"}, "micLeft.bands[0].gainCode 99\noutputMode 1\nechoA.volume 40\n");
    EXPECT_EQ(o.exit, 1);
    EXPECT_NE(o.err.find("t6ctl: the link failed; 2 lines of 3 reached the unit\n"), std::string::npos) << o.err;
    EXPECT_EQ(unit.State().image.micLeft.bands[0].gainCode, 99);
    EXPECT_NE(unit.State().image.echoA.volume, 40);
}

TEST_F(ToolTest, DiffComparesAFileWithTheUnit) {
    const auto file = Temp("before.dia");
    ASSERT_EQ(Online({"pull", file.string()}).exit, 0);
    const Outcome same = Online({"diff", file.string(), "unit"});
    EXPECT_EQ(same.exit, 0) << same.err;
    EXPECT_EQ(same.out, "");
    // Two changes to one field must show as a single difference, since diff compares the file with
    // the value now held, not with the steps that led there.
    ASSERT_EQ(Online({"set", "echoA.delay", "2000"}).exit, 0);
    ASSERT_EQ(Online({"set", "--shown", "echoA.delay", "240ms"}).exit, 0);
    const Outcome differ = Online({"diff", file.string(), "unit"});
    EXPECT_EQ(differ.exit, 1) << differ.err;
    EXPECT_EQ(differ.out, "echoA.delay: 0 ms \u2192 240 ms\n");
    // With the unit named first the arrow turns round, and --codes prints the raw 2400 where the
    // shown form is 240 ms.
    const Outcome codes = Online({"diff", "--codes", "unit", file.string()});
    EXPECT_EQ(codes.out, "echoA.delay: 2400 \u2192 0\n");
    const Outcome noUnit = RunTool({"--port", "/nonexistent/port", "diff", file.string(), "unit"});
    // Exit code 1 already means that the two sides differ, so an unreachable unit has to give 2.
    EXPECT_EQ(noUnit.exit, 2);
    EXPECT_NE(noUnit.err.find("Unable to Open Device!"), std::string::npos) << noUnit.err;
}

TEST_F(ToolTest, PasswdChangesAPasswordThatTheOldOneUnlocks) {
    const std::string systemBefore = ReadFixedText(unit_->State().system.systemPassword);
    const std::string panelBefore = ReadFixedText(unit_->State().system.panelPassword);

    const Outcome wrong = Online({"passwd", "system"}, "999999\n123456\n");
    EXPECT_EQ(wrong.exit, 2);
    EXPECT_EQ(wrong.err, "t6ctl: the old system password is wrong\n");
    // No setting has been sent in this test yet, so the whole list must be empty.
    EXPECT_TRUE(SettingsReceived(*unit_).empty()) << "nothing is sent with a wrong old password";

    const Outcome system = Online({"passwd", "system"}, systemBefore + "\n123456\n");
    ASSERT_EQ(system.exit, 0) << system.err;
    EXPECT_EQ(ReadFixedText(unit_->State().system.systemPassword), "123456");
    // Exactly one setting frame is expected, and its first byte after the command is the first
    // character of the old password.
    EXPECT_EQ(SettingsReceived(*unit_), std::vector<std::string>{"140:" + std::to_string(int(systemBefore[0]))});

    // This input has CRLF line ends and repeats the new password, while the system change above
    // gave it once; both are accepted.
    const Outcome panel = Online({"passwd", "panel"}, panelBefore + "\r\n4321\r\n4321\r\n");
    ASSERT_EQ(panel.exit, 0) << panel.err;
    EXPECT_EQ(ReadFixedText(unit_->State().system.panelPassword), "4321");
    // Changing the panel password must leave the system password as it was set above.
    EXPECT_EQ(ReadFixedText(unit_->State().system.systemPassword), "123456");
    EXPECT_EQ(panel.out.find("4321"), std::string::npos);
    EXPECT_EQ(panel.err.find("4321"), std::string::npos);
}

// Everything the terminal showed until `text` appeared (or 10 s passed).
std::string ReadUntil(int terminal, const std::string& text, std::string& shown) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The search covers all that was gathered in earlier calls too, so text that arrived together
    // with an earlier prompt is not missed.
    while (shown.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{terminal, POLLIN, 0};
        // Waiting in slices of 100 ms brings the loop back to the deadline check even when the
        // terminal stays quiet.
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        // On Linux, reading the terminal fails once the program at its other end has gone, which
        // ends the wait early.
        if (n <= 0) break;
        shown.append(buffer, std::size_t(n));
    }
    return shown;
}

// At a terminal the passwords are asked for and never echoed.
TEST_F(ToolTest, PasswdAtATerminalAsksWithoutEcho) {
    const std::string old = ReadFixedText(unit_->State().system.panelPassword);
    int terminal = -1;
    // The child gets a terminal of its own as standard input, output and error, and the test holds
    // the other end in `terminal`.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string port = unit_->SlavePath();
        ::execl(T6CTL_PATH, T6CTL_PATH, "--port", port.c_str(), "passwd", "panel", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown;
    for (const auto& [prompt, answer] : {std::pair<std::string, std::string>{"old password: ", old},
                                         {"new password: ", "9876"},
                                         {"new password again: ", "9876"}}) {
        // The answer is typed only after its prompt has appeared. Sent earlier, it could arrive
        // while echo is still on and show up in the output.
        ReadUntil(terminal, prompt, shown);
        EXPECT_NE(shown.find(prompt), std::string::npos) << shown;
        // A carriage return is what the Enter key sends; the terminal's usual input settings turn
        // it into a newline.
        const std::string line = answer + "\r";
        ASSERT_EQ(::write(terminal, line.data(), line.size()), ssize_t(line.size()));
    }
    // A tool that lost an answer would wait for it for ever.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // WNOHANG makes waitpid return 0 while the child runs, so the loop can keep an eye on the
    // time. After a kill the child is still waited for, so it does not stay behind as a zombie,
    // and its status then fails the exit check below.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "t6ctl still waits for input";
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    // In practice this reads on until the terminal closes or the time is up, so that the echo
    // check covers the tool's last output as well.
    ReadUntil(terminal, "\x04", shown);  // whatever is left
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_EQ(shown.find("9876"), std::string::npos) << shown;
    // The unit holding the new password shows that the typed answers were really taken, not merely
    // left unechoed.
    EXPECT_EQ(ReadFixedText(unit_->State().system.panelPassword), "9876");
}

}  // namespace
}  // namespace t6::test

#endif
