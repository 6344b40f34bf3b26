// SPDX-License-Identifier: GPL-3.0-or-later
// The send queue: order, whole-record hand-over, emptiness, and the record
// resets of the two links.
#include "protocol/send_queue.h"

#include <gtest/gtest.h>

#include "protocol/bulk.h"
#include "protocol/change.h"
#include "protocol_test_support.h"

namespace t6::test {
namespace {

// Checks that the queue hands whole frame records to the link in the order they came, and that
// resetting one link leaves the other's records alone. Item builds a queue entry, Enqueue takes
// ownership of it, and TakeHead copies its record into a transmit record and removes it. The queue
// is shared by the whole program, so the tests rely on the fixture to start with it empty.
class SendQueueTest : public ProtocolTest {
protected:
    std::unique_ptr<CSendData> Item(std::uint8_t command, std::uint8_t index) {
        auto item = std::make_unique<CSendData>();
        BuildFrame(item->Frame(), command, index);
        return item;
    }
};

TEST_F(SendQueueTest, NewItemIsZeroWithHeaderAndMarkedQueued) {
    // The constructor alone is under test here, so no command is built into the frame.
    CSendData item;
    ByteVector expected(sizeof(FrameRecord), 0);
    expected[0] = 0xFF;
    expected[1] = 0x55;
    expected[offsetof(FrameRecord, queued)] = 1;  // its answer is counted
    EXPECT_EQ(ToVector(Bytes(item.Frame())), expected);
}

TEST_F(SendQueueTest, ItemsLeaveInTheOrderTheyCame) {
    SendQueue& queue = TheSendQueue();
    EXPECT_FALSE(queue.HasItems());
    for (std::uint8_t i = 0; i < 5; ++i) queue.Enqueue(Item(128, i));
    // A null item is ignored: the count below stays 5 and no empty entry reaches the link.
    queue.Enqueue(nullptr);
    EXPECT_TRUE(queue.HasItems());
    EXPECT_EQ(queue.Count(), 5u);
    FrameRecord target;
    for (std::uint8_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(queue.TakeHead(target));
        EXPECT_EQ(FrameIndex(target), i);
        EXPECT_EQ(queue.Count(), 4u - i);
    }
    EXPECT_FALSE(queue.HasItems());
    EXPECT_EQ(queue.ItemFrame(0), nullptr);
}

TEST_F(SendQueueTest, TakeHeadOnEmptyQueueLeavesTheTargetAlone) {
    // The target holds a sent request with payload, so a TakeHead that cleared it before finding
    // the queue empty would be caught.
    FrameRecord& target = ChangeFrame();
    BuildFrame(target, kCmdLevel, 3, ByteVector{7});
    target.sent = 1;
    const ByteVector before = ToVector(Bytes(target));
    EXPECT_FALSE(TheSendQueue().TakeHead(target));
    EXPECT_EQ(ToVector(Bytes(target)), before);
}

TEST_F(SendQueueTest, TakeHeadCopiesTheWholeRecordWithItsFlags) {
    auto item = Item(130, 4);
    FrameRecord& f = item->Frame();
    f.slowReply = 1;
    f.longPause = 1;
    f.endsTransfer = 1;
    f.infoRequest = 1;
    f.progressStep = 17;
    f.bytes[4000] = 0x99;  // beyond the frame: copied all the same
    // Taken before the move below, after which the item belongs to the queue.
    const ByteVector expected = ToVector(Bytes(f));
    TheSendQueue().Enqueue(std::move(item));
    FrameRecord& target = UsbTransmitFrame();
    // A leftover from an earlier frame. The copy must overwrite it with the item's 0, or the new
    // frame would start with retries already counted.
    target.retryCount = 3;
    ASSERT_TRUE(TheSendQueue().TakeHead(target));
    EXPECT_EQ(ToVector(Bytes(target)), expected);
}

TEST_F(SendQueueTest, ClearDropsEverything) {
    SendBulk(128, 0);
    EXPECT_EQ(TheSendQueue().Count(), 22u);
    TheSendQueue().Clear();
    EXPECT_FALSE(TheSendQueue().HasItems());
}

// With 22 name reads queued and an edit pending, the link drains the queue
// first; the change detector sees the edit only when the queue is empty.
TEST_F(SendQueueTest, QueuedFramesGoBeforePendingEdits) {
    SendBulk(128, 0);
    Image()[kEchoAAt + echo::volume] = 9;
    std::vector<int> sent;
    FrameRecord& transmit = ChangeFrame();
    for (int cycle = 0; cycle < 23; ++cycle) {
        // Asks the change detector only when the queue gave nothing. Both write to the same serial
        // transmit record, so the command can be read from there either way.
        if (!TheSendQueue().TakeHead(transmit)) NextChangeFrame();
        sent.push_back(FrameCommand(transmit));
    }
    std::vector<int> expected(22, 128);
    // Cycle 23 finds the queue empty and gets the level command, 2, for the echo volume edited
    // above.
    expected.push_back(2);
    EXPECT_EQ(sent, expected);
}

TEST_F(SendQueueTest, ResetFramesClearsOnlyTheNamedLink) {
    struct Case {
        Link link;
        bool alsoTransmit;
    };
    const Case cases[] = {{Link::Serial, false}, {Link::Serial, true}, {Link::Usb, false}, {Link::Usb, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.link) << " " << c.alsoTransmit);
        FrameRecord* records[] = {&ChangeFrame(), &SerialReceiveFrame(), &UsbTransmitFrame(), &UsbReceiveFrame()};
        for (FrameRecord* r : records) {
            ClearWithHeader(*r);
            BuildFrame(*r, kCmdEqBand, 5, Pattern(5, 1));
            r->retryCount = 2;
            r->sent = 1;
        }
        // The four records were just filled alike, so one copy serves as the expected content for
        // each of them.
        const ByteVector untouched = ToVector(Bytes(ChangeFrame()));
        TheSendQueue().ResetFrames(c.link, c.alsoTransmit);

        FrameRecord& rx = *ReceiveFrame(c.link);
        FrameRecord& tx = *TransmitFrame(c.link);
        EXPECT_EQ(ToVector(Bytes(rx)), ByteVector(sizeof(FrameRecord), 0));
        ByteVector txExpected = untouched;
        // Resetting the transmit record keeps its first four bytes, the header and the length, and
        // zeroes the rest with the flags and counters.
        if (c.alsoTransmit) std::fill(txExpected.begin() + 4, txExpected.end(), 0);
        EXPECT_EQ(ToVector(Bytes(tx)), txExpected);
        for (FrameRecord* r : records) {
            // The remaining two records belong to the other link and must come through unchanged.
            if (r != &rx && r != &tx) {
                EXPECT_EQ(ToVector(Bytes(*r)), untouched);
            }
        }
    }
}

}  // namespace
}  // namespace t6::test
