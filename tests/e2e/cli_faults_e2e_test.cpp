// SPDX-License-Identifier: GPL-3.0-or-later
// t6ctl against a unit that fails: silent or unplugged part-way, refusing,
// held by another program. Every failure is said, with the port, the reason
// and what did or did not reach the unit.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/stat.h>

#include "../support/scratch_folder.h"
#include "e2e/tool_support.h"
#include "fields/field_table.h"
#include "model/fixed_text.h"
#include "model/preset_file.h"
#include "protocol/frame.h"

#ifdef T6CTL_PATH

namespace t6::test {
namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

unsigned Held(const sim::UnitState& state, const std::string& name) {
    return ReadField(*FindField(name), state.image, state.system);
}

// Frames the unit received at all (the search's device-information request included).
std::size_t FramesReceived(const sim::VirtualUnit& unit) {
    std::size_t n = 0;
    for (const auto& entry : unit.FrameLog()) n += entry.direction == sim::Direction::ToUnit;
    return n;
}

// A unit that falls silent at (or is unplugged by) one command.
sim::FaultPlan EndsAt(std::uint8_t command, bool unplug) {
    sim::FaultPlan plan;
    plan.commands = {command};
    (unplug ? plan.unplugAfter : plan.silentAfter) = 0;
    return plan;
}

// The unit never answers the password change: the tool waits for the answer
// and fails, saying the new password did not reach the unit.
TEST_F(ToolTest, PasswdWaitsForTheAnswerAndFailsWithoutIt) {
    for (const bool unplug : {false, true}) {
        SCOPED_TRACE(unplug ? "unplugged" : "silent");
        sim::VirtualUnit& unit = AddUnit(DistinctUnitState(), EndsAt(kCmdSystemPassword, unplug));
        const std::string old = ReadFixedText(unit.State().system.systemPassword);
        const Outcome o = RunTool({"--port", unit.SlavePath(), "passwd", "system"}, old + "\n123456\n");
        EXPECT_EQ(o.exit, 1) << o.err;
        EXPECT_TRUE(Holds(o.err, "t6ctl: Unable to Open Device!\nt6ctl: " + unit.SlavePath() + ": ")) << o.err;
        EXPECT_TRUE(Holds(o.err, unplug ? ": the device went away (unplugged)\n" : ": no answer within ")) << o.err;
        EXPECT_TRUE(Holds(o.err, "t6ctl: did not reach the unit: the new system password (140)\n")) << o.err;
        EXPECT_EQ(ReadFixedText(unit.State().system.systemPassword), old);
    }
}

// Lost between the image (132) and the system record (131): the tool says
// which of the two the unit holds.
TEST_F(ToolTest, APushLostBetweenTheImageAndTheSystemRecordSaysWhatWasWritten) {
    const auto file = Temp("pushed.dia");
    ASSERT_EQ(Online({"pull", file.string()}).exit, 0);
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState(), EndsAt(kCmdWriteSystem, true));
    const Outcome o = RunTool({"--port", unit.SlavePath(), "push", file.string()});
    EXPECT_EQ(o.exit, 1);
    EXPECT_TRUE(Holds(o.err,
                      "t6ctl: reached the unit: the current settings (132); did not reach the unit: the "
                      "system settings (131)\n"))
        << o.err;
}

// A script that moves the output mode part-way: 20 lines on outputSets[0],
// outputMode 3, 20 lines on outputSets[2]. The unit refuses the delays, so
// the link fails after the mode has changed; the tool names the 20 lines
// that did not reach the unit, and the same script run again against the
// unit as it was left finishes the job.
TEST_F(ToolTest, AnApplyThatFailedPartWayRunsAgainAsItIs) {
    std::string script;
    std::vector<std::pair<std::string, unsigned>> expected;
    for (int i = 0; i < 20; ++i) {
        const std::string name =
            "outputSets[0].channels[" + std::to_string(i % 8) + "].mix[" + std::to_string(i / 8) + "].level";
        script += name + " " + std::to_string(50 + i) + "\n";
        expected.emplace_back(name, 50 + i);
    }
    script += "outputMode 3\n";
    for (int i = 0; i < 20; ++i) {
        const std::string name = "outputSets[2].channels[" + std::to_string(i % 8) + "].delay";
        script += name + " " + std::to_string(100 + i) + "\n";
        if (i >= 12) expected.emplace_back(name, 100 + i);  // the last value of each channel's delay
    }
    sim::FaultPlan refuseDelays;
    refuseDelays.refuseStatus = 2;
    refuseDelays.commands = {kCmdTime};
    sim::VirtualUnit& first = AddUnit(DistinctUnitState(), refuseDelays);
    const Outcome failed = RunTool({"--port", first.SlavePath(), "apply"}, script);
    ASSERT_EQ(failed.exit, 1) << failed.err;
    EXPECT_TRUE(Holds(failed.err, "t6ctl: the link failed; 21 lines of 41 reached the unit\n")) << failed.err;
    EXPECT_TRUE(Holds(failed.err, "t6ctl: stdin:22: did not reach the unit: outputSets[2].channels[0].delay 100\n"))
        << failed.err;
    EXPECT_TRUE(Holds(failed.err, "t6ctl: stdin:41: did not reach the unit: outputSets[2].channels[3].delay 119\n"))
        << failed.err;
    const sim::UnitState left = first.State();
    ASSERT_EQ(left.image.outputMode, 3) << "the mode changed before the link failed";

    sim::VirtualUnit& again = AddUnit(left);
    const Outcome rerun = RunTool({"--port", again.SlavePath(), "apply"}, script);
    ASSERT_EQ(rerun.exit, 0) << rerun.err;
    const sim::UnitState done = again.State();
    for (const auto& [name, value] : expected) EXPECT_EQ(Held(done, name), value) << name;
    EXPECT_EQ(done.image.outputMode, 3);
}

// More than 20 lines lost are counted, and named with --show-missing.
TEST_F(ToolTest, ApplyNamesEveryLostLineWithShowMissing) {
    std::string script;
    for (int i = 0; i < 30; ++i)
        script += "echoA.volume " + std::to_string(i) + "\nechoB.volume " + std::to_string(i) + "\n";
    sim::FaultPlan refuseLevels;
    refuseLevels.refuseStatus = 2;
    refuseLevels.commands = {kCmdLevel};
    for (const bool all : {false, true}) {
        sim::VirtualUnit& unit = AddUnit(DistinctUnitState(), refuseLevels);
        std::vector<std::string> args = {"--port", unit.SlavePath(), "apply"};
        if (all) args.push_back("--show-missing");
        const Outcome o = RunTool(args, script);
        EXPECT_EQ(o.exit, 1);
        std::size_t lines = 0;
        for (std::size_t at = o.err.find(": did not reach the unit: echo"); at != std::string::npos;
             at = o.err.find(": did not reach the unit: echo", at + 1))
            ++lines;
        EXPECT_EQ(lines, all ? 60u : 0u) << o.err;
        EXPECT_EQ(Holds(o.err, "t6ctl: --show-missing names the 60 lines that did not reach the unit\n"), !all)
            << o.err;
    }
}

// A preset that is no regular file of a preset's size is refused before the
// unit is looked for: a named pipe does not block, a device is not read.
TEST_F(ToolTest, OnlyRegularFilesOfAFileFormsSizeAreRead) {
    test::ScratchFolder folder("t6ctl-inputs");
    const auto fifo = folder.Path("pipe.dia");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder.Path("folder.dia"));
    std::ofstream(folder.Path("long.dia"), std::ios::binary) << std::string(kPresetFileSize + 1, '\0');
    std::ofstream(folder.Path("short.dat"), std::ios::binary) << std::string(100, '\0');
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"push", fifo.string()}, fifo.string() + ": File read Error: a named pipe, not a file"},
        {{"push", "/dev/zero"}, "/dev/zero: File read Error: a device, not a file"},
        {{"push", folder.Path("folder.dia").string()}, "folder.dia: File read Error: a folder, not a file"},
        {{"push", folder.Path("long.dia").string()},
         "long.dia: MusicFile read Error: 2779 bytes; a preset file has 2778"},
        {{"push-bank", folder.Path("short.dat").string()},
         "short.dat: MusicFile read Error: 100 bytes; a bank file has 58405 (or 57019 in the older form)"},
        {{"frames", fifo.string(), folder.Path("long.dia").string()}, "a named pipe, not a file"},
        {{"export-eq", "0", "--preset", "/dev/zero"}, "/dev/zero: File read Error: a device, not a file"},
        // A script too is a file (or standard input).
        {{"apply", "/dev/zero"}, "/dev/zero: not a regular file"},
        {{"apply", fifo.string()}, "pipe.dia: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Outcome o = Online(c.args);
        EXPECT_EQ(o.exit, 1);
        EXPECT_TRUE(Holds(o.err, c.err)) << o.err;
        EXPECT_EQ(Lines(o.err), 1) << o.err;
    }
    EXPECT_EQ(FramesReceived(*unit_), 0u) << "nothing was sent, not even the search";
}

// The port is held by another program (here: this test, with flock as
// serial tools take it): t6ctl and the window's search say so, with the
// holder's process number where it can be told.
TEST_F(ToolTest, APortHeldByAnotherProgramIsSaidToBeInUse) {
    const int held = ::open(unit_->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const Outcome o = Online({"info"});
    EXPECT_EQ(o.exit, 1);
    EXPECT_EQ(o.err, "t6ctl: Unable to Open Device!\nt6ctl: " + unit_->SlavePath() +
                         " is in use by another program (PID " + std::to_string(::getpid()) + ")\n");
    Connection& search = Connect({unit_->SlavePath()});
    EXPECT_FALSE(search.Connected());
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text.rfind(
                  "Unable to Open Device!\n\n" + unit_->SlavePath() + " is in use by another program", 0),
              0u)
        << ui_.Boxes()[0].text;
    ::close(held);
    EXPECT_EQ(Online({"info"}).exit, 0) << "free again once the holder let go";
}

// Each failure names the port and the reason, after the program's name.
TEST(ToolReasonTest, EveryFailedPortIsNamedWithTheReason) {
    sim::FaultPlan silent;
    silent.neverAnswer = true;
    sim::FaultPlan refusing;
    refusing.refuseStatus = 1;
    sim::VirtualUnitOptions quiet, refuses;
    quiet.faults = silent;
    refuses.faults = refusing;
    sim::VirtualUnit quietUnit(std::move(quiet)), refusingUnit(std::move(refuses));
    ASSERT_FALSE(quietUnit.Start());
    ASSERT_FALSE(refusingUnit.Start());
    struct Case {
        std::string port, reason;
    };
    const Case cases[] = {
        {"/nonexistent/ttyUSB0", "/nonexistent/ttyUSB0: no such device"},
        {"/dev/null", "/dev/null: not a serial device"},
        {quietUnit.SlavePath(), quietUnit.SlavePath() + ": no answer within "},
        {refusingUnit.SlavePath(), refusingUnit.SlavePath() + ": the unit refused command 127 (status 1)"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunTool({"--port", c.port, "info"});
        EXPECT_EQ(o.exit, 1);
        EXPECT_EQ(o.err.rfind("t6ctl: Unable to Open Device!\nt6ctl: " + c.reason, 0), 0u) << o.err;
    }
    // All ports tried, one line each.
    const Outcome both = RunTool({"--port", "/dev/null", "--port", "/nonexistent", "info"});
    EXPECT_EQ(both.err,
              "t6ctl: Unable to Open Device!\nt6ctl: /dev/null: not a serial device\n"
              "t6ctl: /nonexistent: no such device\n");
    quietUnit.Stop();
    refusingUnit.Stop();
}

// Control bytes from a name never reach the terminal raw.
TEST_F(ToolTest, EveryMessageEscapesControlBytes) {
    const std::string evil = "\x1B[2Jx";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"get", evil}, {"set", evil, "1"}, {"push", evil + ".dia"}, {"apply", evil}, {"curve", evil, "0"}}) {
        SCOPED_TRACE(args[0]);
        const Outcome o = Online(args);
        EXPECT_NE(o.exit, 0);
        EXPECT_EQ(o.err.find('\x1B'), std::string::npos) << o.err;
        EXPECT_TRUE(Holds(o.err, "\\x1B[2Jx")) << o.err;
    }
}

// A save never appends ".dia" to a device's name, and writes through a
// symbolic link (a dangling one too) to the file it names.
TEST_F(ToolTest, SavesWriteFilesOnlyAndThroughSymbolicLinks) {
    test::ScratchFolder folder("t6ctl-outputs");
    const Outcome device = RunTool({"defaults", "/dev/null"});
    EXPECT_EQ(device.exit, 1);
    EXPECT_EQ(device.err, "t6ctl: /dev/null: a device, not a file; nothing written\n");
    std::error_code ignored;
    EXPECT_FALSE(std::filesystem::exists("/dev/null.dia", ignored));
    std::filesystem::remove("/dev/null.dia", ignored);  // left by a tool that got it wrong

    const auto link = folder.Path("current");
    std::filesystem::create_symlink("kept/target.dia", link);
    std::filesystem::create_directory(folder.Path("kept"));
    const Outcome pulled = Online({"pull", link.string()});
    ASSERT_EQ(pulled.exit, 0) << pulled.err;
    EXPECT_EQ(pulled.out, link.string() + "\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays";
    EXPECT_EQ(std::filesystem::file_size(folder.Path("kept/target.dia")), kPresetFileSize);

    const Outcome folderOut = RunTool({"defaults", folder.Path("kept").string()});
    EXPECT_EQ(folderOut.exit, 1);
    EXPECT_TRUE(Holds(folderOut.err, "kept: a folder, not a file; nothing written")) << folderOut.err;

    // The extension goes only to a name without one; the other form's is refused.
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string written;  // the file made, empty for none
    };
    const Case names[] = {
        {{"defaults", folder.Path("plain").string()}, 0, "plain.dia"},
        {{"defaults", folder.Path("notes.txt").string()}, 0, "notes.txt"},
        {{"defaults", folder.Path("LOUD.DIA").string()}, 0, "LOUD.DIA"},
        {{"defaults", folder.Path("bank.dat").string()}, 2, ""},
        {{"--port", unit_->SlavePath(), "pull-bank", folder.Path("preset.dia").string()}, 2, ""},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.args.back());
        const Outcome o = RunTool(c.args);
        EXPECT_EQ(o.exit, c.exit) << o.err;
        if (!c.written.empty()) {
            EXPECT_EQ(o.out, folder.Path(c.written).string() + "\n");
        }
    }
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Folder()))
        made.push_back(entry.path().filename());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"LOUD.DIA", "current", "kept", "notes.txt", "plain.dia"}));
}

// A binary script and an over-long name are refused at their first line, by
// one message, not by a reason for every line.
TEST_F(ToolTest, NonTextAndOverlongNamesAreRefusedAtOnce) {
    std::string binary(1 << 20, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = char((i * 7919) & 0xFF);
    const Outcome script = Online({"apply"}, binary);
    EXPECT_EQ(script.exit, 2);
    EXPECT_EQ(Lines(script.err), 1) << script.err.substr(0, 400);
    EXPECT_TRUE(Holds(script.err, "t6ctl: stdin:1: not a text line (byte 0x")) << script.err.substr(0, 400);

    const Outcome name = Online({"get", std::string(20000, 'x')});
    EXPECT_EQ(name.exit, 2);
    EXPECT_EQ(Lines(name.err), 1);
    EXPECT_TRUE(Holds(name.err, "no field of 20000 characters; the longest name has ")) << name.err.substr(0, 400);
    EXPECT_EQ(FramesReceived(*unit_), 0u);
}

// The one table of exit codes, run over every command's error paths: 1 the
// unit or a file failed, 2 the request is wrong (diff: 1 differ, 2 trouble).
TEST_F(ToolTest, EveryCommandsErrorsFollowTheExitTable) {
    test::ScratchFolder folder("t6ctl-exits");
    const std::string good = folder.Path("good.dia").string(), other = folder.Path("other.dia").string();
    const std::string missing = folder.Path("missing.dia").string(), text = folder.Path("eq.txt").string();
    ASSERT_EQ(Online({"pull", good}).exit, 0);
    ASSERT_EQ(RunTool({"defaults", other}).exit, 0);
    std::ofstream(text) << "Filter 1: ON PK Fc 1000 Hz Gain 3 dB Q 1\n";
    const std::string offline = "/nonexistent/ttyUSB0";
    struct Case {
        std::vector<std::string> args;
        int exit;
        bool online = true;  // false: --port names no device
        std::string input = {};
    };
    const std::vector<Case> cases = {
        {{"defaults"}, 2},
        {{"defaults", folder.Path("no/folder.dia").string()}, 1},
        {{"frames", good}, 2},
        {{"frames", good, missing}, 1},
        {{"curve", good, "99"}, 2},
        {{"curve", missing, "0"}, 1},
        {{"import-eq", text, "nope"}, 2},
        {{"import-eq", text, "reverbSpare"}, 2},
        {{"import-eq", folder.Path("none.txt").string(), "0"}, 1},
        {{"import-eq", text, "0"}, 1, false},
        {{"fit", text, "nope"}, 2},
        {{"fit", text, "0", "--range", "100:50"}, 2},
        {{"fit", folder.Path("none.txt").string(), "0"}, 1},
        {{"export-eq", "nope"}, 2},
        {{"export-eq", "0", "--preset", missing}, 1},
        {{"export-eq", "0"}, 1, false},
        {{"info", "x"}, 2},
        {{"info"}, 1, false},
        {{"pull"}, 2},
        {{"pull", "/dev/null"}, 1},
        {{"pull", folder.Path("p.dia").string()}, 1, false},
        {{"push"}, 2},
        {{"push", folder.Path("b.dat").string()}, 2},
        {{"push", missing}, 1},
        {{"push", good}, 1, false},
        {{"get", "nofield"}, 2},
        {{"get", "echoA.volume"}, 1, false},
        {{"set", "echoA.volume", "101"}, 2},
        {{"set", "presetName[0]", "65"}, 2},
        {{"set", "outputSets[1].channels[0].delay", "100"}, 2},
        {{"set", "echoA.volume", "1"}, 1, false},
        {{"apply", "a", "b"}, 2},
        {{"apply"}, 2, true, "presetName[0] 65\n"},
        {{"apply"}, 2, true, "outputSets[1].channels[0].delay 100\n"},
        {{"apply", missing}, 1},
        {{"apply"}, 1, false, "echoA.volume 1\n"},
        {{"fields", "x"}, 2},
        {{"diff", good}, 2},
        {{"diff", good, missing}, 2},
        {{"diff", good, "unit"}, 2, false},
        {{"diff", good, other}, 1},
        {{"passwd", "front"}, 2},
        {{"passwd", "system"}, 2, true, "999999\n123456\n"},
        {{"passwd", "system"}, 2, true, "999999\n"},
        {{"passwd", "system"}, 1, false, "000000\n123456\n"},
        {{"recall", "22"}, 2},
        {{"recall", "2"}, 1, false},
        {{"pull-bank"}, 2},
        {{"pull-bank", folder.Path("b.dat").string()}, 1, false},
        {{"push-bank", folder.Path("b.txt").string()}, 2},
        {{"push-bank", folder.Path("missing.dat").string()}, 1},
        {{"serve", "--listen", "nope"}, 2},
        {{"serve"}, 1, false},
        {{"meters", "--count", "0"}, 2},
        {{"meters"}, 1, false},
    };
    std::set<std::string> covered;
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& word : c.args) joined += word + " ";
        SCOPED_TRACE(joined + (c.online ? "" : "(no unit)"));
        std::vector<std::string> args = {"--port", c.online ? unit_->SlavePath() : offline};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = RunTool(args, c.input);
        EXPECT_EQ(o.exit, c.exit) << o.err;
        // Every message is the tool's own (a difference of diff goes to stdout).
        if (!o.err.empty()) {
            EXPECT_TRUE(o.err.starts_with("usage: t6ctl ") || o.err.starts_with("t6ctl: ")) << o.err;
        }
        covered.insert(c.args[0]);
    }
    const Outcome help = RunTool({"--help"});
    std::istringstream lines(help.out.substr(help.out.find("commands:")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.starts_with("  ")) {
        const std::string command = line.substr(2, line.find(' ', 2) - 2);
        EXPECT_TRUE(covered.contains(command)) << command << " has no error cases in this table: add them";
    }
    EXPECT_TRUE(Holds(help.out, "exit status:\n  0  done")) << help.out;
}

}  // namespace
}  // namespace t6::test

#endif
