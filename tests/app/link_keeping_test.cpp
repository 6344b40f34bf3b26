// SPDX-License-Identifier: GPL-3.0-or-later
// The plain parts of keeping the link: when the watch tries a lost port
// again, what the status label and the marker say, the entries of the
// connect button's list, and the remembered port's file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/LinkStatus.h"
#include "app/NodraDlg.h"
#include "app/PortMemory.h"
#include "app/ReconnectWatch.h"
#include "app/Settings.h"
#include "model/model.h"

namespace t6::app {
namespace {

using namespace std::chrono_literals;
using Clock = ReconnectWatch::Clock;

// A look of the watch `at` this long after the loss: the port is there as
// `found` with `identity`; `tries` is what the watch opens then. The timer's
// looks before it, one a period, see the same and open nothing, unless the
// machine `slept` since the look before.
struct Look {
    std::chrono::milliseconds at;
    const char* found;
    const char* identity;
    const char* tries;
    // Passed on to the watch as AttemptFailed at this look's time, from which the next pause is
    // counted.
    bool attemptFails = false;  // the try found no unit
    // Leaves out the looks in between, so the watch sees one long gap: 17 s between the looks at
    // 3000 and 20000 ms.
    bool slept = false;
};

struct WatchCase {
    const char* what;
    std::vector<Look> looks;
};

TEST(ReconnectWatchTest, TriesTheLostPortOnlyWhenItCameBackAfterASleepOrAfterAGrowingPause) {
    // Every case starts with /dev/ttyUSB0 lost under identity "a"; an empty name means the port is
    // gone. The identity decides, not the name: /dev/ttyS0 with "a" counts as still there and has
    // to wait, while /dev/pts/7 with "new" is tried at once. The silent port is tried at 5000 ms,
    // and after that failure 10000 ms later, at 15000. A failed try after a replug at 500 ms is
    // repeated 5000 ms later, at 5500.
    const std::vector<WatchCase> cases = {
        {"gone, then back: at once",
         {{250ms, "", "", ""}, {500ms, "", "", ""}, {750ms, "/dev/ttyUSB0", "b", "/dev/ttyUSB0"}}},
        {"back under another name at the same USB place",
         {{250ms, "", "", ""}, {500ms, "/dev/ttyUSB1", "c", "/dev/ttyUSB1"}}},
        {"re-created between two looks: a new device node", {{250ms, "/dev/pts/7", "new", "/dev/pts/7"}}},
        {"still there and silent: after the first pause, then twice as long",
         {{250ms, "/dev/ttyS0", "a", ""},
          {4900ms, "/dev/ttyS0", "a", ""},
          {5000ms, "/dev/ttyS0", "a", "/dev/ttyS0", true},
          {5250ms, "/dev/ttyS0", "a", ""},
          {14900ms, "/dev/ttyS0", "a", ""},
          {15000ms, "/dev/ttyS0", "a", "/dev/ttyS0", true}}},
        {"a failed try after a replug waits the first pause again",
         {{250ms, "", "", ""},
          {500ms, "/dev/ttyUSB0", "b", "/dev/ttyUSB0", true},
          {750ms, "/dev/ttyUSB0", "b", ""},
          {5500ms, "/dev/ttyUSB0", "b", "/dev/ttyUSB0"}}},
        {"the machine slept: at once",
         {{250ms, "/dev/ttyS0", "a", ""},
          {3000ms, "/dev/ttyS0", "a", ""},
          {20000ms, "/dev/ttyS0", "a", "/dev/ttyS0", false, true}}},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        ReconnectWatch watch;
        // Only a base for the arithmetic: later times are passed to Tick as sums, so the test
        // covers twenty seconds without waiting.
        const Clock::time_point lost = Clock::now();
        watch.Start({Link::Serial, "/dev/ttyUSB0"}, "1-4.2", "a", lost);
        std::chrono::milliseconds last{0};
        for (const Look& look : c.looks) {
            SCOPED_TRACE(look.at.count());
            // Fills the time between two looks with the timer's regular ticks, which must all open
            // nothing. Between 5250 and 14900 ms this shows that the doubled pause is not cut
            // short anywhere.
            for (auto at = last + ReconnectWatch::kPeriod; !look.slept && at < look.at; at += ReconnectWatch::kPeriod)
                EXPECT_EQ(watch.Tick(look.found, look.identity, lost + at), "") << at.count();
            EXPECT_EQ(watch.Tick(look.found, look.identity, lost + look.at), look.tries);
            if (look.attemptFails) watch.AttemptFailed(lost + look.at);
            last = look.at;
        }
    }
}

TEST(ReconnectWatchTest, AStoppedWatchTriesNothing) {
    ReconnectWatch watch;
    const Clock::time_point lost = Clock::now();
    // Before Start there is no lost port, so even a port that is present gives no try.
    EXPECT_EQ(watch.Tick("/dev/ttyUSB0", "b", lost), "");
    watch.Start({Link::Usb, "USB:1-4"}, "1-4", "", lost);
    EXPECT_TRUE(watch.Watching());
    watch.Stop();
    // Gone and then back is what makes a running watch try at once; after Stop the same two looks
    // give nothing.
    EXPECT_EQ(watch.Tick("", "", lost + 250ms), "");
    EXPECT_EQ(watch.Tick("USB:1-4", "", lost + 500ms), "");
}

// The parameter is the language, true for Chinese. It is set in the shared model, where the text
// functions find it, and put back to false afterwards so that later tests start in English.
class LinkTextsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { TheModel().uiChinese = GetParam(); }
    void TearDown() override { TheModel().uiChinese = false; }
    bool Chinese() const { return GetParam(); }
};

TEST_P(LinkTextsTest, TheStatusLabelSaysWhatTheLinkDoesAndNeverOffLineWhileOneIsOpen) {
    struct Case {
        LinkPhase phase;
        bool connected;
        int step, steps;
        const char* english;
        const char* chinese;
        // True for reading the unit, false for sending to it, which changes the wording of the
        // progress text. Only the row that sends has to name it.
        bool reading = true;
    };
    // The phase alone does not settle the text. Searching without an open link reads as off line,
    // while reconnecting reads the same with or without one. Reading at 24 of 24 is finished and
    // shows the mode's name, as does a link that is open although the phase says lost.
    const Case cases[] = {
        {LinkPhase::Idle, false, 0, 0, "Off Line", "脱机"},
        {LinkPhase::Failed, false, 0, 0, "Off Line", "脱机"},
        {LinkPhase::Searching, true, 0, 0, "Searching…", "正在查找设备…"},
        {LinkPhase::Searching, false, 0, 0, "Off Line", "脱机"},
        {LinkPhase::Reconnecting, true, 0, 0, "Reconnecting…", "正在重新连接…"},
        {LinkPhase::Reconnecting, false, 0, 0, "Reconnecting…", "正在重新连接…"},
        {LinkPhase::Reading, true, 5, 24, "Reading the unit 5/24", "正在读取设备 5/24"},
        {LinkPhase::Reading, true, 24, 24, "3:Mode 3", "3:Mode 3"},
        {LinkPhase::Reading, true, 5, 42, "Data transmission 5/42", "数据传输 5/42", false},
        {LinkPhase::Online, true, 0, 0, "3:Mode 3", "3:Mode 3"},
        {LinkPhase::Online, false, 0, 0, "Off Line", "脱机"},
        {LinkPhase::Lost, false, 0, 0, "Unit lost, watching for it", "设备断开，等待重新连接"},
        {LinkPhase::Lost, true, 0, 0, "3:Mode 3", "3:Mode 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.phase));
        // The last argument is the mode's name, which is shown unchanged in either language.
        EXPECT_EQ(LinkStatusText(c.phase, c.connected, {c.step, c.steps, c.reading}, QStringLiteral("3:Mode 3")),
                  QString::fromUtf8(Chinese() ? c.chinese : c.english));
    }
}

TEST_P(LinkTextsTest, TheMarkerCountsTheChangesWaiting) {
    EXPECT_EQ(WaitingText(0),
              Chinese() ? QStringLiteral("所有更改已在设备上") : QStringLiteral("All changes on the unit"));
    // The second argument tells whether a unit has been read and is true when left out. It matters
    // only at a count of zero: two waiting changes are announced either way.
    EXPECT_EQ(WaitingText(0, false), QString()) << "no unit read: nothing to be in step with";
    EXPECT_EQ(WaitingText(2, false),
              Chinese() ? QStringLiteral("2 项更改待发送") : QStringLiteral("2 changes waiting"));
    // English needs its own singular; the Chinese wording is the same for one and for twelve.
    EXPECT_EQ(WaitingText(1), Chinese() ? QStringLiteral("1 项更改待发送") : QStringLiteral("1 change waiting"));
    EXPECT_EQ(WaitingText(12), Chinese() ? QStringLiteral("12 项更改待发送") : QStringLiteral("12 changes waiting"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LinkTextsTest, ::testing::Values(false, true));

TEST(ChooserEntriesTest, PortsFoundNowThenSearchAllThenTheLastPortThatAnswered) {
    // Each port is its path, its description and its USB place. The serial texts cover the
    // variants: all three shown, the path alone when there is no description, and the path once
    // when the description only repeats it.
    const FoundPorts found = {
        {Link::Serial,
         {{"/dev/ttyUSB0", "USB-Serial Controller", "1-4.2"}, {"/dev/ttyS0", "", ""}, {"/tmp/unit", "/tmp/unit", ""}}},
        {Link::Usb, {{"USB:3-1", "CH9326 USB bridge", "3-1"}}},
    };
    // Four ports, the search and the remembered port make six entries. The remembered port keeps
    // its own entry at the end even though it is also among those found.
    const std::vector<ChooserEntry> entries = ChooserEntries(found, {Link::Usb, "USB:3-1"});
    ASSERT_EQ(entries.size(), 6u);
    const QStringList texts = [&] {
        QStringList all;
        for (const ChooserEntry& entry : entries) all << entry.text;
        return all;
    }();
    EXPECT_EQ(texts, (QStringList{"USB-Serial Controller — /dev/ttyUSB0 (USB 1-4.2)", "/dev/ttyS0", "/tmp/unit",
                                  "CH9326 USB bridge — USB:3-1", "Search all", "Last port that answered: USB:3-1"}));
    EXPECT_EQ(entries[0].target, (LinkTarget{Link::Serial, "/dev/ttyUSB0"}));
    EXPECT_EQ(entries[3].target, (LinkTarget{Link::Usb, "USB:3-1"}));
    EXPECT_EQ(entries[4].kind, ChooserEntry::Kind::SearchAll);
    EXPECT_EQ(entries[5].kind, ChooserEntry::Kind::LastPort);
}

TEST(ChooserEntriesTest, NothingFoundAndNothingRememberedLeavesTheSearch) {
    // An empty target as the second argument means that no port is remembered, so the last entry
    // is left out. A line saying that no port was found takes the place of the ports.
    const std::vector<ChooserEntry> entries = ChooserEntries({{Link::Serial, {}}, {Link::Usb, {}}}, {});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, ChooserEntry::Kind::NoPort);
    EXPECT_EQ(entries[0].text, "No port found");
    EXPECT_EQ(entries[1].kind, ChooserEntry::Kind::SearchAll);
}

// XDG_CONFIG_HOME pointed at a folder of the test's own while it lives.
class ConfigHome {
public:
    // The old value is taken before the variable is overwritten. Settings paths must be asked for
    // after this object exists, or they would name the user's real folder.
    ConfigHome() : before_(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8()); }
    ~ConfigHome() {
        // A null array means the variable was not set at all, which differs from set but empty, so
        // it is removed again and not set to nothing.
        if (before_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", before_);
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

private:
    // Deletes the folder with its contents when destroyed. Members go after the destructor's body,
    // so the variable has been put back by then.
    QTemporaryDir dir_;
    QByteArray before_;
};

TEST(SettingsFolderTest, NamedByTheDesktopIdAndTheFirstReleasesFolderMovedOnce) {
    const ConfigHome config;
    EXPECT_EQ(SettingsFolder(), config.Path("org.t6control.t6control"));
    EXPECT_EQ(OldSettingsFolder(), config.Path("t6-control"));

    ASSERT_TRUE(QDir().mkpath(OldSettingsFolder()));
    PortMemory(OldSettingsFolder() + "/last-port.conf").Save({Link::Serial, "/dev/ttyUSB1"});
    // The new folder does not exist yet, so the old one moves as a whole: it is gone afterwards,
    // and the port saved in it is found under the new path.
    MoveOldSettings(OldSettingsFolder(), SettingsFolder());
    EXPECT_FALSE(QFileInfo::exists(OldSettingsFolder()));
    EXPECT_EQ(PortMemory(PortMemory::DefaultFile()).Load(), (LinkTarget{Link::Serial, "/dev/ttyUSB1"}));

    // Both there (a folder made again by hand, an older program run since):
    // neither is touched.
    ASSERT_TRUE(QDir().mkpath(OldSettingsFolder()));
    // A different port from the one moved before, so the two loads below can tell which file is
    // which.
    PortMemory(OldSettingsFolder() + "/last-port.conf").Save({Link::Serial, "/dev/ttyS0"});
    MoveOldSettings(OldSettingsFolder(), SettingsFolder());
    EXPECT_EQ(PortMemory(OldSettingsFolder() + "/last-port.conf").Load(), (LinkTarget{Link::Serial, "/dev/ttyS0"}));
    EXPECT_EQ(PortMemory(PortMemory::DefaultFile()).Load(), (LinkTarget{Link::Serial, "/dev/ttyUSB1"}));
}

TEST(SettingsFolderTest, TheLanguageChosenIsKeptBesideThePort) {
    const ConfigHome config;
    EXPECT_EQ(LanguageMemory::DefaultFile(), config.Path("org.t6control.t6control/language.conf"));
    LanguageMemory memory(LanguageMemory::DefaultFile());
    // Nothing chosen yet is a third state beside true and false, so a first start is not mistaken
    // for a choice of English.
    EXPECT_EQ(memory.Load(), std::nullopt);
    memory.Save(true);
    // A new object does the loading, so the answer has to come from the file and not from what the
    // first object holds.
    EXPECT_EQ(LanguageMemory(LanguageMemory::DefaultFile()).Load(), true);
    memory.Save(false);
    EXPECT_EQ(LanguageMemory(LanguageMemory::DefaultFile()).Load(), false);

    QFile odd(config.Path("odd.conf"));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    // A well-formed file with an unknown language counts as no choice, not as one of the two
    // languages.
    odd.write("[window]\nlanguage=klingon\n");
    odd.close();
    EXPECT_EQ(LanguageMemory(odd.fileName()).Load(), std::nullopt);
    EXPECT_EQ(LanguageMemory().Load(), std::nullopt) << "no file: nothing remembered";
}

TEST(PortMemoryTest, KeepsOnePortInTheUsersConfigFolder) {
    const ConfigHome config;
    // Asked for after ConfigHome has set the variable, so the path lies in the test's folder.
    const QString file = PortMemory::DefaultFile();
    EXPECT_EQ(file, config.Path("org.t6control.t6control/last-port.conf"));

    PortMemory memory(file);
    EXPECT_TRUE(memory.Load().Empty());
    memory.Save({Link::Usb, "USB:1-4.2"});
    EXPECT_EQ(PortMemory(file).Load(), (LinkTarget{Link::Usb, "USB:1-4.2"}));
    // The second save replaces the first, including the kind of link, so only the latest port is
    // remembered.
    memory.Save({Link::Serial, "/dev/ttyUSB0"});
    EXPECT_EQ(PortMemory(file).Load(), (LinkTarget{Link::Serial, "/dev/ttyUSB0"}));
    // Nothing else is written there.
    EXPECT_EQ(QDir(SettingsFolder()).entryList(QDir::Files), QStringList{"last-port.conf"});

    EXPECT_TRUE(PortMemory().Load().Empty()) << "no file: nothing remembered";
    // Without a file there is no result to compare; the call just has to return.
    PortMemory().Save({Link::Serial, "/dev/ttyUSB0"});
}

TEST(PortMemoryTest, AFileThatNamesNoPortIsNothingRemembered) {
    QTemporaryDir dir;
    const QString file = dir.filePath("last-port.conf");
    // In order: an empty file, an unknown kind of link, a link without a target, and bytes that
    // are no settings file. Half an entry is worth nothing, since a port needs both its kind and
    // its name.
    for (const char* text :
         {"", "[lastPort]\nlink=modem\ntarget=/dev/ttyS0\n", "[lastPort]\nlink=serial\n", "\x01\x02garbage"}) {
        SCOPED_TRACE(text);
        QFile out(file);
        // Truncate is needed because the same file is used for each text, and the rest of a longer
        // one would otherwise remain.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        // Closing writes the buffered text out before PortMemory opens the file by its name.
        out.close();
        EXPECT_TRUE(PortMemory(file).Load().Empty());
    }
}

// The question about untold changes as the program shows it: the buttons
// name the answers, and leaving the box with Escape or its close button
// gives neither (the changes stay waiting, neither sent nor given up).
TEST(SendOrTakeBoxTest, ButtonsNameTheAnswersAndEscapeOrCloseGiveNeither) {
    struct Case {
        const char* what;
        const char* press;  // button text to click; "": Escape; "close": the close button
        BoxAnswer answer;
    };
    const Case cases[] = {
        {"send", "Send my 2 changes to the unit", BoxAnswer::Yes},
        {"take", "Take the unit's settings", BoxAnswer::No},
        {"escape", "", BoxAnswer::Cancel},
        {"close button", "close", BoxAnswer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxRequest request{"2 of your changes have not reached it.",
                           "T6",
                           BoxIcon::Information,
                           BoxButtons::YesNo,
                           "Send my 2 changes to the unit",
                           "Take the unit's settings"};
        QStringList seen;
        // ShowModalBox returns only when the box is closed, so the answer has to be queued before
        // the call. The timer fires in the box's own event loop, and the captured locals are still
        // alive then.
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons()) {
                // Counts only buttons the user can see, so one that the box holds but hides does
                // not end up in the list.
                if (button->isVisibleTo(box)) seen << button->text();
            }
            if (*c.press == 0) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            if (std::string(c.press) == "close") {
                box->close();
                return;
            }
            // Finds the button by its text, so the answer checked below belongs to the words on
            // the button and not to its position.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == c.press) button->click();
            }
        });
        EXPECT_EQ(ShowModalBox(nullptr, request), c.answer);
        // The order of a message box's buttons depends on the platform's style, so the texts are
        // sorted before they are compared.
        seen.sort();
        EXPECT_EQ(seen, (QStringList{"Send my 2 changes to the unit", "Take the unit's settings"}));
    }
}

}  // namespace
}  // namespace t6::app
