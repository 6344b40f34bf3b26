// SPDX-License-Identifier: GPL-3.0-or-later
// Picking a user-visible text's language for the window. Which one shows is
// decided when the text is set, by the process-wide language flag
// (Model::uiChinese); nothing is told when the flag changes, so every window
// sets its texts again in its UpdateTexts.
#pragma once

#include <QString>

#include "model/bi_text.h"

namespace t6::pages {

// The text in the language shown now.
QString Pick(const BiText& text);
// The text in the given language.
QString Pick(const BiText& text, bool chinese);

}  // namespace t6::pages
