#include "link/serial_port.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "link/port_lock.h"
#include "protocol/change.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/send_queue.h"
#include "protocol/ui_services.h"

namespace t6 {

namespace {

constexpr int kBaud = 115200;
constexpr std::size_t kPortBufferSize = 115200;

speed_t SpeedCode(int baud) {
    switch (baud) {
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 230400: return B230400;
        default: return B115200;
    }
}

tcflag_t DataBitsFlag(int bits) {
    switch (bits) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        default: return CS8;
    }
}

// Parity and stop bits as the Windows-style arguments name them.
void ApplyFraming(termios& tio, char parityLetter, int stopBitCode) {
    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR | CSTOPB);
    switch (std::toupper(static_cast<unsigned char>(parityLetter))) {
        case 'E': tio.c_cflag |= PARENB; break;
        case 'O': tio.c_cflag |= PARENB | PARODD; break;
        case 'M': tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case 'S': tio.c_cflag |= PARENB | CMSPAR; break;
        default: break;
    }
    // 1 asks for 1.5 stop bits, which termios cannot express; 2 is the nearest.
    if (stopBitCode == 1 || stopBitCode == 2) tio.c_cflag |= CSTOPB;
}

}  // namespace

std::string PortErrorText(const std::string& call, const std::string& systemText, int portNumber) {
    char text[512];
    std::snprintf(text, sizeof text, "WARNING:  %s Failed with the following error: \n%s\nPort: %d\n", call.c_str(),
                  systemText.c_str(), portNumber);
    return text;
}

int PortNumberOf(const std::string& path) {
    std::size_t end = path.size();
    std::size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(path[start - 1]))) --start;
    if (start == end) return 0;
    // At most nine digits, so the number fits an int.
    start = std::max(start, end - std::min<std::size_t>(end - start, 9));
    return std::stoi(path.substr(start));
}

CSerialPort::CSerialPort(const LinkHost& host, SerialTimings timings) : host_(host), timings_(timings) {}

CSerialPort::~CSerialPort() { ClosePort(); }

OpenResult CSerialPort::Open(const std::string& path) {
    return InitPort(path, kBaud, 'N', 8, 0, kEvCts | kEvRxChar, kPortBufferSize);
}

OpenResult CSerialPort::InitPort(const std::string& path, int baud, char parity, int dataBits, int stopBitCode,
                                 unsigned eventMask, std::size_t bufferSize) {
    ClosePort();
    eventMask_ = eventMask;
    portNumber_ = PortNumberOf(path);
    readBuffer_.assign(bufferSize, 0);
    writeBuffer_.assign(bufferSize, 0);
    shutdown_.Reset();
    write_.Reset();
    nextFrame_.Reset();
    stop_ = false;

    std::lock_guard port(portLock_);
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return PortOpenFailure(path, errno);
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        // Not a terminal line at all: nothing the unit could be behind.
        ::close(fd);
        return NotASerialLine(path);
    }
    // One program per line, root included; the lock goes with the descriptor.
    if (auto held = LockPort(fd, path)) {
        ::close(fd);
        return *held;
    }
    // Exclusive use: further opens fail with EBUSY until this one closes.
    if (::ioctl(fd, TIOCEXCL) != 0) ShowPortError("ioctl(TIOCEXCL)", errno, false);

    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | CRTSCTS | HUPCL);
    tio.c_cflag |= CLOCAL | CREAD | DataBitsFlag(dataBits);
    ApplyFraming(tio, parity, stopBitCode);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, SpeedCode(baud)) != 0 || ::cfsetospeed(&tio, SpeedCode(baud)) != 0) {
        ShowPortError("cfsetspeed()", errno, false);
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) ShowPortError("tcsetattr()", errno, false);

    // RTS on. A pseudo-terminal has no modem lines and refuses the call; that
    // is no fault of the line.
    int rts = TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIS, &rts) != 0 && errno != ENOTTY && errno != EINVAL) {
        ShowPortError("ioctl(TIOCMBIS)", errno, false);
    }
    fd_ = fd;
    Purge();
    return {OpenStatus::Ok, {}, {}};
}

bool CSerialPort::StartMonitoring() {
    if (fd_ < 0 || thread_.joinable()) return false;
    answerEnd_ = {};
    // A line that failed before may have left half an answer and its retry
    // count in the receive record; the new line starts from a clean one.
    TheSendQueue().ResetFrames(Link::Serial, false);
    running_ = true;
    try {
        thread_ = std::thread([this] { Worker(); });
    } catch (const std::system_error&) {
        running_ = false;
        return false;
    }
    write_.Reset();
    nextFrame_.Set();
    return true;
}

void CSerialPort::ClosePort() {
    if (thread_.joinable()) {
        // The worker sees the event at the top of its cycle, after any pause.
        shutdown_.Set();
        thread_.join();
    }
    running_ = false;
    std::lock_guard port(portLock_);
    if (fd_ >= 0) {
        // The exclusive mark lives on the line, not on this descriptor, and
        // would outlast the close while anyone else holds the line open.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
}

void CSerialPort::Worker() {
    for (;;) {
        if (stop_) break;
        const FrameRecord& transmit = ChangeFrame();
        std::chrono::milliseconds wait = timings_.idleWait;
        if (transmit.sent) wait = transmit.slowReply ? timings_.slowAnswerWait : timings_.answerWait;

        const WaitResult woke = WaitForAny({&shutdown_, &write_, &nextFrame_}, fd_, wait);
        if (woke.kind == WaitResult::Kind::Event && woke.eventIndex == 2 && !WaitFrameGap()) break;
        std::lock_guard link(LinkLock());
        if (!Dispatch(woke)) break;
    }
    running_ = false;
}

bool CSerialPort::WaitFrameGap() {
    const auto due = answerEnd_ + timings_.frameGap;
    const auto now = std::chrono::steady_clock::now();
    if (now >= due) return true;
    return !shutdown_.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(due - now) +
                           std::chrono::milliseconds(1));
}

bool CSerialPort::Dispatch(const WaitResult& woke) {
    switch (woke.kind) {
        case WaitResult::Kind::Event:
            if (woke.eventIndex == 0) return false;
            if (woke.eventIndex == 1) Send();
            else TakeNextFrame();
            return true;
        case WaitResult::Kind::Descriptor:
            if (woke.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                // The line went away (unplugged adapter, closed pseudo-terminal).
                PortFailed();
                return true;
            }
            if (eventMask_ & kEvRxChar) Receive();
            return true;
        case WaitResult::Kind::Timeout:
            if (eventMask_ & kEvRxChar) Receive();
            return true;
        case WaitResult::Kind::Error:
            ShowPortError("WaitCommEvent()", woke.error, true);
            PortFailed();
            return true;
    }
    return true;
}

void CSerialPort::TakeNextFrame() {
    if (!TheSendQueue().TakeHead(ChangeFrame())) NextChangeFrame();
    nextFrame_.Reset();
    write_.Set();
}

void CSerialPort::Send() {
    write_.Reset();
    FrameRecord& transmit = ChangeFrame();
    {
        std::lock_guard port(portLock_);
        Purge();
        const auto frame = FrameBytes(transmit);
        const std::size_t size = std::min(frame.size(), writeBuffer_.size());
        std::copy_n(frame.begin(), size, writeBuffer_.begin());

        const auto deadline = std::chrono::steady_clock::now() + timings_.writeTimeout;
        std::size_t done = 0;
        bool timedOut = false;
        while (done < size) {
            const ssize_t n = ::write(fd_, writeBuffer_.data() + done, size - done);
            if (n > 0) {
                done += std::size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) {
                PortFailed();
                return;
            }
            pollfd p{fd_, POLLOUT, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
                timedOut = true;
                break;
            }
        }
        // The answer wait starts once the frame has left the port, as it does
        // with a write that completes on transmission.
        if (timedOut || !WaitOutputDrained(deadline)) {
            ShowPortError("GetOverlappedResults() in WriteFile()", ETIMEDOUT, true);
        }
        // Input is not purged here: a quick unit may already have begun its answer.
        SerialReceiveFrame().sent = 1;
        transmit.sent = 1;
        if (transmit.progressStep != 0 && host_.ui) host_.ui->SetProgress(transmit.progressStep);
        if (transmit.slowReply) std::this_thread::sleep_for(timings_.slowPause);
        if (transmit.longPause) std::this_thread::sleep_for(timings_.longPause);
    }
}

void CSerialPort::Receive() {
    FrameRecord& receive = SerialReceiveFrame();
    bool bytesJustRead = false;
    for (;;) {
        if (shutdown_.IsSet()) return;
        const int queued = QueuedInput();
        if (queued == 0) {
            if (bytesJustRead) {
                // More of the answer may be on its way; a quiet check counts only
                // once nothing came for a whole check interval.
                bytesJustRead = false;
                WaitReadable(timings_.silenceCheck);
                continue;
            }
            if (++receive.silenceCount > timings_.silenceChecks) {
                NoAnswer();
                return;
            }
            WaitReadable(timings_.silenceCheck);
            continue;
        }

        ssize_t n = -1;
        if (queued > 0) {
            std::lock_guard port(portLock_);
            const std::size_t want = std::min<std::size_t>(std::size_t(queued), readBuffer_.size());
            do {
                n = ::read(fd_, readBuffer_.data(), want);
            } while (n < 0 && errno == EINTR);
        }
        if (n < 0 && (queued < 0 || errno != EAGAIN)) {
            // The line is gone: one resend, then the failure.
            if (receive.retryCount != 0) {
                PortFailed();
                TheSendQueue().ResetFrames(Link::Serial, true);
                return;
            }
            NoAnswer();
            return;
        }
        if (n <= 0) continue;

        const FeedResult fed = Feed(Link::Serial, readBuffer_.data(), std::size_t(n));
        if (fed == FeedResult::Valid) {
            answerEnd_ = std::chrono::steady_clock::now();
            nextFrame_.Set();
            std::lock_guard port(portLock_);
            Purge();
            return;
        }
        // After a bad answer the rest of it is ignored: straight to the silence checks.
        bytesJustRead = fed == FeedResult::Incomplete;
    }
}

void CSerialPort::NoAnswer() {
    FrameRecord& receive = SerialReceiveFrame();
    const std::uint8_t retries = std::uint8_t(receive.retryCount + 1);
    if (retries > timings_.retries) {
        PortFailed();
        TheSendQueue().ResetFrames(Link::Serial, true);
        return;
    }
    ClearFrameRecord(receive);
    receive.retryCount = retries;
    write_.Set();
}

void CSerialPort::PortFailed() {
    if (stop_.exchange(true)) return;
    if (host_.messages) {
        host_.messages->Post(WM_LINK_FAILED, static_cast<std::intptr_t>(Link::Serial), ChangeFrame().infoRequest);
    }
}

bool CSerialPort::WaitReadable(std::chrono::milliseconds timeout) {
    const WaitResult r = WaitForAny({&shutdown_}, fd_, timeout);
    return r.kind == WaitResult::Kind::Descriptor;
}

int CSerialPort::QueuedInput() const {
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &queued) != 0) return -1;
    if (queued == 0) {
        // A hung-up line reads as empty; poll tells it apart.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return -1;
    }
    return queued;
}

bool CSerialPort::WaitOutputDrained(std::chrono::steady_clock::time_point deadline) const {
    for (;;) {
        int pending = 0;
        if (::ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending <= 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

void CSerialPort::Purge() {
    if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

void CSerialPort::ShowPortError(const char* call, int error, bool fromWorker) {
    if (!host_.ui) return;
    const std::string text = PortErrorText(call, std::strerror(error), portNumber_);
    // The worker holds the link lock and never waits for the user.
    if (fromWorker) host_.ui->NotifyBox(text, kPortErrorTitle, BoxIcon::Error);
    else host_.ui->MessageBox(text, kPortErrorTitle, BoxIcon::Error);
}

}  // namespace t6
