// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide link lock. It guards the model's records, the send queue
// and the frame records: the link thread holds it to take the next frame and
// to apply an answer (never while it writes, waits or pauses), the UI thread
// for bulk requests, device commands, preset loads, the link switches of the
// pages and writes of more than one byte. Re-entrant for the thread that
// holds it, so a device command may queue several bulk requests while
// holding it.
#pragma once

#include <mutex>

namespace t6 {

std::recursive_mutex& LinkLock();

}  // namespace t6
