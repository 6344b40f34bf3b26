// Pictures of the output page for looking at the drawing: every tab (pairs
// and singles), Auto and a set, easy and full mode, English and Chinese, at
// device pixel ratios 1 and 2. Not the whole product of these: each picture
// varies a few of them, so that every one is seen.
//   QT_QPA_PLATFORM=offscreen output_page_shots <out-dir>
#include <QApplication>

#include "eqgraph/page_shots_support.h"
#include "eqgraph/show_page.h"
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
        {kMainL, 0, FilterKind::LowShelf, 140, 10}, {kMainL, 4, FilterKind::Peaking, 100, 18},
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

struct Shot {
    int tab;
    int outputMode;
    int fullMode;
    bool chinese;
    int ratio;
    const char* name;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = test::StartPictures(argc, argv);

    InstallCurveSets();
    LoadDefaults();
    FitTheRoom();

    pages::CMainDlg page;
    test::ShowPage(page);

    const Shot shots[] = {
        {kTabMain, kOutputSing, 1, false, 1, "main-sing-en-full"},
        {kTabCenter, kOutputSing, 1, false, 1, "center-sing-en-full"},
        {kTabSub, kOutputSing, 0, false, 1, "sub-sing-en-easy"},
        {kTabRear, kOutputDecode, 1, false, 1, "rear-decode-en-full"},
        {kTabSurround, kOutputDisco, 0, false, 2, "surround-disco-en-easy"},
        {kTabMain, kOutputAuto, 1, false, 1, "main-auto-en-full"},
        {kTabSub, kOutputAuto, 0, true, 2, "sub-auto-zh-easy"},
        {kTabMain, kOutputSing, 1, true, 2, "main-sing-zh-full"},
        {kTabCenter, kOutputDecode, 0, true, 1, "center-decode-zh-easy"},
        {kTabRear, kOutputSing, 0, true, 1, "rear-sing-zh-easy"},
    };
    for (const Shot& shot : shots) {
        TheModel().view.currentPage = shot.tab;
        TheModel().image.outputMode = std::uint8_t(shot.outputMode);
        TheModel().uiChinese = shot.chinese;
        TheModel().fullMode = shot.fullMode;
        page.ShowOutputTab();
        page.UpdateTexts();
        page.UpdateFromImage();
        page.UpdateEnables();
        page.Strips().OnGraphItem(4);
        page.Graph().Redraw(4);
        const QString name = QStringLiteral("%1/outputs-%2@%3x.png").arg(out, QString::fromLatin1(shot.name)).arg(shot.ratio);
        if (!test::SavePicture(page, shot.ratio, name)) return 1;
    }
    return 0;
}
