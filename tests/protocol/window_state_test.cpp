// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol's side of keeping edits across a lost link: while the window
// keeps changes the unit was not told, the unit's reads land in the sent
// copies only and the change detector only polls; a change frame the unit
// never answered counts as untold again once the link is closed.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/change.h"
#include "protocol/parser.h"
#include "protocol_test_support.h"

namespace t6::test {
namespace {

class WindowStateTest : public ProtocolTest {
protected:
    void InFlight(std::uint8_t command, std::uint8_t index) {
        FrameRecord& tx = ChangeFrame();
        ClearWithHeader(tx);
        BuildFrame(tx, command, index);
        tx.sent = 1;
    }
    FeedResult Answer(std::uint8_t command, const ByteVector& payload) {
        const ByteVector frame = WireFrame(command, 0, payload);
        return Feed(Link::Serial, frame.data(), frame.size());
    }
    void Acknowledge() {
        const FrameRecord& sent = ChangeFrame();
        const ByteVector frame = WireFrame(FrameCommand(sent), 0);
        ASSERT_EQ(Feed(Link::Serial, frame.data(), frame.size()), FeedResult::Valid);
    }
};

TEST_F(WindowStateTest, ReadsOfTheCurrentNameSystemAndImageLandInTheSentCopiesOnly) {
    struct Case {
        const char* what;
        std::uint8_t command;
        std::size_t size;
        bool system;  // else the image
    };
    const Case cases[] = {
        {"name", kCmdReadNames, kPresetNameLength, false},
        {"system record", kCmdReadSystem, sizeof(SystemRecord), true},
        {"image", kCmdReadImages, sizeof(ParamImage), false},
        {"recalled mode", kCmdRecallMode, sizeof(ParamImage), false},
    };
    for (bool keep : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (keep ? ", kept" : ""));
            SetUp();
            TheProtocolState().keepWindowState = keep;
            const ByteVector windowBefore = ToVector((c.system ? System() : Image()));
            const ByteVector unit = Pattern(c.size, 5);
            InFlight(c.command, 0);
            ASSERT_EQ(Answer(c.command, unit), FeedResult::Valid);
            const ByteVector sentNow = ToVector((c.system ? SentSystem() : SentImage()).first(c.size));
            // (A name read as usual goes to the window alone: the image read
            // that follows brings the sent copy along.)
            if (keep || c.command != kCmdReadNames) {
                EXPECT_EQ(sentNow, unit) << "the sent copy holds what the unit holds";
            }
            const ByteVector windowNow = ToVector((c.system ? System() : Image()));
            if (keep) {
                EXPECT_EQ(windowNow, windowBefore) << "the window's own state stays";
            } else {
                EXPECT_EQ(ToVector((c.system ? System() : Image()).first(c.size)), unit);
            }
        }
    }
    TheProtocolState().keepWindowState = false;
}

TEST_F(WindowStateTest, TheSystemPasswordEntryFollowsTheUnitsRecordEitherWay) {
    TheProtocolState().keepWindowState = true;
    SystemRecord unit{};
    std::memcpy(unit.systemPassword.data(), "123456", 6);
    InFlight(kCmdReadSystem, 0);
    ASSERT_EQ(Answer(kCmdReadSystem, ToVector(Bytes(unit))), FeedResult::Valid);
    EXPECT_EQ(std::string(m.passwordEntry.data() + kEntryUnitSystemPassword, 4), "1234");
    TheProtocolState().keepWindowState = false;
}

TEST_F(WindowStateTest, WhileTheWindowKeepsItsStateTheDetectorOnlyPolls) {
    m.image.echoA.volume = 40;
    m.system.masterVolume[2] = 9;
    TheProtocolState().keepWindowState = true;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(NextChangeFrame());
        const std::uint8_t command = FrameCommand(ChangeFrame());
        EXPECT_TRUE(command == kCmdMeterLevels || command == kCmdMeterLimiters) << int(command);
    }
    EXPECT_EQ(m.sentImage.echoA.volume, 0);
    TheProtocolState().keepWindowState = false;
    ASSERT_TRUE(NextChangeFrame());
    EXPECT_EQ(FrameCommand(ChangeFrame()), kCmdMasterVolume);
}

TEST_F(WindowStateTest, AChangeTheUnitNeverAnsweredIsUntoldAgainAfterTheLinkClosed) {
    struct Case {
        const char* what;
        bool answered;
    };
    for (const Case& c : {Case{"answered", true}, Case{"unanswered", false}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        m.image.echoA.volume = 40;
        m.sentImage.echoA.volume = 12;
        ASSERT_TRUE(NextChangeFrame());
        ASSERT_EQ(FrameCommand(ChangeFrame()), kCmdLevel);
        EXPECT_EQ(m.sentImage.echoA.volume, 40) << "taken as sent when the frame is built";
        if (c.answered) Acknowledge();
        ForgetUnansweredChange();
        EXPECT_EQ(m.sentImage.echoA.volume, c.answered ? 40 : 12);
        // Forgetting twice changes nothing more.
        m.sentImage.echoA.volume = 77;
        ForgetUnansweredChange();
        EXPECT_EQ(m.sentImage.echoA.volume, 77);
    }
}

TEST_F(WindowStateTest, OnlyTheLastChangeFrameIsEverUnanswered) {
    // A nibble of the system record and a whole record: what goes back is
    // the field the last frame carried, as it was.
    m.system.sensitivityAndKey = 0x35;
    m.sentSystem.sensitivityAndKey = 0x31;
    ASSERT_TRUE(NextChangeFrame());
    Acknowledge();
    m.image.musicLeft.bands[2].gainCode = 9;
    ASSERT_TRUE(NextChangeFrame());
    ASSERT_EQ(FrameCommand(ChangeFrame()), kCmdEqBand);
    // A meter poll after an unanswered change does not make it answered.
    ForgetUnansweredChange();
    EXPECT_EQ(m.sentImage.musicLeft.bands[2].gainCode, 0);
    EXPECT_EQ(m.sentSystem.sensitivityAndKey, 0x35);
}

}  // namespace
}  // namespace t6::test
