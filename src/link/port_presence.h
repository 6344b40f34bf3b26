// SPDX-License-Identifier: GPL-3.0-or-later
// Cheap looks at whether a lost port is back, for the watch after a link
// failure: nothing here opens a device, so no other program's line and no
// other serial device is disturbed while the program waits for its unit.
#pragma once

#include <filesystem>
#include <string>

namespace t6 {

// The directory the kernel describes its devices in, and the one their nodes are in.
inline const std::filesystem::path kSysfsRoot = "/sys";
inline const std::filesystem::path kDevRoot = "/dev";

// Whether a device node (or a symbolic link to one) is at `path` now.
bool DeviceThere(const std::string& path);

// Which device node is at `path` now (its device number, inode and the time
// the node was made), so that a line re-created under the same name between two looks
// is told from the old one; empty when nothing is there.
std::string DeviceIdentity(const std::string& path);

// Where the serial line at `devicePath` sits on the USB bus ("1-4.2": bus 1,
// port 4, port 2 of the hub there), from the kernel's device tree; empty for
// a line that is no USB adapter (a built-in port, a pseudo-terminal) or is
// gone.
std::string UsbLocationOfTty(const std::string& devicePath, const std::filesystem::path& sysRoot = kSysfsRoot);

// The device node of a serial line at USB location `location` ("/dev/ttyUSB1"),
// empty when there is none.
std::string TtyAtUsbLocation(const std::string& location, const std::filesystem::path& sysRoot = kSysfsRoot,
                             const std::filesystem::path& devRoot = kDevRoot);

// The lost serial line to open again: `path` when it is there, else the line
// at `location` (an adapter plugged back may come up under another name);
// empty while neither is.
std::string FindSerialAgain(const std::string& path, const std::string& location,
                            const std::filesystem::path& sysRoot = kSysfsRoot,
                            const std::filesystem::path& devRoot = kDevRoot);

}  // namespace t6
