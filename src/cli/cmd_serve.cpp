// SPDX-License-Identifier: GPL-3.0-or-later
// serve: the remote control of the window, without the window. It connects
// as every online command does and serves the API and the page until
// SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QMetaObject>
#include <QSocketNotifier>

#include "cli/commands.h"
#include "cli/session.h"
#include "remote/remote_server.h"
#include "remote/token.h"

namespace t6::cli {
namespace {

// Runs a Qt event loop that serves the remote API over one link to the unit. RunServe settles the
// address and the token first, then sets up the signals, connects, starts the server and blocks in
// exec(). Link wake-ups are posted to the application object, and stop signals pass through a pipe
// the loop watches, so both are handled in the loop's thread.
constexpr std::string_view kDefaultListen = "127.0.0.1:8086";

// Global because a signal handler gets no context of its own. Index 0 is the read end, index 1 the
// write end.
int g_signalPipe[2] = {-1, -1};

// Does nothing but write(), which is allowed in a signal handler. A failed write on a full pipe is
// harmless, as the loop already has bytes to read.
void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

struct ListenAt {
    QHostAddress address;
    quint16 port = 0;
    // Keeps the brackets of an IPv6 address, which a URL needs; `address` is parsed without them.
    std::string addressText;
};

// "ADDR:PORT", an IPv6 address in brackets ("[::1]:8086").
std::optional<ListenAt> ParseListen(const std::string& text) {
    // The last colon is the separator: "[::1]:8086" gives "[::1]" and "8086".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
    std::string address = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    // Five digits at most, and digits only, so stoul cannot throw; 99999 gets through here and
    // fails the range check.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const unsigned number = unsigned(std::stoul(port));
    // Port 0 takes any free port; the URL line names the one it got.
    if (number > 65535) return std::nullopt;
    const std::string shown = address;
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    QHostAddress parsed;
    // setAddress resolves no names, so "localhost" is refused.
    if (!parsed.setAddress(QString::fromStdString(address))) return std::nullopt;
    return ListenAt{parsed, quint16(number), shown};
}

}  // namespace

int RunServe(const GlobalOptions& options, Arguments arguments) {
    std::string listen(kDefaultListen), tokenFile;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if ((arguments[i] == "--listen" || arguments[i] == "--token-file") && i + 1 < arguments.size()) {
            (arguments[i] == "--listen" ? listen : tokenFile) = arguments[i + 1];
            ++i;
        } else {
            return kExitUsage;
        }
    }
    const auto at = ParseListen(listen);
    if (!at) return BadUsage("--listen takes ADDR:PORT with a numeric address, e.g. 127.0.0.1:8086");

    // Qt keeps referring to argc and argv, so they must outlive `app`.
    int argc = 1;
    char name[] = "t6ctl";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("t6-control"));
    const QString file = tokenFile.empty() ? remote::DefaultTokenFile() : QString::fromStdString(tokenFile);
    if (file.isEmpty()) return Fail("no config folder for the token file; give --token-file FILE");
    QString error;
    const auto token = remote::TokenFromFile(file, &error);
    if (!token) return Fail(error.toStdString());

    // Made before the handlers are installed, because they write to it; non-blocking, so a handler
    // cannot hang.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return Fail("no pipe for the signals");
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    Session session(options);
    if (!session.Connect()) return kExitFailure;
    Connection& connection = session.connection();
    // The queued call returns at once and leaves ProcessPending to the application's thread.
    connection.SetWakeUp([&connection] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&connection] { connection.ProcessPending(); }, Qt::QueuedConnection);
    });

    remote::RemoteServer server(connection);
    if (!server.Start(at->address, at->port, *token, &error)) {
        // The callback refers to the connection and the application, so it is removed on this way
        // out as well.
        connection.SetWakeUp(nullptr);
        return Fail("cannot listen on " + listen + ": " + error.toStdString());
    }
    // Asks the server for its port, since a requested port 0 is replaced by a real one. Browsers
    // do not send the part after "#" in a request.
    std::printf("http://%s:%u/#token=%s\n", at->addressText.c_str(), unsigned(server.Port()), token->c_str());
    std::fflush(stdout);

    // A byte written before this point stays in the pipe, so an early signal still ends the loop.
    QSocketNotifier stop(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    // The server stops while the connection it uses still exists.
    server.Stop();
    connection.SetWakeUp(nullptr);
    return kExitOk;
}

}  // namespace t6::cli
