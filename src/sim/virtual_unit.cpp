// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/virtual_unit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace t6::sim {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long the unit waits between checks while the program has the port closed.
constexpr std::chrono::milliseconds kClosedLineCheck{10};
// How long a write may make no progress before the answer is given up.
constexpr std::chrono::milliseconds kWriteStall{2000};
// Bytes written at once while pacing: small enough that the program sees the
// answer arrive over time, large enough to keep the sleeps few.
constexpr std::size_t kPacedChunk = 16;

const char* FaultName(FaultKind kind) {
    switch (kind) {
        case FaultKind::Silent: return "silent";
        case FaultKind::Dropped: return "dropped";
        case FaultKind::Corrupted: return "corrupted";
        case FaultKind::Refused: return "refused";
        case FaultKind::None: break;
    }
    return nullptr;
}

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

std::chrono::nanoseconds ByteTime(unsigned baud) {
    if (baud == 0) return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(1'000'000'000ull * kBitsPerByte / baud);
}

std::string FormatLogLine(const FrameLogEntry& entry) {
    const auto since = entry.time.time_since_epoch();
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    const long micros = long(std::chrono::duration_cast<std::chrono::microseconds>(since).count() % 1'000'000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, micros);
    std::string line = stamp;
    line += entry.direction == Direction::ToUnit ? " -> " : " <- ";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < entry.bytes.size(); ++i) {
        if (i) line += ' ';
        line += kHex[entry.bytes[i] >> 4];
        line += kHex[entry.bytes[i] & 0xF];
    }
    if (const char* fault = FaultName(entry.fault)) {
        line += "  [";
        line += fault;
        line += ']';
    }
    return line;
}

VirtualUnit::VirtualUnit(VirtualUnitOptions options)
    : options_(std::move(options)), session_(options_.state, options_.faults) {}

VirtualUnit::~VirtualUnit() { Stop(); }

std::optional<std::string> VirtualUnit::Start() {
    if (thread_.joinable()) return "already started";
    // Raw from the start: nothing the unit sends before the program opens
    // the port may be echoed, translated or held back by line discipline.
    termios raw{};
    ::cfmakeraw(&raw);
    ::cfsetispeed(&raw, B115200);
    ::cfsetospeed(&raw, B115200);
    raw.c_cflag |= CLOCAL | CREAD;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master_, &slave, name, &raw, nullptr) != 0) return ErrnoText("openpty");
    slavePath_ = name;
    // The unit does not keep the slave open: the program's close must reach
    // the master as a hang-up, and the program's own exclusive lock must not
    // outlive its close.
    ::close(slave);
    SetNonBlocking(master_);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        CloseLine();
        return ErrnoText("pipe");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];

    if (!options_.linkPath.empty()) {
        std::error_code error;
        std::filesystem::remove(options_.linkPath, error);
        std::filesystem::create_symlink(slavePath_, options_.linkPath, error);
        if (error) {
            CloseLine();
            return "cannot link " + options_.linkPath.string() + ": " + error.message();
        }
    }
    stopping_ = false;
    serving_ = true;
    thread_ = std::thread([this] { Serve(); });
    return std::nullopt;
}

void VirtualUnit::Stop() {
    stopping_ = true;
    if (wakeWrite_ >= 0) {
        const char byte = 0;
        [[maybe_unused]] auto n = ::write(wakeWrite_, &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
    CloseLine();
    for (int* fd : {&wakeRead_, &wakeWrite_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (!options_.linkPath.empty()) {
        std::error_code error;
        if (std::filesystem::is_symlink(options_.linkPath, error)) std::filesystem::remove(options_.linkPath, error);
    }
}

void VirtualUnit::CloseLine() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    {
        std::lock_guard lock(mutex_);
        serving_ = false;
    }
    changed_.notify_all();
}

bool VirtualUnit::WaitStopped(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return !serving_; });
}

UnitState VirtualUnit::State() const {
    std::lock_guard lock(mutex_);
    return session_.Core().State();
}

std::vector<FrameLogEntry> VirtualUnit::FrameLog() const {
    std::lock_guard lock(mutex_);
    std::vector<FrameLogEntry> ordered(log_.begin() + std::ptrdiff_t(logStart_), log_.end());
    ordered.insert(ordered.end(), log_.begin(), log_.begin() + std::ptrdiff_t(logStart_));
    return ordered;
}

VirtualUnitCounters VirtualUnit::Counters() const {
    std::lock_guard lock(mutex_);
    VirtualUnitCounters counters = counters_;
    counters.core = session_.Core().Counters();
    counters.session = session_.Counters();
    counters.droppedBytes = session_.DroppedBytes();
    return counters;
}

void VirtualUnit::EditState(const std::function<void(UnitState&)>& edit) {
    std::lock_guard lock(mutex_);
    edit(session_.Core().State());
}

bool VirtualUnit::WaitForFrames(std::uint64_t frames, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        const CoreCounters& c = session_.Core().Counters();
        return c.frames + c.badChecksums + session_.Counters().silent + session_.Counters().refused >= frames;
    });
}

void VirtualUnit::Log(FrameLogEntry entry) {
    if (options_.onFrame) options_.onFrame(entry);
    std::lock_guard lock(mutex_);
    if (options_.logCapacity == 0) return;
    if (log_.size() < options_.logCapacity) {
        log_.push_back(std::move(entry));
    } else {
        log_[logStart_] = std::move(entry);
        logStart_ = (logStart_ + 1) % log_.size();
    }
}

bool VirtualUnit::SleepUntil(SteadyClock::time_point when) {
    for (;;) {
        if (stopping_) return false;
        const auto now = SteadyClock::now();
        if (now >= when) return true;
        // Wait on the wake pipe so that Stop cuts the sleep short.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - now);
        if (left.count() == 0) {
            std::this_thread::sleep_until(when);
            continue;
        }
        pollfd wake{wakeRead_, POLLIN, 0};
        ::poll(&wake, 1, int(left.count()));
    }
}

bool VirtualUnit::WritePaced(std::span<const std::uint8_t> bytes) {
    const auto byteTime = ByteTime(options_.baud);
    const auto start = SteadyClock::now();
    std::size_t written = 0;
    auto lastProgress = start;
    while (written < bytes.size()) {
        if (stopping_) return false;
        std::size_t chunk = bytes.size() - written;
        if (byteTime.count() > 0) {
            chunk = std::min(chunk, kPacedChunk);
            // The chunk leaves once the line has carried everything before it.
            if (!SleepUntil(start + byteTime * std::int64_t(written))) return false;
        }
        const ssize_t n = ::write(master_, bytes.data() + written, chunk);
        if (n > 0) {
            written += std::size_t(n);
            lastProgress = SteadyClock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;  // EIO: the program closed the port
        if (SteadyClock::now() - lastProgress > kWriteStall) return false;
        pollfd out{master_, POLLOUT, 0};
        ::poll(&out, 1, 10);
    }
    {
        std::lock_guard lock(mutex_);
        counters_.bytesOut += written;
    }
    // The last chunk is on the line only after its own bytes' time.
    if (byteTime.count() > 0) SleepUntil(start + byteTime * std::int64_t(bytes.size()));
    return true;
}

void VirtualUnit::HandleBytes(std::span<const std::uint8_t> bytes) {
    const auto received = SteadyClock::now();
    std::vector<UnitSession::Exchange> exchanges;
    bool hangUp = false;
    {
        std::lock_guard lock(mutex_);
        counters_.bytesIn += bytes.size();
        exchanges = session_.Receive(bytes, received);
        hangUp = session_.HangUpDue();
    }
    changed_.notify_all();
    const auto byteTime = ByteTime(options_.baud);
    for (UnitSession::Exchange& exchange : exchanges) {
        const bool swallowed = exchange.answer.empty() && exchange.fault != FaultKind::None;
        Log({Direction::ToUnit, std::chrono::system_clock::now(), exchange.command,
             swallowed ? exchange.fault : FaultKind::None});
        if (exchange.answer.empty()) continue;
        // The command's last byte reaches the unit after the whole frame's line time.
        if (!SleepUntil(received + byteTime * std::int64_t(exchange.command.size()) + options_.replyDelay)) return;
        Log({Direction::FromUnit, std::chrono::system_clock::now(), exchange.answer, exchange.fault});
        if (!WritePaced(exchange.answer)) break;
    }
    if (hangUp) {
        // The answers before the hang-up were on the line: let the program
        // take them in before the line goes, as a cable pulled after them
        // would. Closing the master discards what the slave has not read.
        WaitUntilSlaveHasRead(std::chrono::seconds(2));
        std::lock_guard lock(mutex_);
        counters_.hungUp = true;
        stopping_ = true;
    }
}

void VirtualUnit::WaitUntilSlaveHasRead(std::chrono::milliseconds limit) {
    // The kernel hands written bytes to the slave a moment later, so an
    // empty slave means "read" only once the bytes were seen there or the
    // hand-over has had its time.
    constexpr auto kHandOver = std::chrono::milliseconds(50);
    const auto start = SteadyClock::now();
    bool seen = false;
    while (!stopping_ && SteadyClock::now() < start + limit) {
        // The master has no count of what the other side has not read; a
        // descriptor of our own on the slave has.
        const int slave = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (slave < 0) return;
        int unread = 0;
        const bool known = ::ioctl(slave, FIONREAD, &unread) == 0;
        ::close(slave);
        if (!known) return;
        seen |= unread > 0;
        if (unread == 0 && (seen || SteadyClock::now() >= start + kHandOver)) return;
        if (!SleepUntil(SteadyClock::now() + std::chrono::milliseconds(2))) return;
    }
}

void VirtualUnit::Serve() {
    std::uint8_t buffer[4096];
    bool lineOpen = true;  // a fresh pty has seen no close yet
    while (!stopping_) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, 100) < 0 && errno != EINTR) break;
        if (stopping_) break;
        const short events = fds[0].revents;
        if (events & POLLIN) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                lineOpen = true;
                HandleBytes(std::span(buffer, std::size_t(n)));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // EIO: the program has closed its end.
        } else if (!(events & (POLLHUP | POLLERR))) {
            continue;  // nothing arrived
        }
        // The program closed the port: forget what it half sent and wait for
        // it to open the port again. Until then every poll reports the
        // hang-up at once, so the wait is a short sleep on the wake pipe.
        if (lineOpen) {
            std::lock_guard lock(mutex_);
            ++counters_.lineClosures;
            session_.LineReset();
        }
        lineOpen = false;
        pollfd wake{wakeRead_, POLLIN, 0};
        ::poll(&wake, 1, int(kClosedLineCheck.count()));
    }
    CloseLine();
}

}  // namespace t6::sim
