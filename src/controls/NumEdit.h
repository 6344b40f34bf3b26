// SPDX-License-Identifier: GPL-3.0-or-later
// The small text box beside the sliders and in the EQ band strips. It holds a
// parameter as the unit's code and shows it in the user's terms (a frequency
// in hertz, a Q, or a linear quantity such as a gain in dB). Typed values are
// turned back into the nearest code and held to the range; the edit then
// rewrites its text and sends `edited` to its owner.
#pragma once

#include <QLineEdit>

#include "controls/ControlMath.h"

namespace t6::controls {

class CBitmapSlider;

class CNumEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CNumEdit(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }

    void SetType(NumEditType type, const QString& unit = {});
    // Stores the range and puts the code at min; the text stays as it is.
    void SetRange(int min, int max);
    void SetStep(double step) { m_format.step = step; }
    void SetOffset(double offset) { m_format.offset = offset; }
    // Codes outside min..max are ignored.
    void SetCode(int code);
    // A stored value from a file or the unit may lie outside the range: it is
    // shown at the nearest end, rather than leaving another value's text.
    void ShowStoredCode(int code);
    // Reads a modified text first (without notifying).
    int GetCode();
    void SetLinkedSlider(CBitmapSlider* slider) { m_linkedSlider = slider; }

Q_SIGNALS:
    // Sent (connected handlers run before the edit goes on) when the user
    // committed a typed value (Enter, leaving the edit), stepped it (Up,
    // Down, the wheel) or pressed the left button on it. The handler reads
    // the value with GetCode, which also takes a text still being typed.
    void edited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void RewriteText();
    void Commit();
    void StepCode(int delta);

    int m_controlId = 0;
    int m_code = 0;
    bool m_modified = false;
    // The focus came with a left press that is yet to arrive, or whose
    // button is still down: that press must not undo the whole-text
    // selection the focus made.
    bool m_focusPressPending = false;
    bool m_inFocusPress = false;
    NumEditFormat m_format;
    CBitmapSlider* m_linkedSlider = nullptr;
    WheelAccumulator m_wheel;
};

}  // namespace t6::controls
