// SPDX-License-Identifier: GPL-3.0-or-later
// The slider of every page: a channel bitmap and a thumb bitmap, horizontal
// or vertical, over an integer range. Dragging, clicks beside the thumb, keys
// and the wheel move it; it posts valueChanging while a drag moves it (at
// most every 50 ms) and valueChanged when a move is complete.
//
// Vertical sliders are used upside down: pages go through GetValue/SetValue,
// so that the top is the largest value.
#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "controls/ControlMath.h"

namespace t6::controls {

class CBitmapSlider : public QWidget {
    Q_OBJECT

public:
    explicit CBitmapSlider(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }

    // Channel images by bitmap id (active 0: none). With `transparent`, the
    // key colour shows what lies beneath; an invalid key colour means the
    // colour of the pixel at `keyPixel`. The control takes the channel's size.
    // False when a bitmap is missing; id 0 unloads the channel.
    bool SetBitmapChannel(int normalId, int activeId, bool transparent = false, QColor key = {},
                          QPoint keyPixel = {0, 0});
    bool SetBitmapThumb(int normalId, int activeId, bool transparent = false, QColor key = {},
                        QPoint keyPixel = {0, 0});
    void SetVertical(bool vertical);
    void SetMargin(int left, int top, int right, int bottom);
    void SetRange(int min, int max, bool redraw = false);
    void SetPos(int pos);
    int GetPos() const { return m_pos; }
    // The inverted position (max + min - pos); not clamped.
    void SetValue(int value);
    int GetValue() const { return m_max + m_min - m_pos; }
    void Enable(bool enabled) { setEnabled(enabled); }
    void SetFocusLook(bool focusLook);
    bool FocusLook() const { return m_focusLook; }

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    // The thumb centre of the current position, along the slider's axis.
    int ThumbCentre() const { return PixelOfPos(Axis(), m_pos); }

    QSize sizeHint() const override;

Q_SIGNALS:
    // Both posted: emitted from the event loop after the move that caused
    // them, with the position (GetPos) of that move; dropped when the slider
    // is gone by then.
    void valueChanging(int position);  // a drag is moving the slider
    void valueChanged(int position);   // a move is complete

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The normal and active image of the channel or the thumb, at the
    // resolution they were last loaded for.
    struct Skin {
        int normalId = 0;
        int activeId = 0;
        bool transparent = false;
        QColor key;
        QPoint keyPixel;
        qreal loadedRatio = 0;
        QImage normal;
        QImage active;

        bool Load(qreal ratio);
        QSize Size() const;
    };

    SliderAxis Axis() const;
    int AlongAxis(QPoint point) const { return m_vertical ? point.y() : point.x(); }
    void EnsureResolution();
    void Post(void (CBitmapSlider::*signal)(int));
    // The press is over: reported as final when it moved the slider.
    void FinishPress();
    void EndPress();

    static constexpr int kPageStep = 20;  // Page Up / Page Down

    int m_controlId = 0;
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
    int m_grabOffset = 0;
    bool m_moved = false;
    bool m_vertical = false;
    bool m_dragging = false;
    bool m_pressed = false;
    bool m_focusLook = false;
    WheelAccumulator m_wheel;
    Skin m_channel;
    Skin m_thumb;
    QTimer* m_changingTimer;
};

// Runs `handler` on both of the slider's signals: for receivers that follow
// every move alike, whether a drag goes on or the move is complete.
template <class Handler>
void OnEveryMove(CBitmapSlider* slider, const QObject* context, Handler handler) {
    QObject::connect(slider, &CBitmapSlider::valueChanging, context, handler);
    QObject::connect(slider, &CBitmapSlider::valueChanged, context, handler);
}

}  // namespace t6::controls
