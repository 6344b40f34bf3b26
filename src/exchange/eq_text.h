// SPDX-License-Identifier: GPL-3.0-or-later
// The filter text that room-measurement and headphone-correction tools write
// for parametric equalisers, read the way those tools' reader reads it:
//
//   Preamp: -6.3 dB
//   Channel: L
//   Filter 3: ON PK Fc 1250 Hz Gain -3.5 dB Q 1.41
//   Filter  4: ON  LS 12dB  Fc  50,0 Hz  Gain  4.0 dB
//   Filter: ON HPQ Fc 80 Hz Q 0.707
//   Filter  2: ON  Modal    Fc   1 276 Hz  Gain  -4,00 dB  Q 12,197  T60 target   300 ms
//
// A line's key is what stands before its first ':'. "Filter" (with or
// without a number, which is never used: filters count in line order),
// "Preamp" and "Channel" are read; every other line is ignored. Only ON
// filters take part; OFF filters and "None" slots are counted and listed.
// Numbers take ',' as the decimal point; a frequency of five or more
// characters with '.' or ',' fourth from the end ("8.000", "12,500") is in
// thousands, as the writers with a thousands separator meant it, and so
// are groups of three digits apart ("1 276", with a plain, no-break or thin
// space between them, as locales write them). A unit may be joined to its
// number or spelled apart ("100Hz", "100H z"). Words after the fields a
// filter needs are ignored and noted, as the format's reader ignores them.
//
// Plain C++: the command-line tool, the window and the fuzz target share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace t6::exchange {

// Larger inputs are refused before they are read: real filter texts are a
// few kilobytes, and a megabyte holds some ten thousand filter lines.
inline constexpr std::size_t kMostTextBytes = 1 << 20;

// Width defaults of the format's reader: Q of the passes, band-pass and
// all-pass, Q of the notch, slope S of the shelves.
inline constexpr double kDefaultPassQ = 0.70710678118654752;
inline constexpr double kDefaultNotchQ = 30.0;
inline constexpr double kDefaultShelfSlope = 0.9;

enum class TextFilterType { Peaking, LowShelf, HighShelf, LowPass, HighPass, BandPass, Notch, AllPass };

// How "LS"/"HS" with a Q are read: the corner frequency (the format's
// reference reader) or the centre frequency (older headphone results).
enum class ShelfReading { Corner, Centre };

struct ParseOptions {
    ShelfReading shelves = ShelfReading::Corner;
    // The names "Channel:" lines may give the equaliser's channel ("L",
    // "1"...). Empty: the equaliser answers to "ALL" only.
    std::vector<std::string> channelNames;
    // The language of the reasons and notes (the window's; the tool's is English).
    bool chinese = false;
};

// One ON filter of the text, as the text means it.
struct TextFilter {
    int line = 0;        // 1-based line number
    std::string source;  // the line, printable, trimmed
    TextFilterType type = TextFilterType::Peaking;
    double hz = 0;         // centre frequency (shelves: after the corner conversion)
    double writtenHz = 0;  // the frequency as written (after the thousands rule)
    double gainDb = 0;     // peaking and shelves
    double q = kDefaultPassQ;
    // A first-order pass ("HP1", "LP1", "HP ... 6 dB/oct"); q is unused then.
    bool firstOrder = false;
    // A shelf whose frequency was converted from the corner to the centre.
    bool cornerConverted = false;
    // "LS"/"HS" with a Q and a gain: corner and centre readings differ.
    bool shelfReadingMatters = false;
    // Remarks on how the line was read (thousands form, BW conversion, ...).
    std::vector<std::string> notes;
};

enum class LineFate { Off, EmptySlot, Unreadable, OtherChannel };

// A filter line that takes no part, and why.
struct SkippedLine {
    int line = 0;
    std::string source;
    LineFate fate = LineFate::Unreadable;
    std::string reason;
    // An unreadable line that names a filter kind the format knows: a
    // filter of the text whose values could not be read.
    bool namesFilter = false;
};

struct ParsedText {
    std::vector<TextFilter> filters;  // ON filters for this equaliser, in line order
    std::vector<SkippedLine> skipped;
    std::optional<double> preampDb;  // the last "Preamp:" value, for the report only
    int lineCount = 0;
    bool usedChannelLines = false;
};

struct ParseResult {
    bool ok = false;
    std::string error;  // why the text cannot be read at all (not a text, too large)
    ParsedText text;
};

// Bytes as ASCII text: UTF-16 with its mark, UTF-8 with or without its mark,
// and otherwise the 8-bit encoding of the writer's system. The no-break and
// thin spaces that locales put between digit groups (U+00A0, U+2007,
// U+2009, U+202F; 0xA0 of the 8-bit encoding) become plain spaces, every
// other character beyond ASCII becomes '?'. Bytes without a mark are UTF-8
// when they are valid UTF-8. Nothing when the bytes are binary (NUL or
// other control bytes) or longer than kMostTextBytes; `error` then says which.
std::optional<std::string> DecodeText(std::span<const std::uint8_t> bytes, std::string& error, bool chinese = false);

// Parses a whole text (after DecodeText). Never fails on a line: unreadable
// filter lines are listed in `skipped`.
ParsedText ParseEqText(std::string_view text, const ParseOptions& options = {});

// The bytes of a file, or of standard input for "-", up to one byte more
// than kMostTextBytes (so that DecodeText can tell a file too large).
// False with `error` set when the file cannot be read to its end.
bool ReadTextSource(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error,
                    bool chinese = false);

// DecodeText then ParseEqText.
ParseResult ParseEqBytes(std::span<const std::uint8_t> bytes, const ParseOptions& options = {});

// A number as the format writes it: ',' or '.' as the decimal point, an
// optional sign. With `frequency` the thousands rule applies. Nothing for
// anything else (including infinities and NaN).
std::optional<double> ParseFormatNumber(std::string_view word, bool frequency, bool* thousands = nullptr);

// Q of a bandwidth in octaves: sqrt(2^N) / (2^N - 1).
double QOfOctaves(double octaves);
// Cookbook shelf conversions between Q and slope S at a gain.
double ShelfQOfSlope(double slope, double gainDb);
double ShelfSlopeOfQ(double q, double gainDb);
// Centre frequency of a shelf given by its corner: Fc * 10^(+|G| / (80 S))
// for a low shelf, 10^(-|G| / (80 S)) for a high shelf.
double ShelfCentreOfCorner(TextFilterType type, double cornerHz, double gainDb, double slope);

// The type word a filter line names, for reports.
std::string_view TypeWord(TextFilterType type);

}  // namespace t6::exchange
