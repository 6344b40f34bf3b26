// SPDX-License-Identifier: GPL-3.0-or-later
// Frequency/level texts: a measurement tool's "export as text", or any two
// columns of hertz and dB.
//
// Columns are separated by whitespace, a comma or a semicolon; where the
// separator is a semicolon or whitespace a decimal comma is read as a point.
// Lines starting with '*' or '#' and blank lines are skipped, and so are the
// lines before the first pair (a header). A third column (a phase) and any
// further ones are ignored. Frequencies must rise; at least
// kLeastLevelPoints pairs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace t6::exchange {

inline constexpr int kLeastLevelPoints = 10;
// A full-resolution export runs to a few megabytes; anything beyond this is no such text.
inline constexpr std::size_t kMostLevelTextBytes = std::size_t(32) << 20;

struct LevelCurve {
    std::vector<double> hz;  // rising, above 0
    std::vector<double> db;

    bool Empty() const { return hz.empty(); }
    // The level at `hz` on straight lines between the points over log
    // frequency; beyond the ends, the end values.
    double At(double hz) const;
};

struct LevelReadResult {
    bool ok = false;
    std::string error;  // "line 12: ..." or what is missing; empty when ok
    LevelCurve curve;
};

// The errors are in Chinese with `chinese`, else in English.
LevelReadResult ParseLevelText(std::string_view text, bool chinese = false);
// The file read whole, then parsed; "-" reads standard input.
LevelReadResult ReadLevelFile(const std::string& path, bool chinese = false);

}  // namespace t6::exchange
