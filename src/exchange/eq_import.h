// SPDX-License-Identifier: GPL-3.0-or-later
// A filter text mapped onto one equaliser of the unit, and the report of what
// became of every filter line.
//
// Bands take the peaking and shelving filters in line order: the frequency
// goes to the nearest code and the Q to the nearest table entry (both on a
// log scale), the gain to the nearest 0.2 dB step inside the band's range;
// a value beyond the unit's range is clamped and said so. High- and
// low-pass filters go to the crossover sides with the slope whose sections
// they are (a first-order pass is the 6 dB/oct slope). Bands no filter
// fills become bypass (their other bytes kept);
// crossover sides no filter names stay as they were. The text's own
// "Preamp" is never copied: the report gives the headroom the applied curve
// needs instead.
//
// The text's curve is that of every filter the text holds for the
// equaliser, whether the unit can build it or not. A filter line that
// cannot be read has no curve: it is named, and unless such lines are to be
// skipped the import is refused, since the report could not say what it loses.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exchange/eq_text.h"
#include "exchange/equaliser.h"
#include "response/response_grid.h"

namespace t6::exchange {

// The report covers 20 Hz .. 20 kHz of the response grid.
inline constexpr double kReportLowHz = 20.0;
inline constexpr double kReportHighHz = 20000.0;

enum class LineOutcome { Applied, Adjusted, Skipped };

// What becomes of an import whose text holds a filter line that cannot be read.
enum class UnreadableFilters { Refuse, Skip };

struct ReportLine {
    int line = 0;
    std::string source;
    LineOutcome outcome = LineOutcome::Applied;
    std::string applied;               // "band 3: P 1240 Hz Q 1.40 -3.4 dB", "high-pass: ..."; empty when skipped
    std::string changes;               // "Fc -0.8 %, Q -0.7 %, gain +0.1 dB"
    std::vector<std::string> reasons;  // clamps, approximations, why skipped, how the line was read
};

struct CurvePoint {
    double db = 0;
    double hz = 0;
};

struct ImportPlan {
    EqualiserRecords before;
    EqualiserRecords after;
    std::vector<ReportLine> lines;  // every filter line of the text, in line order
    int applied = 0;                // filters that reached a band or a crossover side
    int skipped = 0;
    int bandsUsed = 0;
    bool highPassNamed = false, lowPassNamed = false;
    // Largest |text curve - applied curve| over 20 Hz .. 20 kHz.
    CurvePoint largestDifference;
    // Highest point of the equaliser's curve after the import over the same
    // range; the level to take off so the equaliser cannot clip.
    CurvePoint highest;
    std::optional<double> preampDb;
    std::vector<std::string> warnings;
    bool chinese = false;  // the language of every text of the plan and its report
    // Lines that cannot be read at all, and those of them that name a filter
    // kind (a filter of the text the curves leave out).
    std::vector<int> unreadable, unreadableFilters;
    UnreadableFilters onUnreadable = UnreadableFilters::Refuse;

    // The text gave at least one filter the equaliser took.
    bool Usable() const { return applied > 0; }
    // Refused for a filter line that cannot be read.
    bool Refused() const { return !unreadableFilters.empty() && onUnreadable == UnreadableFilters::Refuse; }
    // What an import of the plan writes: `after`, or nothing.
    bool Writes() const { return Usable() && !Refused(); }
    double HeadroomDb() const { return highest.db > 0 ? highest.db : 0.0; }
};

// Maps the parsed text onto `current`; `current` itself is not changed.
// The reasons are written in Chinese with `chinese`, else in English.
ImportPlan PlanImport(const ParsedText& text, const EqualiserRecords& current, bool chinese = false,
                      UnreadableFilters onUnreadable = UnreadableFilters::Refuse);

// The report as lines of text in the plan's language, with the equaliser's
// title at its head. A plan that writes nothing says so instead of what
// becomes of the bands it leaves.
std::string FormatReport(const ImportPlan& plan, std::string_view title);

// The summed dB curve of an equaliser's records as the engine computes it.
DbCurve EqualiserCurve(const EqualiserRecords& records);
// The highest point of a curve between kReportLowHz and kReportHighHz.
CurvePoint HighestPoint(const DbCurve& db);

// Nearest entry of an ascending list on a log scale (exact ties go to the
// higher entry); `clamped` tells whether x lay outside the list.
int NearestOnLogScale(std::span<const double> ascending, double x, bool* clamped = nullptr);

}  // namespace t6::exchange
