// SPDX-License-Identifier: GPL-3.0-or-later
// t6ctl import-eq / export-eq against the virtual unit: the filters reach the
// unit through the change detector, and the tool returns once they have.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/e2e_support.h"
#include "model/codes.h"
#include "response/biquad.h"

#ifdef T6CTL_PATH

namespace t6::test {
namespace {

// Runs the t6ctl binary as a child process against a virtual unit and compares its exit status,
// its output and the unit's resulting state. The fixture's set-up starts the unit and writes the
// text below to a file, which must stay the first entry of made_ because the tests fetch it as
// made_[0]. Online() then builds a shell command, waits for the tool to end and reads its output
// back from files. The import and fit tests look at the unit after a real run, while dry runs and
// refused requests must leave its image byte for byte as it was.
constexpr const char* kCorrection =
    "Preamp: -4.1 dB\n"
    "Filter 1: ON LSC Fc 105 Hz Gain 3.5 dB Q 0.70\n"
    "Filter 2: ON PK Fc 1250 Hz Gain -3.5 dB Q 1.41\n"
    "Filter 3: ON PK Fc 3150 Hz Gain 2.0 dB Q 2.15\n"
    "Filter 4: ON HP Fc 80 Hz\n";

class EqExchangeTool : public EndToEndTest {
protected:
    // The unit has to be running before any test asks for its SlavePath().
    void SetUp() override {
        unit_ = &AddUnit(DistinctUnitState());
        std::ofstream(Temp("correction.txt")) << kCorrection;
    }
    // Entries of made_ can repeat, since each Online() call adds the same two names again;
    // removing a path that is already gone is not an error. The base class stops the unit, so its
    // TearDown must still be called.
    void TearDown() override {
        for (const auto& path : made_) std::filesystem::remove(path);
        EndToEndTest::TearDown();
    }
    // Records the path before anything is written to it, so that the file goes away even when a
    // test fails early. The process id keeps test processes running at the same time apart.
    std::string Temp(const std::string& name) {
        made_.push_back(std::filesystem::temp_directory_path() / ("t6_eqx_" + std::to_string(::getpid()) + "_" + name));
        return made_.back().string();
    }

    // t6ctl --port UNIT with the words; exit status, stdout and stderr.
    int Online(const std::vector<std::string>& words, std::string& out, std::string& err) {
        const std::string outPath = Temp("out"), errPath = Temp("err");
        // Every word is put in single quotes for the shell, so a word must not itself contain one.
        std::string line = std::string("'") + T6CTL_PATH + "' --port '" + unit_->SlavePath() + "'";
        for (const auto& word : words) line += " '" + word + "'";
        line += " >'" + outPath + "' 2>'" + errPath + "'";
        // This blocks the test thread until the tool exits, so the unit has to answer without help
        // from this thread. The shell truncates both output files, and a second run therefore
        // doesn't see the text of the first.
        const int raw = std::system(line.c_str());
        auto read = [](const std::string& path) {
            std::stringstream text;
            text << std::ifstream(path).rdbuf();
            return text.str();
        };
        out = read(outPath);
        err = read(errPath);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    int BandFrames() const {
        int n = 0;
        // The colon matters: "3:5" counts, while "30:5" does not. The log is cumulative, so this
        // counts from the start of the unit and not from the last tool run.
        for (const std::string& c : CommandsReceived(*unit_)) n += c.starts_with("3:");
        return n;
    }

    sim::VirtualUnit* unit_ = nullptr;
    std::vector<std::filesystem::path> made_;
};

TEST_F(EqExchangeTool, AnImportReachesTheUnitBeforeTheToolReturns) {
    std::string out, err;
    ASSERT_EQ(Online({"import-eq", made_[0].string(), "micL"}, out, err), 0) << err;
    // The count includes the high-pass filter, although it takes up no band.
    EXPECT_NE(out.find("4 filter(s) applied"), std::string::npos) << out;
    const MicChannel& mic = unit_->State().image.micLeft;
    EXPECT_EQ(mic.bands[0].kind, kEqLowShelf);
    EXPECT_EQ(mic.bands[0].freqCode.get(), NearestEqFreqCode(105));
    // 1250 Hz isn't a step of the equaliser: code 216 is the one exported below as 1260 Hz. In the
    // same way -3.5 dB lands on -3.4 dB.
    EXPECT_EQ(mic.bands[1].freqCode.get(), 216);
    EXPECT_EQ(mic.bands[1].gainCode, GainCodeOfDb(-3.4));
    EXPECT_EQ(mic.bands[2].qIndex, 30);
    // The fourth filter of the text is the high-pass, which goes to the channel's own highPass
    // field and leaves the fourth band bypassed.
    EXPECT_EQ(mic.bands[3].kind, kEqBypass);
    EXPECT_EQ(mic.highPass.slope, 3);
    EXPECT_GE(BandFrames(), 3);

    // What the unit now holds comes back as the same filters.
    ASSERT_EQ(Online({"export-eq", "2"}, out, err), 0) << err;
    // The export gives the stored steps and not the imported text: 1250 Hz, -3.5 dB and Q 1.41
    // come back as 1260 Hz, -3.4 dB and Q 1.40.
    EXPECT_NE(out.find("Filter 2: ON PK Fc 1260 Hz Gain -3.4 dB Q 1.40\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" ON HP Fc 80.3 Hz\n"), std::string::npos) << out;
}

TEST_F(EqExchangeTool, ADryRunAndAnUnusableTextSendNothing) {
    const ParamImage before = unit_->State().image;
    std::string out, err;
    ASSERT_EQ(Online({"import-eq", made_[0].string(), "mainL", "--dry-run"}, out, err), 0) << err;
    EXPECT_NE(out.find("band 2: P 1260 Hz"), std::string::npos) << out;
    std::ofstream(Temp("off.txt")) << "Filter 1: OFF PK Fc 100 Hz Gain 3 dB Q 1\n";
    // The argument is built before Online() runs, so made_.back() is still off.txt here and not
    // one of the output files. Its only filter is OFF, which leaves nothing to apply: status 1,
    // against 2 for a wrong target.
    EXPECT_EQ(Online({"import-eq", made_.back().string(), "mainL"}, out, err), 1);
    EXPECT_NE(err.find("no filter this equaliser can take"), std::string::npos) << err;
    EXPECT_EQ(Online({"import-eq", made_[0].string(), "reverbSpare"}, out, err), 2) << "the request is wrong";
    EXPECT_NE(err.find("never sent"), std::string::npos) << err;
    EXPECT_EQ(BandFrames(), 0);
    const ParamImage after = unit_->State().image;
    // Comparing the whole image also catches a change outside the bands, which the frame count
    // above would miss.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// A measured level a peak of -4 dB at 1 kHz corrects exactly.
std::string Measurement() {
    DbCurve db;
    SectionDb(DesignBiquad(SectionType::Peaking, 1000.0, QOfIndex(16), -4.0), db);
    std::string text = "Freq(Hz);SPL(dB)\n";
    for (int k = 0; k < kGridPoints; ++k) {
        // Subtracting the filter's response from a flat 75 dB gives the curve that this filter
        // flattens: where the response is -4 dB, the row reads 79 dB.
        std::string row =
            std::to_string(ResponseGrid::Get().hz[std::size_t(k)]) + ";" + std::to_string(75.0 - db[std::size_t(k)]);
        // Turns 79.000000 into 79,000000, so the tool also has to read decimal commas; the
        // semicolon still separates the columns.
        std::replace(row.begin(), row.end(), '.', ',');
        text += row + "\n";
    }
    return text;
}

TEST_F(EqExchangeTool, AFitReachesTheUnitAsOneBatchAndADryRunSendsNothing) {
    std::ofstream(Temp("measured.txt")) << Measurement();
    // Copied now, because each Online() call adds paths and made_.back() would then name another
    // file.
    const std::string measured = made_.back().string();
    const ParamImage before = unit_->State().image;
    std::string out, err;
    ASSERT_EQ(Online({"fit", measured, "mainL", "--dry-run"}, out, err), 0) << err;
    EXPECT_NE(out.find("band 1: PEQ  1000Hz 1.00Q -4.0dB"), std::string::npos) << out;
    EXPECT_EQ(BandFrames(), 0);
    EXPECT_EQ(Online({"fit", measured, "reverbSpare"}, out, err), 2);
    EXPECT_NE(err.find("never sent"), std::string::npos) << err;
    const ParamImage unchanged = unit_->State().image;
    EXPECT_EQ(std::memcmp(&before, &unchanged, sizeof before), 0);

    ASSERT_EQ(Online({"fit", measured, "micL"}, out, err), 0) << err;
    EXPECT_NE(out.find("after:  RMS 0.00 dB"), std::string::npos) << out;
    const MicChannel& mic = unit_->State().image.micLeft;
    EXPECT_EQ(mic.bands[0].kind, kEqPeaking);
    EXPECT_EQ(mic.bands[0].freqCode.get(), kFreqCode1kHz);
    EXPECT_EQ(mic.bands[0].qIndex, 16);
    EXPECT_EQ(mic.bands[0].gainCode, GainCodeOfDb(-4.0));
    // One peak explains the whole curve, so the fit must not spend further bands on it.
    for (int i = 1; i < 20; ++i) EXPECT_EQ(mic.bands[std::size_t(i)].kind, kEqBypass) << i;
}

}  // namespace
}  // namespace t6::test

#endif
