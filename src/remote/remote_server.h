// SPDX-License-Identifier: GPL-3.0-or-later
// The remote control: an HTTP and WebSocket server on the owner thread (the
// window's UI thread, t6ctl's main thread) over the program's Connection.
//
// Every connection meets the gate first (request_head.h): it reads the
// request's head without taking a byte of it, answers what it refuses (401,
// 403, 411, 413, 429, 503) and closes; otherwise it hands the socket to Qt's
// HTTP server, which answers the one request (the API, remote_api.h, or the
// page) and the connection closes. The event WebSocket goes the same way to
// the server's WebSocket side.
//
// Events: every 20 ms the server compares the image and the system record
// with what it last published and sends each field that changed, whatever
// changed it; the status when it changes, the twelve level meters at most ten
// times a second. A client that does not read its messages is dropped before
// its backlog grows large; nothing waits for a client.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include "model/records.h"
#include "remote/remote_api.h"

class QTcpSocket;
class QWebSocket;

namespace t6 {
class Connection;
}

namespace t6::remote {

inline constexpr int kMostEventClients = 8;
inline constexpr int kMostRequestsPerSecond = 50;
inline constexpr auto kPublishInterval = std::chrono::milliseconds(20);
inline constexpr auto kMeterInterval = std::chrono::milliseconds(100);

class RemoteServer final : public QObject, private ApiHost {
public:
    explicit RemoteServer(Connection& connection, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Listens on the address and port (0: any free port) with this token.
    // False, with the reason in `error`, when the port cannot be had.
    bool Start(const QHostAddress& address, quint16 port, const std::string& token, QString* error = nullptr);
    void Stop();
    bool Listening() const;
    quint16 Port() const;
    int EventClients() const { return int(clients_.size()); }

    // Around each remote edit written into the image: the window closes the
    // user's step before, records the edit as a step of its own after and
    // reloads its pages.
    std::function<void()> beforeRemoteEdit;
    std::function<void()> onRemoteEdit;

private:
    class Gate;
    class Http;
    friend class Gate;
    friend class Http;

    // ApiHost
    bool Connected() const override;
    unsigned OutputModeAhead() const override;
    void Apply(std::vector<Edit> edits) override;
    void Recall(int mode) override;
    int Waiting() const override;

    void NewEventClient(QWebSocket* socket);
    void Broadcast(const QJsonObject& message, bool droppable);
    void Publish();
    void PumpEdits();
    bool RateAllows(const QHostAddress& address);

    Connection& connection_;
    std::unique_ptr<Http> http_;
    Gate* gate_ = nullptr;
    bool bound_ = false;
    std::string token_;
    QTimer publishTimer_;

    std::vector<QWebSocket*> clients_;
    ParamImage publishedImage_{};
    SystemRecord publishedSystem_{};
    QJsonObject publishedStatus_;
    std::array<std::uint8_t, 12> publishedLevels_{};
    std::chrono::steady_clock::time_point lastMeters_{};

    std::deque<std::vector<Edit>> runs_;  // waiting to be written, in order
    std::vector<Edit> lastRun_;           // written; the change detector may not have caught up
    std::map<QString, std::deque<std::chrono::steady_clock::time_point>> recentRequests_;
};

}  // namespace t6::remote
