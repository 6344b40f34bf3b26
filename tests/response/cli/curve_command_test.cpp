// SPDX-License-Identifier: GPL-3.0-or-later
// t6ctl curve on preset files written here.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/codes.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "response/response_grid.h"

namespace t6 {
namespace {

namespace fs = std::filesystem;

// Runs the built t6ctl binary as a child process on preset files written from the in-memory model,
// then checks its exit code and the curve it prints. A test edits TheModel(), calls Write to
// serialise it into the fixture's directory, passes the returned path to RunCurve and hands the
// captured text to ParseCurve. The tool sees only the file, so a model edit made after Write has
// no effect on that run. In ToolRun, exitCode stays -1 when the child could not be started or did
// not exit normally.
struct ToolRun {
    int exitCode = -1;
    std::string out;
};

// t6ctl curve with the given arguments.
ToolRun RunCurve(const std::string& arguments) {
    // popen passes this string to a shell, which splits the arguments at spaces and drops stderr,
    // so out holds standard output alone.
    const std::string command = std::string(T6CTL_PATH) + " curve " + arguments + " 2>/dev/null";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // The pipe has been read to its end by now, so the child cannot block on a full pipe while
    // pclose waits for it.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct CurvePoint {
    double hz, db;
};

std::vector<CurvePoint> ParseCurve(const std::string& text) {
    std::vector<CurvePoint> points;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        CurvePoint p{};
        char comma = 0;
        std::istringstream fields(line);
        // Reading the number stops at the comma, which the char then takes: "1000,6" gives hz 1000
        // and db 6.
        fields >> p.hz >> comma >> p.db;
        EXPECT_EQ(comma, ',') << line;
        points.push_back(p);
    }
    return points;
}

class CurveCommandTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id and the test name keep test processes running at the same time out of
        // each other's directory.
        dir = fs::temp_directory_path() / ("t6-curve-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        ResetModelForTest();
        LoadDefaults();  // no curve sets needed here: only the records are written
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const char* name) {
        const auto bytes = SerialisePreset({TheModel().system, TheModel().image});
        const fs::path path = dir / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }
};

TEST_F(CurveCommandTest, DefaultsAreFlatForEveryEqualiser) {
    const std::string file = Write("defaults.dia");
    for (int eq = 0; eq < kEqChannelCount; ++eq) {
        const ToolRun run = RunCurve(file + " " + std::to_string(eq));
        ASSERT_EQ(run.exitCode, 0) << eq;
        const auto points = ParseCurve(run.out);
        ASSERT_EQ(points.size(), std::size_t(kGridPoints)) << eq;
        for (int k = 0; k < kGridPoints; ++k) {
            // Exact equality on purpose: the printed text must carry enough digits to read back as
            // the same double.
            ASSERT_EQ(points[std::size_t(k)].hz, ResponseGrid::Get().hz[k]) << eq;
            ASSERT_EQ(points[std::size_t(k)].db, 0.0) << "eq " << eq << " k " << k;
        }
    }
}

TEST_F(CurveCommandTest, OnePeakingBandPeaksAtItsFrequencyAndGain) {
    // Echo B band 4 at 1000 Hz, +6 dB, Q 0.71; the sum of EqChannel 5 peaks there.
    EqBand& band = TheModel().image.echoB.bands[3];
    band.freqCode.set(kFreqCode1kHz);
    band.gainCode = 150;
    band.qIndex = kQIndexDefault;
    band.kind = kEqPeaking;
    const std::string file = Write("peak.dia");

    // Sections count from 0, so band 4 is section 3. With the other bands flat, the whole
    // equaliser and that single section must show the same peak.
    const struct { std::string arguments; } views[] = {{" 5"}, {" 5 --section 3"}};
    for (const auto& view : views) {
        const ToolRun run = RunCurve(file + view.arguments);
        ASSERT_EQ(run.exitCode, 0) << view.arguments;
        const auto points = ParseCurve(run.out);
        ASSERT_EQ(points.size(), std::size_t(kGridPoints));
        std::size_t peak = 0;
        for (std::size_t k = 0; k < points.size(); ++k)
            if (points[k].db > points[peak].db) peak = k;
        EXPECT_EQ(peak, 239u) << view.arguments;
        EXPECT_EQ(points[peak].hz, 1000.0);
        EXPECT_NEAR(points[peak].db, 6.0, 1e-9) << view.arguments;
        // At the lowest grid frequency the band's skirt is tiny but must not be rounded to zero.
        EXPECT_LT(points.front().db, 0.01);
        EXPECT_GT(points.front().db, 0.0);
    }
    for (const char* other : {" 4", " 5 --section 2", " 5 --section 7"}) {
        const auto points = ParseCurve(RunCurve(file + other).out);
        ASSERT_EQ(points.size(), std::size_t(kGridPoints)) << other;
        for (const auto& p : points) ASSERT_EQ(p.db, 0.0) << other;
    }
}

TEST_F(CurveCommandTest, OutputChannelsComeFromTheFilesEffectiveSet) {
    // Decode's set 3 holds a boost on the SUB channel; Sing's set 1 does not.
    EqBand& band = TheModel().image.outputSets[2].channels[kSub].bands[0];
    band.gainCode = 180;
    band.kind = kEqLowShelf;
    // Both files hold the same boosted record and differ only in outputMode, so the mode alone
    // decides which set channel 11 shows.
    TheModel().image.outputMode = kOutputDecode;
    const std::string decode = Write("decode.dia");
    TheModel().image.outputMode = kOutputSing;
    const std::string sing = Write("sing.dia");
    EXPECT_GT(ParseCurve(RunCurve(decode + " 11").out).front().db, 5.0);
    EXPECT_EQ(ParseCurve(RunCurve(sing + " 11").out).front().db, 0.0);
}

TEST_F(CurveCommandTest, BadArgumentsAreUsageErrors) {
    const std::string file = Write("defaults.dia");
    // Section limits depend on the equaliser: 0 has sections 0 to 16, 3 has 0 to 21 and 16 has 0
    // to 2, so 17, 22 and 3 are each the first number past the end.
    const char* bad[] = {"",
                         " 18",
                         " -1",
                         " x",
                         " 3 --section",
                         " 3 --section 22",
                         " 0 --section 17",
                         " 16 --section 3",
                         " 0 --section -1",
                         " 0 --part 1",
                         " 2 --section 1x"};
    for (const char* arguments : bad) EXPECT_EQ(RunCurve(file + arguments).exitCode, 2) << arguments;
    EXPECT_EQ(RunCurve((dir / "missing.dia").string() + " 0").exitCode, 1);
    // Arguments are judged before the file is read.
    EXPECT_EQ(RunCurve((dir / "missing.dia").string() + " 0 --section 17").exitCode, 2);
    EXPECT_EQ(RunCurve(file + " 2 --section 21").exitCode, 0);  // mic low-pass side
}

}  // namespace
}  // namespace t6
