// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <thread>

#include "link/port_lock.h"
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

SerialLine::SerialLine(const LinkHost& host, std::chrono::milliseconds writeTimeout)
    : host_(host), writeTimeout_(writeTimeout) {}

SerialLine::~SerialLine() { Close(); }

OpenResult SerialLine::Open(const std::string& path) {
    return InitPort(path, kBaud, 'N', 8, 0, kEvCts | kEvRxChar, kPortBufferSize);
}

OpenResult SerialLine::InitPort(const std::string& path, int baud, char parity, int dataBits, int stopBitCode,
                                unsigned eventMask, std::size_t bufferSize) {
    Close();
    eventMask_ = eventMask;
    portNumber_ = PortNumberOf(path);
    bufferSize_ = bufferSize;
    interrupt_.Reset();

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

void SerialLine::Close() {
    if (fd_ < 0) return;
    // The exclusive mark lives on the line, not on this descriptor, and
    // would outlast the close while anyone else holds the line open.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

ChannelStatus SerialLine::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return ChannelStatus::Lost;
    Purge();
    const std::size_t size = std::min(bytes.size(), bufferSize_);
    const auto deadline = std::chrono::steady_clock::now() + writeTimeout_;
    std::size_t done = 0;
    bool timedOut = false;
    while (done < size) {
        const ssize_t n = ::write(fd_, bytes.data() + done, size - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return ChannelStatus::Failed;
        pollfd p{fd_, POLLOUT, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
            timedOut = true;
            break;
        }
    }
    // The answer wait starts once the frame has left the port, as it does
    // with a write that completes on transmission. Input is not purged
    // after the write: a quick unit may already have begun its answer.
    if (timedOut || !WaitOutputDrained(deadline)) {
        ShowPortError("GetOverlappedResults() in WriteFile()", ETIMEDOUT, true);
    }
    return ChannelStatus::Ok;
}

ChannelRead SerialLine::Read(std::span<std::uint8_t> out, std::chrono::milliseconds timeout) {
    if (fd_ < 0) return {ChannelStatus::Lost, 0};
    if (!(eventMask_ & kEvRxChar)) {
        interrupt_.Wait(timeout);
        return {};
    }
    const WaitResult woke = WaitForAny({&interrupt_}, fd_, timeout);
    if (woke.kind == WaitResult::Kind::Error) {
        ShowPortError("WaitCommEvent()", woke.error, true);
        return {ChannelStatus::Lost, 0};
    }
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) != 0) return {ChannelStatus::Lost, 0};
    if (queued <= 0) {
        // A hung-up line reads as empty; poll tells it apart.
        if (woke.kind == WaitResult::Kind::Descriptor && (woke.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return {ChannelStatus::Lost, 0};
        return {};
    }
    const std::size_t want = std::min({std::size_t(queued), out.size(), bufferSize_});
    ssize_t n = -1;
    do {
        n = ::read(fd_, out.data(), want);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return {errno == EAGAIN ? ChannelStatus::Ok : ChannelStatus::Lost, 0};
    return {ChannelStatus::Ok, std::size_t(n)};
}

bool SerialLine::WaitOutputDrained(std::chrono::steady_clock::time_point deadline) const {
    for (;;) {
        int pending = 0;
        if (::ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending <= 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

void SerialLine::Purge() {
    if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

void SerialLine::ShowPortError(const char* call, int error, bool fromWorker) {
    if (!host_.ui) return;
    const std::string text = PortErrorText(call, std::strerror(error), portNumber_);
    // The worker never waits for the user.
    if (fromWorker)
        host_.ui->NotifyBox(text, kPortErrorTitle, BoxIcon::Error);
    else
        host_.ui->MessageBox(text, kPortErrorTitle, BoxIcon::Error);
}

// --- the link ---------------------------------------------------------------------

CSerialPort::CSerialPort(const LinkHost& host, SerialTimings timings)
    : line_(host, timings.writeTimeout), cycle_(Link::Serial, line_, host, timings.cycle) {}

CSerialPort::~CSerialPort() { ClosePort(); }

OpenResult CSerialPort::Open(const std::string& path) {
    ClosePort();
    return line_.Open(path);
}

OpenResult CSerialPort::InitPort(const std::string& path, int baud, char parity, int dataBits, int stopBitCode,
                                 unsigned eventMask, std::size_t bufferSize) {
    ClosePort();
    return line_.InitPort(path, baud, parity, dataBits, stopBitCode, eventMask, bufferSize);
}

bool CSerialPort::StartMonitoring() { return line_.IsOpen() && cycle_.Start(); }

void CSerialPort::ClosePort() {
    cycle_.Stop();
    line_.Close();
}

}  // namespace t6
