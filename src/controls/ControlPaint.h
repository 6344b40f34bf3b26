// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing shared by the button and the labels.
#pragma once

#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QString>

namespace t6::controls {

// Disabled text: once in the highlight colour, and once 1 pixel up and to
// the left in the shadow colour, so that it looks pressed into the surface.
inline void DrawEmbossedText(QPainter& p, const QRect& rect, int flags, const QString& text, const QPalette& palette) {
    p.setPen(palette.color(QPalette::Light));
    p.drawText(rect, flags, text);
    p.setPen(palette.color(QPalette::Dark));
    p.drawText(rect.translated(-1, -1), flags, text);
}

}  // namespace t6::controls
