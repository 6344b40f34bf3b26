// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/EnTabCtrl.h"

#include <QPainter>

namespace t6::controls {

namespace {

constexpr int kGradientBand = 2;
constexpr int kTextMaxChars = 99;

// Drops the alpha byte, so 0xFF102030 becomes 0x102030; ColourOf puts an opaque one back.
Rgb RgbOf(const QColor& c) { return c.rgb() & 0xFFFFFF; }
QColor ColourOf(Rgb rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb) | 0xFF000000u); }

}  // namespace

unsigned CEnTabCtrl::s_look = 0;

CEnTabCtrl::CEnTabCtrl(QWidget* parent, int controlId) : CBaseTabCtrl(parent, controlId) {
    if (s_look != 0) SetOwnerDraw(true);
}

// Existing controls keep the drawing mode chosen in their constructor, but those that draw
// themselves read the new flags at their next paint. No repaint is requested here.
void CEnTabCtrl::EnableCustomLook(bool enable, unsigned flags) { s_look = enable ? flags : 0; }

// Worked out anew at each call, so a change of palette, background or look flags needs no cached
// colours refreshed.
TabColours CEnTabCtrl::Colours() const {
    const std::int64_t background = BkgndColor().isValid() ? static_cast<std::int64_t>(RgbOf(BkgndColor())) : kNoColour;
    return ComputeTabColours(s_look, background, RgbOf(palette().color(QPalette::Button)),
                             RgbOf(palette().color(QPalette::WindowText)));
}

void CEnTabCtrl::DrawItem(QPainter& p, int index, QRect rect, bool selected) {
    if (!OwnerDraw()) return CBaseTabCtrl::DrawItem(p, index, rect, selected);
    const TabColours colours = Colours();
    const Rgb top = selected ? colours.selected : colours.unselected;

    if ((s_look & kTabGradient) && depth() > 15) {
        const Rgb bottom = selected ? colours.selectedBottom : colours.unselectedBottom;
        // Filled in bands of 2 rows, the last one cut to fit: a height of 21 ends with a single
        // row at y = 20, so nothing is painted below the tab.
        for (int y = 0; y < rect.height(); y += kGradientBand)
            p.fillRect(QRect(rect.left(), rect.top() + y, rect.width(), std::min(kGradientBand, rect.height() - y)),
                       ColourOf(GradientBand(top, bottom, y, rect.height())));
    } else {
        p.fillRect(rect, ColourOf(top));
    }

    // The selected tab's text sits 1 pixel lower than the others. The text is aligned to the top,
    // so the rectangle reaching below the tab does not shift it.
    const QRect textRect(rect.left() + 3, rect.top() + (selected ? 4 : 3), rect.width() - 6, rect.height());
    const QString text = ItemText(index).left(kTextMaxChars);
    p.setPen(ColourOf(selected ? colours.selectedText : colours.unselectedText));
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));

    const TabBorder border = ComputeTabBorder(s_look, selected, top);
    // QRect::right() is already the last column inside, so this pulls the lines one pixel further
    // in: a tab 50 wide from x = 0 has its right line at 48. Neither branch draws a bottom line.
    const QRect edge = rect.adjusted(0, 0, -1, -1);
    if (border.leftTopLight) {
        p.setPen(ColourOf(border.light));
        p.drawLine(edge.topLeft(), edge.bottomLeft());
        p.drawLine(edge.topLeft(), edge.topRight());
        p.setPen(ColourOf(border.dark));
        p.drawLine(edge.topRight(), edge.bottomRight());
    } else {
        p.setPen(ColourOf(border.dark));
        p.drawLine(edge.topLeft(), edge.bottomLeft());
        p.drawLine(edge.topRight(), edge.bottomRight());
    }
}

void CEnTabCtrl::DrawMainBorder(QPainter& p, QRect rect) {
    if (!OwnerDraw()) return CBaseTabCtrl::DrawMainBorder(p, rect);
    // Taken from the unselected colour whichever tab is selected, so the frame keeps its shade
    // when the page changes.
    const Rgb unselected = Colours().unselected;
    p.setPen(ColourOf(Lighter(unselected, 1.5)));
    p.drawLine(rect.topLeft(), rect.topRight());
    p.drawLine(rect.topLeft(), rect.bottomLeft());
    // The dark lines come last and so own the two corners they share with the light ones, top
    // right and bottom left.
    p.setPen(ColourOf(Darker(unselected, 0.75)));
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    p.drawLine(rect.topRight(), rect.bottomRight());
}

}  // namespace t6::controls
