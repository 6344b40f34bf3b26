// SPDX-License-Identifier: GPL-3.0-or-later
// A drawing painted in strips on worker threads holds the pixels of one
// painter over the whole image, and the strips pick the subpaths near them.
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include "controls/StripPainting.h"

namespace t6::controls {
namespace {

// Wide translucent round-joined strokes over a text, then its fill: the
// kind of drawing strips are for, every overlap and antialiased edge in it.
std::vector<StripPainting::Layer> GlowText(const QPainterPath& path) {
    std::vector<StripPainting::Layer> layers;
    for (int width = 2; width <= 6; width += 2)
        layers.push_back([path, width](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.strokePath(path, QPen(QColor(90, 100, 110, 40), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        });
    layers.push_back([path](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, QColor(150, 150, 150));
    });
    return layers;
}

QPainterPath TextAt(QPointF at) {
    QFont font;
    font.setPixelSize(40);
    QPainterPath path;
    path.addText(0, QFontMetricsF(font).ascent(), font, QStringLiteral("WAVE 96 dB"));
    path.translate(at);
    return path;
}

QImage Whole(const QPainterPath& path, const QRect& client, qreal ratio) {
    QImage image(client.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(-client.topLeft());
    for (const StripPainting::Layer& layer : GlowText(path)) layer(p);
    return image;
}

QImage InStrips(const QPainterPath& path, const QRect& client, qreal ratio, int strips) {
    const std::vector<QPainterPath> subpaths = SplitSubpaths(path);
    StripPainting painting(client, ratio, strips, [&](double left, double right) {
        return GlowText(SubpathsNear(subpaths, left, right, 4, path.fillRule()));
    });
    return painting.Take();
}

struct StripCase {
    qreal ratio;
    QPointF textAt;  // client coordinates
    int strips;
};

class StripPaintingTest : public testing::TestWithParam<StripCase> {};

TEST_P(StripPaintingTest, EveryPixelIsTheWholePaintersPixel) {
    const StripCase& c = GetParam();
    const QPainterPath path = TextAt(c.textAt);
    const QRect client = path.boundingRect().toAlignedRect().adjusted(-5, -5, 5, 5);
    const QImage whole = Whole(path, client, c.ratio);
    const QImage strips = InStrips(path, client, c.ratio, c.strips);
    ASSERT_EQ(strips.size(), whole.size());
    EXPECT_EQ(strips.devicePixelRatio(), c.ratio);
    EXPECT_EQ(strips, whole);
}

INSTANTIATE_TEST_SUITE_P(Placements, StripPaintingTest,
                         testing::Values(StripCase{2, {20.25, 30.5}, 8}, StripCase{2, {133.0, 97.0}, 5},
                                         StripCase{2, {311.7, 218.3}, 3}, StripCase{3, {57.0, 41.0}, 8},
                                         StripCase{1.5, {64.0, 20.0}, 7},
                                         // strips down to a device pixel wide
                                         StripCase{2, {20.25, 30.5}, 1000}));

TEST(StripPainting, AnEmptyRectangleGivesANullImage) {
    StripPainting painting(QRect(5, 5, 0, 10), 2, 4,
                           [](double, double) { return std::vector<StripPainting::Layer>{}; });
    EXPECT_TRUE(painting.Take().isNull());
}

TEST(StripPainting, SubpathsKeepTheirElementsAndAreFoundByTheirReach) {
    QPainterPath path;
    path.addRect(0, 0, 10, 10);
    path.moveTo(100, 0);
    path.cubicTo(110, 0, 110, 10, 100, 10);
    path.closeSubpath();
    const std::vector<QPainterPath> subpaths = SplitSubpaths(path);
    ASSERT_EQ(subpaths.size(), 2u);
    QPainterPath joined;
    for (const QPainterPath& s : subpaths) joined.addPath(s);
    ASSERT_EQ(joined.elementCount(), path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        EXPECT_EQ(joined.elementAt(i).type, path.elementAt(i).type) << i;
        EXPECT_EQ(QPointF(joined.elementAt(i)), QPointF(path.elementAt(i))) << i;
    }

    struct Case {
        double left, right;
        int elements;  // of the subpaths found
    } cases[] = {
        {50, 60, 0},                           // between them
        {13, 20, subpaths[0].elementCount()},  // the square's right edge within reach
        {14.5, 20, 0},                         // beyond it
        {87, 97, subpaths[1].elementCount()},  // the curve's left end within reach
        {5, 200, path.elementCount()},         // both
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubpathsNear(subpaths, c.left, c.right, 4, Qt::WindingFill).elementCount(), c.elements)
            << c.left << ".." << c.right;
}

}  // namespace
}  // namespace t6::controls
