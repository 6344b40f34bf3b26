#include "link/usb_discovery.h"

#include <memory>

#include "link/ch9326_bridge.h"

namespace t6 {

bool FindUsbDevices(std::vector<UsbDeviceInfo>& list, UsbBackend& backend) {
    list.clear();
    for (const std::string& path : Ch9326Bridge::ListPaths(backend)) {
        Ch9326Bridge bridge(backend);
        const UsbStatus status = bridge.Open(path);
        UsbDeviceIds ids;
        const bool isBridge = status == UsbStatus::Ok && bridge.GetAttributes(ids) &&
                              ids.vendorId == kCh9326VendorId && ids.productId == kCh9326ProductId;
        if (isBridge || status == UsbStatus::Access) list.push_back({path});
    }
    return !list.empty();
}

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
    return source;
}

}  // namespace t6
