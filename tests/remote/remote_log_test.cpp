// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing of the token or of a password reaches a log line, with every Qt
// logging category on, whatever a client sends.
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

#include "model/fixed_text.h"
#include "remote/remote_support.h"

namespace t6::test {
namespace {

// Collects every message Qt logs while requests carry the token in a header, in a query and in a
// broken head, then searches the lines for it and for two passwords planted in the unit. The
// handler has to be installed before Serve and put back before the search. The mutex guards the
// list because Qt may call a handler from any thread.
QMutex g_linesMutex;
QStringList g_lines;

// The category goes in front of the message, so it is searched as well; a null category becomes
// empty text.
void Keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
    QMutexLocker lock(&g_linesMutex);
    g_lines << QString::fromUtf8(context.category ? context.category : "") + ": " + message;
}

TEST_F(RemoteTest, NoLogLineHoldsTheTokenOrAPassword) {
    // The passwords are planted before Serve, so that the first sync already reads them.
    unit_->EditState([](sim::UnitState& state) {
        WriteFixedText(state.system.systemPassword, "271828");
        WriteFixedText(state.system.panelPassword, "5826");
    });
    QLoggingCategory::setFilterRules("*=true");
    const QtMessageHandler former = qInstallMessageHandler(Keep);
    Serve();
    const QByteArray bearer = "Bearer " + QByteArray::fromStdString(token_);
    Request("GET", "/api/v1/status");
    Request("PUT", "/api/v1/fields/echoA.volume", R"({"code":9})");
    // The refused value is the real token plus one letter, so logging it would still match the
    // search.
    Request("PUT", "/api/v1/fields/echoA.volume", R"({"code":9})", false, {{"Authorization", bearer + "x"}});
    Request("GET", QString("/api/v1/status?token=") + token_.c_str(), {}, false);
    Request("GET", "/api/v1/fields/system.systemPassword%5B0%5D");
    Request("GET", "/api/v1/fields");
    Request("GET", "/", {}, false);
    RawStatus(Head("GET", "/api/v1/events?token=" + QByteArray::fromStdString(token_),
                   "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: http://evil.example\r\n"));
    RawStatus(Head("GET", "/api/v1/events?token=" + QByteArray::fromStdString(token_),
                   "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"));
    RawStatus("BROKEN " + bearer + "\r\n\r\n");
    // Waits until a frame has reached the unit, so that logging along the whole path is caught.
    Marker(12);
    qInstallMessageHandler(former);
    QLoggingCategory::setFilterRules(QString());

    // Keep is no longer installed here, so a message logged during the search cannot try to take
    // this mutex again.
    QMutexLocker lock(&g_linesMutex);
    for (const QString& line : g_lines) {
        for (const QString& secret : {QString::fromStdString(token_), QStringLiteral("271828"), QStringLiteral("5826")})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}

}  // namespace
}  // namespace t6::test
