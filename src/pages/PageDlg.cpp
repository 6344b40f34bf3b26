#include "pages/PageDlg.h"

#include <QLinearGradient>
#include <QPainter>

namespace t6::pages {

namespace {

// The page body continues the main window's dark background.
const QColor kBodyTop(0x25, 0x29, 0x30);
const QColor kBodyBottom(0x1a, 0x1c, 0x20);
const QColor kFrame(0x3a, 0x3f, 0x47);
const QColor kTitle(0x9a, 0xa3, 0xae);
const QColor kTitleDisabled(0x5a, 0x60, 0x68);
constexpr int kTitlePixels = 15;

}  // namespace

CPageDlg::CPageDlg(QWidget* parent, int dialogId, BiText title)
    : QWidget(parent), m_dialogId(dialogId), m_title(title), m_shownTitle(Pick(title)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPageDlg::UpdateTexts() {
    m_shownTitle = Pick(m_title);
    update();
}

void CPageDlg::UpdateEnables() { update(); }

void CPageDlg::UpdateFromImage() {
    LoadFromImage();
    update();
    Q_EMIT loadedFromImage();
}

void CPageDlg::SetTitle(BiText title) {
    m_title = title;
    UpdateTexts();
}

void CPageDlg::SetTitleShown(bool shown) {
    m_titleShown = shown;
    update();
}

void CPageDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient body(0, 0, 0, height());
    body.setColorAt(0, kBodyTop);
    body.setColorAt(1, kBodyBottom);
    p.fillRect(rect(), body);
    p.setPen(kFrame);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_titleShown) return;

    QFont font = p.font();
    font.setPixelSize(kTitlePixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(isEnabled() ? kTitle : kTitleDisabled);
    p.drawText(rect().adjusted(14, 10, -14, -10), Qt::AlignLeft | Qt::AlignTop, m_shownTitle);
}

}  // namespace t6::pages
