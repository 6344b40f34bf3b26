// SPDX-License-Identifier: GPL-3.0-or-later
// One program per serial port, and what to tell the user when a port does
// not open.
//
// The exclusive-open flag (TIOCEXCL) keeps a second open of a line out, but
// not for root, and it tells nobody who holds the line. Serial tools also
// take an advisory lock (flock) on the open line; the link takes one too, so
// that two copies of the program (or the program and another serial tool)
// never write to one unit at once, and the holder's process number is read
// back from /proc/locks for the message.
#pragma once

#include <optional>
#include <string>

#include "protocol/transport.h"

namespace t6 {

// Takes the advisory lock on the open line `fd` (at `path`). Nothing when it
// is taken (it lasts until fd is closed), else the refusal to return from Open.
std::optional<OpenResult> LockPort(int fd, const std::string& path);

// The process holding an advisory lock on the file at `path`, from
// /proc/locks (`locks` stands in for its text in tests); 0 when none is found.
int PortLockHolder(const std::string& path, const std::string* locks = nullptr);

// Open's refusal when open() of `path` failed with `error`: the reason, and
// for a denied access the group the user would join.
OpenResult PortOpenFailure(const std::string& path, int error);
// Open's refusal for a file that opened but is no terminal line.
OpenResult NotASerialLine(const std::string& path);

}  // namespace t6
