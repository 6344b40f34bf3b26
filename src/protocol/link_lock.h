// The process-wide link lock. It serialises the link threads' send cycles,
// the send queue, bulk requests, device commands, preset loads and the link
// switches of the pages. Re-entrant for the thread that holds it, so a device
// command may queue several bulk requests while holding it.
#pragma once

#include <mutex>

namespace t6 {

std::recursive_mutex& LinkLock();

}  // namespace t6
