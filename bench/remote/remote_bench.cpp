// SPDX-License-Identifier: GPL-3.0-or-later
// remote_bench [--soak-seconds N]: the remote control against the virtual
// unit, paced like the 115200 baud line, with the clients on a thread of
// their own so that the serving thread is measured as the program's is.
//
// 1. PUT to one field, then the time until the unit has the frame: p50 and
//    p99 of 300 PUTs (goal p99 <= 40 ms).
// 2. A change made in the window (the image written as a page writes it)
//    until a WebSocket client has its event: p50 and p99 of 200 (goal p99
//    <= 100 ms).
// 3. For N seconds (60 when not given), 8 WebSocket clients and 50 requests
//    a second (PUTs and GETs): the serving thread's idle (how late a 10 ms
//    timer fires), the link's rate of edit frames and the process's resident
//    memory, each against the same time without the clients.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include "link/discovery.h"
#include "model/model.h"
#include "protocol/connection.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/send_queue.h"
#include "remote/remote_server.h"
#include "sim/virtual_unit.h"
#include "../support/quiet_ui.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kToken = "bench-token-0123456789abcdefghijkl";
constexpr auto kMeterEvery = 50ms;  // the bench's own edits, from the "window"

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Runs the loop of the calling thread until `done` holds or `timeout` passes.
bool Spin(const std::function<bool()>& done, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The frames the unit received with a command, and when.
struct Arrivals {
    std::mutex mutex;
    std::vector<std::pair<std::vector<std::uint8_t>, Clock::time_point>> frames;
    std::atomic<long> edits{0};  // command 2: the window's own edits once the PUTs are done
    void Add(const t6::sim::FrameLogEntry& entry) {
        if (entry.direction != t6::sim::Direction::ToUnit || entry.bytes.size() < 6) return;
        const std::uint8_t command = entry.bytes[4];
        if (command == t6::kCmdMeterLevels || command == t6::kCmdMeterLimiters) return;
        if (command == t6::kCmdLevel) ++edits;
        std::lock_guard lock(mutex);
        frames.emplace_back(entry.bytes, Clock::now());
    }
    // When a frame of `command` carrying `value` as its first payload byte came after `since`.
    std::optional<Clock::time_point> Find(std::uint8_t command, std::uint8_t value, Clock::time_point since) {
        std::lock_guard lock(mutex);
        for (const auto& [bytes, at] : frames)
            if (at >= since && bytes.size() > 6 && bytes[4] == command && bytes[6] == value) return at;
        return std::nullopt;
    }
};

// The clients: on their own thread, with their own loop.
class Clients : public QObject {
public:
    explicit Clients(quint16 port) : port_(port) {}
    void Start() {
        network_ = new QNetworkAccessManager(this);
        for (int i = 0; i < t6::remote::kMostEventClients; ++i) {
            auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
            connect(socket, &QWebSocket::textMessageReceived, this, [this] { ++messages; });
            socket->open(
                QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/events?token=%2").arg(port_).arg(kToken.c_str())));
        }
        auto* tick = new QTimer(this);
        tick->setInterval(1000 / t6::remote::kMostRequestsPerSecond);
        connect(tick, &QTimer::timeout, this, [this] { Request(); });
        tick->start();
    }
    std::atomic<long> messages{0}, answered{0}, refused{0};

private:
    void Request() {
        const bool put = (sent_++ % 2) == 0;
        // The master volumes go out as command 1; the window's own edits are command 2.
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/fields/system.masterVolume%5B2%5D").arg(port_)));
        request.setRawHeader("Authorization", QByteArray("Bearer ") + kToken.c_str());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // Each PUT the whole way through the API, with the value the field
        // already holds: the link carries the window's edits alone.
        QNetworkReply* reply = put ? network_->put(request, QByteArray("{\"code\":40}")) : network_->get(request);
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            (status == 200 ? answered : refused)++;
            reply->deleteLater();
        });
    }
    quint16 port_;
    QNetworkAccessManager* network_ = nullptr;
    long sent_ = 0;
};

// One event client on the clients' thread, noting when each reverb volume arrives.
class Watcher : public QObject {
public:
    explicit Watcher(quint16 port) : port_(port) {}
    void Start() {
        auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(socket, &QWebSocket::connected, this, [this] { open = true; });
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.value("name") != "reverb.volume") return;
            std::lock_guard lock(mutex);
            arrivals.emplace_back(message.value("code").toInt(), Clock::now());
        });
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/events?token=%2").arg(port_).arg(kToken.c_str())));
    }
    std::optional<Clock::time_point> Arrival(int code) {
        std::lock_guard lock(mutex);
        for (const auto& [value, at] : arrivals)
            if (value == code) return at;
        return std::nullopt;
    }
    std::atomic<bool> open{false};
    std::mutex mutex;
    std::vector<std::pair<int, Clock::time_point>> arrivals;

private:
    quint16 port_;
};

// How late a 10 ms timer of the serving thread fires, over `span`: its mean in ms.
double Lateness(Clock::duration span) {
    std::vector<double> late;
    auto expected = Clock::now() + 10ms;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        late.push_back(std::max(0.0, Ms(now - expected)));
        expected = now + 10ms;
    });
    timer.start();
    Spin([] { return false; }, span);
    double sum = 0;
    for (double l : late) sum += l;
    return late.empty() ? 0 : sum / double(late.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int soakSeconds = 60;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--soak-seconds") == 0) soakSeconds = std::max(1, std::atoi(argv[i + 1]));

    t6::ResetModelForTest();
    t6::LoadDefaults();
    t6::ResetFrameBuffers();
    t6::ResetMeterState();
    Arrivals arrivals;
    t6::sim::VirtualUnitOptions options;
    options.state = t6::sim::FactoryState(t6::TheModel().image, t6::TheModel().system);
    options.onFrame = [&](const t6::sim::FrameLogEntry& entry) { arrivals.Add(entry); };
    options.logCapacity = 1000;
    t6::sim::VirtualUnit unit(std::move(options));
    if (auto error = unit.Start()) {
        std::fprintf(stderr, "virtual unit: %s\n", error->c_str());
        return 1;
    }
    t6::QuietUi ui;
    std::vector<t6::CandidateSource> sources;
    sources.push_back(t6::SerialCandidateSource({unit.SlavePath()}, false));
    t6::Connection connection(ui, std::move(sources));
    connection.ConnectToggle();
    while (!(ui.lastStep == 24 && ui.images > 0)) {
        if (!connection.Connected()) return 1;
        connection.WaitAndProcess(1ms);
    }
    connection.SetWakeUp([&connection] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&connection] { connection.ProcessPending(); }, Qt::QueuedConnection);
    });
    t6::remote::RemoteServer server(connection);
    if (!server.Start(QHostAddress::LocalHost, 0, kToken)) return 1;
    const quint16 port = server.Port();

    // 1. PUT until its frame is on the unit (echo A volume: command 2).
    QNetworkAccessManager network;
    std::vector<double> latencies;
    for (int i = 0; i < 300; ++i) {
        const int value = 1 + i % 99;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/fields/echoA.volume").arg(port)));
        request.setRawHeader("Authorization", QByteArray("Bearer ") + kToken.c_str());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const auto sent = Clock::now();
        QNetworkReply* reply = network.put(request, QByteArray("{\"code\":") + QByteArray::number(value) + "}");
        std::optional<Clock::time_point> arrived;
        Spin([&] { return reply->isFinished() && (arrived = arrivals.Find(t6::kCmdLevel, std::uint8_t(value), sent)); },
             5s);
        reply->deleteLater();
        if (arrived) latencies.push_back(Ms(*arrived - sent));
        // Under the limit of requests a second.
        Spin([] { return false; }, 25ms);
    }
    const double p99 = Percentile(latencies, 0.99);
    std::printf(
        "PUT until its frame is on the unit (%zu of 300):  p50 %.1f ms  p99 %.1f ms  max %.1f ms  goal p99 <= 40 ms: "
        "%s\n",
        latencies.size(), Percentile(latencies, 0.5), p99, Percentile(latencies, 1.0), p99 <= 40 ? "met" : "MISSED");

    // 2. A change in the window until an event client has it.
    QThread clientThread;
    clientThread.start();
    Watcher watcher(port);
    watcher.moveToThread(&clientThread);
    QMetaObject::invokeMethod(
        &watcher, [&watcher] { watcher.Start(); }, Qt::QueuedConnection);
    Spin([&] { return watcher.open.load(); }, 10s);
    std::vector<double> eventLatencies;
    for (int i = 0; i < 200; ++i) {
        const int value = i % 2 == 0 ? 10 + i % 80 : 90 - i % 80;
        {
            std::lock_guard lock(watcher.mutex);
            watcher.arrivals.clear();
        }
        const auto written = Clock::now();
        {
            std::lock_guard lock(t6::LinkLock());
            t6::TheModel().image.reverb.volume = std::uint8_t(value);
        }
        std::optional<Clock::time_point> arrived;
        Spin([&] { return bool(arrived = watcher.Arrival(value)); }, 5s);
        if (arrived) eventLatencies.push_back(Ms(*arrived - written));
        Spin([] { return false; }, 7ms);
    }
    QMetaObject::invokeMethod(
        &watcher, [&watcher] { qDeleteAll(watcher.children()); }, Qt::BlockingQueuedConnection);
    const double eventP99 = Percentile(eventLatencies, 0.99);
    std::printf(
        "a window change until an event client has it (%zu of 200):  p50 %.1f ms  p99 %.1f ms  goal p99 <= 100 ms: "
        "%s\n",
        eventLatencies.size(), Percentile(eventLatencies, 0.5), eventP99, eventP99 <= 100 ? "met" : "MISSED");

    // 3. The load beside the idle and the link, against the same span without it.
    // The "window" keeps editing one field, so that the link has edits to send.
    QTimer windowEdits;
    QObject::connect(&windowEdits, &QTimer::timeout, [] {
        std::lock_guard lock(t6::LinkLock());
        t6::TheModel().image.reverb.volume = std::uint8_t((t6::TheModel().image.reverb.volume + 1) % 100);
    });
    windowEdits.start(int(kMeterEvery.count()));
    const auto measure = [&](Clock::duration span) {
        const long editsBefore = arrivals.edits;
        const auto start = Clock::now();
        const double late = Lateness(span);
        const double rate = double(arrivals.edits - editsBefore) / (Ms(Clock::now() - start) / 1000.0);
        return std::pair{late, rate};
    };
    const auto span = std::chrono::seconds(std::max(1, soakSeconds / 4));
    const auto [idleLate, idleRate] = measure(span);
    {
        std::lock_guard lock(arrivals.mutex);
        arrivals.frames.clear();
    }

    Clients clients(port);
    clients.moveToThread(&clientThread);
    QMetaObject::invokeMethod(
        &clients, [&clients] { clients.Start(); }, Qt::QueuedConnection);
    Spin([&] { return server.EventClients() == t6::remote::kMostEventClients; }, 10s);
    Spin([] { return false; }, 3s);  // settled
    {
        std::lock_guard lock(t6::LinkLock());
        t6::TheModel().system.masterVolume[2] = 40;
    }
    const long rssStart = ResidentKb();
    std::vector<long> rss;
    double loadLateSum = 0, loadRateSum = 0;
    int parts = 0;
    for (auto left = std::chrono::seconds(soakSeconds); left.count() > 0; left -= span, ++parts) {
        const auto [late, rate] = measure(span);
        loadLateSum += late;
        loadRateSum += rate;
        rss.push_back(ResidentKb());
        std::lock_guard lock(arrivals.mutex);
        arrivals.frames.clear();
    }
    // The clients' sockets and timer go on their own thread.
    QMetaObject::invokeMethod(
        &clients, [&clients] { qDeleteAll(clients.children()); }, Qt::BlockingQueuedConnection);
    clientThread.quit();
    clientThread.wait();

    std::printf("serving thread, a 10 ms timer late by: idle %.3f ms, under load %.3f ms\n", idleLate,
                loadLateSum / parts);
    std::printf("the window's edit frames on the unit a second: idle %.1f, under load %.1f (ratio %.2f)\n", idleRate,
                loadRateSum / parts, (loadRateSum / parts) / std::max(1e-9, idleRate));
    std::printf("requests answered %ld, refused %ld; event messages %ld over %d s\n", clients.answered.load(),
                clients.refused.load(), clients.messages.load(), soakSeconds);
    std::printf("resident memory: %ld kB after the clients settled,", rssStart);
    for (long kb : rss) std::printf(" %ld", kb);
    std::printf(" kB after each %lld s (growth %+ld kB)\n", (long long)span.count(), rss.back() - rssStart);
    server.Stop();
    connection.SetWakeUp(nullptr);
    unit.Stop();
    return p99 <= 40 && eventP99 <= 100 ? 0 : 1;
}
