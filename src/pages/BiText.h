// A user-visible text in both languages. Which one shows is decided when the
// text is set, by the process-wide language flag (Model::uiChinese); nothing
// is told when the flag changes, so every window sets its texts again in its
// UpdateTexts.
#pragma once

#include <QString>

namespace t6::pages {

struct BiText {
    const char* chinese;  // UTF-8
    const char* english;
};

// The text in the language shown now.
QString Pick(const BiText& text);
// The text in the given language.
QString Pick(const BiText& text, bool chinese);

}  // namespace t6::pages
