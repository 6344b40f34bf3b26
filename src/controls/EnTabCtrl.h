// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's tab control: flat tabs in the background colour, the
// selected one highlighted, a top-to-bottom gradient and bordered back tabs,
// as the process-wide look flags (TabLook) ask.
#pragma once

#include "controls/BaseTabCtrl.h"

namespace t6::controls {

class CEnTabCtrl : public CBaseTabCtrl {
    Q_OBJECT

public:
    // A control made while a look is set draws its items itself.
    explicit CEnTabCtrl(QWidget* parent = nullptr, int controlId = 0);

    // Look flags of every tab control: `flags` when enable, else none.
    static void EnableCustomLook(bool enable, unsigned flags);

    TabColours Colours() const;

protected:
    void DrawItem(QPainter& p, int index, QRect rect, bool selected) override;
    void DrawMainBorder(QPainter& p, QRect rect) override;

private:
    static unsigned s_look;
};

}  // namespace t6::controls
