// SPDX-License-Identifier: GPL-3.0-or-later
// The receive parser: frame sync over any split of the bytes, checks,
// acknowledgements, every data answer and its messages, and the bounds the
// parser keeps whatever arrives.
#include "protocol/parser.h"

#include <gtest/gtest.h>

#include "protocol_test_support.h"

namespace t6::test {
namespace {

// Feeds hand-built frames to the parser and checks the result, the frame records, and what reached
// the model, the meters, the protocol state and the recorded messages. InFlight first puts a
// request into a link's transmit record, because the parser judges some answers by the request
// they belong to. WireFrame then builds the answer and FeedBytes passes it in. A valid answer
// resets both records of its link, so a test that feeds another one calls InFlight again where the
// request matters. Tables of cases call SetUp by hand, so that each row starts from the fixture's
// state.
class ParserTest : public ProtocolTest {
protected:
    // The base fixture resets the frame buffers, so the level request has to go in after it. Tests
    // that feed kAck without a request of their own rely on this one.
    void SetUp() override {
        ProtocolTest::SetUp();
        InFlight(kCmdLevel, 0);
    }

    // The request the link sent last, in its transmit record.
    void InFlight(std::uint8_t command, std::uint8_t index, Link link = Link::Serial) {
        FrameRecord& tx = *TransmitFrame(link);
        ClearWithHeader(tx);
        BuildFrame(tx, command, index);
        tx.sent = 1;
    }

    FeedResult FeedBytes(const ByteVector& bytes, Link link = Link::Serial) {
        return Feed(link, bytes.data(), bytes.size());
    }

    // This is the live receive record, not a copy: tests set its fields before feeding and read
    // them afterwards.
    FrameRecord& Rx() { return SerialReceiveFrame(); }
};

// The shortest frame there is: length 3 counts the command, the index and the checksum. The
// checksum covers the bytes from the length on, 03 + 00 + 02 + 00 = 05, so the two header bytes
// can be swapped without touching it.
const ByteVector kAck = {0xFF, 0x55, 0x03, 0x00, 0x02, 0x00, 0x05};

TEST_F(ParserTest, WorkedAcknowledgementInTwoCalls) {
    // The cut falls between the two length bytes, so the parser has to carry half a length into
    // the next call.
    const ByteVector first = {0xFF, 0x55, 0x03}, second = {0x00, 0x02, 0x00, 0x05};
    EXPECT_EQ(FeedBytes(first), FeedResult::Incomplete);
    EXPECT_EQ(FeedBytes(second), FeedResult::Valid);
}

// Every split of an acknowledgement and of a data answer into two calls, and
// byte by byte, gives the same result as one call.
TEST_F(ParserTest, AnySplitOfTheBytesGivesTheSameResult) {
    const ByteVector record = Pattern(kSystemSize, 8);
    const struct {
        const char* name;
        std::uint8_t inFlight;
        ByteVector frame;
    } cases[] = {{"acknowledgement", kCmdLevel, kAck},
                 {"system record", kCmdReadSystem, WireFrame(kCmdReadSystem, 0, record)}};
    for (const auto& c : cases) {
        // Both ends are included: split 0 feeds an empty first call, which must give Incomplete,
        // and a split at the full size already completes the frame in the first call.
        for (std::size_t split = 0; split <= c.frame.size(); ++split) {
            SCOPED_TRACE(::testing::Message() << c.name << ", split at " << split);
            SetUp();
            InFlight(c.inFlight, 0);
            const ByteVector head(c.frame.begin(), c.frame.begin() + split),
                tail(c.frame.begin() + split, c.frame.end());
            EXPECT_EQ(FeedBytes(head), split == c.frame.size() ? FeedResult::Valid : FeedResult::Incomplete);
            // With the whole frame in the first call there is no tail left to judge; an empty call
            // after a valid answer would start on a cleared record.
            if (split < c.frame.size()) {
                EXPECT_EQ(FeedBytes(tail), FeedResult::Valid);
            }
            // The acknowledgement carries no data, so only the system record can be compared with
            // the model.
            if (c.inFlight == kCmdReadSystem) {
                EXPECT_EQ(ToVector(System()), record);
            }
        }
        SCOPED_TRACE(std::string(c.name) + ", byte by byte");
        SetUp();
        InFlight(c.inFlight, 0);
        // Stops one byte short, because the last byte is the checksum and must be the one that
        // turns the result to Valid.
        for (std::size_t i = 0; i + 1 < c.frame.size(); ++i)
            ASSERT_EQ(Feed(Link::Serial, &c.frame[i], 1), FeedResult::Incomplete) << i;
        EXPECT_EQ(Feed(Link::Serial, &c.frame.back(), 1), FeedResult::Valid);
    }
}

TEST_F(ParserTest, AcknowledgementStatusRefusesOnlyOneToThree) {
    const struct {
        std::uint8_t status;
        FeedResult result;
    } cases[] = {
        {0, FeedResult::Valid}, {1, FeedResult::Bad},   {2, FeedResult::Bad},
        {3, FeedResult::Bad},   {4, FeedResult::Valid}, {0xFF, FeedResult::Valid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        SetUp();
        // In an acknowledgement the index byte carries the status, so the second argument here is
        // the status under test.
        EXPECT_EQ(FeedBytes(WireFrame(kCmdLevel, c.status)), c.result);
        // The error mark stays set after a refusal, while a valid answer leaves the record zeroed.
        EXPECT_EQ(Rx().rxError, c.result == FeedResult::Bad ? 1 : 0);
    }
}

TEST_F(ParserTest, BadAnswerIgnoresTheRestUntilTheLinkClearsTheRecord) {
    ByteVector wrong = WireFrame(kCmdLevel, 0);
    // Flips one bit of the checksum, 05 to 45, and leaves the rest of the frame intact.
    wrong.back() ^= 0x40;
    EXPECT_EQ(FeedBytes(wrong), FeedResult::Bad);
    EXPECT_EQ(Rx().rxError, 1);
    // A correct frame is refused as well: once rxError is set, the result stays Bad whatever
    // follows.
    EXPECT_EQ(FeedBytes(WireFrame(kCmdLevel, 0)), FeedResult::Bad);
    EXPECT_EQ(Rx().rxError, 1);
    // Clears only the receive record. The request stays in the transmit record, so the same answer
    // can now be accepted.
    TheSendQueue().ResetFrames(Link::Serial, false);
    EXPECT_EQ(FeedBytes(WireFrame(kCmdLevel, 0)), FeedResult::Valid);
}

TEST_F(ParserTest, BytesBeforeTheHeader) {
    const struct {
        const char* name;
        ByteVector before;
        FeedResult result;
    } cases[] = {
        {"other bytes are dropped", {0x00, 0x00, 0x00}, FeedResult::Valid},
        {"a mix of non-header bytes", {0x12, 0x54, 0x56, 0xFE, 0xCB}, FeedResult::Valid},
        {"a stray 03 shifts the frame", {0x03}, FeedResult::Incomplete},
        {"a stray FF shifts the frame", {0xFF}, FeedResult::Incomplete},
        {"two stray FF shift it past its length", {0xFF, 0xFF}, FeedResult::Bad},
    };
    // The bytes FF and 03 can each begin a header, so a stray one is kept instead of dropped and
    // the real frame moves along. Reading the length from offsets 2 and 3, one stray byte puts 55
    // 03 there, which is 853, and the parser waits for more. Two stray bytes put FF 55 there,
    // which is 22015, above the 4202 limit, and the answer is bad.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ByteVector bytes = c.before;
        bytes.insert(bytes.end(), kAck.begin(), kAck.end());
        EXPECT_EQ(FeedBytes(bytes), c.result);
    }
}

TEST_F(ParserTest, AlternativeHeaderAndNoSync) {
    ByteVector alt = kAck;
    alt[0] = 0x03;
    alt[1] = 0xCC;
    EXPECT_EQ(FeedBytes(alt), FeedResult::Valid);

    // With noSync set the FF 55 header no longer opens a frame, while 03 CC still does.
    Rx().noSync = 1;
    EXPECT_EQ(FeedBytes(kAck), FeedResult::Incomplete);
    EXPECT_EQ(Rx().inFrame, 0);
    // Drops what the unheard bytes may have left in the record. This zeroes noSync too, so it has
    // to be set again below.
    Rx() = FrameRecord{};
    Rx().noSync = 1;
    EXPECT_EQ(FeedBytes(alt), FeedResult::Valid);
}

TEST_F(ParserTest, LengthsThatCannotFormAFrameAreBad) {
    const struct {
        std::uint16_t length;
        FeedResult result;
    } cases[] = {
        {0, FeedResult::Bad},    {1, FeedResult::Bad},      {2, FeedResult::Bad},      {4202, FeedResult::Valid},
        {4203, FeedResult::Bad}, {0x7FFF, FeedResult::Bad}, {0xFFFF, FeedResult::Bad},
    };
    // The accepted lengths run from 3, a frame without payload, to 4202. The rows at 2, 4202 and
    // 4203 sit on those edges.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        SetUp();
        ByteVector bytes = {0xFF, 0x55, std::uint8_t(c.length & 0xFF), std::uint8_t(c.length >> 8), 0x63, 0x00};
        // Enough bytes for the frame the length describes, with its checksum.
        const std::size_t total = std::min<std::size_t>(c.length + 4u, 5000);
        bytes.resize(std::max(total, bytes.size()), 0x11);
        unsigned sum = 0;
        // Gives the frame a correct checksum wherever it fits the buffer. So 4203 is refused for
        // its length and not for a wrong sum.
        if (c.length >= 3 && c.length + 4u <= bytes.size()) {
            for (std::size_t i = 2; i < c.length + 3u; ++i) sum += bytes[i];
            // The checksum is the last byte the length counts, at offset length + 3: for 4202 the
            // sum runs over offsets 2 to 4204 and is stored at 4205.
            bytes[c.length + 3u] = std::uint8_t(sum);
        }
        // Tops up to 5000 bytes, so the parser gets more than the frame in each case and has to
        // stop by itself.
        bytes.resize(5000, 0x11);
        EXPECT_EQ(FeedBytes(bytes), c.result);
        EXPECT_LE(Rx().rxPos.get(), kFrameCapacity + 1);
    }
}

TEST_F(ParserTest, FloodsNeverReachTheBookkeeping) {
    // The second row declares length 0x106A, which is 4202, the longest accepted, and fills it
    // with zeros. Its sum is then 7A against a checksum byte of 00, so it can't turn valid. The
    // third row fills the record with FF up to its last place before 55 completes the header.
    const struct {
        const char* name;
        ByteVector start;
        std::uint8_t fill;
    } cases[] = {
        {"header bytes outside a frame", {}, 0xFF},
        {"frame bytes inside a long frame", {0xFF, 0x55, 0x6A, 0x10}, 0x00},
        {"a frame opened at the very end of the record",
         [] {
             ByteVector start(kFrameCapacity - 1, 0xFF);
             start.push_back(0x55);
             return start;
         }(),
         0x03},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Values other than zero make both an overwrite and an unwanted clearing of these fields
        // visible.
        Rx().retryCount = 2;
        Rx().silenceCount = 4;
        Rx().sent = 1;
        ByteVector bytes = c.start;
        bytes.resize(20000, c.fill);
        // Pieces of 997 bytes make 21 calls, the last with 60 bytes, so the bounds have to hold
        // across calls and not only within one.
        for (std::size_t at = 0; at < bytes.size(); at += 997) {
            const std::size_t n = std::min<std::size_t>(997, bytes.size() - at);
            EXPECT_NE(Feed(Link::Serial, bytes.data() + at, n), FeedResult::Valid);
        }
        EXPECT_LE(Rx().rxPos.get(), kFrameCapacity + 1);
        EXPECT_EQ(Rx().retryCount, 2);
        EXPECT_EQ(Rx().silenceCount, 4);
        EXPECT_EQ(Rx().sent, 1);
        EXPECT_EQ(Rx().noSync, 0);
    }
}

TEST_F(ParserTest, ValidAnswerResetsBothRecordsAndDropsTheRestOfTheCall) {
    // Set only to show that the valid answer clears the flags of the transmit record as well.
    ChangeFrame().longPause = 1;
    Rx().retryCount = 2;
    ByteVector twice = kAck;
    twice.insert(twice.end(), kAck.begin(), kAck.end());
    EXPECT_EQ(FeedBytes(twice), FeedResult::Valid);
    // The second acknowledgement must leave nothing behind in the receive record, and the retry
    // count set above is gone too.
    EXPECT_EQ(ToVector(Bytes(Rx())), ByteVector(sizeof(FrameRecord), 0));
    ByteVector transmit(sizeof(FrameRecord), 0);
    transmit[0] = 0xFF;
    transmit[1] = 0x55;
    // The header and the length of the request survive the reset; its command, index and flags do
    // not.
    transmit[2] = 0x03;
    EXPECT_EQ(ToVector(Bytes(ChangeFrame())), transmit);
}

TEST_F(ParserTest, AnswerToTheEndOfATransferClearsTheBusyFlag) {
    for (bool ends : {false, true}) {
        SCOPED_TRACE(ends);
        SetUp();
        InFlight(kCmdRecallMode, 3);
        ChangeFrame().endsTransfer = ends;
        TheProtocolState().transferBusy = true;
        // A recall answer without payload passes as an acknowledgement, although one with a
        // payload shorter than an image is refused.
        EXPECT_EQ(FeedBytes(WireFrame(kCmdRecallMode, 0)), FeedResult::Valid);
        // The flag falls only when the answered request was marked as the end of the transfer;
        // otherwise the transfer goes on.
        EXPECT_EQ(TheProtocolState().transferBusy.load(), !ends);
    }
}

TEST_F(ParserTest, OnlyTheActiveLinkIsHeardEachInItsOwnRecords) {
    TheProtocolState().activeLink = Link::Usb;
    EXPECT_EQ(FeedBytes(kAck, Link::Serial), FeedResult::Ignored);
    EXPECT_EQ(FeedBytes(kAck, Link::None), FeedResult::Ignored);
    EXPECT_EQ(ToVector(Bytes(SerialReceiveFrame())), ByteVector(sizeof(FrameRecord), 0));

    // The USB frame in flight is another command: the serial one does not count.
    InFlight(kCmdEqBand, 0, Link::Usb);
    // Status 2 is a refusal of the request in flight, so Bad here shows that the parser looked at
    // the USB transmit record.
    EXPECT_EQ(FeedBytes(WireFrame(kCmdEqBand, 2), Link::Usb), FeedResult::Bad);
    TheSendQueue().ResetFrames(Link::Usb, false);
    EXPECT_EQ(FeedBytes(WireFrame(kCmdEqBand, 0), Link::Usb), FeedResult::Valid);
    // The valid USB answer reset the USB pair alone: the serial request is still in its record.
    EXPECT_EQ(FrameCommand(ChangeFrame()), kCmdLevel);
}

TEST_F(ParserTest, OtherCommandsAreAcceptedAndIgnored) {
    const ByteVector image = ToVector(Image()), system = ToVector(System());
    for (const ByteVector& frame :
         {WireFrame(kCmdTime, 0), WireFrame(0x63, 1, Pattern(40, 1)), WireFrame(kCmdLevel, 0, {5})}) {
        // Puts the level request back in flight, since the valid answer before it cleared the
        // transmit record.
        SetUp();
        EXPECT_EQ(FeedBytes(frame), FeedResult::Valid);
    }
    EXPECT_EQ(ToVector(Image()), image);
    EXPECT_EQ(ToVector(System()), system);
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(ParserTest, AnswersTooShortForTheirCommandAreBadAndChangeNothing) {
    const struct {
        std::uint8_t command;
        std::size_t needs;
    } cases[] = {
        {kCmdMeterLevels, 12}, {kCmdMeterLimiters, 12}, {kCmdDeviceInfo, 1},    {kCmdReadNames, 20},
        {kCmdReadSystem, 66},  {kCmdReadImages, 2712},  {kCmdRecallMode, 2712},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.command));
        SetUp();
        // On this page a meter answer would post a message if it were accepted, so the empty
        // message list below means something.
        m.view.currentPage = kTabSystem;
        InFlight(kCmdReadImages, 0);
        const ByteVector image = ToVector(Image()), system = ToVector(System());
        // One byte less than the command needs. For the device information that is a frame with no
        // payload at all, which is refused here.
        EXPECT_EQ(FeedBytes(WireFrame(c.command, 0, Pattern(c.needs - 1, 2))), FeedResult::Bad);
        EXPECT_EQ(ToVector(Image()), image);
        EXPECT_EQ(ToVector(System()), system);
        EXPECT_TRUE(messages.All().empty());
        // 200 and 100 are the start values of the two halves of the meters, so neither half took
        // the short answer.
        EXPECT_EQ(TheMeterState().meters[0].load(), 200);
        EXPECT_EQ(TheMeterState().meters[12].load(), 100);
    }
}

// --- data answers --------------------------------------------------------------

TEST_F(ParserTest, MeterAnswersFillTheirHalfAndPostOnlyOnTheSystemPage) {
    const struct {
        const char* name;
        int page;
        bool refreshAllowed;
        std::uint8_t command;
        bool posts;
    } cases[] = {
        {"levels on the system page", kTabSystem, true, kCmdMeterLevels, true},
        {"limiters on the system page", kTabSystem, true, kCmdMeterLimiters, true},
        {"music page", 0, true, kCmdMeterLevels, false},
        {"refresh pending", kTabSystem, false, kCmdMeterLimiters, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        InFlight(c.command, 1);
        m.view.currentPage = c.page;
        TheMeterState().refreshAllowed = c.refreshAllowed;
        const ByteVector values = Pattern(12, c.command);
        EXPECT_EQ(FeedBytes(WireFrame(c.command, 1, values)), FeedResult::Valid);
        // Levels fill meters 0 to 11 and limiters 12 to 23. The half that was not answered must
        // keep its start value.
        const std::size_t first = c.command == kCmdMeterLevels ? 0 : 12, other = 12 - first;
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(TheMeterState().meters[first + i].load(), values[i]) << i;
            EXPECT_EQ(TheMeterState().meters[other + i].load(), other == 0 ? 200 : 100) << i;
        }
        const std::vector<Posted> expected =
            c.posts ? std::vector<Posted>{{WM_DEV_METERS, c.command, 0}} : std::vector<Posted>{};
        EXPECT_EQ(messages.All(), expected);
        // Posting a message takes the permission away; without a post the flag stays as it was.
        EXPECT_EQ(TheMeterState().refreshAllowed.load(), c.refreshAllowed && !c.posts);
    }
}

TEST_F(ParserTest, OneMeterMessageUntilTheWindowAllowsTheNext) {
    m.view.currentPage = kTabSystem;
    for (std::uint8_t command : {12, 24, 12}) {
        // Each valid answer resets the transmit record, so the request is set up anew for every
        // round.
        InFlight(command, 0);
        EXPECT_EQ(FeedBytes(WireFrame(command, 0, Pattern(12, 0))), FeedResult::Valid);
    }
    // The first answer used up the permission that SetUp gave, so the two that follow update the
    // meters without a message.
    EXPECT_EQ(messages.All().size(), 1u);
    // Stands in for the window, which gives the permission back once it can take another message.
    TheMeterState().refreshAllowed = true;
    InFlight(24, 0);
    EXPECT_EQ(FeedBytes(WireFrame(24, 0, Pattern(12, 0))), FeedResult::Valid);
    EXPECT_EQ(messages.All().back(), (Posted{WM_DEV_METERS, 24, 0}));
}

TEST_F(ParserTest, DeviceInformation) {
    InFlight(kCmdDeviceInfo, 0);
    // The index byte goes to unitSlotRecords and the first payload byte to unitInfo. The two 9s
    // show that a longer payload is accepted.
    EXPECT_EQ(FeedBytes(WireFrame(kCmdDeviceInfo, 1, {7, 9, 9})), FeedResult::Valid);
    EXPECT_EQ(TheProtocolState().unitSlotRecords.load(), 1);
    EXPECT_EQ(TheProtocolState().unitInfo.load(), 7);
    EXPECT_EQ(messages.All(), (std::vector<Posted>{{WM_DEV_INFO, 0, 0}}));
}

TEST_F(ParserTest, NamesGoWhereTheAnswerSays) {
    const struct {
        std::uint8_t index;
        int slot;
    } cases[] = {
        {0, 0}, {1, 1}, {13, 13}, {21, 21}, {22, -1}, {255, -1},  // slot 0: the current image, -1: none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.index));
        SetUp();
        InFlight(kCmdReadNames, 5);  // the request's own number does not matter
        const ByteVector name = Pattern(20, c.index);
        // Expected contents are built from copies taken before the feed, so a name written to the
        // wrong place, or past its 20 bytes, shows up.
        std::vector<ByteVector> expectedSlots;
        for (const ParamImage& slot : m.bank.slots) expectedSlots.push_back(ToVector(Bytes(slot)));
        ByteVector expectedImage = ToVector(Image());
        if (c.slot == 0) std::copy(name.begin(), name.end(), expectedImage.begin());
        // Slots count from 1 and the array from 0: answer 13 changes slots[12].
        if (c.slot > 0) std::copy(name.begin(), name.end(), expectedSlots[c.slot - 1].begin());

        EXPECT_EQ(FeedBytes(WireFrame(kCmdReadNames, c.index, name)), FeedResult::Valid);
        EXPECT_EQ(ToVector(Image()), expectedImage);
        for (int n = 0; n < 21; ++n) EXPECT_EQ(ToVector(Bytes(m.bank.slots[n])), expectedSlots[n]) << n + 1;
        EXPECT_TRUE(messages.All().empty());
    }
}

TEST_F(ParserTest, SystemRecordGoesWhereTheRequestAsked) {
    const ByteVector record = [] {
        ByteVector r = Pattern(kSystemSize, 6);
        const std::string password = "135790";
        std::copy(password.begin(), password.end(), r.begin() + sys::systemPassword);
        return r;
    }();
    const struct {
        std::uint8_t requested;
        int bankMode;
    } cases[] = {{0, 0}, {1, 1}, {21, 21}, {22, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.requested));
        SetUp();
        const std::string entry = "abcdefghijklmnopqrstu";
        std::copy(entry.begin(), entry.end(), m.passwordEntry.begin());
        InFlight(kCmdReadSystem, c.requested);
        // The answer carries index 0 in each case, so only the number in the request can decide
        // where the record goes.
        EXPECT_EQ(FeedBytes(WireFrame(kCmdReadSystem, 0, record)), FeedResult::Valid);
        for (int n = 1; n <= 21; ++n) {
            const ByteVector expected = n == c.bankMode ? record : ByteVector(kSystemSize, 0);
            EXPECT_EQ(ToVector(Bytes(m.systemBank[n - 1])), expected) << n;
        }
        if (c.requested == 0) {
            EXPECT_EQ(ToVector(System()), record);
            EXPECT_EQ(ToVector(SentSystem()), record);
            // The first four password characters replace positions 8 to 11, positions 14 to 17
            // become spaces and the last character becomes zero; the rest of the entry stays. The
            // length 21 is passed because the expected text ends in a zero character.
            EXPECT_EQ(std::string(m.passwordEntry.begin(), m.passwordEntry.end()),
                      std::string("abcdefgh1357mn    st\0", 21));
            EXPECT_EQ(messages.All(), (std::vector<Posted>{{WM_DEV_SYSTEM_READ, 0, 0}}));
        } else {
            EXPECT_EQ(ToVector(System()), ByteVector(kSystemSize, 0));
            EXPECT_TRUE(messages.All().empty());
        }
    }
}

TEST_F(ParserTest, CurrentImageIsAppliedAndCommittedLeavingTheCurvesToTheOwnerThread) {
    for (std::uint8_t command : {kCmdReadImages, kCmdRecallMode}) {
        SCOPED_TRACE(int(command));
        SetUp();
        // The 4 names the mode to recall, not a place to store it: the answer still becomes the
        // current image.
        InFlight(command, command == kCmdRecallMode ? 4 : 0);
        const ByteVector image = Pattern(kImageSize, command);
        EXPECT_EQ(FeedBytes(WireFrame(command, 0, image)), FeedResult::Valid);
        EXPECT_EQ(ToVector(Image()), image);
        // The sent copy has to match, or the change detector would take the image just read for
        // edits and send it back.
        EXPECT_EQ(ToVector(SentImage()), image);
        EXPECT_EQ(binder.groupBinds, 0);  // the link thread never touches the curve sets
        EXPECT_EQ(messages.All(), (std::vector<Posted>{{WM_DEV_IMAGE_READ, 0, 0}}));
    }
}

TEST_F(ParserTest, SlotImagesGoWhereTheRequestAsked) {
    const struct {
        const char* name;
        std::uint8_t requested, answered;
        int storedIn;  // slot, or 0 for none
        bool box;
        bool allRead;
    } cases[] = {
        {"slot 5", 5, 5, 5, false, false},
        {"answer names slot 6", 5, 6, 5, true, false},
        {"slot 21 ends the bank", 21, 21, 21, false, true},
        {"slot 21 answered for slot 20", 20, 21, 20, true, true},
        {"request was not for a slot", 0, 5, 0, false, false},
        {"request beyond the bank", 22, 22, 0, false, false},
    };
    // The request decides where the image is stored, and the answer's number is only checked
    // against it. Asked for 20 and answered 21, the image goes to slot 20, the box appears, and
    // the end of the bank is still reported because the answer said 21. Requests 0 and 22 name no
    // slot here, so the image is dropped although the frame is valid.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        InFlight(kCmdReadImages, c.requested);
        const ByteVector image = Pattern(kImageSize, c.answered);
        const ByteVector current = ToVector(Image());
        EXPECT_EQ(FeedBytes(WireFrame(kCmdReadImages, c.answered, image)), FeedResult::Valid);
        for (int n = 1; n <= 21; ++n) {
            EXPECT_EQ(ToVector(Bytes(m.bank.slots[n - 1])), n == c.storedIn ? image : ByteVector(kImageSize, 0)) << n;
        }
        EXPECT_EQ(ToVector(Image()), current);
        EXPECT_EQ(binder.groupBinds, 0);
        EXPECT_EQ(boxes.shown, c.box ? std::vector<std::string>{"11"} : std::vector<std::string>());
        const std::vector<Posted> allRead = {{WM_DEV_ALL_MODES_READ, 0, 0}};
        EXPECT_EQ(messages.All(), c.allRead ? allRead : std::vector<Posted>{});
    }
}

TEST_F(ParserTest, WithoutAWindowNothingIsPostedButTheModelIsUpdated) {
    SetParserSinks(nullptr, nullptr);
    m.view.currentPage = kTabSystem;
    InFlight(kCmdReadImages, 3);
    // The answer names slot 4 for a request for slot 3, which would show the box if there were a
    // sink for it.
    EXPECT_EQ(FeedBytes(WireFrame(kCmdReadImages, 4, Pattern(kImageSize, 1))), FeedResult::Valid);
    EXPECT_EQ(ToVector(Bytes(m.bank.slots[2])), Pattern(kImageSize, 1));
    InFlight(kCmdMeterLevels, 1);
    EXPECT_EQ(FeedBytes(WireFrame(kCmdMeterLevels, 1, Pattern(12, 3))), FeedResult::Valid);
    // The first value is 3 * 31 + 1 = 94, which can't be mistaken for the start value 200.
    EXPECT_EQ(TheMeterState().meters[0].load(), Pattern(12, 3)[0]);
    EXPECT_TRUE(messages.All().empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(MeterStateTest, ResetGivesTheStartValues) {
    LevelMeterState& state = TheMeterState();
    state.refreshAllowed = false;
    state.pollToggle = true;
    // 7 differs from both start values, so a meter the reset skipped would be noticed.
    for (auto& v : state.meters) v = 7;
    ResetMeterState();
    EXPECT_TRUE(state.refreshAllowed.load());
    EXPECT_FALSE(state.pollToggle.load());
    for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(state.meters[i].load(), i < 12 ? 200 : 100) << i;
}

}  // namespace
}  // namespace t6::test
