// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the program's own window-level artwork: the window icon (128) at
// 1x and 2x, or the same drawing at the icon theme's sizes for the desktop.
//   QT_QPA_PLATFORM=offscreen t6appartwork <repo>/res/app      (by hand, after changing the drawing)
//   QT_QPA_PLATFORM=offscreen t6appartwork --theme DIR NAME    (the build: DIR/<n>x<n>/apps/NAME.png)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kIconSize = 32;  // logical pixels

// The sizes desktops look up in the hicolor theme's apps folders.
constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// A dark rounded tile with a lit response curve and three level bars: the
// unit's look, readable at 16 pixels too.
QImage DrawIcon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(qreal(side) / kIconSize, qreal(side) / kIconSize);

    QLinearGradient tile(0, 0, 0, kIconSize);
    tile.setColorAt(0, QColor(0x34, 0x3a, 0x44));
    tile.setColorAt(1, QColor(0x16, 0x18, 0x1c));
    p.setPen(QPen(QColor(0x4a, 0x52, 0x5e), 1));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0.5, 0.5, kIconSize - 1, kIconSize - 1), 6, 6);

    // Level bars.
    const QColor bar(0x8f, 0xd6, 0xff);
    const double heights[] = {9, 15, 11};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(bar.darker(130 + 20 * i));
        p.drawRoundedRect(QRectF(7 + i * 7, 27 - heights[i], 4, heights[i]), 1, 1);
    }

    // The response curve across the tile.
    QPainterPath curve;
    curve.moveTo(4, 15);
    curve.cubicTo(10, 15, 11, 6, 16, 8);
    curve.cubicTo(21, 10, 22, 16, 28, 12);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x2f, 0x9b, 0xff), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(curve);
    return image;
}

bool SaveThemeIcons(const QString& themeDir, const QString& name) {
    for (const int side : kThemeSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(themeDir).arg(side);
        if (!QDir().mkpath(folder) || !DrawIcon(side).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "t6appartwork: cannot write %s\n", qPrintable(folder));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--theme") {
        return SaveThemeIcons(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: t6appartwork <output dir> | --theme <dir> <icon name>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = DrawIcon(kIconSize).save(dir + QStringLiteral("/128.png"));
    ok = DrawIcon(2 * kIconSize).save(dir + QStringLiteral("/128@2x.png")) && ok;
    return ok ? 0 : 1;
}
