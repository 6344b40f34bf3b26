// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Nodra.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/LanguageTexts.h"
#include "app/NodraDlg.h"
#include "app/PortMemory.h"
#include "app/Settings.h"
#include "link/discovery.h"
#include "link/usb_discovery.h"
#include "model/model.h"
#include "protocol/frame.h"
#include "protocol/parser.h"
#include "remote/token.h"
#include "response/curve_sets.h"
#include "sim/virtual_unit.h"

#ifndef T6_START_LANGUAGE_VALUE
#define T6_START_LANGUAGE_VALUE 0
#endif
#ifndef T6_VERSION
#define T6_VERSION "0"
#endif

namespace t6::app {

namespace {

constexpr int kWindowFontPoints = 9;
// How long a screenshot run waits for the synchronisation before it takes
// the picture anyway.
constexpr int kScreenshotPatienceMs = 30000;
constexpr int kScreenshotPollMs = 50;
// The screenshot shows the window at its designed size whatever the screen.
const QSize kDesignedScreen(1920, 1080);

// Taken when the program's static objects are made, before main() and the
// QApplication: the start of the start-up measurement.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

// Boxes of runs that nobody watches: printed, answered with OK. Each line
// of the box (its text, then the port and the reason) is an error line of
// the program's own.
BoxAnswer PrintBox(const BoxRequest& request) {
    std::size_t start = 0;
    while (start < request.text.size()) {
        const std::size_t end = std::min(request.text.find('\n', start), request.text.size());
        if (end > start) std::fprintf(stderr, "t6-control: %s\n", request.text.substr(start, end - start).c_str());
        start = end + 1;
    }
    return BoxAnswer::Ok;
}

// Waits until the connection has settled (read the unit, or given up) and
// the progress dialog is gone, then renders the window to a PNG and ends the
// event loop.
void ArrangeScreenshot(CNodraDlg& window, const CommandLine& line, int& exitCode) {
    auto* poll = new QTimer(&window);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, &window, [&window, &line, &exitCode, poll, waited] {
        const LinkPhase phase = window.Phase();
        const bool settled = (phase == LinkPhase::Online || phase == LinkPhase::Failed) &&
                             window.progressDialog().CurrentFace() == CShow_Dlg::Face::Hidden;
        const bool patienceOver = waited.elapsed() > kScreenshotPatienceMs;
        if (!settled && !patienceOver) return;
        if (phase == LinkPhase::Failed) {
            // No unit: a picture of the off-line window is not what was asked for.
            poll->stop();
            exitCode = kExitFailure;
            QCoreApplication::exit(exitCode);
            return;
        }
        if (line.page >= 0 && line.page < kTabCount) {
            window.Tabs().SetCurSel(line.page);
            window.SelectPage(line.page);
        }
        // The system page is pictured with its meters showing the unit's
        // levels, which arrive only while it is the current page.
        const bool metersWanted = TheModel().view.currentPage == kTabSystem && TheModel().connected &&
                                  window.SystemPage().LastMeterPoll() == 0;
        if (metersWanted && !patienceOver) return;
        poll->stop();
        if (patienceOver) std::fprintf(stderr, "t6-control: the unit did not settle; taking the picture as it is\n");
        QCoreApplication::processEvents();
        if (window.grab().save(line.screenshot, "PNG")) {
            std::printf("%s\n", qPrintable(line.screenshot));
            exitCode = 0;
        } else {
            std::fprintf(stderr, "t6-control: cannot write %s\n", qPrintable(line.screenshot));
            exitCode = kExitFailure;
        }
        QCoreApplication::exit(exitCode);
    });
    poll->start(kScreenshotPollMs);
}

// Once the connection has settled as it does at every start (read the unit,
// or given up) and no other box is open, offers to load the file named on
// the command line, as a file opened from the desktop.
void ArrangeFileOffer(CNodraDlg& window, const QString& file) {
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, file, poll] {
        const LinkPhase phase = window.Phase();
        const bool settled = (phase == LinkPhase::Online || phase == LinkPhase::Failed) &&
                             window.progressDialog().CurrentFace() == CShow_Dlg::Face::Hidden &&
                             !QApplication::activeModalWidget();
        if (!settled) return;
        poll->stop();
        poll->deleteLater();
        window.OfferFile(file);
    });
    poll->start(kScreenshotPollMs);
}

// Qt's own texts (the standard buttons, the file dialog) in the window's
// language, from Qt's translations (qt6-translations-l10n); English is Qt's own.
class QtTexts {
public:
    void Follow(bool chinese) {
        if (chinese == m_installed) return;
        if (chinese) {
            if (m_translator.isEmpty() &&
                !m_translator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                return;
            m_installed = QCoreApplication::installTranslator(&m_translator);
        } else {
            QCoreApplication::removeTranslator(&m_translator);
            m_installed = false;
        }
    }

private:
    QTranslator m_translator;
    bool m_installed = false;
};

// Prints the time from the program's start to the first painted frame of the window, then
// ends the event loop.
class StartupClock : public QObject {
public:
    explicit StartupClock(std::chrono::steady_clock::time_point start) : m_start(start) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_done) return false;
        m_done = true;
        const auto shown = std::chrono::steady_clock::now() - m_start;
        std::printf("startup-to-shown-ms %.1f\n", std::chrono::duration<double, std::milli>(shown).count());
        std::fflush(stdout);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        return false;
    }

private:
    std::chrono::steady_clock::time_point m_start;
    bool m_done = false;
};

bool AsksForHelpOrVersion(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (argument == QLatin1String(option)) return true;
        }
    }
    return false;
}

// A display to open windows on, or a platform chosen by the user.
bool HasWindowSystem(const QStringList& arguments) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(variable)) return true;
    }
    return arguments.contains(QStringLiteral("-platform"));
}

// --screenshot and --measure-startup draw without showing anything.
bool AsksForPictureOnly(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--screenshot") || argument.startsWith(QLatin1String("--screenshot=")) ||
            argument == QLatin1String("--measure-startup"))
            return true;
    }
    return false;
}

}  // namespace

std::variant<CommandLine, int> ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Control program for the T6 multi-purpose audio processor."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Serial port to try first (repeatable), e.g. /dev/ttyUSB0."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Start a virtual unit on a pseudo-terminal and try it first."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Connect, wait for the unit's settings, save the window as a PNG to FILE and exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("With --screenshot: the tab to show, 0 (Music) .. 9 (System)."),
                                  QStringLiteral("N"));
    QCommandLineOption measure(QStringLiteral("measure-startup"),
                               QStringLiteral("Print the time to the first painted frame and exit."));
    measure.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption startPage(QStringLiteral("start-page"),
                                 QStringLiteral("Show the tab N, 0 (Music) .. 9 (System), from the start."),
                                 QStringLiteral("N"));
    startPage.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({port, simulate, screenshot, page, measure, startPage});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A preset (.dia) or bank (.dat) file to offer to load once connected."),
                                 QStringLiteral("[FILE]"));

    const auto usageError = [](const QString& message) {
        std::fprintf(stderr, "t6-control: %s\nTry 't6-control --help'.\n", qPrintable(message));
        return kExitUsage;
    };
    if (!parser.parse(arguments)) return usageError(parser.errorText());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("t6-control"));
        std::printf("%s", qPrintable(text));
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("t6-control %s\n", T6_VERSION);
        return 0;
    }

    CommandLine line;
    for (const QString& path : parser.values(port)) line.ports.push_back(path.toStdString());
    line.simulate = parser.isSet(simulate);
    line.screenshot = parser.value(screenshot);
    line.measureStartup = parser.isSet(measure);
    if (parser.isSet(page)) {
        bool ok = false;
        line.page = parser.value(page).toInt(&ok);
        if (!ok || line.page < 0 || line.page >= kTabCount)
            return usageError(QStringLiteral("--page takes a tab number 0..9"));
        if (line.screenshot.isEmpty()) return usageError(QStringLiteral("--page goes with --screenshot"));
    }
    if (parser.isSet(startPage)) {
        bool ok = false;
        line.startPage = parser.value(startPage).toInt(&ok);
        if (!ok || line.startPage < 0 || line.startPage >= kTabCount)
            return usageError(QStringLiteral("--start-page takes a tab number 0..9"));
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) return usageError(QStringLiteral("unexpected argument ") + files.at(1));
    if (!files.isEmpty()) {
        if (!line.screenshot.isEmpty() || line.measureStartup)
            return usageError(QStringLiteral("a file to open goes without --screenshot"));
        line.file = files.first();
    }
    return line;
}

StartLanguage BuiltStartLanguage() { return StartLanguage(T6_START_LANGUAGE_VALUE); }

bool SystemIsSimplifiedChinese() { return QLocale::system().language() == QLocale::Chinese; }

void PrepareModel() {
    InstallCurveSets();
    LoadDefaults();
    ResetFrameBuffers();
    ResetMeterState();
}

QString ChineseFamily() {
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString& preferred : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                     QStringLiteral("Source Han Sans SC")}) {
        if (families.contains(preferred)) return preferred;
    }
    return families.isEmpty() ? QString() : families.first();
}

QFont WindowFont() {
    QFont font(QStringLiteral("Arial"), kWindowFontPoints);
    QStringList families{QStringLiteral("Arial")};
    if (const QString chinese = ChineseFamily(); !chinese.isEmpty()) families << chinese;
    font.setFamilies(families);
    return font;
}

CNodraApp::CNodraApp(int& argc, char** argv) : m_argc(argc), m_argv(argv) {
    QCoreApplication::setApplicationName(QStringLiteral("t6-control"));
    QCoreApplication::setApplicationVersion(QStringLiteral(T6_VERSION));
    // The installed desktop entry's name: the desktop shows the entry's name
    // and icon for the window (on Wayland it is the window's app id; on X11
    // the entry's StartupWMClass names the application name above).
    QGuiApplication::setDesktopFileName(DesktopId());
}

int CNodraApp::InitInstance() {
    // Help and version are answered before there is a window system to
    // connect to; everything else after QApplication has taken its own
    // options (-platform, ...) off the command line.
    QStringList arguments;
    for (int i = 0; i < m_argc; ++i) arguments << QString::fromLocal8Bit(m_argv[i]);
    if (AsksForHelpOrVersion(arguments)) return std::get<int>(ParseCommandLine(arguments));
    if (!HasWindowSystem(arguments)) {
        // Runs that only draw need no display; a window does.
        if (!AsksForPictureOnly(arguments)) {
            std::fprintf(stderr,
                         "t6-control: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                         "To see the window without one: t6-control --simulate --screenshot window.png\n");
            return kExitFailure;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    const std::variant<CommandLine, int> parsed = ParseCommandLine(QCoreApplication::arguments());
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const CommandLine* line = &std::get<CommandLine>(parsed);

    QApplication::setFont(WindowFont());
    QApplication::setWindowIcon(AppIcon());

    PrepareModel();

    std::vector<std::string> ports = line->ports;
    std::unique_ptr<sim::VirtualUnit> unit;
    if (line->simulate) {
        sim::VirtualUnitOptions options;
        options.state = sim::FactoryState(TheModel().image, TheModel().system);
        unit = std::make_unique<sim::VirtualUnit>(std::move(options));
        if (const auto error = unit->Start()) {
            std::fprintf(stderr, "t6-control: the virtual unit did not start: %s\n", error->c_str());
            return kExitFailure;
        }
        ports.insert(ports.begin(), unit->SlavePath());
    }

    CNodraDlg::Options options;
    options.sources.push_back(SerialCandidateSource(ports, true));
    options.sources.push_back(UsbCandidateSource());
    options.startLanguage = BuiltStartLanguage();
    options.systemIsSimplifiedChinese = SystemIsSimplifiedChinese();
    const bool unattended = !line->screenshot.isEmpty() || line->measureStartup;
    if (unattended) options.boxes = PrintBox;
    // The settings of the first release, kept below the program's name.
    if (!unattended) MoveOldSettings(OldSettingsFolder(), SettingsFolder());
    // Runs nobody watches draw in the language of the build and the system
    // alone, and keep no choice.
    LanguageMemory languageMemory(unattended ? QString() : LanguageMemory::DefaultFile());
    options.chosenChinese = languageMemory.Load();
    QtTexts qtTexts;
    options.languageShown = [&qtTexts, &languageMemory](bool chinese, bool byUser) {
        qtTexts.Follow(chinese);
        if (byUser) languageMemory.Save(chinese);
    };
    // The program's own virtual unit and runs nobody watches leave the
    // remembered port alone; ports named on the command line go before it.
    if (!line->simulate && !unattended) options.portMemoryFile = PortMemory::DefaultFile();
    // The remote control serves again at start-up when it served when the
    // program last changed its setting.
    if (const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        !unattended && !folder.isEmpty()) {
        options.remoteSettingsFile = folder + QStringLiteral("/remote.conf");
        options.remoteTokenFile = remote::DefaultTokenFile();
    }
    options.rememberedPortFirst = line->ports.empty();
    if (!line->screenshot.isEmpty()) options.screenSize = kDesignedScreen;

    int exitCode = 0;
    CNodraDlg window(std::move(options));
    StartupClock clock(g_processStart);
    if (line->measureStartup) window.Client().installEventFilter(&clock);
    if (!line->screenshot.isEmpty()) ArrangeScreenshot(window, *line, exitCode);
    if (!line->file.isEmpty()) ArrangeFileOffer(window, line->file);
    if (line->startPage >= 0) {
        window.Tabs().SetCurSel(line->startPage);
        window.SelectPage(line->startPage);
    }
    window.show();
    const int loopCode = m_app->exec();
    return exitCode != 0 ? exitCode : loopCode;
}

}  // namespace t6::app
