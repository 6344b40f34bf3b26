// Runs the built t6ctl as a user would and checks exit status, stdout and stderr.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/preset_file.h"
#include "../support/scratch_folder.h"

namespace t6 {
namespace {

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int LineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

class T6ctl : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path(name).string(); }

    // Runs t6ctl in the scratch folder with the words as its arguments.
    ToolResult Run(const std::vector<std::string>& words) const {
        std::string line = "cd '" + folder_.Folder().string() + "' && '" T6CTL_PATH "'";
        for (const auto& word : words) line += " '" + word + "'";
        line += " >'" + Path(".out") + "' 2>'" + Path(".err") + "'";
        const int raw = std::system(line.c_str());
        ToolResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadText(Path(".out"));
        result.err = ReadText(Path(".err"));
        std::filesystem::remove(Path(".out"));
        std::filesystem::remove(Path(".err"));
        return result;
    }

    // A single preset file of the defaults with one change made by `edit`.
    template <typename Edit>
    void WriteDefaultsWith(const std::string& name, Edit edit) const {
        ResetModelForTest();
        LoadDefaults();
        PresetRecords records{TheModel().system, TheModel().image};
        edit(records);
        const auto bytes = SerialisePreset(records);
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::vector<std::string> FolderEntries() const { return folder_.Entries(); }

    test::ScratchFolder folder_{"t6ctl"};
};

constexpr const char* kFirstMeterPoll = "FF 55 03 00 0C 01 10\n";  // command 12, index outputMode 1

TEST_F(T6ctl, HelpListsEveryCommandWithItsUsage) {
    const auto result = Run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.err.empty());
    for (const char* usage : {"defaults OUT.dia", "frames TARGET.dia UNIT.dia", "--port PATH"}) {
        EXPECT_NE(result.out.find(usage), std::string::npos) << usage;
    }
}

TEST_F(T6ctl, UsageErrorsExitTwoWithOneUsageLine) {
    struct Case {
        std::vector<std::string> words;
        const char* usageShown;
    };
    const Case cases[] = {
        {{}, "usage: t6ctl [--port PATH]"},
        {{"nonsense"}, "usage: t6ctl [--port PATH]"},
        {{"--colour"}, "usage: t6ctl [--port PATH]"},
        {{"--port"}, "usage: t6ctl [--port PATH]"},
        {{"defaults"}, "usage: t6ctl defaults OUT.dia"},
        {{"defaults", "a.dia", "b.dia"}, "usage: t6ctl defaults OUT.dia"},
        {{"frames", "a.dia"}, "usage: t6ctl frames TARGET.dia UNIT.dia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const auto result = Run(c.words);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(result.err.rfind(c.usageShown, 0), 0u) << result.err;
        EXPECT_EQ(LineCount(result.err), 1);
    }
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(T6ctl, DefaultsWritesTheFactoryDefaultsAsOnePresetFile) {
    const auto result = Run({"--port", "/dev/null", "--port=/dev/zero", "defaults", "out"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.dia"});

    ResetModelForTest();
    LoadDefaults();
    const auto expected = SerialisePreset({TheModel().system, TheModel().image});
    const std::string written = ReadText(Path("out.dia"));
    ASSERT_EQ(written.size(), 2778u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin(),
                           [](std::uint8_t a, char b) { return a == std::uint8_t(b); }));
}

TEST_F(T6ctl, DefaultsIntoAMissingFolderFailsWithTheWriteErrorAndCreatesNothing) {
    const auto result = Run({"defaults", "missing/out.dia"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("MusicFile Write Error"), std::string::npos) << result.err;
    EXPECT_EQ(LineCount(result.err), 1);
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(T6ctl, FramesPrintsTheChangesUpToTheFirstMeterPoll) {
    WriteDefaultsWith("defaults.dia", [](PresetRecords&) {});
    WriteDefaultsWith("repeat5.dia", [](PresetRecords& r) { r.image.echoA.repeat = 5; });
    WriteDefaultsWith("linked.dia", [](PresetRecords& r) {
        r.image.micLink = 1;  // sent as a flag; the link itself is not applied
        r.image.imageSum = 0x77;  // never compared
    });
    struct Case {
        const char* target;
        const char* unit;
        std::string frames;
    };
    const Case cases[] = {
        {"defaults.dia", "defaults.dia", kFirstMeterPoll},
        {"repeat5.dia", "defaults.dia", std::string("FF 55 04 00 02 00 05 0B\n") + kFirstMeterPoll},
        {"defaults.dia", "repeat5.dia", std::string("FF 55 04 00 02 00 00 06\n") + kFirstMeterPoll},
        {"linked.dia", "defaults.dia", std::string("FF 55 04 00 87 00 01 8C\n") + kFirstMeterPoll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " over " + c.unit);
        const auto result = Run({"frames", c.target, c.unit});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.frames);
        EXPECT_TRUE(result.err.empty());
    }
}

TEST_F(T6ctl, FramesOfAnUnreadableFilePrintsTheReadErrorAndNothingElse) {
    WriteDefaultsWith("good.dia", [](PresetRecords&) {});
    std::ofstream(Path("short.dia"), std::ios::binary) << std::string(2777, '\0');
    struct Case {
        const char* target;
        const char* unit;
        const char* message;
    };
    const Case cases[] = {
        {"missing.dia", "good.dia", "missing.dia: File read Error"},
        {"good.dia", "missing.dia", "missing.dia: File read Error"},
        {"short.dia", "good.dia", "short.dia: MusicFile read Error"},
        {"good.dia", "short.dia", "short.dia: MusicFile read Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " over " + c.unit);
        const auto result = Run({"frames", c.target, c.unit});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(LineCount(result.err), 1);
    }
}

}  // namespace
}  // namespace t6
