// Pictures of the channel pages for looking at the drawing: the music,
// microphone and dynamic EQ pages in English and Chinese, easy and full
// mode, at device pixel ratios 1 and 2, with a few bands set and one
// highlighted; and the music graph's corner and its bypass banner.
//   QT_QPA_PLATFORM=offscreen page_shots <out-dir>
#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <functional>

#include "model/codes.h"
#include "model/model.h"
#include "pages/DEQ_Dlg.h"
#include "pages/Mic_Dlg.h"
#include "pages/MusicDlg.h"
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

// A believable music equaliser: bass lift, a mid cut, a presence peak, a
// high shelf, and the crossover at work.
void ShapeTheMusic() {
    CKTVEQ& set = TheCurveSets().eqMusicL;
    Shape(set, {{0, FilterKind::LowShelf, 150, 10},
                {3, FilterKind::Peaking, 95, 16},
                {6, FilterKind::Peaking, 140, 22},
                {9, FilterKind::Peaking, 110, 30},
                {12, FilterKind::HighShelf, 135, 10}});
    set.GetHighPass()->SetXoverSlope(9);
    set.GetHighPass()->SetXoverFreqCode(40);
    set.GetLowPass()->SetXoverSlope(3);
    set.GetLowPass()->SetXoverFreqCode(330);
    TheModel().image.musicLeft.compressor.threshold = 18;
    TheModel().image.musicLeft.noiseGate.threshold = 12;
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
    Shape(TheCurveSets().deqMusicL, {{0, FilterKind::LowShelf, 150, 10},
                                      {1, FilterKind::Peaking, 90, 20},
                                      {2, FilterKind::Peaking, 80, 40}});
    for (DynEqBand& band : TheModel().image.musicLeft.dynBands) {
        band.threshold = 40;
        band.ratio = 12;
    }
}

bool Save(const QImage& image, const QString& file) {
    if (!image.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

QImage Picture(QWidget& widget, int ratio) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    widget.render(&image);
    return image;
}

// The music graph alone at 2x, a quarter of it at full size, for the
// pixels; and the banner over the curve, as a bypassed equaliser shows it.
bool ShootTheMusicGraph(pages::CMusicDlg& page, const QString& out) {
    page.show();
    if (!Save(Picture(page.Graph(), 2).copy(0, 0, 700, 560), out + QStringLiteral("/graph-corner@2x.png"))) return false;
    TheModel().image.musicLeft.eqBypass = 1;
    page.UpdateFromImage();
    const bool saved = Save(Picture(page, 2), out + QStringLiteral("/music-zh-full-bypass@2x.png"));
    TheModel().image.musicLeft.eqBypass = 0;
    page.hide();
    return saved;
}

bool Shoot(pages::CPageDlg& page, const char* name, const std::function<void()>& highlight, const QString& out) {
    page.resize(1125, 532);
    page.show();
    for (bool chinese : {false, true}) {
        for (int mode : {0, 1}) {
            TheModel().uiChinese = chinese;
            TheModel().fullMode = mode;
            page.UpdateTexts();
            page.UpdateEnables();
            page.UpdateFromImage();
            highlight();
            for (int ratio : {1, 2}) {
                const QString file = QStringLiteral("%1/%2-%3-%4@%5x.png")
                                         .arg(out, QString::fromLatin1(name),
                                              chinese ? QStringLiteral("zh") : QStringLiteral("en"),
                                              mode ? QStringLiteral("full") : QStringLiteral("easy"))
                                         .arg(ratio);
                if (!Save(Picture(page, ratio), file)) return false;
            }
        }
    }
    page.hide();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Arial"), 9);
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("WenQuanYi Micro Hei")});
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    InstallCurveSets();
    LoadDefaults();
    ShapeTheMusic();
    ShapeTheMicrophone();
    ShapeTheDynamicEq();

    pages::CMusicDlg music;
    pages::CMic_Dlg mic;
    pages::CDEQ_Dlg deq;
    const bool ok = Shoot(music, "music", [&] {
        music.Strips().OnBandEdited(3);
        music.Graph().Redraw(3);
    }, out) && ShootTheMusicGraph(music, out) && Shoot(mic, "mic", [&] {
        mic.Strips().OnBandEdited(7);
        mic.Graph().Redraw(7);
    }, out) && Shoot(deq, "deq", [&] { deq.Graph().Redraw(1); }, out);
    return ok ? 0 : 1;
}
