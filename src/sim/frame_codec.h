// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's side of the frame format (protocol/frame.h has the layout):
// finding command frames in the byte stream the program sends, and building
// answer frames. The header, the offsets and the checksum are the protocol's
// own; only the search for frames is the unit's.
//
// This is not the program's receive parser: the unit looks only for whole
// command frames, opened by FF 55, and has no notion of a frame in flight.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "protocol/frame.h"

namespace t6::sim {

// Size of a frame without payload: header, length, command, index, checksum.
inline constexpr std::size_t kShortFrameSize = kFrameLengthLead + kFrameLengthOverhead;

// True when the last byte of `frame` (a whole frame) is its checksum.
bool ChecksumMatches(std::span<const std::uint8_t> frame);

// A sealed frame: header, length, command, index, payload, checksum.
std::vector<std::uint8_t> BuildFrame(std::uint8_t command, std::uint8_t index,
                                     std::span<const std::uint8_t> payload = {});

// One frame found in the stream.
struct ReceivedFrame {
    std::uint8_t command = 0;
    std::uint8_t index = 0;
    std::span<const std::uint8_t> payload;  // valid during the callback only
    std::span<const std::uint8_t> raw;      // the whole frame, header to checksum
    bool checksumOk = false;
};

// Collects command frames from a byte stream that may arrive in any pieces.
// Bytes before a header are dropped; a header with a length below 3 or above
// kMaxFrameLength is not a frame start. A frame that stays incomplete for longer
// than the gap timeout is dropped, so noise that looks like a long frame
// cannot swallow the program's next attempts.
class FrameAssembler {
public:
    using Clock = std::chrono::steady_clock;
    using Handler = std::function<void(const ReceivedFrame&)>;

    explicit FrameAssembler(Clock::duration gapTimeout = std::chrono::milliseconds(100)) : gapTimeout_(gapTimeout) {}

    // Adds bytes received at `now`; calls `handler` for each complete frame.
    void Feed(std::span<const std::uint8_t> bytes, Clock::time_point now, const Handler& handler);
    // Forgets a partly received frame (the line was reopened).
    void Reset() { buffer_.clear(); }
    std::size_t Pending() const { return buffer_.size(); }
    // Bytes dropped because they were not part of any frame.
    std::uint64_t DroppedBytes() const { return dropped_; }

private:
    void Drain(const Handler& handler);

    Clock::duration gapTimeout_;
    Clock::time_point lastByte_{};
    std::vector<std::uint8_t> buffer_;
    std::uint64_t dropped_ = 0;
};

}  // namespace t6::sim
