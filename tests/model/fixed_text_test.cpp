// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fixed_text.h"

#include <gtest/gtest.h>

#include <array>

namespace t6 {
namespace {

// Checks text kept in fixed-length fields, for both char and byte storage. Reading stops at the
// first zero and strips the blanks around the text; writing cuts to the field length and fills the
// rest with blanks, without a terminator.
TEST(FixedText, Read) {
    const struct {
        // Built with explicit lengths, because a string_view made from a literal alone would end
        // at the first zero.
        std::string_view field;  // exactly the field's bytes
        const char* text;
    } cases[] = {
        {std::string_view("  Ballad  \0\0\0\0\0\0\0\0\0\0", 20), "Ballad"},
        {std::string_view("My Room Preset 12345", 20), "My Room Preset 12345"},  // full, no terminator
        {std::string_view("AB\0CD", 5), "AB"},                                   // stops at the first zero
        {std::string_view("\0BCDE", 5), ""},
        {std::string_view("     ", 5), ""},
        {std::string_view("\0\0\0\0", 4), ""},
        {std::string_view(" a b ", 5), "a b"},  // inner blanks stay
        {std::string_view("", 0), ""},
    };
    for (const auto& [field, text] : cases) {
        EXPECT_EQ(ReadFixedText(std::span<const char>(field.data(), field.size())), text);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(field.data());
        EXPECT_EQ(ReadFixedText(std::span<const std::uint8_t>(bytes, field.size())), text);
    }
}

TEST(FixedText, WritePadsWithBlanksAndCuts) {
    const struct {
        const char* text;
        std::string_view field;
    } cases[] = {
        {"abc", "abc   "},
        {"", "      "},
        {"abcdef", "abcdef"},
        {"abcdefgh", "abcdef"},  // at most the field length is stored
    };
    for (const auto& [text, field] : cases) {
        std::array<char, 6> chars;
        chars.fill('\0');
        WriteFixedText(chars, text);
        EXPECT_EQ(std::string_view(chars.data(), chars.size()), field) << text;

        std::array<std::uint8_t, 6> bytes;
        // A byte the writer skipped would keep 0xFF; for "abc" the last three have to become
        // blanks.
        bytes.fill(0xFF);
        WriteFixedText(bytes, text);
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), field) << text;
    }
}

TEST(FixedText, WrittenTextReadsBack) {
    std::array<char, 20> name{};
    // The array is reused: "KTV 2" is one shorter than "Ballad", so its padding has to cover the
    // old d. The 20-digit text leaves no room for padding.
    for (const char* text : {"Ballad", "KTV 2", "12345678901234567890"}) {
        WriteFixedText(name, text);
        EXPECT_EQ(ReadFixedText(name), text);
    }
}

}  // namespace
}  // namespace t6
