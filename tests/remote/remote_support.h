// SPDX-License-Identifier: GPL-3.0-or-later
// The remote control served over the program's connection to the virtual
// unit, in this process, and a client of it through Qt's network classes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include "e2e/e2e_support.h"
#include "fields/field_table.h"
#include "protocol/change.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "remote/remote_server.h"

namespace t6::test {

inline constexpr auto kGenerous = std::chrono::seconds(10);

// Runs the event loop until `done` holds; false after `timeout`.
inline bool Spin(const std::function<bool()>& done, std::chrono::milliseconds timeout = kGenerous) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

struct Reply {
    int status = 0;
    QByteArray body;
    QJsonDocument Json() const { return QJsonDocument::fromJson(body); }
};

inline bool IsReadFrame(std::uint8_t command) {
    return command == kCmdDeviceInfo || command == kCmdReadNames || command == kCmdReadSystem ||
           command == kCmdReadImages || command == kCmdMeterLevels || command == kCmdMeterLimiters;
}

// Hex lines of the frames the unit received that change a setting.
inline std::vector<std::string> SettingFrames(const sim::VirtualUnit& unit) {
    std::vector<std::string> frames;
    for (const auto& entry : unit.FrameLog()) {
        if (entry.direction != sim::Direction::ToUnit || entry.bytes.size() < 6 || IsReadFrame(entry.bytes[4]))
            continue;
        frames.push_back(sim::FormatLogLine(entry).substr(sim::FormatLogLine(entry).find("->") + 3));
    }
    return frames;
}

// The frames the change detector builds to bring `state` to `state` with
// the edits, run on the model before any link is open.
inline std::vector<std::string> DetectorFrames(const sim::UnitState& state,
                                               const std::vector<std::pair<std::string, unsigned>>& edits) {
    Model& m = TheModel();
    m.image = m.sentImage = state.image;
    m.system = m.sentSystem = state.system;
    for (const auto& [name, value] : edits) WriteField(*FindField(name), value, m.image, m.system);
    ResetFrameBuffers();
    std::vector<std::string> frames;
    for (;;) {
        NextChangeFrame();
        const FrameRecord& frame = ChangeFrame();
        if (FrameCommand(frame) == kCmdMeterLevels || FrameCommand(frame) == kCmdMeterLimiters) break;
        sim::FrameLogEntry entry;
        const auto bytes = FrameBytes(frame);
        entry.bytes.assign(bytes.begin(), bytes.end());
        const std::string line = sim::FormatLogLine(entry);
        frames.push_back(line.substr(line.find("->") + 3));
    }
    ResetFrameBuffers();
    return frames;
}

class RemoteTest : public EndToEndTest {
protected:
    void SetUp() override {
        state_ = DistinctUnitState();
        unit_ = &AddUnit(state_);
    }
    void TearDown() override {
        server_.reset();
        if (connection_) connection_->SetWakeUp(nullptr);
        EndToEndTest::TearDown();
    }

    // Connects, reads the unit and serves on a free port of 127.0.0.1.
    void Serve() {
        Connection& connection = Connect({unit_->SlavePath()});
        ASSERT_TRUE(RunUntil([&] { return Synced(); }, kGenerous));
        connection.SetWakeUp([&connection] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&connection] { connection.ProcessPending(); }, Qt::QueuedConnection);
        });
        server_ = std::make_unique<remote::RemoteServer>(connection);
        server_->onRemoteEdit = [this] { ++remoteEdits_; };
        ASSERT_TRUE(server_->Start(QHostAddress::LocalHost, 0, token_));
        base_ = "http://127.0.0.1:" + QString::number(server_->Port());
    }

    // One request; `headers` as given, the bearer token unless `withToken` is false.
    Reply Request(const QByteArray& method, const QString& path, const QByteArray& body = {}, bool withToken = true,
                  const std::vector<std::pair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest request(QUrl(base_ + path));
        if (withToken) request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(token_));
        if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        QNetworkReply* reply = network_.sendCustomRequest(request, method, body);
        Spin([reply] { return reply->isFinished(); });
        Reply answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    // A raw head (and body) over a plain socket; the status of the answer, 0 for none.
    int RawStatus(const QByteArray& bytes, QByteArray* answer = nullptr) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server_->Port());
        if (!Spin([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return 0;
        socket.write(bytes);
        QByteArray got;
        Spin([&] {
            got += socket.readAll();
            return got.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
        });
        if (answer) *answer = got;
        return got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0;
    }

    QByteArray Head(const QByteArray& method, const QByteArray& path, const QByteArray& more = {}) const {
        return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server_->Port()) + "\r\n" +
               more + "\r\n";
    }

    QString Origin() const { return base_; }

    // A PUT the unit is sure to receive, after which every frame of what came
    // before it has arrived.
    void Marker(unsigned volume) {
        const std::size_t before = SettingFrames(*unit_).size();
        ASSERT_EQ(Request("PUT", "/api/v1/fields/echoA.volume", "{\"code\":" + QByteArray::number(volume) + "}").status,
                  200);
        ASSERT_TRUE(Spin([&] { return SettingFrames(*unit_).size() > before; }));
    }

    sim::UnitState state_;
    sim::VirtualUnit* unit_ = nullptr;
    std::unique_ptr<remote::RemoteServer> server_;
    std::string token_ = "test-token-0123456789abcdefghijklmnop";
    QString base_;
    QNetworkAccessManager network_;
    int remoteEdits_ = 0;
};

}  // namespace t6::test
