// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-length text fields of the records (preset and mode names, passwords).
//
// The unit stores such a text without a terminator, padded with blanks. A
// field is read up to its length or its first zero byte and trimmed of blanks
// at both ends; it is written padded with blanks (0x20) to its length, and a
// longer text is cut to the field length.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace t6 {

std::string ReadFixedText(std::span<const char> field);
void WriteFixedText(std::span<char> field, std::string_view text);

// The same for fields inside raw byte buffers (frame payloads, file blocks).
inline std::string ReadFixedText(std::span<const std::uint8_t> field) {
    return ReadFixedText(std::span<const char>(reinterpret_cast<const char*>(field.data()), field.size()));
}
inline void WriteFixedText(std::span<std::uint8_t> field, std::string_view text) {
    WriteFixedText(std::span<char>(reinterpret_cast<char*>(field.data()), field.size()), text);
}

}  // namespace t6
