// The application object: start-up of the model and the protocol, the
// command line, the main window and its run. The program ends when the main
// window closes; the links close with it.
#pragma once

#include <QApplication>
#include <QFont>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "app/WindowMath.h"

namespace t6::app {

struct CommandLine {
    std::vector<std::string> ports;  // tried first, in order
    bool simulate = false;           // a virtual unit on a pseudo-terminal, tried before them
    QString screenshot;              // connect, then render the window to this PNG and exit
    int page = -1;                   // the tab shown in the screenshot; -1: the start tab
    bool measureStartup = false;     // print the time to the first painted frame and exit
};

// Parses the program's arguments. --help and --version print and exit.
// Returns nothing after printing a usage error.
std::optional<CommandLine> ParseCommandLine(const QStringList& arguments);

// The start language the program was built with (T6_START_LANGUAGE).
StartLanguage BuiltStartLanguage();
// The system's default locale is Chinese as written in the PRC.
bool SystemIsSimplifiedChinese();

// The model, the curve sets and the protocol's buffers at their start values:
// curve sets installed, defaults loaded, frame buffers and meter state reset.
void PrepareModel();

// The font of the windows: Arial (or what stands in for it) at 9 points, with
// a Simplified Chinese family behind it for the Chinese texts.
QFont WindowFont();
// The family that draws the Chinese texts; empty when the system has none.
QString ChineseFamily();

class CNodraApp {
public:
    CNodraApp(int& argc, char** argv);

    // Start-up, the main window's run, and the exit code.
    int InitInstance();

private:
    QApplication m_app;
};

}  // namespace t6::app
