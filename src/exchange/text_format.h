// SPDX-License-Identifier: GPL-3.0-or-later
// printf-style formatting with '.' as the decimal point whatever locale the
// program runs in. The window's toolkit takes the user's locale at start,
// and under a German one "%.1f" would write "1,5": the filter texts and the
// curve files must read the same on every machine.
#pragma once

#include <locale.h>

#include <cstdio>
#include <string>

#include "model/bi_text.h"

namespace t6::exchange {

template <typename... Args>
std::string FormatC(const char* format, Args... args) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t previous = uselocale(cLocale);
    char buffer[256];
    // The trailing 0 is never read (printf ignores arguments beyond the
    // format's fields). It keeps a text without fields from being a format
    // without arguments, which the distribution's build flags
    // (-Werror=format-security) refuse to compile.
    const int n = std::snprintf(buffer, sizeof buffer, format, args..., 0);
    uselocale(previous);
    return std::string(buffer, std::size_t(n < 0 ? 0 : n < int(sizeof buffer) ? n : int(sizeof buffer) - 1));
}

}  // namespace t6::exchange
