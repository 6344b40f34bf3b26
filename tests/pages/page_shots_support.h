// SPDX-License-Identifier: GPL-3.0-or-later
// What the page picture tools share: the program's fonts and model, the
// folder the pictures go to, and one picture of a widget at a device pixel
// ratio.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <functional>

#include "model/model.h"
#include "pages/PageDlg.h"
#include "response/curve_sets.h"

namespace t6::test {

// The fonts the program shows with, the model at its defaults with the
// curve sets bound; the folder named on the command line (else the current
// one), created.
inline QString StartPictures(int argc, char** argv) {
    InstallCurveSets();
    LoadDefaults();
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

// The page in English and Chinese, easy and full mode, at ratios 1 and 2,
// as <out>/<name>-<en|zh>-<easy|full>@<ratio>x.png. `prepare` runs after the
// page took the language and the mode, before its pictures (a highlight).
inline bool SaveVariations(pages::CPageDlg& page, const QString& out, const QString& name,
                           const std::function<void()>& prepare) {
    for (bool chinese : {false, true}) {
        for (int mode : {0, 1}) {
            TheModel().uiChinese = chinese;
            TheModel().fullMode = mode;
            page.UpdateTexts();
            page.UpdateEnables();
            prepare();
            for (int ratio : {1, 2}) {
                const QString path = QStringLiteral("%1/%2-%3-%4@%5x.png")
                                         .arg(out, name, chinese ? QStringLiteral("zh") : QStringLiteral("en"),
                                              mode ? QStringLiteral("full") : QStringLiteral("easy"))
                                         .arg(ratio);
                if (!SavePicture(page, ratio, path)) return false;
            }
        }
    }
    return true;
}

}  // namespace t6::test
