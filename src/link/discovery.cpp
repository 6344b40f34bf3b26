// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/discovery.h"

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "link/port_presence.h"
#include "link/serial_port.h"

#ifdef T6_HAVE_QT_SERIALPORT
#include <QtSerialPort/QSerialPortInfo>
#endif

namespace t6 {

namespace {

// Two names for the same device node count as one candidate.
std::string CanonicalPath(const std::string& path) {
    std::error_code error;
    // The overload with an error code doesn't throw; a path that can't be resolved, such as an
    // unplugged port, keeps its own spelling as its key. A symlink to /dev/ttyUSB0 resolves to
    // /dev/ttyUSB0.
    auto canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical.string();
}

bool OpensForReadWrite(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the terminal
    // from becoming the process's controlling one.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::vector<PortInfo> SystemPorts() {
    std::vector<PortInfo> ports;
#ifdef T6_HAVE_QT_SERIALPORT
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortInfo port;
        port.devicePath = info.systemLocation().toStdString();
        port.name = info.portName().toStdString();
        port.portName = port.devicePath;
        // The conditional applies to the whole "or": either a vendor id or "USB" in the path gives
        // 1. /dev/ttyUSB0 passes by its path alone, /dev/ttyACM0 only by its vendor id.
        port.isUsb = info.hasVendorIdentifier() || port.devicePath.find("USB") != std::string::npos ? 1 : 0;
        port.displayName = info.description().toStdString();
        ports.push_back(std::move(port));
    }
#endif
    return ports;
}

}  // namespace

std::string TrimPortSuffix(const std::string& displayName) {
    // Starting at 1 means a cut never leaves an empty text. The first " (" decides, so "A (B) (C)"
    // becomes "A". The empty test must stay ahead of back(), which is undefined on an empty
    // string.
    const std::size_t open = displayName.find(" (", 1);
    if (open == std::string::npos || displayName.empty() || displayName.back() != ')') return displayName;
    return displayName.substr(0, open);
}

std::vector<PortInfo> EnumPorts(bool checkOpen) {
    std::vector<PortInfo> ports = SystemPorts();
    if (checkOpen) {
        std::erase_if(ports, [](const PortInfo& port) { return !OpensForReadWrite(port.devicePath); });
    }
    // The order matters: displayName may fall back on portName, so portName has to be filled
    // first, and trimming comes last so that it covers the fallback too.
    for (PortInfo& port : ports) {
        if (port.portName.empty()) port.portName = port.name;
        if (port.displayName.empty()) port.displayName = port.portName;
        port.displayName = TrimPortSuffix(port.displayName);
    }
    return ports;
}

bool FindSerialPorts(std::vector<PortInfo>& list, const std::vector<std::string>& given, bool systemPorts) {
    list.clear();
    std::vector<std::string> seen;
    auto add = [&](PortInfo port) {
        if (port.portName.empty()) return;
        // The resolved path serves only for comparison; the entry keeps the spelling it came with.
        // The first of two equal ports wins, so a given port hides the system's entry for it,
        // description included.
        std::string key = CanonicalPath(port.portName);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
        seen.push_back(std::move(key));
        list.push_back(std::move(port));
    };
    for (const std::string& path : given) {
        PortInfo port;
        port.devicePath = path;
        port.name = path;
        port.portName = path;
        port.displayName = path;
        add(std::move(port));
    }
    if (systemPorts) {
        for (PortInfo& port : EnumPorts(false)) add(std::move(port));
    }
    return !list.empty();
}

CandidateSource SerialCandidateSource(std::vector<std::string> given, bool systemPorts) {
    CandidateSource source;
    source.link = Link::Serial;
    // This lambda copies `given`; the one for choices below moves it away, so it has to stay the
    // last user. Each call searches anew, so the list follows ports that come and go.
    source.list = [given, systemPorts] {
        std::vector<PortInfo> ports;
        FindSerialPorts(ports, given, systemPorts);
        std::vector<std::string> targets;
        for (const PortInfo& port : ports) targets.push_back(port.portName);
        return targets;
    };
    source.make = [](const LinkHost& host) -> std::unique_ptr<Transport> {
        return std::make_unique<CSerialPort>(host);
    };
    source.locate = [](const std::string& target) { return UsbLocationOfTty(target); };
    source.findAgain = [](const std::string& target, const std::string& location) {
        return FindSerialAgain(target, location);
    };
    source.identify = [](const std::string& target) { return DeviceIdentity(target); };
    source.choices = [given = std::move(given), systemPorts] {
        std::vector<PortInfo> ports;
        FindSerialPorts(ports, given, systemPorts);
        std::vector<PortChoice> choices;
        for (const PortInfo& port : ports)
            choices.push_back({port.portName, port.displayName, UsbLocationOfTty(port.portName)});
        return choices;
    };
    return source;
}

}  // namespace t6
