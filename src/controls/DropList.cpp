// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/DropList.h"

#include <QEvent>

namespace t6::controls {

CDropList::CDropList(QWidget* parent, int pixelSize) : QComboBox(parent) {
    QFont font = parent->font();
    font.setPixelSize(pixelSize);
    setFont(font);
    m_made = true;
}

void CDropList::changeEvent(QEvent* event) {
    // QComboBox builds its whole popup (a window, a list view, scroll bars)
    // on a font change to hand it the new font: the window's 70 lists would
    // hold 1.5 MB of popups nobody has opened. The font given while the list
    // is made needs none of that (no popup, size hint or line edit exists
    // yet); the popup, built when first needed, inherits the list's font.
    if (!m_made && event->type() == QEvent::FontChange) return QWidget::changeEvent(event);
    QComboBox::changeEvent(event);
}

}  // namespace t6::controls
