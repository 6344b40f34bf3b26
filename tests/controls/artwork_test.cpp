// SPDX-License-Identifier: GPL-3.0-or-later
// The artwork: every bitmap the pages name exists at both resolutions with
// one logical size, and colour keys make exactly the key colour transparent.
#include <gtest/gtest.h>

#include "controls/Bitmaps.h"

namespace t6::controls {
namespace {

TEST(ArtworkTest, EveryBitmapHasOneLogicalSizeAtBothResolutions) {
    // Sizes are in logical pixels; the image for ratio 2 has twice as many each way, so 14 by 22
    // becomes 28 by 44.
    const struct {
        int id;
        QSize size;
    } bitmaps[] = {
        {kBmpMasterThumb, {14, 22}},
        {kBmpMasterChannel, {180, 22}},
        {kBmpMasterChannelActive, {180, 22}},
        {kBmpGainThumb, {16, 12}},
        {kBmpGainChannel, {36, 104}},
        {kBmpSystemThumb, {12, 20}},
        {kBmpSystemChannel, {160, 20}},
        {kBmpSystemChannelActive, {160, 20}},
        {kBmpButton, {64, 24}},
        {kBmpButtonDown, {64, 24}},
        {kBmpSelector, {72, 24}},
        {kBmpSelectorDown, {72, 24}},
        {kBmpPageMute, {30, 22}},
        {kBmpPageMuteOn, {30, 22}},
        {kBmpMasterMute, {30, 22}},
        {kBmpMasterMuteOn, {30, 22}},
        {kBmpFace, {96, 26}},
        {kBmpMainBackground, {1139, 628}},
    };
    for (const auto& b : bitmaps) {
        const QImage one = LoadBitmap(b.id, 1.0);
        const QImage two = LoadBitmap(b.id, 2.0);
        // Stops at a missing bitmap, since every size check after it would fail as well and hide
        // the cause.
        ASSERT_FALSE(one.isNull()) << b.id;
        ASSERT_FALSE(two.isNull()) << b.id;
        EXPECT_EQ(one.size(), b.size) << b.id;
        EXPECT_EQ(two.size(), b.size * 2) << b.id;
        EXPECT_EQ(two.devicePixelRatio(), 2.0) << b.id;
        EXPECT_EQ(LoadBitmap(b.id, 1.5).devicePixelRatio(), 2.0) << "fractional ratios take the sharper image";
    }
    // An id without a bitmap gives a null image, which callers can test for.
    EXPECT_TRUE(LoadBitmap(4242, 1.0).isNull());
}

TEST(ArtworkTest, StretchedFacesAreCachedPerSizeAndRatio) {
    // The size asked for is logical: 100 by 30 at ratio 2 makes 200 by 60 pixels.
    const QPixmap a = StretchedBitmap(kBmpButton, QSize(100, 30), 2.0);
    EXPECT_EQ(a.size(), QSize(200, 60));
    EXPECT_EQ(a.devicePixelRatio(), 2.0);
    // Equal cache keys mean the same pixmap came back instead of a newly stretched one. The ratio
    // has to be part of the lookup, or a screen at ratio 1 would get the pixmap made for ratio 2.
    EXPECT_EQ(StretchedBitmap(kBmpButton, QSize(100, 30), 2.0).cacheKey(), a.cacheKey());
    EXPECT_NE(StretchedBitmap(kBmpButton, QSize(100, 30), 1.0).cacheKey(), a.cacheKey());
    EXPECT_TRUE(StretchedBitmap(0, QSize(100, 30), 1.0).isNull());
}

TEST(ColourKeyTest, TheKeyColourBecomesTransparent) {
    QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(1, 0, Qt::magenta);
    image.setPixelColor(3, 1, Qt::magenta);
    image.setPixelColor(2, 1, QColor(254, 0, 255));  // near the key is not the key

    // QPoint() is (0, 0), yet that pixel stays opaque: a valid colour is the key and the point is
    // not used.
    const QImage byColour = KeyedImage(image, Qt::magenta, QPoint());
    EXPECT_EQ(qAlpha(byColour.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(byColour.pixel(3, 1)), 0);
    EXPECT_EQ(qAlpha(byColour.pixel(2, 1)), 255);
    EXPECT_EQ(qAlpha(byColour.pixel(0, 0)), 255);

    // An invalid QColor hands the choice to the point, so the fill colour goes and the magenta
    // pixel stays.
    const QImage byPixel = KeyedImage(image, QColor(), QPoint(0, 0));  // the key is the corner's colour
    EXPECT_EQ(qAlpha(byPixel.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(byPixel.pixel(2, 0)), 0);
    EXPECT_EQ(qAlpha(byPixel.pixel(1, 0)), 255);
}

TEST(ColourKeyTest, KeyPixelsAreLogicalOnHighResolutionImages) {
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    image.setPixelColor(2, 2, Qt::green);  // logical (1, 1) at 2x
    image.setDevicePixelRatio(2.0);
    // Logical (1, 1) times 2 is pixel (2, 2), the green one. Taken as a plain pixel position it
    // would pick black and clear the background instead.
    const QImage keyed = KeyedImage(image, QColor(), QPoint(1, 1));
    EXPECT_EQ(qAlpha(keyed.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 255);
    EXPECT_EQ(keyed.devicePixelRatio(), 2.0);
}

}  // namespace
}  // namespace t6::controls
