// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/link_lock.h"

namespace t6 {

std::recursive_mutex& LinkLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace t6
