// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/BaseTabCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>

#include <algorithm>

namespace t6::controls {

namespace {

// Lays out a row of tabs above a framed page area, paints them and turns clicks and arrow keys
// into a selection. ItemRects and FrameRect work the geometry out afresh from the texts, font and
// widget size, so painting and hit testing agree without a stored layout. User input goes through
// SelectByUser, which signals a change, while SetCurSel and InsertItem move the selection
// silently.
constexpr int kRowTop = 2;       // the row starts 2 pixels in from the left and the top
constexpr int kItemPadding = 7;  // text to item edge
constexpr int kItemMinWidth = 42;
constexpr int kFrameInset = 2;  // page area inside the frame line

QRect ToQRect(const IntRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

CBaseTabCtrl::CBaseTabCtrl(QWidget* parent, int controlId) : QWidget(parent), m_controlId(controlId) {
    setFocusPolicy(Qt::TabFocus);
}

void CBaseTabCtrl::SetBkgndColor(const QColor& colour) {
    m_background = colour;
    update();
}

// The two painting paths part at mode 2 alone: modes 0 and 1 both go to PaintStyled and differ in
// the owner-draw flag, which this call overwrites even if SetOwnerDraw had set it.
bool CBaseTabCtrl::EnableDraw(int mode) {
    if (mode < 0 || mode > 2) return false;
    m_mode = mode;
    m_ownerDraw = mode != 0;
    update();
    return true;
}

// An index out of range is clamped, so a large one appends, and the index really used is returned.
// The first tab becomes the selected one. A later insertion at or before the selection shifts it,
// so the same tab stays selected: with tab 1 selected, inserting at 0 makes it 2.
int CBaseTabCtrl::InsertItem(int index, const QString& text) {
    index = std::clamp(index, 0, GetItemCount());
    m_texts.insert(index, text);
    if (m_selected < 0)
        m_selected = 0;
    else if (index <= m_selected && GetItemCount() > 1)
        ++m_selected;
    update();
    return index;
}

void CBaseTabCtrl::SetItemText(int index, const QString& text) {
    if (index < 0 || index >= GetItemCount()) return;
    m_texts[index] = text;
    update();
}

void CBaseTabCtrl::SetCurSel(int index) {
    if (index < 0 || index >= GetItemCount()) return;
    m_selected = index;
    update();
}

// A font 13 pixels high gives 18 and is raised to 19; one of 16 gives 21.
int CBaseTabCtrl::RowHeight() const { return std::max(19, fontMetrics().height() + 5); }

std::vector<IntRect> CBaseTabCtrl::ItemRects() const {
    std::vector<int> widths;
    widths.reserve(m_texts.size());
    for (const QString& text : m_texts) widths.push_back(fontMetrics().horizontalAdvance(text));
    return LayoutTabItems(widths, kRowTop, kRowTop, RowHeight(), kItemPadding, kItemMinWidth);
}

// Both corners are inclusive, hence the - 1. A 400 by 200 control with a 19 pixel row has its
// frame from (0, 21) to (399, 199), and PageRect then runs from (2, 23) to (397, 197).
QRect CBaseTabCtrl::FrameRect() const {
    const int rowBottom = kRowTop + RowHeight();
    return QRect(QPoint(0, rowBottom), QPoint(width() - 1, height() - 1));
}

QRect CBaseTabCtrl::PageRect() const {
    return FrameRect().adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
}

QColor CBaseTabCtrl::EffectiveBackground() const {
    return m_background.isValid() ? m_background : palette().color(QPalette::Button);
}

void CBaseTabCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_mode == 2)
        PaintSelf(p);
    else
        PaintStyled(p);
}

void CBaseTabCtrl::PaintStyled(QPainter& p) {
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = FrameRect();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
    const auto items = ItemRects();
    // Painting from the last tab to the first lets a lower tab cover its right neighbour where
    // they overlap; the selected one comes last because its enlarged rectangle reaches over both
    // neighbours.
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        if (i == m_selected) continue;
        DrawItem(p, i, ToQRect(items[i]), false);
    }
    if (m_selected >= 0) DrawItem(p, m_selected, ToQRect(TabFillRect(items[m_selected], true)), true);
}

void CBaseTabCtrl::PaintSelf(QPainter& p) {
    const auto items = ItemRects();
    const int h = RowHeight();
    // The strips around the row that no item covers take the background colour.
    QRect row = items.empty() ? QRect(kRowTop, kRowTop, 0, h) : ToQRect(items.front()).united(ToQRect(items.back()));
    const QRect grown = row.adjusted(-2, -3, 2, 3);
    const QColor background = EffectiveBackground();
    p.fillRect(QRect(0, 0, width(), row.top()), background);
    p.fillRect(QRect(0, 0, 2, h + 2), background);
    // The grown width less 2 is the first column past the row: a row 100 wide starts at 2 and ends
    // at 101, so 104 - 2 = 102. The fill stops at h + 1, just above the frame's top line.
    p.fillRect(QRect(QPoint(grown.width() - 2, 0), QPoint(width() - 1, h + 1)), background);

    DrawMainBorder(p, FrameRect());
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        if (i == m_selected) continue;
        DrawItem(p, i, ToQRect(items[i]), false);
    }
    if (m_selected >= 0) DrawItem(p, m_selected, ToQRect(TabFillRect(items[m_selected], true)), true);
}

void CBaseTabCtrl::DrawItem(QPainter& p, int index, QRect rect, bool selected) {
    QStyleOptionTab tab;
    tab.initFrom(this);
    tab.rect = rect;
    tab.text = m_texts.value(index);
    tab.shape = QTabBar::RoundedNorth;
    if (selected) tab.state |= QStyle::State_Selected;
    style()->drawControl(QStyle::CE_TabBarTab, &tab, &p, this);
}

// Light top and left edges against dark bottom and right ones make the frame look raised. The dark
// lines are drawn last and so own the two corners they share with the light ones.
void CBaseTabCtrl::DrawMainBorder(QPainter& p, QRect rect) {
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(rect.topLeft(), rect.topRight());
    p.drawLine(rect.topLeft(), rect.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    p.drawLine(rect.topRight(), rect.bottomRight());
}

// The range check also stops the arrow keys at either end of the row, without wrapping. The
// selection is stored before the signal goes out, so a receiver calling GetCurSel sees the new
// tab.
void CBaseTabCtrl::SelectByUser(int index) {
    if (index < 0 || index >= GetItemCount() || index == m_selected) return;
    m_selected = index;
    update();
    Q_EMIT selectionChanged(index);
}

void CBaseTabCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const auto items = ItemRects();
    const QPoint at = event->position().toPoint();
    // Hit testing uses the plain rectangles, not the enlarged one the selected tab is painted in.
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (ToQRect(items[i]).contains(at)) return SelectByUser(i);
}

void CBaseTabCtrl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left: return SelectByUser(m_selected - 1);
        case Qt::Key_Right: return SelectByUser(m_selected + 1);
        default: QWidget::keyPressEvent(event);
    }
}

}  // namespace t6::controls
