// SPDX-License-Identifier: GPL-3.0-or-later
// The settings in which two states of the unit differ, by field name: what
// "t6ctl diff" prints, and what a window lists when it compares with a file.
#pragma once

#include <vector>

#include "fields/field_table.h"
#include "model/edit_history.h"
#include "model/records.h"

namespace t6 {

struct FieldDifference {
    const FieldInfo* field = nullptr;
    unsigned before = 0;  // in the first state
    unsigned after = 0;   // in the second state
};

// The fields in which the second state differs from the first, in the
// order of the field table. Passwords and the image checksum are never
// compared. Where a pair is linked in both states (musicLink, micLink and
// the output pairs), the unit takes the right record from the left one, so
// a right field that changed exactly as its left twin is left out: each
// change is listed once.
std::vector<FieldDifference> DifferingFields(const ParamImage& imageBefore, const SystemRecord& systemBefore,
                                             const ParamImage& imageAfter, const SystemRecord& systemAfter);

// `onto` (what the unit holds, just read) with the user's own changes put
// in: every setting in which `edited` (the window) differs from `base` (what
// the window held at the unit's last complete read, or at start-up when no
// unit was ever read). Setting by setting, the two nibbles of the key and
// sensitivity byte apart, so that a value the user never set is the unit's.
// The mode's number and name, the passwords and the checksum stay `onto`'s:
// they are the unit's and never travel as changes.
EditableState CarryChanges(const EditableState& base, const EditableState& edited, const EditableState& onto);

}  // namespace t6
