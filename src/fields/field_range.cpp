// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/field_range.h"

namespace t6 {

namespace {

// A mode number 0 names no mode: the defaults hold it until the unit is
// read, files saved then carry it, and the system page takes it for mode 1.
bool StoredAsTheProgramKeepsIt(const FieldInfo& field, unsigned value) {
    return InRange(field, value) || (value == 0 && field.name == "system.presetNumber");
}

// The fields of one record only: the other one may be a stand-in.
std::optional<FieldOutOfRange> FirstIn(const ParamImage& image, const SystemRecord& system, bool inSystem, int mode) {
    for (const FieldInfo& field : AllFields()) {
        if (field.inSystem != inSystem || field.role != FieldRole::Setting) continue;
        if (field.name.starts_with("presetName[")) continue;
        const unsigned value = ReadField(field, image, system);
        if (!StoredAsTheProgramKeepsIt(field, value)) return FieldOutOfRange{&field, value, mode};
    }
    return std::nullopt;
}

}  // namespace

std::optional<FieldOutOfRange> FirstFieldOutOfRange(const ParamImage& image, const SystemRecord& system) {
    if (auto found = FirstIn(image, system, false, 0)) return found;
    return FirstIn(image, system, true, 0);
}

std::optional<FieldOutOfRange> FirstFieldOutOfRange(const PresetRecords& file) {
    return FirstFieldOutOfRange(file.image, file.system);
}

std::optional<FieldOutOfRange> FirstFieldOutOfRange(const BankRecords& bank) {
    const ParamImage& anyImage = bank.slots[0];
    if (auto found = FirstIn(anyImage, bank.bankSystem, true, 0)) return found;
    for (int mode = 1; mode <= kSlotCount; ++mode) {
        const std::size_t i = std::size_t(mode - 1);
        if (auto found = FirstIn(bank.slots[i], bank.bankSystem, false, mode)) return found;
        if (!bank.hasSystemBank) continue;
        if (auto found = FirstIn(anyImage, bank.systemBank[i], true, mode)) return found;
    }
    return std::nullopt;
}

std::string OutOfRangeText(const FieldOutOfRange& found) {
    std::string text = found.mode > 0 ? "mode " + std::to_string(found.mode) + ": " : std::string();
    return text + "field " + found.field->name + " holds " + std::to_string(found.value) + ", outside " +
           CodeRangeText(*found.field);
}

}  // namespace t6
