// SPDX-License-Identifier: GPL-3.0-or-later
// Our driver for the CH9326 USB-HID-to-UART bridge.
//
// The chip is a HID device with one interface (0) and two interrupt
// endpoints. Serial data travels in 32-byte reports both ways:
//
//   byte 0      N, the number of valid data bytes (0..31)
//   bytes 1..N  the data
//   the rest    zero
//
// OUT reports go to endpoint 0x02; IN reports arrive on endpoint 0x82, which
// the chip offers every 1 ms, often with N = 0. After power-up the chip's
// UART runs at 9600 8N1; the line settings reach it only as a HID SET_REPORT
// control transfer (an output report sent on the interrupt endpoint is taken
// as data), so the kernel's HID driver must let go of the interface while we
// hold it: Open detaches it and Close gives it back.
//
// One reader thread polls the IN endpoint and collects the data bytes in a
// buffer; the link takes them from there with BytesWaiting / ReadWaiting.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "link/usb_device.h"

namespace t6 {

inline constexpr std::uint16_t kCh9326VendorId = 0x1A86;
inline constexpr std::uint16_t kCh9326ProductId = 0xE010;

inline constexpr int kCh9326Interface = 0;
inline constexpr std::uint8_t kCh9326EndpointOut = 0x02;
inline constexpr std::uint8_t kCh9326EndpointIn = 0x82;
inline constexpr std::size_t kCh9326ReportSize = 32;
inline constexpr std::size_t kCh9326ReportData = kCh9326ReportSize - 1;  // 31 data bytes per report

// HID SET_REPORT (class request to the interface, output report 0) that
// carries the line settings.
inline constexpr std::uint8_t kHidSetReportRequestType = 0x21;
inline constexpr std::uint8_t kHidSetReport = 0x09;
inline constexpr std::uint16_t kHidOutputReport0 = 0x0200;

// The line settings in the codes the link passes: rate code (13 = 115200
// baud), parity code (4 = none), stop code (1 = one stop bit), data code
// (4 = 8 data bits) and the chip's report interval (48, about 9 ms).
struct Ch9326Line {
    std::uint8_t rate = 0;
    std::uint8_t parity = 0;
    std::uint8_t stop = 0;
    std::uint8_t data = 0;
    std::uint8_t interval = 0;
};

// The 32-byte SET_REPORT payload for a line, `FF cfg baud_hi baud_lo interval`
// and zeros; false when the line is not one the bridge layer supports.
bool EncodeCh9326Line(const Ch9326Line& line, std::span<std::uint8_t, kCh9326ReportSize> report);

class Ch9326Bridge {
public:
    explicit Ch9326Bridge(UsbBackend& backend);
    ~Ch9326Bridge();
    Ch9326Bridge(const Ch9326Bridge&) = delete;
    Ch9326Bridge& operator=(const Ch9326Bridge&) = delete;

    // Paths of the bridges attached now (vendor 0x1A86, product 0xE010).
    static std::vector<std::string> ListPaths(UsbBackend& backend);

    // Opens the bridge at the path and claims its interface, taking it from
    // the kernel's HID driver. Ok on success, else why it failed (Access:
    // the user lacks permission on the device node).
    UsbStatus Open(const std::string& path);
    bool IsOpen() const { return device_ != nullptr; }
    // Open and not found gone by the reader or a transfer.
    bool IsAttached() const { return device_ && !lost_; }

    bool GetAttributes(UsbDeviceIds& ids);
    bool SetLine(const Ch9326Line& line);
    // Write: the limit of each OUT and control transfer. Read: how long the
    // reader keeps trying through transfer errors before it takes the bridge
    // as gone (an unplug is seen at once).
    void SetTimeouts(unsigned readMs, unsigned writeMs);

    bool StartReader();
    void StopReader();

    // Sends the bytes (at most 31) as one report.
    bool WriteReport(std::span<const std::uint8_t> data);
    std::size_t BytesWaiting() const;
    // Moves up to out.size() waiting bytes into out; returns how many.
    std::size_t ReadWaiting(std::span<std::uint8_t> out);
    // ReadWaiting after waiting up to `timeout` for bytes; the wait ends
    // early when the bridge is found gone, and at once after WakeWaiters.
    std::size_t WaitAndRead(std::span<std::uint8_t> out, std::chrono::milliseconds timeout);
    // Ends the wait of WaitAndRead now and until the bridge is opened again.
    void WakeWaiters();

    // Stops the reader, releases the interface, gives it back to the kernel
    // driver if we took it, and closes the device. Harmless when closed.
    void Close();

    // Bytes the reader keeps at most; what arrives beyond is dropped.
    static constexpr std::size_t kReaderCapacity = 16384;
    // Each IN poll of the reader lasts at most this long, so it stops promptly.
    static constexpr unsigned kReaderPollMs = 50;
    // The reader's transfer buffer: room for a full-speed packet, so that an
    // endpoint that sends more than a report cannot overflow the transfer;
    // a transfer that brings two reports is split into both.
    static constexpr std::size_t kReaderTransferSize = 64;

private:
    void ReaderLoop();
    // Adds the data bytes of the reports in one IN transfer to the buffer.
    void KeepReportData(std::span<const std::uint8_t> transfer);
    void NoteStatus(UsbStatus status);
    void MarkLost();
    // ReadWaiting with the buffer's lock held.
    std::size_t TakeWaiting(std::span<std::uint8_t> out);

    UsbBackend& backend_;
    std::unique_ptr<UsbDevice> device_;
    bool driverDetached_ = false;
    std::atomic<bool> lost_{false};
    std::atomic<unsigned> readTimeoutMs_{2000};
    std::atomic<unsigned> writeTimeoutMs_{2000};

    std::thread reader_;
    std::atomic<bool> stopReader_{false};
    mutable std::mutex bufferMutex_;
    std::condition_variable arrived_;  // bytes came, the bridge went, or WakeWaiters
    bool woken_ = false;
    std::deque<std::uint8_t> buffer_;
};

}  // namespace t6
