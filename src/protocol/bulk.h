// SPDX-License-Identifier: GPL-3.0-or-later
// Bulk requests: reads and writes of names, system records and images, mode
// recall and store, password changes. Each frame becomes one send item,
// appended to the send queue in the order the unit expects them.
#pragma once

namespace t6 {

// Builds and queues the frames of one bulk request, command 127..141, with
// slot or value a (0..21). Commands 135..139 queue nothing. Frames whose
// answer ends a transfer raise ProtocolState::transferBusy as they are built.
// Always true. Called with the link lock held, except for the one
// device-information request queued before a link thread starts.
bool SendBulk(int command, int a);

}  // namespace t6
