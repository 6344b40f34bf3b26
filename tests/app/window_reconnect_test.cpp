// SPDX-License-Identifier: GPL-3.0-or-later
// The window against the virtual unit when the link goes and comes back:
// the unit hangs up in the middle of an edit and returns on the same path;
// the window finds it again by itself, asks about the changes the unit did
// not get, and does what the answer says. The watch opens nothing but the
// lost port; the connect button's list connects where the user points; the
// port that answered last is tried first at the next start.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <pty.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "app/LanguageTexts.h"
#include "app/PortMemory.h"
#include "unit_window_fixture.h"

namespace t6::app::test {
namespace {

using namespace std::chrono_literals;

// Every target the serial links were asked to open, in order.
struct OpenLog {
    std::mutex mutex;
    std::vector<std::string> targets;

    std::vector<std::string> Copy() {
        std::lock_guard lock(mutex);
        return targets;
    }
};

// A serial link that notes what it is asked to open and otherwise is the real one.
class LoggedLink : public Transport {
public:
    LoggedLink(std::unique_ptr<Transport> link, OpenLog& log) : link_(std::move(link)), log_(log) {}
    Link Kind() const override { return link_->Kind(); }
    OpenResult Open(const std::string& target) override {
        {
            std::lock_guard lock(log_.mutex);
            log_.targets.push_back(target);
        }
        return link_->Open(target);
    }
    bool StartMonitoring() override { return link_->StartMonitoring(); }
    void Close() override { link_->Close(); }

private:
    std::unique_ptr<Transport> link_;
    OpenLog& log_;
};

std::vector<CandidateSource> LoggedSerial(std::vector<std::string> paths, OpenLog& log) {
    std::vector<CandidateSource> sources = SerialOnly(std::move(paths));
    auto make = sources.front().make;
    sources.front().make = [make, &log](const LinkHost& host) -> std::unique_ptr<Transport> {
        return std::make_unique<LoggedLink>(make(host), log);
    };
    return sources;
}

// A pseudo-terminal nobody answers on, with a watch on every open of its slave.
class SilentLine {
public:
    SilentLine() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        path_ = name;
        notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(notify_, name, IN_OPEN);
    }
    ~SilentLine() {
        for (int fd : {master_, slave_, notify_}) {
            if (fd >= 0) ::close(fd);
        }
    }
    const std::string& Path() const { return path_; }
    // Opens of the slave since the last call.
    int OpensSinceLastLook() {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(notify_, buffer, sizeof buffer);
            if (n <= 0) return opens;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opens += (event->mask & IN_OPEN) != 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int master_ = -1, slave_ = -1, notify_ = -1;
    std::string path_;
};

// The commands of the frames a unit was sent, in order.
std::vector<int> CommandsTo(const sim::VirtualUnit& unit) {
    std::vector<int> commands;
    for (const sim::FrameLogEntry& entry : unit.FrameLog()) {
        if (entry.direction == sim::Direction::ToUnit && entry.bytes.size() > kFrameCommandOffset)
            commands.push_back(entry.bytes[kFrameCommandOffset]);
    }
    return commands;
}

bool IsReadOrPoll(int command) {
    return command == kCmdDeviceInfo || command == kCmdReadNames || command == kCmdReadSystem ||
           command == kCmdReadImages || command == kCmdMeterLevels || command == kCmdMeterLimiters;
}

// The frames that changed a setting on the unit.
std::vector<int> SettingsTo(const sim::VirtualUnit& unit) {
    std::vector<int> settings = CommandsTo(unit);
    std::erase_if(settings, IsReadOrPoll);
    return settings;
}

int PollsTo(const sim::VirtualUnit& unit) {
    const std::vector<int> commands = CommandsTo(unit);
    return int(std::count_if(commands.begin(), commands.end(),
                             [](int c) { return c == kCmdMeterLevels || c == kCmdMeterLimiters; }));
}

// A unit whose settings are not the program's start values.
sim::UnitState UsedUnit() {
    sim::UnitState state = sim::FactoryState(TheModel().image, TheModel().system);
    state.image.echoA.volume = 40;
    state.system.maxVolume[0] = 50;
    state.system.masterVolume[2] = 30;
    state.system.inputSelect = 2;
    return state;
}

bool SameState(const sim::UnitState& unit) {
    const Model& model = TheModel();
    return std::memcmp(&unit.image, &model.image, sizeof(ParamImage)) == 0 &&
           std::memcmp(&unit.system, &model.system, sizeof(SystemRecord)) == 0;
}

class WindowReconnectTest : public UnitWindowFixture {
protected:
    void SetUp() override {
        UnitWindowFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        linkPath_ = (std::filesystem::path(dir_.path().toStdString()) / "t6-unit").string();
    }

    // A unit whose line appears at linkPath_, as a replugged adapter would.
    void StartUnitAtLink(sim::UnitState state, sim::FaultPlan faults = {}) {
        StartUnit(std::move(state), std::chrono::milliseconds(1), linkPath_, std::move(faults));
    }

    static sim::UnitState Factory() { return sim::FactoryState(TheModel().image, TheModel().system); }

    // What the status label said at each change of the window's phase, and
    // whether the model had a link open then.
    void RecordStatuses(CNodraDlg& window) {
        QObject::connect(&window, &CNodraDlg::phaseChanged, &window, [this, &window](LinkPhase) {
            statuses_.push_back({window.StatusLabel().Text(), TheModel().connected});
        });
    }
    bool SaidStatus(const QString& text) const {
        return std::any_of(statuses_.begin(), statuses_.end(), [&](const auto& s) { return s.first == text; });
    }

    const BoxRequest* Question() const {
        for (const BoxRequest& box : boxes_) {
            if (box.buttons == BoxButtons::YesNo) return &box;
        }
        return nullptr;
    }

    QString MemoryFile() const { return dir_.filePath(QStringLiteral("config/last-port.conf")); }

    QTemporaryDir dir_;
    std::string linkPath_;
    OpenLog opens_;
    std::vector<std::pair<QString, bool>> statuses_;
};

TEST_F(WindowReconnectTest, AUnitThatHangsUpMidEditAndComesBackIsAskedAboutThePendingEdits) {
    struct Case {
        const char* what;
        BoxAnswer answer;
        bool sends;
    };
    for (const Case& c :
         {Case{"send my changes", BoxAnswer::Yes, true}, Case{"take the unit's settings", BoxAnswer::No, false}}) {
        SCOPED_TRACE(c.what);
        StartModelAfresh();
        boxes_.clear();
        statuses_.clear();
        SilentLine silent;
        ASSERT_FALSE(silent.Path().empty());
        StartUnitAtLink(Factory());
        answers_ = {c.answer};
        CNodraDlg& window = Open({LoggedSerial({linkPath_, silent.Path()}, opens_)});
        RecordStatuses(window);
        ASSERT_TRUE(WaitOnline(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.progressDialog().isVisible(); }, kSyncMs));
        EXPECT_EQ(window.WaitingMarker().text(), "All changes on the unit");
        EXPECT_TRUE(SaidStatus("Reading the unit 0/24"));

        // An edit the unit hears.
        controls::CBitmapSlider& music = window.Slider(kMusicStrip);
        Drag(music, music.width() / 4);
        const int heard = music.GetPos();
        ASSERT_TRUE(WaitForUnit([&](const sim::UnitState& s) { return s.system.masterVolume[2] == heard; }));

        // The unit hangs up while the next drag is under way, which ends off line.
        const int y = music.height() / 2;
        QTest::mousePress(&music, Qt::LeftButton, {}, QPoint(music.ThumbCentre(), y));
        QTest::mouseMove(&music, QPoint(music.ThumbCentre() + 10, y));
        const sim::UnitState before = unit_->State();
        unit_->Stop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Lost; }, kSyncMs));
        QTest::mouseMove(&music, QPoint(music.width() / 2, y));
        QTest::mouseRelease(&music, Qt::LeftButton, {}, QPoint(music.width() / 2, y));
        const int dragged = music.GetPos();
        ASSERT_NE(dragged, heard);
        // And one more edit made off line.
        QTest::mouseClick(&window.Mute(kMicStrip), Qt::LeftButton);
        const std::uint8_t micByte = TheModel().system.masterVolume[1];
        EXPECT_EQ(window.StatusLabel().Text(), "Unit lost, watching for it");
        EXPECT_FALSE(TheModel().connected);
        // The marker follows at the end of the user's step.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.WaitingMarker().text() == "2 changes waiting"; }, 1000))
            << window.WaitingMarker().text().toStdString();
        EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;

        // Nothing is opened while the port is gone.
        const std::size_t opensWhileGone = opens_.Copy().size();
        silent.OpensSinceLastLook();
        QTest::qWait(600);
        EXPECT_EQ(opens_.Copy().size(), opensWhileGone);

        // The unit comes back on the same path.
        StartUnitAtLink(before);
        const auto back = std::chrono::steady_clock::now();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Question() != nullptr; }, 2000)) << "asked within 2 s";
        const auto asked = std::chrono::steady_clock::now() - back;
        EXPECT_LE(asked, 2s);
        RecordProperty("back_to_question_ms",
                       int(std::chrono::duration_cast<std::chrono::milliseconds>(asked).count()));
        EXPECT_EQ(Question()->text, "The unit is connected, but 2 of your changes have not reached it.");
        EXPECT_EQ(Question()->yesText, "Send my 2 changes to the unit");
        EXPECT_EQ(Question()->noText, "Take the unit's settings");
        EXPECT_TRUE(SaidStatus("Reconnecting…"));
        // Asked once, and no other box.
        QTest::qWait(300);
        EXPECT_EQ(boxes_.size(), 1u);

        if (c.sends) {
            ASSERT_TRUE(WaitForUnit([&](const sim::UnitState& s) {
                return s.system.masterVolume[2] == dragged && s.system.masterVolume[1] == micByte;
            }));
            EXPECT_EQ(TheModel().system.masterVolume[2], dragged);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return TheModel().system.masterVolume[2] == heard; }, kSyncMs));
            EXPECT_EQ(music.GetPos(), heard);
            EXPECT_EQ(window.Edits().UndoName(), "Take the unit's settings");
            QTest::qWait(300);
            EXPECT_EQ(unit_->State().system.masterVolume[2], heard) << "the unit keeps its own settings";
        }
        ASSERT_TRUE(WaitForUnit([](const sim::UnitState& s) { return SameState(s); }))
            << "the unit's image and system record equal the window's";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.WaitingMarker().text() == "All changes on the unit"; }, kSyncMs));
        EXPECT_EQ(window.Phase(), LinkPhase::Online);

        // The watch opened the lost path only; the silent line was never opened.
        const std::vector<std::string> opened = opens_.Copy();
        EXPECT_TRUE(std::all_of(opened.begin(), opened.end(), [&](const std::string& t) { return t == linkPath_; }));
        EXPECT_EQ(silent.OpensSinceLastLook(), 0);
        for (const auto& [text, connected] : statuses_) {
            if (connected) {
                EXPECT_NE(text, "Off Line");
            }
        }

        if (!c.sends) {
            // Taking the unit's settings is one step: undone, the edits come back and go out.
            window.Undo();
            ASSERT_TRUE(WaitForUnit([&](const sim::UnitState& s) { return s.system.masterVolume[2] == dragged; }));
        }
        window_.reset();
        unit_->Stop();
        unit_.reset();
        opens_.targets.clear();
    }
}

// The unit closes its line by itself in the middle of a slider drag (its
// link path then leads nowhere) and is back under the path later.
TEST_F(WindowReconnectTest, AUnitThatHangsUpByItselfDuringADragIsFoundAgainAndGetsTheDrag) {
    sim::FaultPlan faults;
    faults.hangUpAfter = 25 + 15;  // device information, the sync, then polls and the first of the drag
    StartUnitAtLink(Factory(), faults);
    answers_ = {BoxAnswer::Yes};
    CNodraDlg& window = Open({LoggedSerial({linkPath_}, opens_)});
    ASSERT_TRUE(WaitOnline(window));
    const sim::UnitState before = unit_->State();
    controls::CBitmapSlider& effect = window.Slider(kEffectStrip);
    const int y = effect.height() / 2;
    QTest::mousePress(&effect, Qt::LeftButton, {}, QPoint(effect.ThumbCentre(), y));
    for (int x = effect.ThumbCentre(); window.Phase() != LinkPhase::Lost && x < effect.width(); x += 2) {
        QTest::mouseMove(&effect, QPoint(x, y));
        QTest::qWait(20);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Lost; }, kSyncMs));
    QTest::mouseRelease(&effect, Qt::LeftButton, {}, QPoint(effect.width() - 1, y));
    const int dragged = effect.GetPos();
    ASSERT_TRUE(unit_->WaitStopped(std::chrono::milliseconds(kSyncMs)));
    EXPECT_TRUE(unit_->Counters().hungUp);
    const sim::UnitState held = unit_->State();
    EXPECT_NE(held.system.masterVolume[0], dragged) << "the drag's end never reached the unit";
    EXPECT_TRUE(boxes_.empty());

    unit_.reset();
    StartUnitAtLink(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Question() != nullptr; }, 2000));
    ASSERT_TRUE(WaitForUnit([&](const sim::UnitState& s) { return s.system.masterVolume[0] == dragged; }));
    ASSERT_TRUE(WaitForUnit([](const sim::UnitState& s) { return SameState(s); }));
    EXPECT_NE(before.system.masterVolume[0], dragged);
}

TEST_F(WindowReconnectTest, WithNothingPendingAReconnectAsksNothing) {
    StartUnitAtLink(Factory());
    CNodraDlg& window = Open({LoggedSerial({linkPath_}, opens_)});
    ASSERT_TRUE(WaitOnline(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.progressDialog().isVisible(); }, kSyncMs));
    sim::UnitState state = unit_->State();
    unit_->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Lost; }, kSyncMs));
    // Meanwhile someone turned the unit's music volume on its front panel.
    state.system.masterVolume[2] = 0x2A;
    StartUnitAtLink(state);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Online; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Slider(kMusicStrip).GetPos() == 0x2A; }, kSyncMs));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(SameState(unit_->State()));
}

TEST_F(WindowReconnectTest, AUserDisconnectStartsNoWatch) {
    StartUnitAtLink(Factory());
    CNodraDlg& window = Open({LoggedSerial({linkPath_}, opens_)});
    ASSERT_TRUE(WaitOnline(window));
    QTest::mouseClick(&window.ConnectButton(), Qt::LeftButton);
    EXPECT_EQ(window.StatusLabel().Text(), "Off Line");
    EXPECT_FALSE(window.Keeper().WatchingForUnit());
    QTest::qWait(600);
    EXPECT_EQ(opens_.Copy().size(), 1u);
}

TEST_F(WindowReconnectTest, ChoosingAPortFromTheConnectButtonsListConnectsToIt) {
    // At start the unit is not there yet: the search fails.
    CNodraDlg& window = Open({LoggedSerial({linkPath_}, opens_)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Failed; }, kSyncMs));
    StartUnitAtLink(Factory());

    window.FillPortMenu();
    QAction* chosen = nullptr;
    QStringList texts;
    for (QAction* action : window.PortMenu().actions()) {
        texts << action->text();
        if (action->text() == QString::fromStdString(linkPath_)) chosen = action;
    }
    EXPECT_TRUE(texts.contains("Search all")) << texts.join('|').toStdString();
    ASSERT_NE(chosen, nullptr) << texts.join('|').toStdString();
    chosen->trigger();
    ASSERT_TRUE(WaitOnline(window));
    EXPECT_EQ(opens_.Copy(), (std::vector<std::string>{linkPath_, linkPath_}));

    // Now the list also names the port that answered.
    window.FillPortMenu();
    texts.clear();
    for (QAction* action : window.PortMenu().actions()) texts << action->text();
    EXPECT_TRUE(texts.contains(QString::fromStdString("Last port that answered: " + linkPath_)))
        << texts.join('|').toStdString();
}

TEST_F(WindowReconnectTest, TheRememberedPortIsTriedFirstAtTheNextStart) {
    SilentLine silent;
    StartUnitAtLink(Factory());
    // The first run remembers where the unit answered.
    CNodraDlg& first =
        Open({LoggedSerial({linkPath_}, opens_), StartLanguage::EnglishOnly, false, {1920, 1080}, {}, MemoryFile()});
    ASSERT_TRUE(WaitOnline(first));
    EXPECT_EQ(PortMemory(MemoryFile()).Load(), (LinkTarget{Link::Serial, linkPath_}));
    window_.reset();
    opens_.targets.clear();
    silent.OpensSinceLastLook();

    // The next one lists a silent line first, yet goes to the remembered port.
    StartModelAfresh();
    CNodraDlg& next = Open({LoggedSerial({silent.Path(), linkPath_}, opens_),
                            StartLanguage::EnglishOnly,
                            false,
                            {1920, 1080},
                            {},
                            MemoryFile()});
    ASSERT_TRUE(WaitOnline(next));
    EXPECT_EQ(opens_.Copy(), (std::vector<std::string>{linkPath_}));
    EXPECT_EQ(silent.OpensSinceLastLook(), 0);
}

TEST_F(WindowReconnectTest, ARememberedPortThatIsGoneCostsOnlyItsOwnFailedOpen) {
    const std::string gone = dir_.filePath(QStringLiteral("gone")).toStdString();
    PortMemory(MemoryFile()).Save({Link::Serial, gone});
    StartUnitAtLink(Factory());
    const auto start = std::chrono::steady_clock::now();
    CNodraDlg& window =
        Open({LoggedSerial({linkPath_}, opens_), StartLanguage::EnglishOnly, false, {1920, 1080}, {}, MemoryFile()});
    ASSERT_TRUE(WaitOnline(window));
    EXPECT_EQ(opens_.Copy(), (std::vector<std::string>{gone, linkPath_}));
    // The usual search followed at once: one connection's worth of time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(PortMemory(MemoryFile()).Load(), (LinkTarget{Link::Serial, linkPath_}));
}

// The line is cut during the start-up read, after `k` of its 24 counted
// frames; the unit comes back on the same path. The program had nothing of
// the user's: it asks nothing and sends the unit nothing but the reads.
class StartUpReadCutTest : public WindowReconnectTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartUpReadCutTest, AReadCutAtAnyFrameLeavesNoChangesOfTheUsers) {
    const int k = GetParam();
    const sim::UnitState used = UsedUnit();
    sim::FaultPlan faults;
    faults.hangUpAfter = 1 + k;  // the device information, then k of the read
    StartUnitAtLink(used, faults);
    CNodraDlg& window = Open({LoggedSerial({linkPath_}, opens_)});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return unit_->Counters().hungUp && window.Phase() == LinkPhase::Lost; }, kSyncMs));
    ASSERT_TRUE(unit_->WaitStopped(std::chrono::milliseconds(kSyncMs)));
    EXPECT_TRUE(SettingsTo(*unit_).empty());
    const sim::UnitState held = unit_->State();
    unit_.reset();

    StartUnitAtLink(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Online && PollsTo(*unit_) >= 3; }, kSyncMs));
    EXPECT_EQ(Question(), nullptr) << Question()->text;
    EXPECT_EQ(SettingsTo(*unit_), std::vector<int>{}) << "nothing but the reads and polls";
    EXPECT_TRUE(SameState(unit_->State())) << "the window took the unit's settings";
    EXPECT_EQ(window.WaitingMarker().text(), "All changes on the unit");
}

INSTANTIATE_TEST_SUITE_P(EveryCountedFrame, StartUpReadCutTest, ::testing::Range(1, 25));

// Edits made before any unit was read are the user's, and only they: the
// program's start values are not, whatever the unit holds.
TEST_F(WindowReconnectTest, EditsMadeOffLineBeforeAnyReadAreAllThatGoesOut) {
    struct Case {
        const char* what;
        BoxAnswer answer;
    };
    for (const Case& c : {Case{"send", BoxAnswer::Yes}, Case{"escape, then the list's entry", BoxAnswer::Cancel},
                          Case{"take", BoxAnswer::No}}) {
        SCOPED_TRACE(c.what);
        StartModelAfresh();
        boxes_.clear();
        CNodraDlg& window = Open({LoggedSerial({linkPath_}, opens_)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Failed; }, kSyncMs));
        EXPECT_EQ(window.WaitingMarker().text(), "") << "no unit was ever read";
        boxes_.clear();

        controls::CBitmapSlider& music = window.Slider(kMusicStrip);
        Drag(music, music.width() / 3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.WaitingMarker().text() == "1 change waiting"; }, 1000))
            << window.WaitingMarker().text().toStdString();
        const std::uint8_t mine = TheModel().system.masterVolume[2];

        const sim::UnitState used = UsedUnit();
        ASSERT_NE(used.system.masterVolume[2], mine);
        StartUnitAtLink(used);
        answers_ = {c.answer};
        QTest::mouseClick(&window.ConnectButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Question() != nullptr; }, kSyncMs));
        EXPECT_EQ(Question()->text, "The unit is connected, but 1 of your changes has not reached it.");
        EXPECT_EQ(Question()->yesText, "Send my 1 change to the unit");
        EXPECT_NE(window.StatusLabel().Text().left(2), "0:") << "the unit's mode while asked";

        if (c.answer == BoxAnswer::Cancel) {
            // Neither sent nor given up: the change waits, and the list offers both answers.
            ASSERT_TRUE(QTest::qWaitFor([&] { return PollsTo(*unit_) >= 3; }, kSyncMs));
            EXPECT_EQ(SettingsTo(*unit_), std::vector<int>{});
            EXPECT_EQ(window.WaitingMarker().text(), "1 change waiting");
            EXPECT_EQ(TheModel().system.masterVolume[2], mine);
            EXPECT_EQ(TheModel().image.echoA.volume, 40) << "the unit's own settings are shown";
            window.FillPortMenu();
            QAction* send = nullptr;
            for (QAction* action : window.PortMenu().actions()) {
                if (action->text() == "Send my 1 change to the unit") send = action;
            }
            ASSERT_NE(send, nullptr);
            send->trigger();
        }
        if (c.answer == BoxAnswer::No) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return TheModel().system.masterVolume[2] == used.system.masterVolume[2]; }, kSyncMs));
            ASSERT_TRUE(QTest::qWaitFor([&] { return PollsTo(*unit_) >= 3; }, kSyncMs));
            EXPECT_EQ(SettingsTo(*unit_), std::vector<int>{});
        } else {
            ASSERT_TRUE(WaitForUnit([&](const sim::UnitState& s) { return s.system.masterVolume[2] == mine; }));
            ASSERT_TRUE(QTest::qWaitFor([&] { return PollsTo(*unit_) >= 3; }, kSyncMs));
            EXPECT_EQ(SettingsTo(*unit_), std::vector<int>{kCmdMasterVolume}) << "the user's change alone";
        }
        EXPECT_TRUE(SameState(unit_->State()));
        EXPECT_EQ(unit_->State().image.echoA.volume, 40);
        EXPECT_EQ(unit_->State().system.maxVolume[0], 50);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.WaitingMarker().text() == "All changes on the unit"; }, kSyncMs));
        EXPECT_EQ(boxes_.size(), 1u);
        window_.reset();
        unit_->Stop();
        unit_.reset();
    }
}

// The unit goes while the question is open and comes back: the watch goes
// on meanwhile, and the answer given then is for the unit that is there.
TEST_F(WindowReconnectTest, AnAnswerAfterTheUnitWentAndCameBackIsForTheUnitThatIsThere) {
    StartUnitAtLink(Factory());
    CNodraDlg& window = Open({LoggedSerial({linkPath_}, opens_)});
    ASSERT_TRUE(WaitOnline(window));
    unit_->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Lost; }, kSyncMs));
    controls::CBitmapSlider& music = window.Slider(kMusicStrip);
    Drag(music, music.width() / 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.WaitingMarker().text() == "1 change waiting"; }, 1000))
        << window.WaitingMarker().text().toStdString();
    const std::uint8_t mine = TheModel().system.masterVolume[2];
    const sim::UnitState held = unit_->State();
    ASSERT_NE(held.system.masterVolume[2], mine);

    bool reconnected = false;
    whileAsked_ = [&] {
        unit_->Stop();
        if (!QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Lost; }, kSyncMs)) return;
        EXPECT_EQ(window.StatusLabel().Text(), "Unit lost, watching for it");
        unit_.reset();
        StartUnitAtLink(held);
        // Found again and read while the box is still open.
        reconnected = QTest::qWaitFor([&] { return PollsTo(*unit_) >= 2; }, kSyncMs);
    };
    answers_ = {BoxAnswer::Yes};
    unit_.reset();
    StartUnitAtLink(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Question() != nullptr; }, kSyncMs));
    EXPECT_TRUE(reconnected) << "the watch went on while the question was open";
    ASSERT_TRUE(WaitForUnit([&](const sim::UnitState& s) { return s.system.masterVolume[2] == mine; }));
    ASSERT_TRUE(WaitForUnit([](const sim::UnitState& s) { return SameState(s); }));
    EXPECT_EQ(SettingsTo(*unit_), std::vector<int>{kCmdMasterVolume});
    EXPECT_EQ(window.Phase(), LinkPhase::Online);
}

// The program's own question box: a lost link closes it, the watch finds the
// unit again meanwhile, and the question asked anew is for that unit.
TEST_F(WindowReconnectTest, ALostLinkClosesTheOpenQuestionAndTheUnitThatComesBackIsAskedAgain) {
    StartUnitAtLink(Factory());
    CNodraDlg& window =
        Open({LoggedSerial({linkPath_}, opens_), StartLanguage::EnglishOnly, false, {1920, 1080}, {}, {}, true});
    ASSERT_TRUE(WaitOnline(window));
    unit_->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Lost; }, kSyncMs));
    controls::CBitmapSlider& music = window.Slider(kMusicStrip);
    Drag(music, music.width() / 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.WaitingMarker().text() == "1 change waiting"; }, 1000));
    const std::uint8_t mine = TheModel().system.masterVolume[2];
    const sim::UnitState held = unit_->State();

    // The box runs its own event loop: the steps go on a timer inside it.
    const auto question = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    int step = 0;
    QString statusWhenClosed;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        switch (step) {
            case 0:  // asked: the unit goes
                if (!question()) return;
                unit_->Stop();
                ++step;
                return;
            case 1:  // the box closed with the link; the unit comes back
                if (question()) return;
                statusWhenClosed = window.StatusLabel().Text();
                unit_.reset();
                StartUnitAtLink(held);
                ++step;
                return;
            case 2:  // asked again, about the unit that is there
                if (!question()) return;
                for (QAbstractButton* button : question()->buttons()) {
                    if (button->text() == "Send my 1 change to the unit") button->click();
                }
                ++step;
                return;
            default: return;
        }
    });
    steps.start(20);
    unit_.reset();
    StartUnitAtLink(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return step == 3; }, 3 * kSyncMs)) << "stopped at step " << step;
    EXPECT_EQ(statusWhenClosed, "Unit lost, watching for it");
    ASSERT_TRUE(WaitForUnit([&](const sim::UnitState& s) { return s.system.masterVolume[2] == mine; }));
    ASSERT_TRUE(WaitForUnit([](const sim::UnitState& s) { return SameState(s); }));
    EXPECT_EQ(SettingsTo(*unit_), std::vector<int>{kCmdMasterVolume});
}

}  // namespace
}  // namespace t6::app::test
