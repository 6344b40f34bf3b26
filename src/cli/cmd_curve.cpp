// SPDX-License-Identifier: GPL-3.0-or-later
// curve FILE.dia EQ [--section N] [--csv]: the response of one equaliser of a
// preset file, as the EQ graph computes it, one "frequency_hz,db" line per grid
// entry (--csv: under a "freq_hz,db" header line).
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "exchange/eq_export.h"
#include "exchange/equaliser.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "response/curve_sets.h"

namespace t6::cli {
namespace {

std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

int RunCurve(const GlobalOptions& /*options*/, Arguments arguments) {
    if (arguments.size() < 2) return kExitUsage;
    const std::optional<EqChannel> eq = exchange::EqualiserByName(arguments[1]);
    if (!eq)
        return BadUsage("EQ is a number 0.." + std::to_string(kEqChannelCount - 1) + " or a name t6ctl --help lists");
    std::optional<int> section;
    bool csv = false;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        if (arguments[i] == "--csv") {
            csv = true;
        } else if (arguments[i] == "--section" && !section) {
            if (i + 1 == arguments.size() || !(section = ParseInt(arguments[++i])))
                return BadUsage("--section takes a section number");
        } else {
            return BadUsage("unknown option " + arguments[i]);
        }
    }

    // The sets exist once bound, and their sizes do not depend on the
    // records: a section number is checked before the file is read.
    InstallCurveSets();
    TheCurveSets().BindAll();
    const CKTVEQ* set = TheCurveSets().ByEqChannel(*eq);
    if (section && !set->GetAt(*section)) {
        return BadUsage("equaliser " + std::to_string(*eq) + " has sections 0.." + std::to_string(set->GetSize() - 1));
    }

    if (const auto problem = InputFileProblem(arguments[0], FileForm::Preset)) return Fail(*problem);
    PresetRecords records;
    if (const PresetError error = ReadPresetFile(arguments[0], records); error != PresetError::None)
        return FileFailure(arguments[0], error);

    // The file's records as they stand: no links applied, imageSum untouched.
    Model& model = TheModel();
    model.image = records.image;
    model.system = records.system;
    TheCurveSets().BindAll();
    set = TheCurveSets().ByEqChannel(*eq);  // an output channel follows the file's output mode

    DbCurve db;
    if (section)
        db = set->GetAt(*section)->Db();
    else
        set->SumDb(db);
    const std::string lines = exchange::CurveCsv(db);
    // Without --csv the lines come without their header, as they always have.
    std::fputs(csv ? lines.c_str() : lines.c_str() + lines.find('\n') + 1, stdout);
    return kExitOk;
}

}  // namespace t6::cli
