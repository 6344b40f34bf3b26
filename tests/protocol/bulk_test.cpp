// SPDX-License-Identifier: GPL-3.0-or-later
// Bulk requests: which frames each command queues, in which order, with
// which payload and bookkeeping flags.
#include "protocol/bulk.h"

#include <gtest/gtest.h>

#include "protocol_test_support.h"

namespace t6::test {
namespace {

// Checks what SendBulk puts into the send queue for commands 127 to 141, and which records and
// state it changes on the way. Tests fill the records with recognisable patterns, call SendBulk
// and read the queue by position without removing anything, so frames of successive calls stand
// one after another. QueuedFrames reduces the queue to comparable rows, and Payload gives one
// frame's data. The queue, the records and the protocol state belong to the fixture, so table
// tests call SetUp again for every row.
struct Flags {
    bool info = false, slow = false, ends = false, pause = false;
    bool operator==(const Flags&) const = default;
};
constexpr Flags kNone{};
constexpr Flags kInfo{.info = true};
constexpr Flags kSlow{.slow = true};
constexpr Flags kEndsPause{.ends = true, .pause = true};
constexpr Flags kEnds{.ends = true};
constexpr Flags kPause{.pause = true};

// The length is the frame's own length field, which counts command, index, payload and checksum.
// It is 3 without a payload and 20 + 3 = 23 for a name.
struct Queued {
    int command, index, length;
    Flags flags;
    bool operator==(const Queued&) const = default;
};

// GoogleTest prints rows through this when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Queued& q) {
    return os << "{cmd " << q.command << ", index " << q.index << ", length " << q.length << ", info " << q.flags.info
              << " slow " << q.flags.slow << " ends " << q.flags.ends << " pause " << q.flags.pause << '}';
}

class BulkTest : public ProtocolTest {
protected:
    std::vector<Queued> QueuedFrames() {
        std::vector<Queued> frames;
        for (std::size_t i = 0; i < TheSendQueue().Count(); ++i) {
            const FrameRecord& f = *TheSendQueue().ItemFrame(i);
            // Rebuilds the frame from its own command, index and payload, so every test that calls
            // this also checks header, length and checksum.
            EXPECT_EQ(ToVector(FrameBytes(f)), WireFrame(FrameCommand(f), FrameIndex(f), ToVector(FramePayload(f))));
            EXPECT_EQ(f.progressStep, 0);
            frames.push_back({FrameCommand(f),
                              FrameIndex(f),
                              FrameLength(f),
                              {f.infoRequest != 0, f.slowReply != 0, f.endsTransfer != 0, f.longPause != 0}});
        }
        return frames;
    }
    ByteVector Payload(std::size_t i) { return ToVector(FramePayload(std::as_const(*TheSendQueue().ItemFrame(i)))); }
};

// Both ends are inclusive: 1 to 21 gives 21 frames. Only the last one carries the final flags.
std::vector<Queued> FrameRun(int command, int first, int last, int length, Flags each, Flags final) {
    std::vector<Queued> frames;
    for (int i = first; i <= last; ++i) frames.push_back({command, i, length, i == last ? final : each});
    return frames;
}

struct BulkCase {
    int command, a;
    std::vector<Queued> frames;
};

TEST_F(BulkTest, EveryCommandQueuesItsFramesInOrder) {
    // Some rows pin down edge cases: 127 and 128 ignore the argument, 134 takes numbers up to 21
    // and queues nothing for 22, and 135 to 139 queue nothing. SendBulk is still expected to
    // return true for all of them.
    const BulkCase cases[] = {
        {127, 0, {{127, 0, 3, kInfo}}},
        {127, 9, {{127, 0, 3, kInfo}}},
        {128, 0, FrameRun(128, 0, 21, 3, kNone, kNone)},
        {128, 4, FrameRun(128, 0, 21, 3, kNone, kNone)},
        {129, 0, {{129, 0, 3, kNone}}},
        {129, 1, FrameRun(129, 1, 21, 3, kNone, kNone)},
        {130, 0, {{130, 0, 3, kNone}}},
        {130, 1, FrameRun(130, 1, 21, 3, kSlow, kSlow)},
        {132, 0, {{132, 0, 2715, kEndsPause}}},
        {132, 1, FrameRun(132, 1, 21, 2715, kSlow, kSlow)},
        {133, 0, {{133, 0, 3, kNone}}},
        {133, 7, {{133, 7, 3, kEndsPause}}},
        {134, 0, {{134, 0, 23, kNone}}},
        {134, 9, {{134, 9, 23, kEnds}}},
        {134, 21, {{134, 21, 23, kEnds}}},
        {134, 22, {}},
        {135, 1, {}},
        {136, 1, {}},
        {137, 1, {}},
        {138, 1, {}},
        {139, 1, {}},
        {140, 0, {{140, '0', 14, kNone}}},
        {141, 0, {{141, '1', 10, kNone}}},
    };
    for (const BulkCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + "(" + std::to_string(c.a) + ")");
        SetUp();
        // The first character of the old password travels as the frame index, which is why the
        // rows for 140 and 141 expect '0' and '1'.
        m.system.systemPassword = {'0', 'a', 'b', 'c', 'd', 'e'};
        m.system.panelPassword = {'1', 'w', 'x', 'y'};
        EXPECT_TRUE(SendBulk(c.command, c.a));
        EXPECT_EQ(QueuedFrames(), c.frames);
        // The busy flag must be set exactly when one of the queued frames ends a transfer. A run
        // of slow replies such as 132 with 1 leaves it clear.
        bool ends = false;
        for (const Queued& q : c.frames) ends = ends || q.flags.ends;
        EXPECT_EQ(TheProtocolState().transferBusy.load(), ends);
    }
}

TEST_F(BulkTest, CurrentImageGoesOutAsOneFrameOf2719Bytes) {
    const ByteVector image = Pattern(kImageSize, 4);
    std::copy(image.begin(), image.end(), Image().begin());
    SendBulk(132, 0);
    ASSERT_EQ(TheSendQueue().Count(), 1u);
    const FrameRecord& f = *TheSendQueue().ItemFrame(0);
    const auto bytes = FrameBytes(f);
    ASSERT_EQ(bytes.size(), 2719u);
    EXPECT_EQ(Payload(0), image);
    // The checksum is the low byte of the sum over offsets 2 to 2717. The two header bytes are
    // left out, and the checksum itself sits at 2718.
    unsigned sum = 0;
    for (std::size_t i = 2; i < 2718; ++i) sum += bytes[i];
    EXPECT_EQ(bytes[2718], std::uint8_t(sum));
    EXPECT_EQ(f.checksumCopy, bytes[2718]);
}

TEST_F(BulkTest, SlotPayloadsFollowTheSlotNumbers) {
    // Each slot gets its own seed, so a payload taken from a neighbouring slot would not match.
    for (int slot = 0; slot < 21; ++slot) {
        auto bytes = Bytes(m.bank.slots[slot]);
        const ByteVector pattern = Pattern(kImageSize, slot + 10);
        std::copy(pattern.begin(), pattern.end(), bytes.begin());
    }
    SendBulk(132, 1);
    SendBulk(134, 12);
    ASSERT_EQ(TheSendQueue().Count(), 22u);
    for (int n = 1; n <= 21; ++n) EXPECT_EQ(Payload(n - 1), Pattern(kImageSize, n - 1 + 10)) << n;
    // Number 12 is array entry 11, filled with seed 21. Its frame follows the 21 image frames,
    // hence position 21, and carries just the first 20 bytes.
    const ByteVector name = Pattern(kImageSize, 11 + 10);
    EXPECT_EQ(Payload(21), ByteVector(name.begin(), name.begin() + 20));
}

TEST_F(BulkTest, StoringUnderNumberZeroNamesTheCurrentImage) {
    const ByteVector name = Pattern(20, 2);
    std::copy(name.begin(), name.end(), Image().begin());
    SendBulk(134, 0);
    ASSERT_EQ(TheSendQueue().Count(), 1u);
    EXPECT_EQ(Payload(0), name);
}

TEST_F(BulkTest, PasswordChangesCarryOldThenNewAndStoreTheNew) {
    m.system.systemPassword = {'1', '2', '3', '4', '5', '6'};
    m.system.panelPassword = {'a', 'b', 'c', 'd'};
    // The new panel password is read from offsets 4 to 7 and the new system password from 14 to
    // 19. The filler around them would show up in a payload if an offset were wrong.
    const std::string entry = "    WXYZ    ..PQRSTU";
    std::copy(entry.begin(), entry.end(), m.passwordEntry.begin());
    // Taken before the requests, to show that storing a new password changes the current record
    // but not the sent copy.
    const ByteVector sentSystem = ToVector(SentSystem());

    SendBulk(140, 0);
    SendBulk(141, 0);
    ASSERT_EQ(TheSendQueue().Count(), 2u);
    // The frame's bytes from offset 5 on (index, then payload) hold the two passwords.
    EXPECT_EQ(FrameIndex(*TheSendQueue().ItemFrame(0)), '1');
    EXPECT_EQ(Payload(0), (ByteVector{'2', '3', '4', '5', '6', 'P', 'Q', 'R', 'S', 'T', 'U'}));
    EXPECT_EQ(FrameIndex(*TheSendQueue().ItemFrame(1)), 'a');
    EXPECT_EQ(Payload(1), (ByteVector{'b', 'c', 'd', 'W', 'X', 'Y', 'Z'}));
    EXPECT_EQ(std::string(m.system.systemPassword.begin(), m.system.systemPassword.end()), "PQRSTU");
    EXPECT_EQ(std::string(m.system.panelPassword.begin(), m.system.panelPassword.end()), "WXYZ");
    EXPECT_EQ(ToVector(SentSystem()), sentSystem);
}

// --- command 131 -----------------------------------------------------------------

enum class From { System, Bank };
struct SystemFrame {
    int index;
    From from;
    int bankMode;  // SystemBank record of this mode, when from Bank
    bool pause;
};

// The first three members are the inputs: whether the bank is loaded, whether the unit keeps
// records per slot, and the argument to SendBulk.
struct WriteSystemCase {
    bool systemBankLoaded, unitSlotRecords;
    int a;
    std::vector<SystemFrame> frames;
};

// Only the 21st frame asks for the long pause.
std::vector<SystemFrame> EveryMode() {
    std::vector<SystemFrame> frames;
    for (int n = 1; n <= 21; ++n) frames.push_back({n, From::Bank, n, n == 21});
    return frames;
}

TEST_F(BulkTest, WriteSystemRecordsFollowsTheBankAndTheUnit) {
    // With a loaded bank but no per-slot records in the unit, argument 4 keeps index 4 but carries
    // the record of mode 1. Without a bank, argument 5 sends the current settings, and a second
    // time under index 21 if the unit has slot records.
    const WriteSystemCase cases[] = {
        {true, true, 0, {{0, From::System, 0, true}}},
        // The current settings, as the window shows them, even when the unit keeps no per-mode records.
        {true, false, 0, {{0, From::System, 0, true}}},
        {true, false, 4, {{4, From::Bank, 1, true}}},
        {true, true, 1, EveryMode()},
        {true, true, 6, EveryMode()},
        {false, true, 0, {{0, From::System, 0, true}}},
        {false, false, 0, {{0, From::System, 0, true}}},
        {false, true, 5, {{5, From::System, 0, true}, {21, From::System, 0, true}}},
        {false, false, 5, {{5, From::System, 0, true}}},
    };
    for (const WriteSystemCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "bank " << c.systemBankLoaded << ", unit " << c.unitSlotRecords << ", a " << c.a);
        // Has to come before the inputs are set, since it starts the fixture afresh.
        SetUp();
        m.systemBankLoaded = c.systemBankLoaded;
        TheProtocolState().unitSlotRecords = c.unitSlotRecords ? 1 : 0;
        // Seed 99 lies outside the bank's seeds 1 to 21, so the payload alone tells which source
        // was used.
        const ByteVector system = Pattern(kSystemSize, 99);
        std::copy(system.begin(), system.end(), System().begin());
        for (int n = 1; n <= 21; ++n) {
            const ByteVector record = Pattern(kSystemSize, n);
            std::copy(record.begin(), record.end(), Bytes(m.systemBank[n - 1]).begin());
        }

        SendBulk(131, c.a);
        ASSERT_EQ(TheSendQueue().Count(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(i);
            const SystemFrame& e = c.frames[i];
            const FrameRecord& f = *TheSendQueue().ItemFrame(i);
            EXPECT_EQ(FrameCommand(f), 131);
            EXPECT_EQ(FrameIndex(f), e.index);
            EXPECT_EQ(FrameLength(f), 69);
            EXPECT_EQ(Payload(i), e.from == From::System ? system : Pattern(kSystemSize, e.bankMode));
            EXPECT_EQ(f.longPause != 0, e.pause);
            EXPECT_FALSE(f.endsTransfer || f.slowReply || f.infoRequest);
        }
        EXPECT_FALSE(TheProtocolState().transferBusy.load());
    }
}

TEST_F(BulkTest, RequestsLeaveTheSentCopiesAlone) {
    // The fill values differ between the two records and from the zeroed sent copies, so a stray
    // copy in either direction would be noticed.
    for (std::uint8_t& b : Image()) b = 0x21;
    for (std::uint8_t& b : System()) b = 0x42;
    const ByteVector sentImage = ToVector(SentImage()), sentSystem = ToVector(SentSystem());
    for (int command = 127; command <= 141; ++command) SendBulk(command, 1);
    EXPECT_EQ(ToVector(SentImage()), sentImage);
    EXPECT_EQ(ToVector(SentSystem()), sentSystem);
}

}  // namespace
}  // namespace t6::test
