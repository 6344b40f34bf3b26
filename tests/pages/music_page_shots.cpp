// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the music page for looking at the drawing: English and
// Chinese, easy and full mode, at device pixel ratios 1 and 2, with a few
// bands raised and cut, band 4 highlighted and its strip selected; and the
// bypass banner once.
//   QT_QPA_PLATFORM=offscreen music_page_shots <out-dir>
#include <QApplication>
#include <QFontDatabase>
#include <QImage>

#include "pages/page_shots_support.h"
#include "pages/show_page.h"
#include "model/model.h"
#include "pages/MusicDlg.h"
#include "response/curve_sets.h"

namespace {

using namespace t6;

// A believable music equaliser: bass lift, a mid cut, a presence peak, a
// high shelf, and the crossover at work.
void ShapeTheLeftChannel() {
    CKTVEQ& set = TheCurveSets().eqMusicL;
    struct Band {
        int index;
        FilterKind kind;
        int gainCode;
        int qIndex;
    } bands[] = {
        {0, FilterKind::LowShelf, 150, 10}, {3, FilterKind::Peaking, 95, 16},     {6, FilterKind::Peaking, 140, 22},
        {9, FilterKind::Peaking, 110, 30},  {12, FilterKind::HighShelf, 135, 10},
    };
    for (const Band& b : bands) {
        CFilter& s = *set.GetAt(b.index);
        s.SetKind(b.kind);
        s.SetGainCode(b.gainCode);
        s.SetQIndex(b.qIndex);
    }
    set.GetHighPass()->SetXoverSlope(9);
    set.GetHighPass()->SetXoverFreqCode(40);
    set.GetLowPass()->SetXoverSlope(3);
    set.GetLowPass()->SetXoverFreqCode(330);
    TheModel().image.musicLeft.compressor.threshold = 18;
    TheModel().image.musicLeft.noiseGate.threshold = 12;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = test::StartPictures(argc, argv);
    ShapeTheLeftChannel();

    pages::CMusicDlg page;
    test::ShowPage(page);

    const bool saved = test::SaveVariations(page, out, QStringLiteral("music"), [&] {
        page.Strips().OnBandEdited(3);
        page.Graph().Redraw(3);
    });
    if (!saved) return 1;
    // The graph alone at 2x, a quarter of it at full size, for the pixels.
    QImage graph(page.Graph().size() * 2, QImage::Format_ARGB32_Premultiplied);
    graph.setDevicePixelRatio(2);
    page.Graph().render(&graph);
    if (!graph.copy(0, 0, 700, 560).save(out + QStringLiteral("/graph-corner@2x.png"))) return 1;

    // The banner over the curve, as a bypassed equaliser shows it.
    TheModel().image.musicLeft.eqBypass = 1;
    page.UpdateFromImage();
    return test::SavePicture(page, 2, out + QStringLiteral("/music-zh-full-bypass@2x.png")) ? 0 : 1;
}
