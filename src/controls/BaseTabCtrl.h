// SPDX-License-Identifier: GPL-3.0-or-later
// A row of tabs above a framed page area. The owner places its pages inside
// PageRect() and shows the one of the selected tab; the control only draws
// and reports selection changes made by the user.
//
// Drawing modes: 0 the style's drawing, 1 owner-drawn items (DrawItem) in
// the style's frame, 2 the control paints everything itself.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include "controls/ControlMath.h"

namespace t6::controls {

class CBaseTabCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CBaseTabCtrl(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }

    // Invalid colour: the button face colour.
    void SetBkgndColor(const QColor& colour);
    QColor BkgndColor() const { return m_background; }
    // Modes outside 0..2 are refused and change nothing.
    bool EnableDraw(int mode);
    int DrawMode() const { return m_mode; }

    int InsertItem(int index, const QString& text);
    void SetItemText(int index, const QString& text);
    QString ItemText(int index) const { return m_texts.value(index); }
    int GetItemCount() const { return static_cast<int>(m_texts.size()); }
    // No notification: only the user's choices are reported.
    void SetCurSel(int index);
    int GetCurSel() const { return m_selected; }

    // Item rectangles in the row (before the selected tab's enlargement).
    std::vector<IntRect> ItemRects() const;
    // Where the pages go: inside the frame below the row.
    QRect PageRect() const;

    QSize sizeHint() const override { return {400, 200}; }

Q_SIGNALS:
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Draws one item in `rect` (already moved as the drawing mode asks).
    virtual void DrawItem(QPainter& p, int index, QRect rect, bool selected);
    virtual void DrawMainBorder(QPainter& p, QRect rect);

    bool OwnerDraw() const { return m_ownerDraw; }
    void SetOwnerDraw(bool ownerDraw) { m_ownerDraw = ownerDraw; }
    // The background colour as drawn: the button face when none is set.
    QColor EffectiveBackground() const;
    int RowHeight() const;

private:
    void PaintStyled(QPainter& p);
    void PaintSelf(QPainter& p);
    QRect FrameRect() const;
    void SelectByUser(int index);

    int m_controlId = 0;
    QColor m_background;
    int m_mode = 0;
    bool m_ownerDraw = false;
    QStringList m_texts;
    int m_selected = -1;
};

}  // namespace t6::controls
