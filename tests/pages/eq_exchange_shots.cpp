// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures for the user's page on bringing a correction into the unit: the
// music graph before, the import report, and the graph after, made by the
// program's own page, report dialog and import step. Also prints the report.
//   QT_QPA_PLATFORM=offscreen eq_exchange_shots <out-dir>
#include <QApplication>
#include <QDialog>
#include <QImage>

#include <cstdio>

#include "pages/page_shots_support.h"
#include "exchange/eq_import.h"
#include "exchange/eq_text.h"
#include "model/model.h"
#include "pages/EqExchange.h"
#include "pages/MusicDlg.h"
#include "response/curve_sets.h"

namespace {

using namespace t6;

// A headphone correction as the correction tools publish it.
constexpr const char* kCorrection =
    "Preamp: -6.8 dB\n"
    "Filter 1: ON LSC Fc 105 Hz Gain 6.2 dB Q 0.70\n"
    "Filter 2: ON PK Fc 48 Hz Gain -2.1 dB Q 0.95\n"
    "Filter 3: ON PK Fc 180 Hz Gain -3.4 dB Q 0.82\n"
    "Filter 4: ON PK Fc 1180 Hz Gain 1.9 dB Q 1.64\n"
    "Filter 5: ON PK Fc 2740 Hz Gain -4.6 dB Q 3.05\n"
    "Filter 6: ON PK Fc 4120 Hz Gain 3.3 dB Q 4.12\n"
    "Filter 7: ON PK Fc 6250 Hz Gain -5.2 dB Q 5.80\n"
    "Filter 8: ON PK Fc 8810 Hz Gain 2.4 dB Q 2.21\n"
    "Filter 9: ON HSC Fc 10000 Hz Gain -3.1 dB Q 0.70\n"
    "Filter 10: ON PK Fc 15200 Hz Gain -1.8 dB Q 1.10\n";

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = test::StartPictures(argc, argv);
    pages::CMusicDlg page;
    page.resize(1125, 532);
    page.UpdateTexts();
    page.UpdateEnables();
    page.UpdateFromImage();
    page.show();
    if (!test::SavePicture(page.Graph(), 1, out + QStringLiteral("/eq-exchange-before.png"))) return 1;

    exchange::ParseOptions options;
    options.channelNames = {"L"};
    const exchange::ParsedText text = exchange::ParseEqText(kCorrection, options);
    const exchange::ImportPlan plan = exchange::PlanImport(text, *exchange::ReadEqualiser(TheModel().image, kEqMusicL));
    const std::string report = exchange::FormatReport(plan, "musicL");
    std::fputs(report.c_str(), stdout);
    auto dialog = pages::CreateReportDialog(nullptr, QStringLiteral("Import EQ"), QString::fromStdString(report), true);
    dialog->show();
    QApplication::processEvents();
    if (!test::SavePicture(*dialog, 1, out + QStringLiteral("/eq-exchange-report.png"))) return 1;

    pages::ApplyEqImport(kEqMusicL, plan.after);
    page.UpdateFromImage();
    page.Graph().Redraw(-1, true);
    if (!test::SavePicture(page.Graph(), 1, out + QStringLiteral("/eq-exchange-after.png"))) return 1;
    if (!test::SavePicture(page, 1, out + QStringLiteral("/eq-exchange-page.png"))) return 1;
    return 0;
}
