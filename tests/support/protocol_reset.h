// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol's shared state as a test starts it: no queued frames, no
// active link, no transfer waiting, nothing known about the unit.
#pragma once

#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace t6::test {

inline void ResetSharedProtocolState(Link activeLink = Link::None) {
    TheSendQueue().Clear();
    ProtocolState& state = TheProtocolState();
    state.activeLink = activeLink;
    state.transferBusy = false;
    state.unitSlotRecords = 0;
    state.unitInfo = 0;
    state.keepWindowState = false;
}

}  // namespace t6::test
