// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fixed_text.h"

#include <algorithm>

namespace t6 {

// Narrows a view over the field and builds a string only at the end; without a zero byte, find
// gives npos and the whole field is kept.
std::string ReadFixedText(std::span<const char> field) {
    std::string_view text(field.data(), field.size());
    text = text.substr(0, text.find('\0'));
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

void WriteFixedText(std::span<char> field, std::string_view text) {
    const std::size_t n = std::min(field.size(), text.size());
    std::copy_n(text.begin(), n, field.begin());
    // Nothing is filled when the text takes up the whole field.
    std::fill(field.begin() + std::ptrdiff_t(n), field.end(), ' ');
}

}  // namespace t6
