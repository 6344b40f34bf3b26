// SPDX-License-Identifier: GPL-3.0-or-later
// Event sequences a window system produces and offscreen tests otherwise
// never do: a window taken away from the user mid-press (another window or a
// modal dialog activated), and mouse events with exactly the buttons said
// to be down, so that a press whose release went elsewhere can be followed
// by a plain move.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <memory>

namespace t6::test {

// Shows `widget`'s window and waits until it is the active window.
inline bool ShowActive(QWidget& widget) {
    QWidget* window = widget.window();
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Another window taking the activation away from whatever had it; the
// window stays open as long as the returned object lives.
inline std::unique_ptr<QWidget> ActivateAnotherWindow() {
    auto other = std::make_unique<QWidget>();
    other->resize(120, 80);
    if (!ShowActive(*other)) return nullptr;
    return other;
}

// A modal dialog over `parent`'s window, opened as a link's message box
// opens in the middle of whatever the user is doing.
inline std::unique_ptr<QDialog> OpenModalOver(QWidget& parent) {
    auto dialog = std::make_unique<QDialog>(parent.window());
    dialog->setModal(true);
    dialog->resize(160, 80);
    dialog->open();
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog.get())) return nullptr;
    return dialog;
}

// One mouse event with these buttons held, sent straight to `widget`.
inline void SendMouseHeld(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

}  // namespace t6::test
