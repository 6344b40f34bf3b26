// What the page picture tools share: the program's fonts, the folder the
// pictures go to, and one picture of a widget at a device pixel ratio.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <cstdio>

namespace t6::test {

// The fonts the program shows with; the folder named on the command line
// (else the current one), created.
inline QString StartPictures(int argc, char** argv) {
    QFont font(QStringLiteral("Arial"), 9);
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("WenQuanYi Micro Hei")});
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    return out;
}

// The widget drawn as a screen of `ratio` shows it, saved as `path`; the
// path is printed, or the failure reported.
inline bool SavePicture(QWidget& widget, int ratio, const QString& path) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    widget.render(&image);
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace t6::test
