// SPDX-License-Identifier: GPL-3.0-or-later
// The few USB operations the CH9326 bridge layer needs, behind an interface
// so that the tests can put a simulated chip where libusb would be.
//
// A device is named by a path of its place on the bus, "USB:<bus>-<port>[.<port>...]"
// (for example "USB:1-4.2"). The path stays the same while the bridge stays in
// the same socket, survives the address change of a re-plug there, and holds
// no lower-case letters, so an upper-cased copy names the same device.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace t6 {

enum class UsbStatus {
    Ok,
    Timeout,
    NoDevice,      // unplugged, or it never was there
    Access,        // the user may not open the device node
    Busy,          // another program or driver holds the interface
    NotFound,      // no device at that path
    NotSupported,  // the platform cannot do this (e.g. no kernel-driver control)
    Pipe,          // the device stalled the request
    Io,            // any other transfer or system error
};

const char* UsbStatusText(UsbStatus status);

struct UsbTransfer {
    UsbStatus status = UsbStatus::Ok;
    int length = 0;  // bytes moved, also after a timeout that moved some
};

struct UsbDeviceIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t version = 0;  // bcdDevice of the device descriptor
};

// One opened device. Every call may come from any thread; implementations
// allow one control or OUT transfer to run while another thread waits on IN.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;

    virtual UsbStatus ReadIds(UsbDeviceIds& ids) = 0;

    // Kernel-driver control for one interface: the HID driver owns the
    // bridge's interface 0 until it is detached, and gets it back on close.
    virtual UsbStatus KernelDriverActive(int interfaceNumber, bool& active) = 0;
    virtual UsbStatus DetachKernelDriver(int interfaceNumber) = 0;
    virtual UsbStatus AttachKernelDriver(int interfaceNumber) = 0;
    virtual UsbStatus ClaimInterface(int interfaceNumber) = 0;
    virtual UsbStatus ReleaseInterface(int interfaceNumber) = 0;

    // A control transfer of the host-to-device direction (data stage out).
    virtual UsbTransfer ControlOut(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                   std::uint16_t index, std::span<const std::uint8_t> data, unsigned timeoutMs) = 0;
    virtual UsbTransfer InterruptOut(std::uint8_t endpoint, std::span<const std::uint8_t> data, unsigned timeoutMs) = 0;
    virtual UsbTransfer InterruptIn(std::uint8_t endpoint, std::span<std::uint8_t> data, unsigned timeoutMs) = 0;
};

// Lists and opens devices.
class UsbBackend {
public:
    virtual ~UsbBackend() = default;

    // Paths of the attached devices with these ids, in bus order.
    virtual std::vector<std::string> ListPaths(std::uint16_t vendorId, std::uint16_t productId) = 0;
    // Opens the device at the path; null with the reason on failure.
    virtual std::unique_ptr<UsbDevice> Open(const std::string& path, UsbStatus& status) = 0;
};

// The process-wide libusb backend (one libusb context, created on first use).
UsbBackend& LibusbBackend();

}  // namespace t6
