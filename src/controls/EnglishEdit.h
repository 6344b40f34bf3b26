// SPDX-License-Identifier: GPL-3.0-or-later
// The system page's name and password boxes: an edit that refuses
// double-byte characters and tells its owner of every typed character.
#pragma once

#include <QLineEdit>

namespace t6::controls {

class CEnglishEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CEnglishEdit(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }

Q_SIGNALS:
    // Sent after every typed character that was taken, Backspace included;
    // not for Delete, pasting or texts set by the program.
    void typed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    int m_controlId = 0;
};

}  // namespace t6::controls
