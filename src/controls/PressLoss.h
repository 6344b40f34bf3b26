// SPDX-License-Identifier: GPL-3.0-or-later
// When a press the user began in a control can no longer end there: the
// window that holds the control has lost the user to another window or to a
// modal dialog, and with them the mouse. The release then goes elsewhere, so
// a drag that waited for it would follow the bare pointer.
#pragma once

#include <QEvent>
#include <QWidget>

namespace t6::controls {

// True when `event` tells `control` that its window has lost the user:
// another window took the activation, or a modal dialog opened over the
// window (which Qt still calls active: the dialog shares its activation).
inline bool WindowLostTheUser(const QWidget& control, const QEvent& event) {
    if (event.type() == QEvent::WindowBlocked) return true;
    return event.type() == QEvent::ActivationChange && !control.isActiveWindow();
}

}  // namespace t6::controls
