// SPDX-License-Identifier: GPL-3.0-or-later
// Names of undo steps, by the field table and its words for people
// (fields/field_names.h): "Music band 4 gain", "Echo A delay", "Main L band
// 2" (several values of one band), in the language shown. How many frames carry a difference is the change detector's
// to count (protocol/change.h).
#pragma once

#include <string>
#include <string_view>

#include "fields/field_names.h"
#include "model/edit_history.h"

namespace t6::app {

// The step after the values it changed: one value by its name, several by
// what they have in common ("Music band 4", "Echo A"); "Edit" when the
// values have nothing in common.
std::string StepName(const EditStep& step, bool chinese);

}  // namespace t6::app
