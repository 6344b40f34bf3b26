// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Palette.h"

#include <algorithm>
#include <cmath>

namespace t6::controls {

// Recolours a palette for the dark background and measures how well two colours stand apart.
// DarkPalette first sets roles for all colour groups, then overrides some for the disabled group;
// that order matters, because setting a role without a group would overwrite the disabled colour
// too. Roles it does not name keep what the caller passed in.
QPalette DarkPalette(QPalette palette) {
    using namespace colour;
    palette.setColor(QPalette::Window, kPanelBase);
    palette.setColor(QPalette::WindowText, kText);
    palette.setColor(QPalette::Button, kFace);
    palette.setColor(QPalette::ButtonText, kText);
    palette.setColor(QPalette::Light, kRaised);
    palette.setColor(QPalette::Dark, kShadow);
    palette.setColor(QPalette::Base, kEditBase);
    palette.setColor(QPalette::Text, kValue);
    palette.setColor(QPalette::Highlight, kAccent);
    palette.setColor(QPalette::HighlightedText, kAccentText);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, kDisabledText);
    // Embossed disabled text: the Light pass lies below, the Dark pass on top.
    palette.setColor(QPalette::Disabled, QPalette::Light, kShadow);
    palette.setColor(QPalette::Disabled, QPalette::Dark, kDisabledText);
    return palette;
}

namespace {

// Undoes the sRGB curve for a channel from 0 to 1; 0.5 becomes about 0.214.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // Sorting by luminance makes the argument order irrelevant. White on black gives 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace t6::controls
