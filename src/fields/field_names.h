// SPDX-License-Identifier: GPL-3.0-or-later
// Fields named for people, in both languages: the words of the records and
// members as the pages label them ("Echo A", "gain", "pre-delay"), once,
// for the undo step names, the comparison and whatever else names a field
// to a user.
#pragma once

#include <string>
#include <string_view>

namespace t6 {

// A field's name, or the start of one ("musicLeft.bands[3]"), for people:
// "musicLeft.bands[3].gainCode" -> "Music band 4 gain" ("音乐 第4段 增益");
// an output channel's set comes last: "Main L band 2 gain (Decode)". Parts
// without words stay as they are.
std::string ReadableFieldName(std::string_view fieldName, bool chinese);

}  // namespace t6
