// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/usb_port.h"

#include <algorithm>
#include <thread>

#include "protocol/ui_services.h"

namespace t6 {

bool CutReport(std::span<const std::uint8_t> frame, std::size_t position, UsbReport& report) {
    report.fill(0);
    if (position >= frame.size()) return false;
    const std::size_t count = std::min(kUsbReportBytes, frame.size() - position);
    std::copy_n(frame.begin() + std::ptrdiff_t(position), count, report.begin());
    return true;
}

namespace {

// The title of the link's boxes, as the connection's.
constexpr const char* kBoxTitle = "T6";

}  // namespace

// --- the bridge as a byte channel ----------------------------------------------

UsbLine::UsbLine(const LinkHost& host, UsbBackend& backend, unsigned bridgeTimeoutMs)
    : host_(host), bridgeTimeoutMs_(bridgeTimeoutMs), bridge_(backend) {}

void UsbLine::ShowOpenBox(const std::string& text) {
    if (host_.ui) host_.ui->MessageBox(text, kBoxTitle, BoxIcon::Warning);
}

OpenResult UsbLine::Open(const std::string& path) {
    Close();
    const UsbStatus status = bridge_.Open(path);
    if (status != UsbStatus::Ok) {
        ShowOpenBox(kUsbOpenFailedText);
        // What to do about a refused device node goes into the box that ends the search.
        if (status == UsbStatus::Access)
            return {OpenStatus::AccessDenied, kUsbAccessHintEnglish, kUsbAccessHintChinese};
        return {};
    }
    path_ = path;
    if (!bridge_.GetAttributes(ids_)) {
        ShowOpenBox(kUsbIdsUnreadableText);
        bridge_.Close();
        return {};
    }
    if (ids_.vendorId != kCh9326VendorId || ids_.productId != kCh9326ProductId) {
        ShowOpenBox(kUsbIdsWrongText);
        bridge_.Close();
        return {};
    }
    // Sent after every open: the chip may have been re-plugged and be back at 9600 baud.
    bridge_.SetLine(kUnitUsbLine);
    bridge_.SetTimeouts(bridgeTimeoutMs_, bridgeTimeoutMs_);
    if (!bridge_.StartReader()) {
        ShowOpenBox(kUsbReaderFailedText);
        return {};
    }
    return {OpenStatus::Ok};
}

ChannelStatus UsbLine::Write(std::span<const std::uint8_t> bytes) {
    if (!bridge_.IsAttached()) return ChannelStatus::Lost;
    int failures = 0;
    // Every report carries 31 bytes, the last one zero-padded; one that
    // fails is written again, so the unit sees the frame once and whole.
    for (std::size_t position = 0; CutReport(bytes, position, report_);) {
        if (bridge_.WriteReport(report_)) {
            position += kUsbReportBytes;
            continue;
        }
        if (!bridge_.IsAttached()) return ChannelStatus::Lost;
        if (++failures > kReportRewrites) return ChannelStatus::Failed;
    }
    return ChannelStatus::Ok;
}

ChannelRead UsbLine::Read(std::span<std::uint8_t> out, std::chrono::milliseconds timeout) {
    const std::size_t count = bridge_.WaitAndRead(out, timeout);
    if (count == 0 && !bridge_.IsAttached()) return {ChannelStatus::Lost, 0};
    return {ChannelStatus::Ok, count};
}

// --- the link ---------------------------------------------------------------------

CUsbPort::CUsbPort(const LinkHost& host, UsbBackend& backend, UsbTimings timings)
    : timings_(timings), line_(host, backend, timings.bridgeTimeoutMs), cycle_(Link::Usb, line_, host, timings.cycle) {}

CUsbPort::~CUsbPort() { CloseDevice(); }

OpenResult CUsbPort::OpenDevice(const std::string& path) {
    CloseDevice();
    return line_.Open(path);
}

bool CUsbPort::StartMonitoring() {
    if (!line_.IsOpen()) return false;
    return cycle_.Running() || cycle_.Start();
}

void CUsbPort::CloseDevice() {
    const bool wasOpen = line_.IsOpen();
    cycle_.Stop();
    line_.Close();
    if (wasOpen) std::this_thread::sleep_for(timings_.closeSettle);
}

}  // namespace t6
