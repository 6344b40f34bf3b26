// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_ch9326.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace t6::testing {

namespace {

// The line report the chip takes for 115200 baud, 8N1: FF, format C7, rate word 83 CC.
constexpr std::uint8_t kLine115200[] = {0xFF, 0xC7, 0x83, 0xCC};
// How long an IN poll waits before the chip answers with an empty report.
constexpr auto kEmptyReportAfter = std::chrono::milliseconds(5);

}  // namespace

// Keeps the state of a simulated chip behind one mutex and lets a simulated bus hand out devices
// that drive it. FakeUsbBackend::Open gets a numbered handle from the chip and wraps it in a
// FakeDevice, which passes that handle along wherever a claim matters. InterruptOut applies the
// line rate to the bytes, gives them to the unit and queues its answer; InterruptIn waits for that
// queue and cuts it into reports. New data and an unplug both wake the wait through toHost_. The
// setters change flags that later calls read, and the getters return copies.
std::ostream& operator<<(std::ostream& out, const ControlRecord& record) {
    const auto flags = out.flags();
    out << std::hex << "{type " << int(record.requestType) << ", request " << int(record.request) << ", value "
        << record.value << ", index " << record.index << ", data";
    // The cast is needed because a uint8_t would be printed as a character, not as a number.
    for (std::uint8_t b : record.data) out << ' ' << int(b);
    // Without this, hex output would stay on for whatever is printed to the caller's stream next.
    out.flags(flags);
    return out << '}';
}

ControlRecord UnitLineSetReport() {
    ControlRecord record{0x21, 0x09, 0x0200, 0, std::vector<std::uint8_t>(32, 0)};
    const std::uint8_t head[] = {0xFF, 0xC7, 0x83, 0xCC, 0x30};
    std::copy(std::begin(head), std::end(head), record.data.begin());
    return record;
}

FakeCh9326::FakeCh9326(UartPeer peer, UsbDeviceIds ids) : peer_(std::move(peer)), ids_(ids) {}

void FakeCh9326::Unplug() {
    std::lock_guard lock(mutex_);
    present_ = false;
    // Wakes an InterruptIn that is waiting, which then finds present_ false and answers NoDevice
    // without sitting out its time.
    toHost_.notify_all();
}

void FakeCh9326::SetUnitSilent(bool silent) {
    std::lock_guard lock(mutex_);
    unitSilent_ = silent;
}

void FakeCh9326::SetInChunk(std::size_t maxBytes) {
    std::lock_guard lock(mutex_);
    // Kept between 1 and 31: with 0 every IN report would be empty and the queue would never
    // drain, and more than 31 would not fit beside the count byte in a 32-byte report.
    inChunk_ = std::clamp<std::size_t>(maxBytes, 1, 31);
}

void FakeCh9326::SetReportSizedPackets(bool on) {
    std::lock_guard lock(mutex_);
    reportSizedPackets_ = on;
}

void FakeCh9326::FailInTransfers(UsbStatus status) {
    std::lock_guard lock(mutex_);
    // InterruptIn looks at this before it starts to wait, so a normal poll already waiting still
    // ends normally.
    inFailure_ = status;
}

void FakeCh9326::FailNextOutReports(int count) {
    std::lock_guard lock(mutex_);
    // Replaces what is left of an earlier count; it does not add to it.
    failOut_ = count;
}

void FakeCh9326::DenyAccess() {
    std::lock_guard lock(mutex_);
    accessDenied_ = true;
}

void FakeCh9326::RefuseNextClaim() {
    std::lock_guard lock(mutex_);
    refuseClaim_ = true;
}

std::vector<Report> FakeCh9326::OutReports() const {
    std::lock_guard lock(mutex_);
    return outReports_;
}

std::vector<ControlRecord> FakeCh9326::Controls() const {
    std::lock_guard lock(mutex_);
    return controls_;
}

std::vector<std::string> FakeCh9326::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

bool FakeCh9326::KernelDriverBound() const {
    std::lock_guard lock(mutex_);
    return driverBound_;
}

bool FakeCh9326::LineAt115200() const {
    std::lock_guard lock(mutex_);
    return at115200_;
}

std::vector<std::uint8_t> FakeCh9326::UartReceived() const {
    std::lock_guard lock(mutex_);
    return uartReceived_;
}

std::chrono::steady_clock::time_point FakeCh9326::LastOutAt() const {
    std::lock_guard lock(mutex_);
    return lastOutAt_;
}

bool FakeCh9326::Present() const {
    std::lock_guard lock(mutex_);
    return present_;
}

UsbStatus FakeCh9326::Opened(int& handle) {
    std::lock_guard lock(mutex_);
    // Absence is tested before permission, so an unplugged chip gives NotFound even when access is
    // denied too.
    if (!present_) return UsbStatus::NotFound;
    if (accessDenied_) return UsbStatus::Access;
    events_.push_back("open");
    // Counting up first makes the first handle 1, which keeps 0 free to mean that nobody holds the
    // claim.
    handle = ++lastHandle_;
    return UsbStatus::Ok;
}

// Works after an unplug as well, since a device object can outlive it. It does not bind the driver
// again; only AttachKernelDriver does that.
void FakeCh9326::Closed(int handle) {
    std::lock_guard lock(mutex_);
    events_.push_back("close");
    if (claimedBy_ == handle) claimedBy_ = 0;  // closing a handle drops its claim, as the kernel does
}

UsbStatus FakeCh9326::KernelDriverActive(int interfaceNumber, bool& active) {
    std::lock_guard lock(mutex_);
    if (!present_) return UsbStatus::NoDevice;
    active = interfaceNumber == 0 && driverBound_;
    return interfaceNumber == 0 ? UsbStatus::Ok : UsbStatus::NotFound;
}

UsbStatus FakeCh9326::DetachKernelDriver(int interfaceNumber) {
    std::lock_guard lock(mutex_);
    if (!present_) return UsbStatus::NoDevice;
    if (interfaceNumber != 0 || !driverBound_) return UsbStatus::NotFound;
    driverBound_ = false;
    events_.push_back("detach 0");
    return UsbStatus::Ok;
}

UsbStatus FakeCh9326::AttachKernelDriver(int interfaceNumber) {
    std::lock_guard lock(mutex_);
    if (!present_) return UsbStatus::NoDevice;
    if (interfaceNumber != 0) return UsbStatus::NotFound;
    // Attaching needs the claim gone first, so ReleaseInterface, or closing the claiming handle,
    // has to come before it.
    if (driverBound_ || claimedBy_ != 0) return UsbStatus::Busy;
    driverBound_ = true;
    events_.push_back("attach 0");
    return UsbStatus::Ok;
}

UsbStatus FakeCh9326::ClaimInterface(int handle, int interfaceNumber) {
    std::lock_guard lock(mutex_);
    if (!present_) return UsbStatus::NoDevice;
    if (interfaceNumber != 0) return UsbStatus::NotFound;
    // std::exchange clears the flag as it reads it, so one claim is refused and the next can
    // succeed. It is evaluated last: a claim already refused for the driver or another holder
    // leaves the flag set for a later one.
    if (driverBound_ || claimedBy_ != 0 || std::exchange(refuseClaim_, false)) return UsbStatus::Busy;
    claimedBy_ = handle;
    events_.push_back("claim 0");
    return UsbStatus::Ok;
}

UsbStatus FakeCh9326::ReleaseInterface(int handle, int interfaceNumber) {
    std::lock_guard lock(mutex_);
    if (!present_) return UsbStatus::NoDevice;
    if (interfaceNumber != 0 || claimedBy_ != handle) return UsbStatus::NotFound;
    claimedBy_ = 0;
    events_.push_back("release 0");
    return UsbStatus::Ok;
}

// Takes no lock itself: callers already hold mutex_, which must not be locked twice by one thread.
// Busy also covers a handle that has claimed nothing.
UsbStatus FakeCh9326::CheckUsable(int handle) const {
    if (!present_) return UsbStatus::NoDevice;
    if (claimedBy_ != handle) return UsbStatus::Busy;
    return UsbStatus::Ok;
}

UsbTransfer FakeCh9326::ControlOut(int handle, std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                   std::uint16_t index, std::span<const std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    if (const UsbStatus status = CheckUsable(handle); status != UsbStatus::Ok) return {status, 0};
    // Recorded before the request is checked, so Controls() also shows transfers that are then
    // refused with Pipe.
    controls_.push_back({requestType, request, value, index, {data.begin(), data.end()}});
    const bool setOutputReport = requestType == 0x21 && request == 0x09 && value == 0x0200 && index == 0;
    if (!setOutputReport || data.size() != 32) return {UsbStatus::Pipe, 0};
    // Looks at the first four bytes only, so the interval in the fifth does not matter. A line
    // report with other settings turns the flag off again, while a report that does not begin with
    // 0xFF leaves it as it was.
    if (data[0] == 0xFF) at115200_ = std::equal(std::begin(kLine115200), std::end(kLine115200), data.begin());
    return {UsbStatus::Ok, int(data.size())};
}

UsbTransfer FakeCh9326::InterruptOut(int handle, std::uint8_t endpoint, std::span<const std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    if (const UsbStatus status = CheckUsable(handle); status != UsbStatus::Ok) return {status, 0};
    if (endpoint != 0x02 || data.size() != 32) return {UsbStatus::Pipe, 0};
    // Comes before the recording, so a report that fails here neither appears in OutReports nor
    // reaches the unit.
    if (failOut_ > 0) {
        --failOut_;
        return {UsbStatus::Io, 0};
    }
    Report report{};
    std::copy(data.begin(), data.end(), report.begin());
    outReports_.push_back(report);
    lastOutAt_ = std::chrono::steady_clock::now();
    // Capped at the 31 bytes a report can carry, so a count byte of 200 does not run past the end
    // of the report.
    const std::size_t count = std::min<std::size_t>(report[0], 31);
    std::vector<std::uint8_t> onWire(report.begin() + 1, report.begin() + 1 + count);
    // A 9600-baud byte seen by a 115200-baud receiver is a start bit too long: a zero with a framing error.
    if (!at115200_) std::fill(onWire.begin(), onWire.end(), 0);
    uartReceived_.insert(uartReceived_.end(), onWire.begin(), onWire.end());
    // A silent unit has still received the bytes, and the host sees a successful transfer; only
    // the answer is missing.
    if (unitSilent_) return {UsbStatus::Ok, int(data.size())};
    // Runs with mutex_ held, so the peer must not call back into this chip. It is also called
    // while the rates differ, with zeros, but its answer is then dropped.
    const std::vector<std::uint8_t> answer = peer_(onWire);
    if (at115200_ && !answer.empty()) {
        pendingIn_.insert(pendingIn_.end(), answer.begin(), answer.end());
        toHost_.notify_all();
    }
    return {UsbStatus::Ok, int(data.size())};
}

UsbTransfer FakeCh9326::InterruptIn(int handle, std::uint8_t endpoint, std::span<std::uint8_t> data,
                                    unsigned timeoutMs) {
    std::unique_lock lock(mutex_);
    if (const UsbStatus status = CheckUsable(handle); status != UsbStatus::Ok) return {status, 0};
    if (endpoint != 0x82 || data.size() < 32) return {UsbStatus::Pipe, 0};
    if (inFailure_ != UsbStatus::Ok) {
        // Has no predicate, so new data or an unplug can cut the pause short. Queued bytes stay
        // for a later poll.
        toHost_.wait_for(lock, kEmptyReportAfter);  // a failing poll still takes its time on the bus
        return {inFailure_, 0};
    }
    // The shorter of the two applies: a timeout of 2000 ms still waits only 5 ms, after which an
    // idle chip reports success with a count of 0, not a timeout.
    const auto wait = std::min<std::chrono::milliseconds>(std::chrono::milliseconds(timeoutMs), kEmptyReportAfter);
    // The lock is given up during the wait, which lets InterruptOut or Unplug get in from another
    // thread. The result is not needed, since an empty queue simply gives an empty report.
    toHost_.wait_for(lock, wait, [&] { return !pendingIn_.empty() || !present_; });
    if (!present_) return {UsbStatus::NoDevice, 0};
    // A short packet ends the transfer after one report; report-sized packets
    // go on until the buffer is full (the later reports often empty).
    const std::size_t reports = reportSizedPackets_ ? data.size() / 32 : 1;
    for (std::size_t r = 0; r < reports; ++r) {
        const std::span<std::uint8_t> report = data.subspan(32 * r, 32);
        std::fill(report.begin(), report.end(), 0);
        // With 7 bytes queued and a chunk of 3, successive reports carry 3, 3 and 1 bytes, and
        // after that the count is 0.
        const std::size_t count = std::min(inChunk_, pendingIn_.size());
        report[0] = std::uint8_t(count);
        std::copy_n(pendingIn_.begin(), count, report.begin() + 1);
        pendingIn_.erase(pendingIn_.begin(), pendingIn_.begin() + std::ptrdiff_t(count));
    }
    // Counts whole reports, padding included; how much of it is data stands only in the first byte
    // of each report.
    return {UsbStatus::Ok, int(32 * reports)};
}

namespace {

// One opened handle. Shared ownership keeps the chip alive as long as the device, even if the bus
// gets another chip at the same path, and destroying the device is what closes the handle.
class FakeDevice final : public UsbDevice {
public:
    FakeDevice(std::shared_ptr<FakeCh9326> chip, int handle) : chip_(std::move(chip)), handle_(handle) {}
    ~FakeDevice() override { chip_->Closed(handle_); }

    // Needs no claim, unlike the transfers, so the ids can be read as soon as the device is open.
    UsbStatus ReadIds(UsbDeviceIds& ids) override {
        if (!chip_->Present()) return UsbStatus::NoDevice;
        ids = chip_->Ids();
        return UsbStatus::Ok;
    }
    UsbStatus KernelDriverActive(int n, bool& active) override { return chip_->KernelDriverActive(n, active); }
    UsbStatus DetachKernelDriver(int n) override { return chip_->DetachKernelDriver(n); }
    UsbStatus AttachKernelDriver(int n) override { return chip_->AttachKernelDriver(n); }
    UsbStatus ClaimInterface(int n) override { return chip_->ClaimInterface(handle_, n); }
    UsbStatus ReleaseInterface(int n) override { return chip_->ReleaseInterface(handle_, n); }
    UsbTransfer ControlOut(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                           std::span<const std::uint8_t> data, unsigned) override {
        return chip_->ControlOut(handle_, requestType, request, value, index, data);
    }
    // The timeout is ignored, as in ControlOut, because the chip answers both without waiting;
    // only InterruptIn passes its timeout on.
    UsbTransfer InterruptOut(std::uint8_t endpoint, std::span<const std::uint8_t> data, unsigned) override {
        return chip_->InterruptOut(handle_, endpoint, data);
    }
    UsbTransfer InterruptIn(std::uint8_t endpoint, std::span<std::uint8_t> data, unsigned timeoutMs) override {
        return chip_->InterruptIn(handle_, endpoint, data, timeoutMs);
    }

private:
    std::shared_ptr<FakeCh9326> chip_;
    const int handle_;
};

}  // namespace

void FakeUsbBackend::Plug(const std::string& path, std::shared_ptr<FakeCh9326> chip) {
    std::lock_guard lock(mutex_);
    // A path already in use gets the new chip. The old one is not marked as unplugged, so devices
    // already opened on it go on working.
    devices_[path] = std::move(chip);
}

std::vector<std::string> FakeUsbBackend::ListPaths(std::uint16_t vendorId, std::uint16_t productId) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    // Takes each chip's mutex while holding the bus's own. The chip's methods do not lock the bus,
    // so the order stays the same throughout.
    for (const auto& [path, chip] : devices_)
        if (chip->Present() && chip->Ids().vendorId == vendorId && chip->Ids().productId == productId)
            paths.push_back(path);
    return paths;
}

std::unique_ptr<UsbDevice> FakeUsbBackend::Open(const std::string& path, UsbStatus& status) {
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(path);
    int handle = 0;
    // The chip is asked only if the path is known, and it fills in handle only on success; on
    // failure the 0 is never used, since no device is made.
    status = found == devices_.end() ? UsbStatus::NotFound : found->second->Opened(handle);
    if (status != UsbStatus::Ok) return nullptr;
    return std::make_unique<FakeDevice>(found->second, handle);
}

}  // namespace t6::testing
