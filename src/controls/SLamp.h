// SPDX-License-Identifier: GPL-3.0-or-later
// A vertical segment meter: sixteen level segments, a clip mark above them
// and a limit mark at the top, fed with the unit's level and limiter readings.
#pragma once

#include <QWidget>

#include "controls/ControlMath.h"

namespace t6::controls {

class CSLamp : public QWidget {
    Q_OBJECT

public:
    explicit CSLamp(QWidget* parent = nullptr);

    // Lays the segments out over the current size; called once the control
    // has its place (and again on resizes).
    void LayoutSegments();
    void SetLevel(int reading);
    void SetLimit(int reading);
    void ClearLamp();

    const LampState::States& Shown() const { return m_state.Shown(); }
    const std::array<IntRect, kLampSegments>& Segments() const { return m_segments; }
    // How many times a reading asked for a repaint (for tests of the
    // repaint-once rule).
    int RepaintRequests() const { return m_repaintRequests; }

    QSize sizeHint() const override { return {14, 151}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Repaint();

    LampState m_state;
    std::array<IntRect, kLampSegments> m_segments{};
    int m_repaintRequests = 0;
};

}  // namespace t6::controls
