// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/BitButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "controls/Bitmaps.h"
#include "controls/ControlPaint.h"

namespace t6::controls {

namespace {

// Paints a push button from the bitmap and text colour that match its checked, hover and pressed
// state, and hands check boxes and radio buttons to the style. The mouse handlers keep two flags,
// which MouseState folds into the column used for both tables; the row is the checked state. A
// push button keeps that state in m_checked, set through SetCheck, while the other types use Qt's
// own.
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextSingleLine;

}  // namespace

CBitButton::CBitButton(QWidget* parent, int controlId, Type type)
    : QAbstractButton(parent), m_controlId(controlId), m_type(type) {
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // Check boxes and radio buttons toggle themselves, as the style draws them.
    setCheckable(type != kPushButton);
    setAutoExclusive(type == kRadioButton);
    // Gives each state a valid colour from the palette, so text can be drawn before SetTextColors
    // is called.
    const QColor text = palette().color(QPalette::ButtonText);
    for (auto& set : m_textColours)
        for (auto& colour : set) colour = text;
}

void CBitButton::SetBitmaps(int normal, int hover, int pressed, int checkedNormal, int checkedHover,
                            int checkedPressed) {
    m_bitmaps[0][kNormal] = normal;
    m_bitmaps[0][kHover] = hover;
    m_bitmaps[0][kPressed] = pressed;
    // The fallback works per state: ids 10, 11, 12 and a checked normal of 20 make the checked row
    // 20, 11, 12.
    m_bitmaps[1][kNormal] = checkedNormal ? checkedNormal : normal;
    m_bitmaps[1][kHover] = checkedHover ? checkedHover : hover;
    m_bitmaps[1][kPressed] = checkedPressed ? checkedPressed : pressed;
    update();
}

// No fallback here: a checked id of 0 stays 0 and does not take the unchecked bitmap.
void CBitButton::SetDisabledBitmaps(int unchecked, int checked) {
    m_disabledBitmaps[0] = unchecked;
    m_disabledBitmaps[1] = checked;
    update();
}

void CBitButton::SetTextColors(QColor normal, QColor hover, QColor pressed, QColor checkedNormal, QColor checkedHover,
                               QColor checkedPressed) {
    m_textColours[0][kNormal] = normal;
    m_textColours[0][kHover] = hover;
    m_textColours[0][kPressed] = pressed;
    m_textColours[1][kNormal] = checkedNormal.isValid() ? checkedNormal : normal;
    m_textColours[1][kHover] = checkedHover.isValid() ? checkedHover : hover;
    m_textColours[1][kPressed] = checkedPressed.isValid() ? checkedPressed : pressed;
    update();
}

// Any nonzero state counts as checked, and GetCheck gives it back as 1. For a push button this
// only repaints; for the other types setChecked also emits toggled() when the state changes.
void CBitButton::SetCheck(int state) {
    const bool checked = state != 0;
    if (m_type != kPushButton) return setChecked(checked);
    if (checked == m_checked) return;
    m_checked = checked;
    update();
}

int CBitButton::GetCheck() const { return (m_type == kPushButton ? m_checked : isChecked()) ? 1 : 0; }

CBitButton::State CBitButton::MouseState() const {
    // Pressed needs both flags: a button held down without the hover flag shows its normal face.
    if (m_pressedFlag && m_hover) return kPressed;
    return m_hover ? kHover : kNormal;
}

int CBitButton::CurrentBitmap() const {
    const int checked = m_checked ? 1 : 0;
    return isEnabled() ? m_bitmaps[checked][MouseState()] : m_disabledBitmaps[checked];
}

QSize CBitButton::sizeHint() const {
    // Loaded at ratio 1.0 to get the size in logical pixels. The unchecked normal bitmap alone
    // decides the hint, as painting stretches each face to the widget's size.
    const QImage image = LoadBitmap(m_bitmaps[0][kNormal], 1.0);
    if (!image.isNull()) return image.size();
    return QSize(fontMetrics().horizontalAdvance(text()) + 16, fontMetrics().height() + 10);
}

void CBitButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_type != kPushButton) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        style()->drawControl(m_type == kCheckBox ? QStyle::CE_CheckBox : QStyle::CE_RadioButton, &option, &p, this);
        return;
    }

    const QPixmap face = StretchedBitmap(CurrentBitmap(), size(), devicePixelRatioF());
    if (face.isNull())
        p.fillRect(rect(), palette().color(QPalette::Button));
    else
        p.drawPixmap(0, 0, face);

    if (text().isEmpty()) return;
    // Disabled text takes its colours from the palette; the table set by SetTextColors serves the
    // enabled states only.
    if (!isEnabled()) return DrawEmbossedText(p, rect(), kTextFlags, text(), palette());
    p.setPen(m_textColours[m_checked ? 1 : 0][MouseState()]);
    p.drawText(rect(), kTextFlags, text());
}

void CBitButton::enterEvent(QEnterEvent* event) {
    // A press may have set the flag already, in which case there is nothing to repaint.
    if (!m_hover) {
        m_hover = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void CBitButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CBitButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressedFlag = true;
        // A press always comes from a pointer over the button.
        m_hover = true;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void CBitButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Cleared before the base class runs, because that is where clicked() is emitted: a
        // receiver then finds IsPressedDown() false. No member is touched after the base call, so
        // a receiver may even delete the button.
        m_pressedFlag = false;
        update();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

}  // namespace t6::controls
