// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/frame.h"

#include <algorithm>

namespace t6 {

namespace {

// Checks the upper bound only; callers that subtract the overhead must also rule out lengths below
// 3. The largest length, 4202, makes a frame of 4206 bytes, which fills the area exactly.
bool LengthFits(std::uint16_t length) { return length <= kMaxFrameLength; }

}  // namespace

void ClearFrameRecord(FrameRecord& record) { record = FrameRecord{}; }

void ClearWithHeader(FrameRecord& record) {
    record = FrameRecord{};
    record.bytes[0] = kFrameHeader1;
    record.bytes[1] = kFrameHeader2;
}

void ClearAfterLength(FrameRecord& record) {
    auto raw = Bytes(record);
    // Runs to the end of the record, not of the frame area, so the bookkeeping fields are zeroed
    // too.
    std::fill(raw.begin() + kFrameCommandOffset, raw.end(), std::uint8_t{0});
}

std::uint16_t FrameLength(const FrameRecord& record) {
    return std::uint16_t(record.bytes[kFrameLengthOffset] | (record.bytes[kFrameLengthOffset + 1] << 8));
}

std::uint8_t FrameCommand(const FrameRecord& record) { return record.bytes[kFrameCommandOffset]; }

std::uint8_t FrameIndex(const FrameRecord& record) { return record.bytes[kFrameIndexOffset]; }

namespace {

// The payload as the length field describes it; Byte is const for a const record.
template <typename Byte, typename Record>
std::span<Byte> PayloadOf(Record& record) {
    const std::uint16_t length = FrameLength(record);
    // A length below 3 would wrap the unsigned subtraction below into a huge count. Length 4 gives
    // one payload byte.
    if (length < kFrameLengthOverhead || !LengthFits(length)) return {};
    return std::span<Byte>(record.bytes).subspan(kFramePayloadOffset, length - kFrameLengthOverhead);
}

}  // namespace

std::span<const std::uint8_t> FramePayload(const FrameRecord& record) { return PayloadOf<const std::uint8_t>(record); }
std::span<std::uint8_t> FramePayload(FrameRecord& record) { return PayloadOf<std::uint8_t>(record); }

std::span<const std::uint8_t> FrameBytes(const FrameRecord& record) {
    const std::uint16_t length = FrameLength(record);
    // There is no lower bound here: a zeroed length field yields the four lead bytes, not an empty
    // span.
    if (!LengthFits(length)) return {};
    return std::span<const std::uint8_t>(record.bytes).first(length + kFrameLengthLead);
}

std::uint8_t FrameChecksum(const FrameRecord& record) {
    // The length field can hold up to 65535, so it is capped to keep the loop inside the frame
    // area.
    const std::size_t length = std::min<std::size_t>(FrameLength(record), kMaxFrameLength);
    unsigned sum = 0;
    // The sum skips the two header bytes and stops before the checksum's own place: 04 00 02 00 05
    // adds up to 0B.
    for (std::size_t i = kFrameLengthOffset; i <= length + 2; ++i) sum += record.bytes[i];
    return std::uint8_t(sum & 0xFF);
}

bool StartFrame(FrameRecord& record, std::uint8_t command, std::uint8_t index, std::size_t payloadSize) {
    // Refusing before the first write leaves the record as it was; it also guarantees that the
    // length fits its two bytes.
    if (payloadSize > kMaxFramePayload) return false;
    const std::size_t length = payloadSize + kFrameLengthOverhead;
    record.bytes[kFrameLengthOffset] = std::uint8_t(length & 0xFF);
    record.bytes[kFrameLengthOffset + 1] = std::uint8_t(length >> 8);
    record.bytes[kFrameCommandOffset] = command;
    record.bytes[kFrameIndexOffset] = index;
    // Only the new payload's bytes are zeroed. Leftovers of a longer frame may remain behind them,
    // and the checksum is stale until SealFrame runs.
    std::fill_n(record.bytes.begin() + kFramePayloadOffset, payloadSize, std::uint8_t{0});
    return true;
}

// The header bytes are not written here, so the record must already carry them. The payload must
// not lie in this record's own payload area, which StartFrame zeroes before the copy.
bool BuildFrame(FrameRecord& record, std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> payload) {
    if (!StartFrame(record, command, index, payload.size())) return false;
    std::copy(payload.begin(), payload.end(), record.bytes.begin() + kFramePayloadOffset);
    return SealFrame(record);
}

bool SealFrame(FrameRecord& record) {
    const std::uint16_t length = FrameLength(record);
    if (length < kFrameLengthOverhead || !LengthFits(length)) return false;
    const std::uint8_t checksum = FrameChecksum(record);
    // At the largest length this is index 4205, the last byte of the frame area.
    record.bytes[length + 3] = checksum;
    record.checksumCopy = checksum;
    return true;
}

namespace {

struct FrameBuffers {
    FrameRecord change;
    FrameRecord serialReceive;
    FrameRecord usbTransmit;
    FrameRecord usbReceive;
};

FrameBuffers& Buffers() {
    // Built on the first call and kept from then on, so references to the four records stay valid
    // between calls.
    static FrameBuffers buffers;
    return buffers;
}

}  // namespace

FrameRecord& ChangeFrame() { return Buffers().change; }
FrameRecord& SerialReceiveFrame() { return Buffers().serialReceive; }
FrameRecord& UsbTransmitFrame() { return Buffers().usbTransmit; }
FrameRecord& UsbReceiveFrame() { return Buffers().usbReceive; }

FrameRecord* TransmitFrame(Link link) {
    switch (link) {
        // The detector's frame goes out over serial without a copy.
        case Link::Serial: return &ChangeFrame();
        case Link::Usb: return &UsbTransmitFrame();
        case Link::None: break;
    }
    return nullptr;
}

FrameRecord* ReceiveFrame(Link link) {
    switch (link) {
        case Link::Serial: return &SerialReceiveFrame();
        case Link::Usb: return &UsbReceiveFrame();
        case Link::None: break;
    }
    return nullptr;
}

// Until this has run the transmit records are all zero, and neither StartFrame nor SealFrame would
// supply their header bytes.
void ResetFrameBuffers() {
    ClearWithHeader(ChangeFrame());
    ClearFrameRecord(SerialReceiveFrame());
    ClearWithHeader(UsbTransmitFrame());
    ClearFrameRecord(UsbReceiveFrame());
}

}  // namespace t6
