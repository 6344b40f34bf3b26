// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "e2e/e2e_support.h"
#include "model/fixed_text.h"
#include "protocol/link_lock.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace t6::test {
namespace {

// Connects the program's own Connection to a virtual unit over a pseudo-terminal and compares the
// model, the user interface's record and the unit's frame log. A test starts a unit, calls
// Connect() and then pumps messages with RunUntil(), because the connection makes progress here
// only while its messages are handled. Tests that need a working link first wait for Synced(), and
// only then edit the model or issue device commands. Fault plans given to the unit produce the
// corrupted reply, the silence and the hang-up. Images and system records are compared as raw
// bytes, so a difference in any field counts.
bool SameBytes(const ParamImage& a, const ParamImage& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBytes(const SystemRecord& a, const SystemRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Gives one gap fewer than there are matching frames, and none for a single frame. Frames too
// short to hold the command byte at offset 4 are skipped, and so are other commands, which may lie
// between two matching ones.
std::vector<double> SecondsBetweenFrames(const sim::VirtualUnit& unit, std::uint8_t command) {
    std::vector<double> gaps;
    std::optional<std::chrono::system_clock::time_point> previous;
    for (const auto& entry : unit.FrameLog()) {
        if (entry.direction != sim::Direction::ToUnit || entry.bytes.size() < 6 || entry.bytes[4] != command) continue;
        if (previous) gaps.push_back(std::chrono::duration<double>(entry.time - *previous).count());
        previous = entry.time;
    }
    return gaps;
}

TEST_F(EndToEndTest, ConnectsAndReadsNamesSystemRecordAndImageAsTheUnitHoldsThem) {
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState());
    Connection& c = Connect({unit.SlavePath()});
    ASSERT_TRUE(RunUntil([&] { return Synced(); }, 5000ms));
    // Recorded for the test report only; the one limit on it is the five-second timeout above.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - connectStarted_).count();
    RecordProperty("connect_to_synced_ms", int(seconds * 1000));

    std::vector<int> steps(24);
    for (int i = 0; i < 24; ++i) steps[std::size_t(i)] = i + 1;
    // Comparing the whole list shows that each of the 24 steps was shown once and in order, with
    // none skipped or repeated.
    EXPECT_EQ(ui_.Positions(), steps);
    const auto counted = std::find_if(ui_.shown.begin(), ui_.shown.end(),
                                      [](const RecordingUi::Shown& s) { return s.face == ProgressFace::Counted; });
    ASSERT_NE(counted, ui_.shown.end());
    EXPECT_EQ(counted->steps, 24);

    const sim::UnitState held = unit.State();
    std::lock_guard lock(LinkLock());
    const Model& m = TheModel();
    EXPECT_TRUE(SameBytes(m.image, held.image));
    // An edit is found as a difference between image and sentImage, so the two must agree after
    // the sync or the program would write the unit's own values back to it.
    EXPECT_TRUE(SameBytes(m.sentImage, held.image)) << "nothing of the unit's image is sent back";
    EXPECT_TRUE(SameBytes(m.system, held.system));
    EXPECT_TRUE(SameBytes(m.sentSystem, held.system));
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Modes count from 1 and the array from 0, so mode 1 is slots[0].
        EXPECT_EQ(ReadFixedText(m.bank.slots[std::size_t(slot - 1)].presetName), sim::FactoryModeName(slot));
    }
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(c.Target(Link::Serial), unit.SlavePath());
    EXPECT_EQ(TheProtocolState().unitSlotRecords, 1);
    EXPECT_EQ(UnableBoxes(), 0);
}

TEST_F(EndToEndTest, AnEditOfTheImageReachesTheUnitAsExactlyOneFrame) {
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState());
    Connect({unit.SlavePath()});
    ASSERT_TRUE(RunUntil([&] { return Synced(); }, 5000ms));
    // DistinctUnitState() leaves 11 here (10 plus mode 1), so the new volume is 20 and can't be
    // mistaken for the old one.
    const std::uint8_t volume = std::uint8_t(unit.State().image.echoA.volume + 9);
    // Only the model is changed and no send is requested: the connection has to notice the edit by
    // itself while RunUntil() handles its messages.
    TheModel().image.echoA.volume = volume;
    ASSERT_TRUE(RunUntil([&] { return unit.State().image.echoA.volume == volume; }, 2000ms));
    const auto commands = CommandsReceived(unit);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "2:1"), 1);
    // Then the link goes back to polling the meters.
    const std::size_t seen = commands.size();
    // Waits for two frames beyond those already counted, so that the last one was sent after the
    // edit.
    ASSERT_TRUE(RunUntil([&] { return CommandsReceived(unit).size() >= seen + 2; }, 2000ms));
    const auto later = CommandsReceived(unit);
    EXPECT_TRUE(later.back().starts_with("12:") || later.back().starts_with("24:"));
}

TEST_F(EndToEndTest, AReplyWithAWrongChecksumIsResentAndTheLinkGoesOn) {
    sim::FaultPlan faults;
    // Every reply to command 2 is due to be corrupted, but the limit stops this after one, so the
    // resent frame gets a good answer.
    faults.corruptProbability = 1.0;
    faults.commands = {2};
    faults.limit = 1;
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState(), faults);
    Connection& c = Connect({unit.SlavePath()});
    ASSERT_TRUE(RunUntil([&] { return Synced(); }, 5000ms));
    TheModel().image.echoA.repeat = std::uint8_t(unit.State().image.echoA.repeat + 1);
    // An edit of repeat goes out as "2:0". The first such frame meets the corrupted reply and the
    // second is the resend.
    ASSERT_TRUE(RunUntil(
        [&] {
            const auto commands = CommandsReceived(unit);
            return std::count(commands.begin(), commands.end(), "2:0") == 2;
        },
        3000ms));
    EXPECT_EQ(unit.Counters().session.corrupted, 1u);
    const std::size_t seen = CommandsReceived(unit).size();
    // Three more frames give a third "2:0" time to appear; the count after them must still be two.
    ASSERT_TRUE(RunUntil([&] { return CommandsReceived(unit).size() >= seen + 3; }, 2000ms)) << "polling goes on";
    const auto commands = CommandsReceived(unit);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "2:0"), 2);
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(UnableBoxes(), 0);
}

TEST_F(EndToEndTest, ASilentUnitGetsTheRequestThreeTimesAboutASecondApartThenTheUserIsTold) {
    sim::FaultPlan faults;
    faults.neverAnswer = true;
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState(), faults);
    Connection& c = Connect({unit.SlavePath()});
    ASSERT_TRUE(RunUntil([&] { return UnableBoxes() == 1; }, 6000ms));
    // The full log is compared, so nothing but the three requests may have been sent.
    EXPECT_EQ(CommandsReceived(unit), (std::vector<std::string>{"127:0", "127:0", "127:0"}));
    // Three requests leave two gaps to check. The bounds allow for scheduling delays around one
    // second.
    for (double gap : SecondsBetweenFrames(unit, 127)) {
        EXPECT_GT(gap, 0.9);
        EXPECT_LT(gap, 1.5);
    }
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.ActiveLink(), Link::None);
    EXPECT_FALSE(c.Searching());
}

TEST_F(EndToEndTest, WithTwoPortsTheUnitOnTheSecondIsFound) {
    RawPty deaf;  // a line with nothing behind it
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState());
    Connection& c = Connect({deaf.SlavePath(), unit.SlavePath()});
    // The search takes the ports in the given order, so the silent one is the target as soon as
    // Connect() returns.
    EXPECT_EQ(c.Target(Link::Serial), deaf.SlavePath());
    std::vector<ByteVector> toDeaf;
    ASSERT_TRUE(RunUntil(
        [&] {
            while (auto frame = deaf.ReadFrame(0ms)) toDeaf.push_back(*frame);
            return Synced();
        },
        8000ms));
    // The silent port gets the same three requests as a lone silent unit, but here no box may
    // follow, as another port is still to be tried.
    EXPECT_EQ(toDeaf, std::vector<ByteVector>(3, WireFrame(127, 0)));
    EXPECT_EQ(c.Target(Link::Serial), unit.SlavePath());
    EXPECT_EQ(ui_.Positions().size(), 24u);
    EXPECT_EQ(UnableBoxes(), 0);
    EXPECT_TRUE(SameBytes(TheModel().image, unit.State().image));
}

TEST_F(EndToEndTest, AHangUpWhileConnectedEndsOffLineWithTheBox) {
    sim::FaultPlan faults;
    // Connecting takes 25 of the 40 frames, which leaves 15 for polling. A smaller number could
    // cut the sync short, and the first wait below would then fail.
    faults.hangUpAfter = 40;  // device information, 24 sync frames, then some polls
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState(), faults);
    Connection& c = Connect({unit.SlavePath()});
    ASSERT_TRUE(RunUntil([&] { return Synced(); }, 5000ms));
    ASSERT_TRUE(RunUntil([&] { return UnableBoxes() == 1; }, 5000ms));
    EXPECT_TRUE(unit.Counters().hungUp);
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.ActiveLink(), Link::None);
    // A transfer flag left set by the lost link would outlive the connection, so it has to be
    // cleared on the way out.
    EXPECT_FALSE(TheProtocolState().transferBusy);
    EXPECT_GE(ui_.systemPageRefreshes, 1);
}

TEST_F(EndToEndTest, ReadingAllModesFillsTheBankAndSavesIt) {
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState());
    Connection& c = Connect({unit.SlavePath()});
    ASSERT_TRUE(RunUntil([&] { return Synced(); }, 5000ms));
    // The sync has shown a counted progress of its own; clearing it makes sure that the entry
    // checked below belongs to this command.
    ui_.shown.clear();
    c.DeviceCommand(130, 1);
    // Checked without pumping messages: the progress has to be shown before DeviceCommand()
    // returns.
    ASSERT_FALSE(ui_.shown.empty());
    EXPECT_EQ(ui_.shown.back().face, ProgressFace::Counted);
    EXPECT_EQ(ui_.shown.back().steps, 42);
    // 21 system records, then 21 images with a one-second pause each.
    ASSERT_TRUE(RunUntil([&] { return ui_.bankSaves == 1; }, 40000ms));
    const sim::UnitState held = unit.State();
    std::lock_guard lock(LinkLock());
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Each mode differs in the unit, for example mode 3 has echo volume 13 and delay 303, so
        // an image stored in the wrong slot fails here.
        EXPECT_TRUE(SameBytes(TheModel().bank.slots[std::size_t(slot - 1)], held.slots[std::size_t(slot - 1)]))
            << "slot " << slot;
        EXPECT_TRUE(SameBytes(TheModel().systemBank[std::size_t(slot - 1)], held.slotSystems[std::size_t(slot - 1)]))
            << "system record " << slot;
    }
    EXPECT_TRUE(TheModel().bank.bankLoaded);
}

TEST_F(EndToEndTest, APushedPresetGoesOutAs132Then131WithArgumentZero) {
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState());
    Connection& c = Connect({unit.SlavePath()});
    ASSERT_TRUE(RunUntil([&] { return Synced(); }, 5000ms));
    {
        // What a preset load does to the model while connected, then its write to the unit.
        std::lock_guard lock(LinkLock());
        // The lock is held until both commands are issued, so the edits and their commands are
        // seen together. The block ends before messages are pumped again.
        Model& m = TheModel();
        m.image.micLeft.level = 33;
        m.system.maxVolume[0] = 44;
        // With sentSystem equal to system there is no difference left to detect, so the new
        // maxVolume has to reach the unit through the commands below.
        m.sentSystem = m.system;
        CommitImage(false);
        c.DeviceCommand(132, 0);
        c.DeviceCommand(131, 0);
    }
    EXPECT_TRUE(c.TransferBusy());
    ASSERT_TRUE(RunUntil(
        [&] {
            const sim::UnitState held = unit.State();
            return held.image.micLeft.level == 33 && held.system.maxVolume[0] == 44;
        },
        15000ms));
    // The values can arrive before the exchange is over. The log is read only once the queue is
    // empty and the transfer has ended.
    ASSERT_TRUE(RunUntil([&] { return !TheSendQueue().HasItems() && !c.TransferBusy(); }, 10000ms));
    auto commands = CommandsReceived(unit);
    // Keeps the commands from 130 to 139 and drops the polls and the "127:0" request. The log goes
    // back to the connect, which is why a "130:0" stands before the two writes.
    std::erase_if(commands, [](const std::string& s) { return !s.starts_with("13"); });
    EXPECT_EQ(commands, (std::vector<std::string>{"130:0", "132:0", "131:0"}));
}

}  // namespace
}  // namespace t6::test
