// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/level_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "exchange/text_format.h"

namespace t6::exchange {
namespace {

// Holds '\r' so that lines ending in CR LF lose the CR when trimmed. '\n' is not needed, since
// ParseLevelText splits on it first.
constexpr std::string_view kBlanks = " \t\r\f\v";

// The result is a view into the caller's text, valid only as long as that text; a line of blanks
// gives an empty view.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Empty fields are kept so that columns hold their places: "20;;-3" gives "20", "" and "-3". The
// empty level then fails in Number instead of the third column sliding into its place.
std::vector<std::string> Split(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const auto end = line.find(separator, start);
        fields.emplace_back(Trim(line.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

// Unlike Split, a run of blanks is one separator and no word is empty. After the last word `at`
// becomes npos, from which the next search finds nothing, and the loop ends.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
        const auto end = line.find_first_of(kBlanks, at);
        words.emplace_back(line.substr(at, end == std::string_view::npos ? end : end - at));
        at = end;
    }
    return words;
}

// The columns of one line by the separators above; decimal commas already
// turned into points where the separator allows them.
std::vector<std::string> Columns(std::string_view line) {
    // Runs on fields already split, so a comma still left in one can only be a decimal comma.
    auto withPoints = [](std::vector<std::string> fields) {
        for (std::string& field : fields) std::replace(field.begin(), field.end(), ',', '.');
        return fields;
    };
    // A semicolon settles the separator before commas are looked at: "20,5;-3,1" gives 20.5 and
    // -3.1.
    if (line.find(';') != std::string_view::npos) return withPoints(Split(line, ';'));
    std::vector<std::string> words = Words(line);
    // "20.0, -3.1": a comma with blanks after it is still the separator.
    const bool commaSeparated = words.size() < 2 || std::any_of(words.begin(), words.end(),
                                                                [](const std::string& w) { return w.ends_with(','); });
    // Here the comma is the separator, so decimals need points: "20.5,-3.1" is a single word and
    // splits into 20.5 and -3.1. "20,5 -3,1" is two words, neither ending in a comma, and takes
    // the return below.
    if (commaSeparated) return Split(line, ',');
    return withPoints(std::move(words));
}

// std::from_chars ignores the locale but takes no leading '+', so one is removed first. The whole
// word must be used up, which refuses "20Hz", and infinities and NaN are refused too.
std::optional<double> Number(std::string_view word) {
    if (word.starts_with('+')) word.remove_prefix(1);
    if (word.empty() || word.starts_with('+')) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Hz(double hz) { return FormatC("%g Hz", hz); }

// Builds a fresh result, so points read before the refusal are not handed back.
LevelReadResult Refused(std::string why) { return {false, std::move(why), {}}; }

constexpr BiText kNotAPair{"第 %d 行：不是频率和电平", "line %d: not a frequency and a level"};
constexpr BiText kNotAbove0{"第 %d 行：频率 %s 不大于 0", "line %d: frequency %s is not above 0"};
// The two languages place the last two values in opposite order, so the call must pass its
// arguments to suit each. kTooFew differs as well: only the English has a slot for the plural "s".
constexpr BiText kNotRising{"第 %d 行：频率 %s 不高于第 %d 行的 %s",
                            "line %d: frequency %s does not rise above %s of line %d"};
constexpr BiText kNoPairs{"没有频率和电平数据", "no frequency and level pairs"};
constexpr BiText kTooFew{"只有 %d 对频率和电平；至少需要 %d 对",
                         "only %d frequency and level pair%s; at least %d are needed"};
constexpr BiText kCannotOpen{"无法打开", "cannot be opened"};
constexpr BiText kCannotRead{"无法读取", "cannot be read"};
constexpr BiText kTooLarge{"文件太大，不是频率和电平文本", "too large for a frequency and level text"};
constexpr BiText kBinary{"不是文本（含有 NUL 字节）", "not a text (it holds NUL bytes)"};

}  // namespace

// Interpolates the level linearly over the logarithm of frequency and holds the end levels flat
// outside the curve. Between 100 Hz at 0 dB and 400 Hz at -6 dB, 200 Hz gives t = 0.5 and so -3
// dB. It needs frequencies above 0 in strictly rising order, as ParseLevelText delivers them.
double LevelCurve::At(double f) const {
    if (hz.empty()) return 0.0;
    if (f <= hz.front()) return db.front();
    if (f >= hz.back()) return db.back();
    // The end checks leave f strictly between the first and last points, so both neighbours exist.
    // When f equals a stored point, that point is `lower`, t is 0 and its level comes back
    // exactly.
    const auto upper = std::size_t(std::upper_bound(hz.begin(), hz.end(), f) - hz.begin());
    const std::size_t lower = upper - 1;
    const double t = std::log(f / hz[lower]) / std::log(hz[upper] / hz[lower]);
    return db[lower] + t * (db[upper] - db[lower]);
}

// The first bad line ends the reading with a refusal. Columns after the second are ignored.
LevelReadResult ParseLevelText(std::string_view text, bool chinese) {
    LevelReadResult result;
    // Left in place, the UTF-8 mark would stick to the first number, and that data line would be
    // passed over as a header.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int lineNumber = 0, previousLine = 0;
    std::size_t start = 0;
    // The "<=" lets an empty last line through once; setting start to size + 1 is what ends the
    // loop.
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        const std::string_view line = Trim(text.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNumber;
        if (line.empty() || line.starts_with('*') || line.starts_with('#')) continue;
        const std::vector<std::string> columns = Columns(line);
        const std::optional<double> hz = columns.size() >= 2 ? Number(columns[0]) : std::nullopt;
        const std::optional<double> db = columns.size() >= 2 ? Number(columns[1]) : std::nullopt;
        if (!hz || !db) {
            // Unreadable lines are forgiven only until the first pair is stored. After that,
            // skipping one could silently drop a point from the curve.
            if (result.curve.Empty()) continue;  // a header
            return Refused(FormatC(kNotAPair.In(chinese), lineNumber));
        }
        // LevelCurve::At takes logarithms of frequency ratios, so zero and negative values cannot
        // be stored.
        if (*hz <= 0) {
            return Refused(FormatC(kNotAbove0.In(chinese), lineNumber, Hz(*hz).c_str()));
        }
        // Equal frequencies are refused too: a repeated 100 Hz would make At divide by log(1),
        // which is 0.
        if (!result.curve.Empty() && *hz <= result.curve.hz.back()) {
            return Refused(chinese ? FormatC(kNotRising.chinese, lineNumber, Hz(*hz).c_str(), previousLine,
                                             Hz(result.curve.hz.back()).c_str())
                                   : FormatC(kNotRising.english, lineNumber, Hz(*hz).c_str(),
                                             Hz(result.curve.hz.back()).c_str(), previousLine));
        }
        result.curve.hz.push_back(*hz);
        result.curve.db.push_back(*db);
        // Kept apart from lineNumber because blank and comment lines may lie between two pairs.
        previousLine = lineNumber;
    }
    const int count = int(result.curve.hz.size());
    if (count == 0) return Refused(kNoPairs.In(chinese));
    if (count < kLeastLevelPoints)
        return Refused(chinese ? FormatC(kTooFew.chinese, count, kLeastLevelPoints)
                               : FormatC(kTooFew.english, count, count == 1 ? "" : "s", kLeastLevelPoints));
    result.ok = true;
    return result;
}

LevelReadResult ReadLevelFile(const std::string& path, bool chinese) {
    std::string bytes;
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file) return Refused(kCannotOpen.In(chinese));
        // An empty file sets the fail state of `all`, not of `file`, so it passes on and is
        // refused by ParseLevelText for having no pairs.
        std::ostringstream all;
        all << file.rdbuf();
        if (file.bad()) return Refused(kCannotRead.In(chinese));
        bytes = std::move(all).str();
    }
    if (bytes.size() > kMostLevelTextBytes) return Refused(kTooLarge.In(chinese));
    // Caught here, bytes such as UTF-16 text get a clear reason instead of a complaint about some
    // line.
    if (bytes.find('\0') != std::string::npos) return Refused(kBinary.In(chinese));
    return ParseLevelText(bytes, chinese);
}

}  // namespace t6::exchange
