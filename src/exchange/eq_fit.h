// SPDX-License-Identifier: GPL-3.0-or-later
// An equaliser fitted to a measurement on the unit's own grid.
//
// The search runs over the values a band can hold (frequency code, Q index,
// gain code, peaking or shelf kind), never over continuous values rounded at
// the end, and scores every candidate with the response engine's own band
// curves, so the errors it reports are those of the curve the graph draws.
//
// The measured level plus the equaliser (its bands and its crossover sides
// as they stand) is brought as close as it goes to the target over a
// frequency range, on the response grid's points there (1/36 octave, so
// every octave weighs the same). The overall level is free: errors are
// taken after the mean difference is removed.
//
// How: bands are placed one at a time where they take away most of the
// remaining error (every kind, frequency and Q on a coarse lattice of the
// codes, the gain from a least-squares estimate, snapped); after each
// placement and at the end every band is improved in turn by a descent over
// neighbouring codes (frequency, Q, kind, each with its best gain), and each
// band is then taken out and placed again where that helps. A band that no
// longer takes away error is set to bypass.
//
// The highest gain (the equaliser's, or maxBoostDb) bounds every band's
// gain. Since the level is free, a broad cut lifts everything else: a high
// shelf of -12 dB at 40 Hz is a bass boost of 12 dB once the volume is
// raised to match. The report says how far the bands lift their highest
// point above their median level, and maxLiftDb bounds that when given.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exchange/eq_import.h"
#include "exchange/equaliser.h"
#include "exchange/level_text.h"
#include "response/response_grid.h"

namespace t6::exchange {

inline constexpr double kFitLowHz = 20.0;
inline constexpr double kFitHighHz = 20000.0;
// The fewest grid points of the range the measurement must cover.
inline constexpr int kLeastFitPoints = 10;

struct FitOptions {
    // The level the result should have; flat when neither is given. A file's
    // curve is held at its end values beyond its ends.
    std::optional<LevelCurve> target;
    double tiltDbPerDecade = 0.0;  // with no target file: the slope of a straight target
    int bands = -1;                // at most this many bands; -1: every band of the equaliser
    double lowHz = kFitLowHz, highHz = kFitHighHz;
    std::optional<double> maxBoostDb;  // no band above this gain; default the equaliser's highest
    std::optional<double> maxQ;        // no band narrower than this Q; default the Q list's end
    // No frequency lifted by the bands more than this above their median level; default no bound.
    std::optional<double> maxLiftDb;
    // Told the share of the work done (0..1), from the thread that fits.
    std::function<void(double done)> progress;
    // Set from any thread to stop the fit; it then returns with `cancelled`.
    const std::atomic<bool>* cancel = nullptr;
    bool chinese = false;  // the language of FitResult::error
};

struct FitErrors {
    double rmsDb = 0;
    double largestDb = 0;  // largest |error|
    double largestHz = 0;  // where it lies
};

struct FitResult {
    bool ok = false;
    bool cancelled = false;
    std::string error;  // why nothing was fitted
    EqualiserRecords before, after;
    int bandsUsed = 0;
    double lowHz = 0, highHz = 0;  // the range the errors cover: the option's, within the measurement
    FitErrors errorBefore;         // the measurement with the equaliser's bands flat (its crossover sides kept)
    FitErrors errorAfter;          // with the fitted bands
    // Over the range: the bands' highest point above their median level, and
    // the whole equaliser's highest point (the level to take off so it cannot clip).
    CurvePoint lift, highest;
    // On the response grid, for drawing; NaN outside the fitted range. Each
    // is moved to a mean of 0 dB over the range, so all three meet on one
    // level (the level being free).
    DbCurve measured{}, target{}, result{};
};

FitResult FitEqualiser(const LevelCurve& measurement, const EqualiserRecords& current, const FitOptions& options);

// The measurement and the target as FitResult draws them, before a fit;
// nothing when the measurement covers too little of the range, and then
// why in `error` (as FitEqualiser would say it).
struct FitPreview {
    DbCurve measured, target;
};
std::optional<FitPreview> PreviewFit(const LevelCurve& measurement, const FitOptions& options,
                                     std::string* error = nullptr);

// The report as lines of text: the equaliser's title, every band set (kind,
// frequency, Q and gain as the page shows them), the errors before and
// after over the range.
std::string FormatFitReport(const FitResult& result, std::string_view title, bool chinese = false);

// A band as the page shows it: "PEQ  1000Hz 0.71Q -3.0dB".
std::string BandAsShown(const EqBand& band);

// The RMS and largest error of `eqDb` added to `measuredDb` against
// `targetDb` over the grid points between lowHz and highHz, the mean
// difference removed. Points where any curve is NaN are left out.
FitErrors CurveErrors(const DbCurve& measuredDb, const DbCurve& eqDb, const DbCurve& targetDb, double lowHz,
                      double highHz);

}  // namespace t6::exchange
