#include "sim/frame_codec.h"

#include <algorithm>

namespace t6::sim {

std::uint8_t ChecksumOf(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return std::uint8_t(sum & 0xFF);
}

std::vector<std::uint8_t> BuildFrame(std::uint8_t command, std::uint8_t index,
                                     std::span<const std::uint8_t> payload) {
    const std::size_t length = payload.size() + kMinLength;
    std::vector<std::uint8_t> frame;
    frame.reserve(length + 4);
    frame.push_back(kHeader1);
    frame.push_back(kHeader2);
    frame.push_back(std::uint8_t(length & 0xFF));
    frame.push_back(std::uint8_t(length >> 8));
    frame.push_back(command);
    frame.push_back(index);
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(ChecksumOf(std::span(frame).subspan(kLengthOffset)));
    return frame;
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
        while (start < buffer_.size() && buffer_[start] != kHeader1) drop(1);
        const std::size_t left = buffer_.size() - start;
        if (left < 2) break;
        if (buffer_[start + 1] != kHeader2) {
            drop(1);
            continue;
        }
        if (left < kCommandOffset) break;
        const std::size_t length = buffer_[start + kLengthOffset] | (buffer_[start + kLengthOffset + 1] << 8);
        if (length < kMinLength || length > kMaxLength) {
            drop(1);
            continue;
        }
        const std::size_t frameSize = length + 4;
        if (left < frameSize) break;

        const std::span<const std::uint8_t> raw(buffer_.data() + start, frameSize);
        ReceivedFrame frame;
        frame.command = raw[kCommandOffset];
        frame.index = raw[kIndexOffset];
        frame.payload = raw.subspan(kPayloadOffset, length - kMinLength);
        frame.raw = raw;
        frame.checksumOk = ChecksumOf(raw.subspan(kLengthOffset, length + 1)) == raw[frameSize - 1];
        // Consume before calling out, so a handler that throws leaves the stream consistent.
        start += frameSize;
        handler(frame);
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start));
}

}  // namespace t6::sim
