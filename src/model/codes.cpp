// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/codes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <optional>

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

bool FormHolds(const FieldForm& form, long value) {
    if (value < 0) return false;
    const auto v = static_cast<unsigned long>(value);
    switch (form.shown) {
        case Shown::KeyAndSensitivity:
            return (v >> 4) <= kMusicKeyForm.maximum && (v & 0x0F) < kSensitivityNames.size();
        case Shown::VolumeAndMute: return (v & ~static_cast<unsigned long>(kVolumeMuteBit)) <= form.maximum;
        default: return v >= form.minimum && v <= form.maximum;
    }
}

namespace {

// Shown numbers print without a minus before zero.
double NoNegativeZero(double value) { return std::fabs(value) < 1e-9 ? 0.0 : value; }

std::string WithUnit(std::string text, std::string_view unit, bool spaced) {
    if (unit.empty()) return text;
    if (spaced) text += ' ';
    return text += unit;
}

// Entry `value` of a list, the nearest end for a value outside it.
std::string Entry(std::span<const std::string_view> texts, long value) {
    return std::string(ListText(texts, int(std::clamp<long>(value, 0, long(texts.size()) - 1))));
}

}  // namespace

std::string FormText(const FieldForm& form, long value, TextStyle style) {
    if (form.shown == Shown::Code) return std::to_string(value);
    if (style.outsideAsCode && !FormHolds(form, value)) return "code " + std::to_string(value);
    const int code = int(value);
    switch (form.shown) {
        case Shown::Code: break;
        case Shown::OffOrNumber:
            if (value == long(form.minimum)) return std::string(kOff);
            [[fallthrough]];
        case Shown::Number: {
            const long shownCode = value / long(form.factor);
            const double number = NoNegativeZero(double(shownCode) * form.step - form.offset);
            return WithUnit(Printf("%.*f", form.decimals, number), form.unit, style.spacedUnit);
        }
        case Shown::List: return WithUnit(Entry(form.texts, value), form.unit, style.spacedUnit);
        case Shown::Frequency: {
            // As the frequency edits show it: whole hertz from 101 Hz, tenths below.
            const double hz = EqFreqOfCode(code);
            return WithUnit(Printf(hz >= 101.0 ? "%.0f" : "%.1f", hz), form.unit, style.spacedUnit);
        }
        case Shown::Crossover:
            if (code == 0) return std::string(kOff);
            // Below 95 Hz the list has tenths; from code 82 on whole hertz.
            return WithUnit(Printf(code < 82 ? "%.1f" : "%.0f", XoverFreqOfCode(code)), form.unit, style.spacedUnit);
        case Shown::Q: return WithUnit(Printf("%.*f", form.decimals, QOfIndex(code)), form.unit, style.spacedUnit);
        case Shown::Switch: return Entry(kSwitchTexts, value);
        case Shown::KeyAndSensitivity:
            return FormText(kMusicKeyForm, value >> 4) + " " + Entry(kSensitivityNames, value & 0x0F);
        case Shown::VolumeAndMute:
            return std::to_string(value & ~long(kVolumeMuteBit)) +
                   ((value & long(kVolumeMuteBit)) ? " " + std::string(kMutedText) : "");
    }
    return std::to_string(value);
}

namespace {

// A value label's settings as a form; nothing for an unknown kind. Kind 48
// puts "m" before the unit, into `unitStore`.
std::optional<FieldForm> FormOfKind(DisplayKind kind, int rangeMin, int rangeMax, int intStep, int intOffset,
                                    double realStep, double realOffset, std::string_view unit, std::string& unitStore) {
    FieldForm form{
        .minimum = unsigned(std::max(rangeMin, 0)), .maximum = unsigned(std::max(rangeMax, 0)), .unit = unit};
    const auto number = [&](Shown shown, double step, double offset, int decimals) {
        form.shown = shown;
        form.step = step;
        form.offset = offset;
        form.decimals = decimals;
        return form;
    };
    const auto list = [&](std::span<const std::string_view> texts) {
        form.shown = Shown::List;
        form.texts = texts;
        return form;
    };
    switch (kind) {
        case DisplayKind::TimeList: return list(kTimeTexts);
        case DisplayKind::AttackListA:
        case DisplayKind::AttackListB: return list(kAttackTexts);
        case DisplayKind::RatioList: return list(kRatioTexts);
        case DisplayKind::XoverFreq: return number(Shown::Crossover, 1.0, 0.0, 0);
        case DisplayKind::Real: return number(Shown::Number, realStep, realOffset, 1);
        case DisplayKind::Integer: return number(Shown::Number, intStep, intOffset, 0);
        case DisplayKind::IntegerOrOff: return number(Shown::OffOrNumber, intStep, intOffset, 0);
        case DisplayKind::Q: return number(Shown::Q, 1.0, 0.0, 2);
        case DisplayKind::Distance:
            // Tenths of a millisecond at 0.34 m per millisecond.
            unitStore = "m" + std::string(unit);
            form.unit = unitStore;
            return number(Shown::Number, 0.034, 0.0, 3);
    }
    return std::nullopt;
}

}  // namespace

std::string FormatValue(DisplayKind kind, int code, int rangeMin, int rangeMax, int intStep, int intOffset,
                        double realStep, double realOffset, std::string_view unit) {
    std::string unitStore;
    const auto form = FormOfKind(kind, rangeMin, rangeMax, intStep, intOffset, realStep, realOffset, unit, unitStore);
    if (!form) {
        assert(!"unknown display kind");
        return {};
    }
    return FormText(*form, code);
}

}  // namespace t6
