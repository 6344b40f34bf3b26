// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/NumEdit.h"

#include <algorithm>
#include <utility>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>
#include <QWheelEvent>

#include <cassert>

#include "controls/BitmapSlider.h"

namespace t6::controls {

namespace {

bool OnlyNumEditChars(const QString& text) {
    for (QChar c : text)
        if (!IsNumEditChar(c.unicode())) return false;
    return true;
}

// Text that arrives other than by typed keys (pasted with Ctrl+V or the
// edit's menu, the X selection pasted with the middle button, dropped) may
// carry letters. It is refused unless every character that is no number
// character was in the text before: the unit ("Hz") and "OFF" may still be
// edited away, nothing new may come in.
class NumberTextValidator final : public QValidator {
public:
    explicit NumberTextValidator(QLineEdit* edit) : QValidator(edit) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_accepted = text; });
    }

    State validate(QString& input, int&) const override {
        QString known = m_accepted;
        for (QChar c : input) {
            if (IsNumEditChar(c.unicode())) continue;
            const qsizetype at = known.indexOf(c);
            if (at < 0) return Invalid;
            known.remove(at, 1);
        }
        return Acceptable;
    }

private:
    QString m_accepted;
};

}  // namespace

CNumEdit::CNumEdit(QWidget* parent, int controlId) : QLineEdit(parent), m_controlId(controlId) {
    // textEdited comes only from the user, never from setText: that is the
    // edit's own modify flag.
    connect(this, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    setValidator(new NumberTextValidator(this));
}

void CNumEdit::SetType(NumEditType type, const QString& unit) {
    m_format.type = type;
    m_format.unit = unit.toStdString();
    RewriteText();
}

void CNumEdit::SetRange(int min, int max) {
    m_format.min = min;
    m_format.max = max;
    m_code = min;
}

void CNumEdit::SetCode(int code) {
    if (code < m_format.min || code > m_format.max) return;
    m_code = code;
    RewriteText();
}

void CNumEdit::ShowStoredCode(int code) { SetCode(std::clamp(code, m_format.min, m_format.max)); }

int CNumEdit::GetCode() {
    if (m_modified) {
        m_code = QuietCode(m_format, text().toStdString(), m_code);
        m_modified = false;
    }
    return m_code;
}

void CNumEdit::RewriteText() {
    assert((m_format.type == NumEditType::None || (m_code >= m_format.min && m_code <= m_format.max)) &&
           "numeric edit holds a code outside its range");
    setText(QString::fromStdString(NumEditText(m_format, m_code)));
}

void CNumEdit::Commit() {
    m_code = CommitCode(m_format, text().toStdString(), m_code, m_modified);
    // The modified flag stays set: the owner's GetCode reads the rewritten
    // text once more and clears it.
    if (m_modified) {
        RewriteText();
        Q_EMIT edited();
    }
}

void CNumEdit::StepCode(int delta) {
    const int stepped = m_code + delta;
    if (stepped < m_format.min || stepped > m_format.max) return;
    m_code = stepped;
    RewriteText();
}

void CNumEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (m_linkedSlider) m_linkedSlider->SetFocusLook(true);
    // A read-only edit has nothing to overtype: no selection, whatever the
    // focus reason (the line edit selects on Tab itself).
    if (isReadOnly())
        deselect();
    else
        selectAll();
    m_focusPressPending = event->reason() == Qt::MouseFocusReason;
}

void CNumEdit::focusOutEvent(QFocusEvent* event) {
    m_focusPressPending = false;
    m_inFocusPress = false;
    Commit();
    QLineEdit::focusOutEvent(event);
    if (m_linkedSlider) m_linkedSlider->SetFocusLook(false);
}

void CNumEdit::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (isReadOnly() && (event->modifiers() & Qt::ShiftModifier)) return;

    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter commits what was typed and leaves the caret at the start,
            // the focus staying here.
            Commit();
            setFocus(Qt::OtherFocusReason);
            home(false);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!ctrl) {
                const int before = m_code;
                StepCode(event->key() == Qt::Key_Up ? 1 : -1);
                if (m_code != before) Q_EMIT edited();
            }
            QLineEdit::keyPressEvent(event);
            return;
        default: break;
    }

    // Typed characters other than digits, '-' and '.' never reach the text;
    // control characters (Backspace, Tab, shortcuts) go their usual way.
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !OnlyNumEditChars(typed)) return;
    QLineEdit::keyPressEvent(event);
}

void CNumEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Text composed by an input method is never a number.
    if (!event->commitString().isEmpty() && !OnlyNumEditChars(event->commitString())) {
        QInputMethodEvent filtered(event->preeditString(), event->attributes());
        return QLineEdit::inputMethodEvent(&filtered);
    }
    QLineEdit::inputMethodEvent(event);
}

void CNumEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLineEdit::mousePressEvent(event);
    Q_EMIT edited();
    // The press that gave the focus keeps the whole text selected, so that
    // what the user types replaces it; the line edit would put the caret
    // under the pointer. Later presses place the caret as usual.
    m_inFocusPress = false;
    if (std::exchange(m_focusPressPending, false) && !isReadOnly()) {
        m_inFocusPress = true;
        return event->accept();
    }
    QLineEdit::mousePressEvent(event);
}

void CNumEdit::mouseMoveEvent(QMouseEvent* event) {
    // Nor does a tremor of the hand between that press and its release.
    if (m_inFocusPress && (event->buttons() & Qt::LeftButton)) return event->accept();
    m_inFocusPress = false;
    QLineEdit::mouseMoveEvent(event);
}

void CNumEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (m_inFocusPress && event->button() == Qt::LeftButton) {
        m_inFocusPress = false;
        return event->accept();
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CNumEdit::wheelEvent(QWheelEvent* event) {
    const int step = m_wheel.Feed(event->angleDelta().y());
    if (step != 0) SetCode(m_code + step);
    Q_EMIT edited();
    event->accept();
}

}  // namespace t6::controls
