// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/port_presence.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace t6 {

namespace {

namespace fs = std::filesystem;

// "1-4" or "1-4.2.3": a USB device by its bus and the ports on the way to it.
// Interfaces ("1-4.2:1.0") and host controllers ("usb1") are not.
bool IsUsbPortPath(const std::string& name) {
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == name.size()) return false;
    const auto digits = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (!std::all_of(name.begin(), name.begin() + std::ptrdiff_t(dash), digits)) return false;
    bool lastWasDot = true;
    for (std::size_t i = dash + 1; i < name.size(); ++i) {
        if (name[i] == '.') {
            if (lastWasDot) return false;
            lastWasDot = true;
        } else if (digits(name[i])) {
            lastWasDot = false;
        } else {
            return false;
        }
    }
    return !lastWasDot;
}

// The USB device a tty's kernel device hangs under: the last USB port path
// on the way from the device tree's root to it.
std::string UsbLocationOfTtyName(const std::string& ttyName, const fs::path& sysRoot) {
    std::error_code error;
    const fs::path device = fs::canonical(sysRoot / "class" / "tty" / ttyName / "device", error);
    if (error) return {};
    std::string location;
    for (const fs::path& part : device) {
        if (IsUsbPortPath(part.string())) location = part.string();
    }
    return location;
}

}  // namespace

bool DeviceThere(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

std::string DeviceIdentity(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return {};
    // A pseudo-terminal made anew often gets the number and the inode of the
    // one before; the time its node was made tells them apart.
    return std::to_string(info.st_rdev) + "/" + std::to_string(info.st_ino) + "/" +
           std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
}

std::string UsbLocationOfTty(const std::string& devicePath, const fs::path& sysRoot) {
    std::error_code error;
    const fs::path node = fs::canonical(devicePath, error);
    if (error) return {};
    return UsbLocationOfTtyName(node.filename().string(), sysRoot);
}

std::string TtyAtUsbLocation(const std::string& location, const fs::path& sysRoot, const fs::path& devRoot) {
    if (location.empty()) return {};
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(sysRoot / "class" / "tty", error)) {
        const std::string name = entry.path().filename().string();
        if (UsbLocationOfTtyName(name, sysRoot) == location) return (devRoot / name).string();
    }
    return {};
}

std::string FindSerialAgain(const std::string& path, const std::string& location, const fs::path& sysRoot,
                            const fs::path& devRoot) {
    if (DeviceThere(path)) return path;
    const std::string moved = TtyAtUsbLocation(location, sysRoot, devRoot);
    return DeviceThere(moved) ? moved : std::string();
}

}  // namespace t6
