// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers of the notifications the controls give their parent window. The
// pages and the main window switch on these; the numbers are the unit
// program's fixed message numbers, kept so that tables and logs agree.
//
// Sliders post theirs (the handler runs later, from the event loop);
// numeric edits send theirs (the handler runs before the edit continues).
#pragma once

namespace t6::controls {

inline constexpr int kSliderChanging = 10449;  // a drag is moving the slider; value = position
inline constexpr int kSliderChanged = 10450;   // a move is complete; value = position
inline constexpr int kEditChanged = 10524;     // a numeric edit committed or stepped; value = 0

}  // namespace t6::controls
