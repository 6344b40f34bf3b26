// SPDX-License-Identifier: GPL-3.0-or-later
// Filter texts as files arrive: marks, line ends, encodings, empty, binary
// and huge ones; and t6ctl import-eq / export-eq / curve --csv on them: a
// clear error or a report, never a crash, nothing written on failure.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/eq_fit.h"
#include "exchange/eq_import.h"
#include "exchange/eq_text.h"
#include "exchange/text_format.h"
#include "model/codes.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "support/scratch_folder.h"

namespace t6::exchange {
namespace {

// The vector takes its length from the string, so zero bytes inside it are kept and bytes above
// 0x7F hold their bit pattern. A text with an inner zero must therefore arrive as a std::string
// built with an explicit length, as the "nul" case does.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Several tests lean on these figures: the three frequencies and the preamp in the parser test,
// and "3 filter(s) applied" in the tool tests. The final line end matters too, because the
// no_last_line_end case works by cutting off the last character.
constexpr const char* kAutoEqResult =
    "Preamp: -6.3 dB\n"
    "Filter 1: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.70\n"
    "Filter 2: ON PK Fc 1250 Hz Gain -3.5 dB Q 1.41\n"
    "Filter 3: ON HSC Fc 10000 Hz Gain -2.8 dB Q 0.70\n";

// Keeps the order of the parsed filters, so comparing against one vector checks their count, order
// and frequencies at once. The comparison is exact, which holds because 105, 1250 and 10000 have
// exact double values.
std::vector<double> Frequencies(const ParseResult& result) {
    std::vector<double> hz;
    for (const TextFilter& f : result.text.filters) hz.push_back(f.hz);
    return hz;
}

TEST(ParseEqBytes, MarksLineEndsAndEncodingsReadAlike) {
    const std::string plain = kAutoEqResult;
    std::string crlf, cr;
    // Derives both variants from the same text so that only the line ends differ. The four lines
    // make crlf four characters longer than plain, while cr keeps its length.
    for (const char ch : plain) {
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        cr += ch == '\n' ? '\r' : ch;
    }
    // The byte order marks come first: FF FE announces the low byte first, FE FF the high byte
    // first. Both are filled from the CRLF variant, so decoding and line end handling are tested
    // together.
    std::vector<std::uint8_t> utf16le = {0xFF, 0xFE}, utf16be = {0xFE, 0xFF};
    for (const char ch : crlf) {
        // Pairing each character with a zero byte is valid UTF-16 only for ASCII, so the sample
        // text has to stay within ASCII.
        utf16le.insert(utf16le.end(), {std::uint8_t(ch), 0});
        utf16be.insert(utf16be.end(), {0, std::uint8_t(ch)});
    }
    const std::vector<double> expected = {105, 1250, 10000};
    for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::vector<std::uint8_t>>>{
             {"plain", Bytes(plain)},
             {"bom", Bytes("\xEF\xBB\xBF" + plain)},
             {"crlf", Bytes(crlf)},
             {"bom_crlf", Bytes("\xEF\xBB\xBF" + crlf)},
             {"cr", Bytes(cr)},
             {"no_last_line_end", Bytes(plain.substr(0, plain.size() - 1))},
             {"utf16le", utf16le},
             {"utf16be", utf16be}}) {
        const ParseResult result = ParseEqBytes(bytes);
        // Stops the test at the first variant that is refused, since its filters and preamp would
        // say nothing more.
        ASSERT_TRUE(result.ok) << name << ": " << result.error;
        EXPECT_EQ(Frequencies(result), expected) << name;
        // A lost preamp turns into 0 and fails against -6.3 with the variant's name, instead of
        // reading an empty optional.
        EXPECT_DOUBLE_EQ(result.text.preampDb.value_or(0), -6.3) << name;
    }
}

TEST(ParseEqBytes, RefusesBinaryAndHugeInputWithAReason) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;  // empty: readable
    };
    // Blanks are ordinary text, so the size is the only ground for refusing these 10 MiB.
    std::vector<std::uint8_t> huge(10 * 1024 * 1024, ' ');
    // Exactly the limit must still be read: the bound is inclusive.
    std::vector<std::uint8_t> atTheLimit(kMostTextBytes, '\n');
    // "Filter: ON PK" has 13 characters, so the zero byte that follows sits at offset 13, and the
    // length of 14 keeps it in the string. The odd_utf16 case ends in half a code unit, which must
    // not make the text unreadable.
    const Case cases[] = {
        {"empty", {}, ""},
        {"only_a_mark", Bytes("\xEF\xBB\xBF"), ""},
        {"nul", Bytes(std::string("Filter: ON PK\0", 14)), "byte 0x00 at offset 13"},
        {"elf", {0x7F, 'E', 'L', 'F', 2, 1, 1, 0}, "not a text"},
        {"escape", Bytes("Filter: ON PK \x1B[2J"), "byte 0x1B"},
        {"ten_megabytes", huge, "larger than 1024 KiB"},
        {"at_the_limit", atTheLimit, ""},
        {"odd_utf16", {0xFF, 0xFE, 'F', 0, 'i'}, ""},
    };
    for (const Case& c : cases) {
        const ParseResult result = ParseEqBytes(c.bytes);
        // An empty expected error stands for success, so a single field drives both checks.
        EXPECT_EQ(result.ok, *c.error == 0) << c.name << ": " << result.error;
        // Searching for an empty string succeeds at position 0, so for readable inputs this line
        // checks nothing and the check of ok above carries the case.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.name << ": " << result.error;
        // None of the readable inputs holds a whole filter line. For the parser an empty text is a
        // success without filters; it is import-eq that turns it into status 1, as the empty.txt
        // case in the tool test shows.
        if (result.ok) {
            EXPECT_TRUE(result.text.filters.empty()) << c.name;
        }
    }
}

#ifdef T6CTL_PATH

// The status starts at -1, a value no case expects, so a run that yields no exit code cannot pass
// for one of the tool's own results 0, 1 and 2.
struct ToolResult {
    int status = -1;
    std::string out, err;
};

// Binary mode brings line ends and zero bytes back as stored, which lets a test compare two preset
// files through this function. A file that cannot be opened yields an empty string, not a failure.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// GoogleTest builds a new fixture object for each test, so each one gets its own scratch folder
// with a fresh in.dia in it. The tests run the real program there through Run and then judge its
// exit code, its two output streams and the files it left.
class EqTool : public ::testing::Test {
protected:
    // The order counts: the defaults must be in the model before they are copied to records_, and
    // the copy must exist before it is written. Afterwards in.dia and records_ describe the same
    // preset, which the "nothing else changed" comparisons depend on.
    void SetUp() override {
        ResetModelForTest();
        LoadDefaults();
        records_ = {TheModel().system, TheModel().image};
        WritePreset("in.dia", records_);
    }

    std::string Path(const std::string& name) const { return folder_.Path(name).string(); }

    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // a later Run starts the tool. An existing file of that name is replaced, and binary mode
    // leaves "\r\n" as it is.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    void WritePreset(const std::string& name, const PresetRecords& records) const {
        const auto bytes = SerialisePreset(records);
        Write(name, std::string(bytes.begin(), bytes.end()));
    }

    // Runs t6ctl in the scratch folder; `input` goes to its standard input.
    ToolResult Run(const std::vector<std::string>& words, const std::string& input = "") const {
        // Written even when empty, so the redirection in the command has a file to open and a tool
        // that reads its input meets the end at once instead of waiting on the terminal.
        Write(".in", input);
        // Single quotes make the shell take the folder and each word literally, blanks included,
        // so the words themselves must not contain a single quote. With "&&" the tool does not
        // start if the folder cannot be entered.
        std::string line = "cd '" + folder_.Folder().string() + "' && '" T6CTL_PATH "'";
        for (const auto& word : words) line += " '" + word + "'";
        line += " <.in >.out 2>.err";
        const int raw = std::system(line.c_str());
        ToolResult result;
        // std::system returns a wait status, not the exit code, so the code has to be taken out of
        // it. When a signal kills the tool, a shell commonly reports 128 plus the signal number,
        // which matches none of the expected values either.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadText(Path(".out"));
        result.err = ReadText(Path(".err"));
        // Only the three redirection files are cleared here. Whatever the tool wrote, such as
        // out.dia, stays for the test to inspect and remove.
        for (const char* scratch : {".in", ".out", ".err"}) std::filesystem::remove(Path(scratch));
        return result;
    }

    // What SetUp wrote to in.dia. A test that changes it must write it to a file again before the
    // tool can see the change.
    PresetRecords records_;
    test::ScratchFolder folder_{"t6-eq"};
};

TEST_F(EqTool, ExitCodesSayWhatHappenedAndNothingIsWrittenOnFailure) {
    Write("good.txt", kAutoEqResult);
    Write("empty.txt", "");
    // The literal is split after \x7F because a hex escape takes in as many hex digits as follow,
    // and the E of ELF is one. The explicit length of 8 keeps the zero byte at the end.
    Write("binary.txt", std::string("\x7F"
                                    "ELF\x02\x01\x01\x00",
                                    8));
    Write("huge.txt", std::string(10 * 1024 * 1024, '#'));
    // Both lines can be read but neither can be applied: one is switched off, the other is of kind
    // AP. The import ends with status 1 and still explains the lines on standard output.
    Write("nothing.txt", "Filter: OFF PK Fc 100 Hz Gain 1 dB Q 1\nFilter: ON AP Fc 100 Hz\n");
    // With three decimals the point in 1250.000 could also separate thousands. The import
    // succeeds, but its output has to mention 1250000 Hz, the value under that other reading.
    Write("three.txt", "Filter 1: ON PK Fc 1250.000 Hz Gain -3.000 dB Q 2.500\n");
    Write("shelf.txt", "Filter 1: ON LS Fc 100 Hz Gain 6.0 dB Q 0.70\n");
    Write("marked.txt", std::string("\xEF\xBB\xBF") + "Filter 1: ON PK Fc 1000 Hz Gain -3 dB Q 1\r\n");
    struct Case {
        std::vector<std::string> args;
        // Across the cases 0 means done, 1 that a file or its content could not be used, and 2
        // that the request itself was wrong, for instance an unknown equaliser, an unknown option
        // or options that do not go together.
        int status;
        const char* err;  // part of stderr
        const char* out;  // part of stdout
    };
    const Case cases[] = {
        {{"import-eq", "good.txt", "musicL", "--preset", "in.dia", "--out", "out.dia"}, 0, "", "3 filter(s) applied"},
        {{"import-eq", "three.txt", "0", "--preset", "in.dia", "--out", "out.dia"},
         0,
         "",
         "read in thousands: 1250000 Hz"},
        {{"import-eq", "marked.txt", "echoA", "--preset", "in.dia", "--out", "out.dia"}, 0, "", "band 1: P 1000 Hz"},
        {{"import-eq", "-", "deqR", "--preset", "in.dia", "--out", "out.dia"}, 0, "", "3 filter(s) applied"},
        {{"import-eq", "good.txt", "0", "--preset", "in.dia", "--dry-run"}, 0, "", "3 filter(s) applied"},
        {{"import-eq", "shelf.txt", "0", "--preset", "in.dia", "--dry-run", "--shelves", "centre"},
         0,
         "",
         "read as the centre frequency"},
        {{"import-eq", "shelf.txt", "0", "--preset", "in.dia", "--dry-run"}, 0, "", "read as the corner frequency"},
        {{"import-eq", "empty.txt", "0", "--preset", "in.dia", "--out", "out.dia"}, 1, "no \"Filter:\" line", ""},
        {{"import-eq", "binary.txt", "0", "--preset", "in.dia", "--out", "out.dia"}, 1, "binary.txt: not a text", ""},
        {{"import-eq", "huge.txt", "0", "--preset", "in.dia", "--out", "out.dia"}, 1, "larger than", ""},
        {{"import-eq", "nothing.txt", "0", "--preset", "in.dia", "--out", "out.dia"},
         1,
         "no filter this equaliser can take",
         "switched OFF"},
        {{"import-eq", "missing.txt", "0", "--preset", "in.dia", "--out", "out.dia"},
         1,
         "missing.txt: cannot be opened",
         ""},
        {{"import-eq", "good.txt", "0", "--preset", "missing.dia", "--out", "out.dia"}, 1, "missing.dia", ""},
        {{"import-eq", "good.txt", "18", "--preset", "in.dia", "--out", "out.dia"}, 2, "no equaliser \"18\"", ""},
        {{"import-eq", "good.txt", "musicC", "--preset", "in.dia", "--out", "out.dia"}, 2, "no equaliser", ""},
        {{"import-eq", "good.txt", "0", "--preset", "in.dia"}, 2, "--preset needs --out", ""},
        {{"import-eq", "good.txt", "0", "--out", "out.dia"}, 2, "--out goes with --preset", ""},
        {{"import-eq", "good.txt", "0", "--shelves", "middle"}, 2, "--shelves takes centre or corner", ""},
        {{"import-eq", "good.txt"}, 2, "usage: t6ctl import-eq", ""},
        {{"import-eq", "good.txt", "0", "--bogus"}, 2, "unknown option --bogus", ""},
        {{"export-eq", "19"}, 2, "no equaliser", ""},
        {{"curve", "in.dia", "sub", "--bogus"}, 2, "unknown option", ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        // The word "-" in place of a file name makes the tool read the text from standard input.
        // The size check keeps the index valid for a command of one word.
        const bool fromStdin = c.args.size() > 1 && c.args[1] == "-";
        const ToolResult r = Run(c.args, fromStdin ? kAutoEqResult : "");
        EXPECT_EQ(r.status, c.status) << joined << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << joined << "\n" << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << joined << "\n" << r.out;
        // A successful case writes out.dia only in its full form of seven words: command, text,
        // equaliser, --preset, in.dia, --out, out.dia. The dry runs have six or eight words, so
        // the count tells them apart; a new successful case with another number of words would
        // need a different test here.
        EXPECT_EQ(std::filesystem::exists(Path("out.dia")), c.status == 0 && c.args.size() == 7) << joined;
        // Without this, a file written by one case would still be there for the next and make a
        // correct refusal look like a write.
        std::filesystem::remove(Path("out.dia"));
    }
}

TEST_F(EqTool, ImportWritesOnlyTheEqualiserAndExportReadsBackByteForByte) {
    Write("good.txt", kAutoEqResult);
    ASSERT_EQ(Run({"import-eq", "good.txt", "mainR", "--preset", "in.dia", "--out", "a.dia"}).status, 0);
    PresetRecords imported;
    ASSERT_EQ(ReadPresetFile(Path("a.dia"), imported), PresetError::None);
    const OutputChannel& mainR = imported.image.outputSets[0].channels[kMainR];
    // The filters fill the bands in the order of the text: the low shelf of 105 Hz comes first,
    // then the 1250 Hz peak, which lands on frequency code 216.
    EXPECT_EQ(mainR.bands[0].kind, kEqLowShelf);
    EXPECT_EQ(mainR.bands[1].freqCode.get(), 216);
    // Outside the equaliser's bands nothing changed.
    PresetRecords expected = records_;
    // Puts the imported bands into the original records. The two presets then serialise alike only
    // if the import left everything outside these bands as it was.
    expected.image.outputSets[0].channels[kMainR].bands = mainR.bands;
    EXPECT_EQ(SerialisePreset(expected), SerialisePreset(imported));

    const ToolResult exported = Run({"export-eq", "mainR", "--preset", "a.dia"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The imported text said -6.3 dB, so the exported preamp is not simply that line handed back.
    EXPECT_TRUE(exported.out.starts_with("Preamp: -5.6 dB\n")) << exported.out;
    Write("back.txt", exported.out);
    // Names the same equaliser by its number and starts from a.dia, so b.dia equals it only if the
    // exported text leads back to the very same codes.
    ASSERT_EQ(Run({"import-eq", "back.txt", "9", "--preset", "a.dia", "--out", "b.dia"}).status, 0);
    EXPECT_EQ(ReadText(Path("a.dia")), ReadText(Path("b.dia")));
}

TEST_F(EqTool, AFilterLineThatCannotBeReadRefusesTheImportUnlessSkipped) {
    Write("part.txt", "Filter 1: ON PK Fc 1000 Hz Gain 6 dB Q 1\nFilter 2: ON PK Fc 1x Hz Gain -9 dB Q 1\n");
    // Both runs share these words, so the added option alone accounts for the different outcome.
    const std::vector<std::string> words = {"import-eq", "part.txt", "musicL", "--preset",
                                            "in.dia",    "--out",    "out.dia"};
    const ToolResult refused = Run(words);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("part.txt: line(s) 2 hold a filter that cannot be read; nothing written"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.out.find("unreadable: Fc \"1x\" is not a number"), std::string::npos) << refused.out;
    // A refused import must not talk of bands set to bypass, since it sets none.
    EXPECT_EQ(refused.out.find("bypass"), std::string::npos) << refused.out;
    EXPECT_FALSE(std::filesystem::exists(Path("out.dia")));

    std::vector<std::string> skipping = words;
    skipping.push_back("--skip-unreadable");
    const ToolResult skipped = Run(skipping);
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    // One filter fills band 1, and the other 14 of this equaliser's 15 bands are bypassed. The
    // skipped line must be named by its number, so that a partial import cannot be mistaken for a
    // full one.
    for (const char* part : {"1 filter(s) applied, 1 line(s) skipped; bands 2..15 set to bypass",
                             "1 line(s) cannot be read: 2", "leaves out line(s) 2, which cannot be read"})
        EXPECT_NE(skipped.out.find(part), std::string::npos) << part << "\n" << skipped.out;
    EXPECT_TRUE(std::filesystem::exists(Path("out.dia")));
}

TEST_F(EqTool, ARightEqualiserFollowingItsLinkedLeftIsRefused) {
    // Only linked.dia gets the link; in.dia keeps the default. The text is a good one, so the
    // refusal can come only from the link, and it counts as a wrong request with status 2.
    records_.image.musicLink = 1;
    WritePreset("linked.dia", records_);
    Write("good.txt", kAutoEqResult);
    const ToolResult r = Run({"import-eq", "good.txt", "musicR", "--preset", "linked.dia", "--out", "out.dia"});
    EXPECT_EQ(r.status, 2) << "the request is wrong";
    EXPECT_NE(r.err.find("musicR follows musicL while their link is set"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.dia")));
}

// A measurement a correction should flatten: the inverse of a low shelf
// and a peak of the unit's own, written as a measurement tool exports it.
std::string Measurement() {
    // Starts from a real equaliser of the model, which SetUp has just filled with defaults, and
    // then overwrites its first two bands. The result is dereferenced unchecked, so the number
    // must name an existing equaliser.
    EqualiserRecords known = *ReadEqualiser(TheModel().image, 0);
    known.bands[0] = {};
    known.bands[0].kind = kEqLowShelf;
    known.bands[0].freqCode.set(std::uint16_t(NearestEqFreqCode(120)));
    known.bands[0].qIndex = std::uint8_t(kQIndexDefault);
    known.bands[0].gainCode = std::uint8_t(GainCodeOfDb(4.0));
    // Copying band 0 hands its Q on to the peak; kind, frequency and gain are then replaced.
    known.bands[1] = known.bands[0];
    known.bands[1].kind = kEqPeaking;
    known.bands[1].freqCode.set(std::uint16_t(kFreqCode1kHz));
    known.bands[1].gainCode = std::uint8_t(GainCodeOfDb(-5.0));
    const DbCurve db = EqualiserCurve(known);
    // A comment line and a column header come before the data, and each row has a third column, so
    // the fit cases also exercise how the reader skips what is not a level.
    std::string text = "* exported\nFreq(Hz) SPL(dB) Phase(degrees)\n";
    // Subtracting the curve gives the inverse: where the bands would raise by 4 dB the measurement
    // shows 76 dB, and where they would cut by 5 dB it shows 85 dB.
    for (int k = 0; k < kGridPoints; ++k)
        text += FormatC("%.1f %.4f 0\n", ResponseGrid::Get().hz[std::size_t(k)], 80.0 - db[std::size_t(k)]);
    return text;
}

TEST_F(EqTool, FitWritesTheFittedBandsOrSaysWhyNot) {
    Write("m.txt", Measurement());
    // The decimal commas are fine here; the text is refused because it holds only two pairs.
    Write("semicolons.txt", "f;db\n100;1,5\n200;2\n");
    Write("falling.txt", "100 1\n200 2\n150 3\n");
    Write("target.txt", "20 3\n50 2\n100 1.5\n200 1\n500 0.5\n1000 0\n2000 -0.5\n5000 -1.5\n10000 -2\n20000 -3\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;  // part of stderr
        const char* out;  // part of stdout
    };
    const std::vector<std::string> file = {"--preset", "in.dia", "--out", "out.dia"};
    // Builds on its own copy of the head and puts the shared preset options before the extra ones,
    // so "file" stays unchanged for the next case.
    auto with = [&](std::vector<std::string> head, std::vector<std::string> tail = {}) {
        head.insert(head.end(), file.begin(), file.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The range cases separate two kinds of failure: 25000:30000 is a proper request that the data
    // cannot serve, hence status 1, while 1000:100 and 100-1000 are wrong in themselves, hence
    // status 2.
    const Case cases[] = {
        {with({"fit", "m.txt", "mainL"}), 0, "", "after:  RMS 0.0"},
        {with({"fit", "-", "musicL"}, {"--bands", "2", "--max-boost", "3", "--range", "50:15000"}), 0, "",
         "band 2: PEQ  1000Hz"},
        {with({"fit", "m.txt", "deqL"}, {"--target", "target.txt", "--max-q", "1"}), 0, "", "band 1:"},
        {{"fit", "m.txt", "0", "--preset", "in.dia", "--dry-run", "--tilt", "-1.5"}, 0, "", "before: RMS"},
        {with({"fit", "semicolons.txt", "0"}), 1, "semicolons.txt: only 2 frequency and level pairs", ""},
        {with({"fit", "falling.txt", "0"}), 1, "line 3: frequency 150 Hz does not rise above 200 Hz", ""},
        {with({"fit", "missing.txt", "0"}), 1, "missing.txt: cannot be opened", ""},
        {with({"fit", "m.txt", "0"}, {"--target", "falling.txt"}), 1, "falling.txt: line 3", ""},
        {with({"fit", "m.txt", "0"}, {"--range", "25000:30000"}), 1, "covers fewer than 10 points", ""},
        {with({"fit", "m.txt", "18"}), 2, "no equaliser \"18\"", ""},
        {with({"fit", "m.txt", "0"}, {"--range", "1000:100"}), 2, "--range needs LO below HI", ""},
        {with({"fit", "m.txt", "0"}, {"--range", "100-1000"}), 2, "--range takes LO:HI", ""},
        {with({"fit", "m.txt", "0"}, {"--bands", "0"}), 2, "--bands takes a count", ""},
        {with({"fit", "m.txt", "0"}, {"--max-boost", "-1"}), 2, "--max-boost takes dB", ""},
        {with({"fit", "m.txt", "0"}, {"--target", "target.txt", "--tilt", "1"}), 2, "not both", ""},
        {{"fit", "m.txt", "0", "--preset", "in.dia"}, 2, "--preset needs --out", ""},
        {{"fit", "m.txt"}, 2, "usage: t6ctl fit", ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        const ToolResult r = Run(c.args, c.args[1] == "-" ? Measurement() : "");
        EXPECT_EQ(r.status, c.status) << joined << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << joined << "\n" << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << joined << "\n" << r.out;
        // The extra options make the number of words vary, so this test looks for --out itself and
        // not for a count.
        const bool written = std::find(c.args.begin(), c.args.end(), "--out") != c.args.end() && c.status == 0;
        EXPECT_EQ(std::filesystem::exists(Path("out.dia")), written) << joined;
        std::filesystem::remove(Path("out.dia"));
    }

    // Only the fitted equaliser's bands changed, to what the report says.
    const ToolResult r = Run({"fit", "m.txt", "center", "--preset", "in.dia", "--out", "out.dia"});
    ASSERT_EQ(r.status, 0) << r.err;
    PresetRecords fitted;
    ASSERT_EQ(ReadPresetFile(Path("out.dia"), fitted), PresetError::None);
    const OutputChannel& center = fitted.image.outputSets[0].channels[kCenter];
    // The bands are read back from the written file and formatted again, so the report is held to
    // what was stored. Bands count from 0 in the records and from 1 in the report.
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(r.out.find(FormatC("band %d: %s\n", i + 1, BandAsShown(center.bands[std::size_t(i)]).c_str())),
                  std::string::npos)
            << r.out;
    PresetRecords expected = records_;
    expected.image.outputSets[0].channels[kCenter].bands = center.bands;
    EXPECT_EQ(SerialisePreset(expected), SerialisePreset(fitted));
}

TEST_F(EqTool, CurveTakesNamesAndWritesCsvWithItsHeader) {
    const ToolResult csv = Run({"curve", "in.dia", "surroundL", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_TRUE(csv.out.starts_with("freq_hz,db\n10,")) << csv.out.substr(0, 30);
    // One header line and 420 rows.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 421);
    // 14 is the number of surroundL, so this also shows that name and number reach the same
    // equaliser. The plain output has to be the CSV without its header line.
    const ToolResult plain = Run({"curve", "in.dia", "14"});
    EXPECT_EQ("freq_hz,db\n" + plain.out, csv.out);
    const ToolResult section = Run({"curve", "in.dia", "14", "--csv", "--section", "10"});
    EXPECT_EQ(section.status, 0) << section.err;
    const ToolResult help = Run({"--help"});
    EXPECT_NE(help.out.find("0 musicL, 1 musicR"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("import-eq TEXT EQ"), std::string::npos);
    EXPECT_NE(help.out.find("export-eq EQ"), std::string::npos);
    EXPECT_NE(help.out.find("--skip-unreadable"), std::string::npos);
}

#endif

}  // namespace
}  // namespace t6::exchange
