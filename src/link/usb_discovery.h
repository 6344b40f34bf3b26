// SPDX-License-Identifier: GPL-3.0-or-later
// USB bridge discovery: the CH9326 bridges the connection procedure tries
// after the serial ports.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "link/usb_device.h"
#include "link/usb_port.h"
#include "protocol/transport.h"

namespace t6 {

struct UsbDeviceInfo {
    std::string path;  // a bridge path of the bridge layer, e.g. "USB:1-4.2"
};

// How the program names a bridge for people, and the prefix of a bridge's
// path in front of its place on the bus.
inline constexpr std::string_view kBridgeName = "CH9326 USB bridge";
inline constexpr std::string_view kBridgePathPrefix = "USB:";

// "USB:1-4.2" -> "1-4.2"; empty for a path without the prefix.
std::string UsbLocationOfBridge(const std::string& path);

// Empties the list, then adds every attached bridge that opens and reports
// vendor id 0x1A86 and product id 0xE010, closing each again. A bridge the
// user may not open stays in the list, so that opening it as a candidate
// shows what to do about the permission. True when the list is not empty.
bool FindUsbDevices(std::vector<UsbDeviceInfo>& list, UsbBackend& backend = LibusbBackend());

// The USB candidate source of the connection procedure: FindUsbDevices for
// the targets and CUsbPort for the links.
CandidateSource UsbCandidateSource(UsbBackend& backend = LibusbBackend(), UsbTimings timings = {});

}  // namespace t6
