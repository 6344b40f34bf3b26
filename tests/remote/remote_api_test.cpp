// SPDX-License-Identifier: GPL-3.0-or-later
// The remote control's API and events over a real socket, against the
// virtual unit: every status code, nothing applied on an error, the frames
// the unit receives, and changes made elsewhere reaching a WebSocket client.
#include <set>

#include "remote/remote_support.h"

namespace t6::test {
namespace {

using namespace std::chrono_literals;

// Drives the remote server through real HTTP and WebSocket connections and compares its answers
// with what the virtual unit and the model hold. Serve syncs with the unit and then listens; after
// it, Request sends through Qt's HTTP client, while RawStatus writes a head byte for byte, so that
// broken or unfinished ones can be sent too. The sockets on the test's side need the event loop of
// the test's own thread, so waits go through Spin, which keeps that loop running. SettingFrames
// shows what reached the unit, and EventClient collects what the server pushes.
TEST_F(RemoteTest, EachRequestGetsItsStatusAndAnErrorAppliesNothing) {
    Serve();
    const QByteArray wrong = "Bearer not-the-token";
    const QByteArray evil = "http://evil.example";
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        // False leaves out the fixture's bearer header, so a case sends either no token at all or
        // just the one in its own headers.
        bool withToken;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        int status;
    };
    const Case cases[] = {
        {"no token", "GET", "/api/v1/status", {}, false, {}, 401},
        {"a wrong token",
         "PUT",
         "/api/v1/fields/echoA.volume",
         R"({"code":5})",
         false,
         {{"Authorization", wrong}},
         401},
        {"the token in the query only",
         "PUT",
         QString("/api/v1/fields/echoA.volume?token=") + token_.c_str(),
         R"({"code":5})",
         false,
         {},
         401},
        {"another site's page", "PUT", "/api/v1/fields/echoA.volume", R"({"code":5})", true, {{"Origin", evil}}, 403},
        {"unknown field", "PUT", "/api/v1/fields/echoA.volumes", R"({"code":5})", true, {}, 404},
        {"unknown field read", "GET", "/api/v1/fields/echoA.volumes", {}, true, {}, 404},
        {"password field", "PUT", "/api/v1/fields/system.systemPassword%5B0%5D", R"({"code":49})", true, {}, 404},
        {"password field read", "GET", "/api/v1/fields/system.panelPassword%5B1%5D", {}, true, {}, 404},
        {"bad JSON", "PUT", "/api/v1/fields/echoA.volume", R"({"code":)", true, {}, 400},
        {"out of range", "PUT", "/api/v1/fields/micLeft.level", R"({"code":41})", true, {}, 400},
        {"a fraction", "PUT", "/api/v1/fields/echoA.volume", R"({"code":5.5})", true, {}, 400},
        {"wrong type", "PUT", "/api/v1/fields/echoA.volume", R"({"code":"5"})", true, {}, 400},
        {"a shown value that is none", "PUT", "/api/v1/fields/echoA.delay", R"({"shown":"241ms"})", true, {}, 400},
        {"code and shown", "PUT", "/api/v1/fields/echoA.volume", R"({"code":5,"shown":"5%"})", true, {}, 400},
        {"an output set not in use",
         "PUT",
         "/api/v1/fields/outputSets%5B2%5D.channels%5B0%5D.mute",
         R"({"code":1})",
         true,
         {},
         400},
        {"a batch with one bad entry",
         "POST",
         "/api/v1/batch",
         R"([{"name":"echoA.volume","code":7},{"name":"micLeft.level","code":99}])",
         true,
         {},
         400},
        {"a batch that is no array", "POST", "/api/v1/batch", R"({"name":"echoA.volume","code":7})", true, {}, 400},
        {"recall 0", "POST", "/api/v1/recall", R"({"mode":0})", true, {}, 400},
        {"recall 22", "POST", "/api/v1/recall", R"({"mode":22})", true, {}, 400},
        {"no such request", "GET", "/api/v1/nothing", {}, true, {}, 404},
        {"a page that is not there", "GET", "/nothing", {}, false, {}, 404},
    };
    // The baseline is taken after Serve, so frames exchanged while connecting do not count.
    const std::size_t before = SettingFrames(*unit_).size();
    for (const Case& c : cases) {
        const Reply reply = Request(c.method, c.path, c.body, c.withToken, c.headers);
        // Request gives status 0 when no answer came, so a timeout fails here as well.
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.toStdString();
        EXPECT_TRUE(reply.Json().object().contains("error")) << c.name << ": " << reply.body.toStdString();
    }
    // A refused request that had still changed something would have left its frame ahead of the
    // marker's. Waiting for the marker therefore gives such a frame time to arrive, and the count
    // below would show it.
    Marker(42);
    EXPECT_EQ(SettingFrames(*unit_).size(), before + 1) << "only the marker reached the unit";
    // The callback counts accepted edits, and the marker's PUT is the single one so far.
    EXPECT_EQ(remoteEdits_, 1);

    // The batch is sent again to look at its error body. Entry 0 is valid and entry 1 is out of
    // range, so the answer has to name the second one.
    const Reply bad =
        Request("POST", "/api/v1/batch", R"([{"name":"echoA.volume","code":7},{"name":"micLeft.level","code":99}])");
    // toInt gives 0 for a missing member, so 1 also proves that the index is there.
    EXPECT_EQ(bad.Json().object().value("index").toInt(), 1);
    EXPECT_EQ(bad.Json().object().value("name").toString(), "micLeft.level");

    const struct {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
    } good[] = {
        {"status", "GET", "/api/v1/status", {}, {}},
        {"the page's own origin", "GET", "/api/v1/fields/echoA.volume", {}, {{"Origin", Origin().toUtf8()}}},
        {"recall", "POST", "/api/v1/recall", R"({"mode":3})", {}},
    };
    // These run after the frame count above, because SettingFrames leaves out just the read and
    // meter commands and would count a frame caused by the recall.
    for (const auto& c : good) EXPECT_EQ(Request(c.method, c.path, c.body, true, c.headers).status, 200) << c.name;
    const Reply page = Request("GET", "/", {}, false);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("data-field=\"system.presetNumber\"")) << "the page is served";
    // The marker text must be gone from the served page, which shows that it was replaced before
    // sending.
    EXPECT_FALSE(page.body.contains("/*TEXTS*/")) << "with its texts";
}

// Each head here is refused on its own merits, without a body. A server that waited for more bytes
// would make RawStatus run into its timeout and return 0 in place of the status.
TEST_F(RemoteTest, TheGateRefusesBeforeTheBodyIsRead) {
    Serve();
    // The head promises a body over 64 KiB and none of it is ever sent: the
    // answer comes all the same.
    EXPECT_EQ(
        RawStatus(Head("PUT", "/api/v1/fields/echoA.volume",
                       "Authorization: Bearer " + QByteArray::fromStdString(token_) + "\r\nContent-Length: 65537\r\n")),
        413);
    // A chunked body announces no length, so its size cannot be judged from the head. The head
    // carries no token either, yet 411 is expected and not 401: the length is judged first.
    EXPECT_EQ(RawStatus(Head("POST", "/api/v1/batch", "Transfer-Encoding: chunked\r\n")), 411);
    // This head is complete, with its closing blank line, so it is refused for its size and not
    // for being unfinished.
    EXPECT_EQ(RawStatus("GET /api/v1/status HTTP/1.1\r\nHost: x\r\n" + QByteArray(17000, 'a') + "\r\n\r\n"), 431);
    EXPECT_EQ(RawStatus("NOT AN HTTP REQUEST\r\n\r\n"), 400);
    // The head comes in pieces; the gate waits for the whole of it.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server_->Port());
    ASSERT_TRUE(Spin([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    const QByteArray head =
        Head("GET", "/api/v1/status", "Authorization: Bearer " + QByteArray::fromStdString(token_) + "\r\n");
    // Twenty bytes end just after the H of HTTP/1.1, so the first piece does not even hold a whole
    // request line.
    socket.write(head.left(20));
    // The first piece has to leave the socket's buffer before the second is queued, or both could
    // go out in one write.
    ASSERT_TRUE(Spin([&] { return socket.bytesToWrite() == 0; }));
    socket.write(head.mid(20));
    QByteArray answer;
    // Each round adds what has arrived so far, because the answer may come in pieces too. Waiting
    // for a member of the JSON body ensures that more than the head was received.
    ASSERT_TRUE(Spin([&] { return (answer += socket.readAll()).contains("\"connected\""); })) << answer.toStdString();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();
}

// Serve itself makes no HTTP request, so the sixty sent here are the first that count against the
// limit.
TEST_F(RemoteTest, MoreThanFiftyRequestsASecondFromOneAddressGet429) {
    Serve();
    // Sixty connections stand first; then their requests go out at once and
    // all fall within one second.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    const QByteArray head =
        Head("GET", "/api/v1/status", "Authorization: Bearer " + QByteArray::fromStdString(token_) + "\r\n");
    for (int i = 0; i < 60; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, server_->Port());
        ASSERT_TRUE(Spin([&] { return sockets.back()->state() == QAbstractSocket::ConnectedState; }));
    }
    // The writes are only queued here; the sockets send them once Spin runs the event loop, which
    // keeps them close together.
    for (auto& socket : sockets) socket->write(head);
    std::vector<QByteArray> answers(sockets.size());
    ASSERT_TRUE(Spin([&] {
        bool all = true;
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            answers[i] += sockets[i]->readAll();
            // An answer counts as arrived when its head is complete, as only the status line is
            // examined below.
            all = all && answers[i].contains("\r\n\r\n");
        }
        return all;
    }));
    int ok = 0, tooMany = 0;
    for (const QByteArray& answer : answers) {
        ok += answer.startsWith("HTTP/1.1 200");
        tooMany += answer.startsWith("HTTP/1.1 429");
    }
    // Both counts are checked, so an answer with a third status, or none, fails the test. With a
    // limit of 50, 50 requests pass and 10 are refused.
    EXPECT_EQ(ok, remote::kMostRequestsPerSecond);
    EXPECT_EQ(tooMany, 60 - remote::kMostRequestsPerSecond);
}

TEST_F(RemoteTest, TheUnitReceivesTheChangeDetectorsFramesForTheFieldsSet) {
    // The batch sets a field twice: the later value counts, as for apply.
    const std::vector<std::pair<std::string, unsigned>> edits = {
        {"echoA.volume", 20}, {"system.masterVolume[1]", 40}, {"micLeft.bands[3].gainCode", 100}, {"echoA.volume", 30}};
    // The delay is added to the expected frames only, since it is sent later through a PUT of its
    // own and not in the batch.
    std::vector<std::pair<std::string, unsigned>> expectedEdits = edits;
    expectedEdits.push_back({"echoB.delay", 2400});
    // This must come before Serve: DetectorFrames overwrites the shared model and its sent copies
    // and resets the frame buffers, which an open link would be using.
    const auto expected = DetectorFrames(state_, expectedEdits);
    // Five edits touch four different fields, because echoA.volume appears twice, and each field
    // makes one frame.
    ASSERT_EQ(expected.size(), 4u);
    Serve();
    const std::size_t before = SettingFrames(*unit_).size();
    QJsonArray batch;
    for (const auto& [name, value] : edits) batch.append(QJsonObject{{"name", name.c_str()}, {"code", int(value)}});
    const Reply reply = Request("POST", "/api/v1/batch", QJsonDocument(batch).toJson());
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.Json().array().size(), 3) << "each field once, with its last value";
    const Reply put = Request("PUT", "/api/v1/fields/echoB.delay", R"({"shown":"240 ms"})");
    ASSERT_EQ(put.status, 200) << put.body.toStdString();
    // The whole object is compared, so an extra member fails too. The input "240 ms" has a space
    // and comes back in the unit's own form "240ms"; code 2400 means ten steps to the millisecond.
    EXPECT_EQ(put.Json().object(), (QJsonObject{{"name", "echoB.delay"}, {"code", 2400}, {"shown", "240ms"}}));
    // The PUT is answered without a promise that the frames have already reached the unit, so the
    // log is polled until enough of them are there.
    ASSERT_TRUE(Spin([&] { return SettingFrames(*unit_).size() >= before + expected.size(); }));
    const auto frames = SettingFrames(*unit_);
    // Everything after the baseline is compared, so order and content must match the detector's,
    // and a surplus frame in the log fails.
    EXPECT_EQ(std::vector<std::string>(frames.begin() + std::ptrdiff_t(before), frames.end()), expected);
    EXPECT_EQ(Request("GET", "/api/v1/fields/echoA.volume").Json().object().value("code").toInt(), 30);
}

// The names are gathered in a set and its size is compared with the number of fields in the table
// that are not passwords, so a setting added to the table has to show up in the answer without a
// change here.
TEST_F(RemoteTest, FieldsListEverySettingWithItsRangeAndNoPassword) {
    Serve();
    const Reply reply = Request("GET", "/api/v1/fields");
    ASSERT_EQ(reply.status, 200);
    std::set<QString> names;
    QJsonObject master;
    for (const QJsonValue& value : reply.Json().array()) {
        const QJsonObject field = value.toObject();
        names.insert(field.value("name").toString());
        // If the field were missing, master would stay empty and the checks at the end would fail
        // on its defaults.
        if (field.value("name") == "system.masterVolume[0]") master = field;
        for (const char* key : {"name", "code", "shown", "min", "max"}) ASSERT_TRUE(field.contains(key)) << key;
    }
    std::size_t settings = 0;
    for (const FieldInfo& field : AllFields()) settings += !field.IsPassword();
    EXPECT_EQ(names.size(), settings);
    EXPECT_FALSE(names.count("system.systemPassword[0]"));
    EXPECT_EQ(master.value("code").toInt(), 0x11);
    // The flags are keyed by the decimal value of their bit, so "128" stands for the top bit of a
    // byte.
    EXPECT_EQ(master.value("flags").toObject().value("128").toString(), "muted");
}

// A WebSocket client of the events, with the Origin a browser would send.
struct EventClient {
    QWebSocket socket;
    std::vector<QJsonObject> messages;
    bool closed = false;

    // The handlers capture this, so a client must stay where it was built; the tests hold several
    // through unique_ptr. open only starts the handshake, and messages arrive while Spin runs the
    // loop.
    EventClient(const QString& url, const QString& origin = {}) : socket(origin) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            messages.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        socket.open(QUrl(url));
    }
    // Searches everything received since the connection opened, so a match stays true and may have
    // arrived before the caller began to wait.
    bool Has(const std::function<bool(const QJsonObject&)>& match) const {
        return std::any_of(messages.begin(), messages.end(), match);
    }
};

// The handshakes are sent as raw heads so that the refusing status can be read directly. A
// browser's WebSocket API cannot set an Authorization header, which is why the token travels in
// the query.
TEST_F(RemoteTest, EventsNeedTheTokenInTheQueryAndTheServedOrigin) {
    Serve();
    const QString ws = "ws://127.0.0.1:" + QString::number(server_->Port()) + "/api/v1/events";
    const QByteArray upgrade =
        "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    const QByteArray path = "/api/v1/events?token=" + QByteArray::fromStdString(token_);
    EXPECT_EQ(RawStatus(Head("GET", "/api/v1/events", upgrade)), 401);
    EXPECT_EQ(RawStatus(Head("GET", "/api/v1/events?token=wrong", upgrade)), 401);
    EXPECT_EQ(RawStatus(Head("GET", "/api/v1/events",
                             upgrade + "Authorization: Bearer " + QByteArray::fromStdString(token_) + "\r\n")),
              401)
        << "the events take the token from the query only";
    EXPECT_EQ(RawStatus(Head("GET", path, upgrade + "Origin: http://evil.example\r\n")), 403);
    // Without a port, http means port 80, so this origin differs from the served one although the
    // host is the same.
    EXPECT_EQ(RawStatus(Head("GET", path, upgrade + "Origin: http://127.0.0.1\r\n")), 403) << "another port";
    // A client that sends no Origin at all is accepted, as long as its token is right.
    EXPECT_EQ(RawStatus(Head("GET", path, upgrade)), 101);

    // Eight clients at most; the ninth is refused and the eight keep their events.
    std::vector<std::unique_ptr<EventClient>> clients;
    for (int i = 0; i < remote::kMostEventClients; ++i)
        clients.push_back(std::make_unique<EventClient>(ws + "?token=" + token_.c_str(), Origin()));
    // Opening is asynchronous, so all places must be seen as taken before the next client is
    // tried.
    ASSERT_TRUE(Spin([&] { return server_->EventClients() == remote::kMostEventClients; }));
    EXPECT_EQ(RawStatus(Head("GET", path, upgrade)), 503);
    // The clients send nothing after the handshake, so the status they hold was pushed by the
    // server unasked.
    for (auto& client : clients) {
        ASSERT_TRUE(
            Spin([&] { return client->Has([](const QJsonObject& m) { return m.value("type") == "status"; }); }));
        EXPECT_TRUE(client->Has([](const QJsonObject& m) { return m.value("connected").toBool(); }));
    }
}

// Waiting for the count to reach 1 and then 0 in each round proves that the server noticed both
// the arrival and the departure. A connection left behind by each round would add up until new
// ones were refused.
TEST_F(RemoteTest, ClientsThatCameAndWentLeaveRoomForMore) {
    Serve();
    const QString url = "ws://127.0.0.1:" + QString::number(server_->Port()) + "/api/v1/events?token=" + token_.c_str();
    // More event clients, one after the other, than connections are held at once.
    for (int i = 0; i < 70; ++i) {
        auto client = std::make_unique<EventClient>(url);
        ASSERT_TRUE(Spin([&] { return server_->EventClients() == 1; })) << i;
        client->socket.close();
        ASSERT_TRUE(Spin([&] { return server_->EventClients() == 0; })) << i;
        // The condition never holds, so this is a pause of 15 ms that keeps the event loop
        // running; the false it returns is expected.
        Spin([] { return false; }, 15ms);  // under the limit of requests a second
    }
    EXPECT_EQ(Request("GET", "/api/v1/status").status, 200);
}

TEST_F(RemoteTest, EveryChangeWhateverMadeItReachesTheEventClients) {
    Serve();
    EventClient client("ws://127.0.0.1:" + QString::number(server_->Port()) + "/api/v1/events?token=" + token_.c_str());
    ASSERT_TRUE(Spin([&] { return server_->EventClients() == 1; }));
    // Builds a condition for Spin. The name and code are copied into it, while the client is held
    // by reference so that later messages are seen.
    const auto fieldEvent = [&](const char* name, int code) {
        return [=, &client] {
            return client.Has([=](const QJsonObject& m) {
                return m.value("type") == "field" && m.value("name") == name && m.value("code") == code;
            });
        };
    };
    // As a page writes the image.
    {
        // The block ends before Spin starts, so the lock is not held while the event loop works.
        std::lock_guard lock(LinkLock());
        // No request announces this write, so the event can only come from the server noticing
        // that the model changed.
        TheModel().image.echoB.volume = 57;
    }
    EXPECT_TRUE(Spin(fieldEvent("echoB.volume", 57)));
    // Another client.
    ASSERT_EQ(Request("PUT", "/api/v1/fields/system.masterVolume%5B2%5D", R"({"code":140})").status, 200);
    // 140 is 128 + 12, the muted flag on top of volume 12. The brackets are percent-encoded in the
    // path but plain in the event.
    EXPECT_TRUE(Spin(fieldEvent("system.masterVolume[2]", 140)));
    EXPECT_TRUE(
        client.Has([](const QJsonObject& m) { return m.value("shown") == "12 muted" || m.value("code") == 140; }));
    // A reload from the unit: the recalled mode's settings.
    ASSERT_EQ(Request("POST", "/api/v1/recall", R"({"mode":4})").status, 200);
    // The recall request names no field, so this value has to come from the settings read back
    // from the unit.
    EXPECT_TRUE(Spin(fieldEvent("echoA.volume", 14)));
    EXPECT_TRUE(Spin([&] {
        return client.Has([](const QJsonObject& m) { return m.value("type") == "status" && m.value("mode") == 4; });
    }));
    // The meters move on the unit; their readings come at most ten times a second.
    EXPECT_TRUE(Spin([&] {
        return client.Has([](const QJsonObject& m) {
            return m.value("type") == "meters" && m.value("levels").toArray().size() == 12;
        });
    }));
}

TEST_F(RemoteTest, TheStatusSaysWhenTheUnitIsGone) {
    Serve();
    EventClient client("ws://127.0.0.1:" + QString::number(server_->Port()) + "/api/v1/events?token=" + token_.c_str());
    ASSERT_TRUE(Spin([&] { return server_->EventClients() == 1; }));
    unit_->Stop();
    // Waiting for the event first means that the server knows of the loss before the two requests
    // below are made.
    EXPECT_TRUE(Spin([&] {
        return client.Has(
            [](const QJsonObject& m) { return m.value("type") == "status" && m.value("connected") == false; });
    }));
    // The default is true, so a status without the member fails instead of passing as
    // disconnected.
    EXPECT_EQ(Request("GET", "/api/v1/status").Json().object().value("connected").toBool(true), false);
    EXPECT_EQ(Request("PUT", "/api/v1/fields/echoA.volume", R"({"code":5})").status, 503);
}

}  // namespace
}  // namespace t6::test
