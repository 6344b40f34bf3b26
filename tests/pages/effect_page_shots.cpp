// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the effect page for looking at the drawing: echo A, echo B and
// the reverb, English and Chinese, easy and full mode, at device pixel
// ratios 1 and 2, with the equalisers shaped and one strip selected.
//   QT_QPA_PLATFORM=offscreen effect_page_shots <out-dir>
#include <QApplication>

#include "pages/page_shots_support.h"
#include "pages/show_page.h"
#include "model/model.h"
#include "pages/Effect_Dlg.h"
#include "response/curve_sets.h"

namespace {

using namespace t6;

// Believable effect settings: a darker echo A, a thin echo B, a warm
// reverb, with the crossovers at work.
void ShapeTheEffects() {
    struct Band {
        int index;
        FilterKind kind;
        int gainCode;
        int qIndex;
    };
    auto shape = [](CKTVEQ& set, std::initializer_list<Band> bands, int highPass, int lowPass) {
        for (const Band& b : bands) {
            CFilter& s = *set.GetAt(b.index);
            s.SetKind(b.kind);
            s.SetGainCode(b.gainCode);
            s.SetQIndex(b.qIndex);
        }
        set.GetHighPass()->SetXoverSlope(4);
        set.GetHighPass()->SetXoverFreqCode(highPass);
        set.GetLowPass()->SetXoverSlope(7);
        set.GetLowPass()->SetXoverFreqCode(lowPass);
    };
    CurveSets& sets = TheCurveSets();
    shape(sets.eqEchoA, {{0, FilterKind::LowShelf, 100, 10}, {3, FilterKind::Peaking, 140, 20}}, 90, 300);
    shape(sets.eqEchoB, {{2, FilterKind::Peaking, 90, 30}, {6, FilterKind::HighShelf, 135, 10}}, 130, 320);
    shape(sets.eqReverb, {{1, FilterKind::Peaking, 150, 14}, {5, FilterKind::Peaking, 100, 25}}, 60, 280);
    ParamImage& image = TheModel().image;
    image.echoA.volume = 72;
    image.echoA.delay.set(4200);
    image.echoA.repeat = 55;
    image.echoB.volume = 40;
    image.echoB.directMute = 1;
    image.echoB.delay.set(2600);
    image.reverb.volume = 65;
    image.reverb.reverbTime.set(9000);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = test::StartPictures(argc, argv);
    ShapeTheEffects();

    pages::CEffect_Dlg page;
    test::ShowPage(page);

    const struct {
        int selector;
        const char* name;
    } effects[] = {{0, "echo-a"}, {1, "echo-b"}, {2, "reverb"}};
    for (const auto& effect : effects) {
        page.Selectors().Button(effect.selector)->click();
        const bool saved = test::SaveVariations(page, out, QStringLiteral("effect-") + QString::fromLatin1(effect.name),
                                                [&] { page.Graph().Redraw(3); });
        if (!saved) return 1;
    }
    return 0;
}
