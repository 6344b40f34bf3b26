// SPDX-License-Identifier: GPL-3.0-or-later
// A push button drawn from bitmaps, one per state: normal, hover and pressed,
// each unchecked and checked, and a disabled pair. The checked state is the
// owner's (SetCheck); a click arrives as the usual clicked() signal. Check
// boxes and radio buttons keep the style's drawing.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace t6::controls {

class CBitButton : public QAbstractButton {
    Q_OBJECT

public:
    enum Type { kPushButton = 0, kCheckBox = 2, kRadioButton = 4 };

    explicit CBitButton(QWidget* parent = nullptr, int controlId = 0, Type type = kPushButton);

    int ControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }

    // Bitmap ids; a checked id of 0 takes its unchecked twin, 0 elsewhere
    // means no bitmap (a plain button-face rectangle).
    void SetBitmaps(int normal, int hover, int pressed, int checkedNormal = 0, int checkedHover = 0,
                    int checkedPressed = 0);
    void SetDisabledBitmaps(int unchecked, int checked);
    // Invalid checked colours take their unchecked twins.
    void SetTextColors(QColor normal, QColor hover, QColor pressed, QColor checkedNormal = {}, QColor checkedHover = {},
                       QColor checkedPressed = {});

    void SetCheck(int state);
    int GetCheck() const;

    // The bitmap id the button shows now (0: none).
    int CurrentBitmap() const;
    bool IsHover() const { return m_hover; }
    bool IsPressedDown() const { return m_pressedFlag; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum State { kNormal = 0, kHover = 1, kPressed = 2 };
    State MouseState() const;

    int m_controlId = 0;
    Type m_type;
    int m_bitmaps[2][3] = {};  // [checked][state]
    int m_disabledBitmaps[2] = {};
    QColor m_textColours[2][3];
    bool m_checked = false;
    bool m_hover = false;
    bool m_pressedFlag = false;
};

}  // namespace t6::controls
