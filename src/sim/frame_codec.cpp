// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/frame_codec.h"

#include <algorithm>

namespace t6::sim {

namespace {

// One record for building and checking, reused: the unit handles one frame at a time.
FrameRecord& Scratch() {
    thread_local FrameRecord record;
    return record;
}

}  // namespace

bool ChecksumMatches(std::span<const std::uint8_t> frame) {
    if (frame.size() < kShortFrameSize || frame.size() > kFrameCapacity) return false;
    FrameRecord& record = Scratch();
    std::copy(frame.begin(), frame.end(), record.bytes.begin());
    return FrameChecksum(record) == frame.back();
}

std::vector<std::uint8_t> BuildFrame(std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> payload) {
    FrameRecord& record = Scratch();
    ClearWithHeader(record);
    if (!t6::BuildFrame(record, command, index, payload)) return {};
    const auto bytes = FrameBytes(record);
    return {bytes.begin(), bytes.end()};
}

void FrameAssembler::Feed(std::span<const std::uint8_t> bytes, Clock::time_point now, const Handler& handler) {
    if (bytes.empty()) return;
    if (!buffer_.empty() && now - lastByte_ > gapTimeout_) {
        dropped_ += buffer_.size();
        buffer_.clear();
    }
    lastByte_ = now;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    Drain(handler);
}

void FrameAssembler::Drain(const Handler& handler) {
    std::size_t start = 0;
    auto drop = [&](std::size_t count) {
        start += count;
        dropped_ += count;
    };
    for (;;) {
        // Find a header pair.
        while (start < buffer_.size() && buffer_[start] != kFrameHeader1) drop(1);
        const std::size_t left = buffer_.size() - start;
        if (left < 2) break;
        if (buffer_[start + 1] != kFrameHeader2) {
            drop(1);
            continue;
        }
        if (left < kFrameLengthLead) break;
        const std::size_t length = buffer_[start + kFrameLengthOffset] | (buffer_[start + kFrameLengthOffset + 1] << 8);
        if (length < kFrameLengthOverhead || length > kMaxFrameLength) {
            drop(1);
            continue;
        }
        const std::size_t frameSize = length + kFrameLengthLead;
        if (left < frameSize) break;

        const std::span<const std::uint8_t> raw(buffer_.data() + start, frameSize);
        ReceivedFrame frame;
        frame.command = raw[kFrameCommandOffset];
        frame.index = raw[kFrameIndexOffset];
        frame.payload = raw.subspan(kFramePayloadOffset, length - kFrameLengthOverhead);
        frame.raw = raw;
        frame.checksumOk = ChecksumMatches(raw);
        // Consume before calling out, so a handler that throws leaves the stream consistent.
        start += frameSize;
        handler(frame);
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start));
}

}  // namespace t6::sim
