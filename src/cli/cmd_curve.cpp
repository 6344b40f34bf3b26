// curve FILE.dia EQ [--section N]: the response of one equaliser of a preset
// file, as the EQ graph computes it, one "frequency_hz,db" line per grid entry.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/commands.h"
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
    if (arguments.size() != 2 && arguments.size() != 4) return kExitUsage;
    const std::optional<int> eq = ParseInt(arguments[1]);
    if (!eq || *eq < 0 || *eq >= kEqChannelCount)
        return BadUsage("EQ is a number 0.." + std::to_string(kEqChannelCount - 1));
    std::optional<int> section;
    if (arguments.size() == 4) {
        if (arguments[2] != "--section") return BadUsage("unknown option " + arguments[2]);
        section = ParseInt(arguments[3]);
        if (!section) return BadUsage("--section takes a section number");
    }

    // The sets exist once bound, and their sizes do not depend on the
    // records: a section number is checked before the file is read.
    InstallCurveSets();
    TheCurveSets().BindAll();
    const CKTVEQ* set = TheCurveSets().ByEqChannel(*eq);
    if (section && !set->GetAt(*section)) {
        return BadUsage("equaliser " + std::to_string(*eq) + " has sections 0.." + std::to_string(set->GetSize() - 1));
    }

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
    const auto& hz = ResponseGrid::Get().hz;
    for (int k = 0; k < kGridPoints; ++k) std::printf("%g,%.9f\n", hz[k], db[k]);
    return kExitOk;
}

}  // namespace t6::cli
