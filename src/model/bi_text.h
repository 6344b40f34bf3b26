// SPDX-License-Identifier: GPL-3.0-or-later
// A text the user reads, in both languages (UTF-8). The window picks one by
// the process-wide language flag (Model::uiChinese) when it sets the text;
// reports take the window's language; the command-line tool speaks English.
// Texts with printf fields keep the same fields in the same order.
#pragma once

namespace t6 {

struct BiText {
    const char* chinese;
    const char* english;
    const char* In(bool inChinese) const { return inChinese ? chinese : english; }
};

}  // namespace t6
