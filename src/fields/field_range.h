// SPDX-License-Identifier: GPL-3.0-or-later
// Stored values no page could have set. A damaged or foreign preset file (or
// a unit's answer) may hold them; the window and t6ctl name the first one
// before such a file is loaded, and the pages show it at the nearest end of
// their range without writing it back.
#pragma once

#include <optional>
#include <string>

#include "fields/field_table.h"
#include "model/preset_file.h"

namespace t6 {

struct FieldOutOfRange {
    const FieldInfo* field = nullptr;
    unsigned value = 0;
    // The bank's mode (1..21) whose record holds the field; 0 outside a
    // bank, or for the bank's own system record.
    int mode = 0;
};

// The first setting (in table order) whose value lies outside its range;
// passwords, the checksum and the mode's name take any byte, and a mode
// number 0 (no mode yet) is the program's own.
std::optional<FieldOutOfRange> FirstFieldOutOfRange(const ParamImage& image, const SystemRecord& system);
std::optional<FieldOutOfRange> FirstFieldOutOfRange(const PresetRecords& file);
// Every slot image and every system record of the bank, mode by mode.
std::optional<FieldOutOfRange> FirstFieldOutOfRange(const BankRecords& bank);

// "field echoA.volume holds 200, outside 0..100", after "mode 3: " in a bank.
std::string OutOfRangeText(const FieldOutOfRange& found);

}  // namespace t6
