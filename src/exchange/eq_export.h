// SPDX-License-Identifier: GPL-3.0-or-later
// One equaliser written as a filter text that the correction tools' reader
// takes, and that ParseEqText and PlanImport read back to the same records:
//
//   Preamp: -3.2 dB
//   Filter 1: ON PK Fc 1240 Hz Gain -3.4 dB Q 1.40
//   Filter 2: ON LSC Fc 80.3 Hz Gain 4.0 dB Q 0.71
//   Filter 3: ON HP Fc 50.6 Hz
//
// The preamp is always on the first line (one widely used reader takes line
// 1 as the preamp whatever it says) and is the level the curve needs taken
// off, 0.0 when it stays at or below 0 dB. Bypassed bands are left out. A
// crossover side goes out as "HP"/"LP" (12 dB Butterworth) or as its
// cascade of "HPQ"/"LPQ" sections; an odd slope has no such form and is
// written as a comment, with a warning. Decimals are '.', and no frequency
// has exactly three of them (the reader would take it in thousands).
//
// The curve of any graph goes out as CSV, "freq_hz,db" on the first line.
#pragma once

#include <string>
#include <vector>

#include "exchange/equaliser.h"
#include "response/response_grid.h"

namespace t6::exchange {

struct ExportedText {
    std::string text;
    std::vector<std::string> warnings;
};

// The warnings are in Chinese with `chinese`; the text is always the format's.
ExportedText ExportEqText(const EqualiserRecords& records, std::string_view title, bool chinese = false);

// One line per grid entry under the "freq_hz,db" header.
std::string CurveCsv(const DbCurve& db);

}  // namespace t6::exchange
