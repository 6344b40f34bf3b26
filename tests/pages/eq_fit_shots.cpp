// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of the README's fit section: the fit dialog after fitting the
// music equaliser to a synthetic speaker (bench/fit/synthetic_speakers.h),
// made by the program's own dialog; and the music graph afterwards.
//   QT_QPA_PLATFORM=offscreen eq_fit_shots <repo>/docs
#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTest>

#include <fstream>

#include "bench/fit/synthetic_speakers.h"
#include "pages/page_shots_support.h"
#include "exchange/equaliser.h"
#include "pages/EqExchange.h"
#include "pages/EqFitDlg.h"
#include "pages/MusicDlg.h"

int main(int argc, char** argv) {
    using namespace t6;
    QApplication app(argc, argv);
    const QString out = test::StartPictures(argc, argv);
    const QString measurement = QDir::temp().filePath(QStringLiteral("speaker-03.txt"));
    std::ofstream(measurement.toStdString()) << bench::ExportText(bench::MakeSpeaker(3));

    pages::CEqFitDlg dialog(nullptr, *exchange::ReadEqualiser(TheModel().image, kEqMusicL), QStringLiteral("musicL"));
    dialog.resize(780, 780);
    dialog.show();
    dialog.MeasurementEdit().setText(measurement);
    // Above the speaker's roll-off, which a correction should not fill.
    dialog.LowBox().setValue(45);
    bool ended = false;
    QObject::connect(&dialog, &pages::CEqFitDlg::fitEnded, [&] { ended = true; });
    dialog.FitButton().click();
    if (!QTest::qWaitFor([&] { return ended; }, 60000) || !dialog.Result()) return 1;
    QFile::remove(measurement);
    QApplication::processEvents();
    if (!test::SavePicture(dialog, 1, out + QStringLiteral("/eq-fit-dialog.png"))) return 1;

    pages::CMusicDlg page;
    page.resize(1125, 532);
    pages::ApplyEqImport(kEqMusicL, dialog.Result()->after);
    page.UpdateTexts();
    page.UpdateEnables();
    page.UpdateFromImage();
    page.show();
    return test::SavePicture(page.Graph(), 1, out + QStringLiteral("/eq-fit-after.png")) ? 0 : 1;
}
