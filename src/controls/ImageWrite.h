// SPDX-License-Identifier: GPL-3.0-or-later
// How the window writes a value of more than one byte into the image.
//
// The link thread's change detector compares the image with its sent copy
// under the link lock. A 16-bit frequency code is two bytes, and a band drag
// writes the code and the gain together: written without the lock, the
// detector can meet the first byte new and the second old and send a value
// nobody set (a code going from 255 to 256 goes out once as 0). Holding the
// link lock for the write makes the detector see the record before or after
// it, whole. Single bytes need no lock; their comparison is one byte.
//
// Every multi-byte write from a page or a control goes through here: a
// section setter that writes a frequency code, a drag step, a reset of an
// equaliser. The hold is as short as the write (and the section's
// recalculation that comes with it); the link thread never holds the lock
// while it waits for the unit.
#pragma once

#include <mutex>
#include <utility>

#include "protocol/link_lock.h"

namespace t6::controls {

// Holds the link lock for the scope: the writes inside reach the change
// detector whole.
class CWholeWrite {
public:
    CWholeWrite() : m_hold(LinkLock()) {}
    CWholeWrite(const CWholeWrite&) = delete;
    CWholeWrite& operator=(const CWholeWrite&) = delete;

private:
    std::lock_guard<std::recursive_mutex> m_hold;
};

// Runs `write` as one whole write and returns what it returns.
template <typename Write>
decltype(auto) WriteWhole(Write&& write) {
    const CWholeWrite hold;
    return std::forward<Write>(write)();
}

}  // namespace t6::controls
