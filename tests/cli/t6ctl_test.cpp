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
    WriteDefaultsWith("good.dia", [](PresetRecords&) {});
    struct Case {
        std::vector<std::string> words;
        std::string lineShown;  // the whole line when it ends in '\n', else its start
    };
    const Case cases[] = {
        {{}, "usage: t6ctl [--port PATH]"},
        {{"nonsense"}, "usage: t6ctl [--port PATH]"},
        {{"--colour"}, "usage: t6ctl [--port PATH]"},
        {{"--port"}, "usage: t6ctl [--port PATH]"},
        {{"defaults"}, "usage: t6ctl defaults OUT.dia\n"},
        {{"defaults", "a.dia", "b.dia"}, "usage: t6ctl defaults OUT.dia\n"},
        {{"frames", "a.dia"}, "usage: t6ctl frames TARGET.dia UNIT.dia\n"},
        // A command without arguments shows no trailing blank.
        {{"fields", "x"}, "usage: t6ctl fields\n"},
        // Global options after the command are pointed out, not silently refused.
        {{"info", "--port", "/dev/null"}, "usage: t6ctl info  (--port goes before the command)\n"},
        {{"get", "echoA.volume", "--port=/dev/null"},
         "usage: t6ctl get [--shown] FIELD  (--port goes before the command)\n"},
        // The reason stands on the usage line itself.
        {{"curve", "good.dia", "18"}, "usage: t6ctl curve FILE.dia EQ [--section N]  (EQ is a number 0..17)\n"},
        {{"curve", "good.dia", "0", "--section", "17"},
         "usage: t6ctl curve FILE.dia EQ [--section N]  (equaliser 0 has sections 0..16)\n"},
        {{"curve", "good.dia", "0", "--part", "1"},
         "usage: t6ctl curve FILE.dia EQ [--section N]  (unknown option --part)\n"},
        {{"set", "echoA.volume", "101"},
         "usage: t6ctl set [--shown] FIELD VALUE  (echoA.volume takes a whole number 0..100)\n"},
        {{"set", "--shown", "echoA.delay", "241ms"},
         "usage: t6ctl set [--shown] FIELD VALUE  (echoA.delay takes 0..500ms in steps of 2)\n"},
        {{"get", "echoA.volum"},
         "usage: t6ctl get [--shown] FIELD  (no field \"echoA.volum\"; close names: echoA.volume"},
        // Passwords are never read or written by name.
        {{"get", "system.systemPassword[0]"},
         "usage: t6ctl get [--shown] FIELD  (system.systemPassword[0] is a password; t6ctl passwd changes "
         "passwords)\n"},
        {{"set", "system.panelPassword[3]", "1"},
         "usage: t6ctl set [--shown] FIELD VALUE  (system.panelPassword[3] is a password; t6ctl passwd changes "
         "passwords)\n"},
        {{"passwd", "front"}, "usage: t6ctl passwd system|panel  (system or panel)\n"},
        {{"diff", "good.dia"}, "usage: t6ctl diff [--codes] A B\n"},
        {{"diff", "--code", "good.dia", "good.dia"}, "usage: t6ctl diff [--codes] A B  (unknown option --code)\n"},
        {{"apply", "a", "b"}, "usage: t6ctl apply [--shown] [FILE|-]\n"},
        {{"recall", "22"}, "usage: t6ctl recall N  (the mode is a number 1..21)\n"},
        {{"meters", "--count", "0"}, "usage: t6ctl meters [--count N]  (--count takes a whole number 1..100000)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const auto result = Run(c.words);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.empty());
        if (c.lineShown.ends_with('\n'))
            EXPECT_EQ(result.err, c.lineShown);
        else
            EXPECT_EQ(result.err.rfind(c.lineShown, 0), 0u) << result.err;
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
    }
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"good.dia"});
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

// Every file command names an unreadable file the same way: "t6ctl: PATH: text".
TEST_F(T6ctl, AnUnreadableFileGivesTheReadErrorAndNothingElse) {
    WriteDefaultsWith("good.dia", [](PresetRecords&) {});
    std::ofstream(Path("short.dia"), std::ios::binary) << std::string(2777, '\0');
    std::filesystem::create_directory(Path("folder.dia"));
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    const Case cases[] = {
        {{"frames", "missing.dia", "good.dia"}, "t6ctl: missing.dia: File read Error\n"},
        {{"frames", "good.dia", "missing.dia"}, "t6ctl: missing.dia: File read Error\n"},
        {{"frames", "short.dia", "good.dia"}, "t6ctl: short.dia: MusicFile read Error\n"},
        {{"frames", "good.dia", "short.dia"}, "t6ctl: short.dia: MusicFile read Error\n"},
        {{"frames", "folder.dia", "good.dia"}, "t6ctl: folder.dia: File read Error\n"},
        {{"curve", "missing.dia", "0"}, "t6ctl: missing.dia: File read Error\n"},
        {{"curve", "short.dia", "3"}, "t6ctl: short.dia: MusicFile read Error\n"},
        {{"curve", "folder.dia", "3", "--section", "1"}, "t6ctl: folder.dia: File read Error\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const auto result = Run(c.words);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(result.err, c.message);
    }
}

}  // namespace
}  // namespace t6
