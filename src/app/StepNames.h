// SPDX-License-Identifier: GPL-3.0-or-later
// Names of undo steps, by the field table: "Music band 4 gain", "Echo A
// delay", "Main L band 2" (several values of one band), in the language
// shown. How many frames carry a difference is the change detector's to
// count (protocol/change.h).
#pragma once

#include <string>
#include <string_view>

#include "model/edit_history.h"

namespace t6::app {

// A field's name for people: "musicLeft.bands[3].gainCode" -> "Music band 4
// gain" ("音乐 第4段 增益"). Parts it does not know stay as they are.
std::string ReadableFieldName(std::string_view fieldName, bool chinese);

// The step after the values it changed: one value by its name, several by
// what they have in common ("Music band 4", "Echo A"); "Edit" when the
// values have nothing in common.
std::string StepName(const EditStep& step, bool chinese);

}  // namespace t6::app
