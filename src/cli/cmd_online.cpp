// SPDX-License-Identifier: GPL-3.0-or-later
// Online commands: t6ctl connects as the program does (the ports given with
// --port, else every serial port and USB bridge of the machine), runs the
// synchronisation, then does its one job and disconnects.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include <unistd.h>

#include "cli/commands.h"
#include "cli/session.h"
#include "fields/field_range.h"
#include "link/discovery.h"
#include "link/usb_discovery.h"
#include "model/fixed_text.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "protocol/connection.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace t6::cli {
namespace {

// Carries out one job per command against the unit: arguments and files are checked first, then a
// Session connects and the job runs. Jobs that send are queued or loaded and then drained, while
// answers that come later arrive through the session's `ui` callbacks as RunUntil waits. RunInfo
// and RunRecall hold the link lock while they print from the global model, which the link thread
// also uses. EditOnUnit is the shared path for commands that edit the model themselves: it edits
// under the lock, lets go, then waits for the sent copy to catch up.
std::optional<unsigned> ParseNumber(const std::string& text, unsigned maximum) {
    // Six digits reach at most 999999, so the multiplication below cannot overflow. Leading zeros
    // count too: "0000010" is refused.
    if (text.empty() || text.size() > 6) return std::nullopt;
    unsigned value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + unsigned(ch - '0');
    }
    if (value > maximum) return std::nullopt;
    return value;
}

// More meter lines than anyone waits for: about an hour at the poll rate.
constexpr unsigned kMostMeterLines = 100000;

// "[--force] FILE": the file, and whether --force came before it.
std::optional<std::pair<std::string, bool>> FileMaybeForced(Arguments arguments) {
    // A single word is taken as the file, whatever it says.
    if (arguments.size() == 1) return std::pair{arguments[0], false};
    // The option must come first; "FILE --force" gives nothing, and the callers answer with the
    // usage status.
    if (arguments.size() == 2 && arguments[0] == "--force") return std::pair{arguments[1], true};
    return std::nullopt;
}

// A file holding a value no page could set goes to the unit only with
// --force; the first such field is named.
int RefuseOutOfRange(const std::string& path, const std::optional<FieldOutOfRange>& found) {
    // `found` must hold a field, as it is dereferenced unchecked; both callers test it first.
    return Fail(path + ": " + OutOfRangeText(*found) + " (--force writes it all the same)");
}

// Mode 16 gives "16" and mode 17 gives "F1".
std::string ModeLabel(int number) {
    // Modes 17..21 are the F modes.
    return number > 16 ? "F" + std::to_string(number - 16) : std::to_string(number);
}

}  // namespace

int RunInfo(const GlobalOptions& options, Arguments arguments) {
    if (!arguments.empty()) return kExitUsage;
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    Connection& c = session.connection();
    // Taken once Connect has returned and held to the end, so the mode, its name and the slot
    // names all belong to one state of the model.
    std::lock_guard lock(LinkLock());
    const Model& m = TheModel();
    const Link link = c.ActiveLink();
    std::printf("port: %s\n", c.Target(link).c_str());
    std::printf("mode: %s %s\n", ModeLabel(m.system.presetNumber).c_str(),
                Printable(ReadFixedText(m.image.presetName)).c_str());
    // Slots are shown from 1 but stored from 0: slot 1 is read from slots[0].
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        std::printf("slot %2d: %s\n", slot,
                    Printable(ReadFixedText(m.bank.slots[std::size_t(slot - 1)].presetName)).c_str());
    }
    std::printf("unitSlotRecords: %d\n", TheProtocolState().unitSlotRecords.load());
    std::printf("store permission: %d\n", TheProtocolState().unitInfo.load());
    return kExitOk;
}

int RunPull(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    // The output path is judged before connecting, so a refused name costs no synchronisation.
    const OutputTarget target = OutputPath(arguments[0], FileForm::Preset);
    if (target.status != kExitOk) return target.Refuse();
    const std::filesystem::path& out = target.path;
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    // Nothing is queued here: the synchronisation done by Connect has already brought the unit's
    // settings into the model.
    if (const PresetError error = SavePresetTo(out, session.Files()); error != PresetError::None)
        return FileFailure(out, error);
    std::printf("%s\n", Printable(out.string()).c_str());
    return kExitOk;
}

int RunPush(const GlobalOptions& options, Arguments arguments) {
    const auto given = FileMaybeForced(arguments);
    if (!given) return kExitUsage;
    const auto& [path, force] = *given;
    // A bank read as a single preset is 2778 bytes of its first modes: the
    // unit would be sent nonsense for every setting.
    if (IsBankFileName(path)) return BadInput(path + ": a bank file; push-bank writes a whole bank");
    if (const auto problem = InputFileProblem(path, FileForm::Preset)) return Fail(*problem);
    // The file is read twice: into this probe, so that it can be refused before there is a link,
    // and again by LoadPreset once connected.
    PresetRecords probe;
    if (const PresetError error = ReadPresetFile(path, probe); error != PresetError::None)
        return FileFailure(path, error);
    // The search runs with --force as well; the option only drops the refusal, and unreadable
    // files are still turned away above.
    if (const auto found = FirstFieldOutOfRange(probe); found && !force) return RefuseOutOfRange(path, found);
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    if (const PresetError error = LoadPreset(path, session.Files()); error != PresetError::None)
        return FileFailure(path, error);
    // A successful load is not yet success for the command; the exit status follows what Drain
    // reports.
    return session.Drain() ? kExitOk : kExitFailure;
}

int RunPullBank(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    const OutputTarget target = OutputPath(arguments[0], FileForm::Bank);
    if (target.status != kExitOk) return target.Refuse();
    const std::filesystem::path& out = target.path;
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    PresetError saved = PresetError::None;
    // Set before the read is queued, so the bank cannot arrive unnoticed. The callback cannot
    // return a status, so it leaves the save's result in `saved`.
    session.ui.onBank = [&] { saved = SaveBankTo(out, session.Files()); };
    session.Queue([&] { session.connection().ReadBank(); });
    // Two waits: Drain for the queued request, then the arrival of the bank. Counting arrivals
    // means a bank that came in during the drain is seen too.
    if (!session.Drain() || !session.RunUntil([&] { return session.ui.bankArrivals > 0; }, kStepTimeout))
        return kExitFailure;
    // Has meaning only after the waits above, since `saved` starts as None and would look like
    // success if no bank had come.
    if (saved != PresetError::None) return FileFailure(out, saved);
    std::printf("%s\n", Printable(out.string()).c_str());
    return kExitOk;
}

int RunPushBank(const GlobalOptions& options, Arguments arguments) {
    const auto given = FileMaybeForced(arguments);
    if (!given) return kExitUsage;
    const auto& [path, force] = *given;
    if (!IsBankPath(path)) return BadInput(path + ": a bank file's name contains \".dat\"");
    if (const auto problem = InputFileProblem(path, FileForm::Bank)) return Fail(*problem);
    auto probe = std::make_unique<BankRecords>();
    if (const PresetError error = ReadBankFile(path, *probe); error != PresetError::None)
        return FileFailure(path, error);
    // The whole bank is checked before connecting, so one bad field in any mode stops the push
    // unless --force is given.
    if (const auto found = FirstFieldOutOfRange(*probe); found && !force) return RefuseOutOfRange(path, found);
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    if (const PresetError error = LoadBank(path, session.Files()); error != PresetError::None)
        return FileFailure(path, error);
    return session.Drain() ? kExitOk : kExitFailure;
}

int RunRecall(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    const auto mode = ParseNumber(arguments[0], kSlotCount);
    // ParseNumber sets only an upper limit, so zero is turned away here.
    if (!mode || *mode == 0) return BadUsage("the mode is a number 1.." + std::to_string(kSlotCount));
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    Connection& c = session.connection();
    session.Queue([&] { c.RecallMode(int(*mode)); });
    if (!session.Drain()) return kExitFailure;
    std::lock_guard lock(LinkLock());
    // Prints the mode the model holds after the drain rather than the number asked for.
    std::printf("%s %s\n", ModeLabel(TheModel().system.presetNumber).c_str(),
                Printable(ReadFixedText(TheModel().image.presetName)).c_str());
    return kExitOk;
}

int RunMeters(const GlobalOptions& options, Arguments arguments) {
    unsigned count = 10;
    if (arguments.size() == 2 && arguments[0] == "--count") {
        const auto parsed = ParseNumber(arguments[1], kMostMeterLines);
        if (!parsed || *parsed == 0)
            return BadUsage("--count takes a whole number 1.." + std::to_string(kMostMeterLines));
        count = *parsed;
    } else if (!arguments.empty()) {
        return kExitUsage;
    }
    Session session(options);
    // The unit's meter answers are reported while the system page shows.
    TheModel().view.currentPage = kTabSystem;
    if (!session.Connect()) return kExitFailure;
    unsigned printed = 0;
    // Each answer prints one line, levels or limiters, and counts as one: --count 10 means ten
    // lines of both kinds together, not ten pairs.
    session.ui.onMeters = [&](int pollCommand) {
        const LevelMeterState& meters = TheMeterState();
        // Both kinds share one array, levels first: the first limiter is at index kMeterCount.
        const std::size_t first = pollCommand == kCmdMeterLevels ? 0 : kMeterCount;
        std::string line = pollCommand == kCmdMeterLevels ? "levels:  " : "limiters:";
        for (std::size_t i = 0; i < kMeterCount; ++i) line += " " + std::to_string(meters.meters[first + i].load());
        std::printf("%s\n", line.c_str());
        // Stdout is buffered when it is a pipe or a file; the flush lets a reader see each line as
        // it comes.
        std::fflush(stdout);
        ++printed;
    };
    return session.RunUntil([&] { return printed >= count; }, kStepTimeout) ? kExitOk : kExitFailure;
}

// `edit` runs once, under the link lock, and must not take that lock itself. `what` is only a
// view, used in the failure message, so its text must last for the whole call.
int EditOnUnit(const GlobalOptions& options, std::string_view what, const std::function<UnitEdit()>& edit,
               const std::function<bool()>& allSent) {
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    UnitEdit outcome;
    {
        // The block ends the lock before the wait below: the link thread sends nothing while it is
        // held, so waiting under it would never succeed.
        std::lock_guard lock(LinkLock());
        outcome = edit();
    }
    // A failed edit and one that changed nothing both end here with the edit's own status, so a
    // dry run returns success without a wait.
    if (outcome.status != kExitOk || !outcome.changed) return outcome.status;
    return session.WaitUntilSent(allSent) ? kExitOk : Fail("did not reach the unit: " + std::string(what));
}

}  // namespace t6::cli
