// SPDX-License-Identifier: GPL-3.0-or-later
// EQ exchange: the filter texts of room-correction and headphone tools into
// one equaliser of a preset file or of the unit, and one equaliser out as
// such a text.
//
//   import-eq TEXT EQ --preset IN.dia --out OUT.dia   file to file
//   import-eq TEXT EQ                                 to the unit
//   export-eq EQ [--preset IN.dia]                    from a file or the unit
//
// The whole text is read and mapped before anything is written or sent.
#include <cstdio>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "exchange/eq_export.h"
#include "exchange/eq_import.h"
#include "exchange/eq_text.h"
#include "exchange/equaliser.h"
#include "model/model.h"
#include "model/preset_file.h"

namespace t6::cli {
namespace {

// Moves filters between text and one equaliser, held either in a preset file or in the unit. An
// import fills this struct from the command line, parses the whole text, and only then branches to
// the file or the unit; both branches share PlanAndReport, which works out the new records and
// prints the report without changing the image. Export takes the opposite way through PrintExport.
// The commands work on the shared model, so a preset's records are copied into it before an
// equaliser is planned, written or printed. Without `preset` the unit is meant.
struct ImportArguments {
    std::string text;
    EqChannel eq = 0;
    std::optional<std::string> preset, out;
    exchange::ShelfReading shelves = exchange::ShelfReading::Corner;
    bool dryRun = false;
    exchange::UnreadableFilters onUnreadable = exchange::UnreadableFilters::Refuse;
};

// The words after the command; kExitOk, or the usage status (BadUsage says why).
int ReadImportArguments(Arguments arguments, ImportArguments& into) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // Takes the word after the option and moves the loop's index past it, so that it is not
        // read again as a word of its own. At the last word it returns false and leaves the slot
        // alone. The following word is taken whatever it looks like, and a repeated option
        // overwrites the earlier value.
        auto value = [&](std::optional<std::string>& slot) {
            if (i + 1 >= arguments.size()) return false;
            slot = arguments[++i];
            return true;
        };
        if (word == "--preset") {
            if (!value(into.preset)) return BadUsage("--preset needs a file");
        } else if (word == "--out") {
            if (!value(into.out)) return BadUsage("--out needs a file");
        } else if (word == "--shelves") {
            std::optional<std::string> reading;
            if (!value(reading) || (*reading != "centre" && *reading != "corner"))
                return BadUsage("--shelves takes centre or corner");
            into.shelves = *reading == "centre" ? exchange::ShelfReading::Centre : exchange::ShelfReading::Corner;
        } else if (word == "--dry-run") {
            into.dryRun = true;
        } else if (word == "--skip-unreadable") {
            into.onUnreadable = exchange::UnreadableFilters::Skip;
        } else if (word.size() > 1 && word.starts_with("--")) {
            return BadUsage("unknown option " + word);
        } else {
            // A lone "-" gets here as well, and as the text argument it stands for standard input.
            positional.push_back(word);
        }
    }
    if (positional.size() != 2) return kExitUsage;
    into.text = positional[0];
    if (const int status = ReadEqualiserWord(positional[1], into.eq); status != kExitOk) return status;
    // Judged after the loop because the options may come in any order.
    return CheckPresetAndOut(bool(into.preset), bool(into.out), into.dryRun);
}

std::string Title(EqChannel eq) {
    return "equaliser " + std::to_string(eq) + " (" + std::string(exchange::NameOfEqualiser(eq)) + ")";
}

// The text read and parsed for `eq`; false (the reason on stderr) when it
// cannot be read.
bool ReadText(const ImportArguments& arguments, exchange::ParsedText& parsed) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    const std::string shownName = arguments.text == "-" ? "standard input" : arguments.text;
    if (!exchange::ReadTextSource(arguments.text, bytes, error)) {
        Fail(shownName + ": " + error);
        return false;
    }
    exchange::ParseOptions options;
    options.shelves = arguments.shelves;
    // The index is in range because ReadEqualiserWord accepted the equaliser earlier. The parser
    // gets this equaliser's channel names along with the shelf reading.
    options.channelNames = exchange::EqualiserNames()[std::size_t(arguments.eq)].channelNames;
    exchange::ParseResult result = exchange::ParseEqBytes(bytes, options);
    if (!result.ok) {
        Fail(shownName + ": " + result.error);
        return false;
    }
    // `parsed` is filled only on success; on both failures above it keeps what it held.
    parsed = std::move(result.text);
    return true;
}

// The plan for the equaliser inside `image`, with the report printed.
// Nothing when the equaliser follows another (a wrong request: `status`
// kExitUsage), when a filter line cannot be read (unless such lines are
// skipped) or when the text gave it nothing (kExitFailure); the reason on
// stderr.
std::optional<exchange::ImportPlan> PlanAndReport(const ImportArguments& arguments, const exchange::ParsedText& parsed,
                                                  const ParamImage& image, int& status) {
    // Asked before any planning, so a following equaliser is turned away without a report. The
    // message names the leader, which is where the import has to go while the link is set.
    if (const auto leader = exchange::LeaderOf(image, arguments.eq)) {
        status = BadInput(std::string(exchange::NameOfEqualiser(arguments.eq)) + " follows " +
                          std::string(exchange::NameOfEqualiser(*leader)) + " while their link is set; import into " +
                          std::string(exchange::NameOfEqualiser(*leader)));
        return std::nullopt;
    }
    const auto current = exchange::ReadEqualiser(image, arguments.eq);
    exchange::ImportPlan plan = exchange::PlanImport(parsed, *current, false, arguments.onUnreadable);
    // Printed before the two refusals below, so the user sees what became of the filters even when
    // nothing is written.
    std::fputs(exchange::FormatReport(plan, Title(arguments.eq)).c_str(), stdout);
    const std::string shownName = arguments.text == "-" ? std::string("standard input") : arguments.text;
    if (plan.Refused()) {
        std::string lines;
        // Joins the line numbers for the message: 3 and 7 become "3, 7".
        for (const int line : plan.unreadableFilters) lines += (lines.empty() ? "" : ", ") + std::to_string(line);
        status = Fail(shownName + ": line(s) " + lines +
                      " hold a filter that cannot be read; nothing written (--skip-unreadable imports the others)");
        return std::nullopt;
    }
    if (!plan.Usable()) {
        // Tells a text without any filter line from one whose filters were all unsuitable, so that
        // the message gives the right cause.
        const bool noFilterLines = parsed.filters.empty() && parsed.skipped.empty();
        status = Fail(shownName + (noFilterLines ? ": no \"Filter:\" line" : ": no filter this equaliser can take") +
                      "; nothing written");
        return std::nullopt;
    }
    return plan;
}

int ImportIntoFile(const ImportArguments& arguments, const exchange::ParsedText& parsed) {
    if (const auto problem = InputFileProblem(*arguments.preset, FileForm::Preset)) return Fail(*problem);
    PresetRecords records;
    if (const PresetError error = ReadPresetFile(*arguments.preset, records); error != PresetError::None)
        return FileFailure(*arguments.preset, error);
    // The file's records become the model's, so that output equalisers are
    // those of the file's output mode and the save writes them as the
    // program saves a preset.
    Model& model = TheModel();
    model.image = records.image;
    model.system = records.system;
    int status = kExitOk;
    // `status` is set by PlanAndReport only when it returns no plan, and is then the exit status
    // of the command.
    const auto plan = PlanAndReport(arguments, parsed, model.image, status);
    if (!plan) return status;
    // A dry run ends after the report, before the model or the output path is touched. That is why
    // CheckPresetAndOut lets it go without --out.
    if (arguments.dryRun) return kExitOk;
    exchange::WriteEqualiser(model.image, arguments.eq, plan->after);
    // The target is examined only now, so a bad output path shows up after the report. By then
    // only the model in memory has changed.
    const OutputTarget target = OutputPath(*arguments.out, FileForm::Preset);
    if (target.status != kExitOk) return target.Refuse();
    const std::filesystem::path& out = target.path;
    // SavePresetTo is given just the path: what it saves is the model, which is why the plan was
    // written into model.image first.
    if (const PresetError error = SavePresetTo(out); error != PresetError::None) return FileFailure(out, error);
    std::printf("%s\n", Printable(out.string()).c_str());
    return kExitOk;
}

// The equaliser that is never sent is refused before EditOnUnit is called. The first callback
// plans against the model's current image and changes it; the second compares the image with its
// sent copy. Both capture by reference, so `arguments` and `parsed` must outlive the call.
int ImportIntoUnit(const GlobalOptions& options, const ImportArguments& arguments, const exchange::ParsedText& parsed) {
    if (const auto refused = RefuseUnsentEqualiser(arguments.eq)) return *refused;
    return EditOnUnit(
        options, "the imported filters of " + Title(arguments.eq),
        [&]() -> UnitEdit {
            Model& model = TheModel();
            int status = kExitOk;
            const auto plan = PlanAndReport(arguments, parsed, model.image, status);
            // The second value of the result is true only on the path that wrote to the image; a
            // refusal and a dry run both return false.
            if (!plan) return {status, false};
            if (arguments.dryRun) return {kExitOk, false};
            exchange::WriteEqualiser(model.image, arguments.eq, plan->after);
            return {kExitOk, true};
        },
        [&] {
            const Model& model = TheModel();
            // Compares this equaliser alone, so differences elsewhere between the image and the
            // sent copy do not count here.
            return exchange::SameRecords(*exchange::ReadEqualiser(model.image, arguments.eq),
                                         *exchange::ReadEqualiser(model.sentImage, arguments.eq));
        });
}

// The text goes to stdout and the warnings to stderr, so redirected output holds nothing but the
// filter text.
void PrintExport(EqChannel eq, const ParamImage& image) {
    const exchange::ExportedText exported = exchange::ExportEqText(*exchange::ReadEqualiser(image, eq), Title(eq));
    std::fputs(exported.text.c_str(), stdout);
    for (const std::string& warning : exported.warnings)
        std::fprintf(stderr, "t6ctl: warning: %s\n", Printable(warning).c_str());
}

}  // namespace

// `eq` is assigned only when the word is known; otherwise the usage status is returned and `eq`
// keeps its value.
int ReadEqualiserWord(const std::string& word, EqChannel& eq) {
    const std::optional<EqChannel> found = exchange::EqualiserByName(word);
    if (!found) return BadUsage("no equaliser \"" + word + "\"; EQ is 0..17 or a name t6ctl --help lists");
    eq = *found;
    return kExitOk;
}

// Neither option means the unit, and both mean file to file. --preset alone passes only with
// --dry-run, --out alone never.
int CheckPresetAndOut(bool preset, bool out, bool dryRun) {
    if (out && !preset) return BadUsage("--out goes with --preset");
    if (preset && !out && !dryRun) return BadUsage("--preset needs --out (or --dry-run)");
    return kExitOk;
}

// An empty result means the equaliser may go to the unit; a value is the exit status to return at
// once. Imports into a file do not ask, so this equaliser can still be filled there.
std::optional<int> RefuseUnsentEqualiser(EqChannel eq) {
    constexpr EqChannel kUnsentEqualiser = 7;
    if (eq != kUnsentEqualiser) return std::nullopt;
    return BadInput("reverbSpare is never sent to the unit; use --preset");
}

int RunImportEq(const GlobalOptions& options, Arguments arguments) {
    ImportArguments parsedArguments;
    if (const int status = ReadImportArguments(arguments, parsedArguments); status != kExitOk) return status;
    exchange::ParsedText parsed;
    // The text is parsed before the choice of target, so one that cannot be read ends the command
    // with neither preset nor unit touched.
    if (!ReadText(parsedArguments, parsed)) return kExitFailure;
    return parsedArguments.preset ? ImportIntoFile(parsedArguments, parsed)
                                  : ImportIntoUnit(options, parsedArguments, parsed);
}

int RunExportEq(const GlobalOptions& options, Arguments arguments) {
    // Either the equaliser alone, or the equaliser, --preset and a file. Two words can be neither,
    // so they are refused here and arguments[2] exists below.
    if (arguments.size() != 1 && arguments.size() != 3) return kExitUsage;
    EqChannel eq = 0;
    if (const int status = ReadEqualiserWord(arguments[0], eq); status != kExitOk) return status;
    if (arguments.size() == 3) {
        if (arguments[1] != "--preset") return BadUsage("unknown option " + arguments[1]);
        if (const auto problem = InputFileProblem(arguments[2], FileForm::Preset)) return Fail(*problem);
        PresetRecords records;
        if (const PresetError error = ReadPresetFile(arguments[2], records); error != PresetError::None)
            return FileFailure(arguments[2], error);
        TheModel().image = records.image;  // output equalisers follow the file's output mode
        PrintExport(eq, TheModel().image);
        return kExitOk;
    }
    // Nothing is edited: the first callback prints and returns false for a change, and the second
    // has no condition to wait on.
    return EditOnUnit(
        options, {},
        [&]() -> UnitEdit {
            PrintExport(eq, TheModel().image);
            return {kExitOk, false};
        },
        [] { return true; });
}

}  // namespace t6::cli
