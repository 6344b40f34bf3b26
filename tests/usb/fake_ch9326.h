// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated CH9326 bridge with a unit on its UART side, plugged into a
// simulated USB bus, for driving the bridge layer and the USB link without
// hardware.
//
// It acts as the chip does: its UART starts at 9600 8N1 and changes only
// when a HID SET_REPORT control transfer carries a line report; interrupt
// OUT reports (N, N data bytes, zeros) put N bytes on the UART, and what the
// unit answers comes back as interrupt IN reports of the same form, with
// empty (N = 0) reports while nothing arrives. While the two UARTs disagree
// on the rate, every byte the host sends reaches the unit as a framing-error
// zero, and the unit's answers never reach the host. Transfers need the
// interface claimed, and claiming needs the kernel's HID driver detached.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "link/usb_device.h"

namespace t6::testing {

// The unit behind the chip: takes the bytes its UART received, returns the
// bytes it sends back.
using UartPeer = std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>;

using Report = std::array<std::uint8_t, 32>;

struct ControlRecord {
    std::uint8_t requestType, request;
    std::uint16_t value, index;
    std::vector<std::uint8_t> data;

    friend bool operator==(const ControlRecord&, const ControlRecord&) = default;
};
std::ostream& operator<<(std::ostream& out, const ControlRecord& record);

// What the chip must get to talk to the unit: SET_REPORT (0x21, 0x09) of
// output report 0 (0x0200) to interface 0, the 32 bytes FF C7 83 CC 30 and
// zeros (115200 baud, 8N1, interval 48).
ControlRecord UnitLineSetReport();

class FakeCh9326 {
public:
    explicit FakeCh9326(UartPeer peer, UsbDeviceIds ids = {0x1A86, 0xE010, 0x0100});

    // --- what a test changes ---
    void Unplug();                          // every later call fails with NoDevice
    void SetUnitSilent(bool silent);        // the unit stops (or resumes) answering
    void SetInChunk(std::size_t maxBytes);  // split what the unit sends into reports of at most this many bytes
    // IN packets of 32 bytes: a whole report is no short packet and does not
    // end a transfer, so a longer transfer is filled with further reports.
    void SetReportSizedPackets(bool on);
    void FailNextOutReports(int count);      // the next OUT transfers fail with an I/O error
    void FailInTransfers(UsbStatus status);  // every IN transfer fails so (a stall, a bus error) until Ok again
    void DenyAccess();                       // opening fails as for a device node without permission
    void RefuseNextClaim();                  // the next claim fails as if another program held the interface

    // --- what a test looks at ---
    std::vector<Report> OutReports() const;
    std::vector<ControlRecord> Controls() const;
    std::vector<std::string> Events() const;  // "detach 0", "claim 0", "release 0", "attach 0", "open", "close"
    bool KernelDriverBound() const;
    bool LineAt115200() const;
    std::vector<std::uint8_t> UartReceived() const;           // every byte the unit's UART saw
    std::chrono::steady_clock::time_point LastOutAt() const;  // when the last OUT report was taken

    // --- the USB side, called through the device objects; handle tells the
    // opened handles apart, since a claim belongs to one of them ---
    UsbDeviceIds Ids() const { return ids_; }
    bool Present() const;
    UsbStatus Opened(int& handle);
    void Closed(int handle);
    UsbStatus KernelDriverActive(int interfaceNumber, bool& active);
    UsbStatus DetachKernelDriver(int interfaceNumber);
    UsbStatus AttachKernelDriver(int interfaceNumber);
    UsbStatus ClaimInterface(int handle, int interfaceNumber);
    UsbStatus ReleaseInterface(int handle, int interfaceNumber);
    UsbTransfer ControlOut(int handle, std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                           std::uint16_t index, std::span<const std::uint8_t> data);
    UsbTransfer InterruptOut(int handle, std::uint8_t endpoint, std::span<const std::uint8_t> data);
    UsbTransfer InterruptIn(int handle, std::uint8_t endpoint, std::span<std::uint8_t> data, unsigned timeoutMs);

private:
    UsbStatus CheckUsable(int handle) const;  // present and claimed by this handle

    UartPeer peer_;
    const UsbDeviceIds ids_;
    mutable std::mutex mutex_;
    std::condition_variable toHost_;
    bool present_ = true;
    bool accessDenied_ = false;
    bool refuseClaim_ = false;
    bool unitSilent_ = false;
    bool driverBound_ = true;
    int lastHandle_ = 0;
    int claimedBy_ = 0;  // 0: nobody
    bool at115200_ = false;
    std::size_t inChunk_ = 31;
    bool reportSizedPackets_ = false;
    std::chrono::steady_clock::time_point lastOutAt_{};
    int failOut_ = 0;
    UsbStatus inFailure_ = UsbStatus::Ok;
    std::deque<std::uint8_t> pendingIn_;
    std::vector<Report> outReports_;
    std::vector<ControlRecord> controls_;
    std::vector<std::string> events_;
    std::vector<std::uint8_t> uartReceived_;
};

// A bus of simulated devices, as the bridge layer sees libusb.
class FakeUsbBackend final : public UsbBackend {
public:
    void Plug(const std::string& path, std::shared_ptr<FakeCh9326> chip);

    std::vector<std::string> ListPaths(std::uint16_t vendorId, std::uint16_t productId) override;
    std::unique_ptr<UsbDevice> Open(const std::string& path, UsbStatus& status) override;

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<FakeCh9326>> devices_;
};

}  // namespace t6::testing
