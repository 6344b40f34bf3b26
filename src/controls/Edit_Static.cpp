// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Edit_Static.h"

#include <QPainter>

#include <algorithm>

#include "controls/ControlPaint.h"

namespace t6::controls {

CEdit_Static::CEdit_Static(QWidget* parent) : QWidget(parent), m_colour(palette().color(QPalette::WindowText)) {}

void CEdit_Static::SetRange(int min, int max) {
    m_min = min;
    m_max = max;
}

// Like the other format setters, this leaves the text already built alone; it takes effect at the
// next SetValue, so set the format and range first.
void CEdit_Static::SetFormat(int, int scale, int offset, const QString& suffix) {
    m_scale = scale;
    m_offset = offset;
    m_suffix = suffix;
}

void CEdit_Static::SetRealFormat(int, double step, double offset, const QString& suffix) {
    m_realStep = step;
    m_realOffset = offset;
    m_suffix = suffix;
}

void CEdit_Static::SetKind(DisplayKind kind) { m_kind = kind; }

void CEdit_Static::SetForm(const FieldForm& form) {
    m_form = form;
    // The control counts in units of `factor`, which must not be zero: stored limits 0..100 with
    // factor 5 give codes 0..20, and SetValue multiplies code 20 back to 100 for the text.
    SetRange(int(form.minimum / form.factor), int(form.maximum / form.factor));
}

void CEdit_Static::SetTextColor(const QColor& colour) {
    m_colour = colour;
    update();
}

void CEdit_Static::SetAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void CEdit_Static::SetValue(int code) {
    // The raised code is also what Code() returns: with minimum 5, SetValue(3) stores 5.
    m_code = std::max(code, m_min);
    // Once set, a form takes precedence over the kind, scale, offset and suffix.
    m_text = QString::fromStdString(m_form ? FormText(*m_form, long(m_code) * long(m_form->factor))
                                           : FormatValue(m_kind, m_code, m_min, m_max, m_scale, m_offset, m_realStep,
                                                         m_realOffset, m_suffix.toStdString()));
    update();
}

QSize CEdit_Static::sizeHint() const {
    return QSize(std::max(40, fontMetrics().horizontalAdvance(m_text) + 6), fontMetrics().height() + 4);
}

void CEdit_Static::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int flags = static_cast<int>(m_alignment) | Qt::TextSingleLine;
    // The embossed text takes both its colours from the palette, so m_colour has no effect while
    // the label is disabled.
    if (!isEnabled()) return DrawEmbossedText(p, rect(), flags, m_text, palette());
    p.setPen(m_colour);
    p.drawText(rect(), flags, m_text);
}

}  // namespace t6::controls
