// SPDX-License-Identifier: GPL-3.0-or-later
// diff: the settings in which two preset files, or a file and the unit,
// differ, one line per field in the order of the field table. Exit status
// as diff(1) has it: 0 equal, 1 different, 2 trouble.
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/session.h"
#include "fields/field_diff.h"
#include "model/fixed_text.h"
#include "model/preset_file.h"

namespace t6::cli {
namespace {

constexpr std::string_view kUnit = "unit";

// The records of one side: a ".dia" file as stored, or the unit's current
// settings as the synchronisation read them. Trouble is reported on stderr.
std::optional<PresetRecords> Side(const std::string& name, const GlobalOptions& options,
                                  std::unique_ptr<Session>& session) {
    PresetRecords records;
    if (name == kUnit) {
        if (!session) {
            session = std::make_unique<Session>(options);
            if (!session->Connect()) return std::nullopt;
        }
        std::lock_guard lock(LinkLock());
        records.system = TheModel().system;
        records.image = TheModel().image;
        return records;
    }
    if (IsBankPath(name)) {
        BadInput(name + ": a bank file; diff compares single presets");
        return std::nullopt;
    }
    if (const auto problem = InputFileProblem(name, FileForm::Preset)) {
        BadInput(*problem);
        return std::nullopt;
    }
    if (const PresetError error = ReadPresetFile(name, records); error != PresetError::None) {
        BadInput(name + ": " + std::string(PresetErrorText(error, false)));
        return std::nullopt;
    }
    return records;
}

}  // namespace

int RunDiff(const GlobalOptions& options, Arguments arguments) {
    std::vector<std::string> names;
    bool codes = false;
    for (const std::string& word : arguments) {
        if (word == "--codes") {
            codes = true;
        } else if (word.starts_with("--")) {
            return BadUsage("unknown option " + word);
        } else {
            names.push_back(word);
        }
    }
    if (names.size() != 2) return kExitUsage;
    // Both files are checked before the unit is looked for.
    std::unique_ptr<Session> session;
    for (const std::string& name : names) {
        if (name != kUnit && !Side(name, options, session)) return BadInput();
    }
    const auto before = Side(names[0], options, session);
    if (!before) return BadInput();
    const auto after = Side(names[1], options, session);
    if (!after) return BadInput();

    const auto differences = DifferingFields(before->image, before->system, after->image, after->system);
    bool nameShown = false;
    for (const FieldDifference& d : differences) {
        // The name's characters read better as the one text they make.
        if (d.field->name.starts_with("presetName[")) {
            if (!nameShown && !codes) {
                std::printf("presetName: \"%s\" \u2192 \"%s\"\n",
                            Printable(ReadFixedText(before->image.presetName)).c_str(),
                            Printable(ReadFixedText(after->image.presetName)).c_str());
            }
            nameShown = true;
            if (!codes) continue;
        }
        std::string from = std::to_string(d.before), to = std::to_string(d.after);
        if (!codes) {
            // Two codes that a page shows alike (a delay between two slider
            // steps) are told apart by their codes.
            const std::string shownFrom = ShownText(*d.field, d.before, true);
            const std::string shownTo = ShownText(*d.field, d.after, true);
            if (shownFrom != shownTo) from = shownFrom, to = shownTo;
        }
        std::printf("%s: %s \u2192 %s\n", d.field->name.c_str(), from.c_str(), to.c_str());
    }
    return differences.empty() ? kExitOk : kExitFailure;
}

}  // namespace t6::cli
