// CSerialPort: the link to the unit over a serial line (POSIX termios).
//
// One worker thread alternates strictly between sending one frame and
// receiving its answer. It waits in one poll() for four things, in this
// order of precedence: the shutdown event, the write event, the next-frame
// event and the port descriptor becoming readable. The transmit record is
// the change frame (ChangeFrame()), the receive record SerialReceiveFrame();
// the receive record carries the retry and silence counters.
//
// Timings the unit sees (kept as the unit expects them): one frame in flight;
// answers awaited 500 ms (2000 ms after a slowReply frame; 1000 ms when
// nothing is in flight); then silence checks 100 ms apart, the sixth empty
// check meaning "no answer"; a frame is sent at most three times; pauses of
// 1000 ms after slowReply and 4000 ms after longPause frames; at least 20 ms
// from the end of an answer to the next frame.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/event.h"
#include "protocol/transport.h"

namespace t6 {

// The event mask of InitPort: which port events the worker reacts to.
inline constexpr unsigned kEvRxChar = 0x0001;  // a byte arrived
inline constexpr unsigned kEvCts = 0x0008;     // the CTS line changed (not acted on)

struct SerialTimings {
    std::chrono::milliseconds idleWait{1000};        // no frame in flight
    std::chrono::milliseconds answerWait{500};       // after a frame
    std::chrono::milliseconds slowAnswerWait{2000};  // after a slowReply frame
    std::chrono::milliseconds silenceCheck{100};     // between two silence checks
    int silenceChecks = 5;                           // "no answer" when the count exceeds this
    int retries = 2;                                 // resends before PortFailed
    std::chrono::milliseconds writeTimeout{1000};    // a write must leave the port within this
    std::chrono::milliseconds slowPause{1000};       // after sending a slowReply frame
    std::chrono::milliseconds longPause{4000};       // after sending a longPause frame
    std::chrono::milliseconds frameGap{20};          // from the end of an answer to the next frame
};

// Texts of the error box the link shows for a failing port call.
inline constexpr const char* kPortErrorTitle = "Application Error";
// Filled with the call's name, the system's text for the error and the port number.
std::string PortErrorText(const std::string& call, const std::string& systemText, int portNumber);
// The port number shown in error texts: the trailing digits of the path (0 when none).
int PortNumberOf(const std::string& path);

class CSerialPort final : public Transport {
public:
    explicit CSerialPort(const LinkHost& host, SerialTimings timings = {});
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    Link Kind() const override { return Link::Serial; }
    // InitPort(path, 115200, 'N', 8, 0, kEvCts | kEvRxChar, 115200).
    OpenResult Open(const std::string& path) override;
    bool StartMonitoring() override;
    void Close() override { ClosePort(); }

    // Opens the line exclusively, raw, with the given settings and RTS on,
    // and purges both directions. Stop-bit code: 1 → 1.5 (2 on this
    // platform), 2 → 2, else 1. Parity letter, upper-cased: E even, O odd,
    // M mark, S space, else none. A configuration call that fails shows the
    // port error box and opening goes on.
    OpenResult InitPort(const std::string& path, int baud, char parity, int dataBits, int stopBitCode,
                        unsigned eventMask, std::size_t bufferSize);
    // Stops the worker (after any pause it is in) and closes the line.
    void ClosePort();

    bool IsOpen() const { return fd_ >= 0; }
    bool IsRunning() const { return running_; }

private:
    void Worker();
    // One dispatch of the worker; false when the thread must end.
    bool Dispatch(const WaitResult& woke);
    void TakeNextFrame();
    void Send();
    void Receive();
    void NoAnswer();
    void PortFailed();
    // Waits (without any lock) until the frame gap after the last answer has
    // passed; false when the shutdown event came first.
    bool WaitFrameGap();
    bool WaitReadable(std::chrono::milliseconds timeout);
    // Bytes waiting to be read; -1 when the line is gone.
    int QueuedInput() const;
    bool WaitOutputDrained(std::chrono::steady_clock::time_point deadline) const;
    void Purge();
    void ShowPortError(const char* call, int error, bool fromWorker);

    LinkHost host_;
    SerialTimings timings_;
    int fd_ = -1;
    int portNumber_ = 0;
    unsigned eventMask_ = 0;
    std::vector<std::uint8_t> readBuffer_;
    std::vector<std::uint8_t> writeBuffer_;

    Event shutdown_{Event::ResetMode::Manual};
    Event write_{Event::ResetMode::Manual};
    Event nextFrame_{Event::ResetMode::Manual};
    std::mutex portLock_;

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::chrono::steady_clock::time_point answerEnd_{};
};

}  // namespace t6
