// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the window on its system page for looking at the drawing:
// connected to the virtual unit with the meters moving, and off line; English
// and Chinese, easy and full mode, at device pixel ratios 1 and 2.
//   QT_QPA_PLATFORM=offscreen system_page_shots <out-dir>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

#include "app/Nodra.h"
#include "app/NodraDlg.h"
#include "pages/page_shots_support.h"
#include "link/discovery.h"
#include "model/model.h"
#include "sim/virtual_unit.h"

namespace {

using namespace t6;

// The condition is tested before the clock, so one that already holds returns at once and a
// timeout is reported only after a failed test. Events are handled in slices of up to 20 ms,
// because the window can change state only while they run.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Keeps handling events while it waits, so timers and repaints go on. A plain sleep would leave
// the meters as they were.
void Pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setFont(app::WindowFont());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    app::PrepareModel();
    sim::VirtualUnitOptions unitOptions;
    // The factory state is built from the model's image and system record, so PrepareModel() has
    // to come first.
    unitOptions.state = sim::FactoryState(TheModel().image, TheModel().system);
    unitOptions.state.system.maxVolume = {60, 72, 84};
    unitOptions.state.system.inputSelect = 5;
    // The unit is started before the window is made, because the window's only candidate port is
    // the unit's slave path.
    sim::VirtualUnit unit(std::move(unitOptions));
    if (const auto error = unit.Start()) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    app::CNodraDlg::Options options;
    std::vector<CandidateSource> sources;
    sources.push_back(SerialCandidateSource({unit.SlavePath()}, false));
    options.sources = std::move(sources);
    options.screenSize = {1920, 1080};  // the designed size, without scroll bars
    // The callback answers every box at once, as nobody is there to press a button.
    options.boxes = [](const app::BoxRequest&) { return BoxAnswer::Ok; };
    auto window = std::make_unique<app::CNodraDlg>(std::move(options));
    window->show();
    // Both conditions are needed: a link that is online may still have the progress dialog over
    // the page.
    if (!WaitFor(
            [&] {
                return window->Phase() == app::LinkPhase::Online &&
                       window->progressDialog().CurrentFace() == app::CShow_Dlg::Face::Hidden;
            },
            20000)) {
        std::fprintf(stderr, "the window did not come online\n");
        return 1;
    }

    // The online round comes first, since the toggle in the second round ends the link for good.
    // Two states, two languages, two modes and two ratios give 16 pictures.
    for (bool online : {true, false}) {
        if (!online) window->connection().ConnectToggle();
        for (bool chinese : {false, true}) {
            for (int mode : {0, 1}) {
                // SwitchLanguage() turns the language over rather than setting one, so it is
                // called only when the current one differs.
                if (TheModel().uiChinese != chinese) window->SwitchLanguage();
                window->ModeList().setCurrentIndex(mode);
                window->SetMode(mode);
                // A few polls, so that the meters show the unit's levels.
                if (online) Pause(400);
                for (int ratio : {1, 2}) {
                    const QString name = QStringLiteral("%1/system-%2-%3-%4@%5x.png")
                                             .arg(out, online ? QStringLiteral("online") : QStringLiteral("offline"),
                                                  chinese ? QStringLiteral("zh") : QStringLiteral("en"),
                                                  mode ? QStringLiteral("full") : QStringLiteral("easy"))
                                             .arg(ratio);
                    if (!t6::test::SavePicture(*window, ratio, name)) return 1;
                }
            }
        }
    }
    // The window goes before the unit, so that it never outlives the port it is connected to.
    window.reset();
    unit.Stop();
    return 0;
}
