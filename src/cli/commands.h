// The commands of t6ctl. main.cpp holds the table of commands; each command
// group lives in its own cmd_*.cpp and declares its entry points here.
//
// Conventions every command follows:
//   - results go to stdout;
//   - wrong arguments: return kExitUsage, and main prints the command's usage line;
//   - any other error: Fail() prints one line on stderr and gives kExitFailure.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace t6::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Options given before the command; online commands connect with them.
struct GlobalOptions {
    std::vector<std::string> ports;  // --port PATH, repeatable: ports to try, in this order
};

// The arguments after the command name.
using Arguments = std::span<const std::string>;

struct Command {
    std::string_view name;
    std::string_view usage;    // arguments after the name, e.g. "OUT.dia"
    std::string_view summary;  // one line for --help
    int (*run)(const GlobalOptions& options, Arguments arguments);
};

// Prints "t6ctl: <message>" on stderr; returns kExitFailure.
int Fail(std::string_view message);

// --- files (cmd_files.cpp) ---------------------------------------------------
// defaults OUT.dia: the factory defaults as a single preset file.
int RunDefaults(const GlobalOptions& options, Arguments arguments);
// frames TARGET.dia UNIT.dia: the frames the change detector sends to bring a
// unit holding UNIT to TARGET, up to the first meter poll.
int RunFrames(const GlobalOptions& options, Arguments arguments);

// --- curves (cmd_curve.cpp) ----------------------------------------------------
// curve FILE.dia EQ [--section N]: the summed dB curve of equaliser EQ
// (EqChannel 0..17) of a preset file, or of the section at position N.
int RunCurve(const GlobalOptions& options, Arguments arguments);

}  // namespace t6::cli
