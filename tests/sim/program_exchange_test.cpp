// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own frame builders and receive parser against the unit's
// core, without a line: every request the program queues gets an answer its
// parser accepts, and what the parser applies equals what the unit holds.
#include <gtest/gtest.h>

#include <cstring>

#include "model/fixed_text.h"
#include "protocol/bulk.h"
#include "protocol/change.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"
#include "sim_support.h"

namespace t6::sim {
namespace {

using namespace test;

class ProgramExchange : public ::testing::Test {
protected:
    void SetUp() override {
        UnitState state = DefaultUnit();
        for (int n = 1; n <= kSlotCount; ++n) {
            state.slots[n - 1].echoB.repeat = std::uint8_t(30 + n);
            state.slotSystems[n - 1].inputGain[0] = std::uint8_t(n);
        }
        state.image.reverb.volume = 99;
        state.system.maxVolume[1] = 50;
        unit = UnitCore(state);
        TheProtocolState().activeLink = Link::Serial;
        TheSendQueue().Clear();
    }
    void TearDown() override {
        TheSendQueue().Clear();
        TheProtocolState().activeLink = Link::None;
    }

    // Sends the frame in the serial transmit record to the unit and feeds
    // the answer to the program's parser.
    FeedResult ExchangeInFlight() {
        const auto frame = FrameBytes(ChangeFrame());
        const std::vector<std::uint8_t> answer = Ask(unit, frame);
        return Feed(Link::Serial, answer.data(), answer.size());
    }

    // Drains the send queue through the unit; the number of frames exchanged.
    int DrainQueue() {
        int frames = 0;
        while (TheSendQueue().TakeHead(ChangeFrame())) {
            EXPECT_EQ(ExchangeInFlight(), FeedResult::Valid)
                << "frame " << frames << ", command " << int(FrameCommand(ChangeFrame()));
            ++frames;
        }
        return frames;
    }

    UnitCore unit;
};

TEST_F(ProgramExchange, TheConnectionReadsGiveTheProgramWhatTheUnitHolds) {
    Model& m = TheModel();
    SendBulk(kCmdDeviceInfo, 0);
    EXPECT_EQ(DrainQueue(), 1);
    EXPECT_EQ(TheProtocolState().unitSlotRecords.load(), 1);
    EXPECT_EQ(TheProtocolState().unitInfo.load(), 1);

    // StartSync: 22 names, the system record, the current image.
    SendBulk(kCmdReadNames, 0);
    SendBulk(kCmdReadSystem, 0);
    SendBulk(kCmdReadImages, 0);
    EXPECT_EQ(DrainQueue(), 24);
    const UnitState& s = unit.State();
    EXPECT_EQ(BytesOf(m.image), BytesOf(s.image));
    EXPECT_EQ(BytesOf(m.sentImage), BytesOf(s.image));
    EXPECT_EQ(BytesOf(m.system), BytesOf(s.system));
    for (int n = 1; n <= kSlotCount; ++n) {
        EXPECT_EQ(ReadFixedText(std::span<const char>(m.bank.slots[n - 1].presetName)), FactoryModeName(n));
    }
}

TEST_F(ProgramExchange, ReadingAllModesFillsTheBank) {
    SendBulk(kCmdReadSystem, 1);
    SendBulk(kCmdReadImages, 1);
    EXPECT_EQ(DrainQueue(), 42);
    Model& m = TheModel();
    for (int n = 1; n <= kSlotCount; ++n) {
        EXPECT_EQ(BytesOf(m.bank.slots[n - 1]), BytesOf(unit.State().slots[n - 1])) << "mode " << n;
        EXPECT_EQ(BytesOf(m.systemBank[n - 1]), BytesOf(unit.State().slotSystems[n - 1])) << "mode " << n;
    }
}

TEST_F(ProgramExchange, WritesRecallStoreAndPasswordsAreAccepted) {
    Model& m = TheModel();
    m.image.echoA.delay.set(1234);
    SendBulk(kCmdWriteImages, 0);
    SendBulk(kCmdWriteSystem, 0);
    SendBulk(kCmdRecallMode, 4);
    // Queue the store after the recall's answer, as the system page does
    // (the name goes into the current image and the slot before sending).
    EXPECT_EQ(DrainQueue(), 3);
    WriteFixedText(m.image.presetName, "Stored");
    WriteFixedText(m.bank.slots[4].presetName, "Stored");
    SendBulk(kCmdStoreName, 5);
    std::memcpy(m.passwordEntry.data() + kEntryNewPanelPassword, "4321", 4);
    SendBulk(kCmdPanelPassword, 0);
    EXPECT_EQ(DrainQueue(), 2);

    const UnitState& s = unit.State();
    // The recall replaced the written image with mode 4, which the program received.
    EXPECT_EQ(s.image.echoB.repeat, 34);
    EXPECT_EQ(BytesOf(m.image), BytesOf(s.image));
    EXPECT_EQ(s.slots[4].echoB.repeat, 34);
    EXPECT_EQ(ReadFixedText(std::span<const char>(s.slots[4].presetName)), "Stored");
    EXPECT_EQ(ReadFixedText(std::span<const char>(s.system.panelPassword)), "4321");
}

TEST_F(ProgramExchange, WritingTheBankSendsEveryMode) {
    Model& m = TheModel();
    for (int n = 1; n <= kSlotCount; ++n) m.bank.slots[n - 1].micLeft.level = std::uint8_t(n);
    for (int n = 1; n <= kSlotCount; ++n) m.systemBank[n - 1].inputGain[2] = std::uint8_t(2 * n);
    TheProtocolState().unitSlotRecords = 1;
    SendBulk(kCmdWriteImages, 1);
    SendBulk(kCmdWriteSystem, 1);
    EXPECT_EQ(DrainQueue(), 42);
    for (int n = 1; n <= kSlotCount; ++n) {
        EXPECT_EQ(unit.State().slots[n - 1].micLeft.level, n);
        EXPECT_EQ(unit.State().slotSystems[n - 1].inputGain[2], 2 * n);
    }
}

TEST_F(ProgramExchange, ChangeFramesAndMeterPollsAreAcknowledged) {
    Model& m = TheModel();
    m.image = unit.State().image;
    m.system = unit.State().system;
    CommitImage(true);
    m.image.echoA.volume = 12;
    m.image.musicLink = 1;
    m.system.phantomPower = 1;
    int changes = 0;
    for (int i = 0; i < 6; ++i) {
        NextChangeFrame();
        const std::uint8_t command = FrameCommand(ChangeFrame());
        if (command != kCmdMeterLevels && command != kCmdMeterLimiters) ++changes;
        EXPECT_EQ(ExchangeInFlight(), FeedResult::Valid) << "command " << int(command);
    }
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(unit.State().image.echoA.volume, 12);
    EXPECT_EQ(unit.State().image.musicLink, 1);
    EXPECT_EQ(unit.State().system.phantomPower, 1);
    // The last polls brought the unit's readings.
    EXPECT_NE(TheMeterState().meters[0].load(), 200);
}

TEST_F(ProgramExchange, TheProgramSeesARefusalAsBad) {
    std::memcpy(TheModel().passwordEntry.data() + kEntryNewPanelPassword, "4321", 4);
    TheModel().system.panelPassword = {'n', 'o', 'p', 'e'};
    SendBulk(kCmdPanelPassword, 0);
    ASSERT_TRUE(TheSendQueue().TakeHead(ChangeFrame()));
    EXPECT_EQ(ExchangeInFlight(), FeedResult::Bad);
    ClearFrameRecord(SerialReceiveFrame());
}

}  // namespace
}  // namespace t6::sim
