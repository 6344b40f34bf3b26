// SPDX-License-Identifier: GPL-3.0-or-later
// Frame layout, checksum, bounds of the builders and the long-lived records.
#include "protocol/frame.h"

#include <gtest/gtest.h>

#include "protocol_test_support.h"

namespace t6::test {
namespace {

// The length field 04 00 is low byte first and counts what follows it: command, index, one payload
// byte and the checksum. The checksum adds length, command, index and payload but not the FF 55
// header: 4 + 0 + 2 + 0 + 5 = 11 = 0x0B.
TEST(FrameTest, WorkedExampleSetsEchoRepeat) {
    FrameRecord record;
    ClearWithHeader(record);
    const std::uint8_t value = 5;
    ASSERT_TRUE(BuildFrame(record, kCmdLevel, 0, std::span(&value, 1)));
    EXPECT_EQ(ToVector(FrameBytes(record)), (ByteVector{0xFF, 0x55, 0x04, 0x00, 0x02, 0x00, 0x05, 0x0B}));
    EXPECT_EQ(record.checksumCopy, 0x0B);
}

TEST(FrameTest, ChecksumIsLowByteOfSumFromLengthToPayload) {
    struct Case {
        std::uint8_t command, index;
        ByteVector payload;
    };
    // The sizes run from no payload to a full record. The second case overflows a byte whatever
    // its command is, as five 0xFF bytes alone add up to 1275, so only the low byte can match.
    const Case cases[] = {
        {kCmdMeterLevels, 1, {}},
        {kCmdEqBand, 174, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // carries past one byte
        {kCmdWriteImages, 0, Pattern(2712, 3)},             // the longest frame the program builds
        {0x63, 7, Pattern(kMaxFramePayload, 5)},            // the longest that fits a record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.command));
        FrameRecord record;
        ClearWithHeader(record);
        ASSERT_TRUE(BuildFrame(record, c.command, c.index, c.payload));
        const ByteVector expected = WireFrame(c.command, c.index, c.payload);
        EXPECT_EQ(ToVector(FrameBytes(record)), expected);
        // The checksum is the last byte of the frame, and the record's own copy must equal it for
        // every payload size.
        EXPECT_EQ(record.checksumCopy, expected.back());
        EXPECT_EQ(ToVector(FramePayload(std::as_const(record))), c.payload);
    }
}

TEST(FrameTest, BuildersRefuseWhatDoesNotFit) {
    FrameRecord record;
    ClearWithHeader(record);
    ASSERT_TRUE(BuildFrame(record, kCmdLevel, 0, ByteVector{5}));
    // Holds a complete valid frame, so a refused build that had already changed a header, length
    // or bookkeeping byte would show in the comparison of whole records.
    const FrameRecord before = record;

    EXPECT_FALSE(StartFrame(record, kCmdWriteImages, 0, kMaxFramePayload + 1));
    EXPECT_FALSE(BuildFrame(record, kCmdWriteImages, 0, Pattern(kMaxFramePayload + 1, 0)));
    EXPECT_EQ(ToVector(Bytes(record)), ToVector(Bytes(before)));

    // A length field that claims more than the record holds is not sealed
    // and yields no frame bytes for a link to send.
    for (std::uint16_t length : {std::uint16_t(kMaxFrameLength + 1), std::uint16_t(0xFFFF), std::uint16_t(2)}) {
        // Both ends of the range are tried: one above the maximum, the largest 16-bit value, and
        // 2, which is too short because command, index and checksum alone need 3.
        SCOPED_TRACE(length);
        FrameRecord bad = before;
        bad.bytes[2] = std::uint8_t(length & 0xFF);
        bad.bytes[3] = std::uint8_t(length >> 8);
        const FrameRecord unsealed = bad;
        EXPECT_FALSE(SealFrame(bad));
        EXPECT_EQ(ToVector(Bytes(bad)), ToVector(Bytes(unsealed)));
        EXPECT_TRUE(FramePayload(std::as_const(bad)).empty());
    }
}

// The two fields get nonzero values first, so either call clearing them would be noticed. With a
// payload size of 0 there is nothing to fill in between starting and sealing.
TEST(FrameTest, StartFrameLeavesBookkeepingAlone) {
    FrameRecord record;
    ClearWithHeader(record);
    record.slowReply = 1;
    record.progressStep = 9;
    ASSERT_TRUE(StartFrame(record, kCmdReadImages, 4, 0));
    ASSERT_TRUE(SealFrame(record));
    EXPECT_EQ(record.slowReply, 1);
    EXPECT_EQ(record.progressStep, 9);
    EXPECT_EQ(ToVector(FrameBytes(record)), WireFrame(kCmdReadImages, 4));
}

TEST(FrameTest, ResetFrameBuffersClearsAllFourAndHeadsTheTransmitRecords) {
    for (FrameRecord* record : {&ChangeFrame(), &SerialReceiveFrame(), &UsbTransmitFrame(), &UsbReceiveFrame()}) {
        // 0xA5 is neither zero nor a header byte, so any byte the reset misses stands out.
        for (std::uint8_t& byte : Bytes(*record)) byte = 0xA5;
    }
    ResetFrameBuffers();
    struct Case {
        const char* name;
        FrameRecord* record;
        bool header;
    };
    const Case cases[] = {{"change", &ChangeFrame(), true},
                          {"serial receive", &SerialReceiveFrame(), false},
                          {"usb transmit", &UsbTransmitFrame(), true},
                          {"usb receive", &UsbReceiveFrame(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expectation spans the whole record, bookkeeping included; only the two header bytes
        // of a transmit record may be nonzero.
        ByteVector expected(sizeof(FrameRecord), 0);
        if (c.header) {
            expected[0] = 0xFF;
            expected[1] = 0x55;
        }
        EXPECT_EQ(ToVector(Bytes(*c.record)), expected);
    }
    // The serial link sends straight from the change frame, whereas USB has a transmit record of
    // its own. Link::None yields null both ways, so a caller must check before using the pointer.
    EXPECT_EQ(TransmitFrame(Link::Serial), &ChangeFrame());
    EXPECT_EQ(ReceiveFrame(Link::Serial), &SerialReceiveFrame());
    EXPECT_EQ(TransmitFrame(Link::Usb), &UsbTransmitFrame());
    EXPECT_EQ(ReceiveFrame(Link::Usb), &UsbReceiveFrame());
    EXPECT_EQ(TransmitFrame(Link::None), nullptr);
    EXPECT_EQ(ReceiveFrame(Link::None), nullptr);
}

}  // namespace
}  // namespace t6::test
