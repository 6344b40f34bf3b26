// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>
#include <utility>

#include "support/link_test_support.h"
#include "model/fixed_text.h"
#include "protocol/link_lock.h"

namespace t6::test {
namespace {

// What every fake link did, in order: "open a", "start a", "close a".
struct FakeWorld {
    // Shared by every link one fixture makes, so a test can compare the order of actions across
    // links, for example that "close a" comes before "open b".
    std::vector<std::string> log;
    // Keyed by target name alone, whatever the link kind, so a test uses different names for its
    // serial and USB candidates to steer them apart.
    std::map<std::string, OpenStatus> openStatus;  // missing: Ok
};

// A transport without hardware or thread. It writes what is asked of it to the shared world and
// never reports a failure itself; a test plays that part by posting WM_LINK_FAILED.
class FakeLink : public Transport {
public:
    FakeLink(FakeWorld& world, Link kind) : world_(world), kind_(kind) {}
    Link Kind() const override { return kind_; }
    // The attempt is logged before its status is looked up, so a refused or failed target leaves
    // an "open" entry with no "start" after it.
    OpenResult Open(const std::string& target) override {
        target_ = target;
        world_.log.push_back("open " + target);
        auto it = world_.openStatus.find(target);
        const OpenStatus status = it == world_.openStatus.end() ? OpenStatus::Ok : it->second;
        // A refusal carries one hint for each interface language. The other statuses go back bare,
        // through the conversion from status to OpenResult.
        if (status == OpenStatus::AccessDenied) return {status, "hint for " + target, "提示 " + target};
        return status;
    }
    bool StartMonitoring() override {
        world_.log.push_back("start " + target_);
        return true;
    }
    void Close() override {
        // A second Close leaves no trace, so the exact log comparisons do not depend on how often
        // a link is closed. The flag is never cleared, which is fine because each attempt gets a
        // new FakeLink.
        if (closed_) return;
        closed_ = true;
        world_.log.push_back("close " + target_);
    }

private:
    FakeWorld& world_;
    Link kind_;
    std::string target_;
    bool closed_ = false;
};

// Builds one candidate source. The target list is copied into the closure, while the world is held
// by reference and must outlive the source and every link made from it.
CandidateSource FakeSource(FakeWorld& world, Link link, std::vector<std::string> targets) {
    CandidateSource source;
    source.link = link;
    source.list = [targets] { return targets; };
    source.make = [&world, link](const LinkHost&) -> std::unique_ptr<Transport> {
        return std::make_unique<FakeLink>(world, link);
    };
    return source;
}

// A connection over fake sources, with the window's side played by `Ui`.
template <typename Ui>
class ConnectionFixture : public ::testing::Test {
protected:
    // The send queue, model and protocol state are reached through global accessors, so what one
    // test leaves there would otherwise be seen by the next.
    void SetUp() override { ResetProtocolForTest(); }

    // Serial goes in before USB, and the tests rely on this as the search order. On a repeated
    // call the new Connection is built before the assignment destroys the old one, so tests that
    // need the old one gone first reset connection_ themselves.
    Connection& Make(std::vector<std::string> serial, std::vector<std::string> usb) {
        std::vector<CandidateSource> sources;
        sources.push_back(FakeSource(world_, Link::Serial, std::move(serial)));
        sources.push_back(FakeSource(world_, Link::Usb, std::move(usb)));
        connection_ = std::make_unique<Connection>(ui_, std::move(sources));
        return *connection_;
    }
    // The link thread's failure report, as the connection receives it.
    void LinkFails(Link link, bool infoRequest) {
        // The first parameter names the link that failed. The second is 1 when the device
        // information request got no answer, which moves a search on to its next candidate, and 0
        // when an established link was lost, which ends in going off line.
        connection_->Post(WM_LINK_FAILED, static_cast<std::intptr_t>(link), infoRequest ? 1 : 0);
        connection_->ProcessPending();
    }
    // Renders each waiting frame as "command:index", so 128 with index 21 reads "128:21". It takes
    // the link lock itself, and the tests let go of theirs before calling it.
    std::vector<std::string> QueuedCommands() {
        std::vector<std::string> out;
        std::lock_guard lock(LinkLock());
        // ItemFrame gives null past the last frame, which ends the loop without asking for a
        // count.
        for (std::size_t i = 0; FrameRecord* f = TheSendQueue().ItemFrame(i); ++i) {
            out.push_back(std::to_string(FrameCommand(*f)) + ":" + std::to_string(FrameIndex(*f)));
        }
        return out;
    }
    int UnableBoxes() {
        int n = 0;
        // rfind with position 0 is a prefix test: a box counts even when a hint or a further
        // sentence follows the standard text. Each match adds 1 as a bool.
        for (const auto& box : ui_.Boxes()) n += box.text.rfind(std::string(kUnableToOpenEnglish), 0) == 0;
        return n;
    }

    // A message handled as the owner's loop handles it.
    void Deliver(unsigned message, std::intptr_t wparam = 0, std::intptr_t lparam = 0) {
        connection_->Post(message, wparam, lparam);
        connection_->ProcessPending();
    }

    // Declared before connection_ so that it is destroyed after it: links closed while the
    // connection goes away still write to a living log, and the connection's reference to ui_
    // stays valid as well.
    FakeWorld world_;
    Ui ui_;
    std::unique_ptr<Connection> connection_;
};

using ConnectionTest = ConnectionFixture<RecordingUi>;

// No message is pumped here: the search has already ended and the box is already up when
// ConnectToggle returns.
TEST_F(ConnectionTest, NoCandidatesAtAllSaysSoAtOnce) {
    Connection& c = Make({}, {});
    c.ConnectToggle();
    EXPECT_EQ(UnableBoxes(), 1);
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(c.Searching());
    EXPECT_TRUE(world_.log.empty());
}

TEST_F(ConnectionTest, TheFirstCandidateThatOpensIsAskedForItsDeviceInformation) {
    // A target that fails to open is passed over within the same ConnectToggle call; no failure
    // message is needed to reach "b". Since "b" opens, "u" is never touched.
    world_.openStatus["a"] = OpenStatus::Failed;
    Connection& c = Make({"a", "b"}, {"u"});
    TheModel().image.echoA.volume = 77;  // a default the unit must not get
    c.ConnectToggle();
    EXPECT_EQ(world_.log, (std::vector<std::string>{"open a", "open b", "start b"}));
    EXPECT_TRUE(c.Connected());
    // Connected and searching hold together at this point: the link is open, but the unit has not
    // answered, so the candidate may still be dropped.
    EXPECT_TRUE(c.Searching());
    EXPECT_EQ(c.ActiveLink(), Link::Serial);
    EXPECT_EQ(c.Target(Link::Serial), "b");
    EXPECT_EQ(QueuedCommands(), (std::vector<std::string>{"127:0"}));
    // With sentImage equal to the image there is no difference left to send, and the 77 stays on
    // this side. The queue checked above accordingly holds the information request and no volume
    // frame.
    EXPECT_EQ(TheModel().sentImage.echoA.volume, 77) << "CommitImage(true) before the first frame";
    ASSERT_FALSE(ui_.shown.empty());
    EXPECT_EQ(ui_.shown.back().face, ProgressFace::Searching);
}

TEST_F(ConnectionTest, AfterAFailedCandidateTheRestOfItsSourceThenTheLaterSourcesAreTried) {
    Connection& c = Make({"a", "b"}, {"u1", "u2"});
    c.ConnectToggle();
    // Each report closes the current link and opens the next candidate before it returns: the
    // first goes from "a" to "b", the second from "b" to "u1".
    LinkFails(Link::Serial, true);
    LinkFails(Link::Serial, true);
    EXPECT_EQ(c.ActiveLink(), Link::Usb);
    EXPECT_EQ(c.Target(Link::Usb), "u1");
    LinkFails(Link::Usb, true);
    EXPECT_EQ(c.Target(Link::Usb), "u2");
    EXPECT_EQ(UnableBoxes(), 0);
    // "u2" is the last candidate of the last source, so this failure ends the search. The box
    // appears now, once, and not for the three failures before it.
    LinkFails(Link::Usb, true);
    EXPECT_EQ(world_.log,
              (std::vector<std::string>{"open a", "start a", "close a", "open b", "start b", "close b", "open u1",
                                        "start u1", "close u1", "open u2", "start u2", "close u2"}));
    EXPECT_EQ(UnableBoxes(), 1);
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(c.Searching());
    EXPECT_EQ(c.ActiveLink(), Link::None);
    EXPECT_GE(ui_.hides, 1);
}

TEST_F(ConnectionTest, AUsbFailureDoesNotGoBackToSerialPorts) {
    // Failing at open hands over to the USB source inside ConnectToggle. The search runs forward
    // through the sources and does not wrap round, so "u1" is its last candidate.
    world_.openStatus["a"] = OpenStatus::Failed;
    Connection& c = Make({"a"}, {"u1"});
    c.ConnectToggle();
    ASSERT_EQ(c.ActiveLink(), Link::Usb);
    LinkFails(Link::Usb, true);
    EXPECT_EQ(world_.log, (std::vector<std::string>{"open a", "open u1", "start u1", "close u1"}));
    EXPECT_EQ(UnableBoxes(), 1);
}

TEST_F(ConnectionTest, TheDeviceInformationStartsTheSynchronisationWith24Steps) {
    Connection& c = Make({"a"}, {});
    c.ConnectToggle();
    {
        std::lock_guard lock(LinkLock());
        TheSendQueue().Clear();  // the link took the request
    }
    // The unit's answer to the information request. Handling it ends the search and queues the
    // whole synchronisation at once.
    c.Post(WM_DEV_INFO, 0, 0);
    c.ProcessPending();
    const auto queued = QueuedCommands();
    // 22 frames of command 128 with indexes 0 to 21, then 129:0 and 130:0, make 24.
    ASSERT_EQ(queued.size(), 24u);
    EXPECT_EQ(queued.front(), "128:0");
    EXPECT_EQ(queued[21], "128:21");
    EXPECT_EQ(queued[22], "129:0");
    EXPECT_EQ(queued[23], "130:0");
    // Steps count from 1, so the last frame carries 24, the same total the progress dialog was
    // given.
    for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(TheSendQueue().ItemFrame(i)->progressStep, i + 1);
    ASSERT_FALSE(ui_.shown.empty());
    EXPECT_EQ(ui_.shown.back().face, ProgressFace::Counted);
    EXPECT_EQ(ui_.shown.back().steps, 24);
    EXPECT_FALSE(c.Searching());
}

TEST_F(ConnectionTest, ALostLinkGoesOffLineWithTheBox) {
    Connection& c = Make({"a"}, {});
    c.ConnectToggle();
    // With 0 as the second parameter the loss is final: no other candidate is tried, and the box
    // and the System page refresh follow directly.
    LinkFails(Link::Serial, false);
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.ActiveLink(), Link::None);
    EXPECT_EQ(UnableBoxes(), 1);
    EXPECT_EQ(ui_.systemPageRefreshes, 1);
    EXPECT_EQ(world_.log.back(), "close a");
}

TEST_F(ConnectionTest, AFailureReportedBeforeADisconnectIsForgotten) {
    Connection& c = Make({"a"}, {});
    c.ConnectToggle();
    c.Post(WM_LINK_FAILED, 1, 0);  // posted by the link just before the user disconnects
    // Disconnects while the failure is still waiting in the connection's own message queue.
    c.ConnectToggle();
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(c.Searching()) << "the broken-off search is over";
    c.ConnectToggle();
    ASSERT_TRUE(c.Connected());
    // Zero messages handled shows that the old report was dropped. Had it survived, it would now
    // be taken for a failure of the new link and bring that one down.
    EXPECT_EQ(c.ProcessPending(), 0);
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(UnableBoxes(), 0);
}

TEST_F(ConnectionTest, ARefusedPortTellsTheUserWhatToDo) {
    world_.openStatus["a"] = OpenStatus::AccessDenied;
    Connection& c = Make({"a"}, {});
    c.ConnectToggle();
    const auto boxes = ui_.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The hint from the refused open follows the standard text after a blank line.
    EXPECT_EQ(boxes[0].text, std::string(kUnableToOpenEnglish) + "\n\nhint for a");
    // The language is switched after the failure and the text then comes out in Chinese, so both
    // hints have to be kept from the open and the choice made when the text is built.
    TheModel().uiChinese = true;
    EXPECT_EQ(c.UnableToOpenText(), std::string(kUnableToOpenChinese) + "\n\n提示 a");
}

// Runs each command on one connection and compares the queued frames, the preset number and the
// progress faces. The state a command may change is put back before every case, so the order of
// the rows does not matter.
TEST_F(ConnectionTest, DeviceCommandsWhileConnectedQueueTheirFrames) {
    struct Case {
        int command, b;
        std::vector<std::string> queued;
        int presetNumber;  // -1: unchanged
        bool waiting;      // the waiting face shows
        int countedSteps;  // 0: no counted face
    };
    // Command 130 with argument 1 becomes 42 frames: 129:1 to 129:21 first, then 130:1 to 130:21.
    // That is also the step count expected of the dialog.
    std::vector<std::string> allModes;
    for (int i = 1; i <= 21; ++i) allModes.push_back("129:" + std::to_string(i));
    for (int i = 1; i <= 21; ++i) allModes.push_back("130:" + std::to_string(i));
    const Case cases[] = {
        {133, 3, {"133:3"}, 3, true, 0},
        {133, 0, {"133:0"}, 0, false, 0},
        {134, 5, {"134:5"}, 5, true, 0},
        {129, 0, {"129:0"}, -1, false, 0},
        {130, 1, allModes, -1, false, 42},
        {140, 0, {"140:" + std::to_string(int(TheModel().system.systemPassword[0]))}, -1, false, 0},
        {136, 0, {}, -1, false, 0},
    };
    Connection& c = Make({"a"}, {});
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.command) + " " + std::to_string(k.b));
        if (!c.Connected()) c.ConnectToggle();
        {
            std::lock_guard lock(LinkLock());
            TheSendQueue().Clear();
        }
        // No unit answers in this test, so a transfer begun by an earlier case would still count
        // as running.
        TheProtocolState().transferBusy = false;
        // No row sets preset 9, so finding 9 afterwards means that the command left the number
        // alone.
        TheModel().system.presetNumber = 9;
        ui_.shown.clear();
        c.DeviceCommand(k.command, k.b);
        EXPECT_EQ(QueuedCommands(), k.queued);
        EXPECT_EQ(TheModel().system.presetNumber, k.presetNumber < 0 ? 9 : k.presetNumber);
        bool waiting = false;
        int counted = 0;
        for (const auto& s : ui_.shown) {
            // One waiting face anywhere among those shown is enough, while for the counted face
            // the last one shown decides the step count.
            waiting |= s.face == ProgressFace::Waiting;
            if (s.face == ProgressFace::Counted) counted = s.steps;
        }
        EXPECT_EQ(waiting, k.waiting);
        EXPECT_EQ(counted, k.countedSteps);
    }
}

// A load reaches the unit as images first, then system records; a bank is
// counted by the progress dialog and its last answer ends the transfer.
TEST_F(ConnectionTest, WritingALoadQueuesImagesThenSystemRecords) {
    // The rows cross two choices: current preset or whole bank, and one system record or one for
    // each mode. Only the bank rows expect a counted dialog.
    struct Case {
        const char* name;
        int argument;
        bool unitSlotRecords;
        std::size_t systemFrames;  // command 131 frames after the images
        // A bank with one system record takes 21 images, 1 record and the closing 132:0 and 131:0,
        // which makes 24. With a record for each mode it is 21 + 21 + 2 = 44.
        int countedSteps;          // 0: no counted face
    };
    const Case cases[] = {
        {"preset", 0, false, 1, 0},
        {"preset, per-mode records", 0, true, 1, 0},
        {"bank", 1, false, 1, 24},
        {"bank, per-mode records", 1, true, 21, 44},
    };
    Connection& c = Make({"a"}, {});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (!c.Connected()) c.ConnectToggle();
        {
            std::lock_guard lock(LinkLock());
            TheSendQueue().Clear();
        }
        TheProtocolState().transferBusy = false;
        TheProtocolState().unitSlotRecords = k.unitSlotRecords ? 1 : 0;
        ui_.shown.clear();

        c.WriteToUnit(k.argument);

        std::vector<std::string> expected;
        if (k.argument == 0) expected.push_back("132:0");
        for (int slot = 1; k.argument != 0 && slot <= kSlotCount; ++slot)
            expected.push_back("132:" + std::to_string(slot));
        for (std::size_t i = 0; i < k.systemFrames; ++i) {
            // A preset goes out under index 0, the current settings. A bank's single system record
            // uses index 1, and per-mode records use 1 to 21, matching their images.
            const int index = k.argument == 0 ? 0 : k.systemFrames == 1 ? 1 : int(i) + 1;
            expected.push_back("131:" + std::to_string(index));
        }
        // After a bank, the mode it made current becomes the unit's current settings.
        if (k.argument != 0) expected.insert(expected.end(), {"132:0", "131:0"});
        EXPECT_EQ(QueuedCommands(), expected);
        int counted = 0;
        for (const auto& shown : ui_.shown) {
            if (shown.face == ProgressFace::Counted) counted = shown.steps;
        }
        EXPECT_EQ(counted, k.countedSteps);
        // Taken after QueuedCommands has released the lock, and held to the end of the case while
        // the frames themselves are looked at.
        std::lock_guard lock(LinkLock());
        SendQueue& queue = TheSendQueue();
        // The slot argument in the condition skips this check for a preset. For a bank the mark
        // must sit on the closing 131:0 alone, since an earlier one would end the transfer while
        // frames were still to be answered.
        for (std::size_t i = 0; k.argument != 0 && i < queue.Count(); ++i)
            EXPECT_EQ(queue.ItemFrame(i)->endsTransfer != 0, i + 1 == queue.Count()) << "only the last frame ends it";
        EXPECT_TRUE(TheProtocolState().transferBusy.load()) << "the write awaits its last answer";
    }
    // Off line nothing goes out.
    c.Disconnect();
    {
        std::lock_guard lock(LinkLock());
        // Empties the queue after disconnecting, so that a frame found below could only come from
        // the off-line write.
        TheSendQueue().Clear();
    }
    c.WriteToUnit(1);
    EXPECT_TRUE(QueuedCommands().empty());
}

TEST_F(ConnectionTest, ALinkLostDuringABankWriteSaysTheBankIsPartlyWritten) {
    struct Case {
        const char* name;
        bool answered;  // the bank's last answer arrived before the loss
        bool partly;
    };
    for (const Case k : {Case{"lost midway", false, true}, Case{"lost afterwards", true, false}}) {
        SCOPED_TRACE(k.name);
        ResetProtocolForTest();
        // The connection of the previous case is already off line here, because that case ended
        // with a lost link.
        Connection& c = Make({"a"}, {});
        c.ConnectToggle();
        c.WriteToUnit(1);
        if (k.answered) {
            // Stands in for the parser clearing the busy flag. The command after it shows the
            // connection in normal use again, so the later loss must no longer be blamed on the
            // bank.
            TheProtocolState().transferBusy = false;  // what the parser does on the last answer
            c.DeviceCommand(129, 0);
        }
        LinkFails(Link::Serial, false);
        const auto boxes = ui_.Boxes();
        ASSERT_FALSE(boxes.empty());
        // The note about the bank is looked for anywhere in the last box, and its presence must
        // match the case exactly.
        EXPECT_EQ(boxes.back().text.find(std::string(kBankPartlyWrittenEnglish)) != std::string::npos, k.partly);
        // Every box begins with the unable-to-open text, so the bank note extends that box and
        // does not come as a separate one.
        EXPECT_EQ(UnableBoxes(), int(boxes.size()));
        // The window double outlives the loop's connections, so its boxes must be dropped or the
        // next case would count them too.
        ui_.boxes.clear();
    }
}

TEST_F(ConnectionTest, ReadingAllModesMarksTheBankIncompleteUntilTheLastModeArrives) {
    Connection& c = Make({"a"}, {});
    c.ConnectToggle();
    Model& m = TheModel();
    // Starts from a complete bank, so that the check after the command sees the flag being taken
    // away and not merely being absent.
    m.bank.bankLoaded = true;  // from an earlier file
    c.DeviceCommand(130, 1);
    EXPECT_FALSE(m.bank.bankLoaded) << "slots are replaced one by one from now on";
    LinkFails(Link::Serial, false);
    EXPECT_FALSE(m.bank.bankLoaded) << "a half-read bank is never taken for a whole one";
    c.DeviceCommand(130, 1);
    EXPECT_EQ(ui_.bankSaves, 0) << "off line without a whole bank, Export all saves nothing";

    c.ConnectToggle();
    c.DeviceCommand(130, 1);
    // The message for the last mode is what makes the bank whole again and triggers the save;
    // queuing the read did neither.
    c.Post(WM_DEV_ALL_MODES_READ, 0, 0);
    c.ProcessPending();
    EXPECT_TRUE(m.bank.bankLoaded);
    EXPECT_EQ(ui_.bankSaves, 1);
}

TEST_F(ConnectionTest, FilesCarryTheLinkLockTheUnitsRecordsAndTheWrite) {
    Connection& c = Make({"a"}, {});
    c.ConnectToggle();
    TheProtocolState().unitSlotRecords = 1;
    const FileContext files = c.Files();
    // Compares addresses: file operations must lock the very mutex the link uses, or the two would
    // not exclude each other.
    EXPECT_EQ(files.linkLock, &LinkLock());
    EXPECT_TRUE(files.unitSlotRecords);
    ASSERT_TRUE(files.writeToUnit);
    {
        std::lock_guard lock(LinkLock());
        TheSendQueue().Clear();
    }
    // The callback gives the same two frames as WriteToUnit(0): the current image, then the
    // current system record.
    files.writeToUnit(0);
    EXPECT_EQ(QueuedCommands(), (std::vector<std::string>{"132:0", "131:0"}));
}

TEST_F(ConnectionTest, RecallOffLineTakesTheModeFromALoadedBankAndSendsNothing) {
    Connection& c = Make({}, {});
    Model& m = TheModel();
    // Slots are numbered from 1 but stored from 0. Giving each slot its own number as volume shows
    // afterwards which one was recalled.
    for (int slot = 1; slot <= kSlotCount; ++slot)
        m.bank.slots[std::size_t(slot - 1)].echoA.volume = std::uint8_t(slot);
    c.DeviceCommand(133, 3);
    EXPECT_NE(m.image.echoA.volume, 3) << "no bank loaded: nothing happens";

    m.bank.bankLoaded = true;
    c.DeviceCommand(133, 3);
    EXPECT_EQ(m.image.echoA.volume, 3);
    // The sent image follows the recalled one, so the recall leaves no difference that would look
    // like an unsent edit.
    EXPECT_EQ(m.sentImage.echoA.volume, 3);
    EXPECT_EQ(m.system.presetNumber, 3);
    EXPECT_TRUE(QueuedCommands().empty());

    // Valid slots are 1 to 21. The two values just outside that range and a negative one must
    // leave the recalled slot 3 in place, and must not index the array.
    for (int slot : {0, 22, -1}) {
        c.DeviceCommand(133, slot);
        EXPECT_EQ(m.image.echoA.volume, 3) << "slot " << slot << " names no mode";
    }
    // Off line with a whole bank, command 130 with 1 saves without a read. The current system
    // record is copied into the bank first, which the 42 makes visible.
    m.system.maxVolume[0] = 42;
    c.DeviceCommand(130, 1);
    EXPECT_EQ(m.bank.system.maxVolume[0], 42);
    EXPECT_EQ(ui_.bankSaves, 1);
}

// The System page, t6ctl and the remote control run the device modes and
// the passwords through these operations: each queues its whole sequence.
// A password frame carries the password the unit reported, then the new one.
TEST_F(ConnectionTest, ModeAndPasswordOperationsQueueTheirSequences) {
    // One operation, the frames it must queue and, where given, a check of the records it leaves
    // behind. The checks capture the model by reference and run after the operation.
    struct Case {
        const char* name;
        std::function<void(Connection&)> run;
        std::vector<std::string> queued;  // command:index, with the password frame's text as "/old+new"
        bool unitSlotRecords = false;
        std::function<void()> then = {};  // what the operation left in the records
    };
    Model& m = TheModel();
    const auto system = [&m] { return ReadFixedText(m.system.systemPassword); };
    const auto slot = [&m](int mode) { return ReadFixedText(m.bank.slots[std::size_t(mode - 1)].presetName); };
    // Old and new passwords of different digits, so that a swapped or repeated half shows up in
    // the expected text.
    const std::string sys = "135791", panel = "2468";
    std::vector<std::string> allModes;
    for (int i = 1; i <= 21; ++i) allModes.push_back("129:" + std::to_string(i));
    for (int i = 1; i <= 21; ++i) allModes.push_back("130:" + std::to_string(i));
    // A store sends the system password twice over, as old and new alike, ahead of the 134 frame;
    // slot 22 is out of range and sends not even that. After a password change the record holds
    // the new password as soon as the frame is queued, without waiting for an answer.
    const Case cases[] = {
        {"store",
         [](Connection& c) { c.StoreMode(7, "Party"); },
         {"140/" + sys + sys, "134:7"},
         false,
         [&] {
             EXPECT_EQ(slot(7), "Party");
             EXPECT_EQ(ReadFixedText(m.image.presetName), "Party");
             EXPECT_EQ(m.systemBank[6].maxVolume[0], 0) << "one system record: the slot's stays";
             EXPECT_EQ(system(), sys);
         }},
        {"store, per-mode records",
         [](Connection& c) { c.StoreMode(16, "Late"); },
         {"140/" + sys + sys, "134:16"},
         true,
         [&] { EXPECT_EQ(m.systemBank[15].maxVolume[0], 33) << "the system record goes with the mode"; }},
        {"store of no mode",
         [](Connection& c) { c.StoreMode(22, "x"); },
         {},
         false,
         [&] { EXPECT_EQ(ReadFixedText(m.image.presetName), "Now"); }},
        {"authentication", [&](Connection& c) { c.SendSystemPassword(system()); }, {"140/" + sys + sys}},
        {"system password",
         [](Connection& c) { c.ChangeSystemPassword("654321"); },
         {"140/" + sys + "654321"},
         false,
         [&] { EXPECT_EQ(system(), "654321"); }},
        {"panel password",
         [](Connection& c) { c.ChangePanelPassword("9753"); },
         {"141/" + panel + "9753"},
         false,
         [&] { EXPECT_EQ(ReadFixedText(m.system.panelPassword), "9753"); }},
        {"bank read", [](Connection& c) { c.ReadBank(); }, allModes},
        {"recall", [](Connection& c) { c.RecallMode(4); }, {"133:4", "129:0"}},
    };
    Connection& c = Make({"a"}, {});
    c.ConnectToggle();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        {
            // The queue and every record the operations read or write are set back together, under
            // the lock. The zeroed banks and the limit of 33 let the store cases tell a copied
            // system record from an untouched one.
            std::lock_guard lock(LinkLock());
            TheSendQueue().Clear();
            WriteFixedText(m.system.systemPassword, sys);
            WriteFixedText(m.system.panelPassword, panel);
            WriteFixedText(m.image.presetName, "Now");
            m.bank.slots = {};
            m.systemBank = {};
            m.system.maxVolume[0] = 33;
        }
        TheProtocolState().transferBusy = false;
        TheProtocolState().unitSlotRecords = k.unitSlotRecords ? 1 : 0;
        k.run(c);
        std::vector<std::string> queued;
        {
            std::lock_guard lock(LinkLock());
            for (std::size_t i = 0; FrameRecord* f = TheSendQueue().ItemFrame(i); ++i) {
                const int command = FrameCommand(*f);
                // Password frames are shown as text, the rest as "command:index".
                if (command != 140 && command != 141) {
                    queued.push_back(std::to_string(command) + ":" + std::to_string(FrameIndex(*f)));
                    continue;
                }
                // The first password character travels in the index position and the others in the
                // payload. For "135791" sent as old and new, the index gives "1" and the payload
                // "35791135791", which join to "135791135791".
                std::string text(1, char(FrameIndex(*f)));
                for (std::uint8_t byte : FramePayload(*f)) text += char(byte);
                queued.push_back(std::to_string(command) + "/" + text);
            }
        }
        EXPECT_EQ(queued, k.queued);
        if (k.then) k.then();
    }
}

TEST_F(ConnectionTest, StoringOffLineSendsAndKeepsNothing) {
    Connection& c = Make({}, {});
    // Marks the bank as loaded, so that the store is refused for being off line and not for want
    // of a bank. Slot 3 is slots[2] below.
    TheModel().bank.bankLoaded = true;
    c.StoreMode(3, "Away");
    EXPECT_TRUE(QueuedCommands().empty());
    EXPECT_TRUE(ReadFixedText(TheModel().bank.slots[2].presetName).empty());
}

TEST_F(ConnectionTest, MessagesReachTheWindowsAsTheyShould) {
    // The image the parser took on a link thread is re-bound here, on the
    // owner thread, before the page that draws its curves reloads.
    struct PageOrderBinder : CurveBinder {
        const RecordingUi& ui;
        // The -1 stays if nothing is ever bound, so a re-bind that never happened cannot pass for
        // one that came before the first page reload.
        int binds = 0, reloadsAtFirstBind = -1;
        explicit PageOrderBinder(const RecordingUi& u) : ui(u) {}
        void Bind(Group) override {
            // Notes how many page reloads had happened when the first group was bound. 0 means
            // that the curves were bound before the page drew them.
            if (binds++ == 0) reloadsAtFirstBind = ui.pageReloads;
        }
        void BindOutputChannel(int) override {}
        void BindEqBand(int, int) override {}
    } binder(ui_);
    // The binder is a local object while the model is global, so the former pointer is kept and
    // put back at the end; otherwise the model would be left pointing at a destroyed object.
    CurveBinder* const installed = std::exchange(TheModel().curves, &binder);
    Connection& c = Make({}, {});
    TheMeterState().refreshAllowed = false;
    c.Post(WM_DEV_METERS, 24, 0);
    c.Post(WM_DEV_IMAGE_READ, 0, 0);
    c.Post(WM_DEV_SYSTEM_READ, 0, 0);
    // With one system record for the unit, the end of a bank read fills the per-mode records from
    // the current one. The 17 set next is therefore expected in systemBank[0].
    TheProtocolState().unitSlotRecords = 0;
    TheModel().system.maxVolume[1] = 17;
    c.Post(WM_DEV_ALL_MODES_READ, 0, 0);
    c.Post(0x999, 0, 0);
    // The unknown number 0x999 is counted as handled too: four known messages and this one make 5.
    EXPECT_EQ(c.ProcessPending(), 5);
    EXPECT_EQ(ui_.meterPolls, std::vector<int>{24});
    EXPECT_TRUE(TheMeterState().refreshAllowed);
    EXPECT_EQ(ui_.pageReloads, 1);
    EXPECT_GE(ui_.statusUpdates, 1);
    EXPECT_EQ(ui_.systemArrivals, 1);
    EXPECT_TRUE(TheModel().bank.bankLoaded);
    EXPECT_EQ(TheModel().systemBank[0].maxVolume[1], 17);
    EXPECT_EQ(ui_.bankSaves, 1);
    // The total over all five messages, so a second re-bind of the same image would show here as
    // well.
    EXPECT_EQ(binder.binds, 9);
    EXPECT_EQ(binder.reloadsAtFirstBind, 0);
    TheModel().curves = installed;
}

TEST_F(ConnectionTest, AConnectionRunsOnTheFixedMessageNumbersAlone) {
    // The numbers the links, the parser and the window post, written out.
    Connection& c = Make({"a"}, {});
    // Raw numbers are used on purpose: the tests that use the named constants would still pass if
    // a constant's value moved, while senders and receiver must agree on these.
    c.Post(0x473, 0, 0);  // auto-connect at start-up
    c.ProcessPending();
    EXPECT_EQ(world_.log, (std::vector<std::string>{"open a", "start a"}));
    ASSERT_TRUE(c.Connected());
    {
        std::lock_guard lock(LinkLock());
        TheSendQueue().Clear();  // the link took the request
    }
    c.Post(0x47B, 0, 0);  // device information: the synchronisation is queued
    c.ProcessPending();
    EXPECT_EQ(QueuedCommands().size(), 24u);
    c.Post(0x474, 0, 0);
    c.Post(0x475, 0, 0);
    // The first parameter, 12, comes back as the value of the meter poll.
    c.Post(0x47A, 12, 0);
    c.Post(0x478, 0, 0);
    EXPECT_EQ(c.ProcessPending(), 4);
    EXPECT_EQ(ui_.systemArrivals, 1);
    EXPECT_EQ(ui_.pageReloads, 1);
    EXPECT_EQ(ui_.meterPolls, std::vector<int>{12});
    EXPECT_EQ(ui_.bankSaves, 1);
    EXPECT_EQ(UnableBoxes(), 0);
    // The 1 is the serial link and the 0 a loss, not an unanswered search.
    c.Post(0x472, 1, 0);  // the serial link lost the unit
    c.ProcessPending();
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(UnableBoxes(), 1);
}

TEST_F(ConnectionTest, TheParsersBoxFromALinkThreadDoesNotWaitForTheUser) {
    // The parser raises its box on the link thread with the link lock held;
    // the owner thread may be waiting for that lock, so the box must not wait.
    Connection& c = Make({}, {});
    // The thread holds the link lock during the call, as the parser does. If the box waited for
    // the owner thread, the join below would never return, because the owner is the one joining.
    std::thread link([&] {
        std::lock_guard lock(LinkLock());
        c.ShowMessageBox("11");
    });
    link.join();
    const auto boxes = ui_.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "11");
    EXPECT_FALSE(boxes[0].waited);
}

TEST_F(ConnectionTest, PostingFromAnotherThreadWakesTheOwner) {
    Connection& c = Make({}, {});
    // Atomic because the wake-up runs on the posting thread while the test reads the count on its
    // own.
    std::atomic<int> wakes{0};
    c.SetWakeUp([&] { ++wakes; });
    // With nothing posted, the wait runs out and reports that no message was handled.
    EXPECT_FALSE(c.WaitAndProcess(10ms));
    std::thread poster([&] { c.Post(WM_DEV_IMAGE_READ, 0, 0); });
    EXPECT_TRUE(c.WaitAndProcess(2000ms));
    // The join comes before the count is read, since the message may be handled before the posting
    // thread has finished its wake-up call.
    poster.join();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(ui_.pageReloads, 1);
}

// --- a unit kept across link failures: targeted connects, the leading
// candidate, the window's untold changes and who tells the user ---------------

// The window's side as the program has it: it may watch for a lost unit,
// tell a failed attempt itself, and hold changes the unit was not told.
class KeepingUi : public RecordingUi {
public:
    // The answer given when a link closes. True means that the window tells the user about a lost
    // unit, and the connection then shows no box.
    bool watches = false;
    bool tellsSearchFailure = false;
    // Asked for when connecting. True makes the connection keep the window's state beside what it
    // reads from the unit.
    bool holdsUntold = false;
    // The notifications in order of arrival. The tests compare the list, so a notification that is
    // missing, doubled or out of order shows up.
    std::vector<std::string> events;

    void UnitFound(Link, const std::string& target) override { events.push_back("found " + target); }
    bool UnitLinkClosed(bool lost) override {
        events.push_back(lost ? "lost" : "closed");
        return watches;
    }
    bool SearchFailed() override {
        events.push_back("search failed");
        return tellsSearchFailure;
    }
    bool HoldsUntoldChanges() override { return holdsUntold; }
    void UnitReadBesideWindowState() override { events.push_back("read beside"); }
    void UnitImageArrived() override { events.push_back("image arrived"); }
};

using ConnectionKeepingTest = ConnectionFixture<KeepingUi>;

TEST_F(ConnectionKeepingTest, ConnectingToOneTargetOpensNoOther) {
    Connection& c = Make({"a", "b"}, {"u"});
    // A targeted connect goes straight to "b", although "a" comes earlier in the same source.
    c.ConnectTo({Link::Serial, "b"});
    EXPECT_EQ(world_.log, (std::vector<std::string>{"open b", "start b"}));
    EXPECT_TRUE(c.Searching());
    // No answer: the attempt is over, and nothing else is tried.
    Deliver(WM_LINK_FAILED, int(Link::Serial), 1);
    EXPECT_EQ(world_.log, (std::vector<std::string>{"open b", "start b", "close b"}));
    EXPECT_EQ(ui_.events, (std::vector<std::string>{"search failed"}));
    EXPECT_EQ(UnableBoxes(), 1);
    EXPECT_FALSE(c.Connected());

    // A window that tells a failed attempt itself gets no box.
    ui_.tellsSearchFailure = true;
    // This target fails at open, so the attempt ends inside ConnectTo with no message to deliver.
    // The box count stays at the 1 from the first attempt.
    world_.openStatus["u"] = OpenStatus::Failed;
    c.ConnectTo({Link::Usb, "u"});
    EXPECT_EQ(world_.log.back(), "open u");
    EXPECT_EQ(UnableBoxes(), 1);
}

TEST_F(ConnectionKeepingTest, ConnectingToATargetWhileConnectedDisconnectsFirst) {
    Connection& c = Make({"a"}, {"u"});
    c.ConnectToggle();
    // The unit on "a" answers, which gives "found a". "u" is opened later but never answers, so no
    // second "found" is expected, and leaving "a" on request is "closed", not "lost".
    Deliver(WM_DEV_INFO);
    c.ConnectTo({Link::Usb, "u"});
    EXPECT_EQ(world_.log, (std::vector<std::string>{"open a", "start a", "close a", "open u", "start u"}));
    EXPECT_EQ(ui_.events, (std::vector<std::string>{"found a", "closed"}));
    EXPECT_EQ(c.ActiveLink(), Link::Usb);
}

// The leading candidate is taken out of its usual place when its source comes round. With "b"
// leading, the order is b, a, u1 and not b, a, b.
TEST_F(ConnectionKeepingTest, TheCandidateThatAnsweredLastLeadsTheNextSearchOnce) {
    struct Case {
        const char* what;
        LinkTarget first;
        std::map<std::string, OpenStatus> openStatus;
        std::vector<std::string> log;  // after the leading candidate and the first serial one stayed silent
    };
    const Case cases[] = {
        {"a bridge leads, then every serial port",
         {Link::Usb, "u2"},
         {},
         {"open u2", "start u2", "close u2", "open a", "start a", "close a", "open b"}},
        {"a serial port leads and is not tried twice",
         {Link::Serial, "b"},
         {},
         {"open b", "start b", "close b", "open a", "start a", "close a", "open u1"}},
        {"a leading port that is gone costs its failed open",
         {Link::Serial, "gone"},
         {{"gone", OpenStatus::Failed}},
         {"open gone", "open a", "start a", "close a", "open b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old connection goes first, so that its closing link writes to the old log and the
        // old state, and neither reaches the fresh world set up below.
        connection_.reset();
        ResetProtocolForTest();
        world_ = {};
        world_.openStatus = c.openStatus;
        Connection& connection = Make({"a", "b"}, {"u1", "u2"});
        connection.SetFirstCandidate(c.first);
        connection.ConnectToggle();
        // Reports the silence of whichever link is open. When "gone" leads, its open has already
        // failed and "a" is open instead, so this one report is for "a" and the second below is
        // skipped.
        Deliver(WM_LINK_FAILED, int(world_.log[0] == "open u2" ? Link::Usb : Link::Serial), 1);
        if (c.first.target != "gone") Deliver(WM_LINK_FAILED, int(Link::Serial), 1);
        std::vector<std::string> log = world_.log;
        // The search is still running and has logged more, such as "start b", than the row lists.
        // The log is cut to the length of the expected beginning; a shorter log is left as it is
        // and fails the comparison.
        if (log.size() > c.log.size()) log.resize(c.log.size());
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(UnableBoxes(), 0);
    }
}

TEST_F(ConnectionKeepingTest, TheCandidateThatAnswersBecomesTheFirstOfTheNextSearch) {
    Connection& c = Make({"a", "b"}, {});
    c.ConnectToggle();
    Deliver(WM_LINK_FAILED, int(Link::Serial), 1);
    // The answer, not the successful open, makes a candidate the first one: "a" opened as well but
    // stayed silent.
    Deliver(WM_DEV_INFO);
    EXPECT_EQ(c.FirstCandidate(), (LinkTarget{Link::Serial, "b"}));
    EXPECT_EQ(ui_.events, (std::vector<std::string>{"found b"}));
    c.Disconnect();
    // Cleared after the disconnect, so that closing "b" is not part of the second search's log.
    world_.log.clear();
    c.ConnectToggle();
    EXPECT_EQ(world_.log, (std::vector<std::string>{"open b", "start b"}));
}

TEST_F(ConnectionKeepingTest, UntoldChangesKeepTheWindowsStateThroughTheSync) {
    for (bool untold : {false, true}) {
        SCOPED_TRACE(untold ? "changes waiting" : "nothing waiting");
        connection_.reset();
        ResetProtocolForTest();
        // Cleared after the old connection is gone, so nothing it reports while closing can count
        // for this pass.
        ui_.events.clear();
        ui_.holdsUntold = untold;
        Connection& c = Make({"a"}, {});
        c.ConnectToggle();
        // The window is asked at connect time, before the unit answers, so the flag already stands
        // when the first image is read.
        EXPECT_EQ(TheProtocolState().keepWindowState.load(), untold);
        Deliver(WM_DEV_INFO);
        Deliver(WM_DEV_IMAGE_READ);
        EXPECT_EQ(ui_.events.back(), untold ? "read beside" : "image arrived");
        EXPECT_EQ(TheProtocolState().keepWindowState.load(), untold) << "until the user decides";
        // Reading the image does not end the keeping; this explicit call does, in place of the
        // user's decision.
        c.EndKeepingWindowState();
        EXPECT_FALSE(TheProtocolState().keepWindowState);
        c.Disconnect();
    }
}

TEST_F(ConnectionKeepingTest, ALinkLostWhileTheWindowKeepsItsStateEndsTheKeeping) {
    ui_.holdsUntold = true;
    Connection& c = Make({"a"}, {});
    c.ConnectToggle();
    Deliver(WM_DEV_INFO);
    // No decision was made before the loss, so the connection has to clear the flag itself or it
    // would carry over into the next connect.
    Deliver(WM_LINK_FAILED, int(Link::Serial), 0);
    EXPECT_FALSE(TheProtocolState().keepWindowState);
    EXPECT_FALSE(c.Connected());
}

TEST_F(ConnectionKeepingTest, ALostUnitIsToldByTheWindowWhenItWatchesElseByTheBox) {
    for (bool watches : {false, true}) {
        SCOPED_TRACE(watches ? "the window watches" : "no watch");
        connection_.reset();
        ResetProtocolForTest();
        ui_.watches = watches;
        ui_.events.clear();
        // The boxes of the first pass remain in the window double, so the check compares the
        // growth and not the total.
        const int boxesBefore = UnableBoxes();
        Connection& c = Make({"a"}, {});
        c.ConnectToggle();
        Deliver(WM_DEV_INFO);
        Deliver(WM_LINK_FAILED, int(Link::Serial), 0);
        EXPECT_EQ(ui_.events, (std::vector<std::string>{"found a", "lost"}));
        EXPECT_EQ(UnableBoxes() - boxesBefore, watches ? 0 : 1);
        EXPECT_FALSE(c.Connected());
        EXPECT_GE(ui_.systemPageRefreshes, 1);
    }
}

}  // namespace
}  // namespace t6::test
