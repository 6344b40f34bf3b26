// The colours of the shell's own widgets (the mode list, the progress
// dialog): the graphite of the background picture with light text and the
// blue accent, so that they sit on the window as its own parts.
#pragma once

#include <QColor>
#include <QPalette>

namespace t6::app {

inline QPalette DarkPanelPalette(QPalette palette) {
    const QColor face(0x2b, 0x2f, 0x36), text(0xdf, 0xe3, 0xe8), base(0x1d, 0x20, 0x25);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Light, QColor(0x4a, 0x50, 0x59));
    palette.setColor(QPalette::Dark, QColor(0x0e, 0x10, 0x13));
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x9b, 0xff));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

}  // namespace t6::app
