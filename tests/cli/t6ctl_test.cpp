// SPDX-License-Identifier: GPL-3.0-or-later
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

// What one run left behind. The status stays -1 unless the shell exits normally, a value that no
// real exit status (0..255) can take, so a run that never happened cannot pass for a result.
struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the whole file byte for byte; binary mode leaves line ends and NUL bytes as they are. A
// file that cannot be opened reads as an empty string, so a test that expects empty output cannot
// tell the two apart.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts newline characters, not pieces of text: "a\nb" counts 1, so a last line without its
// newline is left out.
int LineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// gtest builds a new fixture object for each test, so folder_ is made anew and a test has to write
// every file it needs itself.
class T6ctl : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path(name).string(); }

    // Runs t6ctl in the scratch folder with the words as its arguments and
    // `input` on its standard input.
    ToolResult Run(const std::vector<std::string>& words, const std::string& input = {}) const {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the shell opens it. With no input the file is still created, so the tool
        // meets end of file at once instead of waiting on a terminal.
        std::ofstream(Path(".in"), std::ios::binary) << input;
        // The cd lets the words name files relative to the scratch folder, as the messages
        // expected below do, and && keeps the tool from running elsewhere when the cd fails.
        std::string line = "cd '" + folder_.Folder().string() + "' && '" T6CTL_PATH "'";
        // Single quotes keep blanks, brackets and an empty word intact on their way through the
        // shell. A word must not hold a single quote itself, since that would end the quoting.
        for (const auto& word : words) line += " '" + word + "'";
        line += " <'" + Path(".in") + "' >'" + Path(".out") + "' 2>'" + Path(".err") + "'";
        // std::system gives a wait status rather than an exit status: on Linux an exit with 2
        // comes back as 512. The macros below unpack it, and -1, returned when no shell could be
        // started, fails WIFEXITED.
        const int raw = std::system(line.c_str());
        ToolResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadText(Path(".out"));
        result.err = ReadText(Path(".err"));
        // The three redirection files go away after their contents are read, so FolderEntries()
        // shows only what the test and the tool created.
        std::filesystem::remove(Path(".in"));
        std::filesystem::remove(Path(".out"));
        std::filesystem::remove(Path(".err"));
        return result;
    }

    // A single preset file of the defaults with one change made by `edit`.
    template <typename Edit>
    void WriteDefaultsWith(const std::string& name, Edit edit) const {
        // The model is shared by the whole test process, so it is reset and loaded afresh;
        // otherwise changes left by earlier code could get into the file.
        ResetModelForTest();
        LoadDefaults();
        PresetRecords records{TheModel().system, TheModel().image};
        // The edit runs before serialising, so the file is one SerialisePreset itself produced,
        // differing from the defaults only by the edit.
        edit(records);
        const auto bytes = SerialisePreset(records);
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::vector<std::string> FolderEntries() const { return folder_.Entries(); }

    test::ScratchFolder folder_{"t6ctl"};
};

// The last byte is the sum of those after FF 55: 03 + 00 + 0C + 01 = 10 in hex. The longer frames
// expected below add up the same way, which helps when one has to be changed.
constexpr const char* kFirstMeterPoll = "FF 55 03 00 0C 01 10\n";  // command 12, index outputMode 1

// Asking for help is a success: the text goes to stdout with status 0 and stderr stays empty, the
// reverse of a usage error. Three fragments stand as samples, two of commands and one of the
// global option.
TEST_F(T6ctl, HelpListsEveryCommandWithItsUsage) {
    const auto result = Run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.err.empty());
    for (const char* usage : {"defaults OUT.dia", "frames TARGET.dia UNIT.dia", "--port PATH"}) {
        EXPECT_NE(result.out.find(usage), std::string::npos) << usage;
    }
}

// A usage error has status 2, nothing on stdout and exactly one line on stderr, and it leaves the
// folder as it was.
TEST_F(T6ctl, UsageErrorsExitTwoWithOneUsageLine) {
    // A readable preset lets the curve and diff cases fail because of their words and not because
    // of the file.
    WriteDefaultsWith("good.dia", [](PresetRecords&) {});
    struct Case {
        std::vector<std::string> words;
        std::string lineShown;  // the whole line when it ends in '\n', else its start
    };
    // The refused values sit just past a limit where there is one: equaliser 18 after 17, section
    // 17 after 16, volume 101 after 100, mode 22 after 21. 241ms lies inside 0..500 and is refused
    // only because it is odd while the steps are 2 ms.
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
        {{"curve", "good.dia", "18"},
         "usage: t6ctl curve FILE.dia EQ [--section N] [--csv]  (EQ is a number 0..17 or a name t6ctl --help lists)\n"},
        {{"curve", "good.dia", "0", "--section", "17"},
         "usage: t6ctl curve FILE.dia EQ [--section N] [--csv]  (equaliser 0 has sections 0..16)\n"},
        {{"curve", "good.dia", "0", "--part", "1"},
         "usage: t6ctl curve FILE.dia EQ [--section N] [--csv]  (unknown option --part)\n"},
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
        {{"diff", "good.dia"}, "usage: t6ctl diff [--codes] A.dia|unit B.dia|unit\n"},
        {{"diff", "--code", "good.dia", "good.dia"},
         "usage: t6ctl diff [--codes] A.dia|unit B.dia|unit  (unknown option --code)\n"},
        {{"apply", "a", "b"}, "usage: t6ctl apply [--shown] [--show-missing] [FILE|-]\n"},
        {{"apply", "--shwon"}, "usage: t6ctl apply [--shown] [--show-missing] [FILE|-]  (unknown option --shwon)\n"},
        {{"recall", "22"}, "usage: t6ctl recall N  (the mode is a number 1..21)\n"},
        {{"meters", "--count", "0"}, "usage: t6ctl meters [--count N]  (--count takes a whole number 1..100000)\n"},
    };
    for (const auto& c : cases) {
        // Names the words of the failing case in the output, as the expectations below are shared
        // by all cases.
        SCOPED_TRACE(testing::PrintToString(c.words));
        const auto result = Run(c.words);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.empty());
        // A newline at the end asks for an exact match. Without one, rfind at position 0 can match
        // only at the start, which makes it a starts-with test; the long top-level usage and the
        // list of close names are checked that way.
        if (c.lineShown.ends_with('\n'))
            EXPECT_EQ(result.err, c.lineShown);
        else
            EXPECT_EQ(result.err.rfind(c.lineShown, 0), 0u) << result.err;
        // For the cases that match only the start this is what rules out further lines; an exact
        // match has settled it already.
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
    }
    // Refused commands must not write either: "defaults a.dia b.dia" may not leave an a.dia
    // behind.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"good.dia"});
}

TEST_F(T6ctl, DefaultsWritesTheFactoryDefaultsAsOnePresetFile) {
    // Takes both spellings of the port option, and repeated, ahead of the command. The output is
    // named "out", and the next check expects the extension to have been added.
    const auto result = Run({"--port", "/dev/null", "--port=/dev/zero", "defaults", "out"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.dia"});

    // The expected bytes are built in this process from a freshly reset model, so a change to the
    // factory defaults needs no new reference file here.
    ResetModelForTest();
    LoadDefaults();
    const auto expected = SerialisePreset({TheModel().system, TheModel().image});
    const std::string written = ReadText(Path("out.dia"));
    // Has to be an ASSERT ahead of the comparison: std::equal with three iterators reads as many
    // characters from the file's text as the expected bytes number, and a shorter text would be
    // read past its end.
    ASSERT_EQ(written.size(), 2778u);
    // char may be signed, so a byte FF could read as -1 and differ from 255; the cast compares
    // both sides as unsigned bytes.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin(),
                           [](std::uint8_t a, char b) { return a == std::uint8_t(b); }));
}

// The words are valid and the write is what fails, so the status is 1 and not the 2 of a usage
// error. The missing folder must not be created on the way.
TEST_F(T6ctl, DefaultsIntoAMissingFolderFailsWithTheWriteErrorAndCreatesNothing) {
    const auto result = Run({"defaults", "missing/out.dia"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("MusicFile Write Error"), std::string::npos) << result.err;
    EXPECT_EQ(LineCount(result.err), 1);
    EXPECT_TRUE(FolderEntries().empty());
}

// The first file is the wanted state and the second what the unit holds; the output is the frames
// that turn one into the other, ending with the first meter poll.
TEST_F(T6ctl, FramesPrintsTheChangesUpToTheFirstMeterPoll) {
    WriteDefaultsWith("defaults.dia", [](PresetRecords&) {});
    WriteDefaultsWith("repeat5.dia", [](PresetRecords& r) { r.image.echoA.repeat = 5; });
    // Two fields differ from the defaults, but the output expected for this file has a single
    // frame ahead of the poll.
    WriteDefaultsWith("linked.dia", [](PresetRecords& r) {
        r.image.micLink = 1;      // sent as a flag; the link itself is not applied
        r.image.imageSum = 0x77;  // never compared
    });
    struct Case {
        const char* target;
        const char* unit;
        std::string frames;
    };
    // Swapping the files shows which side supplies the value: repeat5.dia over the defaults sends
    // 05, the defaults over repeat5.dia send 00, and the last byte moves from 0B to 06 with it.
    // Equal files leave the poll alone.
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
        // The whole output is compared, so an extra frame, another order or anything after the
        // first poll fails the case.
        EXPECT_EQ(result.out, c.frames);
        EXPECT_TRUE(result.err.empty());
    }
}

// Every file command names an unreadable file the same way: "t6ctl: PATH: text".
TEST_F(T6ctl, AnUnreadableFileGivesTheReadErrorAndNothingElse) {
    WriteDefaultsWith("good.dia", [](PresetRecords&) {});
    // One byte less than a preset file, the nearest length that is too short. The zeros do not
    // matter, as the expected message speaks of the size alone.
    std::ofstream(Path("short.dia"), std::ios::binary) << std::string(2777, '\0');
    // A folder with the preset extension, so its name gives no hint that it cannot be read as a
    // file.
    std::filesystem::create_directory(Path("folder.dia"));
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    // The bad file stands first in some cases and second in others, next to a good one, so the
    // message has to pick out the right path.
    const Case cases[] = {
        {{"frames", "missing.dia", "good.dia"}, "t6ctl: missing.dia: File read Error: no such file\n"},
        {{"frames", "good.dia", "missing.dia"}, "t6ctl: missing.dia: File read Error: no such file\n"},
        {{"frames", "short.dia", "good.dia"},
         "t6ctl: short.dia: MusicFile read Error: 2777 bytes; a preset file has 2778\n"},
        {{"frames", "good.dia", "short.dia"},
         "t6ctl: short.dia: MusicFile read Error: 2777 bytes; a preset file has 2778\n"},
        {{"frames", "folder.dia", "good.dia"}, "t6ctl: folder.dia: File read Error: a folder, not a file\n"},
        {{"curve", "missing.dia", "0"}, "t6ctl: missing.dia: File read Error: no such file\n"},
        {{"curve", "short.dia", "3"}, "t6ctl: short.dia: MusicFile read Error: 2777 bytes; a preset file has 2778\n"},
        {{"curve", "folder.dia", "3", "--section", "1"}, "t6ctl: folder.dia: File read Error: a folder, not a file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const auto result = Run(c.words);
        // Unreadable files give 1 here, apart from the 2 of a usage error. diff differs: there 1
        // already means that the files are not the same, so the same failure gives 2.
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(result.err, c.message);
    }
}

// diff compares preset files field by field; its exit status is diff's.
TEST_F(T6ctl, DiffListsTheDifferingSettingsByName) {
    WriteDefaultsWith("a.dia", [](PresetRecords&) {});
    WriteDefaultsWith("delay.dia", [](PresetRecords& r) {
        // The delay is stored in tenths of a millisecond: 2400 is shown as 240 ms.
        r.image.echoA.delay.set(2400);
        r.image.imageSum = 0x11;  // a checksum, not a setting
    });
    WriteDefaultsWith("linked.dia", [](PresetRecords& r) { r.image.musicLink = 1; });
    // Has the link on, just as linked.dia does, so against that file only the gain differs and one
    // line is expected. Against a.dia, where the link is off, both channels and the link itself
    // are listed.
    WriteDefaultsWith("linked-gain.dia", [](PresetRecords& r) {
        r.image.musicLink = 1;
        r.image.musicLeft.bands[2].gainCode = 100;
        r.image.musicRight.bands[2].gainCode = 100;
    });
    WriteDefaultsWith("named.dia", [](PresetRecords& r) {
        // Only five characters are written; the rest of the name keeps its default, which diff
        // shows as an empty name.
        std::copy_n("Stage", 5, r.image.presetName.begin());
        r.image.outputSets[0].channels[3].bands[9].qIndex = 100;
        r.image.outputSets[0].channels[3].limiter.threshold = 0;
        r.system.inputSelect = 5;
        // One byte that is shown in two parts: 0x81 reads "1 H", and a change to it takes one
        // line.
        r.system.sensitivityAndKey = 0x81;
    });
    WriteDefaultsWith("odd.dia", [](PresetRecords& r) {
        // 499 ms lies between the steps 498 and 500.
        r.image.echoA.delay.set(4990);  // between two slider steps
        r.image.echoA.volume = 101;     // beyond the slider
    });
    // This is 498 ms, a proper step. Shown as on a page it would look the same as the 4990 of
    // odd.dia, so the expected line gives both codes instead.
    WriteDefaultsWith("odd2.dia", [](PresetRecords& r) { r.image.echoA.delay.set(4980); });
    WriteDefaultsWith("every.dia", [](PresetRecords& r) {
        // Adding one changes every byte whatever it held, as 255 wraps to 0, so no field can keep
        // its default by chance.
        for (std::uint8_t& byte : Bytes(r.image)) byte = std::uint8_t(byte + 1);
        for (std::uint8_t& byte : Bytes(r.system)) byte = std::uint8_t(byte + 1);
    });
    std::ofstream(Path("short.dia"), std::ios::binary) << std::string(100, '\0');
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string out;
        std::string err;
    };
    // The statuses are those of diff: 0 for the same, 1 for different, 2 for trouble. bank.dat is
    // never created here, so it has to be refused by its name before any attempt to read it.
    const Case cases[] = {
        {{"diff", "a.dia", "a.dia"}, 0, "", ""},
        {{"diff", "a.dia", "delay.dia"}, 1, "echoA.delay: 0 ms \u2192 240 ms\n", ""},
        {{"diff", "delay.dia", "a.dia"}, 1, "echoA.delay: 240 ms \u2192 0 ms\n", ""},
        {{"diff", "--codes", "a.dia", "delay.dia"}, 1, "echoA.delay: 0 \u2192 2400\n", ""},
        // Both sides linked: the right channel follows the left, one line.
        {{"diff", "linked.dia", "linked-gain.dia"}, 1, "musicLeft.bands[2].gainCode: 0.0 dB \u2192 -4.0 dB\n", ""},
        {{"diff", "a.dia", "linked-gain.dia"},
         1,
         "musicLeft.bands[2].gainCode: 0.0 dB \u2192 -4.0 dB\nmusicRight.bands[2].gainCode: 0.0 dB \u2192 -4.0 dB\n"
         "musicLink: off \u2192 on\n",
         ""},
        {{"diff", "a.dia", "named.dia"},
         1,
         "presetName: \"\" \u2192 \"Stage\"\n"
         "outputSets[0].channels[3].bands[9].qIndex: 0.710 \u2192 128.000\n"
         "system.inputSelect: Auto \u2192 HDMI1\n"
         "system.sensitivityAndKey: 7 L \u2192 1 H\n",
         ""},
        // Codes a page shows alike, or cannot show, are told by their codes.
        {{"diff", "odd2.dia", "odd.dia"},
         1,
         "echoA.volume: 0 % \u2192 code 101\necho"
         "A.delay: 4980 \u2192 4990\n",
         ""},
        {{"diff", "a.dia", "missing.dia"}, 2, "", "t6ctl: missing.dia: File read Error: no such file\n"},
        {{"diff", "short.dia", "a.dia"},
         2,
         "",
         "t6ctl: short.dia: MusicFile read Error: 100 bytes; a preset file has 2778\n"},
        {{"diff", "a.dia", "bank.dat"}, 2, "", "t6ctl: bank.dat: a bank file; diff compares single presets\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const auto result = Run(c.words);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // Every field changed: one line per setting, passwords and the checksum left out.
    const auto every = Run({"diff", "a.dia", "every.dia"});
    EXPECT_EQ(every.status, 1);
    // Comes to 2214. The 20 single characters of the name give way to one line for the name as a
    // whole. Adding or removing a field changes the 2234.
    EXPECT_EQ(LineCount(every.out), 2234 - 20 + 1 - 1)
        << "the fields list less the name's characters, plus the name, less imageSum";
    EXPECT_EQ(every.out.find("Password"), std::string::npos);
    EXPECT_EQ(every.out.find("imageSum"), std::string::npos);
}

// A script is checked whole before t6ctl even looks for the unit: every bad
// line is named with its number and reason, and nothing is opened.
TEST_F(T6ctl, ApplyRefusesABadScriptLineByLine) {
    std::string longScript;
    for (int i = 1; i < 10000; ++i) longScript += "echoA.volume " + std::to_string(i % 101) + "\n";
    longScript += "echoA.volume 101\n";
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::string script;
        std::string err;
    };
    // Blank lines and comments count towards the line number, so "# levels", an empty line and a
    // bad setting give 3. Valid lines get no message, CRLF ends are accepted, and input is called
    // stdin both without a file name and with "-".
    const Case cases[] = {
        {"unknown field",
         {"apply"},
         "echoA.volume 5\nechoA.volum 5\n",
         "t6ctl: stdin:2: no field \"echoA.volum\"; close names: echoA.volume echoB.volume echoA.delay; t6ctl fields "
         "lists them all\n"},
        {"out of range",
         {"apply", "-"},
         "# levels\n\nechoA.volume 101\n",
         "t6ctl: stdin:3: echoA.volume takes a whole number 0..100\n"},
        {"out of range, shown",
         {"apply", "--shown"},
         "echoA.delay 250ms\r\necho"
         "A.delay 502ms\r\n",
         "t6ctl: stdin:2: echoA.delay takes 0..500ms in steps of 2\n"},
        {"password field",
         {"apply"},
         "system.systemPassword[0] 49\n",
         "t6ctl: stdin:1: system.systemPassword[0] is a password; t6ctl passwd changes passwords\n"},
        {"never sent",
         {"apply"},
         "musicRight.noiseGate.attack 3\n",
         "t6ctl: stdin:1: musicRight.noiseGate.attack is not one of the settings the unit is sent\n"},
        {"no value", {"apply"}, "echoA.volume   # to be decided\n", "t6ctl: stdin:1: no value for echoA.volume\n"},
        {"every bad line",
         {"apply", "script.txt"},
         "echoA.volume x\nechoA.volume 7\nmicLeft.level 41\n",
         "t6ctl: script.txt:1: echoA.volume takes a whole number 0..100\n"
         "t6ctl: script.txt:3: micLeft.level takes a whole number 0..40\n"},
        {"10 000 lines", {"apply"}, longScript, "t6ctl: stdin:10000: echoA.volume takes a whole number 0..100\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text goes into the file and onto standard input, so one loop serves both kinds
        // of case; the name at the start of each message tells which one was read.
        std::ofstream(Path("script.txt"), std::ios::binary) << c.script;
        // A port that does not exist: trying to open it could not succeed, and any word about it
        // would break the exact match on stderr. It comes first because global options go before
        // the command.
        std::vector<std::string> words = {"--port", "/nonexistent/port"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const auto result = Run(words, c.script);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(result.err, c.err);
    }
    // A script that cannot be read is a failure at run time, hence status 1, while a bad line
    // inside a script gives 2.
    const auto missing = Run({"apply", "missing.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "t6ctl: missing.txt: cannot be read\n");
}

// The new password is checked before the tool looks for the unit.
TEST_F(T6ctl, PasswdRefusesAMalformedNewPassword) {
    struct Case {
        std::string kind, input, err;
    };
    // The input holds the old password, the new one and, in the last case, its repetition. 12345
    // is one digit short for the system and one too many for the panel; 12345a has the right
    // length but not only digits. A malformed password is refused although no repetition follows.
    const Case cases[] = {
        {"system", "000000\n12345\n", "t6ctl: the new system password is 6 digits\n"},
        {"system", "000000\n12345a\n", "t6ctl: the new system password is 6 digits\n"},
        {"panel", "0000\n12345\n", "t6ctl: the new panel password is 4 digits\n"},
        {"panel", "0000\n1234\n1243\n", "t6ctl: the new passwords differ\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.input);
        const auto result = Run({"--port", "/nonexistent/port", "passwd", c.kind}, c.input);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.err);
        // 1234 is part of the new password in every case, so this one search covers them all.
        EXPECT_EQ(result.err.find("1234"), std::string::npos) << "no password is ever printed";
    }
    // The input ends after the old password, which must give a message of its own rather than
    // count as an empty new password.
    const auto silent = Run({"--port", "/nonexistent/port", "passwd", "system"}, "000000\n");
    EXPECT_EQ(silent.status, 2);
    EXPECT_EQ(silent.err, "t6ctl: the old and the new password are needed, one on each line\n");
}

}  // namespace
}  // namespace t6
