// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/protocol_state.h"

namespace t6 {

ProtocolState& TheProtocolState() {
    static ProtocolState state;
    return state;
}

}  // namespace t6
