#include "controls/FontStatic.h"

#include <QPainter>

namespace t6::controls {

namespace {

constexpr int kBlinkIntervalMs = 1000;
const QColor kBlinkLight(0xFA, 0xFA, 0xFA);
const QColor kBlinkRed(0xFF, 0x00, 0x00);

}  // namespace

CFontStatic::CFontStatic(QWidget* parent, const QString& text) : QWidget(parent), m_text(text) {
    m_blinkTimer.setInterval(kBlinkIntervalMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blinkPhase = !m_blinkPhase;
        update();
    });
}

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

void CFontStatic::SetBackground(bool fill, const QColor& colour) {
    m_fill = fill;
    m_background = colour;
    update();
}

void CFontStatic::SetAlignment(Qt::Alignment horizontal) {
    m_alignment = horizontal;
    update();
}

void CFontStatic::SetFontHeight(int pixels) {
    m_fontHeight = pixels;
    updateGeometry();
    update();
}

void CFontStatic::SetFontFace(const QString& face) {
    m_face = face;
    update();
}

void CFontStatic::StartBlink() {
    m_blinkPhase = false;
    m_blinkTimer.start();
    update();
}

void CFontStatic::StopBlink() {
    m_blinkPhase = false;
    m_blinkTimer.stop();
    update();
}

QColor CFontStatic::ShownColor() const {
    if (!m_blinkTimer.isActive()) return m_colour;
    return m_blinkPhase ? kBlinkRed : kBlinkLight;
}

QFont CFontStatic::LabelFont() const {
    QFont font(m_face);
    font.setPixelSize(m_fontHeight);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QSize CFontStatic::sizeHint() const {
    const QFontMetrics metrics(LabelFont());
    return QSize(metrics.horizontalAdvance(m_text) + 4, metrics.height() + 2);
}

void CFontStatic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_fill) p.fillRect(rect(), m_background);
    p.setFont(LabelFont());
    p.setPen(ShownColor());
    p.drawText(rect(), m_alignment | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, m_text);
}

}  // namespace t6::controls
