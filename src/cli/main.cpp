// SPDX-License-Identifier: GPL-3.0-or-later
// t6ctl, the command-line tool: file commands work off line; online commands
// connect over the ports given with --port.
//
//   t6ctl [--port PATH]... COMMAND [ARGUMENTS]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "exchange/equaliser.h"

namespace t6::cli {
namespace {

// One line per command; --help lists them in this order.
constexpr Command kCommands[] = {
    {"defaults", "OUT.dia", "write the factory defaults as a single preset file", &RunDefaults},
    {"frames", "TARGET.dia UNIT.dia",
     "print the frames that bring a unit holding UNIT to TARGET, up to the first meter poll", &RunFrames},
    {"curve", "FILE.dia EQ [--section N] [--csv]",
     "print the dB curve of equaliser EQ of a preset file, or of its section N (--csv: with a header line)", &RunCurve},
    {"import-eq", "TEXT EQ [OPTIONS]",
     "apply a correction tool's filter text (- reads stdin) to equaliser EQ of the unit, or with --preset IN.dia "
     "--out OUT.dia of a file; --dry-run prints only the report, --shelves centre reads LS/HS with a Q as centres, "
     "--skip-unreadable imports a text with filter lines that cannot be read",
     &RunImportEq},
    {"export-eq", "EQ [--preset IN.dia]", "print equaliser EQ of a preset file or of the unit as a filter text",
     &RunExportEq},
    {"fit", "MEASUREMENT EQ [OPTIONS]",
     "fit equaliser EQ of the unit, or with --preset IN.dia --out OUT.dia of a file, so that a measured level "
     "(frequency and dB columns) meets --target TARGET (default flat; or --tilt DB per decade); --bands N, "
     "--range LO:HI (Hz, default 20:20000), --max-boost DB (per band), --max-lift DB (the bands together, above their "
     "median level), --max-q Q bound it; --dry-run prints only the report",
     &RunFit},
    {"info", "", "connect and print the port, the current mode, the 21 mode names and the unit's flags", &RunInfo},
    {"pull", "OUT.dia", "save the unit's current mode and system settings as a single preset file", &RunPull},
    {"push", "[--force] IN.dia",
     "load a single preset file and write it to the unit (a value outside its field's range only with --force)",
     &RunPush},
    {"get", "[--shown] FIELD", "print one setting of the unit (t6ctl fields lists the names)", &RunGet},
    {"set", "[--shown] FIELD VALUE", "change one setting of the unit", &RunSet},
    {"apply", "[--shown] [--show-missing] [FILE|-]",
     "check a script of FIELD VALUE lines whole, then apply it in order to the unit (--show-missing: on failure, "
     "name every line that did not reach it, not only up to 20)",
     &RunApply},
    {"fields", "", "list every setting name with its codes and shown values", &RunFields},
    {"diff", "[--codes] A.dia|unit B.dia|unit", "print the settings in which A and B differ (.dia files, or unit)",
     &RunDiff},
    {"passwd", "system|panel", "change the unit's system or front-panel password", &RunPasswd},
    {"recall", "N", "make stored mode N (1..21) current and print its name", &RunRecall},
    {"pull-bank", "OUT.dat", "read all 21 modes from the unit and save them as a bank file", &RunPullBank},
    {"push-bank", "[--force] IN.dat",
     "load a bank file and write all 21 modes to the unit (a value outside its field's range only with --force)",
     &RunPushBank},
    {"serve", "[--listen ADDR:PORT] [--token-file FILE]",
     "serve the remote control (the API and the phone's page) until stopped; prints its URL with the token", &RunServe},
    {"meters", "[--count N]", "print the unit's level and limiter readings as they arrive (10 lines)", &RunMeters},
};

// Shared by --help and the usage errors raised before a command is known; both print "usage: t6ctl
// " in front, so the program name is left out here.
constexpr std::string_view kToolUsage = "[--port PATH]... COMMAND [ARGUMENTS]";

// Printed as it stands, so each line brings its own indent and newline. Run() parses the options
// separately: a new global option has to be added there as well as here.
constexpr std::string_view kGlobalOptionsHelp =
    "  --port PATH   a serial port to try; repeat it to try several, in order\n"
    "                (without --port: the system's serial ports, then the USB bridges)\n"
    "  --help        this list\n";

// One table for every command; the manual's EXIT STATUS says the same.
constexpr std::string_view kExitStatusHelp =
    "  0  done (diff: A and B are equal)\n"
    "  1  the unit or a file failed: no unit answered, the link was lost or the unit refused,\n"
    "     a file could not be read or written, or is not a file of its kind (diff: A and B differ)\n"
    "  2  the request is wrong: its usage, a name, a value, a script line, a password\n"
    "     (diff: any trouble, as diff(1) has it)\n";

// Escapes the whole line at once, so a newline inside `why` comes out as \x0A and the message
// stays on one line. It returns kExitUsage so that Run() can refuse and return in one statement.
int UsageError(std::string_view usage, std::string_view why = {}) {
    std::string line = "usage: t6ctl " + std::string(usage);
    if (!why.empty()) line += "  (" + std::string(why) + ")";
    std::fprintf(stderr, "%s\n", Printable(line).c_str());
    return kExitUsage;
}

// PrintHelp() measures its column with this same string, so a command without arguments must not
// end in a space.
std::string CommandUsage(const Command& command) {
    if (command.usage.empty()) return std::string(command.name);
    return std::string(command.name) + " " + std::string(command.usage);
}

// What BadUsage() was told by the command that ran.
std::string& UsageReason() {
    // BadUsage() writes it and Run() reads it after the command returns. It stays empty when a
    // command returns a bare kExitUsage, and UsageError() then prints no parentheses.
    static std::string reason;
    return reason;
}

// Set by BadInput(): the command said what was wrong, no usage line follows.
bool& InputWasWrong() {
    // Never set back to false: the process runs one command, and a single BadInput() call
    // suppresses the usage line for good, even if BadUsage() was called too.
    static bool wrong = false;
    return wrong;
}

// The global options must come first; a user who puts them after the
// command is told so instead of only seeing the usage again.
bool HoldsGlobalOption(Arguments arguments) {
    // Looks at each word alone, so a "--port" meant as the value of some command option matches
    // too. The "=" in the prefix keeps a longer option name such as "--ports" from matching.
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& word) { return word == "--port" || word.starts_with("--port="); });
}

void PrintHelp() {
    std::printf("usage: t6ctl %s\n\nglobal options:\n%s\ncommands:\n", std::string(kToolUsage).c_str(),
                std::string(kGlobalOptionsHelp).c_str());
    // A first pass finds the longest name with its arguments, so the summaries line up. The serve
    // entry sets it at present, with 46 characters.
    std::size_t width = 0;
    for (const Command& command : kCommands) width = std::max(width, CommandUsage(command).size());
    for (const Command& command : kCommands) {
        // The * in the format takes its width as an int, so the size_t has to be converted before
        // it passes through the variable arguments.
        std::printf("  %-*s  %s\n", int(width), CommandUsage(command).c_str(), std::string(command.summary).c_str());
    }
    std::printf("\nequalisers (EQ), by number or name:");
    constexpr std::size_t kNamesPerLine = 6;
    const auto names = exchange::EqualiserNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Entries 0, 6, 12 and so on open a new indented row, the others follow after a space. A
        // comma follows each entry but the last, which ends the list with a newline instead.
        std::printf("%s%d %s%s", i % kNamesPerLine == 0 ? "\n  " : " ", names[i].channel,
                    std::string(names[i].name).c_str(), i + 1 < names.size() ? "," : "\n");
    }
    std::printf("\nexit status:\n%s", std::string(kExitStatusHelp).c_str());
}

// Only the exact, case-sensitive name matches; abbreviations do not. The pointer leads into the
// constant table and so stays valid for the whole run; nullptr means no such command.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

int Run(const std::vector<std::string>& words) {
    GlobalOptions options;
    std::size_t next = 0;
    // Stops at the first word without a leading dash and leaves `next` on it: that is the command.
    // A lone "-" still counts as an option here and is refused as unknown.
    for (; next < words.size() && words[next].starts_with("-"); ++next) {
        const std::string& option = words[next];
        // Words are handled from left to right, so help is printed only if nothing before it was
        // refused.
        if (option == "--help" || option == "-h") {
            PrintHelp();
            return kExitOk;
        }
        if (option == "--port") {
            // Steps onto the value, and the loop's own ++next then steps past it. Whatever word
            // follows is taken as the PATH: "t6ctl --port info" makes info the port and ends at
            // the check for a missing command.
            if (++next == words.size()) return UsageError(kToolUsage, "--port needs a PATH");
            options.ports.push_back(words[next]);
        } else if (option.starts_with("--port=")) {
            options.ports.push_back(option.substr(std::string_view("--port=").size()));
        } else {
            return UsageError(kToolUsage, "unknown option " + option);
        }
    }
    if (next == words.size()) return UsageError(kToolUsage, "t6ctl --help lists the commands");

    const Command* command = FindCommand(words[next]);
    if (!command) return UsageError(kToolUsage, "no command \"" + words[next] + "\"; t6ctl --help lists them");
    // A view into `words`, not a copy: it holds only while Run()'s caller keeps the vector alive.
    // It is empty when the command is the last word.
    const Arguments arguments(words.begin() + std::ptrdiff_t(next) + 1, words.end());
    // Only as the sole argument; among others, --help is passed on to the command like any word.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::printf("usage: t6ctl %s\n  %s\n", CommandUsage(*command).c_str(), std::string(command->summary).c_str());
        return kExitOk;
    }
    // Checked before the command starts, so none goes to work without the port the user meant to
    // give.
    if (HoldsGlobalOption(arguments)) return UsageError(CommandUsage(*command), "--port goes before the command");
    const int status = command->run(options, arguments);
    // The test is on the status alone, so a command that returns 2 for some other trouble must go
    // through BadInput() to keep the usage line away. UsageError()'s own result is dropped because
    // `status` already holds the same value.
    if (status == kExitUsage && !InputWasWrong()) UsageError(CommandUsage(*command), UsageReason());
    return status;
}

}  // namespace

int Fail(std::string_view message) {
    // The message is an argument and not the format, so a % in a file name is printed as it is.
    std::fprintf(stderr, "t6ctl: %s\n", Printable(message).c_str());
    return kExitFailure;
}

// Prints nothing itself: the reason appears only if the command hands the returned status back to
// Run(). A later call replaces the earlier reason.
int BadUsage(std::string why) {
    UsageReason() = std::move(why);
    return kExitUsage;
}

// An empty message still sets the flag, for a command that has already said on its own what was
// wrong.
int BadInput(std::string_view message) {
    if (!message.empty()) std::fprintf(stderr, "t6ctl: %s\n", Printable(message).c_str());
    InputWasWrong() = true;
    return kExitUsage;
}

int FileFailure(const std::filesystem::path& path, PresetError error) {
    // The tool speaks English; the texts are those the program shows.
    return Fail(path.string() + ": " + std::string(PresetErrorText(error, false)));
}

namespace {

// What a file that is no regular one is, for the messages.
std::string NotAFile(std::filesystem::file_type type) {
    // Both callers pass the result of status(), which follows symbolic links, so the type is that
    // of the link's target. Sockets and other kinds fall to the default.
    switch (type) {
        case std::filesystem::file_type::directory: return "a folder, not a file";
        case std::filesystem::file_type::fifo: return "a named pipe, not a file";
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::block: return "a device, not a file";
        default: return "not a regular file";
    }
}

}  // namespace

// The checks go from existence to kind to size, and the first that fails gives the reason. The
// content is not read, so a file of the right size can still fail when it is loaded.
std::optional<std::string> InputFileProblem(const std::filesystem::path& path, FileForm form) {
    const std::string name = path.string();
    const auto refused = [&](PresetError error, const std::string& why) {
        return name + ": " + std::string(PresetErrorText(error, false)) + ": " + why;
    };
    std::error_code error;
    // The overload with an error code reports trouble as a message here instead of throwing.
    const auto status = std::filesystem::status(path, error);
    if (error || status.type() == std::filesystem::file_type::not_found) {
        return refused(PresetError::OpenFailed,
                       status.type() == std::filesystem::file_type::not_found ? "no such file" : error.message());
    }
    if (status.type() != std::filesystem::file_type::regular)
        return refused(PresetError::OpenFailed, NotAFile(status.type()));
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A bank has two accepted sizes, a preset one; the || belongs to the bank branch alone.
    const bool fits =
        form == FileForm::Preset ? size == kPresetFileSize : size == kBankFileSize || size == kOlderBankFileSize;
    if (error || !fits) {
        const std::string expected = form == FileForm::Preset
                                         ? "a preset file has " + std::to_string(kPresetFileSize)
                                         : "a bank file has " + std::to_string(kBankFileSize) + " (or " +
                                               std::to_string(kOlderBankFileSize) + " in the older form)";
        return refused(PresetError::Incomplete, std::to_string(size) + " bytes; " + expected);
    }
    return std::nullopt;
}

OutputTarget OutputPath(const std::filesystem::path& chosen, FileForm form) {
    std::error_code error;
    // symlink_status() looks at the link itself, where status() would already describe its target.
    const bool link = std::filesystem::is_symlink(std::filesystem::symlink_status(chosen, error));
    std::string extension = chosen.filename().extension().string();
    // Lower case makes "BANK.DAT" count as .dat. The unsigned char matters because tolower() is
    // undefined for negative values other than EOF.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const char* own = form == FileForm::Preset ? ".dia" : ".dat";
    const char* other = form == FileForm::Preset ? ".dat" : ".dia";
    // A link is exempt, since its own name need not tell the form of the file behind it.
    if (!link && extension == other) {
        return {{},
                kExitUsage,
                chosen.string() + (form == FileForm::Preset ? ": a bank's name; a preset file is named .dia"
                                                            : ": a preset's name; a bank file is named .dat")};
    }
    // For a preset, "tone" becomes "tone.dia" and "tone.bak" stays. A leading dot starts no
    // extension, so ".dia" becomes ".dia.dia".
    const std::filesystem::path path =
        link || !extension.empty() ? chosen : std::filesystem::path(chosen.string() + own);
    // Checked on the name given too: "/dev/null" must not become "/dev/null.dia".
    for (const auto& named : {chosen, path}) {
        // A name that does not exist yet passes, as does an existing regular file. The message
        // gives the name that clashed: for "tone" that may be a folder called "tone.dia".
        const auto status = std::filesystem::status(named, error);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            return {{}, kExitFailure, named.string() + ": " + NotAFile(status.type()) + "; nothing written"};
    }
    return {path, kExitOk, {}};
}

// Call it only when `status` is not kExitOk, because any status but kExitUsage ends in Fail(). The
// usage case goes through BadInput() so that Run() adds no usage line.
int OutputTarget::Refuse() const { return status == kExitUsage ? BadInput(problem) : Fail(problem); }

std::string Printable(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative, and the shift below would
        // index before kDigits.
        const auto byte = static_cast<unsigned char>(ch);
        // Doubled so that a text holding the four characters \x41 cannot be mistaken for an
        // escaped byte.
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += ch;
        } else {
            shown += "\\x";
            // High half first: the escape byte 0x1B gives digits 1 and B, shown as \x1B. A UTF-8
            // é, two bytes, becomes \xC3\xA9.
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0x0F];
        }
    }
    return shown;
}

}  // namespace t6::cli

int main(int argc, char** argv) {
    try {
        // Skips the program's name. The temporary vector lives until Run() returns, which keeps
        // the argument span valid while the command runs.
        return t6::cli::Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        // A standard exception that leaves a command ends as one escaped line and kExitFailure
        // instead of terminating the process.
        return t6::cli::Fail(error.what());
    }
}
