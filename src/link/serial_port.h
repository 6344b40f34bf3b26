// SPDX-License-Identifier: GPL-3.0-or-later
// CSerialPort: the link to the unit over a serial line (POSIX termios).
//
// SerialLine is the byte channel: it owns the descriptor, configures the
// line, and writes and reads bytes. CSerialPort runs the link cycle
// (protocol/link_cycle.h) over it; the cycle holds the timings the unit sees.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "link/event.h"
#include "protocol/byte_channel.h"
#include "protocol/link_cycle.h"
#include "protocol/transport.h"

namespace t6 {

// The event mask of InitPort: which port events the worker reacts to.
inline constexpr unsigned kEvRxChar = 0x0001;  // a byte arrived
inline constexpr unsigned kEvCts = 0x0008;     // the CTS line changed (not acted on)

struct SerialTimings {
    CycleTimings cycle;                            // the unit's timings, as the cycle keeps them
    std::chrono::milliseconds writeTimeout{1000};  // a write must leave the port within this
};

// Texts of the error box the link shows for a failing port call.
inline constexpr const char* kPortErrorTitle = "Application Error";
// Filled with the call's name, the system's text for the error and the port number.
std::string PortErrorText(const std::string& call, const std::string& systemText, int portNumber);
// The port number shown in error texts: the trailing digits of the path (0 when none).
int PortNumberOf(const std::string& path);

// The serial line as a byte channel. Opened exclusively, raw, with RTS on.
class SerialLine final : public ByteChannel {
public:
    SerialLine(const LinkHost& host, std::chrono::milliseconds writeTimeout);
    ~SerialLine() override;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // InitPort(path, 115200, 'N', 8, 0, kEvCts | kEvRxChar, 115200).
    OpenResult Open(const std::string& path) override;
    // Opens the line exclusively, raw, with the given settings and RTS on,
    // and purges both directions. Stop-bit code: 1 → 1.5 (2 on this
    // platform), 2 → 2, else 1. Parity letter, upper-cased: E even, O odd,
    // M mark, S space, else none. A configuration call that fails shows the
    // port error box and opening goes on. A line opened without kEvRxChar
    // in the event mask is never read.
    OpenResult InitPort(const std::string& path, int baud, char parity, int dataBits, int stopBitCode,
                        unsigned eventMask, std::size_t bufferSize);
    // Purges both directions, writes, and waits until the bytes have left
    // the port (a write that does not drain within the write timeout shows
    // the port error box and counts as done).
    ChannelStatus Write(std::span<const std::uint8_t> bytes) override;
    ChannelRead Read(std::span<std::uint8_t> out, std::chrono::milliseconds timeout) override;
    void Interrupt() override { interrupt_.Set(); }
    void Close() override;

    bool IsOpen() const { return fd_ >= 0; }

private:
    bool WaitOutputDrained(std::chrono::steady_clock::time_point deadline) const;
    void Purge();
    void ShowPortError(const char* call, int error, bool fromWorker);

    LinkHost host_;
    std::chrono::milliseconds writeTimeout_;
    int fd_ = -1;
    int portNumber_ = 0;
    unsigned eventMask_ = 0;
    std::size_t bufferSize_ = 0;
    Event interrupt_{Event::ResetMode::Manual};
};

class CSerialPort final : public Transport {
public:
    explicit CSerialPort(const LinkHost& host, SerialTimings timings = {});
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    Link Kind() const override { return Link::Serial; }
    OpenResult Open(const std::string& path) override;
    bool StartMonitoring() override;
    void Close() override { ClosePort(); }

    OpenResult InitPort(const std::string& path, int baud, char parity, int dataBits, int stopBitCode,
                        unsigned eventMask, std::size_t bufferSize);
    // Stops the worker (after any pause it is in) and closes the line.
    void ClosePort();

    bool IsOpen() const { return line_.IsOpen(); }
    bool IsRunning() const { return cycle_.Running(); }

private:
    SerialLine line_;
    LinkCycle cycle_;
};

}  // namespace t6
