// SPDX-License-Identifier: GPL-3.0-or-later
// The fit on the unit's grid against what users do today: a continuous
// 10-band parametric fit made by another tool and imported (every band
// snapped to the unit's steps by import-eq's mapping). Both are scored over
// 20 Hz - 10 kHz with the level offset removed, on ten synthetic speakers
// (synthetic_speakers.h); and the time of a 10-band fit over 20 Hz - 20 kHz
// on one core.
//
//   fit_bench [--write DIR]   DIR: the ten measurements as text files
//
// Prints "met" or "MISSED" for each goal and exits 1 when one is missed.
#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/eq_fit.h"
#include "exchange/eq_import.h"
#include "exchange/eq_text.h"
#include "model/codes.h"
#include "response/biquad.h"
#include "synthetic_speakers.h"

namespace t6::bench {
namespace {

// Scores two corrections of each synthetic speaker with the same measure and turns the comparison
// into an exit code. A measurement goes down two paths that start from the same flat equaliser:
// ContinuousFit, whose result is rounded into text and imported, and the fitter that works on the
// unit's steps. Both end as a dB curve on the shared response grid, where Score and Lift read
// them. The process is pinned to one core before anything is timed, and the timed runs come before
// the scoring.
constexpr int kSpeakers = 10;
constexpr int kBands = 10;
constexpr double kScoreLowHz = 20.0, kScoreHighHz = 10000.0;
// Held against the slowest speaker's best run, not against the median that is printed beside it.
constexpr double kTimeGoalSeconds = 2.0;
constexpr int kTimedRuns = 3;

// The stand-in for a published result: what a correction tool's fitter
// makes, 10 peaking filters over 20 Hz - 20 kHz, Fc 20 Hz - 20 kHz, Q 0.18 -
// 6, gain -12 .. +12 dB, continuous; written with the usual decimals.
constexpr double kPublishedLowHz = 20.0, kPublishedHighHz = 20000.0;
constexpr double kQLow = 0.18, kQHigh = 6.0, kGainLimit = 12.0;
// Filter b owns p[3b], p[3b + 1] and p[3b + 2] in this order. Section, Bound, the step size in
// Refine and the text in Imported all rely on it, so a change of the layout has to reach each of
// them.
constexpr int kParameters = 3 * kBands;  // log10 Fc, ln Q, gain per filter

// The flat start both paths share: ten bands at 1 kHz and 0 dB, the low-pass at its highest
// frequency code. As import and fit begin from the same records, a difference in score comes from
// the bands they set.
exchange::EqualiserRecords Fresh() {
    exchange::EqualiserRecords eq;
    EqBand band;
    band.freqCode.set(std::uint16_t(kFreqCode1kHz));
    band.gainCode = std::uint8_t(kGainCodeZeroDb);
    band.qIndex = std::uint8_t(kQIndexDefault);
    eq.bands.assign(kBands, band);
    eq.hasCrossover = true;
    eq.lowPass.side = 1;
    eq.lowPass.freqCode.set(std::uint16_t(kFreqCodeMax));
    return eq;
}

// Samples the measurement at the grid's own frequencies, so that index k means the same frequency
// here as in the curves from SectionDb and the two can be added point by point.
DbCurve OnGrid(const exchange::LevelCurve& m) {
    DbCurve db;
    for (int k = 0; k < kGridPoints; ++k) db[std::size_t(k)] = m.At(ResponseGrid::Get().hz[std::size_t(k)]);
    return db;
}

// The highest point of an equaliser's curve above its median level, over the scored range.
double Lift(const DbCurve& eq) {
    std::vector<double> v;
    double top = -1e9;
    for (int k = 0; k < kGridPoints; ++k) {
        const double hz = ResponseGrid::Get().hz[std::size_t(k)];
        if (hz < kScoreLowHz || hz > kScoreHighHz) continue;
        v.push_back(eq[std::size_t(k)]);
        top = std::max(top, eq[std::size_t(k)]);
    }
    // A partial sort is enough for the middle value; with an even count this takes the upper of
    // the two middle ones. Subtracting it makes the result independent of the overall level: a
    // curve raised by 3 dB everywhere has the same lift.
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return top - v[v.size() / 2];
}

double Score(const exchange::LevelCurve& m, const DbCurve& eq) {
    const DbCurve flat{};
    return exchange::CurveErrors(OnGrid(m), eq, flat, kScoreLowHz, kScoreHighHz).rmsDb;
}

// --- the continuous fit: greedy placement, then Levenberg-Marquardt ---------------

class ContinuousFit {
public:
    // Keeps the grid points from 20 Hz to highHz and, for each, the correction that would flatten
    // the speaker: a peak of +3 dB gives a wanted value of -3 dB.
    ContinuousFit(const exchange::LevelCurve& m, double highHz) {
        const auto& hz = ResponseGrid::Get().hz;
        for (int k = 0; k < kGridPoints; ++k)
            if (hz[std::size_t(k)] >= kPublishedLowHz && hz[std::size_t(k)] <= highHz) points_.push_back(k);
        const DbCurve db = OnGrid(m);
        for (int k : points_) want_.push_back(-db[std::size_t(k)]);
    }

    // Places the filters one at a time and refines all those placed so far after each, so earlier
    // filters can give way to later ones. The starting values (1 kHz, Q 1, 0 dB) have no influence
    // on the way, as Residual reads only the first b filters.
    std::array<double, kParameters> Run() {
        std::array<double, kParameters> p{};
        for (int b = 0; b < kBands; ++b) {
            p[3 * std::size_t(b) + 1] = std::log(1.0);
            p[3 * std::size_t(b)] = 3.0;
        }
        for (int b = 0; b < kBands; ++b) {
            // The next filter where the error is largest, then all refined.
            const std::vector<double> e = Residual(p, b);
            std::size_t at = 0;
            for (std::size_t i = 0; i < e.size(); ++i)
                if (std::fabs(e[i]) > std::fabs(e[at])) at = i;
            p[3 * std::size_t(b)] = std::log10(ResponseGrid::Get().hz[std::size_t(points_[at])]);
            p[3 * std::size_t(b) + 1] = std::log(1.4);
            // The opposite of the error cancels it at that point: +5 dB too much starts the filter
            // at -5 dB, and +15 dB is held to -12 dB.
            p[3 * std::size_t(b) + 2] = std::clamp(-e[at], -kGainLimit, kGainLimit);
            Refine(p, b + 1, 60);
        }
        Refine(p, kBands, 300);
        return p;
    }

private:
    // Frequency and Q are kept as logarithms, so equal steps are equal ratios and neither can turn
    // negative; here they are turned back, 3.0 into 1000 Hz.
    static BiquadCoeffs Section(const std::array<double, kParameters>& p, int b) {
        const std::size_t i = 3 * std::size_t(b);
        return DesignBiquad(SectionType::Peaking, std::pow(10.0, p[i]), std::exp(p[i + 1]), p[i + 2]);
    }

    // The error at the points with `bands` filters, its mean removed.
    std::vector<double> Residual(const std::array<double, kParameters>& p, int bands) const {
        // Sections in series multiply their gains, so their dB values add. Only the entries of sum
        // at points_ are filled and read.
        DbCurve sum{}, db;
        for (int b = 0; b < bands; ++b) {
            SectionDb(Section(p, b), db);
            for (int k : points_) sum[std::size_t(k)] += db[std::size_t(k)];
        }
        std::vector<double> e;
        double mean = 0;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            e.push_back(sum[std::size_t(points_[i])] - want_[i]);
            mean += e.back();
        }
        // Without this the filters would spend gain on a mere level offset: errors of 4 and 6 dB
        // become -1 and +1. At least one grid point must lie in the range.
        mean /= double(e.size());
        for (double& x : e) x -= mean;
        return e;
    }

    static double Squares(const std::vector<double>& e) {
        double s = 0;
        for (double x : e) s += x * x;
        return s;
    }

    // Limits apply to the stored form, so the bounds for frequency and Q are logarithms too: about
    // 1.30 to 4.30 for 20 Hz to 20 kHz.
    static void Bound(std::array<double, kParameters>& p, int bands) {
        for (int b = 0; b < bands; ++b) {
            const std::size_t i = 3 * std::size_t(b);
            p[i] = std::clamp(p[i], std::log10(kPublishedLowHz), std::log10(kPublishedHighHz));
            p[i + 1] = std::clamp(p[i + 1], std::log(kQLow), std::log(kQHigh));
            p[i + 2] = std::clamp(p[i + 2], -kGainLimit, kGainLimit);
        }
    }

    // Levenberg-Marquardt on the first `bands` filters. Throughout, e and error belong to the
    // current p, and p changes only when the sum of squares falls, so the result is never worse
    // than the start.
    void Refine(std::array<double, kParameters>& p, int bands, int iterations) const {
        const int n = 3 * bands;
        std::vector<double> e = Residual(p, bands);
        double error = Squares(e), lambda = 1e-2;
        for (int it = 0; it < iterations; ++it) {
            // Jacobian by forward differences.
            std::vector<std::vector<double>> jac(static_cast<std::size_t>(n));
            for (int j = 0; j < n; ++j) {
                std::array<double, kParameters> q = p;
                // Every third parameter is a gain in dB and takes the larger step; the other two
                // are logarithms.
                const double h = j % 3 == 2 ? 1e-4 : 1e-6;
                q[std::size_t(j)] += h;
                const std::vector<double> eq = Residual(q, bands);
                jac[std::size_t(j)].resize(e.size());
                for (std::size_t i = 0; i < e.size(); ++i) jac[std::size_t(j)][i] = (eq[i] - e[i]) / h;
            }
            // The normal equations: a is the Jacobian's transpose times itself, g the negative
            // gradient, so that the solved step leads downhill.
            std::vector<double> a(static_cast<std::size_t>(n * n)), g(static_cast<std::size_t>(n));
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c <= r; ++c) {
                    double s = 0;
                    for (std::size_t i = 0; i < e.size(); ++i) s += jac[std::size_t(r)][i] * jac[std::size_t(c)][i];
                    a[std::size_t(r * n + c)] = a[std::size_t(c * n + r)] = s;
                }
                double s = 0;
                for (std::size_t i = 0; i < e.size(); ++i) s += jac[std::size_t(r)][i] * e[i];
                g[std::size_t(r)] = -s;
            }
            bool better = false;
            // A rejected step costs no new Jacobian: the same a and g are tried again with four
            // times the damping, which shortens the step.
            for (int tries = 0; tries < 8 && !better; ++tries) {
                // Solve overwrites both its arguments, so each try works on copies.
                std::vector<double> m = a, step = g;
                // Damping scales the diagonal instead of adding to it, which suits parameters of
                // different units. A zero on the diagonal stays zero and makes Solve return false.
                for (int d = 0; d < n; ++d) m[std::size_t(d * n + d)] *= 1.0 + lambda;
                if (!Solve(m, step, n)) {
                    lambda *= 4;
                    continue;
                }
                std::array<double, kParameters> q = p;
                for (int j = 0; j < n; ++j) q[std::size_t(j)] += step[std::size_t(j)];
                // Bounded before it is scored, so the error compared is that of a filter set
                // within the limits.
                Bound(q, bands);
                const std::vector<double> eq = Residual(q, bands);
                const double next = Squares(eq);
                if (next < error) {
                    better = true;
                    p = q;
                    e = eq;
                    // A gain below one part in 10^10 counts as converged; setting it ends the
                    // outer loop. This has to come before error is overwritten.
                    if (error - next < 1e-10 * error) it = iterations;
                    error = next;
                    lambda = std::max(lambda / 3, 1e-9);
                } else {
                    lambda *= 4;
                }
            }
            if (!better) break;
        }
    }

    // Cholesky in place; the solution in b. False when not positive definite.
    static bool Solve(std::vector<double>& m, std::vector<double>& b, int n) {
        // Factors m into a lower triangle times its transpose, reading and writing only the lower
        // half. The negated test also refuses a NaN pivot.
        for (int j = 0; j < n; ++j) {
            double d = m[std::size_t(j * n + j)];
            for (int k = 0; k < j; ++k) d -= m[std::size_t(j * n + k)] * m[std::size_t(j * n + k)];
            if (!(d > 0)) return false;
            d = std::sqrt(d);
            m[std::size_t(j * n + j)] = d;
            for (int i = j + 1; i < n; ++i) {
                double s = m[std::size_t(i * n + j)];
                for (int k = 0; k < j; ++k) s -= m[std::size_t(i * n + k)] * m[std::size_t(j * n + k)];
                m[std::size_t(i * n + j)] = s / d;
            }
        }
        // Forward substitution with the lower triangle; the loop after it runs backwards with the
        // transpose, hence the swapped indices there.
        for (int i = 0; i < n; ++i) {
            double s = b[std::size_t(i)];
            for (int k = 0; k < i; ++k) s -= m[std::size_t(i * n + k)] * b[std::size_t(k)];
            b[std::size_t(i)] = s / m[std::size_t(i * n + i)];
        }
        for (int i = n - 1; i >= 0; --i) {
            double s = b[std::size_t(i)];
            for (int k = i + 1; k < n; ++k) s -= m[std::size_t(k * n + i)] * b[std::size_t(k)];
            b[std::size_t(i)] = s / m[std::size_t(i * n + i)];
        }
        return true;
    }

    std::vector<int> points_;
    // Runs parallel to points_: want_[i] is the wanted dB at grid index points_[i].
    std::vector<double> want_;
};

// The continuous result over 20 Hz - highHz as the tool's text, imported as import-eq does.
DbCurve Imported(const exchange::LevelCurve& m, double highHz = kPublishedHighHz) {
    const std::array<double, kParameters> p = ContinuousFit(m, highHz).Run();
    std::string text = "Preamp: 0.0 dB\n";
    for (int b = 0; b < kBands; ++b) {
        const std::size_t i = 3 * std::size_t(b);
        // The rounding is part of what is compared: 1234.6 Hz, -3.27 dB and Q 1.414 reach the
        // parser as 1235 Hz, -3.3 dB and Q 1.41, before the import snaps them to the unit's steps.
        text += exchange::FormatC("Filter %d: ON PK Fc %.0f Hz Gain %.1f dB Q %.2f\n", b + 1, std::pow(10.0, p[i]),
                                  p[i + 2], std::exp(p[i + 1]));
    }
    const exchange::ImportPlan plan = exchange::PlanImport(exchange::ParseEqText(text), Fresh());
    return exchange::EqualiserCurve(plan.after);
}

DbCurve Fitted(const exchange::LevelCurve& m, const exchange::FitOptions& options) {
    const exchange::FitResult fit = exchange::FitEqualiser(m, Fresh(), options);
    if (!fit.ok) std::fprintf(stderr, "fit failed: %s\n", fit.error.c_str());
    return exchange::EqualiserCurve(fit.after);
}

// Takes a copy, so the caller's order by speaker survives the sort. An even count gives the mean
// of the middle two (1, 2, 3, 10 gives 2.5); v must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// The fit runs on one thread; keep the process on one core so that the
// figure is one core's.
void StayOnOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // sched_getcpu returns -1 on failure, which becomes core 0. The result of pinning is not
    // checked; if it is refused, the benchmark runs on unpinned.
    CPU_SET(std::max(sched_getcpu(), 0), &set);
    sched_setaffinity(0, sizeof set, &set);
}

}  // namespace
}  // namespace t6::bench

int main(int argc, char** argv) {
    using namespace t6;
    using namespace t6::bench;
    StayOnOneCore();
    std::vector<Speaker> speakers;
    for (int i = 1; i <= kSpeakers; ++i) speakers.push_back(MakeSpeaker(i));
    if (argc == 3 && std::string(argv[1]) == "--write") {
        std::filesystem::create_directories(argv[2]);
        for (const Speaker& s : speakers) {
            std::string file = s.name;
            std::replace(file.begin(), file.end(), ' ', '-');
            std::ofstream(std::filesystem::path(argv[2]) / (file + ".txt")) << ExportText(s);
        }
    }

    // Time: 10 bands over 20 Hz - 20 kHz, the best of a few runs per speaker.
    std::vector<double> seconds;
    for (const Speaker& s : speakers) {
        double best = 1e9;
        for (int run = 0; run < kTimedRuns; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const exchange::FitResult fit = exchange::FitEqualiser(s.curve, Fresh(), {});
            // The minimum leaves out runs slowed by other work on the machine.
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!fit.ok) return 1;
        }
        seconds.push_back(best);
    }
    const double slowest = *std::max_element(seconds.begin(), seconds.end());
    std::printf("10-band fit, 20 Hz - 20 kHz, one core: median %.3f s, slowest %.3f s\n", Median(seconds), slowest);

    exchange::FitOptions toTenK;
    toTenK.lowHz = kScoreLowHz;
    toTenK.highHz = kScoreHighHz;
    // Copied after the range is set, so both option sets fit the scored range and differ only in
    // the Q and boost limits.
    exchange::FitOptions gentle = toTenK;
    gentle.maxQ = 4.0;
    gentle.maxBoostDb = 6.0;
    std::printf("\nRMS error over 20 Hz - 10 kHz, level offset removed (synthetic speakers):\n");
    std::printf("%-11s %9s %11s %8s %8s %15s %18s %14s\n", "", "measured", "imported", "fit", "ratio", "fit Q<=4 +6dB",
                "imported (10 kHz)", "lift imp/fit");
    std::vector<double> ratios;
    int better = 0;
    for (const Speaker& s : speakers) {
        const double raw = Score(s.curve, DbCurve{});
        const DbCurve importedEq = Imported(s.curve), fitEq = Fitted(s.curve, toTenK);
        const double imported = Score(s.curve, importedEq);
        const double fit = Score(s.curve, fitEq);
        const double soft = Score(s.curve, Fitted(s.curve, gentle));
        // The continuous fit once more over the scored range only, as the usual one also spends
        // its filters on 10 - 20 kHz, which the score ignores. This is a printed column only; the
        // ratios and goals use the 20 kHz version.
        const double importedTo10k = Score(s.curve, Imported(s.curve, kScoreHighHz));
        // Below 1 the grid fit is closer: 1.2 dB against 3.0 dB gives 0.40. The goal takes the
        // median of these ratios, so one extreme speaker cannot decide it.
        ratios.push_back(fit / imported);
        // Adds 1 for a strictly smaller error; a tie does not count as better.
        better += fit < imported;
        std::printf("%-11s %6.2f dB %8.2f dB %5.2f dB %8.2f %12.2f dB %15.2f dB %6.1f/%4.1f dB\n", s.name.c_str(), raw,
                    imported, fit, fit / imported, soft, importedTo10k, Lift(importedEq), Lift(fitEq));
    }
    const double median = Median(ratios);
    std::printf("median ratio fit / imported: %.2f\n\n", median);

    bool allMet = true;
    // Collects the verdicts instead of returning at the first miss, so each goal gets its line
    // before the exit code is set.
    auto goal = [&](const char* what, bool met) {
        std::printf("goal %s: %s\n", what, met ? "met" : "MISSED");
        allMet = allMet && met;
    };
    goal("10-band fit within 2 s on one core", slowest <= kTimeGoalSeconds);
    // The 9 is written out and goes with kSpeakers = 10; a change of the number of speakers needs
    // this goal and its text changed too.
    goal("better than the imported result on at least 9 of 10", better >= 9);
    goal("at most half the imported result's error in the median", median <= 0.5);
    return allMet ? 0 : 1;
}
