// SPDX-License-Identifier: GPL-3.0-or-later
// Settings by name: get, set, fields and apply read and write the fields of
// the field table; passwd changes the unit's passwords, which the others
// never touch.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <termios.h>
#include <unistd.h>

#include "cli/commands.h"
#include "cli/session.h"
#include "fields/field_table.h"
#include "model/fixed_text.h"
#include "protocol/change.h"
#include "protocol/field_edits.h"

namespace t6::cli {
namespace {

// The usage reason for a name that is no field: the closest names.
std::string UnknownFieldReason(const std::string& name) {
    std::string line = "no field \"" + name + "\"; close names:";
    for (const std::string& close : CloseFieldNames(name)) line += " " + close;
    return line + "; t6ctl fields lists them all";
}

std::string PasswordFieldReason(const FieldInfo& field) {
    return field.name + " is a password; t6ctl passwd changes passwords";
}

std::size_t LongestFieldName() {
    static const std::size_t longest = [] {
        std::size_t most = 0;
        for (const FieldInfo& field : AllFields()) most = std::max(most, field.name.size());
        return most;
    }();
    return longest;
}

// A field a user may read or write by name, or why the name is none. A name
// longer than every field's is refused before close names are looked for.
std::variant<const FieldInfo*, std::string> SettingField(const std::string& name) {
    if (name.size() > LongestFieldName()) {
        return "no field of " + std::to_string(name.size()) + " characters; the longest name has " +
               std::to_string(LongestFieldName()) + "; t6ctl fields lists them all";
    }
    const FieldInfo* field = FindField(name);
    if (!field) return UnknownFieldReason(name);
    if (field->IsPassword()) return PasswordFieldReason(*field);
    return field;
}

// "--shown" may stand anywhere among the arguments; the rest keep their order.
bool TakeShownOption(std::vector<std::string>& words) {
    const auto shown = std::remove(words.begin(), words.end(), std::string("--shown"));
    const bool given = shown != words.end();
    words.erase(shown, words.end());
    return given;
}

ParsedValue ParseValue(const FieldInfo& field, std::string_view text, bool shown) {
    return shown ? ParseShown(field, text) : ParseCode(field, text);
}

// --- apply ---------------------------------------------------------------------

struct ScriptLine {
    int number = 0;  // in the file, from 1
    const FieldInfo* field = nullptr;
    unsigned value = 0;
};

// Longer than any FIELD VALUE line with its comment could sensibly be.
constexpr std::size_t kLongestLine = 4096;

// One line without its '\n', read no further than one character past
// kLongestLine (an endless line, such as a device's, is not held whole).
bool ReadLine(std::istream& in, std::string& text) {
    text.clear();
    for (int ch = in.get(); ch != std::char_traits<char>::eof(); ch = in.get()) {
        if (ch == '\n') return true;
        text += char(ch);
        if (text.size() > kLongestLine) return true;
    }
    return !text.empty();
}

// Splits "FIELD VALUE" lines; blank lines, "#" comments and the CR of CRLF
// line ends are skipped. Every bad line is reported as "WHERE:LINE: reason".
std::optional<std::vector<ScriptLine>> ReadScript(std::istream& in, const std::string& where, bool shown) {
    std::vector<ScriptLine> lines;
    bool good = true;
    std::string text;
    for (int number = 1; ReadLine(in, text); ++number) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // A file that is no text (a binary, a preset) is refused at its first
        // such line, without a reason for each of its lines.
        if (const auto odd = std::find_if(text.begin(), text.end(),
                                          [](char c) {
                                              const auto byte = static_cast<unsigned char>(c);
                                              return (byte < 0x20 && byte != '\t') || byte == 0x7F;
                                          });
            odd != text.end()) {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(*odd);
            std::fprintf(stderr, "t6ctl: %s\n",
                         Printable(where + ":" + std::to_string(number) + ": not a text line (byte 0x" +
                                   kDigits[byte >> 4] + kDigits[byte & 0x0F] + "); a script holds FIELD VALUE lines")
                             .c_str());
            return std::nullopt;
        }
        if (text.size() > kLongestLine) {
            std::fprintf(stderr, "t6ctl: %s\n",
                         Printable(where + ":" + std::to_string(number) + ": a line longer than " +
                                   std::to_string(kLongestLine) + " characters; a script holds FIELD VALUE lines")
                             .c_str());
            return std::nullopt;
        }
        // A comment runs to the end of the line; no name or shown value holds '#'.
        if (const std::size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        const std::size_t nameAt = text.find_first_not_of(" \t");
        if (nameAt == std::string::npos) continue;
        const std::size_t nameEnd = std::min(text.find_first_of(" \t", nameAt), text.size());
        const std::string name = text.substr(nameAt, nameEnd - nameAt);
        std::string value = text.substr(nameEnd);
        value.erase(0, std::min(value.find_first_not_of(" \t"), value.size()));
        value.erase(value.find_last_not_of(" \t") + 1);

        const auto report = [&](const std::string& reason) {
            std::fprintf(stderr, "t6ctl: %s\n",
                         Printable(where + ":" + std::to_string(number) + ": " + reason).c_str());
            good = false;
        };
        const auto setting = SettingField(name);
        if (const std::string* reason = std::get_if<std::string>(&setting)) {
            report(*reason);
            continue;
        }
        const FieldInfo& field = *std::get<const FieldInfo*>(setting);
        if (value.empty()) {
            report("no value for " + field.name);
            continue;
        }
        const ParsedValue parsed = ParseValue(field, value, shown);
        if (const std::string* reason = std::get_if<std::string>(&parsed)) {
            report(*reason);
            continue;
        }
        if (!IsSentToTheUnit(field)) {
            report(NotSentReason(field));
            continue;
        }
        lines.push_back({number, &field, std::get<unsigned>(parsed)});
    }
    if (in.bad()) {
        std::fprintf(stderr, "t6ctl: %s: read error\n", Printable(where).c_str());
        return std::nullopt;
    }
    if (!good) return std::nullopt;
    return lines;
}

// A script that sets the output mode itself leads the unit through the
// modes it names, so it is checked against that course, not only against
// the mode the unit is in: its first output-set lines before any output-mode
// line tell the mode it starts from. Such a script that failed part-way
// (the unit left in a later mode) is thus run again from its start. The
// line to prepend, "outputMode N", when the unit is in another mode; nothing
// when the script sets no mode or starts in the unit's own.
std::optional<ScriptLine> StartingMode(const std::vector<ScriptLine>& lines, unsigned outputMode, int rememberedSet) {
    const auto setsMode =
        std::find_if(lines.begin(), lines.end(), [](const ScriptLine& l) { return IsOutputModeField(*l.field); });
    if (setsMode == lines.end()) return std::nullopt;
    const int inUse = outputMode >= 1 && outputMode <= 3 ? int(outputMode) : rememberedSet;
    for (auto line = lines.begin(); line != setsMode; ++line) {
        const auto set = OutputSetOf(*line->field);
        if (!set) continue;
        if (*set + 1 == inUse) return std::nullopt;
        return ScriptLine{0, setsMode->field, unsigned(*set + 1)};
    }
    return std::nullopt;
}

// Every line must address the output set in use once the lines before it
// have been applied, as the unit is sent no other.
bool CheckOutputSets(const std::vector<ScriptLine>& lines, const std::string& where, unsigned outputMode,
                     int rememberedSet) {
    const auto problems = OutputSetProblems(lines, outputMode, rememberedSet);
    for (const auto& [index, reason] : problems)
        std::fprintf(stderr, "t6ctl: %s\n",
                     Printable(where + ":" + std::to_string(lines[index].number) + ": " + reason).c_str());
    return problems.empty();
}

// Applies one run and waits until every value of it has been answered by
// the unit. `reached` counts the lines whose values the unit has confirmed;
// on failure `missing` takes the run's lines it has not.
bool ApplyRun(Session& session, const std::vector<ScriptLine>& run, int& reached, std::vector<ScriptLine>& missing) {
    Model& m = TheModel();
    {
        std::lock_guard lock(LinkLock());
        for (const ScriptLine& line : run) WriteField(*line.field, line.value, m.image, m.system);
    }
    // A line counts once the change detector took its field's final value
    // into the sent copy (it then builds the frame) and the frame in flight
    // at that moment has since been answered. A link that gives up posts its
    // failure before it moves on, so confirmations are kept back until the
    // next round has seen the link still up.
    std::map<const FieldInfo*, unsigned> lastValue;
    for (const ScriptLine& line : run) lastValue[line.field] = line.value;
    std::vector<bool> taken(run.size(), false), confirmed(run.size(), false), heldBack(run.size(), false);
    std::array<std::uint8_t, 8> lastFrame{};
    const auto countConfirmed = [&] { return int(std::count(confirmed.begin(), confirmed.end(), true)); };
    const int before = reached;
    const bool done = session.RunUntil(
        [&] {
            // RunUntil has just seen the link still up: what was held back stands.
            for (std::size_t i = 0; i < run.size(); ++i) {
                if (!heldBack[i]) continue;
                confirmed[i] = true;
                heldBack[i] = false;
            }
            std::lock_guard lock(LinkLock());
            std::array<std::uint8_t, 8> frame{};
            std::copy_n(ChangeFrame().bytes.begin(), frame.size(), frame.begin());
            const bool movedOn = frame != lastFrame;
            lastFrame = frame;
            bool allConfirmed = true;
            for (std::size_t i = 0; i < run.size(); ++i) {
                if (taken[i] && movedOn && !confirmed[i]) heldBack[i] = true;
                if (!taken[i] && ReadField(*run[i].field, m.sentImage, m.sentSystem) == lastValue[run[i].field])
                    taken[i] = true;
                allConfirmed = allConfirmed && confirmed[i];
            }
            reached = before + countConfirmed();
            return allConfirmed;
        },
        kStepTimeout);
    reached = before + countConfirmed();
    if (!done) {
        for (std::size_t i = 0; i < run.size(); ++i)
            if (!confirmed[i]) missing.push_back(run[i]);
    }
    return done;
}

// Lines the unit did not confirm are named when there are few (or asked for).
constexpr std::size_t kMissingNamedAlways = 20;

void ReportMissing(const std::vector<ScriptLine>& missing, const std::string& where, bool showAll) {
    if (missing.size() > kMissingNamedAlways && !showAll) {
        Fail("--show-missing names the " + std::to_string(missing.size()) + " lines that did not reach the unit");
        return;
    }
    for (const ScriptLine& line : missing) {
        Fail(where + ":" + std::to_string(line.number) + ": did not reach the unit: " + line.field->name + " " +
             std::to_string(line.value));
    }
}

std::string LinesText(int count) { return std::to_string(count) + (count == 1 ? " line" : " lines"); }

// --- passwords -------------------------------------------------------------------

struct PasswordKind {
    std::string_view name;
    std::size_t length;
    bool system;
    void (Connection::*change)(std::string_view fresh);
};
constexpr PasswordKind kPasswords[] = {
    {"system", kSystemPasswordLength, true, &Connection::ChangeSystemPassword},
    {"panel", kPanelPasswordLength, false, &Connection::ChangePanelPassword},
};

// Reads one line; from a terminal without echo, after a prompt on stderr.
// The echo goes off before the prompt appears and nothing typed is flushed,
// so an answer typed (or pasted) at once is neither shown nor lost.
std::optional<std::string> ReadSecret(const char* prompt, bool terminal) {
    std::optional<termios> saved;
    if (terminal) {
        termios quiet{};
        if (::tcgetattr(STDIN_FILENO, &quiet) == 0) {
            saved = quiet;
            quiet.c_lflag &= tcflag_t(~ECHO);
            quiet.c_lflag |= ECHONL;
            ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
    }
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    if (saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &*saved);
    if (!read) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int RunFields(const GlobalOptions&, Arguments arguments) {
    if (!arguments.empty()) return kExitUsage;
    for (const FieldInfo& field : AllFields()) {
        if (field.IsPassword()) continue;
        std::string line = field.name + "  " + CodeRangeText(field);
        if (field.form.shown != Shown::Code) line += "  shown " + ShownRangeText(field);
        if (!IsSentToTheUnit(field)) line += "  (not sent to the unit)";
        std::printf("%s\n", line.c_str());
    }
    return kExitOk;
}

int RunGet(const GlobalOptions& options, Arguments arguments) {
    std::vector<std::string> words(arguments.begin(), arguments.end());
    const bool shown = TakeShownOption(words);
    if (words.size() != 1) return kExitUsage;
    const auto setting = SettingField(words[0]);
    if (const std::string* reason = std::get_if<std::string>(&setting)) return BadUsage(*reason);
    const FieldInfo& field = *std::get<const FieldInfo*>(setting);
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    std::lock_guard lock(LinkLock());
    const unsigned value = ReadField(field, TheModel().image, TheModel().system);
    std::printf("%s\n", shown ? ShownText(field, value).c_str() : std::to_string(value).c_str());
    return kExitOk;
}

int RunSet(const GlobalOptions& options, Arguments arguments) {
    std::vector<std::string> words(arguments.begin(), arguments.end());
    const bool shown = TakeShownOption(words);
    if (words.size() != 2) return kExitUsage;
    const auto setting = SettingField(words[0]);
    if (const std::string* reason = std::get_if<std::string>(&setting)) return BadUsage(*reason);
    const FieldInfo& field = *std::get<const FieldInfo*>(setting);
    const ParsedValue parsed = ParseValue(field, words[1], shown);
    if (const std::string* reason = std::get_if<std::string>(&parsed)) return BadUsage(*reason);
    const unsigned value = std::get<unsigned>(parsed);
    if (!IsSentToTheUnit(field)) return BadInput(NotSentReason(field));
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    Model& m = TheModel();
    {
        std::lock_guard lock(LinkLock());
        // The change detector compares only the output set in use; a write
        // to another set would wait for a frame that never comes.
        if (!ChangeDetectorWatches(field.inSystem, field.offset, EffectiveOutputSet()))
            return BadInput(OtherOutputSetReason(field, EffectiveOutputSet(), m.image.outputMode));
        WriteField(field, value, m.image, m.system);
    }
    const bool sent = session.WaitUntilSent([&] { return ReadField(field, m.sentImage, m.sentSystem) == value; });
    return sent ? kExitOk : Fail("did not reach the unit: " + field.name + " " + std::to_string(value));
}

int RunApply(const GlobalOptions& options, Arguments arguments) {
    std::vector<std::string> words(arguments.begin(), arguments.end());
    const bool shown = TakeShownOption(words);
    const auto showMissing = std::remove(words.begin(), words.end(), std::string("--show-missing"));
    const bool showAll = showMissing != words.end();
    words.erase(showMissing, words.end());
    if (!words.empty() && words[0].size() > 1 && words[0].starts_with("--"))
        return BadUsage("unknown option " + words[0]);
    if (words.size() > 1) return kExitUsage;
    const std::string source = words.empty() ? "-" : words[0];
    std::optional<std::vector<ScriptLine>> lines;
    if (source == "-") {
        lines = ReadScript(std::cin, "stdin", shown);
    } else {
        // A script is a file: a named pipe or a device would hold the tool.
        std::error_code error;
        const auto status = std::filesystem::status(source, error);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            return Fail(source + ": not a regular file; a script is a file, or - for standard input");
        std::ifstream file(source, std::ios::binary);
        if (!file) return Fail(source + ": cannot be read");
        lines = ReadScript(file, source, shown);
    }
    if (!lines) return BadInput();

    Session session(options);
    if (!session.Connect()) return kExitFailure;
    const std::string where = source == "-" ? "stdin" : source;
    const std::size_t scriptLines = lines->size();
    {
        std::lock_guard lock(LinkLock());
        const Model& m = TheModel();
        if (const auto start = StartingMode(*lines, m.image.outputMode, m.rememberedOutputSet))
            lines->insert(lines->begin(), *start);
        if (!CheckOutputSets(*lines, where, m.image.outputMode, m.rememberedOutputSet)) return BadInput();
    }
    int reached = 0;
    const auto runs = Runs(*lines);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::vector<ScriptLine> missing;
        if (!ApplyRun(session, runs[r], reached, missing)) {
            for (std::size_t later = r + 1; later < runs.size(); ++later)
                missing.insert(missing.end(), runs[later].begin(), runs[later].end());
            // The starting mode the tool put in front is no line of the script.
            std::erase_if(missing, [](const ScriptLine& line) { return line.number == 0; });
            Fail("the link failed; " + LinesText(int(scriptLines - missing.size())) + " of " +
                 std::to_string(scriptLines) + " reached the unit");
            ReportMissing(missing, where, showAll);
            return kExitFailure;
        }
    }
    return kExitOk;
}

int RunPasswd(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    const auto kind = std::find_if(std::begin(kPasswords), std::end(kPasswords),
                                   [&](const PasswordKind& k) { return k.name == arguments[0]; });
    if (kind == std::end(kPasswords)) return BadUsage("system or panel");

    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    const auto old = ReadSecret("old password: ", terminal);
    const auto fresh = ReadSecret("new password: ", terminal);
    if (!old || !fresh) return BadInput("the old and the new password are needed, one on each line");
    // A terminal asks twice; a script may give the new password again on a third line.
    const auto again = ReadSecret("new password again: ", terminal);
    if (terminal && !again) return BadInput("the new password was not repeated");
    if (again && *again != *fresh) return BadInput("the new passwords differ");
    if (fresh->size() != kind->length || !AllDigits(*fresh))
        return BadInput("the new " + std::string(kind->name) + " password is " + std::to_string(kind->length) +
                        " digits");

    Session session(options);
    if (!session.Connect()) return kExitFailure;
    {
        std::lock_guard lock(LinkLock());
        Model& m = TheModel();
        const auto stored = kind->system ? std::span<const char>(m.system.systemPassword)
                                         : std::span<const char>(m.system.panelPassword);
        // The unit refuses a wrong old password, and its refusal ends the link:
        // check against the password it reported before anything is sent.
        if (ReadFixedText(stored) != *old) return BadInput("the old " + std::string(kind->name) + " password is wrong");
    }
    session.Queue([&] { (session.connection().*kind->change)(*fresh); });
    return session.Drain() ? kExitOk : kExitFailure;
}

}  // namespace t6::cli
