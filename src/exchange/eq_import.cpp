// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/eq_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "exchange/text_format.h"
#include "model/codes.h"
#include "response/biquad.h"
#include "response/filter.h"

namespace t6::exchange {
namespace {

// A crossover filter whose Q lies within 1 % of a slope's section Q is
// that slope; the sections of one cascade share their frequency to 0.5 %.
constexpr double kSlopeQTolerance = 0.01;
// The ratio is taken to the first filter of the side, not between neighbours: after a first filter
// at 1000 Hz, 1004 Hz still belongs to the cascade and 1006 Hz does not.
constexpr double kSameFrequencyTolerance = 0.005;
// The text's filters are designed at the unit's rate; a frequency at or
// above half of it has no section, so the design stops short of it.
constexpr double kHighestDesignHz = 0.45 * kSampleRate;
// A notch right on a grid entry is -infinity dB; the comparison stops here.
constexpr double kLowestDb = -200.0;

// The single-section slopes, by their Q.
struct SingleSectionSlope {
    // The value stored in CrossoverRecord::slope, which also indexes kSlopeNames.
    int code;
    double q;
};
constexpr SingleSectionSlope kSingleSectionSlopes[] = {{2, 0.5773}, {3, 0.7071}, {4, 0.5}};
// The slope of one first-order section: "6dB/ct".
constexpr int kFirstOrderSlope = 1;

// What the report says, in both languages.
constexpr BiText kBand{"频段 %d：%s %s Q %.2f %s", "band %d: %s %s Q %.2f %s"};
// Both languages of a phrase are formatted with one argument list, so their conversions must agree
// in type, number and order. When one side is edited, the other and the call have to follow.
constexpr BiText kRead{"读取：", "read: "};
constexpr BiText kReadAsCorner{"按转折频率读取（此格式的读取程序如此）；较早的耳机校正结果指的是中心频率",
                               "read as the corner frequency, as the format's reader does; older headphone results "
                               "meant the centre"};
constexpr BiText kReadAsCentre{"按中心频率读取（较早的耳机校正结果）；此格式的读取程序取转折频率",
                               "read as the centre frequency (older headphone results); the format's reader takes "
                               "the corner"};
constexpr BiText kNoBandPass{"本机没有带通滤波器", "the unit has no band-pass filter"};
constexpr BiText kNoNotch{"本机没有陷波滤波器", "the unit has no notch filter"};
constexpr BiText kNoAllPass{"本机没有全通滤波器", "the unit has no all-pass filter"};
constexpr BiText kBypassedWarning{"均衡器处于旁通：关闭 EQ 旁通后各频段才起作用",
                                  "the equaliser is switched to bypass: the bands act once EQ bypass is off"};
constexpr BiText kShelfWarning{"带 Q 的 \"LS\"/\"HS\"：按转折频率和按中心频率读取结果不同（见各行）",
                               "shelves \"LS\"/\"HS\" with a Q: corner and centre readings differ (see the lines)"};
constexpr BiText kSkipped{"跳过：", "skipped: "};
constexpr BiText kUnreadableLine{"无法读取：", "unreadable: "};
constexpr BiText kFcBelow{"已限制：Fc %s 低于本机的下限 %s", "clamped: Fc %s is below %s, the unit's end"};
constexpr BiText kFcAbove{"已限制：Fc %s 高于本机的上限 %s", "clamped: Fc %s is above %s, the unit's end"};
constexpr BiText kBandsTaken{"全部 %d 个频段已被上面的滤波器占用", "all %d bands are taken by the filters above"};
constexpr BiText kQBelow{"已限制：Q %.3g 低于本机的 %.2f", "clamped: Q %.3g is below the unit's %.2f"};
constexpr BiText kQAbove{"已限制：Q %.3g 高于本机的 %.2f", "clamped: Q %.3g is above the unit's %.2f"};
constexpr BiText kGainClamped{"已限制：增益 %s 超出本频段的 %s", "clamped: gain %s is beyond this band's %s"};
// The two percentages arrive as strings already formatted by Change(); the gain arrives as a
// double, because its change is given in dB.
constexpr BiText kChanges{"Fc %s，Q %s，增益 %+.2f dB", "Fc %s, Q %s, gain %+.2f dB"};
constexpr BiText kFcChange{"Fc %s", "Fc %s"};
constexpr BiText kFcQChange{"Fc %s，Q %s", "Fc %s, Q %s"};
constexpr BiText kHighPass{"高通", "high-pass"};
constexpr BiText kLowPass{"低通", "low-pass"};
constexpr BiText kNoCrossover{"此均衡器没有分频器", "this equaliser has no crossover"};
constexpr BiText kSection{"%s：%s %s（第 %zu 节，共 %zu 节）", "%s: %s %s (section %zu of %zu)"};
constexpr BiText kSide{"%s：%s %s", "%s: %s %s"};
constexpr BiText kApproximated{"近似：没有斜率含 Q %.3g 的节；最接近的是 %s（Q %.4g）",
                               "approximated: no slope has a section of Q %.3g; the nearest is %s (Q %.4g)"};
constexpr BiText kSecondFilter{"%s 侧的第二个滤波器", "a second filter for the %s side"};
// The English marks are padded to four characters so that the "line" column stays aligned.
constexpr BiText kMarkApplied{"成功", "ok  "};
constexpr BiText kMarkAdjusted{"调整", "adj "};
constexpr BiText kMarkSkipped{"跳过", "skip"};
constexpr BiText kReportHead{"滤波器文本导入 %s\n", "Filter text onto %s\n"};
constexpr BiText kLine{"%s 第 %d 行：", "%s line %d: "};
constexpr BiText kCounts{"\n已应用 %d 个滤波器，跳过 %d 行；", "\n%d filter(s) applied, %d line(s) skipped; "};
constexpr BiText kNothingWritten{"未写入任何内容\n", "nothing written\n"};
constexpr BiText kRefused{"\n未写入任何内容：第 %s 行的滤波器无法读取\n",
                          "\nnothing written: line(s) %s hold a filter that cannot be read\n"};
constexpr BiText kUnreadableCount{"%zu 行无法读取：第 %s 行\n", "%zu line(s) cannot be read: %s\n"};
constexpr BiText kLeavesOut{"（文本曲线不含无法读取的第 %s 行）",
                            " (the text's curve leaves out line(s) %s, which cannot be read)"};
constexpr BiText kBypassedBands{"频段 %d..%d 设为旁通\n", "bands %d..%d set to bypass\n"};
constexpr BiText kEveryBand{"所有频段都已使用\n", "every band in use\n"};
constexpr BiText kHighPassKept{"高通侧保持不变\n", "high-pass side left as it was\n"};
constexpr BiText kLowPassKept{"低通侧保持不变\n", "low-pass side left as it was\n"};
constexpr BiText kDifference{"与文本曲线的最大差值（20 Hz - 20 kHz）：%.2f dB",
                             "largest difference from the text's curve (20 Hz - 20 kHz): %.2f dB"};
constexpr BiText kAt{"，位于 %s", " at %s"};
constexpr BiText kHeadroom{"余量：曲线最高升至 %+.1f dB（%s）；请把电平降低 %.1f dB",
                           "headroom: the curve rises to %+.1f dB at %s; lower the level by %.1f dB"};
constexpr BiText kNoHeadroom{"余量：曲线不高于 0 dB；无需调整电平",
                             "headroom: the curve stays at or below 0 dB; no level change needed"};
constexpr BiText kPreampNotCopied{"（未采用文本中的 Preamp %+.1f dB）", " (the text's Preamp %+.1f dB is not copied)"};
constexpr BiText kWarning{"注意：", "warning: "};

// Line numbers as a report lists them: the first dozen, then "...".
constexpr std::size_t kMostListedLines = 12;
// Thirteen lines give twelve numbers and then ", ..."; exactly twelve are listed in full with no
// dots.
std::string LineList(const std::vector<int>& lines) {
    std::string list;
    for (std::size_t i = 0; i < lines.size() && i < kMostListedLines; ++i)
        list += (i ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > kMostListedLines) list += ", ...";
    return list;
}

std::string Hz(double hz) { return hz < 100.0 ? FormatC("%.1f Hz", hz) : FormatC("%.0f Hz", hz); }
std::string Db(double db) { return FormatC("%+.1f dB", db); }
// Changes below the shown tenth print as +0.0, never as -0.0.
std::string Change(double applied, double wanted) {
    // Relative change in percent: 990 applied for 1000 wanted gives -1.0 %. `wanted` is a divisor
    // and must not be zero.
    const double percent = (applied / wanted - 1.0) * 100.0;
    return FormatC("%+.1f %%", std::fabs(percent) < 0.05 ? 0.0 : percent);
}

bool InReportRange(double hz) { return hz >= kReportLowHz && hz <= kReportHighHz; }

bool IsPass(TextFilterType type) { return type == TextFilterType::LowPass || type == TextFilterType::HighPass; }
// MapBand turns whatever is neither peaking nor low shelf into a high shelf, so a type added here
// needs a case of its own there too.
bool IsBandType(TextFilterType type) {
    return type == TextFilterType::Peaking || type == TextFilterType::LowShelf || type == TextFilterType::HighShelf;
}

// Cookbook sections the unit has no band for; the text's curve still holds them.
BiquadCoeffs DesignOther(TextFilterType type, double hz, double q) {
    // The centre frequency as an angle per sample. Dividing the coefficients by a0 below makes the
    // denominator 1 + a1 z^-1 + a2 z^-2. `q` must not be zero.
    const double w0 = 2.0 * std::numbers::pi * hz / kSampleRate;
    const double cs = std::cos(w0), alpha = std::sin(w0) / (2.0 * q), a0 = 1.0 + alpha;
    BiquadCoeffs c;
    c.a1 = -2.0 * cs / a0;
    c.a2 = (1.0 - alpha) / a0;
    switch (type) {
        case TextFilterType::BandPass:  // constant 0 dB peak
            c.b0 = alpha / a0;
            c.b1 = 0.0;
            c.b2 = -alpha / a0;
            break;
        case TextFilterType::Notch:
            // The zeros lie on the unit circle at w0, so the magnitude there is 0 and its level in
            // dB has no finite value; AddText limits it.
            c.b0 = 1.0 / a0;
            c.b1 = -2.0 * cs / a0;
            c.b2 = 1.0 / a0;
            break;
        default:  // all-pass
            // The numerator is the denominator in reverse order (b0 = a2, b1 = a1, b2 = 1), which
            // makes the magnitude 1 at all frequencies. Such a filter changes only phase and adds
            // 0 dB to the text's curve.
            c.b0 = (1.0 - alpha) / a0;
            c.b1 = -2.0 * cs / a0;
            c.b2 = 1.0;
            break;
    }
    return c;
}

BiquadCoeffs DesignText(const TextFilter& f) {
    // Only the drawn curve uses this limit. The mapping to a band or a crossover side starts from
    // the unlimited f.hz and clamps to the unit's frequency list instead.
    const double hz = std::min(f.hz, kHighestDesignHz);
    switch (f.type) {
        case TextFilterType::Peaking: return DesignBiquad(SectionType::Peaking, hz, f.q, f.gainDb);
        case TextFilterType::LowShelf: return DesignBiquad(SectionType::LowShelf, hz, f.q, f.gainDb);
        case TextFilterType::HighShelf: return DesignBiquad(SectionType::HighShelf, hz, f.q, f.gainDb);
        case TextFilterType::LowPass:
            return f.firstOrder ? DesignFirstOrder(CrossoverSide::LowPass, hz)
                                : DesignBiquad(SectionType::LowPass, hz, f.q, 0.0);
        case TextFilterType::HighPass:
            return f.firstOrder ? DesignFirstOrder(CrossoverSide::HighPass, hz)
                                : DesignBiquad(SectionType::HighPass, hz, f.q, 0.0);
        default: return DesignOther(f.type, hz, f.q);
    }
}

void AddText(const TextFilter& f, DbCurve& sum) {
    DbCurve db;
    SectionDb(DesignText(f), db);
    // Levels in dB add where sections follow one another. The floor is applied per filter before
    // adding, so that one notch at minus infinity cannot make the whole sum infinite at that
    // point.
    for (int k = 0; k < kGridPoints; ++k) sum[k] += std::max(db[k], kLowestDb);
}

// Adds the curves of some bands and crossover sides, computed by the
// engine's own sections.
class CurveSum {
public:
    // SetBand takes a pointer to a mutable band, so it is given a copy and the caller's band stays
    // const. The curve is read while that copy is still alive.
    void AddBand(const EqBand& band) {
        EqBand copy = band;
        section_->SetBand(&copy);
        Add(section_->Db());
    }
    void AddCrossover(const CrossoverRecord& record) {
        DbCurve db;
        CrossoverResponse(record, db);
        Add(db);
    }
    const DbCurve& Sum() const { return sum_; }

private:
    void Add(const DbCurve& db) {
        for (int k = 0; k < kGridPoints; ++k) sum_[k] += db[k];
    }
    // One section is reused for all bands: SetBand replaces the previous band, so Db() has to be
    // read and added before the next call.
    std::unique_ptr<CFilter> section_ = std::make_unique<CFilter>();
    DbCurve sum_{};
};

std::string BandText(int index, const EqBand& band, bool chinese) {
    // The mask keeps the table index within 0..3. Bands are counted from 0 in the records and from
    // 1 in the report.
    return FormatC(kBand.In(chinese), index + 1, std::string(kEqKindNames[band.kind & 3]).c_str(),
                   Hz(EqFreqOfCode(band.freqCode.get())).c_str(), QOfIndex(band.qIndex),
                   Db(GainDbOfCode(band.gainCode)).c_str());
}

void AddReadingNotes(const TextFilter& f, ReportLine& line, bool chinese) {
    for (const std::string& note : f.notes) line.reasons.push_back(kRead.In(chinese) + note);
    // Which of the two notes applies depends on whether the parser converted the frequency to a
    // corner; filters whose reading makes no difference get neither.
    if (!f.shelfReadingMatters) return;
    line.reasons.push_back((f.cornerConverted ? kReadAsCorner : kReadAsCentre).In(chinese));
}

class Planner {
public:
    // Both `before` and `after` start as the current records, so a setting that no step below
    // touches is carried over. The text is held by reference and must outlive the planner.
    Planner(const ParsedText& text, const EqualiserRecords& current, bool chinese, UnreadableFilters onUnreadable)
        : text_(text), chinese_(chinese) {
        plan_.chinese = chinese;
        plan_.onUnreadable = onUnreadable;
        plan_.before = current;
        plan_.after = current;
        plan_.preampDb = text.preampDb;
    }

    // Bands are mapped as they are met, but pass filters are only collected, because whether they
    // form one cascade can be told only when all of a side are known. Their report lines are
    // stored right away to keep the order, and MapSide completes them afterwards.
    ImportPlan Run() {
        std::vector<const TextFilter*> sides[2];  // high-pass, low-pass
        std::vector<std::size_t> sideLines[2];
        for (const TextFilter& f : text_.filters) {
            ReportLine line;
            line.line = f.line;
            line.source = f.source;
            AddReadingNotes(f, line, chinese_);
            if (IsBandType(f.type)) {
                MapBand(f, line);
            } else if (IsPass(f.type)) {
                const int side = f.type == TextFilterType::HighPass ? 0 : 1;
                sides[side].push_back(&f);
                // The index this line gets when it is pushed at the end of the loop body. An index
                // is kept rather than a pointer, since the vector may reallocate as it grows.
                sideLines[side].push_back(plan_.lines.size());
            } else {
                Skip(line, Say(f.type == TextFilterType::BandPass ? kNoBandPass
                               : f.type == TextFilterType::Notch  ? kNoNotch
                                                                  : kNoAllPass));
            }
            plan_.lines.push_back(std::move(line));
        }
        // This must come before AddSkippedLines, which sorts the lines and so makes the stored
        // indices meaningless.
        for (int side = 0; side < 2; ++side) MapSide(side, sides[side], sideLines[side]);
        // Bands behind the last one used would otherwise keep sounding with their old settings.
        // Only the kind changes; frequency, Q and gain codes stay. It has to happen before
        // Compare, which sums all bands of `after`.
        for (std::size_t i = std::size_t(plan_.bandsUsed); i < plan_.after.bands.size(); ++i)
            plan_.after.bands[i].kind = kEqBypass;
        AddSkippedLines();
        Compare();
        if (plan_.after.bypassed) plan_.warnings.push_back(Say(kBypassedWarning));
        if (std::any_of(text_.filters.begin(), text_.filters.end(),
                        [](const TextFilter& f) { return f.shelfReadingMatters; }))
            plan_.warnings.push_back(Say(kShelfWarning));
        // The plan is moved out of the member, so Run can be called only once per planner.
        return std::move(plan_);
    }

private:
    // To be called at most once for a line, because it also counts the line as skipped.
    void Skip(ReportLine& line, std::string why) {
        line.outcome = LineOutcome::Skipped;
        line.reasons.push_back(Say(kSkipped) + why);
        ++plan_.skipped;
    }

    // A line can collect several reasons, for example a clamped frequency and a clamped gain. Only
    // Applied is turned into Adjusted, so a line already skipped keeps that outcome.
    void Adjust(ReportLine& line, std::string why) {
        if (line.outcome == LineOutcome::Applied) line.outcome = LineOutcome::Adjusted;
        line.reasons.push_back(std::move(why));
    }

    int FrequencyCode(double hz, ReportLine& line) {
        bool clamped = false;
        const int code = NearestOnLogScale(FrequencyList(), hz, &clamped);
        // A clamped value ends up at one end of the list, so code 0 means it was too low and any
        // other code that it was too high.
        if (clamped) Adjust(line, Say(code == 0 ? kFcBelow : kFcAbove, Hz(hz).c_str(), Hz(EqFreqOfCode(code)).c_str()));
        return code;
    }

    void MapBand(const TextFilter& f, ReportLine& line) {
        const int bandCount = int(plan_.after.bands.size());
        // Bands are given out in the order of the text. With ten bands, the eleventh band filter
        // is skipped however large its gain is.
        if (plan_.bandsUsed >= bandCount) {
            Skip(line, Say(kBandsTaken, bandCount));
            return;
        }
        const int index = plan_.bandsUsed++;
        EqBand& band = plan_.after.bands[std::size_t(index)];
        band.freqCode.set(std::uint16_t(FrequencyCode(f.hz, line)));

        bool qClamped = false;
        band.qIndex = std::uint8_t(NearestOnLogScale(kQList, f.q, &qClamped));
        if (qClamped) Adjust(line, Say(band.qIndex == 0 ? kQBelow : kQAbove, f.q, QOfIndex(band.qIndex)));

        const double lowest = GainDbOfCode(plan_.after.gainCodeMin), highest = GainDbOfCode(plan_.after.gainCodeMax);
        const double gain = std::clamp(f.gainDb, lowest, highest);
        // std::clamp returns its input unchanged when it is within range, so the exact comparison
        // is true only if the gain was really limited.
        if (gain != f.gainDb) Adjust(line, Say(kGainClamped, Db(f.gainDb).c_str(), Db(gain).c_str()));
        // The second clamp, on the code, keeps rounding in the conversion from dB from leaving the
        // equaliser's own range of codes.
        band.gainCode = std::uint8_t(std::clamp(GainCodeOfDb(gain), plan_.after.gainCodeMin, plan_.after.gainCodeMax));
        band.kind = f.type == TextFilterType::Peaking    ? kEqPeaking
                    : f.type == TextFilterType::LowShelf ? kEqLowShelf
                                                         : kEqHighShelf;
        line.applied = BandText(index, band, chinese_);
        // The differences are between what the codes stand for and what the text asked, so they
        // include rounding as well as clamping: -3.2 dB wanted and -3.0 dB held shows as +0.20 dB.
        line.changes = Say(kChanges, Change(EqFreqOfCode(band.freqCode.get()), f.hz).c_str(),
                           Change(QOfIndex(band.qIndex), f.q).c_str(), GainDbOfCode(band.gainCode) - f.gainDb);
        ++plan_.applied;
    }

    // The slope whose sections are exactly these filters (their Qs and a
    // first-order one), all at one frequency (a cascade as an export writes
    // it), or 0.
    static int CascadeSlope(const std::vector<const TextFilter*>& filters) {
        // A lone filter is left to MapSide, which may approximate its Q; this function accepts
        // only a match.
        if (filters.size() < 2) return 0;
        for (const TextFilter* f : filters)
            if (std::fabs(f->hz / filters[0]->hz - 1.0) > kSameFrequencyTolerance) return 0;
        std::vector<double> qs;
        bool firstOrder = false;
        for (const TextFilter* f : filters) {
            if (!f->firstOrder) {
                qs.push_back(f->q);
            } else if (firstOrder) {
                return 0;  // no slope has two first-order sections
            } else {
                firstOrder = true;
            }
        }
        // Both lists are sorted, so the order in which the text writes the sections does not
        // matter and they can be compared pair by pair.
        std::sort(qs.begin(), qs.end());
        // Code 0 is passed over because 0 is the answer for "no cascade". If several slopes match
        // within the tolerance, the lowest code wins.
        for (int code = 1; code < kSlopeCount; ++code) {
            const CrossoverSlope slope = CrossoverSlope::OfCode(code);
            if (slope.HasFirstOrder() != firstOrder) continue;
            std::vector<double> sections(slope.SectionQs().begin(), slope.SectionQs().end());
            if (sections.size() != qs.size()) continue;
            std::sort(sections.begin(), sections.end());
            bool same = true;
            // The tolerance is relative: against a section of 0.7071, a Q of 0.713 (0.8 % off)
            // matches and 0.72 (1.8 % off) does not.
            for (std::size_t i = 0; i < qs.size(); ++i)
                same = same && std::fabs(qs[i] / sections[i] - 1.0) <= kSlopeQTolerance;
            if (same) return code;
        }
        return 0;
    }

    void MapSide(int side, const std::vector<const TextFilter*>& filters, const std::vector<std::size_t>& lines) {
        // Returning before the side is marked as named leaves its record as it was, and the report
        // then says that the side was kept.
        if (filters.empty()) return;
        const char* sideName = (side == 0 ? kHighPass : kLowPass).In(chinese_);
        if (!plan_.after.hasCrossover) {
            for (std::size_t line : lines) Skip(plan_.lines[line], Say(kNoCrossover));
            return;
        }
        CrossoverRecord& record = side == 0 ? plan_.after.highPass : plan_.after.lowPass;
        (side == 0 ? plan_.highPassNamed : plan_.lowPassNamed) = true;
        const TextFilter& first = *filters[0];
        ReportLine& head = plan_.lines[lines[0]];
        // The first filter sets the frequency for the whole side, even in a cascade, so a clamping
        // note appears on its line alone.
        record.freqCode.set(std::uint16_t(FrequencyCode(first.hz, head)));
        const double hz = EqFreqOfCode(record.freqCode.get());

        if (const int cascade = CascadeSlope(filters)) {
            record.slope = std::uint8_t(cascade);
            // The cascade becomes one record, but each of its filters counts as applied: two
            // sections add 2 to the count, and their lines read "section 1 of 2" and "section 2 of
            // 2".
            for (std::size_t i = 0; i < lines.size(); ++i) {
                ReportLine& line = plan_.lines[lines[i]];
                line.applied = Say(kSection, sideName, std::string(kSlopeNames[cascade]).c_str(), Hz(hz).c_str(), i + 1,
                                   lines.size());
                line.changes = Say(kFcChange, Change(hz, filters[i]->hz).c_str());
                ++plan_.applied;
            }
            return;
        }

        // Reached when the filters form no known cascade. The first one alone decides the side,
        // and the others are skipped rather than merged into it.
        if (first.firstOrder) {
            record.slope = std::uint8_t(kFirstOrderSlope);
            head.applied = Say(kSide, sideName, std::string(kSlopeNames[kFirstOrderSlope]).c_str(), Hz(hz).c_str());
            head.changes = Say(kFcChange, Change(hz, first.hz).c_str());
            ++plan_.applied;
            for (std::size_t i = 1; i < lines.size(); ++i) Skip(plan_.lines[lines[i]], Say(kSecondFilter, sideName));
            return;
        }

        // One section: the slope of the nearest Q (on a log scale).
        const SingleSectionSlope* best = &kSingleSectionSlopes[0];
        // A log ratio treats too wide and too narrow alike. For Q 0.6 the distances are 0.039 to
        // 0.5773, 0.164 to 0.7071 and 0.182 to 0.5, so code 2 is taken.
        for (const SingleSectionSlope& s : kSingleSectionSlopes)
            if (std::fabs(std::log(first.q / s.q)) < std::fabs(std::log(first.q / best->q))) best = &s;
        record.slope = std::uint8_t(best->code);
        // The same 1 % as in a cascade decides whether the choice is reported: Q 0.71 passes as
        // 0.7071 without a note, while Q 0.6 onto 0.5773 is 3.9 % off and marks the line as
        // adjusted.
        if (std::fabs(first.q / best->q - 1.0) > kSlopeQTolerance)
            Adjust(head, Say(kApproximated, first.q, std::string(kSlopeNames[best->code]).c_str(), best->q));
        head.applied = Say(kSide, sideName, std::string(kSlopeNames[best->code]).c_str(), Hz(hz).c_str());
        head.changes = Say(kFcQChange, Change(hz, first.hz).c_str(), Change(best->q, first.q).c_str());
        ++plan_.applied;
        for (std::size_t i = 1; i < lines.size(); ++i) Skip(plan_.lines[lines[i]], Say(kSecondFilter, sideName));
    }

    void AddSkippedLines() {
        // These lines come from the parser and never went through Skip, so they are counted here.
        for (const SkippedLine& s : text_.skipped) {
            ReportLine line;
            line.line = s.line;
            line.source = s.source;
            line.outcome = LineOutcome::Skipped;
            line.reasons.push_back(Say(s.fate == LineFate::Unreadable ? kUnreadableLine : kSkipped) + s.reason);
            plan_.lines.push_back(std::move(line));
            ++plan_.skipped;
            if (s.fate == LineFate::Unreadable) plan_.unreadable.push_back(s.line);
            // Kept apart from `unreadable`: this list holds the lines that name a filter, and it
            // is the one FormatReport prints when the plan is refused.
            if (s.namesFilter) plan_.unreadableFilters.push_back(s.line);
        }
        // Merges the parser's skipped lines with the mapped ones in the order of the text; being
        // stable, it keeps entries with the same line number in the order they were added.
        std::stable_sort(plan_.lines.begin(), plan_.lines.end(),
                         [](const ReportLine& a, const ReportLine& b) { return a.line < b.line; });
    }

    void Compare() {
        DbCurve wanted{};
        // All filters that were read count here, including those skipped for want of a free band
        // or a matching kind, so what the unit cannot hold shows up in the difference.
        for (const TextFilter& f : text_.filters) AddText(f, wanted);
        CurveSum applied;
        for (const EqBand& band : plan_.after.bands) applied.AddBand(band);
        // A side the text does not name is in neither curve; adding its kept setting would report
        // a difference the import did not cause.
        if (plan_.highPassNamed) applied.AddCrossover(plan_.after.highPass);
        if (plan_.lowPassNamed) applied.AddCrossover(plan_.after.lowPass);
        const auto& hz = ResponseGrid::Get().hz;
        for (int k = 0; k < kGridPoints; ++k) {
            if (!InReportRange(hz[k])) continue;
            const double difference = std::fabs(wanted[k] - applied.Sum()[k]);
            if (difference > plan_.largestDifference.db) plan_.largestDifference = {difference, hz[k]};
        }
        // Unlike the comparison above, this takes the whole equaliser with both crossover sides,
        // since the headroom depends on everything the signal passes.
        plan_.highest = HighestPoint(EqualiserCurve(plan_.after));
    }

    template <typename... Args>
    std::string Say(const BiText& phrase, Args... args) const {
        return FormatC(phrase.In(chinese_), args...);
    }

    const ParsedText& text_;
    const bool chinese_;
    ImportPlan plan_;
};

const BiText& OutcomeMark(LineOutcome outcome) {
    switch (outcome) {
        case LineOutcome::Applied: return kMarkApplied;
        case LineOutcome::Adjusted: return kMarkAdjusted;
        case LineOutcome::Skipped: break;
    }
    return kMarkSkipped;
}

}  // namespace

// The list must be non-empty, ascending and positive. `clamped` may be null; it is set when x lies
// outside the ends, while a value equal to an end does not count as clamped.
int NearestOnLogScale(std::span<const double> ascending, double x, bool* clamped) {
    const int n = int(ascending.size());
    if (clamped) *clamped = x < ascending.front() || x > ascending.back();
    // Written as a negation so that NaN also takes this exit, along with zero and negative values,
    // before any logarithm is taken.
    if (!(x > ascending.front())) return 0;
    for (int i = 1; i < n; ++i) {
        if (ascending[std::size_t(i)] < x) continue;
        const double below = std::log(x / ascending[std::size_t(i - 1)]);
        const double above = std::log(ascending[std::size_t(i)] / x);
        // The switch lies at the geometric mean, not halfway: between 100 and 200 it is 141.4, so
        // 140 goes to 100 and 142 to 200. A tie goes to the higher entry.
        return below >= above ? i : i - 1;
    }
    // Reached when x is above the last entry, and for a list of one entry.
    return n - 1;
}

// The `bypassed` flag is not consulted: the curve is that of the bands and crossover sides as set,
// even while the equaliser is switched off.
DbCurve EqualiserCurve(const EqualiserRecords& records) {
    CurveSum sum;
    for (const EqBand& band : records.bands) sum.AddBand(band);
    if (records.hasCrossover) {
        sum.AddCrossover(records.highPass);
        sum.AddCrossover(records.lowPass);
    }
    return sum.Sum();
}

CurvePoint HighestPoint(const DbCurve& db) {
    const auto& hz = ResponseGrid::Get().hz;
    // The start lies below any real level, so the first point in the report range replaces it. NaN
    // points fail the comparison and are passed over.
    CurvePoint highest{-1e300, 0};
    for (int k = 0; k < kGridPoints; ++k)
        if (InReportRange(hz[k]) && db[k] > highest.db) highest = {db[k], hz[k]};
    return highest;
}

ImportPlan PlanImport(const ParsedText& text, const EqualiserRecords& current, bool chinese,
                      UnreadableFilters onUnreadable) {
    return Planner(text, current, chinese, onUnreadable).Run();
}

std::string FormatReport(const ImportPlan& plan, std::string_view title) {
    const bool zh = plan.chinese;
    auto say = [zh](const BiText& phrase, auto... args) { return FormatC(phrase.In(zh), args...); };
    // The title is copied to a string because a string_view need not end in the terminating zero
    // that %s relies on.
    std::string report = say(kReportHead, std::string(title).c_str());
    for (const ReportLine& line : plan.lines) {
        // The source text is appended after formatting, never used as a format, so a percent sign
        // in it prints as it stands.
        report += say(kLine, OutcomeMark(line.outcome).In(zh), line.line) + line.source + "\n";
        if (!line.applied.empty()) report += "       -> " + line.applied + "   (" + line.changes + ")\n";
        for (const std::string& reason : line.reasons) report += "       " + reason + "\n";
    }
    const int bandCount = int(plan.after.bands.size());
    // Refusal is tested first, so the counts of applied filters are not shown for a plan that will
    // not be written.
    if (plan.Refused()) {
        report += say(kRefused, LineList(plan.unreadableFilters).c_str());
    } else if (!plan.Usable()) {
        report += say(kCounts, plan.applied, plan.skipped) + say(kNothingWritten);
    } else {
        report += say(kCounts, plan.applied, plan.skipped);
        // With 3 of 10 bands used this reads "bands 4..10"; with all in use that range would be
        // empty, hence the other phrase.
        report += plan.bandsUsed < bandCount ? say(kBypassedBands, plan.bandsUsed + 1, bandCount) : say(kEveryBand);
        if (plan.after.hasCrossover) {
            if (!plan.highPassNamed) report += say(kHighPassKept);
            if (!plan.lowPassNamed) report += say(kLowPassKept);
        }
    }
    // From here on the text is the same for refused, unusable and usable plans, so the curve
    // comparison is reported even when nothing is written.
    if (!plan.unreadable.empty())
        report += say(kUnreadableCount, plan.unreadable.size(), LineList(plan.unreadable).c_str());
    report += say(kDifference, plan.largestDifference.db);
    // With no difference at all there is no frequency to name.
    if (plan.largestDifference.db > 0) report += say(kAt, Hz(plan.largestDifference.hz).c_str());
    if (!plan.unreadable.empty()) report += say(kLeavesOut, LineList(plan.unreadable).c_str());
    report += "\n";
    if (plan.HeadroomDb() > 0)
        report += say(kHeadroom, plan.highest.db, Hz(plan.highest.hz).c_str(), plan.HeadroomDb());
    else
        report += say(kNoHeadroom);
    if (plan.preampDb) report += say(kPreampNotCopied, *plan.preampDb);
    report += "\n";
    for (const std::string& warning : plan.warnings) report += say(kWarning) + warning + "\n";
    return report;
}

}  // namespace t6::exchange
