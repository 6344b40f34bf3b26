// SPDX-License-Identifier: GPL-3.0-or-later
// Shared ground of the EQ graph, band strip and music page tests: the model
// at its start values with the curve sets built, mouse events with buttons
// held, the notifications the widgets post, and drawing into an image.
#pragma once

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "model/model.h"
#include "response/curve_sets.h"
#include "response/geometry.h"

namespace t6::test {

// The program's start-up: curve sets installed, then the defaults. The
// sets live as long as the process, so the pointer state an earlier case
// left on their sections is cleared too.
inline void StartModel() {
    ResetModelForTest();
    InstallCurveSets();
    LoadDefaults();
    CurveSets& sets = TheCurveSets();
    std::vector<CKTVEQ*> all = {&sets.eqMusicL, &sets.eqMusicR, &sets.deqMusicL, &sets.deqMusicR, &sets.eqMicL,
                                &sets.eqMicR,   &sets.eqEchoA,  &sets.eqEchoB,   &sets.eqReverb,  &sets.eqReverbSpare};
    for (auto& outputSet : sets.eqOut)
        for (CKTVEQ& set : outputSet) all.push_back(&set);
    for (CKTVEQ* set : all)
        for (int i = 0; i < set->GetSize(); ++i) {
            CFilter* s = set->GetAt(i);
            s->hot = s->dragging = s->qDragging = false;
        }
}

inline QPoint Q(Point p) { return QPoint(p.x, p.y); }

inline void SendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}
inline void MoveTo(QWidget& w, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
    SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
inline void Press(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonPress, at, button, button);
}
inline void Release(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}
// Hover onto `from`, press, move through `to`, release there.
inline void Drag(QWidget& w, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    MoveTo(w, from);
    Press(w, from, button);
    MoveTo(w, (from + to) / 2, button);
    MoveTo(w, to, button);
    Release(w, to, button);
}

// Types `text` over an edit's whole text and ends with `key` (Enter commits).
inline void TypeInto(QLineEdit& edit, const char* text, Qt::Key key = Qt::Key_Return) {
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, key);
}

// One signal of a widget, each emission as the list of its arguments,
// collected as they are delivered.
using Notice = std::vector<int>;

class Notices {
public:
    template <typename Sender, typename... Args>
    Notices(Sender* sender, void (Sender::*signal)(Args...)) {
        QObject::connect(sender, signal, &context_, [this](Args... args) { seen_.push_back({int(args)...}); });
    }
    // Immediate: what arrived without the event loop (sent notifications).
    const std::vector<Notice>& Immediate() const { return seen_; }
    // After the event loop ran the posted ones too, including those posted
    // by the handlers of posted ones.
    const std::vector<Notice>& Delivered() {
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
        return seen_;
    }
    void Clear() {
        QCoreApplication::processEvents();
        seen_.clear();
    }

private:
    QObject context_;
    std::vector<Notice> seen_;
};

// The widget drawn as it would be on a screen of the given pixel ratio.
inline QImage Render(QWidget& w, qreal ratio = 1.0) {
    QImage image(w.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    w.render(&image);
    return image;
}

// Pixels of exactly this colour in a device-pixel rectangle.
inline int CountColour(const QImage& image, QColor colour, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

}  // namespace t6::test
