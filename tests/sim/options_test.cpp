// SPDX-License-Identifier: GPL-3.0-or-later
// t6sim's command line: the options, their errors, and the program itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>

#include "sim/options.h"
#include "sim_support.h"

namespace t6::sim {
namespace {

using Args = std::vector<std::string>;

// Checks the command line twice: first inside the test process, then by running the built program
// through a shell. In the first part argument lists go through ParseOptions, which yields either
// ProgramOptions or a UsageError; Parsed unwraps that result, and on an error it records a failure
// and hands back default options, so the calling test still runs to its end. In the second part
// exit status, stdout, stderr and saved files are compared: status 2 stands for a usage error, 1
// for a file that cannot be loaded or saved, 0 for a normal end. Files go to folders named after
// the process id, so parallel runs do not share them.
ProgramOptions Parsed(const Args& args) {
    auto result = ParseOptions(args);
    if (auto* error = std::get_if<UsageError>(&result)) ADD_FAILURE() << error->message;
    return std::get_if<ProgramOptions>(&result) ? std::get<ProgramOptions>(result) : ProgramOptions{};
}

TEST(SimOptions, Defaults) {
    const ProgramOptions o = Parsed({});
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.baud, kLineBaud);
    EXPECT_FALSE(o.keepsSlotRecords);
    EXPECT_FALSE(o.faults.Any());
    EXPECT_EQ(o.faults.randomState, 1u);
}

TEST(SimOptions, EveryOptionReachesItsSetting) {
    // The three frame counts differ (40, 9 and 8), so a value stored in a neighbouring field shows
    // up below.
    const ProgramOptions o = Parsed({"--load",
                                     "a.dat",
                                     "--save",
                                     "b.dia",
                                     "--log",
                                     "-",
                                     "--link",
                                     "/tmp/t6",
                                     "--slot-records",
                                     "0",
                                     "--store-permission",
                                     "0",
                                     "--still-meters",
                                     "--baud",
                                     "0",
                                     "--reply-delay-us",
                                     "250",
                                     "--never-answer",
                                     "--drop",
                                     "0.5",
                                     "--corrupt",
                                     "0.25",
                                     "--refuse",
                                     "3",
                                     "--refuse-probability",
                                     "0.1",
                                     "--hang-up-after",
                                     "40",
                                     "--silent-after",
                                     "9",
                                     "--unplug-after",
                                     "8",
                                     "--fault-commands",
                                     "127,130",
                                     "--fault-limit",
                                     "2",
                                     "--random-state",
                                     "77"});
    EXPECT_EQ(o.loadPath, "a.dat");
    EXPECT_EQ(o.savePath, "b.dia");
    EXPECT_EQ(o.logPath, "-");
    EXPECT_EQ(o.linkPath, "/tmp/t6");
    EXPECT_EQ(o.keepsSlotRecords, false);
    EXPECT_EQ(o.storePermission, 0);
    EXPECT_TRUE(o.stillMeters);
    EXPECT_EQ(o.baud, 0u);
    // count() gives bare ticks, so 250 also pins the unit of replyDelay to microseconds.
    EXPECT_EQ(o.replyDelay.count(), 250);
    EXPECT_TRUE(o.faults.neverAnswer);
    EXPECT_EQ(o.faults.silentAfter, 9u);
    EXPECT_EQ(o.faults.unplugAfter, 8u);
    EXPECT_DOUBLE_EQ(o.faults.dropProbability, 0.5);
    EXPECT_DOUBLE_EQ(o.faults.corruptProbability, 0.25);
    EXPECT_EQ(o.faults.refuseStatus, 3);
    EXPECT_DOUBLE_EQ(o.faults.refuseProbability, 0.1);
    EXPECT_EQ(o.faults.hangUpAfter, 40u);
    // The list is split at commas into byte values, which is why 256 and the empty item in "1,,2"
    // are errors in the next test.
    EXPECT_EQ(o.faults.commands, (std::set<std::uint8_t>{127, 130}));
    EXPECT_EQ(o.faults.limit, 2u);
    EXPECT_EQ(o.faults.randomState, 77u);
}

TEST(SimOptions, UsageErrors) {
    // Each entry has one thing wrong: an unknown name, a missing value, a number out of range,
    // text after the digits ("12x") or an empty path. For --refuse, 0 and 4 lie just outside the
    // accepted codes.
    const Args cases[] = {
        {"--bogus"},
        {"--drop"},
        {"--drop", "1.5"},
        {"--drop", "x"},
        {"--refuse", "0"},
        {"--refuse", "4"},
        {"--slot-records", "2"},
        {"--baud", "-1"},
        {"--fault-commands", "1,,2"},
        {"--fault-commands", "256"},
        {"--random-state", "12x"},
        {"--load", ""},
    };
    for (const Args& args : cases) {
        // The label adds the value only when there is one, because args[1] does not exist for
        // "--bogus" or a bare "--drop".
        EXPECT_TRUE(std::holds_alternative<UsageError>(ParseOptions(args)))
            << args[0] << (args.size() > 1 ? " " + args[1] : "");
    }
}

// --- the program -------------------------------------------------------------------

// Runs t6sim with `args`, its stderr into `errorFile`; the exit status and
// what it printed on stdout.
struct ProgramRun {
    // Stays -1 when the pipe could not be opened, a value no test expects.
    int status = -1;
    std::string out;
};

// The arguments pass through a shell, which splits them at spaces, so a path with a space would
// arrive as two arguments.
ProgramRun RunProgram(const std::string& args, const std::string& errorFile = "/dev/null") {
    ProgramRun run;
    FILE* pipe = ::popen((std::string(T6SIM_PROGRAM) + " " + args + " 2>" + errorFile).c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (std::fgets(buffer.data(), int(buffer.size()), pipe)) run.out += buffer.data();
    // pclose waits for the command to end and returns a wait status, not the exit code, hence the
    // decoding in the next line.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(SimProgram, HelpAndUsageErrors) {
    const ProgramRun help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--random-state"), std::string::npos);
    EXPECT_EQ(RunProgram("--nonsense").status, 2);
    EXPECT_EQ(RunProgram("--drop 3").status, 2);
    // The option itself is well formed and only the file is missing, so the status is 1 and not 2.
    EXPECT_EQ(RunProgram("--load /nonexistent/bank.dat").status, 1);
}

// An error is one line on stderr that says what is wrong; the unit does not
// start (no slave path) when it could not keep its state at the end.
TEST(SimProgram, ErrorsAreOneLineAndStartNothing) {
    const auto dir = std::filesystem::temp_directory_path() / ("t6sim-errors-" + std::to_string(::getpid()));
    // A folder with a file's name gives the save path something that exists but cannot be written
    // as a file. The call creates the parent folder too.
    std::filesystem::create_directories(dir / "folder.dat");
    const struct {
        std::string args;
        int status;
        std::string line;
    } cases[] = {
        {"--bogus", 2, "t6sim: unknown option --bogus  (t6sim --help lists the options)\n"},
        {"--drop 3", 2, "t6sim: --drop expects a probability between 0 and 1  (t6sim --help lists the options)\n"},
        {"--baud x", 2, "t6sim: --baud expects a whole number 0..4000000  (t6sim --help lists the options)\n"},
        {"--fault-limit -1", 2, "t6sim: --fault-limit expects a whole number  (t6sim --help lists the options)\n"},
        {"--save " + (dir / "folder.dat").string(), 1,
         "t6sim: cannot save " + (dir / "folder.dat").string() + ": it is a folder\n"},
        {"--save " + (dir / "missing" / "unit.dat").string(), 1,
         "t6sim: cannot save " + (dir / "missing" / "unit.dat").string() + ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto err = dir / "err.txt";
        // The extra option comes last, and the expected line still names only the case's own
        // error. The shell empties err.txt for each run, so no text is left from the case before.
        const ProgramRun run = RunProgram(c.args + " --hang-up-after 0", err.string());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        std::ifstream in(err);
        // The whole file is compared, so a second line on stderr fails the case as well.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.line);
    }
    // The refused save must not leave a file inside the folder either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "folder.dat"), {}), 0);
    std::filesystem::remove_all(dir);
}

TEST(SimProgram, PrintsTheSlaveFirstHangsUpAndSavesItsState) {
    const auto dir = std::filesystem::temp_directory_path() / ("t6sim-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto saved = dir / "after.dia";
    const auto log = dir / "frames.log";
    // RunProgram does not fit here: it reads until the program closes its output, while this test
    // has to send a frame to the running program.
    const std::string command = std::string(T6SIM_PROGRAM) + " --baud 0 --hang-up-after 1 --save " + saved.string() +
                                " --log " + log.string() + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    // Reading the line blocks until the program has printed its path, so the port exists before it
    // is opened below.
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    std::string path(line);
    ASSERT_FALSE(path.empty());
    // fgets keeps the newline, which is not part of the path.
    path.pop_back();
    EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u);
    {
        // The inner block closes the port, which flushes the buffered frame. Without that, pclose
        // would wait for a program that is itself still waiting for its one frame.
        std::ofstream port(path, std::ios::binary);
        const auto frame = BuildFrame(kCmdLevel, 1, std::vector<std::uint8_t>{61});  // echo A volume
        port.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
    }
    const int status = ::pclose(pipe);  // the unit hangs up after the one frame and exits
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    PresetRecords records;
    ASSERT_EQ(ReadPresetFile(saved, records), PresetError::None);
    EXPECT_EQ(records.image.echoA.volume, 61);
    std::ifstream logFile(log);
    std::string first;
    std::getline(logFile, first);
    // 3D is the volume 61, after command 02 and index 01. The last byte is the sum of those from
    // 04 on: 04 + 00 + 02 + 01 + 3D = 44.
    EXPECT_NE(first.find(" -> FF 55 04 00 02 01 3D 44"), std::string::npos) << first;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace t6::sim
