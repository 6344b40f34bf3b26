// SPDX-License-Identifier: GPL-3.0-or-later
// UsbBackend on libusb-1.0, with synchronous transfers.
#include <libusb.h>

#include <algorithm>

#include "link/usb_device.h"

namespace t6 {

namespace {

// Gives callers USB access through UsbStatus codes and bus paths, keeping libusb's own types
// inside. One process-wide backend holds the libusb context; listing and opening each walk the bus
// afresh and recognise a device by the path built from its bus and port numbers. A successful open
// passes the libusb handle to a LibusbDevice, which runs the blocking transfers on it and closes
// it when destroyed.
UsbStatus FromLibusb(int code) {
    switch (code) {
        case LIBUSB_SUCCESS: return UsbStatus::Ok;
        case LIBUSB_ERROR_TIMEOUT: return UsbStatus::Timeout;
        case LIBUSB_ERROR_NO_DEVICE: return UsbStatus::NoDevice;
        case LIBUSB_ERROR_ACCESS: return UsbStatus::Access;
        case LIBUSB_ERROR_BUSY: return UsbStatus::Busy;
        case LIBUSB_ERROR_NOT_FOUND: return UsbStatus::NotFound;
        case LIBUSB_ERROR_NOT_SUPPORTED: return UsbStatus::NotSupported;
        case LIBUSB_ERROR_PIPE: return UsbStatus::Pipe;
        // Zero and positive results count as success; a negative code without its own case, such
        // as LIBUSB_ERROR_OVERFLOW, becomes Io.
        default: return code >= 0 ? UsbStatus::Ok : UsbStatus::Io;
    }
}

// "USB:<bus>-<port>.<port>...", see usb_device.h.
std::string PathOf(libusb_device* device) {
    std::uint8_t ports[8];
    // Bus 1 with ports {4, 2} gives "USB:1-4.2". A root hub has depth 0 and an error is negative;
    // both skip the loop and leave just "USB:<bus>".
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string path = "USB:" + std::to_string(libusb_get_bus_number(device));
    for (int i = 0; i < depth; ++i) path += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return path;
}

// Owns an open, non-null handle from construction on and closes it exactly once, in the
// destructor.
class LibusbDevice final : public UsbDevice {
public:
    explicit LibusbDevice(libusb_device_handle* handle) : handle_(handle) {}
    ~LibusbDevice() override { libusb_close(handle_); }

    UsbStatus ReadIds(UsbDeviceIds& ids) override {
        libusb_device_descriptor descriptor{};
        // libusb answers from its cached descriptor, so no transfer reaches the device. On failure
        // ids keeps its previous contents.
        const int rc = libusb_get_device_descriptor(libusb_get_device(handle_), &descriptor);
        if (rc != LIBUSB_SUCCESS) return FromLibusb(rc);
        ids = {descriptor.idVendor, descriptor.idProduct, descriptor.bcdDevice};
        return UsbStatus::Ok;
    }

    UsbStatus KernelDriverActive(int interfaceNumber, bool& active) override {
        const int rc = libusb_kernel_driver_active(handle_, interfaceNumber);
        // libusb returns 1 for an active driver, 0 for none and a negative code on error, so
        // active is false on failure and means something only with Ok.
        active = rc == 1;
        return rc < 0 ? FromLibusb(rc) : UsbStatus::Ok;
    }
    UsbStatus DetachKernelDriver(int interfaceNumber) override {
        return FromLibusb(libusb_detach_kernel_driver(handle_, interfaceNumber));
    }
    UsbStatus AttachKernelDriver(int interfaceNumber) override {
        return FromLibusb(libusb_attach_kernel_driver(handle_, interfaceNumber));
    }
    UsbStatus ClaimInterface(int interfaceNumber) override {
        return FromLibusb(libusb_claim_interface(handle_, interfaceNumber));
    }
    UsbStatus ReleaseInterface(int interfaceNumber) override {
        return FromLibusb(libusb_release_interface(handle_, interfaceNumber));
    }

    UsbTransfer ControlOut(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                           std::span<const std::uint8_t> data, unsigned timeoutMs) override {
        // libusb takes a non-const buffer for both directions; an OUT transfer only reads it.
        const int rc =
            libusb_control_transfer(handle_, requestType, request, value, index, const_cast<std::uint8_t*>(data.data()),
                                    std::uint16_t(data.size()), timeoutMs);
        // A non-negative result is the number of bytes sent; a failed transfer reports 0 bytes.
        return rc >= 0 ? UsbTransfer{UsbStatus::Ok, rc} : UsbTransfer{FromLibusb(rc), 0};
    }

    UsbTransfer InterruptOut(std::uint8_t endpoint, std::span<const std::uint8_t> data, unsigned timeoutMs) override {
        return Interrupt(endpoint, const_cast<std::uint8_t*>(data.data()), int(data.size()), timeoutMs);
    }
    UsbTransfer InterruptIn(std::uint8_t endpoint, std::span<std::uint8_t> data, unsigned timeoutMs) override {
        return Interrupt(endpoint, data.data(), int(data.size()), timeoutMs);
    }

private:
    UsbTransfer Interrupt(std::uint8_t endpoint, std::uint8_t* data, int length, unsigned timeoutMs) {
        // libusb reports the byte count apart from the status, and a timeout can come after part
        // of the data has moved. The count is therefore passed on even when the status is not Ok.
        int moved = 0;
        const int rc = libusb_interrupt_transfer(handle_, endpoint, data, length, &moved, timeoutMs);
        return {FromLibusb(rc), moved};
    }

    libusb_device_handle* handle_;
};

class LibusbBackendImpl final : public UsbBackend {
public:
    LibusbBackendImpl() {
        // A null context marks a failed start: ForEachDevice then visits nothing, ListPaths
        // returns an empty list and Open reports Io.
        if (libusb_init(&context_) != LIBUSB_SUCCESS) context_ = nullptr;
    }
    // The context lives as long as the process: devices opened through it may
    // still be closed by static objects' destructors at exit.

    std::vector<std::string> ListPaths(std::uint16_t vendorId, std::uint16_t productId) override {
        std::vector<std::string> paths;
        ForEachDevice([&](libusb_device* device) {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS &&
                descriptor.idVendor == vendorId && descriptor.idProduct == productId)
                paths.push_back(PathOf(device));
            // False keeps the walk going, so several devices with the same ids are all listed.
            return false;
        });
        // Makes the result independent of enumeration order. The comparison is by text, so
        // "USB:1-10" comes before "USB:1-2".
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    std::unique_ptr<UsbDevice> Open(const std::string& path, UsbStatus& status) override {
        // This value stands when no device has the path; a match overwrites it with the result of
        // libusb_open.
        status = context_ ? UsbStatus::NotFound : UsbStatus::Io;
        libusb_device_handle* handle = nullptr;
        ForEachDevice([&](libusb_device* device) {
            if (PathOf(device) != path) return false;
            status = FromLibusb(libusb_open(device, &handle));
            // Ends the walk even if the open failed, so the error of the matching device is what
            // the caller gets.
            return true;
        });
        if (status != UsbStatus::Ok) return nullptr;
        return std::make_unique<LibusbDevice>(handle);
    }

private:
    // Calls visit for each device until it returns true.
    template <typename Visit>
    void ForEachDevice(Visit visit) {
        if (!context_) return;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context_, &list);
        // An error gives a negative count, which skips both the loop and the release of the list.
        for (ssize_t i = 0; i < count; ++i)
            if (visit(list[i])) break;
        // The 1 also drops the list's reference on each device, so visit must not keep the
        // pointer. A handle opened during the walk holds its own reference and stays valid.
        if (count >= 0) libusb_free_device_list(list, 1);
    }

    libusb_context* context_ = nullptr;
};

}  // namespace

UsbBackend& LibusbBackend() {
    // Built on the first call, so libusb is not initialised before someone asks for the backend.
    static LibusbBackendImpl backend;
    return backend;
}

}  // namespace t6
