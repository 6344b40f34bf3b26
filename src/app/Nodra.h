// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: start-up of the model and the protocol, the
// command line, the main window and its run. The program ends when the main
// window closes; the links close with it.
#pragma once

#include <QApplication>
#include <QFont>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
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
    int startPage = -1;              // the tab shown from the start (bench/app/idle_cpu.sh); -1: the usual one
    QString file;  // a preset or bank file to offer to load once connected (the desktop's "open with")
};

// Parses the program's arguments (the program's name first). Needs no
// application object, so that --help and --version work without a display.
// An exit code instead of a command line after --help and --version (0,
// printed to stdout) or a usage error (2, printed to stderr).
std::variant<CommandLine, int> ParseCommandLine(const QStringList& arguments);

// The start language the program was built with (T6_START_LANGUAGE).
StartLanguage BuiltStartLanguage();
// The system's default locale is Chinese (any region: the window's Chinese
// texts are the nearest it has).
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

    // The command line, start-up, the main window's run, and the exit code.
    int InitInstance();

private:
    int& m_argc;
    char** m_argv;
    // Made once the command line asks for a window.
    std::unique_ptr<QApplication> m_app;
};

}  // namespace t6::app
