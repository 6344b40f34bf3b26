// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FontStatic.h"

#include <QPainter>

namespace t6::controls {

namespace {

// Draws one line of text over whatever the parent has painted, filling no background of its own.
// The setters store a value and ask for a repaint through update(). Measuring in sizeHint and
// drawing in paintEvent both use LabelFont, so the two agree on the text's size.
constexpr int kFontPixels = 14;

}  // namespace

CFontStatic::CFontStatic(QWidget* parent, const QString& text) : QWidget(parent), m_text(text) {}

void CFontStatic::SetText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    update();  // transparent: the parent beneath is drawn again with it
}

void CFontStatic::SetTextColor(const QColor& colour) {
    if (colour == m_colour) return;
    m_colour = colour;
    update();
}

void CFontStatic::SetAlignment(Qt::Alignment horizontal) {
    m_alignment = horizontal;
    update();
}

QFont CFontStatic::LabelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kFontPixels);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QSize CFontStatic::sizeHint() const {
    const QFontMetrics metrics(LabelFont());
    // The text gets 4 spare pixels in width and 2 in height; an empty text still asks for 4 pixels
    // by one line.
    return QSize(metrics.horizontalAdvance(m_text) + 4, metrics.height() + 2);
}

void CFontStatic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(LabelFont());
    p.setPen(m_colour);
    p.drawText(rect(), m_alignment | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, m_text);
}

}  // namespace t6::controls
