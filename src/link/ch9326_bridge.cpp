// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ch9326_bridge.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <system_error>

namespace t6 {

namespace {

// The lines the bridge layer can set, in the codes the link passes and the
// bytes the chip takes for them: its frame-format byte and its baud-rate
// word, high byte first. The unit talks 115200 8N1 only, so that is the one
// entry; another rate or format is added here as a row.
struct LineEntry {
    std::uint8_t rate, parity, stop, data;   // link codes
    std::uint8_t format, baudHigh, baudLow;  // chip bytes
};
constexpr LineEntry kLines[] = {
    {13, 4, 1, 4, 0xC7, 0x83, 0xCC},  // 115200 baud, no parity, 1 stop bit, 8 data bits
};

constexpr std::uint8_t kLineReportMarker = 0xFF;

}  // namespace

bool EncodeCh9326Line(const Ch9326Line& line, std::span<std::uint8_t, kCh9326ReportSize> report) {
    const auto* entry = std::find_if(std::begin(kLines), std::end(kLines), [&](const LineEntry& e) {
        return e.rate == line.rate && e.parity == line.parity && e.stop == line.stop && e.data == line.data;
    });
    if (entry == std::end(kLines)) return false;
    std::fill(report.begin(), report.end(), 0);
    report[0] = kLineReportMarker;
    report[1] = entry->format;
    report[2] = entry->baudHigh;
    report[3] = entry->baudLow;
    report[4] = line.interval;
    return true;
}

Ch9326Bridge::Ch9326Bridge(UsbBackend& backend) : backend_(backend) {}

Ch9326Bridge::~Ch9326Bridge() { Close(); }

std::vector<std::string> Ch9326Bridge::ListPaths(UsbBackend& backend) {
    return backend.ListPaths(kCh9326VendorId, kCh9326ProductId);
}

UsbStatus Ch9326Bridge::Open(const std::string& path) {
    Close();
    UsbStatus status = UsbStatus::Ok;
    std::unique_ptr<UsbDevice> device = backend_.Open(path, status);
    if (!device) return status;

    bool driverActive = false;
    status = device->KernelDriverActive(kCh9326Interface, driverActive);
    // Platforms without kernel-driver control have no driver to move aside.
    if (status != UsbStatus::Ok && status != UsbStatus::NotSupported) return status;
    if (driverActive) {
        status = device->DetachKernelDriver(kCh9326Interface);
        if (status != UsbStatus::Ok) return status;
    }
    status = device->ClaimInterface(kCh9326Interface);
    if (status != UsbStatus::Ok) {
        if (driverActive) device->AttachKernelDriver(kCh9326Interface);
        return status;
    }
    device_ = std::move(device);
    driverDetached_ = driverActive;
    lost_ = false;
    std::lock_guard lock(bufferMutex_);
    woken_ = false;
    return UsbStatus::Ok;
}

bool Ch9326Bridge::GetAttributes(UsbDeviceIds& ids) {
    if (!device_) return false;
    const UsbStatus status = device_->ReadIds(ids);
    NoteStatus(status);
    return status == UsbStatus::Ok;
}

bool Ch9326Bridge::SetLine(const Ch9326Line& line) {
    std::array<std::uint8_t, kCh9326ReportSize> report{};
    if (!device_ || !EncodeCh9326Line(line, report)) return false;
    const UsbTransfer result = device_->ControlOut(kHidSetReportRequestType, kHidSetReport, kHidOutputReport0,
                                                   kCh9326Interface, report, writeTimeoutMs_);
    NoteStatus(result.status);
    return result.status == UsbStatus::Ok && result.length == int(report.size());
}

void Ch9326Bridge::SetTimeouts(unsigned readMs, unsigned writeMs) {
    readTimeoutMs_ = readMs;
    writeTimeoutMs_ = writeMs;
}

bool Ch9326Bridge::StartReader() {
    if (!IsAttached()) return false;
    if (reader_.joinable()) return true;
    stopReader_ = false;
    try {
        reader_ = std::thread([this] { ReaderLoop(); });
    } catch (const std::system_error&) {
        return false;  // no thread to be had: the link reports that the reader did not start
    }
    return true;
}

void Ch9326Bridge::StopReader() {
    stopReader_ = true;
    if (reader_.joinable()) reader_.join();
    std::lock_guard lock(bufferMutex_);
    buffer_.clear();
}

void Ch9326Bridge::ReaderLoop() {
    using Clock = std::chrono::steady_clock;
    std::array<std::uint8_t, kReaderTransferSize> report{};
    Clock::time_point firstError{};
    bool failing = false;
    while (!stopReader_) {
        const UsbTransfer result = device_->InterruptIn(kCh9326EndpointIn, report, kReaderPollMs);
        if (result.status == UsbStatus::Ok || result.status == UsbStatus::Timeout) {
            failing = false;
            const std::size_t moved = std::min<std::size_t>(std::size_t(std::max(result.length, 0)), report.size());
            KeepReportData(std::span<const std::uint8_t>(report).first(moved));
            continue;
        }
        if (result.status == UsbStatus::NoDevice) {
            MarkLost();
            return;
        }
        // A stall or bus error may pass; one that lasts the read timeout means the bridge is gone.
        const Clock::time_point now = Clock::now();
        if (!failing) {
            failing = true;
            firstError = now;
        } else if (now - firstError >= std::chrono::milliseconds(readTimeoutMs_.load())) {
            MarkLost();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kReaderPollMs));
    }
}

void Ch9326Bridge::KeepReportData(std::span<const std::uint8_t> transfer) {
    std::lock_guard lock(bufferMutex_);
    // With a 32-byte endpoint a whole report is no short packet, so one
    // transfer can carry two reports back to back: each is taken on its own.
    for (std::size_t at = 0; at < transfer.size(); at += kCh9326ReportSize) {
        const std::span<const std::uint8_t> one =
            transfer.subspan(at, std::min(kCh9326ReportSize, transfer.size() - at));
        // N beyond the bytes that arrived, or beyond 31, is cut to what is there.
        const std::size_t count = std::min<std::size_t>({one[0], kCh9326ReportData, one.size() - 1});
        const std::size_t room = kReaderCapacity - buffer_.size();
        buffer_.insert(buffer_.end(), one.begin() + 1, one.begin() + 1 + std::ptrdiff_t(std::min(count, room)));
    }
    if (!buffer_.empty()) arrived_.notify_all();
}

bool Ch9326Bridge::WriteReport(std::span<const std::uint8_t> data) {
    if (!device_ || data.size() > kCh9326ReportData) return false;
    std::array<std::uint8_t, kCh9326ReportSize> report{};
    report[0] = std::uint8_t(data.size());
    std::copy(data.begin(), data.end(), report.begin() + 1);
    const UsbTransfer result = device_->InterruptOut(kCh9326EndpointOut, report, writeTimeoutMs_);
    NoteStatus(result.status);
    return result.status == UsbStatus::Ok && result.length == int(report.size());
}

std::size_t Ch9326Bridge::BytesWaiting() const {
    std::lock_guard lock(bufferMutex_);
    return buffer_.size();
}

std::size_t Ch9326Bridge::ReadWaiting(std::span<std::uint8_t> out) {
    std::lock_guard lock(bufferMutex_);
    return TakeWaiting(out);
}

std::size_t Ch9326Bridge::TakeWaiting(std::span<std::uint8_t> out) {
    const std::size_t count = std::min(out.size(), buffer_.size());
    std::copy_n(buffer_.begin(), count, out.begin());
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(count));
    return count;
}

std::size_t Ch9326Bridge::WaitAndRead(std::span<std::uint8_t> out, std::chrono::milliseconds timeout) {
    std::unique_lock lock(bufferMutex_);
    arrived_.wait_for(lock, timeout, [this] { return !buffer_.empty() || lost_ || woken_; });
    return TakeWaiting(out);
}

void Ch9326Bridge::WakeWaiters() {
    {
        std::lock_guard lock(bufferMutex_);
        woken_ = true;
    }
    arrived_.notify_all();
}

void Ch9326Bridge::Close() {
    StopReader();
    if (!device_) return;
    // After an unplug these fail; there is nothing left to give back then.
    device_->ReleaseInterface(kCh9326Interface);
    if (driverDetached_) device_->AttachKernelDriver(kCh9326Interface);
    device_.reset();
    driverDetached_ = false;
    lost_ = false;
}

void Ch9326Bridge::NoteStatus(UsbStatus status) {
    if (status == UsbStatus::NoDevice) MarkLost();
}

void Ch9326Bridge::MarkLost() {
    {
        // Under the buffer's lock, so that a waiter cannot miss it between
        // its look and its sleep.
        std::lock_guard lock(bufferMutex_);
        lost_ = true;
    }
    arrived_.notify_all();
}

}  // namespace t6
