// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/remote_server.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <QAbstractHttpServer>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

#include "fields/field_table.h"
#include "model/model.h"
#include "protocol/connection.h"
#include "protocol/field_edits.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/send_queue.h"
#include "remote/page_texts.h"
#include "remote/request_head.h"

// The page is a resource of this static library: it is registered by hand.
static void RegisterPage() { Q_INIT_RESOURCE(remote); }

namespace t6::remote {
namespace {

// Qt's HTTP server writes each request with its headers, the token among
// them, to its debug category; that category never prints.
QLoggingCategory::CategoryFilter g_formerFilter = nullptr;
void QuietRequests(QLoggingCategory* category) {
    if (g_formerFilter) g_formerFilter(category);
    if (std::strncmp(category->categoryName(), "qt.httpserver", 13) == 0 ||
        std::strncmp(category->categoryName(), "qt.websockets", 13) == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
    }
}

using Clock = std::chrono::steady_clock;

// Connections the gate holds or has handed on at one time; more are turned away.
constexpr int kMostConnections = 64;
// A head that has not arrived whole by then is given up, and so is a
// request that has not been answered (its body trickling in).
constexpr auto kHeadTimeout = std::chrono::seconds(10);
constexpr auto kRequestTimeout = std::chrono::seconds(30);
// A client whose unread messages pass this is dropped; past the smaller
// backlog it misses meter readings, which the next ones replace.
constexpr qint64 kMostBacklog = 1 << 20;
constexpr qint64 kMeterBacklog = 64 << 10;

const char* ReasonPhrase(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        default: return "Service Unavailable";
    }
}

// The gate's own answer; the connection closes after it, and what the
// client still sends is dropped unread.
void Refuse(QTcpSocket* socket, int status, const std::string& error) {
    const QByteArray body =
        QJsonDocument(QJsonObject{{"error", QString::fromStdString(error)}}).toJson(QJsonDocument::Compact);
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " " + ReasonPhrase(status) + "\r\n";
    if (status == 401) answer += "WWW-Authenticate: Bearer\r\n";
    answer += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
              "\r\nConnection: close\r\n\r\n" + body;
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->skip(socket->bytesAvailable()); });
    socket->write(answer);
    socket->disconnectFromHost();
}

Method MethodOf(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get: return Method::Get;
        case QHttpServerRequest::Method::Put: return Method::Put;
        case QHttpServerRequest::Method::Post: return Method::Post;
        default: return Method::Other;
    }
}

}  // namespace

// Qt's HTTP server behind the gate: one request per connection.
class RemoteServer::Http final : public QAbstractHttpServer {
public:
    explicit Http(RemoteServer& server) : server_(server) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        // The gate judged the connection's first request; one that came after
        // it on the same connection is judged here the same way.
        RequestHead head;
        const QByteArray rawPath = request.url().path(QUrl::FullyEncoded).toUtf8();
        head.method = request.method() == QHttpServerRequest::Method::Get ? "GET" : "OTHER";
        head.path = rawPath.toStdString();
        head.query = request.url().query(QUrl::FullyEncoded).toStdString();
        for (const auto& [name, value] : request.headers())
            head.fields.emplace_back(name.toLower().toStdString(), value.toStdString());
        GateVerdict verdict = Judge(head, {server_.token_, false});
        if (verdict.status == 0 && request.body().size() > qsizetype(kMaxBodyBytes))
            verdict = {413, verdict.route, "the body is over 64 KiB"};
        // A handshake taken here, unanswered, goes on to the WebSocket server.
        if (verdict.status == 0 && verdict.route == Route::Events) return true;
        if (verdict.status != 0) {
            Write(request, socket, "application/json",
                  QJsonDocument(QJsonObject{{"error", QString::fromStdString(verdict.error)}})
                      .toJson(QJsonDocument::Compact),
                  verdict.status);
            return true;
        }
        if (verdict.route == Route::Page && request.method() == QHttpServerRequest::Method::Get) {
            Write(request, socket, "text/html; charset=utf-8", ServedPage(), 200);
            return true;
        }
        if (verdict.route != Route::Api) return false;
        const QByteArray path = request.url().path(QUrl::FullyDecoded).toUtf8();
        const ApiAnswer answer = Answer(server_, MethodOf(request.method()),
                                        std::string_view(path.constData(), std::size_t(path.size())), request.body());
        Write(request, socket, "application/json", answer.json, answer.status);
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        Write(request, socket, "application/json", R"({"error":"not found"})", 404);
    }

private:
    void Write(const QHttpServerRequest& request, QTcpSocket* socket, const QByteArray& mime, const QByteArray& body,
               int status) {
        QHttpServerResponse response(mime, body, QHttpServerResponder::StatusCode(status));
        response.addHeader("Connection", "close");
        response.addHeader("Cache-Control", "no-store");
        response.addHeader("Referrer-Policy", "no-referrer");
        response.addHeader("X-Frame-Options", "DENY");
        response.addHeader("X-Content-Type-Options", "nosniff");
        // The page's own script and style only, talking to this server only.
        response.addHeader("Content-Security-Policy",
                           "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                           "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
        response.write(makeResponder(request, socket));
    }

    RemoteServer& server_;
};

// Takes each connection before the HTTP server sees it and reads its head
// by peeking, so that nothing of the request is consumed before it is judged.
class RemoteServer::Gate final : public QTcpServer {
public:
    explicit Gate(RemoteServer& server) : server_(server) {}

    void CheckTimeouts() {
        const auto now = Clock::now();
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (now - it.value() < kHeadTimeout) {
                ++it;
                continue;
            }
            QTcpSocket* socket = it.key();
            it = waiting_.erase(it);
            Refuse(socket, 408, "the request's head did not come in time");
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { waiting_.remove(socket); });
        // Counted by watching pointers: a socket the WebSocket side takes
        // over loses every connection of its signals.
        std::erase_if(open_, [](const QPointer<QTcpSocket>& open) { return open.isNull(); });
        open_.push_back(socket);
        if (int(open_.size()) > kMostConnections) {
            Refuse(socket, 503, "too many connections");
            return;
        }
        waiting_.insert(socket, Clock::now());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Look(socket); });
    }

private:
    void Look(QTcpSocket* socket) {
        const QByteArray seen = socket->peek(qint64(kMaxHeadBytes));
        const HeadParse parse = ParseRequestHead(std::string_view(seen.constData(), std::size_t(seen.size())));
        if (parse.state == HeadState::Incomplete) return;
        waiting_.remove(socket);
        if (parse.state == HeadState::TooLarge) return Refuse(socket, 431, "the request's head is over 16 KiB");
        if (parse.state == HeadState::Malformed) return Refuse(socket, 400, "not an HTTP/1 request");
        if (!server_.RateAllows(socket->peerAddress()))
            return Refuse(socket, 429, "more than " + std::to_string(kMostRequestsPerSecond) + " requests a second");
        GateRules rules{server_.token_, server_.EventClients() >= kMostEventClients};
        const GateVerdict verdict = Judge(parse.head, rules);
        if (verdict.status != 0) return Refuse(socket, verdict.status, verdict.error);

        // Through: the HTTP server reads the request from the start.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        if (verdict.route != Route::Events) {
            // One request per connection: once the answer is out, it closes.
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
            });
            QTimer::singleShot(kRequestTimeout, socket, [socket] { socket->abort(); });
        }
        addPendingConnection(socket);
        Q_EMIT newConnection();
        // Its bytes came before the server listened for them.
        Q_EMIT socket->readyRead();
    }

    RemoteServer& server_;
    QHash<QTcpSocket*, Clock::time_point> waiting_;
    std::vector<QPointer<QTcpSocket>> open_;
};

RemoteServer::RemoteServer(Connection& connection, QObject* parent)
    : QObject(parent), connection_(connection), http_(std::make_unique<Http>(*this)) {
    // The HTTP server owns the gate it reads from.
    gate_ = new Gate(*this);
    gate_->setParent(http_.get());
    static const bool once = [] {
        RegisterPage();
        g_formerFilter = QLoggingCategory::installFilter(QuietRequests);
        return true;
    }();
    (void)once;
    connect(http_.get(), &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (http_->hasPendingWebSocketConnections())
            NewEventClient(http_->nextPendingWebSocketConnection().release());
    });
    publishTimer_.setInterval(kPublishInterval);
    connect(&publishTimer_, &QTimer::timeout, this, [this] {
        gate_->CheckTimeouts();
        PumpEdits();
        Publish();
    });
}

RemoteServer::~RemoteServer() { Stop(); }

bool RemoteServer::Start(const QHostAddress& address, quint16 port, const std::string& token, QString* error) {
    Stop();
    token_ = token;
    if (!gate_->listen(address, port)) {
        if (error) *error = gate_->errorString();
        return false;
    }
    if (!bound_) http_->bind(gate_);
    bound_ = true;
    {
        std::lock_guard lock(LinkLock());
        publishedImage_ = TheModel().image;
        publishedSystem_ = TheModel().system;
    }
    publishedStatus_ = StatusObject(Connected(), Waiting());
    publishTimer_.start();
    return true;
}

void RemoteServer::Stop() {
    publishTimer_.stop();
    if (gate_->isListening()) gate_->close();
    for (QWebSocket* client : std::exchange(clients_, {})) {
        client->disconnect(this);
        client->abort();
        client->deleteLater();
    }
    runs_.clear();
    lastRun_.clear();
    recentRequests_.clear();
}

bool RemoteServer::Listening() const { return gate_->isListening(); }
quint16 RemoteServer::Port() const { return gate_->serverPort(); }

bool RemoteServer::RateAllows(const QHostAddress& address) {
    const auto now = Clock::now();
    auto& times = recentRequests_[address.toString()];
    while (!times.empty() && now - times.front() >= std::chrono::seconds(1)) times.pop_front();
    if (int(times.size()) >= kMostRequestsPerSecond) return false;
    times.push_back(now);
    return true;
}

// --- the API's side of the program --------------------------------------------------------

bool RemoteServer::Connected() const { return connection_.Connected(); }

unsigned RemoteServer::OutputModeAhead() const {
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
        for (auto edit = run->rbegin(); edit != run->rend(); ++edit)
            if (IsOutputModeField(*edit->field)) return edit->value;
    }
    std::lock_guard lock(LinkLock());
    return TheModel().image.outputMode;
}

void RemoteServer::Apply(std::vector<Edit> edits) {
    for (auto& run : Runs(edits)) runs_.push_back(std::move(run));
    PumpEdits();
}

void RemoteServer::PumpEdits() {
    if (!Connected()) {
        runs_.clear();
        lastRun_.clear();
        return;
    }
    Model& m = TheModel();
    while (!runs_.empty()) {
        {
            std::lock_guard lock(LinkLock());
            // The run before must have gone to the change detector first, so
            // that the unit sees the two in order. A field someone changed
            // since counts as caught up once the detector holds its newer value.
            const bool caughtUp = std::all_of(lastRun_.begin(), lastRun_.end(), [&](const Edit& edit) {
                return ReadField(*edit.field, m.sentImage, m.sentSystem) == ReadField(*edit.field, m.image, m.system);
            });
            if (!caughtUp) return;
        }
        if (beforeRemoteEdit) beforeRemoteEdit();
        {
            std::lock_guard lock(LinkLock());
            for (const Edit& edit : runs_.front()) WriteField(*edit.field, edit.value, m.image, m.system);
        }
        lastRun_ = std::move(runs_.front());
        runs_.pop_front();
        if (onRemoteEdit) onRemoteEdit();
    }
}

void RemoteServer::Recall(int mode) { connection_.RecallMode(mode); }

int RemoteServer::Waiting() const {
    std::lock_guard lock(LinkLock());
    const Model& m = TheModel();
    int waiting = int(TheSendQueue().Count());
    if (std::memcmp(&m.image, &m.sentImage, sizeof m.image) == 0 &&
        std::memcmp(&m.system, &m.sentSystem, sizeof m.system) == 0)
        return waiting;
    const int set = EffectiveOutputSet();
    for (const FieldInfo& field : AllFields()) {
        if (field.IsPassword() || !ChangeDetectorWatches(field.inSystem, field.offset, set)) continue;
        waiting += ReadField(field, m.image, m.system) != ReadField(field, m.sentImage, m.sentSystem);
    }
    return waiting;
}

// --- events -------------------------------------------------------------------------------

void RemoteServer::NewEventClient(QWebSocket* socket) {
    socket->setParent(this);
    if (EventClients() >= kMostEventClients) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "too many event clients");
        socket->deleteLater();
        return;
    }
    // The page sends nothing; a client that does is not read for long.
    socket->setMaxAllowedIncomingMessageSize(1024);
    socket->setMaxAllowedIncomingFrameSize(1024);
    clients_.push_back(socket);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        std::erase(clients_, socket);
        socket->deleteLater();
    });
    QJsonObject status = publishedStatus_;
    status.insert("type", "status");
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Compact)));
}

void RemoteServer::Broadcast(const QJsonObject& message, bool droppable) {
    if (clients_.empty()) return;
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    for (QWebSocket* client : std::vector<QWebSocket*>(clients_)) {
        const qint64 backlog = client->bytesToWrite();
        if (droppable && backlog > kMeterBacklog) continue;
        if (backlog > kMostBacklog) {
            // It reads nothing: it goes, and fetches the fields again when it comes back.
            std::erase(clients_, client);
            client->disconnect(this);
            client->abort();
            client->deleteLater();
            continue;
        }
        client->sendTextMessage(text);
    }
}

void RemoteServer::Publish() {
    ParamImage image;
    SystemRecord system;
    std::array<std::uint8_t, kMeterCount> levels{};
    {
        std::lock_guard lock(LinkLock());
        image = TheModel().image;
        system = TheModel().system;
    }
    for (std::size_t i = 0; i < kMeterCount; ++i) levels[i] = TheMeterState().meters[i].load();

    if (std::memcmp(&image, &publishedImage_, sizeof image) != 0 ||
        std::memcmp(&system, &publishedSystem_, sizeof system) != 0) {
        for (const FieldInfo& field : AllFields()) {
            if (field.role != FieldRole::Setting) continue;
            const unsigned now = ReadField(field, image, system);
            if (now == ReadField(field, publishedImage_, publishedSystem_)) continue;
            QJsonObject event = FieldObject(field, now);
            event.insert("type", "field");
            Broadcast(event, false);
        }
        publishedImage_ = image;
        publishedSystem_ = system;
    }

    const QJsonObject status = StatusObject(Connected(), Waiting());
    if (status != publishedStatus_) {
        publishedStatus_ = status;
        QJsonObject event = status;
        event.insert("type", "status");
        Broadcast(event, false);
    }

    const auto now = Clock::now();
    if (levels != publishedLevels_ && now - lastMeters_ >= kMeterInterval) {
        publishedLevels_ = levels;
        lastMeters_ = now;
        QJsonArray list;
        for (const std::uint8_t level : levels) list.append(int(level));
        Broadcast(QJsonObject{{"type", "meters"}, {"levels", list}}, true);
    }
}

}  // namespace t6::remote
