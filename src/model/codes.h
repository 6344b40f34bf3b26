// SPDX-License-Identifier: GPL-3.0-or-later
// Value codes of the unit and their meaning in physical units.
//
// The unit stores every parameter as a small unsigned code. This header holds
// the scales that turn codes into hertz, Q, dB and texts and back, and the
// formatting with which a value label shows a code.
//
// Lookups take codes in range (0..361 for frequencies, 0..100 for Q, the list
// length for text lists). Codes come straight from preset files and from the
// unit, so a code outside that range is ordinary input, not a programming
// error: every lookup takes the nearest valid entry and never reads past a
// table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace t6 {

// --- frequency list ---------------------------------------------------------
// Shared by EQ bands, crossovers and exciters: entry c is
// 1000 * 2^((c - 204) / 36) Hz rounded to three significant digits, halves up,
// except that codes 81..84 hold 94, 95, 97 and 99 Hz.
inline constexpr int kFreqCodeCount = 362;
inline constexpr int kFreqCodeMin = 0;    // 19.7 Hz
inline constexpr int kFreqCodeMax = 361;  // 20600 Hz
inline constexpr int kFreqCode1kHz = 204;

// The whole list, ascending.
std::span<const double, kFreqCodeCount> FrequencyList();

double EqFreqOfCode(int code);
double XoverFreqOfCode(int code);
// Nearest code of a frequency; an exact tie goes to the higher code, values
// below the list give 0, above it 361.
int NearestEqFreqCode(double hz);
int NearestXoverFreqCode(double hz);

// --- Q list -----------------------------------------------------------------
inline constexpr int kQIndexCount = 101;
inline constexpr int kQIndexDefault = 10;  // Q 0.71, the start and reset value

inline constexpr std::array<double, kQIndexCount> kQList = {
    0.4,  0.42, 0.45, 0.47, 0.5,  0.53, 0.56, 0.59, 0.63, 0.67,       //  0..9
    0.71, 0.75, 0.79, 0.84, 0.89, 0.94, 1.0,  1.06, 1.12, 1.19,       // 10..19
    1.26, 1.3,  1.4,  1.5,  1.6,  1.7,  1.8,  1.9,  2.0,  2.1,        // 20..29
    2.2,  2.4,  2.5,  2.7,  2.8,  3.0,  3.2,  3.4,  3.6,  3.8,        // 30..39
    4.0,  4.2,  4.5,  4.8,  5.0,  5.3,  5.7,  6.0,  6.3,  6.7,        // 40..49
    7.1,  7.6,  8.0,  8.5,  9.0,  9.5,  10.1, 10.7, 11.3, 12.0,       // 50..59
    12.7, 13.5, 14,   15,   16,   17,   18,   19,   20,   21,         // 60..69
    23,   24,   25,   27,   29,   30,   32,   34,   36,   38,         // 70..79
    40,   43,   45,   48,   51,   54,   57,   60,   64,   68,         // 80..89
    72,   76,   81,   85,   91,   96,   102,  108,  114,  121,  128,  // 90..100
};

double QOfIndex(int index);
// Nearest index of a Q value, by the same rule as the frequencies.
int NearestQIndex(double q);

// Nearest entry of an ascending list: the first entry >= x, or the one below
// it when that is strictly nearer; 0 below the list, the last index above it.
int NearestIndex(std::span<const double> ascending, double x);

// --- EQ gain ----------------------------------------------------------------
// dB = code * 0.2 - 24: code 0 is -24 dB, 120 is 0 dB, 240 is +24 dB.
inline constexpr int kGainCodeMin = 0;
inline constexpr int kGainCodeZeroDb = 120;
inline constexpr int kGainCodeMax = 240;

double GainDbOfCode(int code);
// trunc((dB + 24) / 0.2 + 0.5). Callers keep dB within -24..+24; the result
// is then 0..240. Nothing is clamped here.
int GainCodeOfDb(double db);

// --- fixed text lists (index = code, shown as they stand) -----------------------
inline constexpr std::array<std::string_view, 41> kRatioTexts = {
    "1.0", "1.2", "1.4", "1.6", "1.8", "2.0", "2.4", "2.8", "3.2", "3.6", "4.0",  "4.4",  "4.8",  "5.2",
    "5.6", "6.0", "6.4", "6.8", "7.2", "7.6", "8.0", "8.4", "9.0", "9.6", "10.2", "10.8", "11.4", "12",
    "13",  "14",  "15",  "16",  "17",  "18",  "19",  "20",  "22",  "24",  "26",   "30",   "100",
};

// Attack and release times in ms.
inline constexpr std::array<std::string_view, 20> kTimeTexts = {
    "0.5", "0.7", "1.0", "1.4", "2.0", "2.8", "4.0", "5.7", "8.0", "11",
    "16",  "23",  "32",  "45",  "64",  "90",  "100", "120", "150", "400",
};

// Release settings. The unit names two lists (display kinds 6 and 46) with the
// same eight texts; one table serves both.
inline constexpr std::array<std::string_view, 8> kAttackTexts = {
    "Atk X2", "Atk X4", "Atk X6", "Atk X8", "Atk X12", "Atk X16", "Atk X24", "Atk X32",
};

// CrossoverRecord.slope 0..12 (the texts the unit's panel uses, spelling included).
inline constexpr std::array<std::string_view, 13> kSlopeNames = {
    "ByPass",      "6dB/ct",           "12dB Bessel",    "12dB Butuerworth", "12dBLink-Riley",
    "18dB Bessel", "18dB Butuerworth", "24dB Bessel",    "24dB Butuerworth", "24dBLink-Riley",
    "36dB Bessel", "36dB Butuerworth", "36dBLink-Riley",
};

// EqBand.kind 0..3: bypass, peaking, low shelf, high shelf.
inline constexpr std::array<std::string_view, 4> kEqKindNames = {"BY", "P", "LS", "HS"};

// MicChannel.feedback 0..4: feedback suppression off, or one of its four programs.
inline constexpr std::array<std::string_view, 5> kFeedbackNames = {"OFF", "FB.EX1", "FB.EX2", "FB.EX3", "FB.EX4"};

// The system record's lists; their items are the same in both languages.
// SystemRecord.inputSelect 0..8: the music input.
inline constexpr std::array<std::string_view, 9> kInputSelectNames = {"Auto",  "VOD",   "BGM",   "COAX", "OPTI",
                                                                      "HDMI1", "HDMI2", "HDMI3", "ARC"};
// Low nibble of SystemRecord.sensitivityAndKey: the analogue input sensitivity.
inline constexpr std::array<std::string_view, 2> kSensitivityNames = {"L", "H"};
// SystemRecord.phantomPower: the rear microphone's phantom power.
inline constexpr std::array<std::string_view, 2> kPhantomPowerNames = {"OFF", "ON"};
// SystemRecord.remoteControl: the infrared remote.
inline constexpr std::array<std::string_view, 2> kRemoteControlNames = {"Disable", "Enable"};

// Entry `code` of a text list (a code outside the list takes the nearest end).
std::string_view ListText(std::span<const std::string_view> list, int code);

// --- shown values ----------------------------------------------------------------

// How a value is shown.
enum class Shown : std::uint8_t {
    Code,               // the stored value itself
    Number,             // (stored / factor) * step - offset, `decimals` places, then the unit
    OffOrNumber,        // the range minimum is "OFF" (without unit); any other code as Number
    List,               // texts[code], then the unit
    Frequency,          // hertz of the frequency list, as the frequency edits show it: tenths below 101 Hz
    Crossover,          // a crossover label: code 0 "OFF" (without unit), tenths below code 82, then the unit
    Q,                  // Q of the Q list, `decimals` places
    Switch,             // "off" (0) / "on" (1)
    KeyAndSensitivity,  // SystemRecord byte 9: music key (high nibble) and input sensitivity (low)
    VolumeAndMute,      // master volume: level in bits 0..6, bit 7 muted
};

// The form of a coded value: the stored values its control can set and how
// it shows one ("240ms", "-3.2dB", "Atk X4"). Every field of the records has
// one (fields/field_table.h); a value label holds the form of its field.
struct FieldForm {
    // The stored values a control can set. For VolumeAndMute `maximum` is
    // the highest level (the mute bit comes on top); KeyAndSensitivity has its own rule.
    unsigned minimum = 0;
    unsigned maximum = 255;
    Shown shown = Shown::Code;
    unsigned factor = 1;  // stored value = code * factor (the effect delays)
    double step = 1.0;
    double offset = 0.0;
    int decimals = 0;
    std::string_view unit{};
    std::span<const std::string_view> texts{};  // Shown::List
};

inline constexpr std::array<std::string_view, 2> kSwitchTexts = {"off", "on"};
inline constexpr std::string_view kMutedText = "muted";
inline constexpr unsigned kVolumeMuteBit = 0x80;
// The music key, the high nibble of SystemRecord.sensitivityAndKey: code 7
// is no shift, 0..14 show as -7..+7.
inline constexpr FieldForm kMusicKeyForm{.minimum = 0, .maximum = 14, .shown = Shown::Number, .offset = 7.0};

// How a text is set for its reader.
struct TextStyle {
    // "240 ms": the unit apart, as reports and tables print it; value labels
    // and t6ctl's values write "240ms".
    bool spacedUnit = false;
    // A value outside the form's range. Value labels show it by the form (a
    // number by its formula, a list by its nearest entry): the unit or a file
    // may hold any byte. Reports say "code N", so that nobody takes it for a setting.
    bool outsideAsCode = false;
};

// Whether a control of the form could have stored `value`.
bool FormHolds(const FieldForm& form, long value);
// The value as the form shows it: the one formatter of value labels, t6ctl,
// the comparison and the remote control. `value` is the stored value
// (code * factor).
std::string FormText(const FieldForm& form, long value, TextStyle style = {});

// --- value-label display kinds --------------------------------------------------
// The numbers are those the pages and the value labels store.
enum class DisplayKind : int {
    TimeList = 5,       // entry of kTimeTexts
    AttackListB = 6,    // entry of kAttackTexts
    XoverFreq = 8,      // code 0 "OFF" (no unit); else Hz, "%.1f" below code 82, "%.0f" from 82
    RatioList = 12,     // entry of kRatioTexts
    Real = 14,          // code * realStep - realOffset, "%.1f"
    Integer = 20,       // code * intStep - intOffset, "%d"
    Q = 45,             // Q of the index, "%.2f"
    AttackListA = 46,   // entry of kAttackTexts
    IntegerOrOff = 47,  // code == range minimum: "OFF" (no unit); else as Integer
    Distance = 48,      // code in 0.1 ms of sound travel: code / 10 * 0.34, "%.3fm"
};

// The text of a value label: the kind's text of `code` followed by `unit`
// (left out for "OFF"), by FormText in the labels' style. rangeMax belongs
// to the label's state but does not limit the text: a code above it is
// shown as it is.
std::string FormatValue(DisplayKind kind, int code, int rangeMin, int rangeMax, int intStep, int intOffset,
                        double realStep, double realOffset, std::string_view unit);

}  // namespace t6
