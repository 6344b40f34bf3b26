// t6ctl, the command-line tool: file commands work off line; online commands
// connect over the ports given with --port.
//
//   t6ctl [--port PATH]... COMMAND [ARGUMENTS]
#include <algorithm>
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
     "print the dB curve of equaliser EQ of a preset file, or of its section N (--csv: with a header line)",
     &RunCurve},
    {"import-eq", "TEXT EQ [OPTIONS]",
     "apply a correction tool's filter text (- reads stdin) to equaliser EQ of the unit, or with --preset IN.dia "
     "--out OUT.dia of a file; --dry-run prints only the report, --shelves centre reads LS/HS with a Q as centres",
     &RunImportEq},
    {"export-eq", "EQ [--preset IN.dia]", "print equaliser EQ of a preset file or of the unit as a filter text",
     &RunExportEq},
    {"info", "", "connect and print the port, the current mode, the 21 mode names and the unit's flags", &RunInfo},
    {"pull", "OUT.dia", "save the unit's current mode and system settings as a single preset file", &RunPull},
    {"push", "IN.dia", "load a single preset file and write it to the unit", &RunPush},
    {"get", "[--shown] FIELD", "print one setting of the unit (t6ctl fields lists the names)", &RunGet},
    {"set", "[--shown] FIELD VALUE", "change one setting of the unit", &RunSet},
    {"apply", "[--shown] [FILE|-]", "check a script of FIELD VALUE lines whole, then apply it in order to the unit",
     &RunApply},
    {"fields", "", "list every setting name with its codes and shown values", &RunFields},
    {"diff", "[--codes] A B", "print the settings in which A and B differ (.dia files, or unit)", &RunDiff},
    {"passwd", "system|panel", "change the unit's system or front-panel password", &RunPasswd},
    {"recall", "N", "make stored mode N (1..21) current and print its name", &RunRecall},
    {"pull-bank", "OUT.dat", "read all 21 modes from the unit and save them as a bank file", &RunPullBank},
    {"push-bank", "IN.dat", "load a bank file and write all 21 modes to the unit", &RunPushBank},
    {"serve", "[--listen ADDR:PORT] [--token-file FILE]",
     "serve the remote control (the API and the phone's page) until stopped; prints its URL with the token",
     &RunServe},
    {"meters", "[--count N]", "print the unit's level and limiter readings as they arrive (10 lines)", &RunMeters},
};

constexpr std::string_view kToolUsage = "[--port PATH]... COMMAND [ARGUMENTS]";

constexpr std::string_view kGlobalOptionsHelp =
    "  --port PATH   a serial port to try; repeat it to try several, in order\n"
    "                (without --port: the system's serial ports, then the USB bridges)\n"
    "  --help        this list\n";

int UsageError(std::string_view usage, std::string_view why = {}) {
    std::string line = "usage: t6ctl " + std::string(usage);
    if (!why.empty()) line += "  (" + std::string(why) + ")";
    std::fprintf(stderr, "%s\n", line.c_str());
    return kExitUsage;
}

std::string CommandUsage(const Command& command) {
    if (command.usage.empty()) return std::string(command.name);
    return std::string(command.name) + " " + std::string(command.usage);
}

// What BadUsage() was told by the command that ran.
std::string& UsageReason() {
    static std::string reason;
    return reason;
}

// Set by BadInput(): the command said what was wrong, no usage line follows.
bool& InputWasWrong() {
    static bool wrong = false;
    return wrong;
}

// The global options must come first; a user who puts them after the
// command is told so instead of only seeing the usage again.
bool HoldsGlobalOption(Arguments arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& word) { return word == "--port" || word.starts_with("--port="); });
}

void PrintHelp() {
    std::printf("usage: t6ctl %s\n\nglobal options:\n%s\ncommands:\n", std::string(kToolUsage).c_str(),
                std::string(kGlobalOptionsHelp).c_str());
    std::size_t width = 0;
    for (const Command& command : kCommands) width = std::max(width, CommandUsage(command).size());
    for (const Command& command : kCommands) {
        std::printf("  %-*s  %s\n", int(width), CommandUsage(command).c_str(), std::string(command.summary).c_str());
    }
    std::printf("\nequalisers (EQ), by number or name:");
    constexpr std::size_t kNamesPerLine = 6;
    const auto names = exchange::EqualiserNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::printf("%s%d %s%s", i % kNamesPerLine == 0 ? "\n  " : " ", names[i].channel,
                    std::string(names[i].name).c_str(), i + 1 < names.size() ? "," : "\n");
    }
}

const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

int Run(const std::vector<std::string>& words) {
    GlobalOptions options;
    std::size_t next = 0;
    for (; next < words.size() && words[next].starts_with("-"); ++next) {
        const std::string& option = words[next];
        if (option == "--help" || option == "-h") {
            PrintHelp();
            return kExitOk;
        }
        if (option == "--port") {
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
    const Arguments arguments(words.begin() + std::ptrdiff_t(next) + 1, words.end());
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::printf("usage: t6ctl %s\n  %s\n", CommandUsage(*command).c_str(), std::string(command->summary).c_str());
        return kExitOk;
    }
    if (HoldsGlobalOption(arguments)) return UsageError(CommandUsage(*command), "--port goes before the command");
    const int status = command->run(options, arguments);
    if (status == kExitUsage && !InputWasWrong()) UsageError(CommandUsage(*command), UsageReason());
    return status;
}

}  // namespace

int Fail(std::string_view message) {
    std::fprintf(stderr, "t6ctl: %.*s\n", int(message.size()), message.data());
    return kExitFailure;
}

int BadUsage(std::string why) {
    UsageReason() = std::move(why);
    return kExitUsage;
}

int BadInput(std::string_view message) {
    if (!message.empty()) std::fprintf(stderr, "t6ctl: %.*s\n", int(message.size()), message.data());
    InputWasWrong() = true;
    return kExitUsage;
}

int FileFailure(const std::filesystem::path& path, PresetError error) {
    // The tool speaks English; the texts are those the program shows.
    return Fail(path.string() + ": " + std::string(PresetErrorText(error, false)));
}

std::string Printable(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += ch;
        } else {
            shown += "\\x";
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0x0F];
        }
    }
    return shown;
}

}  // namespace t6::cli

int main(int argc, char** argv) {
    try {
        return t6::cli::Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        return t6::cli::Fail(error.what());
    }
}
