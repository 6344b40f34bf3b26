// SPDX-License-Identifier: GPL-3.0-or-later
// fit: an equaliser fitted to a measured level, on the unit's own codes.
//
//   fit MEASUREMENT EQ --preset IN.dia --out OUT.dia [OPTIONS]   file to file
//   fit MEASUREMENT EQ [OPTIONS]                                 to the unit
//
// Both texts are read and the fit made before anything is written or sent;
// on the unit the fitted bands go out as one batch, as apply's lines do.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "exchange/eq_fit.h"
#include "exchange/equaliser.h"
#include "exchange/level_text.h"
#include "model/model.h"
#include "model/preset_file.h"

namespace t6::cli {
namespace {

// Turns the command line into a fit request, reads the measured curve and the optional target, and
// hands both to one of two endings: a preset file that is read, fitted and saved, or the unit's
// live settings edited through EditOnUnit. Both endings put their records in the global model and
// share FitAndReport, which only reads the image it is given. Options are checked before a curve
// is opened, and curves are read before a preset is opened or a link made, so bad input ends the
// command with nothing changed.
struct FitArguments {
    std::string measurement;
    EqChannel eq = 0;
    std::optional<std::string> preset, out, target;
    exchange::FitOptions fit;
    bool dryRun = false;
};

// The whole word must be one finite number: "3dB" fails because parsing stops at the "d", and
// "inf" parses but fails the finite test.
std::optional<double> Number(const std::string& word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// One pass over the words fills `into`; rules that join two options wait until after the loop, so
// options may come in any order. A repeated option replaces the earlier one.
int ReadFitArguments(Arguments arguments, FitArguments& into) {
    std::vector<std::string> positional;
    std::optional<double> tilt;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        std::optional<std::string> value;
        // Steps `i` onto the value, so the loop does not read it again as an option or a
        // positional word. On the last word it returns false and leaves `value` empty.
        auto take = [&] {
            if (i + 1 >= arguments.size()) return false;
            value = arguments[++i];
            return true;
        };
        if (word == "--preset") {
            if (!take()) return BadUsage("--preset needs a file");
            into.preset = value;
        } else if (word == "--out") {
            if (!take()) return BadUsage("--out needs a file");
            into.out = value;
        } else if (word == "--target") {
            if (!take()) return BadUsage("--target needs a file");
            into.target = value;
        } else if (word == "--tilt") {
            // take() has to run first, since it fills `value`. The test is whether a number was
            // read, not whether it is nonzero, so "--tilt 0" is accepted.
            if (!take() || !(tilt = Number(*value))) return BadUsage("--tilt takes dB per decade");
        } else if (word == "--bands") {
            const std::optional<double> n = take() ? Number(*value) : std::nullopt;
            // The bounds are tested before the cast to int, which keeps the conversion in range;
            // 2.5 is refused because it differs from its floor.
            if (!n || *n < 1 || *n != std::floor(*n) || *n > 1000) return BadUsage("--bands takes a count from 1");
            into.fit.bands = int(*n);
        } else if (word == "--range") {
            if (!take()) return BadUsage("--range takes LO:HI in Hz");
            // "20:20000" splits into 20 and 20000. Without a colon both ends stay empty, and "20:"
            // fails because Number refuses an empty word.
            const auto colon = value->find(':');
            const std::optional<double> lo =
                colon == std::string::npos ? std::nullopt : Number(value->substr(0, colon));
            const std::optional<double> hi =
                colon == std::string::npos ? std::nullopt : Number(value->substr(colon + 1));
            // Only LO is tested against zero, as the next check puts HI above it.
            if (!lo || !hi || *lo <= 0) return BadUsage("--range takes LO:HI in Hz");
            if (*lo >= *hi) return BadUsage("--range needs LO below HI");
            into.fit.lowHz = *lo;
            into.fit.highHz = *hi;
        } else if (word == "--max-boost") {
            const std::optional<double> db = take() ? Number(*value) : std::nullopt;
            if (!db || *db < 0) return BadUsage("--max-boost takes dB from 0");
            into.fit.maxBoostDb = db;
        } else if (word == "--max-q") {
            const std::optional<double> q = take() ? Number(*value) : std::nullopt;
            if (!q || *q < 0.4) return BadUsage("--max-q takes a Q from 0.4");
            into.fit.maxQ = q;
        } else if (word == "--max-lift") {
            const std::optional<double> db = take() ? Number(*value) : std::nullopt;
            if (!db || *db < 0) return BadUsage("--max-lift takes dB from 0");
            into.fit.maxLiftDb = db;
        } else if (word == "--dry-run") {
            into.dryRun = true;
        } else if (word.size() > 1 && word.starts_with("--")) {
            // A lone "-" does not come here; it becomes a positional word, which ReadCurves
            // reports as standard input.
            return BadUsage("unknown option " + word);
        } else {
            positional.push_back(word);
        }
    }
    if (positional.size() != 2) return kExitUsage;
    into.measurement = positional[0];
    if (const int status = ReadEqualiserWord(positional[1], into.eq); status != kExitOk) return status;
    // Tested on presence, so even "--tilt 0" clashes with a target.
    if (tilt && into.target) return BadUsage("--tilt or --target, not both");
    if (tilt) into.fit.tiltDbPerDecade = *tilt;
    // Only whether each path was given is passed on; the answer becomes the status of the whole
    // parse.
    return CheckPresetAndOut(bool(into.preset), bool(into.out), into.dryRun);
}

std::string Title(EqChannel eq) {
    return "equaliser " + std::to_string(eq) + " (" + std::string(exchange::NameOfEqualiser(eq)) + ")";
}

// Both texts read; false (the reason on stderr) when one cannot be.
bool ReadCurves(FitArguments& arguments, exchange::LevelCurve& measurement) {
    // Reports its own failure and fills `curve` only on success, so the callers just pass the
    // false on.
    auto read = [](const std::string& path, exchange::LevelCurve& curve) {
        exchange::LevelReadResult r = exchange::ReadLevelFile(path);
        if (!r.ok) {
            Fail((path == "-" ? std::string("standard input") : path) + ": " + r.error);
            return false;
        }
        curve = std::move(r.curve);
        return true;
    };
    if (!read(arguments.measurement, measurement)) return false;
    if (!arguments.target) return true;
    exchange::LevelCurve target;
    if (!read(*arguments.target, target)) return false;
    // The option held only a path; from here on the fit options carry the curve itself.
    arguments.fit.target = std::move(target);
    return true;
}

// The fit for the equaliser inside `image`, with the report printed;
// nothing when the equaliser follows another or the fit failed (the reason
// on stderr).
std::optional<exchange::FitResult> FitAndReport(const FitArguments& arguments, const exchange::LevelCurve& measurement,
                                                const ParamImage& image) {
    // Tested before fitting, so a linked equaliser costs no work and the message can name the one
    // to fit instead.
    if (const auto leader = exchange::LeaderOf(image, arguments.eq)) {
        Fail(std::string(exchange::NameOfEqualiser(arguments.eq)) + " follows " +
             std::string(exchange::NameOfEqualiser(*leader)) + " while their link is set; fit " +
             std::string(exchange::NameOfEqualiser(*leader)));
        return std::nullopt;
    }
    // The bands now in the image go into the fit, but the image is const here: the new bands exist
    // only in the result until a caller writes `after` back. A dry run relies on this.
    exchange::FitResult result =
        exchange::FitEqualiser(measurement, *exchange::ReadEqualiser(image, arguments.eq), arguments.fit);
    if (!result.ok) {
        Fail(arguments.measurement + ": " + result.error + "; nothing written");
        return std::nullopt;
    }
    // Printed before the caller writes anything, so a dry run shows the same report as a real one.
    std::fputs(exchange::FormatFitReport(result, Title(arguments.eq)).c_str(), stdout);
    return result;
}

// Needs `preset` to be set, which RunFit has tested. No session is opened on this path.
int FitIntoFile(const FitArguments& arguments, const exchange::LevelCurve& measurement) {
    PresetRecords records;
    if (const PresetError error = ReadPresetFile(*arguments.preset, records); error != PresetError::None)
        return FileFailure(*arguments.preset, error);
    // The file's records become the model's, as import-eq does.
    Model& model = TheModel();
    // SavePreset is given only a path, so the records reach it through the global model; the
    // system part is copied as well as the image.
    model.image = records.image;
    model.system = records.system;
    const auto result = FitAndReport(arguments, measurement, model.image);
    if (!result) return kExitFailure;
    // Leaves before `out` is dereferenced below, and before the model's bands are changed.
    if (arguments.dryRun) return kExitOk;
    exchange::WriteEqualiser(model.image, arguments.eq, result->after);
    const std::filesystem::path chosen(*arguments.out);
    if (const PresetError error = SavePreset(chosen); error != PresetError::None)
        return FileFailure(PresetSavePath(chosen), error);
    // Names the path PresetSavePath gives for the chosen one, as the failure message does.
    std::printf("%s\n", PresetSavePath(chosen).c_str());
    return kExitOk;
}

int FitIntoUnit(const GlobalOptions& options, const FitArguments& arguments, const exchange::LevelCurve& measurement) {
    // Comes before EditOnUnit, so a refused equaliser never opens a session.
    if (const auto refused = RefuseUnsentEqualiser(arguments.eq)) return *refused;
    // The fit runs under the link lock, a second at most: the link thread
    // waits for it without sending, so the bands go out together after it.
    return EditOnUnit(
        options, "the fitted bands of " + std::string(exchange::NameOfEqualiser(arguments.eq)),
        [&]() -> UnitEdit {
            // Runs after EditOnUnit has connected, so the image fitted here is the one the
            // synchronisation left in the model.
            Model& model = TheModel();
            const auto result = FitAndReport(arguments, measurement, model.image);
            // The false says the model was not changed; EditOnUnit then returns the status at once
            // instead of waiting for a send.
            if (!result) return {kExitFailure, false};
            if (arguments.dryRun) return {kExitOk, false};
            exchange::WriteEqualiser(model.image, arguments.eq, result->after);
            return {kExitOk, true};
        },
        [&] {
            const Model& model = TheModel();
            // The edit went into `image` alone; the wait ends when this equaliser's records in the
            // sent copy match it. Differences elsewhere in the image do not hold it up.
            return exchange::SameRecords(*exchange::ReadEqualiser(model.image, arguments.eq),
                                         *exchange::ReadEqualiser(model.sentImage, arguments.eq));
        });
}

}  // namespace

int RunFit(const GlobalOptions& options, Arguments arguments) {
    FitArguments parsed;
    if (const int status = ReadFitArguments(arguments, parsed); status != kExitOk) return status;
    exchange::LevelCurve measurement;
    if (!ReadCurves(parsed, measurement)) return kExitFailure;
    // The presence of --preset alone picks the ending; the global options matter only on the way
    // to the unit.
    return parsed.preset ? FitIntoFile(parsed, measurement) : FitIntoUnit(options, parsed, measurement);
}

}  // namespace t6::cli
