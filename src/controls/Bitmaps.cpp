// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Bitmaps.h"

#include <QHash>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <utility>

// The resources live in a static library; register them before first use.
static void InitControlsResources() { Q_INIT_RESOURCE(controls); }

namespace t6::controls {

namespace {

// 1x artwork serves ratios up to 1; above that the 2x artwork (scaled by the
// painter for ratios other than 2) stays sharper than an upscaled 1x.
int ArtworkScale(qreal devicePixelRatio) { return devicePixelRatio > 1.0 ? 2 : 1; }

// Corner size kept unscaled when a button face is stretched.
constexpr int kSliceCorner = 6;

}  // namespace

QImage LoadBitmap(int id, qreal devicePixelRatio) {
    static const bool registered = (InitControlsResources(), true);
    (void)registered;
    static QHash<std::pair<int, int>, QImage> loaded;
    const int scale = ArtworkScale(devicePixelRatio);
    const auto key = std::make_pair(id, scale);
    if (auto it = loaded.constFind(key); it != loaded.constEnd()) return *it;

    const QString path =
        scale == 2 ? QStringLiteral(":/controls/%1@2x.png").arg(id) : QStringLiteral(":/controls/%1.png").arg(id);
    QImage image(path);
    if (!image.isNull()) {
        // Converted in place: a copy would hold the main background twice
        // during the first paint (2.9 MB at 1x, 11 MB at 2x).
        image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
    }
    loaded.insert(key, image);
    return image;
}

QImage KeyedImage(const QImage& image, const QColor& key, QPoint keyPixel) {
    if (image.isNull()) return image;
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal scale = image.devicePixelRatio();
    const QPoint at(qRound(keyPixel.x() * scale), qRound(keyPixel.y() * scale));
    // Taken from the image, the key is compared with alpha; given as a colour
    // it names an opaque colour.
    QRgb keyRgb = key.rgb();
    if (!key.isValid())
        keyRgb =
            keyed.valid(at) ? reinterpret_cast<const QRgb*>(keyed.constScanLine(at.y()))[at.x()] : qRgba(0, 0, 0, 0);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if (line[x] == keyRgb) line[x] = qRgba(0, 0, 0, 0);
    }
    return keyed;
}

QPixmap StretchedBitmap(int id, QSize size, qreal devicePixelRatio) {
    const QString key =
        QStringLiteral("t6bmp/%1/%2x%3/%4").arg(id).arg(size.width()).arg(size.height()).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    const QImage source = LoadBitmap(id, devicePixelRatio);
    if (source.isNull() || size.isEmpty()) return {};

    QPixmap target(size * devicePixelRatio);
    target.setDevicePixelRatio(devicePixelRatio);
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const int scale = static_cast<int>(source.devicePixelRatio());
        const QSize logical = source.size() / scale;
        const int c =
            std::min({kSliceCorner, logical.width() / 3, logical.height() / 3, size.width() / 2, size.height() / 2});
        // Logical x/y edges of the three columns and rows, in the source and the target.
        const int sx[4] = {0, c, logical.width() - c, logical.width()};
        const int sy[4] = {0, c, logical.height() - c, logical.height()};
        const int tx[4] = {0, c, size.width() - c, size.width()};
        const int ty[4] = {0, c, size.height() - c, size.height()};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const QRect from(sx[col] * scale, sy[row] * scale, (sx[col + 1] - sx[col]) * scale,
                                 (sy[row + 1] - sy[row]) * scale);
                const QRectF to(tx[col], ty[row], tx[col + 1] - tx[col], ty[row + 1] - ty[row]);
                if (!from.isEmpty() && !to.isEmpty()) p.drawImage(to, source, from);
            }
        }
    }
    QPixmapCache::insert(key, target);
    return target;
}

}  // namespace t6::controls
