// SPDX-License-Identifier: GPL-3.0-or-later
// Prints one digest per frame of the EQ graph over the states a speed change
// of its painting must leave alone: device pixel ratios 1, 1.5 and 2, a run of
// sizes as a window resize makes them, the "EQ BYPASS" banner on and off,
// nothing, a band and a crossover highlighted. Run it before and after such a
// change and compare the outputs:
//   frame_digests > before.txt ... frame_digests > after.txt; diff before.txt after.txt
#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "controls/CFStatic.h"
#include "model/model.h"
#include "response/curve_sets.h"
#include "shaped_music.h"

namespace t6 {
namespace {

QByteArray Digest(const QImage& frame) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < frame.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(frame.constScanLine(y)), frame.width() * 4));
    return hash.result().toHex().left(16);
}

int Run() {
    InstallCurveSets();
    LoadDefaults();
    ShapeMusicLeft();
    controls::CFStatic graph;
    graph.SetupSets(0);
    // Each size after the first is one step of a resize from the one before.
    std::vector<QSize> sizes;
    for (int step = 0; step < 24; ++step) sizes.emplace_back(560 + 7 * step, 240 + 3 * step + step % 2);
    sizes.emplace_back(645, 282);
    sizes.emplace_back(651, 285);
    sizes.emplace_back(1400, 700);
    int frames = 0;
    for (const qreal ratio : {1.0, 1.5, 2.0})
        for (const int bypassed : {0, 1})
            for (const QSize& size : sizes)
                for (const int highlighted : {-1, 5, 16}) {
                    TheModel().image.musicLeft.eqBypass = std::uint8_t(bypassed);
                    graph.resize(size);
                    graph.Init();
                    graph.SetupSets(0);
                    graph.SelectSet(0);
                    graph.Redraw(highlighted);
                    QImage frame(size * ratio, QImage::Format_ARGB32_Premultiplied);
                    frame.setDevicePixelRatio(ratio);
                    QPainter p(&frame);
                    graph.Paint(p);
                    p.end();
                    std::printf("ratio %.1f %4dx%-4d banner %d highlighted %2d %s\n", ratio, size.width(),
                                size.height(), bypassed, highlighted, Digest(frame).constData());
                    ++frames;
                }
    std::fprintf(stderr, "%d frames\n", frames);
    return 0;
}

}  // namespace
}  // namespace t6

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return t6::Run();
}
