// printf-style formatting with '.' as the decimal point whatever locale the
// program runs in. The window's toolkit takes the user's locale at start,
// and under a German one "%.1f" would write "1,5": the filter texts and the
// curve files must read the same on every machine.
#pragma once

#include <locale.h>

#include <cstdio>
#include <string>

namespace t6::exchange {

template <typename... Args>
std::string FormatC(const char* format, Args... args) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t previous = uselocale(cLocale);
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    uselocale(previous);
    return std::string(buffer, std::size_t(n < 0 ? 0 : n < int(sizeof buffer) ? n : int(sizeof buffer) - 1));
}

// A text the user reads, in both languages (UTF-8). Reports and messages
// take the window's language; the command-line tool speaks English. The
// texts with printf fields keep the same fields in the same order.
struct Phrase {
    const char* chinese;
    const char* english;
    const char* In(bool inChinese) const { return inChinese ? chinese : english; }
};

}  // namespace t6::exchange
