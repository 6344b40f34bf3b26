// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the microphone and dynamic EQ pages for looking at the
// drawing: English and Chinese, easy and full mode, at device pixel ratios
// 1 and 2, with a few bands set and one highlighted.
//   QT_QPA_PLATFORM=offscreen mic_deq_page_shots <out-dir>
#include <QApplication>

#include <functional>
#include <initializer_list>

#include "pages/page_shots_support.h"
#include "pages/show_page.h"
#include "model/codes.h"
#include "model/model.h"
#include "pages/DEQ_Dlg.h"
#include "pages/Mic_Dlg.h"
#include "response/curve_sets.h"

namespace {

using namespace t6;

struct Band {
    int index;
    FilterKind kind;
    int gainCode;
    int qIndex;
};

void Shape(CKTVEQ& set, std::initializer_list<Band> bands) {
    for (const Band& b : bands) {
        CFilter& s = *set.GetAt(b.index);
        s.SetKind(b.kind);
        s.SetGainCode(b.gainCode);
        s.SetQIndex(b.qIndex);
    }
}

// A vocal microphone: low cut, a warmth bump, a nasal dip, presence, air.
void ShapeTheMicrophone() {
    CKTVEQ& set = TheCurveSets().eqMicL;
    Shape(set, {{2, FilterKind::Peaking, 138, 18},
                {7, FilterKind::Peaking, 100, 24},
                {13, FilterKind::Peaking, 145, 20},
                {18, FilterKind::HighShelf, 132, 10}});
    set.GetHighPass()->SetXoverSlope(4);
    set.GetHighPass()->SetXoverFreqCode(70);
    set.GetLowPass()->SetXoverSlope(2);
    set.GetLowPass()->SetXoverFreqCode(340);
    MicChannel& mic = TheModel().image.micLeft;
    mic.level = 26;
    mic.feedback = 2;
    mic.noiseGate.threshold = 14;
    mic.compressor.threshold = 20;
    mic.bassExciter.freqCode.set(std::uint16_t(NearestEqFreqCode(120.0)));
    mic.trebleExciter.freqCode.set(std::uint16_t(NearestEqFreqCode(6000.0)));
    mic.bassExciter.amount = 3;
    mic.trebleExciter.amount = 2;
}

// A bass tamer, a mid scoop and a de-esser.
void ShapeTheDynamicEq() {
    Shape(TheCurveSets().deqMusicL,
          {{0, FilterKind::LowShelf, 150, 10}, {1, FilterKind::Peaking, 90, 20}, {2, FilterKind::Peaking, 80, 40}});
    for (DynEqBand& band : TheModel().image.musicLeft.dynBands) {
        band.threshold = 40;
        band.ratio = 12;
    }
}

// The page in every variation, reloaded and highlighted before each.
bool Shoot(pages::CPageDlg& page, const char* name, const std::function<void()>& highlight, const QString& out) {
    test::ShowPage(page);
    const bool saved = test::SaveVariations(page, out, QString::fromLatin1(name), [&] {
        page.UpdateFromImage();
        highlight();
    });
    page.hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = test::StartPictures(argc, argv);
    ShapeTheMicrophone();
    ShapeTheDynamicEq();

    pages::CMic_Dlg mic;
    pages::CDEQ_Dlg deq;
    const bool ok = Shoot(
                        mic, "mic",
                        [&] {
                            mic.Strips().OnBandEdited(7);
                            mic.Graph().Redraw(7);
                        },
                        out) &&
                    Shoot(
                        deq, "deq", [&] { deq.Graph().Redraw(1); }, out);
    return ok ? 0 : 1;
}
