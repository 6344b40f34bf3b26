// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one set of colours: the graphite of the background picture,
// light text, the cyan of values and the blue accent. The main window, the
// pages, the progress dialog and the controls gallery all take their
// palettes and colours from here, so that they cannot drift apart.
#pragma once

#include <QColor>
#include <QPalette>

namespace t6::controls {

namespace colour {

// Surfaces, darkest first.
inline const QColor kShadow(0x0e, 0x10, 0x13);      // sunken edges, the shadow under disabled text
inline const QColor kEditBase(0x10, 0x12, 0x16);    // edits and lists on a page
inline const QColor kSurround(0x17, 0x18, 0x1b);    // the window around the client area
inline const QColor kPageBottom(0x1a, 0x1c, 0x20);  // page body gradient, bottom
inline const QColor kPanelBase(0x1d, 0x20, 0x25);   // edits and lists of the shell's panels
inline const QColor kPageTop(0x25, 0x29, 0x30);     // page body gradient, top (its lightest)
inline const QColor kFace(0x2b, 0x2f, 0x36);        // buttons and panels
inline const QColor kFrame(0x3a, 0x3f, 0x47);       // the page's border
inline const QColor kRaised(0x4a, 0x50, 0x59);      // raised edges

// Texts.
inline const QColor kText(0xdf, 0xe3, 0xe8);   // labels and captions
inline const QColor kValue(0x8f, 0xd6, 0xff);  // values the unit holds
inline const QColor kTitle(0x9a, 0xa3, 0xae);  // a page's title
// Disabled texts and titles: dimmer than enabled ones but still readable on
// the lightest page surface (at least 3:1).
inline const QColor kDisabledText(0x86, 0x8d, 0x96);
inline const QColor kAccent(0x1f, 0x6f, 0xc4);  // selection and focus
inline const QColor kAccentText(Qt::white);

// The tab control's light band.
inline const QColor kTabFace(0xf0, 0xf0, 0xf0);
inline const QColor kTabText(Qt::black);

}  // namespace colour

// The palette of everything on the dark background: the main window's
// panels, the pages, the progress dialog. Disabled texts use kDisabledText;
// a disabled label's embossed drawing puts it over the kShadow copy, so
// that it stays readable.
QPalette DarkPalette(QPalette base = QPalette());

// WCAG contrast ratio of two colours (1 .. 21), for keeping texts readable.
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace t6::controls
