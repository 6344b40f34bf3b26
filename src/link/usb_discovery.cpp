// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/usb_discovery.h"

#include <algorithm>
#include <memory>

#include "link/ch9326_bridge.h"

namespace t6 {

// Turns the bridges on the USB bus into candidates for the connection procedure. FindUsbDevices
// probes each listed path by opening it and checking its ids, while the source's findAgain and
// choices only read the bus listing.
std::string UsbLocationOfBridge(const std::string& path) {
    return path.rfind(kBridgePathPrefix, 0) == 0 ? path.substr(kBridgePathPrefix.size()) : std::string();
}

bool FindUsbDevices(std::vector<UsbDeviceInfo>& list, UsbBackend& backend) {
    list.clear();
    for (const std::string& path : Ch9326Bridge::ListPaths(backend)) {
        Ch9326Bridge bridge(backend);
        const UsbStatus status = bridge.Open(path);
        UsbDeviceIds ids;
        // The order matters: ids are read only after a successful open and compared only once
        // GetAttributes has filled them. A refused open thus skips the check and is kept by its
        // Access status alone.
        const bool isBridge = status == UsbStatus::Ok && bridge.GetAttributes(ids) && ids.vendorId == kCh9326VendorId &&
                              ids.productId == kCh9326ProductId;
        if (isBridge || status == UsbStatus::Access) list.push_back({path});
    }
    return !list.empty();
}

// The callbacks hold the backend by reference, so it must outlive the source and its copies;
// timings are copied.
CandidateSource UsbCandidateSource(UsbBackend& backend, UsbTimings timings) {
    CandidateSource source;
    source.link = Link::Usb;
    source.list = [&backend] {
        std::vector<UsbDeviceInfo> found;
        FindUsbDevices(found, backend);
        std::vector<std::string> paths;
        for (const UsbDeviceInfo& info : found) paths.push_back(info.path);
        return paths;
    };
    source.make = [&backend, timings](const LinkHost& host) -> std::unique_ptr<Transport> {
        return std::make_unique<CUsbPort>(host, backend, timings);
    };
    // A bridge's path is its place on the bus, and listing the bus opens
    // nothing.
    source.locate = [](const std::string& path) { return UsbLocationOfBridge(path); };
    // Finds a bridge only at the same place on the bus; plugged into another port it has a
    // different path, and the result is empty.
    source.findAgain = [&backend](const std::string& path, const std::string&) {
        const std::vector<std::string> paths = Ch9326Bridge::ListPaths(backend);
        return std::find(paths.begin(), paths.end(), path) != paths.end() ? path : std::string();
    };
    // Offers what the bus lists without opening it, so a bridge that FindUsbDevices drops, for
    // instance because it is busy, can still appear here.
    source.choices = [&backend] {
        std::vector<PortChoice> choices;
        for (const std::string& path : Ch9326Bridge::ListPaths(backend))
            choices.push_back({path, std::string(kBridgeName), UsbLocationOfBridge(path)});
        return choices;
    };
    return source;
}

}  // namespace t6
