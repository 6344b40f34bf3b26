// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/SLamp.h"

#include <QPainter>

namespace t6::controls {

namespace {

// Turns level and limiter readings into lit segments on a grey ground. The setters hand each
// reading to m_state and repaint only when it reports a change; paintEvent then combines the shown
// states with the rectangles from LayoutSegments, using one index for both.
const QColor kLevelColour(0x00, 0xB0, 0x50);  // green
const QColor kClipColour(0xFF, 0xFF, 0x00);   // yellow
const QColor kLimitColour(0xFF, 0xA5, 0x00);  // orange
const QColor kBackground(0x84, 0x84, 0x84);   // grey

QColor SegmentColour(int index) {
    if (index == kLampClip) return kClipColour;
    if (index == kLampLimit) return kLimitColour;
    return kLevelColour;
}

}  // namespace

CSLamp::CSLamp(QWidget* parent) : QWidget(parent) {
    // Qt then skips clearing the background, which relies on paintEvent filling the whole widget
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    LayoutSegments();
}

void CSLamp::LayoutSegments() { m_segments = LayoutLampSegments(width(), height()); }

void CSLamp::resizeEvent(QResizeEvent* event) {
    LayoutSegments();
    QWidget::resizeEvent(event);
}

void CSLamp::Repaint() {
    // Counts requests, not paints: Qt may merge several update() calls into one paint event.
    ++m_repaintRequests;
    update();
}

void CSLamp::SetLevel(int reading) {
    if (m_state.SetLevel(reading)) Repaint();
}

void CSLamp::SetLimit(int reading) {
    if (m_state.SetLimit(reading)) Repaint();
}

void CSLamp::ClearLamp() {
    m_state.Clear();
    // Unlike the setters, this repaints even when nothing was lit.
    Repaint();
}

void CSLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const auto& shown = m_state.Shown();
    for (int i = 0; i < kLampSegments; ++i) {
        const IntRect& s = m_segments[i];
        // Small meters have segments that are all gap.
        if (!shown[i] || s.Height() <= 0) continue;
        p.fillRect(QRect(s.left, s.top, s.Width(), s.Height()), SegmentColour(i));
    }
}

}  // namespace t6::controls
