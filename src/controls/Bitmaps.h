// SPDX-License-Identifier: GPL-3.0-or-later
// The program's artwork by bitmap id, as the pages and the main window name
// it. Every bitmap exists at 1x and 2x (res/controls/<id>.png and
// <id>@2x.png); the 2x one is taken for device pixel ratios above 1.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QColor>
#include <QPoint>
#include <QSize>

namespace t6::controls {

enum BitmapId : int {
    kBmpMasterThumb = 133,          // main window master sliders, 14 x 22
    kBmpMasterChannel = 134,        // 180 x 22, horizontal
    kBmpGainThumb = 137,            // EQ band strip gain slider, 16 x 12, transparent corner (0, 0)
    kBmpGainChannel = 138,          // 36 x 104, vertical, travel inset left 18, top 1, bottom 2
    kBmpSystemThumb = 141,          // system page sliders, 12 x 20
    kBmpSystemChannel = 142,        // 160 x 20, horizontal
    kBmpButton = 152,               // page push buttons, released
    kBmpButtonDown = 154,           // page push buttons, pressed / on
    kBmpSystemChannelActive = 155,  // 142 lit between the min end and the thumb
    kBmpSelectorDown = 157,         // effect page selector buttons, selected
    kBmpSelector = 158,             // effect page selector buttons
    kBmpPageMuteOn = 160,           // page mute buttons, muted
    kBmpPageMute = 161,             // page mute buttons, sounding
    kBmpMainBackground = 167,       // main window background, 1139 x 628
    kBmpFace = 168,                 // connect and language buttons
    kBmpMasterChannelActive = 169,  // 134 lit between the min end and the thumb
    kBmpMasterMute = 172,           // master mute buttons, sounding
    kBmpMasterMuteOn = 173,         // master mute buttons, muted
};

// The bitmap at the resolution for `devicePixelRatio` (its devicePixelRatio
// set, so its logical size is the same at 1x and 2x); null when the id has no
// artwork. Loaded once per id and resolution.
QImage LoadBitmap(int id, qreal devicePixelRatio);

// A copy of `image` in which the key colour is transparent. With no key
// colour given, the key is the colour of the pixel at `keyPixel` (logical
// coordinates). Pixels that are already transparent stay so.
QImage KeyedImage(const QImage& image, const QColor& key, QPoint keyPixel);

// The bitmap stretched to `size` (logical pixels) with its corners kept
// (nine-slice), for buttons of any size; cached by id, size and ratio.
QPixmap StretchedBitmap(int id, QSize size, qreal devicePixelRatio);

}  // namespace t6::controls
