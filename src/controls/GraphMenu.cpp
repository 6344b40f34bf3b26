// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ graph's menu: what can be done with the whole shown equaliser.
//
// The right button belongs to the Q drag, so the menu never opens on a
// press: a right click opens it on its release, and only when the press hit
// no marker and the pointer stayed where it was pressed. The keyboard opens
// it with the Menu key or Shift+F10. Mouse-made context-menu events are
// taken here and dropped, so no menu of a parent window opens over a drag.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "controls/CFStatic.h"
#include "model/model.h"

namespace t6::controls {
namespace {

struct MenuEntry {
    GraphRequest request;
    const char* chinese;
    const char* english;
    const char* objectName;  // for tests that pick an entry
};

constexpr MenuEntry kMenuEntries[] = {
    {GraphRequest::ImportEq, "导入EQ…", "Import EQ…", "importEq"},
    {GraphRequest::FitEq, "按测量拟合…", "Fit to a measurement…", "fitEq"},
    {GraphRequest::ExportEq, "导出EQ…", "Export EQ…", "exportEq"},
    {GraphRequest::SaveCurvePng, "保存曲线为PNG…", "Save curve as PNG…", "saveCurvePng"},
    {GraphRequest::SaveCurveCsv, "保存曲线为CSV…", "Save curve as CSV…", "saveCurveCsv"},
};

}  // namespace

void CFStatic::OpenMenu(QPoint globalPos) {
    if (!m_shown) return;
    // One menu at a time; it deletes itself once closed.
    for (QMenu* open : findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) open->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool chinese = TheModel().uiChinese;
    for (const MenuEntry& entry : kMenuEntries) {
        QAction* action = menu->addAction(QString::fromUtf8(chinese ? entry.chinese : entry.english));
        action->setObjectName(QString::fromLatin1(entry.objectName));
        // Output channels under Auto take no edits from the graph, so no import or fit either.
        if (entry.request == GraphRequest::ImportEq || entry.request == GraphRequest::FitEq)
            action->setEnabled(!eqgraph::IgnoresMouseMoves(TheModel().image, m_setIndex));
        const GraphRequest request = entry.request;
        connect(action, &QAction::triggered, this, [this, request] { Q_EMIT exchangeRequested(request); });
    }
    menu->popup(globalPos);
}

void CFStatic::NoteMenuPress(const QMouseEvent& event, bool startedDrag) {
    if (startedDrag ||
        !eqgraph::Contains(m_plot, Point{event.position().toPoint().x(), event.position().toPoint().y()})) {
        m_menuPressAt.reset();
        return;
    }
    m_menuPressAt = event.position().toPoint();
}

bool CFStatic::OpenMenuOnRelease(const QMouseEvent& event) {
    if (event.button() != Qt::RightButton || !m_menuPressAt) return false;
    const QPoint pressedAt = *m_menuPressAt;
    m_menuPressAt.reset();
    if ((event.position().toPoint() - pressedAt).manhattanLength() > QApplication::startDragDistance()) return false;
    OpenMenu(event.globalPosition().toPoint());
    return true;
}

void CFStatic::contextMenuEvent(QContextMenuEvent* event) {
    // Mouse reasons are the right click, which its release handles.
    if (event->reason() == QContextMenuEvent::Keyboard) OpenMenu(mapToGlobal(QPoint(m_plot.left + 8, m_plot.top + 8)));
    event->accept();
}

void CFStatic::keyPressEvent(QKeyEvent* event) {
    const bool menuKey =
        event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!menuKey) return QWidget::keyPressEvent(event);
    OpenMenu(mapToGlobal(QPoint(m_plot.left + 8, m_plot.top + 8)));
    event->accept();
}

}  // namespace t6::controls
