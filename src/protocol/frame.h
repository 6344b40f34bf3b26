// SPDX-License-Identifier: GPL-3.0-or-later
// Command frames of the unit's wire protocol and the in-memory record that
// carries one frame through the send queue, the links and the parser.
//
// CommandFrame, on the wire in both directions (numbers little-endian):
//
//   offset        size        field
//   0             1           header 1      0xFF
//   1             1           header 2      0x55
//   2             2           length        bytes after the length field,
//                                           checksum included = payload + 3
//   4             1           command       command code (Command below,
//                                           SettingCommand)
//   5             1           index         instance of the command's
//                                           parameter, or a value
//   6             length - 3  payload       command specific
//   length + 3    1           checksum      low byte of the sum of bytes
//                                           2 .. length + 2
//
// A frame is length + 4 bytes long; the shortest (length 3) has no payload.
// Example: FF 55 04 00 02 00 05 0B sets echo A's repeat ratio to 5.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fields/setting_commands.h"
#include "model/records.h"

namespace t6 {

inline constexpr std::uint8_t kFrameHeader1 = 0xFF;
inline constexpr std::uint8_t kFrameHeader2 = 0x55;
// The unit may also open an answer with 03 CC.
inline constexpr std::uint8_t kAltFrameHeader1 = 0x03;
inline constexpr std::uint8_t kAltFrameHeader2 = 0xCC;

inline constexpr std::size_t kFrameLengthOffset = 2;
inline constexpr std::size_t kFrameCommandOffset = 4;
inline constexpr std::size_t kFrameIndexOffset = 5;
inline constexpr std::size_t kFramePayloadOffset = 6;
// length counts command, index and checksum besides the payload.
inline constexpr std::size_t kFrameLengthOverhead = 3;
// header and length field in front of what length counts.
inline constexpr std::size_t kFrameLengthLead = 4;

// Frame area of a FrameRecord; a frame never extends past it.
inline constexpr std::size_t kFrameCapacity = 4206;
inline constexpr std::size_t kMaxFrameLength = kFrameCapacity - kFrameLengthLead;        // 4202
inline constexpr std::size_t kMaxFramePayload = kMaxFrameLength - kFrameLengthOverhead;  // 4199

// Command codes the program sends besides the settings' (fields/setting_commands.h);
// answers carry the code of their request.
enum Command : std::uint8_t {
    kCmdMeterLevels = 12,    // meter poll, the twelve level readings
    kCmdMeterLimiters = 24,  // meter poll, the twelve limiter readings
    kCmdDeviceInfo = 127,
    kCmdReadNames = 128,
    kCmdReadSystem = 129,
    kCmdReadImages = 130,
    kCmdWriteSystem = 131,
    kCmdWriteImages = 132,
    kCmdRecallMode = 133,
    kCmdStoreName = 134,
    kCmdSystemPassword = 140,
    kCmdPanelPassword = 141,
};

// One frame with the bookkeeping of the link that sends or receives it. The
// same record type serves transmit and receive; 4234 bytes, byte-packed.
// A fresh transmit record is all zero with the two header bytes set
// (ClearWithHeader); a cleared receive record is all zero (ClearFrameRecord).
struct FrameRecord {
    std::array<std::uint8_t, kFrameCapacity> bytes{};  //    0 the CommandFrame
    std::uint8_t checksumCopy = 0;                     // 4206 transmit: checksum as sealed; receive: as received
    std::uint8_t unused4207[2]{};
    std::uint8_t inFrame = 0;  // 4209 receive: header seen, bytes are being collected
    U16le chunkPos;            // 4210 transmit over USB: next byte to cut into a report
    U16le lastChunk;           // 4212 transmit over USB: the final report was cut
    std::uint8_t rxError = 0;  // 4214 receive: bad checksum, refusal or unusable answer
    std::uint8_t sent = 0;     // 4215 the frame went out and its answer is awaited
    std::uint8_t unused4216[2]{};
    std::uint8_t noSync = 0;        // 4218 receive: while set, 0x55 does not open a frame
    std::uint8_t endsTransfer = 0;  // 4219 transmit: its answer ends a bulk transfer
    std::uint8_t longPause = 0;     // 4220 transmit: pause after sending (4000 ms serial, 3000 ms USB)
    std::uint8_t queued = 0;        // 4221 transmit: came through the send queue (its answers are counted)
    std::uint8_t unused4222[2]{};
    std::uint8_t retryCount = 0;    // 4224 serial: in the receive record; USB: in the transmit record
    std::uint8_t infoRequest = 0;   // 4225 transmit: the device-information request
    std::uint8_t progressStep = 0;  // 4226 transmit: progress step reported after sending
    std::uint8_t unused4227 = 0;
    U16le rxPos;                    // 4228 receive: next write position
    U16le rxLength;                 // 4230 receive: the length field as received
    std::uint8_t slowReply = 0;     // 4232 transmit: pause 1000 ms, wait 2000 ms for the answer
    std::uint8_t silenceCount = 0;  // 4233 serial receive: checks without a byte while waiting
};

static_assert(sizeof(FrameRecord) == 4234);
static_assert(offsetof(FrameRecord, checksumCopy) == 4206);
static_assert(offsetof(FrameRecord, inFrame) == 4209);
static_assert(offsetof(FrameRecord, chunkPos) == 4210);
static_assert(offsetof(FrameRecord, lastChunk) == 4212);
static_assert(offsetof(FrameRecord, rxError) == 4214);
static_assert(offsetof(FrameRecord, sent) == 4215);
static_assert(offsetof(FrameRecord, noSync) == 4218);
static_assert(offsetof(FrameRecord, endsTransfer) == 4219);
static_assert(offsetof(FrameRecord, longPause) == 4220);
static_assert(offsetof(FrameRecord, queued) == 4221);
static_assert(offsetof(FrameRecord, retryCount) == 4224);
static_assert(offsetof(FrameRecord, infoRequest) == 4225);
static_assert(offsetof(FrameRecord, progressStep) == 4226);
static_assert(offsetof(FrameRecord, rxPos) == 4228);
static_assert(offsetof(FrameRecord, rxLength) == 4230);
static_assert(offsetof(FrameRecord, slowReply) == 4232);
static_assert(offsetof(FrameRecord, silenceCount) == 4233);
static_assert(WireRecord<FrameRecord>);

// The links by the numbers the protocol uses for them (WM_LINK_FAILED's
// wParam, the connection's active link).
enum class Link : int { None = 0, Serial = 1, Usb = 2 };

// All zero.
void ClearFrameRecord(FrameRecord& record);
// All zero, then the two header bytes.
void ClearWithHeader(FrameRecord& record);
// Zeroes everything from byte 4 on, keeping the header bytes and the length field.
void ClearAfterLength(FrameRecord& record);

// The frame's fields as they stand in the record.
std::uint16_t FrameLength(const FrameRecord& record);
std::uint8_t FrameCommand(const FrameRecord& record);
std::uint8_t FrameIndex(const FrameRecord& record);
// Payload bytes as the length field describes them; empty when the length is
// below 3 or the frame would not fit the record.
std::span<const std::uint8_t> FramePayload(const FrameRecord& record);
std::span<std::uint8_t> FramePayload(FrameRecord& record);
// The whole frame, length + 4 bytes; empty when the length does not fit the record.
std::span<const std::uint8_t> FrameBytes(const FrameRecord& record);

// Low byte of the sum of bytes 2 .. length + 2; length must fit the record.
std::uint8_t FrameChecksum(const FrameRecord& record);

// Writes length (payloadSize + 3), command and index and zeroes the payload
// area; the caller fills FramePayload and seals. Bookkeeping is untouched.
// False, with nothing written, when the payload would not fit the record.
bool StartFrame(FrameRecord& record, std::uint8_t command, std::uint8_t index, std::size_t payloadSize);
// StartFrame with the payload bytes copied in, then sealed.
bool BuildFrame(FrameRecord& record, std::uint8_t command, std::uint8_t index,
                std::span<const std::uint8_t> payload = {});

// Writes the checksum at length + 3 and into checksumCopy. False, with
// nothing written, when the length field does not describe a frame that fits.
bool SealFrame(FrameRecord& record);

// --- the four long-lived records ----------------------------------------------
// The change frame is the serial link's transmit record and where the change
// detector builds; the USB link copies it into its own transmit record.
FrameRecord& ChangeFrame();
FrameRecord& SerialReceiveFrame();
FrameRecord& UsbTransmitFrame();
FrameRecord& UsbReceiveFrame();

// The records a link sends from and receives into; Link::None has neither.
FrameRecord* TransmitFrame(Link link);
FrameRecord* ReceiveFrame(Link link);

// Clears all four records and writes the header bytes into both transmit
// records. Start-up calls it after LoadDefaults.
void ResetFrameBuffers();

}  // namespace t6
