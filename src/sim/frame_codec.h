// The unit's side of the frame format: finding command frames in the byte
// stream the program sends, and building answer frames.
//
//   offset  size        field
//        0     1        0xFF
//        1     1        0x55
//        2     2        length, little-endian: payload size + 3
//        4     1        command
//        5     1        index
//        6     length-3 payload
//   length+3   1        checksum: low byte of the sum of bytes 2 .. length+2
//
// This is not the program's receive parser: the unit looks only for whole
// command frames and has no notion of a frame in flight.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace t6::sim {

inline constexpr std::uint8_t kHeader1 = 0xFF;
inline constexpr std::uint8_t kHeader2 = 0x55;
inline constexpr std::size_t kLengthOffset = 2;
inline constexpr std::size_t kCommandOffset = 4;
inline constexpr std::size_t kIndexOffset = 5;
inline constexpr std::size_t kPayloadOffset = 6;
inline constexpr std::size_t kMinLength = 3;   // command, index, checksum
// The longest frame that fits a frame buffer of the program (4206 bytes).
inline constexpr std::size_t kMaxFrameBytes = 4206;
inline constexpr std::size_t kMaxLength = kMaxFrameBytes - 4;

// Low byte of the sum of `bytes`.
std::uint8_t ChecksumOf(std::span<const std::uint8_t> bytes);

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
// kMaxLength is not a frame start. A frame that stays incomplete for longer
// than the gap timeout is dropped, so noise that looks like a long frame
// cannot swallow the program's next attempts.
class FrameAssembler {
public:
    using Clock = std::chrono::steady_clock;
    using Handler = std::function<void(const ReceivedFrame&)>;

    explicit FrameAssembler(Clock::duration gapTimeout = std::chrono::milliseconds(100))
        : gapTimeout_(gapTimeout) {}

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
