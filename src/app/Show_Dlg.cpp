// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Show_Dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>

#include <algorithm>
#include <limits>

#include "app/LanguageTexts.h"
#include "controls/Palette.h"
#include "app/WindowMath.h"

namespace t6::app {

namespace {

constexpr int kClientWidth = 300, kClientHeight = 96;
constexpr int kMargin = 24;
// A face shows either the text or the bar, each in the middle of the dialog.
constexpr int kTextHeight = 24, kBarHeight = 16;
const QRect kTextRect(kMargin, (kClientHeight - kTextHeight) / 2, kClientWidth - 2 * kMargin, kTextHeight);
const QRect kBarRect(kMargin, (kClientHeight - kBarHeight) / 2, kClientWidth - 2 * kMargin, kBarHeight);
// The bar counts in 16 bits.
constexpr int kBarMaximum = std::numeric_limits<std::uint16_t>::max();

}  // namespace

CShow_Dlg::CShow_Dlg(QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_text(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_owner(owner) {
    if (m_owner) m_owner->window()->installEventFilter(this);
    setFixedSize(kClientWidth, kClientHeight);
    setPalette(controls::DarkPalette(palette()));
    setAutoFillBackground(true);
    // Closing the main window ends the program even while a face shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_text->setGeometry(kTextRect);
    m_text->setAlignment(Qt::AlignCenter);
    m_bar->setGeometry(kBarRect);
    m_bar->setTextVisible(false);
    m_text->setText(Pick(text::kTransferWaiting));

    // The lingers are promised minimums: coarse timers could end them early.
    for (QTimer* timer : {m_waitingTimer, m_searchingTimer, m_waitingLinger, m_searchingLinger})
        timer->setTimerType(Qt::PreciseTimer);
    m_waitingTimer->setInterval(kWaitingPollMs);
    m_searchingTimer->setInterval(kSearchingPollMs);
    m_waitingLinger->setSingleShot(true);
    m_waitingLinger->setInterval(kWaitingLingerMs);
    m_searchingLinger->setSingleShot(true);
    m_searchingLinger->setInterval(kSearchingLingerMs);
    connect(m_waitingTimer, &QTimer::timeout, this,
            [this] { PollBusy(Face::Waiting, *m_waitingTimer, m_waitingBusy); });
    connect(m_searchingTimer, &QTimer::timeout, this,
            [this] { PollBusy(Face::Searching, *m_searchingTimer, m_searchingBusy); });
    connect(m_waitingLinger, &QTimer::timeout, this, [this] { EndFace(Face::Waiting, *m_waitingTimer); });
    connect(m_searchingLinger, &QTimer::timeout, this, [this] { EndFace(Face::Searching, *m_searchingTimer); });
}

void CShow_Dlg::StartProgress(int total) {
    m_total = total;
    m_bar->show();
    m_text->hide();
    m_bar->setRange(0, std::clamp(total, 0, kBarMaximum));
    m_bar->setValue(0);
    Place();
    ShowFace(Face::Counted, Pick(text::kTransferCaption));
}

void CShow_Dlg::SetProgress(int position) {
    m_bar->setValue(std::clamp(position, 0, m_bar->maximum()));
    Q_EMIT progressed(position);
    if (position == m_total) {
        SetOwnerEnabled(true);
        m_face = Face::Hidden;
        Unplace();
        hide();
    }
}

void CShow_Dlg::PostProgress(int position) {
    QMetaObject::invokeMethod(
        this, [this, position] { SetProgress(position); }, Qt::QueuedConnection);
}

void CShow_Dlg::ShowWaiting(std::function<bool()> busy) {
    m_text->setText(Pick(text::kTransferWaiting));
    m_bar->hide();
    m_text->show();
    Unplace();
    m_waitingBusy = std::move(busy);
    m_waitingLinger->stop();
    m_waitingTimer->start();
    ShowFace(Face::Waiting, Pick(text::kTransferCaption));
}

void CShow_Dlg::ShowSearching(std::function<bool()> busy) {
    m_text->setText(Pick(text::kLookupText));
    m_bar->hide();
    m_text->show();
    Place();
    m_searchingBusy = std::move(busy);
    m_searchingLinger->stop();
    m_searchingTimer->start();
    ShowFace(Face::Searching, Pick(text::kLookupCaption));
}

void CShow_Dlg::HideWaiting() { HideFace(*m_waitingTimer, *m_waitingLinger); }

void CShow_Dlg::HideSearching() { HideFace(*m_searchingTimer, *m_searchingLinger); }

void CShow_Dlg::HideFace(QTimer& poll, QTimer& linger) {
    SetOwnerEnabled(true);
    poll.stop();
    linger.stop();
    m_face = Face::Hidden;
    Unplace();
    hide();
}

void CShow_Dlg::closeEvent(QCloseEvent* event) { event->ignore(); }

void CShow_Dlg::showEvent(QShowEvent* event) {
    // Kept above the owner's window without being its child.
    if (QWindow* mine = windowHandle(); mine && m_owner && m_owner->window()->windowHandle())
        mine->setTransientParent(m_owner->window()->windowHandle());
    QDialog::showEvent(event);
    if (m_followOwner) PlaceNow();
}

void CShow_Dlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // The window manager framed the dialog after it was placed: the frame
    // moved the client area off the centre.
    if (m_followOwner && isVisible() && geometry().topLeft() - frameGeometry().topLeft() != m_placedFrameOffset)
        PlaceNow();
}

void CShow_Dlg::ShowFace(Face face, const QString& caption) {
    m_face = face;
    setWindowTitle(caption);
    SetOwnerEnabled(false);
    show();
}

void CShow_Dlg::Place() {
    if (!m_owner) return;
    m_followOwner = true;
    PlaceNow();
}

void CShow_Dlg::PlaceNow() {
    const QWidget* client = m_owner->window();
    const Offset offset = CentredPlacement(client->width(), client->height(), width(), height());
    m_placedFrameOffset = geometry().topLeft() - frameGeometry().topLeft();
    // A window's geometry is its client area on the screen.
    const QPoint frameTopLeft = client->geometry().topLeft() + QPoint(offset.x, offset.y) - m_placedFrameOffset;
    if (pos() != frameTopLeft) move(frameTopLeft);
}

void CShow_Dlg::SetOwnerEnabled(bool enabled) {
    if (!m_owner || enabled == !m_ownerBlocked) return;
    m_ownerBlocked = !enabled;
    if (m_ownerBlocked)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool CShow_Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (m_followOwner && m_owner && watched == m_owner->window()) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show: PlaceNow(); break;
            default: break;
        }
    }
    if (!m_ownerBlocked) return false;
    switch (event->type()) {
        // What starts something: presses, keys, the wheel, menus. Moves and
        // releases go through, so that a drag or a press begun before the
        // face appeared still ends.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin: break;
        default: return false;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget && widget->window() == m_owner->window();
}

void CShow_Dlg::EndFace(Face face, QTimer& poll) {
    if (m_face != face) {
        poll.stop();
        return;
    }
    if (face == Face::Waiting) {
        HideWaiting();
    } else {
        HideSearching();
    }
}

void CShow_Dlg::PollBusy(Face face, QTimer& poll, const std::function<bool()>& busy) {
    if (busy && busy()) return;
    poll.stop();
    (face == Face::Waiting ? m_waitingLinger : m_searchingLinger)->start();
}

}  // namespace t6::app
