// SPDX-License-Identifier: GPL-3.0-or-later
// CUsbPort: the link to the unit through a CH9326 USB-HID-to-UART bridge.
//
// UsbLine is the byte channel over the bridge layer (link/ch9326_bridge.h):
// it opens and checks the bridge, writes a frame as 31-byte reports and
// reads the answer from the bridge reader's buffer. CUsbPort runs the link
// cycle (protocol/link_cycle.h) over it, the same cycle and retry rule as the
// serial link's.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "link/ch9326_bridge.h"
#include "protocol/byte_channel.h"
#include "protocol/link_cycle.h"
#include "protocol/transport.h"

namespace t6 {

// Bytes of frame per report.
inline constexpr std::size_t kUsbReportBytes = kCh9326ReportData;  // 31
using UsbReport = std::array<std::uint8_t, kUsbReportBytes>;

// The report at `position` of the frame: its next bytes, at most 31, with
// the rest of the report zero. False, with the report cleared, when the
// position has passed the frame's end: there is no further report.
bool CutReport(std::span<const std::uint8_t> frame, std::size_t position, UsbReport& report);

// A report whose write fails is written again, this many times at most for
// one frame; the next failure fails the write.
inline constexpr int kReportRewrites = 5;

// The line the unit talks: rate code 13 (115200 baud), parity code 4 (none),
// stop code 1 (one stop bit), data code 4 (8 data bits), report interval 48.
inline constexpr Ch9326Line kUnitUsbLine{13, 4, 1, 4, 48};

// Texts of the link's message boxes (the bridge link's messages exist in
// Chinese only).
inline constexpr const char* kUsbOpenFailedText = "USB打开失败！";
inline constexpr const char* kUsbIdsUnreadableText = "获取设备VID PID失败";
inline constexpr const char* kUsbIdsWrongText = "设备VID PID不正确";
inline constexpr const char* kUsbReaderFailedText = "InitThreadData 失败！";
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

// The cycle's timings on this link: the unit stores a longPause frame
// behind the bridge within 3000 ms.
inline CycleTimings UsbCycleTimings() {
    CycleTimings t;
    t.longPause = std::chrono::milliseconds(3000);
    return t;
}

struct UsbTimings {
    CycleTimings cycle = UsbCycleTimings();
    std::chrono::milliseconds closeSettle{200};  // after closing, before the bridge is opened again
    unsigned bridgeTimeoutMs = 2000;             // bridge read and write timeouts
};

// The bridge as a byte channel.
class UsbLine final : public ByteChannel {
public:
    UsbLine(const LinkHost& host, UsbBackend& backend, unsigned bridgeTimeoutMs);

    // Opens the bridge, checks its ids, sets the unit's line, starts the
    // bridge's reader. Each failure shows its box (owner thread).
    OpenResult Open(const std::string& path) override;
    ChannelStatus Write(std::span<const std::uint8_t> bytes) override;
    ChannelRead Read(std::span<std::uint8_t> out, std::chrono::milliseconds timeout) override;
    void Interrupt() override { bridge_.WakeWaiters(); }
    // Stops the reader, closes the bridge and gives the kernel driver the
    // interface back.
    void Close() override { bridge_.Close(); }

    bool IsOpen() const { return bridge_.IsOpen(); }
    const std::string& Path() const { return path_; }
    const UsbDeviceIds& Ids() const { return ids_; }

private:
    void ShowOpenBox(const std::string& text);

    LinkHost host_;
    unsigned bridgeTimeoutMs_;
    Ch9326Bridge bridge_;
    std::string path_;
    UsbDeviceIds ids_;
    UsbReport report_{};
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

    OpenResult OpenDevice(const std::string& path);
    // Stops the worker (after a pause that follows a slow frame, but without
    // sitting out the wait for an answer), closes the bridge, then waits
    // closeSettle.
    void CloseDevice();

    bool IsOpen() const { return line_.IsOpen(); }
    bool IsRunning() const { return cycle_.Running(); }
    const std::string& Path() const { return line_.Path(); }
    std::uint16_t VendorId() const { return line_.Ids().vendorId; }
    std::uint16_t ProductId() const { return line_.Ids().productId; }
    std::uint16_t Version() const { return line_.Ids().version; }

private:
    UsbTimings timings_;
    UsbLine line_;
    LinkCycle cycle_;
};

}  // namespace t6
