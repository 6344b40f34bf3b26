// SPDX-License-Identifier: GPL-3.0-or-later
// The program's palette: texts stay readable on every dark surface they
// sit on, enabled or not, and a disabled value label is drawn readable.
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "controls/Edit_Static.h"
#include "controls/Palette.h"

namespace t6::controls {
namespace {

// With black at luminance 0 and white at 1 the ratio is (1 + 0.05) / (0 + 0.05) = 21, the largest
// there is. Swapping the two colours must not change it, so callers may pass text and surface in
// either order.
TEST(ContrastTest, RunsFromOneForEqualColoursToTwentyOneForBlackOnWhite) {
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::black), 1.0);
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_DOUBLE_EQ(ContrastRatio(colour::kText, colour::kFace), ContrastRatio(colour::kFace, colour::kText));
}

// One text colour on one surface with the least ratio allowed. The name also becomes the test's
// suffix, so it must be unique and hold only letters, digits and underscores.
struct TextOnSurface {
    const char* name;
    QColor text;
    QColor surface;
    double least;
};

class PaletteContrastTest : public testing::TestWithParam<TextOnSurface> {};

TEST_P(PaletteContrastTest, TextIsReadable) {
    const TextOnSurface& c = GetParam();
    EXPECT_GE(ContrastRatio(c.text, c.surface), c.least) << c.name;
}

// Enabled texts at 4.5:1, disabled ones at 3:1, each on the lightest surface
// it meets (the page body's top, buttons' face, edits' base).
INSTANTIATE_TEST_SUITE_P(
    Surfaces, PaletteContrastTest,
    testing::Values(TextOnSurface{"label_on_page", colour::kText, colour::kPageTop, 4.5},
                    TextOnSurface{"value_on_page", colour::kValue, colour::kPageTop, 4.5},
                    TextOnSurface{"value_in_edit", colour::kValue, colour::kEditBase, 4.5},
                    TextOnSurface{"title_on_page", colour::kTitle, colour::kPageTop, 4.5},
                    TextOnSurface{"label_on_face", colour::kText, colour::kFace, 4.5},
                    TextOnSurface{"selection", colour::kAccentText, colour::kAccent, 4.5},
                    TextOnSurface{"disabled_on_page", colour::kDisabledText, colour::kPageTop, 3.0},
                    TextOnSurface{"disabled_on_face", colour::kDisabledText, colour::kFace, 3.0},
                    TextOnSurface{"disabled_in_edit", colour::kDisabledText, colour::kEditBase, 3.0}),
    [](const testing::TestParamInfo<TextOnSurface>& info) { return std::string(info.param.name); });

TEST(DarkPaletteTest, DisabledTextsUseTheDisabledColour) {
    const QPalette palette = DarkPalette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        EXPECT_EQ(palette.color(QPalette::Disabled, role), colour::kDisabledText) << role;
    // Enabled texts differ by role: labels take kText, while the contents of edits take kValue.
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::WindowText), colour::kText);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), colour::kValue);
}

// A page-coloured panel under the label, as the pages paint themselves.
class Surface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // One flat colour, so a pixel without any text has a contrast of exactly 1.0 against kPageTop.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour::kPageTop); }
};

TEST(DarkPaletteTest, ADisabledValueLabelIsDrawnReadableOnThePage) {
    Surface page;
    page.setPalette(DarkPalette());
    page.resize(120, 30);
    CEdit_Static label(&page);
    label.SetKind(DisplayKind::Integer);
    label.SetRange(0, 100);
    label.SetFormat(0, 1, 0, QStringLiteral("ms"));
    // An explicit colour, meant for the enabled state; the label must still come out readable once
    // it is disabled below.
    label.SetTextColor(colour::kValue);
    label.setGeometry(0, 0, 120, 30);
    label.SetValue(88);
    label.setEnabled(false);
    // grab renders the page with its child into a pixmap, so no window has to be shown.
    const QImage picture = page.grab().toImage();
    // Takes the strongest pixel, starting from the lowest possible ratio. Antialiased glyph edges
    // blend into the page and fall below the text's real contrast, so an average or a single fixed
    // pixel would say little.
    double best = 1.0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            best = std::max(best, ContrastRatio(picture.pixelColor(x, y), colour::kPageTop));
    // The same 3:1 that the table above asks of disabled texts, here measured on what was really
    // drawn.
    EXPECT_GE(best, 3.0);
}

}  // namespace
}  // namespace t6::controls
