// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text typed as a field's value: the first two bytes choose the
// field, the rest is the text. Whatever a parser accepts must be a value
// the field's page could store, and its shown text must read back as it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fields/field_table.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

void Check(const t6::FieldInfo& field, const t6::ParsedValue& parsed, bool shown) {
    const unsigned* value = std::get_if<unsigned>(&parsed);
    if (!value) {
        Require(!std::get<std::string>(parsed).empty());
        return;
    }
    Require(t6::InRange(field, *value));
    const t6::ParsedValue again =
        shown ? t6::ParseShown(field, t6::ShownText(field, *value)) : t6::ParseCode(field, std::to_string(*value));
    const unsigned* back = std::get_if<unsigned>(&again);
    Require(back != nullptr);
    // A delay between two slider steps shows as the step below it.
    Require(*back == *value || (shown && *back == *value / field.form.factor * field.form.factor));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto& fields = t6::AllFields();
    const t6::FieldInfo& field = fields[(std::size_t(data[0]) << 8 | data[1]) % fields.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    Check(field, t6::ParseCode(field, text), false);
    Check(field, t6::ParseShown(field, text), true);
    return 0;
}
