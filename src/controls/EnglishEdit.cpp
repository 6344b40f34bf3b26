// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/EnglishEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include "controls/ControlMath.h"
#include "controls/Palette.h"

namespace t6::controls {

namespace {

bool HasDoubleByteChar(const QString& text) {
    for (QChar c : text)
        if (IsDoubleByteChar(c.unicode())) return true;
    return false;
}

}  // namespace

CEnglishEdit::CEnglishEdit(QWidget* parent, int controlId) : QLineEdit(parent), m_controlId(controlId) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(0xFA, 0xFA, 0xFA));
    colours.setColor(QPalette::Text, Qt::black);
    // A disabled edit must not look like one that takes text: it sinks into
    // the page like the other disabled controls.
    colours.setColor(QPalette::Disabled, QPalette::Base, colour::kFace);
    colours.setColor(QPalette::Disabled, QPalette::Text, colour::kDisabledText);
    setPalette(colours);
}

void CEnglishEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (HasDoubleByteChar(typed)) return;
    QLineEdit::keyPressEvent(event);
    // Delete edits the text without typing a character.
    if (!typed.isEmpty() && event->key() != Qt::Key_Delete) Q_EMIT this->typed();
}

void CEnglishEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Chinese text arrives from the input method, not as key presses; the
    // composition is dropped and nothing reaches the text.
    if (HasDoubleByteChar(event->commitString()) || HasDoubleByteChar(event->preeditString())) {
        QInputMethodEvent cleared;
        return QLineEdit::inputMethodEvent(&cleared);
    }
    QLineEdit::inputMethodEvent(event);
    if (!event->commitString().isEmpty()) Q_EMIT typed();
}

}  // namespace t6::controls
