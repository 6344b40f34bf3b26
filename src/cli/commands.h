// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of t6ctl. main.cpp holds the table of commands; each command
// group lives in its own cmd_*.cpp and declares its entry points here.
//
// Conventions every command follows:
//   - results go to stdout;
//   - wrong arguments: return kExitUsage, or BadUsage(why) to say what is wrong;
//     main prints the command's usage line, with the reason beside it;
//   - a wrong request past the arguments (a script line, a field the unit is
//     not sent, a wrong old password): BadInput() says why, kExitUsage;
//   - the unit or a file failed: Fail() prints one line on stderr and gives
//     kExitFailure.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/preset_file.h"

namespace t6::cli {

// The exit status of every command (diff keeps diff(1)'s: 1 when A and B
// differ, 2 for any trouble).
inline constexpr int kExitOk = 0;       // done
inline constexpr int kExitFailure = 1;  // the unit or a file failed
inline constexpr int kExitUsage = 2;    // the request is wrong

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

// Prints "t6ctl: <message>" on stderr, its control bytes escaped (Printable);
// returns kExitFailure. Every message of the tool goes out escaped.
int Fail(std::string_view message);
// Keeps `why` for the usage line main prints; returns kExitUsage.
int BadUsage(std::string why);
// Prints "t6ctl: <message>" (when given) on stderr and returns kExitUsage
// without the usage line: the input was wrong, not the command line.
int BadInput(std::string_view message = {});
// Fail() for a preset or bank file: "t6ctl: PATH: <the program's error text>".
int FileFailure(const std::filesystem::path& path, PresetError error);
// Which file form a command reads.
enum class FileForm { Preset, Bank };
// Why `path` cannot be the input file of that form, checked before anything
// is opened or connected: only a regular file of one of the form's sizes
// ("PATH: <the program's error text>: <why>"); nothing when it can be.
std::optional<std::string> InputFileProblem(const std::filesystem::path& path, FileForm form);
// The file a save of `form` writes for the name given: a symbolic link is
// written through to the file it names, as given; a name without an
// extension gets the form's, any other stays as it is. Refused: a name that
// is a device, a folder or a pipe (kExitFailure), and a name with the other
// form's extension (kExitUsage: push and push-bank would refuse the file).
struct OutputTarget {
    std::filesystem::path path;
    int status = kExitOk;
    std::string problem;  // when refused
    // Says the problem; returns the status.
    int Refuse() const;
};
OutputTarget OutputPath(const std::filesystem::path& chosen, FileForm form);
// A text from a file or the unit made safe for a terminal: printable ASCII
// as it is, every other byte (and the backslash) as \xNN / \\.
std::string Printable(std::string_view text);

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

// --- online (cmd_online.cpp) --------------------------------------------------
// Each connects (the --port ports, else every port and bridge), reads the
// unit's settings, does its job and disconnects; no unit: "Unable to Open
// Device!" on stderr and kExitFailure.
int RunInfo(const GlobalOptions& options, Arguments arguments);
int RunPull(const GlobalOptions& options, Arguments arguments);
int RunPush(const GlobalOptions& options, Arguments arguments);
int RunRecall(const GlobalOptions& options, Arguments arguments);
int RunPullBank(const GlobalOptions& options, Arguments arguments);
int RunPushBank(const GlobalOptions& options, Arguments arguments);
int RunMeters(const GlobalOptions& options, Arguments arguments);

// --- settings by name (cmd_settings.cpp) ------------------------------------------
// get, set and apply refuse password fields and values outside a field's
// range; with --shown they read and print values as the pages show them.
int RunGet(const GlobalOptions& options, Arguments arguments);
int RunSet(const GlobalOptions& options, Arguments arguments);
int RunFields(const GlobalOptions& options, Arguments arguments);
// apply [--shown] [FILE|-]: "FIELD VALUE" lines, checked whole before
// anything is sent, then applied in order over one connection.
int RunApply(const GlobalOptions& options, Arguments arguments);
// passwd system|panel: the old and the new password from the terminal
// (without echo) or from standard input.
int RunPasswd(const GlobalOptions& options, Arguments arguments);

// --- remote control (cmd_serve.cpp) ------------------------------------------------
// serve [--listen ADDR:PORT] [--token-file FILE]: the HTTP and WebSocket API
// and the phone's page until SIGTERM or SIGINT.
int RunServe(const GlobalOptions& options, Arguments arguments);

// --- differences (cmd_diff.cpp) ----------------------------------------------------
// diff [--codes] A B: the fields in which two preset files or the unit differ.
int RunDiff(const GlobalOptions& options, Arguments arguments);

// What an edit of the unit's settings did: the exit status so far, and
// whether it changed the image (then the unit is waited for).
struct UnitEdit {
    int status = kExitOk;
    bool changed = false;
};
// Connects and reads the unit's settings, then runs `edit` under the link
// lock; after a change, returns once `allSent` (also asked under the lock)
// holds and the unit has answered the last frame the change detector built.
// When the link fails first, says that `what` did not reach the unit.
int EditOnUnit(const GlobalOptions& options, std::string_view what, const std::function<UnitEdit()>& edit,
               const std::function<bool()>& allSent);

// --- EQ exchange (cmd_eq.cpp) --------------------------------------------------
// reverbSpare is stored and loaded but never sent: an edit of it on the unit
// is a wrong request (its status), one of a preset file is fine.
std::optional<int> RefuseUnsentEqualiser(EqChannel eq);
// Equaliser `word` (a number or a name) into `eq`; kExitOk, or the usage
// status with the reason said.
int ReadEqualiserWord(const std::string& word, EqChannel& eq);
// --preset IN.dia and --out OUT.dia go together (--preset alone only with
// --dry-run); kExitOk, or the usage status with the reason said.
int CheckPresetAndOut(bool preset, bool out, bool dryRun);
// import-eq TEXT EQ [--preset IN.dia --out OUT.dia] [--shelves centre] [--dry-run]:
// a filter text into equaliser EQ of a preset file or of the unit, with a report.
int RunImportEq(const GlobalOptions& options, Arguments arguments);
// export-eq EQ [--preset IN.dia]: equaliser EQ as a filter text.
int RunExportEq(const GlobalOptions& options, Arguments arguments);

// --- fit (cmd_fit.cpp) ----------------------------------------------------------
// fit MEASUREMENT EQ [--preset IN.dia --out OUT.dia] [--target TARGET] [--bands N]
// [--range LO:HI] [--max-boost DB] [--dry-run]: equaliser EQ fitted on the
// unit's own codes so that MEASUREMENT with it meets TARGET, with a report.
int RunFit(const GlobalOptions& options, Arguments arguments);

}  // namespace t6::cli
