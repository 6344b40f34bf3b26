// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/codes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

namespace t6 {

namespace {

// Rounds a positive value to three significant digits, halves up. The scaling
// keeps both the scaled value and the result exact where it matters: 31.25 Hz
// (code 24) is the only exact half in the list and must become 31.3.
double RoundToThreeDigits(double v) {
    const int exponent = int(std::floor(std::log10(v)));  // v = d.dd * 10^exponent
    const int shift = 2 - exponent;
    if (shift >= 0) {
        const double scale = std::pow(10.0, shift);
        return std::floor(v * scale + 0.5) / scale;
    }
    const double unit = std::pow(10.0, -shift);
    return std::floor(v / unit + 0.5) * unit;
}

std::array<double, kFreqCodeCount> BuildFrequencyList() {
    std::array<double, kFreqCodeCount> list{};
    for (int c = 0; c < kFreqCodeCount; ++c)
        list[c] = RoundToThreeDigits(1000.0 * std::pow(2.0, (c - kFreqCode1kHz) / 36.0));
    // The unit's list holds whole hertz just below 100 Hz.
    list[81] = 94;
    list[82] = 95;
    list[83] = 97;
    list[84] = 99;
    return list;
}

// Index into a table of `size` entries. A damaged file or a unit with other
// firmware may hold any byte, so the nearest end of the table stands in.
std::size_t ClampedIndex(int code, std::size_t size) {
    return std::size_t(std::clamp<long long>(code, 0, static_cast<long long>(size) - 1));
}

template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer, std::size_t(std::clamp(n, 0, int(sizeof buffer) - 1)));
}

constexpr std::string_view kOff = "OFF";

}  // namespace

std::span<const double, kFreqCodeCount> FrequencyList() {
    static const std::array<double, kFreqCodeCount> list = BuildFrequencyList();
    return list;
}

double EqFreqOfCode(int code) { return FrequencyList()[ClampedIndex(code, kFreqCodeCount)]; }
double XoverFreqOfCode(int code) { return EqFreqOfCode(code); }

int NearestIndex(std::span<const double> ascending, double x) {
    const int n = int(ascending.size());
    for (int i = 0; i < n; ++i) {
        if (ascending[i] >= x) {
            if (i == 0) return 0;
            return (x - ascending[i - 1] >= ascending[i] - x) ? i : i - 1;
        }
    }
    return n - 1;
}

int NearestEqFreqCode(double hz) { return NearestIndex(FrequencyList(), hz); }
int NearestXoverFreqCode(double hz) { return NearestEqFreqCode(hz); }

double QOfIndex(int index) { return kQList[ClampedIndex(index, kQIndexCount)]; }
int NearestQIndex(double q) { return NearestIndex(kQList, q); }

double GainDbOfCode(int code) { return code * 0.2 - 24.0; }
// Scaled by 100 first: (dB + 24) / 0.2 alone lands just below an exact half
// for gains such as 11.9 dB (179.49999...) and would round it down.
int GainCodeOfDb(double db) { return int(std::trunc(((db + 24.0) * 100.0) / (0.2 * 100.0) + 0.5)); }

std::string_view ListText(std::span<const std::string_view> list, int code) {
    return list[ClampedIndex(code, list.size())];
}

std::string FormatValue(DisplayKind kind, int code, int rangeMin, int /*rangeMax*/, int intStep, int intOffset,
                        double realStep, double realOffset, std::string_view unit) {
    std::string text;
    switch (kind) {
    case DisplayKind::TimeList: text = ListText(kTimeTexts, code); break;
    case DisplayKind::AttackListA:
    case DisplayKind::AttackListB: text = ListText(kAttackTexts, code); break;
    case DisplayKind::RatioList: text = ListText(kRatioTexts, code); break;
    case DisplayKind::XoverFreq:
        if (code == 0) return std::string(kOff);
        // Below 95 Hz the list has tenths; from code 82 on whole hertz.
        text = Printf(code < 82 ? "%.1f" : "%.0f", XoverFreqOfCode(code));
        break;
    case DisplayKind::Real: text = Printf("%.1f", code * realStep - realOffset); break;
    case DisplayKind::IntegerOrOff:
        if (code == rangeMin) return std::string(kOff);
        [[fallthrough]];
    case DisplayKind::Integer: text = Printf("%d", code * intStep - intOffset); break;
    case DisplayKind::Q: text = Printf("%.2f", QOfIndex(code)); break;
    case DisplayKind::Distance: text = Printf("%.3fm", code / 10.0 * 0.34); break;
    default: assert(!"unknown display kind"); return {};
    }
    text += unit;
    return text;
}

}  // namespace t6
