// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the output page for looking at the drawing: every tab (pairs
// and singles) in a set and in Auto, each in English and Chinese, easy and
// full mode, at device pixel ratios 1 and 2.
//   QT_QPA_PLATFORM=offscreen output_page_shots <out-dir>
#include <QApplication>

#include "pages/page_shots_support.h"
#include "pages/show_page.h"
#include "model/model.h"
#include "pages/MainDlg.h"
#include "response/curve_sets.h"

namespace {

using namespace t6;

// A room fitted: the Sing set with a subwoofer crossover, raised mains,
// delayed rears; the Decode set differs so that a mode change shows.
void FitTheRoom() {
    for (int s = 0; s < kOutputSetCount; ++s) {
        OutputSet& set = TheModel().image.outputSets[std::size_t(s)];
        for (int c = 0; c < kOutputChannelCount; ++c) {
            OutputChannel& ch = set.channels[std::size_t(c)];
            for (int m = 0; m < kMixSourceCount; ++m) ch.mix[std::size_t(m)].level = std::uint8_t(60 + 20 * m + 10 * s);
            ch.mix[kMixReverb].mute = c == kSub ? 1 : 0;
            ch.limiter = {std::uint8_t(18 + s), 4, 2, 9};
            ch.delay.set(std::uint16_t(c >= kRearL ? 120 + 35 * c + 200 * s : 0));
        }
        set.channels[kSub].highPass.slope = 0;
        set.channels[kSub].lowPass.slope = 9;
        set.channels[kSub].lowPass.freqCode.set(std::uint16_t(110 + 20 * s));
        set.channels[kRearR].mute = 1;
    }
    CommitImage(false);
    struct Band {
        int channel, index;
        FilterKind kind;
        int gainCode, qIndex;
    } bands[] = {
        {kMainL, 0, FilterKind::LowShelf, 140, 10},  {kMainL, 4, FilterKind::Peaking, 100, 18},
        {kMainL, 8, FilterKind::HighShelf, 130, 10}, {kMainR, 2, FilterKind::Peaking, 150, 25},
        {kCenter, 5, FilterKind::Peaking, 145, 20},  {kSub, 1, FilterKind::Peaking, 160, 12},
        {kRearL, 7, FilterKind::Peaking, 95, 30},    {kSurroundL, 3, FilterKind::LowShelf, 110, 10},
    };
    for (int s = 0; s < kOutputSetCount; ++s)
        for (const Band& b : bands) {
            CFilter& f = *TheCurveSets().eqOut[std::size_t(s)][std::size_t(b.channel)].GetAt(b.index);
            f.SetKind(b.kind);
            f.SetGainCode(b.gainCode - 10 * s);
            f.SetQIndex(b.qIndex);
        }
    CKTVEQ& mainL = TheCurveSets().eqOut[0][kMainL];
    mainL.GetHighPass()->SetXoverSlope(4);
    mainL.GetHighPass()->SetXoverFreqCode(60);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = test::StartPictures(argc, argv);
    FitTheRoom();

    pages::CMainDlg page;
    test::ShowPage(page);

    // Every tab in the Sing set, in Auto and, for a pair and a single tab,
    // in the Decode set.
    const struct {
        int tab;
        int outputMode;
        const char* name;
    } shots[] = {
        {kTabMain, kOutputSing, "main-sing"},
        {kTabMain, kOutputAuto, "main-auto"},
        {kTabCenter, kOutputSing, "center-sing"},
        {kTabCenter, kOutputAuto, "center-auto"},
        {kTabCenter, kOutputDecode, "center-decode"},
        {kTabSub, kOutputSing, "sub-sing"},
        {kTabSub, kOutputAuto, "sub-auto"},
        {kTabRear, kOutputSing, "rear-sing"},
        {kTabRear, kOutputAuto, "rear-auto"},
        {kTabRear, kOutputDecode, "rear-decode"},
        {kTabSurround, kOutputDisco, "surround-disco"},
        {kTabSurround, kOutputAuto, "surround-auto"},
    };
    for (const auto& shot : shots) {
        const auto prepare = [&] {
            TheModel().view.currentPage = shot.tab;
            TheModel().image.outputMode = std::uint8_t(shot.outputMode);
            page.ShowOutputTab();
            page.UpdateFromImage();
            page.UpdateEnables();
            page.Strips().OnGraphItem(4);
            page.Graph().Redraw(4);
        };
        if (!test::SaveVariations(page, out, QStringLiteral("outputs-%1").arg(QString::fromLatin1(shot.name)), prepare))
            return 1;
    }
    return 0;
}
