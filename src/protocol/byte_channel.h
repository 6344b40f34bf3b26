// SPDX-License-Identifier: GPL-3.0-or-later
// A byte channel: what the link cycle (protocol/link_cycle.h) needs of a line
// to the unit, and nothing of how the bytes travel. The serial line
// (link/serial_port.h) and the CH9326 bridge (link/usb_port.h) implement it.
//
// Open and Close belong to the link's owner; the cycle's worker thread calls
// Write and Read, any thread may call Interrupt. A channel never touches the
// link lock or the protocol's records.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "protocol/transport.h"

namespace t6 {

enum class ChannelStatus {
    Ok,
    Failed,  // the bytes could not be sent; the channel itself has tried what its medium allows
    Lost,    // the line is gone (unplugged adapter, hung-up line, bridge that stopped answering)
};

struct ChannelRead {
    ChannelStatus status = ChannelStatus::Ok;
    std::size_t count = 0;  // bytes moved into the buffer
};

class ByteChannel {
public:
    virtual ~ByteChannel() = default;

    virtual OpenResult Open(const std::string& target) = 0;
    // Sends every byte, in order, as one frame: the far end sees them once.
    // Input that arrived before the frame may be dropped.
    virtual ChannelStatus Write(std::span<const std::uint8_t> bytes) = 0;
    // Waits up to `timeout` for input and moves what is there (at most
    // out.size() bytes) into out; count 0 after a timeout. Returns at once,
    // with what is there, once Interrupt was called.
    virtual ChannelRead Read(std::span<std::uint8_t> out, std::chrono::milliseconds timeout) = 0;
    // Ends the wait of a Read now and of every Read until the next Open.
    virtual void Interrupt() = 0;
    virtual void Close() = 0;
};

}  // namespace t6
