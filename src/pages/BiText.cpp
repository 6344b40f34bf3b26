// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/BiText.h"

#include "model/model.h"

namespace t6::pages {

// Decodes the chosen string as UTF-8; the shorter overload reads the language flag at each call.
QString Pick(const BiText& text, bool chinese) { return QString::fromUtf8(chinese ? text.chinese : text.english); }

QString Pick(const BiText& text) { return Pick(text, TheModel().uiChinese); }

}  // namespace t6::pages
