#include "link/usb_port.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "protocol/change.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/send_queue.h"
#include "protocol/ui_services.h"

namespace t6 {

bool NextReport(FrameRecord& record, UsbReport& report) {
    report.fill(0);
    const std::span<const std::uint8_t> frame = FrameBytes(record);
    const std::size_t position = record.chunkPos.get();
    if (position >= frame.size()) return false;
    const std::size_t count = std::min(kUsbReportBytes, frame.size() - position);
    std::copy_n(frame.begin() + std::ptrdiff_t(position), count, report.begin());
    if (count < kUsbReportBytes) record.lastChunk.set(1);
    record.chunkPos.set(std::uint16_t(position + kUsbReportBytes));
    return true;
}

namespace {

// The title of the link's boxes, as the connection's.
constexpr const char* kBoxTitle = "T6";

// A report whose write failed is cut again on the next attempt.
void RewindReport(FrameRecord& record) {
    record.chunkPos.set(std::uint16_t(record.chunkPos.get() - kUsbReportBytes));
    record.lastChunk.set(0);
}

// A new frame starts its cycle afresh, whatever its record carried from an
// earlier link: not yet sent, cut from its first byte, no retries counted.
void StartCycle(FrameRecord& record) {
    record.sent = 0;
    record.chunkPos.set(0);
    record.lastChunk.set(0);
    record.retryCount = 0;
}

}  // namespace

CUsbPort::CUsbPort(const LinkHost& host, UsbBackend& backend, UsbTimings timings)
    : host_(host), timings_(timings), bridge_(backend), readBuffer_(Ch9326Bridge::kReaderCapacity) {}

CUsbPort::~CUsbPort() { CloseDevice(); }

void CUsbPort::ShowOpenBox(const std::string& text) {
    if (host_.ui) host_.ui->MessageBox(text, kBoxTitle, BoxIcon::Warning);
}

OpenResult CUsbPort::OpenDevice(const std::string& path) {
    CloseDevice();
    const UsbStatus status = bridge_.Open(path);
    if (status != UsbStatus::Ok) {
        ShowOpenBox(kUsbOpenFailedText);
        // What to do about a refused device node goes into the box that ends the search.
        if (status == UsbStatus::Access) return {OpenStatus::AccessDenied, kUsbAccessHintEnglish, kUsbAccessHintChinese};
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
    bridge_.SetTimeouts(timings_.bridgeTimeoutMs, timings_.bridgeTimeoutMs);
    if (!bridge_.StartReader()) {
        ShowOpenBox(kUsbReaderFailedText);
        return {};
    }
    for (Event* event : {&shutdown_, &nextFrame_, &write_, &read_}) event->Reset();
    return {OpenStatus::Ok};
}

bool CUsbPort::StartMonitoring() {
    if (!bridge_.IsOpen()) return false;
    if (!running_) {
        if (thread_.joinable()) thread_.join();  // a worker that ended after a link failure
        stop_ = false;
        shutdown_.Reset();
        running_ = true;
        try {
            thread_ = std::thread([this] { Worker(); });
        } catch (const std::system_error&) {
            running_ = false;
            return false;
        }
    }
    write_.Reset();
    read_.Reset();
    nextFrame_.Set();
    return true;
}

void CUsbPort::CloseDevice() {
    const bool wasOpen = bridge_.IsOpen();
    shutdown_.Set();
    if (thread_.joinable()) thread_.join();
    running_ = false;
    bridge_.Close();
    if (wasOpen) std::this_thread::sleep_for(timings_.closeSettle);
}

void CUsbPort::Worker() {
    while (!stop_) {
        bool inFlight = false;
        {
            std::lock_guard lock(LinkLock());
            inFlight = UsbTransmitFrame().sent != 0;
        }
        const WaitResult woke = WaitForAny({&shutdown_, &nextFrame_, &write_, &read_}, -1,
                                           inFlight ? timings_.inFlightWait : timings_.idleWait);
        bool goOn = true;
        {
            std::lock_guard lock(LinkLock());
            goOn = Dispatch(woke);
        }
        if (!goOn) break;
        Pause(timings_.cycleSleep);
    }
    running_ = false;
}

bool CUsbPort::Dispatch(const WaitResult& woke) {
    if (woke.kind != WaitResult::Kind::Event) return true;
    switch (woke.eventIndex) {
        case 0:  // shutdown
            return false;
        case 1:  // next frame
            TakeNextFrame();
            nextFrame_.Reset();
            write_.Set();
            break;
        case 2:  // write
            if (Send()) {
                write_.Reset();
                read_.Set();
            } else {
                Retry(write_);
            }
            break;
        case 3:  // read
            if (Receive()) {
                read_.Reset();
                nextFrame_.Set();
            } else if (shutdown_.IsSet()) {
                return false;  // closing: not a failure of the unit
            } else {
                Retry(read_);
            }
            break;
    }
    return true;
}

void CUsbPort::TakeNextFrame() {
    FrameRecord& transmit = UsbTransmitFrame();
    if (!TheSendQueue().TakeHead(transmit)) {
        NextChangeFrame();
        transmit = ChangeFrame();
    }
    StartCycle(transmit);
}

bool CUsbPort::Send() {
    if (!bridge_.IsOpen()) return false;
    FrameRecord& transmit = UsbTransmitFrame();
    while (NextReport(transmit, report_)) {
        if (!bridge_.WriteReport(report_)) {
            RewindReport(transmit);
            return false;
        }
    }
    transmit.sent = 1;
    if (transmit.progressStep != 0 && host_.ui) host_.ui->SetProgress(transmit.progressStep);
    ClearFrameRecord(UsbReceiveFrame());
    // The unit is busy for these pauses (storing, switching modes); a close
    // waits them out, so that the next open does not find it deaf.
    if (transmit.slowReply) std::this_thread::sleep_for(timings_.slowPause);
    if (transmit.longPause) std::this_thread::sleep_for(timings_.longPause);
    return true;
}

bool CUsbPort::Receive() {
    if (!bridge_.IsOpen()) {
        if (host_.ui) host_.ui->NotifyBox(kUsbNotConnectedText, kBoxTitle, BoxIcon::Warning);
        return false;
    }
    FrameRecord& transmit = UsbTransmitFrame();
    int silence = 0;
    // Closing ends the wait early, so that a close need not sit out the silence.
    while (!shutdown_.IsSet()) {
        if (bridge_.BytesWaiting() > 0) {
            silence = 0;
        } else {
            // Gone, or silent for about three seconds: the link ends without a resend.
            if (!bridge_.IsAttached() || ++silence > timings_.silenceChecks) {
                transmit.retryCount = std::uint8_t(timings_.failAt);
                return false;
            }
            Pause(timings_.silenceCheck);
        }
        const std::size_t count = bridge_.ReadWaiting(readBuffer_);
        if (Feed(Link::Usb, readBuffer_.data(), count) == FeedResult::Valid) {
            transmit.sent = 0;
            nextFrame_.Set();
            return true;
        }
        Pause(timings_.silenceCheck);
    }
    return false;
}

void CUsbPort::Retry(Event& step) {
    FrameRecord& transmit = UsbTransmitFrame();
    transmit.retryCount = std::uint8_t(std::min(transmit.retryCount + 1, 255));
    if (transmit.retryCount >= timings_.failAt) {
        PortFailed();
    } else {
        step.Set();
    }
}

void CUsbPort::PortFailed() {
    stop_ = true;
    if (host_.messages)
        host_.messages->Post(WM_LINK_FAILED, int(Link::Usb), UsbTransmitFrame().infoRequest != 0 ? 1 : 0);
}

void CUsbPort::Pause(std::chrono::milliseconds duration) { shutdown_.Wait(duration); }

}  // namespace t6
