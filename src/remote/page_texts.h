// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the remote control's page in both languages, as the window
// words the same things, and the shown values of its lists; the server puts
// them into the page it serves.
#pragma once

#include <QByteArray>

namespace t6::remote {

// {"en": {KEY: TEXT, ...}, "zh": {...}, "inputs": ["Auto", ...]}
QByteArray PageTextsJson();

// The page with its texts in place.
QByteArray ServedPage();

}  // namespace t6::remote
