// CUsbPort: the link to the unit through a CH9326 USB-HID-to-UART bridge.
//
// The same one-frame-in-flight cycle as the serial link, over the bridge
// layer (link/ch9326_bridge.h): take a frame from the send queue or the
// change detector, write it as 31-byte reports, collect the answer from the
// bridge reader's buffer, hand it to the receive parser, go on. The worker
// waits for four events in this order of precedence: shutdown, next frame,
// write, read. The transmit record is UsbTransmitFrame(), which also carries
// the link's retry counter; the receive record is UsbReceiveFrame().
//
// Retries differ from the serial link's: an answer is awaited in rounds of
// 200 ms (a 100 ms check of the buffer, a 100 ms pause after feeding it);
// fifteen rounds without a byte, about three seconds, or a bridge that has
// gone, end the link at once. A frame is not sent again; a report whose write
// fails is written again, up to five more times for one frame.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "link/ch9326_bridge.h"
#include "link/event.h"
#include "protocol/transport.h"

namespace t6 {

// Bytes of frame per report.
inline constexpr std::size_t kUsbReportBytes = kCh9326ReportData;  // 31
using UsbReport = std::array<std::uint8_t, kUsbReportBytes>;

// Cuts the next report of the frame in the record (length + 4 bytes from
// chunkPos on) into report, which is cleared first. False when chunkPos has
// passed the frame's end (or the length field does not fit the record):
// there is no further report. A report with fewer than 31 frame bytes is the
// last; its remaining bytes stay zero and lastChunk is set. chunkPos advances
// by 31 with every report.
bool NextReport(FrameRecord& record, UsbReport& report);

// The line the unit talks: rate code 13 (115200 baud), parity code 4 (none),
// stop code 1 (one stop bit), data code 4 (8 data bits), report interval 48.
inline constexpr Ch9326Line kUnitUsbLine{13, 4, 1, 4, 48};

// Texts of the link's message boxes (the bridge link's messages exist in
// Chinese only).
inline constexpr const char* kUsbOpenFailedText = "USB打开失败！";
inline constexpr const char* kUsbIdsUnreadableText = "获取设备VID PID失败";
inline constexpr const char* kUsbIdsWrongText = "设备VID PID不正确";
inline constexpr const char* kUsbReaderFailedText = "InitThreadData 失败！";
inline constexpr const char* kUsbNotConnectedText = "设备未连接";
// What the user can do when the bridge's device node is refused; the
// connection adds it to the box that ends the search.
inline constexpr const char* kUsbAccessHintEnglish =
    "No permission to open the USB bridge. Install the udev rule: "
    "sudo cp res/udev/70-t6-ch9326.rules /etc/udev/rules.d/ && "
    "sudo udevadm control --reload-rules && sudo udevadm trigger, "
    "then unplug the bridge and plug it in again.";
inline constexpr const char* kUsbAccessHintChinese =
    "没有打开 USB 设备的权限。请安装 udev 规则："
    "sudo cp res/udev/70-t6-ch9326.rules /etc/udev/rules.d/ && "
    "sudo udevadm control --reload-rules && sudo udevadm trigger，"
    "然后拔下设备再重新插入。";

struct UsbTimings {
    std::chrono::milliseconds idleWait{50};       // event wait while no frame is in flight
    std::chrono::milliseconds inFlightWait{100};  // event wait while a frame is in flight
    std::chrono::milliseconds cycleSleep{50};     // after each dispatch
    std::chrono::milliseconds silenceCheck{100};  // after an empty check, and after each feed
    int silenceChecks = 15;                       // "no answer" when the count of empty checks exceeds this
    int failAt = 6;                               // retry counter value that ends the link
    std::chrono::milliseconds slowPause{1000};    // after sending a slowReply frame
    std::chrono::milliseconds longPause{3000};    // after sending a longPause frame
    std::chrono::milliseconds closeSettle{200};   // after closing, before the bridge is opened again
    unsigned bridgeTimeoutMs = 2000;              // bridge read and write timeouts
};

class CUsbPort final : public Transport {
public:
    explicit CUsbPort(const LinkHost& host, UsbBackend& backend = LibusbBackend(), UsbTimings timings = {});
    ~CUsbPort() override;
    CUsbPort(const CUsbPort&) = delete;
    CUsbPort& operator=(const CUsbPort&) = delete;

    Link Kind() const override { return Link::Usb; }
    OpenResult Open(const std::string& path) override { return OpenDevice(path); }
    bool StartMonitoring() override;
    void Close() override { CloseDevice(); }

    // Opens the bridge, checks its ids, sets the unit's line, starts the
    // bridge's reader. Each failure shows its box (owner thread).
    OpenResult OpenDevice(const std::string& path);
    // Stops the worker (after a pause that follows a slow frame, but without
    // sitting out the wait for an answer), stops the reader, closes the
    // bridge and gives the kernel driver the interface back, then waits
    // closeSettle.
    void CloseDevice();

    bool IsOpen() const { return bridge_.IsOpen(); }
    bool IsRunning() const { return running_; }
    const std::string& Path() const { return path_; }
    std::uint16_t VendorId() const { return ids_.vendorId; }
    std::uint16_t ProductId() const { return ids_.productId; }
    std::uint16_t Version() const { return ids_.version; }

private:
    void Worker();
    // One dispatch of the worker; false when the thread must end.
    bool Dispatch(const WaitResult& woke);
    void TakeNextFrame();
    bool Send();
    // Waits for the answer and feeds it to the parser; false on silence, a
    // lost bridge, or the shutdown event.
    bool Receive();
    // Counts a failed step; at failAt the link fails, else the step runs again.
    void Retry(Event& step);
    void PortFailed();
    void ShowOpenBox(const std::string& text);
    // Sleeps, but wakes early for the shutdown event (between cycles and
    // while an answer is awaited).
    void Pause(std::chrono::milliseconds duration);

    LinkHost host_;
    UsbTimings timings_;
    Ch9326Bridge bridge_;
    std::string path_;
    UsbDeviceIds ids_;
    UsbReport report_{};
    std::vector<std::uint8_t> readBuffer_;

    Event shutdown_{Event::ResetMode::Manual};
    Event nextFrame_{Event::ResetMode::Manual};
    Event write_{Event::ResetMode::Manual};
    Event read_{Event::ResetMode::Manual};

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
};

}  // namespace t6
