// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/eq_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "exchange/eq_import.h"
#include "exchange/text_format.h"
#include "model/codes.h"
#include "response/biquad.h"
#include "response/filter.h"

namespace t6::exchange {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The placement lattice: every third frequency code (1/12 octave), every
// fourth Q index; shelves up to Q 1.4, beyond which their cookbook curve
// rings and a peaking band does the job better.
constexpr int kPlaceFreqStep = 3;
constexpr int kPlaceQStep = 4;
constexpr int kPlaceShelfQIndexMax = 22;
// The best candidate of each third of an octave (by the estimate) is scored
// exactly: the estimate knows nothing of the lift bound, and where the
// error is largest the bound may be reached already.
constexpr int kPlaceBucketCodes = 12;
// The gain at which a candidate's shape is taken for the estimate: +6 dB.
constexpr int kShapeGainCode = 150;
// Descent steps over frequency codes and Q indices, widest first.
constexpr int kDescentSteps[] = {8, 4, 2, 1};
constexpr int kDiagonalSteps[] = {2, 1};
// Rounds of taking each band out and placing it again.
constexpr int kReseatRounds = 3;
// Improvements smaller than this share of the error are none (a sum of
// squares over a few hundred points; rounding alone moves it by less).
constexpr double kLeastGain = 1e-9;
constexpr double kLiftPenalty = 1.0;

constexpr FitErrors kNoErrors{kNaN, kNaN, kNaN};

// A band as the search holds it: its codes and its curve on the grid.
struct Candidate {
    int kind = kEqBypass;
    int freq = kFreqCode1kHz;
    int q = kQIndexDefault;
    int gain = kGainCodeZeroDb;

    bool Flat() const { return kind == kEqBypass || gain == kGainCodeZeroDb; }
};

SectionType TypeOfKind(int kind) {
    return kind == kEqLowShelf    ? SectionType::LowShelf
           : kind == kEqHighShelf ? SectionType::HighShelf
                                  : SectionType::Peaking;
}

// The curve exactly as a band section computes it (CFilter::Recalculate).
void BandDb(const Candidate& c, DbCurve& db) {
    if (c.Flat()) {
        db.fill(0.0);
        return;
    }
    SectionDb(DesignBiquad(TypeOfKind(c.kind), EqFreqOfCode(c.freq), QOfIndex(c.q), GainDbOfCode(c.gain)), db);
}

class Fitter {
public:
    Fitter(int first, int last, const DbCurve& want, const FitOptions& options, int bandCount, int gainMin, int gainMax,
           int qMax)
        : first_(first),
          last_(last),
          want_(want),
          options_(options),
          gainMin_(gainMin),
          gainMax_(gainMax),
          qMax_(qMax),
          liftDb_(options.maxLiftDb ? *options.maxLiftDb : std::numeric_limits<double>::infinity()),
          bands_(std::size_t(bandCount)),
          curves_(std::size_t(bandCount)) {
        for (DbCurve& curve : curves_) curve.fill(0.0);
        sum_.fill(0.0);
        freqLow_ = NearestEqFreqCode(ResponseGrid::Get().hz[std::size_t(first)]);
        freqHigh_ = NearestEqFreqCode(ResponseGrid::Get().hz[std::size_t(last)]);
    }

    // False when cancelled.
    bool Run() {
        const int n = int(bands_.size());
        const int work = n * (1 + kReseatRounds);
        int done = 0;
        for (int j = 0; j < n; ++j) {
            if (Cancelled()) return false;
            Place(j);
            for (int i = 0; i <= j; ++i) Improve(i);
            Report(++done, work);
        }
        for (int round = 0; round < kReseatRounds; ++round) {
            const double start = Total();
            for (int j = 0; j < n; ++j) {
                if (Cancelled()) return false;
                Reseat(j);
                Report(++done, work);
            }
            if (Total() > start * (1.0 - 1e-6)) break;  // nothing moved: the rest would find nothing either
        }
        Repair();
        Report(work, work);
        return !Cancelled();
    }

    const std::vector<Candidate>& Bands() const { return bands_; }

private:
    // Within the lift bound: while the bands' highest point stands beyond it,
    // the band that sets it furthest above the median point (a boost there,
    // or a broad cut beneath the median) is stepped one code towards 0 dB.
    void Repair() {
        std::vector<std::pair<double, int>> levels;  // (level, grid entry)
        while (true) {
            int top = first_;
            levels.clear();
            for (int k = first_; k <= last_; ++k) {
                levels.emplace_back(sum_[k], k);
                if (sum_[k] > sum_[top]) top = k;
            }
            const auto middle = levels.begin() + std::ptrdiff_t(levels.size() / 2);
            std::nth_element(levels.begin(), middle, levels.end());
            if (sum_[top] - middle->first <= liftDb_ + 1e-9) return;
            const int median = middle->second;
            int lifter = -1;
            double most = 0;
            for (int j = 0; j < int(bands_.size()); ++j) {
                const double lift = curves_[std::size_t(j)][top] - curves_[std::size_t(j)][median];
                if (!bands_[std::size_t(j)].Flat() && (lifter < 0 || lift > most)) {
                    lifter = j;
                    most = lift;
                }
            }
            if (lifter < 0) return;
            Candidate c = bands_[std::size_t(lifter)];
            c.gain += c.gain > kGainCodeZeroDb ? -1 : +1;
            if (c.gain == kGainCodeZeroDb) c.kind = kEqBypass;
            DbCurve db;
            BandDb(c, db);
            Set(lifter, c, db);
        }
    }

    bool Cancelled() const { return options_.cancel && options_.cancel->load(std::memory_order_relaxed); }
    void Report(int done, int work) const {
        if (options_.progress) options_.progress(double(done) / double(work));
    }

    // What band j should be, the others as they are: want - (sum - band j).
    void Wanted(int j, DbCurve& r) const {
        for (int k = first_; k <= last_; ++k) r[k] = want_[k] - sum_[k] + curves_[std::size_t(j)][k];
    }

    // The error's sum of squares with `db` in place of the band, the mean removed.
    // Lifting a frequency beyond the lift bound above the bands' median level
    // costs as if every point erred by the excess times sqrt(kLiftPenalty):
    // the search may pass the bound on its way, and Repair ends within it.
    double Score(const DbCurve& r, const DbCurve& db) const {
        double s = 0, s2 = 0, highest = -1e300, lowest = 1e300;
        for (int k = first_; k <= last_; ++k) {
            const double e = db[k] - r[k];
            s += e;
            s2 += e * e;
            const double bands = e + want_[k];
            highest = std::max(highest, bands);
            lowest = std::min(lowest, bands);
        }
        const double n = double(last_ - first_ + 1);
        double penalty = 0;
        if (highest - lowest > liftDb_) {
            const double excess = highest - MedianOfBands(r, db) - liftDb_;
            if (excess > 0) penalty = kLiftPenalty * n * excess * excess;
        }
        return s2 - s * s / n + penalty;
    }

    double MedianOfBands(const DbCurve& r, const DbCurve& db) const {
        scratch_.clear();
        for (int k = first_; k <= last_; ++k) scratch_.push_back(db[k] - r[k] + want_[k]);
        const auto middle = scratch_.begin() + std::ptrdiff_t(scratch_.size() / 2);
        std::nth_element(scratch_.begin(), middle, scratch_.end());
        return *middle;
    }

    double Total() const {
        DbCurve none{};
        DbCurve r;
        for (int k = first_; k <= last_; ++k) r[k] = want_[k] - sum_[k];
        return Score(r, none);
    }

    // The best gain code for c's kind, frequency and Q against r: a
    // least-squares estimate from the curve's shape, then steps of one code
    // while they help. Leaves c.gain and db at the best; returns its score.
    double BestGain(const DbCurve& r, Candidate& c, DbCurve& db) const {
        int code = c.gain == kGainCodeZeroDb ? kShapeGainCode : c.gain;
        for (int round = 0; round < 2; ++round) {
            Candidate shape = c;
            shape.gain = code;
            BandDb(shape, db);
            const int estimate = EstimateGain(r, db, code);
            const bool near = std::abs(estimate - code) <= 2;
            code = estimate;
            if (near || estimate == kGainCodeZeroDb) break;
        }
        c.gain = code;
        BandDb(c, db);
        double best = Score(r, db);
        DbCurve trial;
        if (Candidate twin; TwinOf(c, twin)) {
            BandDb(twin, trial);
            const double score = Score(r, trial);
            if (score <= best * (1.0 + 1e-9)) {
                best = score;
                c = twin;
                db = trial;
            }
        }
        for (const int direction : {+1, -1}) {
            Candidate next = c;
            while (true) {
                next.gain += direction;
                if (next.gain < gainMin_ || next.gain > gainMax_) break;
                BandDb(next, trial);
                const double score = Score(r, trial);
                if (!(score < best)) break;
                best = score;
                c = next;
                db = trial;
            }
        }
        return best;
    }

    // A shelf and the other shelf at the same frequency and Q with the
    // opposite gain differ by a constant level, which is free: the same fit.
    // Of the two, the one that acts on the smaller part of the range lowers
    // the median level least, and so leaves room for the other bands. True
    // with `twin` set when c is a shelf acting on the larger part.
    bool TwinOf(const Candidate& c, Candidate& twin) const {
        if (c.kind != kEqLowShelf && c.kind != kEqHighShelf) return false;
        const bool lowerHalf = c.freq < (freqLow_ + freqHigh_) / 2;
        if ((c.kind == kEqLowShelf) == lowerHalf) return false;
        twin = c;
        twin.kind = c.kind == kEqLowShelf ? kEqHighShelf : kEqLowShelf;
        twin.gain = 2 * kGainCodeZeroDb - c.gain;
        return twin.gain >= gainMin_ && twin.gain <= gainMax_;
    }

    // The gain code whose curve, taken as `shapeCode`'s curve scaled, fits r best.
    int EstimateGain(const DbCurve& r, const DbCurve& u, int shapeCode) const {
        const double shapeDb = GainDbOfCode(shapeCode);
        double su = 0, sr = 0, suu = 0, sur = 0;
        for (int k = first_; k <= last_; ++k) {
            su += u[k];
            sr += r[k];
            suu += u[k] * u[k];
            sur += u[k] * r[k];
        }
        const double n = double(last_ - first_ + 1);
        const double uu = suu - su * su / n, ur = sur - su * sr / n;
        // Levels beyond any measurement overflow the sums: no estimate then.
        const double scaled = shapeDb * ur / uu;
        if (!(uu > 0) || std::isnan(scaled)) return kGainCodeZeroDb;
        const double gainDb = std::clamp(scaled, GainDbOfCode(gainMin_), GainDbOfCode(gainMax_));
        return std::clamp(GainCodeOfDb(gainDb), gainMin_, gainMax_);
    }

    void Set(int j, const Candidate& c, const DbCurve& db) {
        for (int k = first_; k <= last_; ++k) sum_[k] += db[k] - curves_[std::size_t(j)][k];
        bands_[std::size_t(j)] = c;
        curves_[std::size_t(j)] = db;
    }

    // Band j where it takes away most: the lattice scored by the estimate,
    // its best few scored exactly. Stays flat when nothing helps.
    void Place(int j) {
        DbCurve r;
        Set(j, Candidate{}, Flat());
        Wanted(j, r);
        const double n = double(last_ - first_ + 1);
        double sr = 0;
        for (int k = first_; k <= last_; ++k) sr += r[k];

        struct Scored {
            Candidate c;
            double gain;  // estimated error taken away
        };
        std::vector<Scored> finalists(std::size_t((freqHigh_ - freqLow_) / kPlaceBucketCodes + 1), Scored{{}, 0.0});
        DbCurve u;
        const double shapeDb = GainDbOfCode(kShapeGainCode);
        const double lowest = GainDbOfCode(gainMin_) / shapeDb, highest = GainDbOfCode(gainMax_) / shapeDb;
        for (const int kind : {int(kEqPeaking), int(kEqLowShelf), int(kEqHighShelf)}) {
            const int qTop = kind == kEqPeaking ? qMax_ : std::min(qMax_, kPlaceShelfQIndexMax);
            for (int freq = freqLow_; freq <= freqHigh_; freq += kPlaceFreqStep) {
                Scored& bucket = finalists[std::size_t((freq - freqLow_) / kPlaceBucketCodes)];
                for (int q = 0; q <= qTop; q += kPlaceQStep) {
                    const Candidate c{kind, freq, q, kShapeGainCode};
                    BandDb(c, u);
                    double su = 0, suu = 0, sur = 0;
                    for (int k = first_; k <= last_; ++k) {
                        su += u[k];
                        suu += u[k] * u[k];
                        sur += u[k] * r[k];
                    }
                    const double uu = suu - su * su / n, ur = sur - su * sr / n;
                    if (!(uu > 0)) continue;
                    const double a = std::clamp(ur / uu, lowest, highest);
                    const double taken = 2 * a * ur - a * a * uu;
                    if (taken > bucket.gain) bucket = {c, taken};
                }
            }
        }
        DbCurve none{};
        double best = Score(r, none);
        Candidate chosen;
        DbCurve chosenDb = Flat();
        DbCurve db;
        for (const Scored& s : finalists) {
            if (!(s.gain > 0)) continue;
            Candidate c = s.c;
            const double score = BestGain(r, c, db);
            if (score < best * (1.0 - kLeastGain)) {
                best = score;
                chosen = c;
                chosenDb = db;
            }
        }
        Set(j, chosen, chosenDb);
    }

    // Descent over band j's neighbouring codes, each with its best gain.
    void Improve(int j) {
        if (bands_[std::size_t(j)].Flat()) return;
        DbCurve r, db;
        Wanted(j, r);
        Candidate current = bands_[std::size_t(j)];
        DbCurve currentDb = curves_[std::size_t(j)];
        double best = Score(r, currentDb);
        for (bool moved = true; moved && !Cancelled();) {
            moved = false;
            auto tryCandidate = [&](Candidate c) {
                const double score = BestGain(r, c, db);
                if (score < best * (1.0 - kLeastGain)) {
                    best = score;
                    current = c;
                    currentDb = db;
                    moved = true;
                }
            };
            for (const int step : kDescentSteps) {
                for (const int direction : {+1, -1}) {
                    Candidate c = current;
                    c.freq += direction * step;
                    if (c.freq >= kFreqCodeMin && c.freq <= kFreqCodeMax) tryCandidate(c);
                    c = current;
                    c.q += direction * step;
                    if (c.q >= 0 && c.q <= qMax_) tryCandidate(c);
                }
            }
            // Frequency and Q together: a wider band a little off to one side.
            for (const int step : kDiagonalSteps) {
                for (const auto& [df, dq] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
                    Candidate c = current;
                    c.freq += df * step;
                    c.q += dq * step;
                    if (c.freq >= kFreqCodeMin && c.freq <= kFreqCodeMax && c.q >= 0 && c.q <= qMax_) tryCandidate(c);
                }
            }
            for (const int kind : {int(kEqPeaking), int(kEqLowShelf), int(kEqHighShelf)}) {
                if (kind == current.kind) continue;
                Candidate c = current;
                c.kind = kind;
                tryCandidate(c);
            }
        }
        if (current.gain == kGainCodeZeroDb) current.kind = kEqBypass;
        Set(j, current, currentDb);
    }

    // Band j taken out and placed anew, the others improved around it; kept
    // only when the whole comes out better.
    void Reseat(int j) {
        const std::vector<Candidate> bands = bands_;
        const std::vector<DbCurve> curves = curves_;
        const DbCurve sum = sum_;
        const double before = Total();
        Place(j);
        for (int i = 0; i < int(bands_.size()); ++i) Improve(i);
        if (Total() < before * (1.0 - kLeastGain)) return;
        bands_ = bands;
        curves_ = curves;
        sum_ = sum;
    }

    static const DbCurve& Flat() {
        static const DbCurve flat{};
        return flat;
    }

    const int first_, last_;
    const DbCurve& want_;
    const FitOptions& options_;
    const int gainMin_, gainMax_, qMax_;
    const double liftDb_;  // the most the bands may lift anything above their median level
    mutable std::vector<double> scratch_;
    int freqLow_ = 0, freqHigh_ = 0;
    std::vector<Candidate> bands_;
    std::vector<DbCurve> curves_;
    DbCurve sum_;
};

constexpr BiText kFewPoints{"测量少于 %d 个点", "the measurement has fewer than %d points"};
constexpr BiText kUncovered{"在 %s - %s 范围内，测量（%s - %s）覆盖的网格点少于 %d 个",
                            "within %s - %s, the measurement (%s - %s) covers fewer than %d points of the grid"};
constexpr BiText kCancelled{"已停止", "cancelled"};
constexpr BiText kHead{"均衡器拟合 %s，%s - %s（%d 个点）\n", "Fit of %s, %s - %s (%d points)\n"};
constexpr BiText kBandLine{"频段 %d：%s\n", "band %d: %s\n"};
constexpr BiText kBypassedBands{"频段 %d..%d 设为旁通\n", "bands %d..%d set to bypass\n"};
constexpr BiText kOneBypassed{"频段 %d 设为旁通\n", "band %d set to bypass\n"};
constexpr BiText kEveryBand{"所有频段都已使用\n", "every band in use\n"};
constexpr BiText kErrorLine{"%s：RMS %.2f dB，最大 %.2f dB（%s）\n", "%s RMS %.2f dB, largest %.2f dB at %s\n"};
constexpr BiText kBefore{"拟合前", "before:"};
constexpr BiText kAfter{"拟合后", "after: "};
constexpr BiText kCrossoverKept{"分频器两侧保持不变并计入曲线\n", "the crossover sides stay as they are and count\n"};
constexpr BiText kLift{"提升：各频段使 %s 比其中位电平高 %.1f dB\n",
                       "lift: the bands raise %s by %.1f dB above their median level\n"};
constexpr BiText kHeadroom{"余量：曲线最高升至 %+.1f dB（%s）；请把电平降低 %.1f dB\n",
                           "headroom: the curve rises to %+.1f dB at %s; lower the level by %.1f dB\n"};
constexpr BiText kNoHeadroom{"余量：曲线不高于 0 dB；无需调整电平\n",
                             "headroom: the curve stays at or below 0 dB; no level change needed\n"};
constexpr BiText kBypassedWarning{
    "注意：均衡器处于旁通：关闭 EQ 旁通后各频段才起作用\n",
    "warning: the equaliser is switched to bypass: the bands act once EQ bypass is off\n"};
constexpr BiText kLevelFree{"（不计整体电平差）\n", "(the overall level does not count)\n"};

std::string Hz(double hz) { return hz < 1000.0 ? FormatC("%.1f Hz", hz) : FormatC("%.2f kHz", hz / 1000.0); }

// Grid entries first..last: those of the range that the measurement covers.
bool CoveredPoints(const LevelCurve& m, double lowHz, double highHz, int& first, int& last) {
    const auto& hz = ResponseGrid::Get().hz;
    first = -1;
    last = -2;
    for (int k = 0; k < kGridPoints; ++k) {
        const double f = hz[std::size_t(k)];
        if (f < lowHz || f > highHz || f < m.hz.front() || f > m.hz.back()) continue;
        if (first < 0) first = k;
        last = k;
    }
    return last - first + 1 >= kLeastFitPoints;
}

}  // namespace

std::string BandAsShown(const EqBand& band) {
    EqBand copy = band;
    CFilter section;
    section.SetBand(&copy);
    return section.GetLabelText();
}

FitErrors CurveErrors(const DbCurve& measuredDb, const DbCurve& eqDb, const DbCurve& targetDb, double lowHz,
                      double highHz) {
    const auto& hz = ResponseGrid::Get().hz;
    std::vector<std::pair<double, double>> errors;  // (error, hz)
    double mean = 0;
    for (int k = 0; k < kGridPoints; ++k) {
        const double e = measuredDb[std::size_t(k)] + eqDb[std::size_t(k)] - targetDb[std::size_t(k)];
        if (hz[std::size_t(k)] < lowHz || hz[std::size_t(k)] > highHz || std::isnan(e)) continue;
        errors.emplace_back(e, hz[std::size_t(k)]);
        mean += e;
    }
    if (errors.empty()) return kNoErrors;
    mean /= double(errors.size());
    FitErrors result{0, 0, errors.front().second};
    double squares = 0;
    for (const auto& [e, f] : errors) {
        squares += (e - mean) * (e - mean);
        if (std::fabs(e - mean) > result.largestDb) result = {0, std::fabs(e - mean), f};
    }
    result.rmsDb = std::sqrt(squares / double(errors.size()));
    return result;
}

namespace {

// The measurement and the target on the grid entries first..last of the
// range the measurement covers, NaN elsewhere; false with `error` set when
// it covers too little of it.
bool OnTheGrid(const LevelCurve& measurement, const FitOptions& options, int& first, int& last, DbCurve& measured,
               DbCurve& target, std::string& error) {
    if (measurement.hz.size() < std::size_t(kLeastLevelPoints)) {
        error = FormatC(kFewPoints.In(options.chinese), kLeastLevelPoints);
        return false;
    }
    if (!(options.lowHz < options.highHz) || !CoveredPoints(measurement, options.lowHz, options.highHz, first, last)) {
        error = FormatC(kUncovered.In(options.chinese), Hz(options.lowHz).c_str(), Hz(options.highHz).c_str(),
                        Hz(measurement.hz.front()).c_str(), Hz(measurement.hz.back()).c_str(), kLeastFitPoints);
        return false;
    }
    const auto& hz = ResponseGrid::Get().hz;
    for (int k = 0; k < kGridPoints; ++k) {
        const double f = hz[std::size_t(k)];
        const bool inside = k >= first && k <= last;
        measured[std::size_t(k)] = inside ? measurement.At(f) : kNaN;
        target[std::size_t(k)] = !inside          ? kNaN
                                 : options.target ? options.target->At(f)
                                                  : options.tiltDbPerDecade * std::log10(f / 1000.0);
    }
    return true;
}

// The curve moved so that its mean over first..last is `level`.
void MoveMean(DbCurve& db, int first, int last, double level) {
    double mean = 0;
    for (int k = first; k <= last; ++k) mean += db[std::size_t(k)];
    mean /= double(last - first + 1);
    for (double& x : db) x += level - mean;
}

}  // namespace

std::optional<FitPreview> PreviewFit(const LevelCurve& measurement, const FitOptions& options, std::string* error) {
    FitPreview preview;
    int first = 0, last = 0;
    std::string why;
    if (!OnTheGrid(measurement, options, first, last, preview.measured, preview.target, why)) {
        if (error) *error = std::move(why);
        return std::nullopt;
    }
    MoveMean(preview.measured, first, last, 0.0);
    MoveMean(preview.target, first, last, 0.0);
    return preview;
}

FitResult FitEqualiser(const LevelCurve& measurement, const EqualiserRecords& current, const FitOptions& options) {
    FitResult result;
    result.before = result.after = current;
    int first = 0, last = 0;
    DbCurve measured, target, crossovers{};
    if (!OnTheGrid(measurement, options, first, last, measured, target, result.error)) return result;
    const auto& hz = ResponseGrid::Get().hz;
    result.lowHz = hz[std::size_t(first)];
    result.highHz = hz[std::size_t(last)];

    if (current.hasCrossover) {
        EqualiserRecords sides = current;
        for (EqBand& band : sides.bands) band.kind = kEqBypass;
        crossovers = EqualiserCurve(sides);
    }
    DbCurve want{};
    for (int k = first; k <= last; ++k)
        want[std::size_t(k)] = target[std::size_t(k)] - measured[std::size_t(k)] - crossovers[std::size_t(k)];

    const int bandCount =
        options.bands < 0 ? int(current.bands.size()) : std::min(options.bands, int(current.bands.size()));
    int gainMax = current.gainCodeMax;
    if (options.maxBoostDb)
        gainMax = std::clamp(int(std::floor((*options.maxBoostDb + 24.0) / 0.2 + 1e-6)), kGainCodeZeroDb, gainMax);
    int qMax = kQIndexCount - 1;
    if (options.maxQ)
        while (qMax > 0 && QOfIndex(qMax) > *options.maxQ + 1e-9) --qMax;

    Fitter fitter(first, last, want, options, bandCount, current.gainCodeMin, gainMax, qMax);
    if (!fitter.Run()) {
        result.cancelled = true;
        result.error = kCancelled.In(options.chinese);
        return result;
    }

    // Bands in order of frequency; the rest bypass, their other bytes kept.
    std::vector<Candidate> used;
    for (const Candidate& c : fitter.Bands())
        if (!c.Flat()) used.push_back(c);
    std::sort(used.begin(), used.end(), [](const Candidate& a, const Candidate& b) { return a.freq < b.freq; });
    for (std::size_t i = 0; i < result.after.bands.size(); ++i) {
        EqBand& band = result.after.bands[i];
        if (i < used.size()) {
            band.kind = std::uint8_t(used[i].kind);
            band.freqCode.set(std::uint16_t(used[i].freq));
            band.qIndex = std::uint8_t(used[i].q);
            band.gainCode = std::uint8_t(used[i].gain);
        } else {
            band.kind = kEqBypass;
        }
    }
    result.bandsUsed = int(used.size());

    const DbCurve eq = EqualiserCurve(result.after);
    std::vector<double> bandLevels;
    result.highest = {-1e300, 0};
    CurvePoint top{-1e300, 0};
    for (int k = first; k <= last; ++k) {
        const std::size_t i = std::size_t(k);
        bandLevels.push_back(eq[i] - crossovers[i]);
        if (bandLevels.back() > top.db) top = {bandLevels.back(), hz[i]};
        if (eq[i] > result.highest.db) result.highest = {eq[i], hz[i]};
    }
    std::nth_element(bandLevels.begin(), bandLevels.begin() + std::ptrdiff_t(bandLevels.size() / 2), bandLevels.end());
    result.lift = {top.db - bandLevels[bandLevels.size() / 2], top.hz};
    result.errorBefore = CurveErrors(measured, crossovers, target, result.lowHz, result.highHz);
    result.errorAfter = CurveErrors(measured, eq, target, result.lowHz, result.highHz);

    result.target = target;
    result.measured = measured;
    for (int k = 0; k < kGridPoints; ++k) result.result[std::size_t(k)] = measured[std::size_t(k)] + eq[std::size_t(k)];
    MoveMean(result.target, first, last, 0.0);
    MoveMean(result.measured, first, last, 0.0);
    MoveMean(result.result, first, last, 0.0);
    result.ok = true;
    return result;
}

std::string FormatFitReport(const FitResult& result, std::string_view title, bool chinese) {
    auto say = [chinese](const BiText& phrase, auto... args) { return FormatC(phrase.In(chinese), args...); };
    int points = 0;
    for (const double db : result.target) points += std::isnan(db) ? 0 : 1;
    std::string report =
        say(kHead, std::string(title).c_str(), Hz(result.lowHz).c_str(), Hz(result.highHz).c_str(), points);
    for (int i = 0; i < result.bandsUsed; ++i)
        report += say(kBandLine, i + 1, BandAsShown(result.after.bands[std::size_t(i)]).c_str());
    const int bandCount = int(result.after.bands.size());
    if (result.bandsUsed == bandCount)
        report += say(kEveryBand);
    else if (result.bandsUsed + 1 == bandCount)
        report += say(kOneBypassed, bandCount);
    else
        report += say(kBypassedBands, result.bandsUsed + 1, bandCount);
    if (result.after.hasCrossover &&
        (result.after.highPass.slope != kSlopeBypass || result.after.lowPass.slope != kSlopeBypass))
        report += say(kCrossoverKept);
    const auto errorLine = [&](const BiText& when, const FitErrors& e) {
        return say(kErrorLine, when.In(chinese), e.rmsDb, e.largestDb, Hz(e.largestHz).c_str());
    };
    report += errorLine(kBefore, result.errorBefore);
    report += errorLine(kAfter, result.errorAfter);
    report += say(kLevelFree);
    if (result.bandsUsed > 0) report += say(kLift, Hz(result.lift.hz).c_str(), result.lift.db);
    if (result.highest.db > 0)
        report += say(kHeadroom, result.highest.db, Hz(result.highest.hz).c_str(), result.highest.db);
    else
        report += say(kNoHeadroom);
    if (result.after.bypassed) report += say(kBypassedWarning);
    return report;
}

}  // namespace t6::exchange
