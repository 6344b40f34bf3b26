// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PageDlg.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include "controls/EQDlg.h"
#include "controls/Palette.h"
#include "model/model.h"

namespace t6::pages {

namespace {

constexpr int kTitlePixels = 15;

}  // namespace

// The title is picked in the current language at once, so Title() is right before the first
// UpdateTexts.
CPageDlg::CPageDlg(QWidget* parent, int dialogId, BiText title)
    : QWidget(parent), m_dialogId(dialogId), m_title(title), m_shownTitle(Pick(title)) {
    // Qt skips erasing the background, so paintEvent has to fill every pixel unless SetInnerPage
    // turns this off.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Set before a derived page makes its controls, because MakeCaption and CValueRow copy their
    // text colour from the page's palette.
    setPalette(controls::DarkPalette(palette()));
    setFocusPolicy(Qt::ClickFocus);  // Enter and Escape park the focus here
}

bool CPageDlg::FullMode() { return TheModel().fullMode == 1; }

// A key that parks the focus stops here; QWidget gets only the others.
void CPageDlg::keyPressEvent(QKeyEvent* event) {
    if (!controls::ParkFocusOnCommitKey(*this, *event)) QWidget::keyPressEvent(event);
}

// Returning false tells Qt that no widget took the focus, so Tab leaves it where it is.
bool CPageDlg::focusNextPrevChild(bool) { return false; }

void CPageDlg::AddPart(PagePart part) { m_parts.push_back(std::move(part)); }

namespace {

bool Shown(const PagePart& part) { return !part.shown || part.shown(); }

}  // namespace

// Visibility is settled first, then each part's `shown` is asked again before its load.
void CPageDlg::LoadFromImage() {
    ShowParts();
    for (const PagePart& part : m_parts)
        if (part.load && Shown(part)) part.load();
}

void CPageDlg::ShowParts() {
    for (const PagePart& part : m_parts)
        if (part.shown && part.setVisible) part.setVisible(part.shown());
}

void CPageDlg::UpdateTexts() {
    m_shownTitle = Pick(m_title);
    update();
    for (const PagePart& part : m_parts)
        if (part.updateTexts) part.updateTexts();
}

void CPageDlg::UpdateEnables() {
    const bool full = FullMode();
    for (const PagePart& part : m_parts)
        if (part.setFullMode) part.setFullMode(full);
    update();
}

void CPageDlg::UpdateFromImage() {
    LoadFromImage();
    update();
    // Emitted last, so receivers find the controls already loaded.
    Q_EMIT loadedFromImage();
}

void CPageDlg::SetTitle(BiText title) {
    m_title = title;
    // Re-texts every part as well, not just the title.
    UpdateTexts();
}

void CPageDlg::SetTitleShown(bool shown) {
    m_titleShown = shown;
    update();
}

void CPageDlg::SetInnerPage() {
    m_inner = true;
    m_titleShown = false;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void CPageDlg::paintEvent(QPaintEvent*) {
    // Nothing is drawn, so the host's background shows through.
    if (m_inner) return;
    QPainter p(this);
    QLinearGradient body(0, 0, 0, height());
    // The page body continues the main window's dark background.
    body.setColorAt(0, controls::colour::kPageTop);
    body.setColorAt(1, controls::colour::kPageBottom);
    p.fillRect(rect(), body);
    p.setPen(controls::colour::kFrame);
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle: at width
    // 600 the shrunk one ends at pixel 599.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_titleShown) return;

    QFont font = p.font();
    font.setPixelSize(kTitlePixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(isEnabled() ? controls::colour::kTitle : controls::colour::kDisabledText);
    p.drawText(rect().adjusted(14, 10, -14, -10), Qt::AlignLeft | Qt::AlignTop, m_shownTitle);
}

}  // namespace t6::pages
