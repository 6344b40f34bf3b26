// SPDX-License-Identifier: GPL-3.0-or-later
// Serial-port discovery: the candidates the connection procedure tries, in
// order. Ports named on the command line (--port) come first, then the ports
// the system lists. Pseudo-terminals are never listed by the system, so a
// virtual unit is reached with --port.
#pragma once

#include <string>
#include <vector>

#include "protocol/transport.h"

namespace t6 {

struct PortInfo {
    std::string devicePath;   // what the system gives as the port's location
    std::string name;         // the port name as the system gives it (may be empty)
    std::string portName;     // what the serial link opens: the device path
    int isUsb = 0;            // 1 for a USB serial adapter
    std::string displayName;  // for showing: the description without a trailing "(...)"
};

// Every serial port the system lists (through QtSerialPort; empty in builds
// without it). With checkOpen, each port is opened once and dropped when that
// fails. Entries get the defaults of the port listing: an empty portName takes
// `name`, an empty displayName takes portName, then TrimPortSuffix.
std::vector<PortInfo> EnumPorts(bool checkOpen);

// "USB-SERIAL CH340 (COM5)" → "USB-SERIAL CH340": when the text contains " ("
// after its first character and ends in ")", only the part before " (" stays.
std::string TrimPortSuffix(const std::string& displayName);

// The candidate list: `given` in their order, then, with `systemPorts`, the
// system's ports (EnumPorts without the open check) that are not given
// already; entries with an empty portName are dropped. True when the list is
// not empty.
bool FindSerialPorts(std::vector<PortInfo>& list, const std::vector<std::string>& given, bool systemPorts);

// The serial candidate source of the connection procedure: FindSerialPorts
// for the targets and CSerialPort for the links.
CandidateSource SerialCandidateSource(std::vector<std::string> given, bool systemPorts);

}  // namespace t6
