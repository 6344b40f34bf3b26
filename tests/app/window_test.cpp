// SPDX-License-Identifier: GPL-3.0-or-later
// The main window without a unit: start-up state, master strips, texts in
// both languages, page selection, the keyboard rule and the screen rule.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <map>

#include "app/LanguageTexts.h"
#include "app_test_support.h"
#include "model/fixed_text.h"
#include "pages/MusicDlg.h"

namespace t6::app::test {
namespace {

// Checks that the window and the shared model agree, working from both sides. Some tests write the
// system record or the image through TheModel(), have the window reload with ShowCurrentPage() or
// SelectPage(), and then read the controls. Others work a control through QTest or call its
// handler and then read the model. The order matters in the first kind: a value written after the
// reload would not be on the controls yet. The model outlives a single window, so tests that loop
// over several windows destroy each one and start the model afresh before the next.
constexpr int kSystemTab = 9;

class WindowTest : public WindowFixture {};

// Every text the window and its pages show, by where it is shown.
std::map<std::string, QString> AllTexts(CNodraDlg& window) {
    // Keys are a kind and an index, such as "tab0" or "mode1", so two of these maps can be
    // compared entry by entry and a failure names the place. The output tabs share one page, so
    // their "page" entries all hold that page's present title.
    std::map<std::string, QString> texts;
    for (int i = 0; i < kTabCount; ++i) {
        texts["tab" + std::to_string(i)] = window.Tabs().ItemText(i);
        texts["page" + std::to_string(i)] = window.Page(i).Title();
    }
    for (std::size_t s = 0; s < 3; ++s) texts["label" + std::to_string(s)] = window.Label(s).Text();
    texts["language"] = window.LanguageButton().text();
    texts["connect"] = window.ConnectButton().text();
    texts["status"] = window.StatusLabel().Text();
    texts["caption"] = window.windowTitle();
    for (int i = 0; i < window.ModeList().count(); ++i)
        texts["mode" + std::to_string(i)] = window.ModeList().itemText(i);
    // Not a text but the selected index, kept here so that comparing whole maps also shows whether
    // a language switch lost the selection.
    texts["modeSelection"] = QString::number(window.ModeList().currentIndex());
    return texts;
}

TEST_F(WindowTest, WithNoUnitTheStartIsOffLineOnTheSystemTabAfterOneBox) {
    CNodraDlg& window = OpenOffline();
    // Runs the event loop a little longer, so that a second box or a late page change would show
    // up before the counts below are taken.
    QTest::qWait(100);
    EXPECT_EQ(BoxesSaying("Unable to Open Device!"), 1);
    // Together with the count above this means that the one box is the expected one and that no
    // box with another text came up.
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(TheModel().connected);
    EXPECT_EQ(window.StatusLabel().Text(), "Off Line");
    EXPECT_EQ(window.ConnectButton().text(), "Connect");
    EXPECT_EQ(TheModel().view.currentPage, kSystemTab);
    EXPECT_EQ(window.Tabs().GetCurSel(), kSystemTab);
    EXPECT_TRUE(window.Page(kSystemTab).isVisible());
    for (int tab = 0; tab < kSystemTab; ++tab) EXPECT_FALSE(window.Page(tab).isVisible()) << tab;
    EXPECT_FALSE(window.progressDialog().isVisible());
    EXPECT_TRUE(window.progressDialog().OwnerTakesInput());
}

TEST_F(WindowTest, EnglishOnlyShowsEnglishFromTheStartWithoutTheLanguageButton) {
    CNodraDlg& window = OpenOffline();
    EXPECT_FALSE(window.LanguageButton().isVisible());
    EXPECT_EQ(window.windowTitle(), "T6 Muti-Purpose Audio Processor SV-1.06");
    EXPECT_EQ(window.Label(kMusicStrip).Text(), "Music Vol");
    EXPECT_EQ(window.Label(kMicStrip).Text(), "Mic Vol");
    EXPECT_EQ(window.Label(kEffectStrip).Text(), "Effect Vol");
    EXPECT_EQ(window.ModeList().itemText(0), "Easy Mode");
    EXPECT_EQ(window.ModeList().itemText(1), "Full Mode");
    const char* tabs[] = {"Music", "DEQ", "Mic", "Effect", "Main", "Center", "SUB", "Rear", "Surround", "System"};
    for (int i = 0; i < kTabCount; ++i) EXPECT_EQ(window.Tabs().ItemText(i), tabs[i]);
}

// Runs the window once per row. The first row has ChineseOnly on a system that is not Chinese, so
// the setting must win over the system. With FollowSystem the system decides. The button names the
// language it would switch to, so a Chinese window offers "English"; under ChineseOnly it holds
// that text while hidden.
TEST_F(WindowTest, StartLanguageSettingsDecideTheTextsAndTheButton) {
    struct Case {
        StartLanguage setting;
        bool systemChinese;
        const char* caption;
        bool buttonVisible;
        const char* button;
    };
    const Case cases[] = {
        {StartLanguage::ChineseOnly, false, "多功能音频处理器 SV-1.06", false, "English"},
        {StartLanguage::FollowSystem, true, "多功能音频处理器 SV-1.06", true, "English"},
        {StartLanguage::FollowSystem, false, "T6 Muti-Purpose Audio Processor SV-1.06", true, "中文"},
    };
    for (const Case& c : cases) {
        StartModelAfresh();
        // The first two rows expect the same Chinese box, so an entry carried over from the first
        // would make the second row's count 2 instead of 1.
        boxes_.clear();
        CNodraDlg& window = OpenOffline(c.setting, c.systemChinese);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(window.LanguageButton().isVisible(), c.buttonVisible);
        EXPECT_EQ(window.LanguageButton().text(), QString::fromUtf8(c.button));
        EXPECT_EQ(BoxesSaying(c.systemChinese || c.setting == StartLanguage::ChineseOnly ? "不能打开设备!"
                                                                                         : "Unable to Open Device!"),
                  1);
        // The window goes before the next round starts the model afresh, so no window of the
        // former language is left working on the new model.
        window_.reset();
    }
}

TEST_F(WindowTest, LanguageSwitchedTwiceGivesBackEveryText) {
    CNodraDlg& window = OpenOffline(StartLanguage::FollowSystem);
    // Full mode is chosen because index 0 is the start value: a switch that refilled the list and
    // fell back to its first entry would go unnoticed with Easy mode selected.
    window.ModeList().setCurrentIndex(1);
    // In Qt a combo box does not emit activated() when code sets the index, only when the user
    // picks an entry. The test therefore emits it by hand to reach the window's handler.
    window.ModeList().activated(1);
    const auto english = AllTexts(window);

    QTest::mouseClick(&window.LanguageButton(), Qt::LeftButton);
    EXPECT_TRUE(TheModel().uiChinese);
    const auto chinese = AllTexts(window);
    EXPECT_EQ(chinese.at("tab0"), QString::fromUtf8("音乐"));
    EXPECT_EQ(chinese.at("status"), QString::fromUtf8("脱机"));
    EXPECT_EQ(chinese.at("connect"), QString::fromUtf8("联机"));
    EXPECT_EQ(chinese.at("language"), "English");
    EXPECT_EQ(chinese.at("mode1"), QString::fromUtf8("全功能模式"));
    EXPECT_EQ(chinese.at("modeSelection"), "1");
    // Pages that are hidden take the new language too.
    EXPECT_EQ(chinese.at("page0"), QString::fromUtf8("音乐"));
    for (const auto& [where, text] : english) {
        // The index has to survive the switch unchanged, as checked above. Each other entry must
        // differ, so a text that was not translated fails here under its own key.
        if (where == "modeSelection") continue;
        EXPECT_NE(chinese.at(where), text) << where;
    }

    QTest::mouseClick(&window.LanguageButton(), Qt::LeftButton);
    EXPECT_FALSE(TheModel().uiChinese);
    // Compares the whole map, so both the texts and the selected mode must be back where they were
    // before the first switch.
    EXPECT_EQ(AllTexts(window), english);
}

TEST_F(WindowTest, MuteButtonTogglesBitSevenOfItsOwnByte) {
    CNodraDlg& window = OpenOffline();
    SystemRecord& system = TheModel().system;
    // The bytes stand in the order effect, mic, music. Bit 7 is the mute flag and the bits below
    // it are the volume, so muting music turns 0x28 into 0xA8 and unmuting gives 0x28 back with
    // the volume intact.
    system.masterVolume = {0x10, 0x20, 0x28};
    // The bytes were written behind the window's back; this brings the sliders, values and mute
    // buttons into line with them before the first click.
    window.ShowCurrentPage();
    QTest::mouseClick(&window.Mute(kMusicStrip), Qt::LeftButton);
    EXPECT_EQ(system.masterVolume[2], 0xA8);
    EXPECT_EQ(window.Mute(kMusicStrip).GetCheck(), 1);
    EXPECT_EQ(system.masterVolume[0], 0x10);
    EXPECT_EQ(system.masterVolume[1], 0x20);
    QTest::mouseClick(&window.Mute(kMusicStrip), Qt::LeftButton);
    EXPECT_EQ(system.masterVolume[2], 0x28);
    EXPECT_EQ(window.Mute(kMusicStrip).GetCheck(), 0);

    QTest::mouseClick(&window.Mute(kEffectStrip), Qt::LeftButton);
    QTest::mouseClick(&window.Mute(kMicStrip), Qt::LeftButton);
    EXPECT_EQ(system.masterVolume[0], 0x90);
    EXPECT_EQ(system.masterVolume[1], 0xA0);
    // The byte is 0x90 by now, yet the value display still shows 0x10: the mute bit must not leak
    // into the shown volume.
    EXPECT_EQ(window.Value(kEffectStrip).Code(), 0x10);
}

TEST_F(WindowTest, SliderAboveItsMaximumIsPulledBackAndUnmutes) {
    CNodraDlg& window = OpenOffline();
    SystemRecord& system = TheModel().system;
    system.maxVolume = {50, 84, 84};
    // Effect starts muted at volume 10, which makes the byte 0x8A. Only a muted start can show
    // that moving the slider clears bit 7.
    system.masterVolume = {0x80 | 10, 20, 30};
    window.ShowCurrentPage();
    EXPECT_EQ(window.Mute(kEffectStrip).GetCheck(), 1);

    window.Slider(kEffectStrip).SetPos(70);
    // 3822 is the id that leads to the effect strip. SetPos() only moves the thumb; this handler
    // limits the position and stores it. Here 70 is above the maximum of 50, so slider, value
    // display and byte all become 50, and as the whole byte is replaced the mute bit goes too.
    window.OnMasterSlider(3822);
    EXPECT_EQ(window.Slider(kEffectStrip).GetPos(), 50);
    EXPECT_EQ(window.Value(kEffectStrip).Code(), 50);
    EXPECT_EQ(system.masterVolume[0], 50);
    EXPECT_EQ(window.Mute(kEffectStrip).GetCheck(), 0);

    // Another id changes nothing.
    window.Slider(kMusicStrip).SetPos(60);
    window.OnMasterSlider(1291);
    // The music slider stands at 60 while its byte is still 30, because an id that belongs to no
    // master slider must not store any strip's position.
    EXPECT_EQ(system.masterVolume[2], 30);
}

TEST_F(WindowTest, DraggingAMasterSliderWritesItsByte) {
    CNodraDlg& window = OpenOffline();
    SystemRecord& system = TheModel().system;
    // The music maximum is 84, well above the middle position the drag aims for, so the limit does
    // not interfere with the result.
    system.maxVolume = {70, 84, 84};
    system.masterVolume = {0, 0, 0};
    window.ShowCurrentPage();
    controls::CBitmapSlider& slider = window.Slider(kMusicStrip);
    const QPoint thumb(slider.ThumbCentre(), slider.height() / 2);
    QTest::mousePress(&slider, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(&slider, QPoint(slider.width() / 2, slider.height() / 2));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() / 2, slider.height() / 2));
    // The byte started at 0, so any other value shows that the drag has arrived. Waiting with the
    // event loop running allows for a store that does not happen within the mouse events
    // themselves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return system.masterVolume[2] != 0; }, 1000));
    EXPECT_EQ(system.masterVolume[2], slider.GetPos());
    EXPECT_EQ(window.Value(kMusicStrip).Code(), slider.GetPos());
    // The bounds lie 12 to either side of 42, which is half of the maximum 84. They leave room for
    // the thumb's width and for rounding, yet still catch a drag that ends near either end.
    EXPECT_GT(slider.GetPos(), 30);
    EXPECT_LT(slider.GetPos(), 54);
}

TEST_F(WindowTest, ClampLowersOnlyAVolumeAboveItsMaximum) {
    CNodraDlg& window = OpenOffline();
    SystemRecord& system = TheModel().system;
    // All three strips start muted, in the order effect, mic, music. Only music is over its limit,
    // 60 against 45, so it drops to 45 and loses its mute bit. Mic and effect hold 40 against 50
    // and must keep 0xA8. The comparison has to leave out bit 7: the full byte is 168 and would
    // always look too high.
    system.masterVolume = {0x80 | 40, 0x80 | 40, 0x80 | 60};
    system.maxVolume = {50, 50, 45};
    window.ShowCurrentPage();
    window.ClampMusicVolume();
    window.ClampMicVolume();
    window.ClampEffectVolume();
    EXPECT_EQ(system.masterVolume[2], 45);
    EXPECT_EQ(window.Slider(kMusicStrip).GetPos(), 45);
    EXPECT_EQ(window.Value(kMusicStrip).Code(), 45);
    EXPECT_EQ(window.Mute(kMusicStrip).GetCheck(), 0);
    // Within the maximum: still muted, untouched.
    EXPECT_EQ(system.masterVolume[1], 0x80 | 40);
    EXPECT_EQ(system.masterVolume[0], 0x80 | 40);
    EXPECT_EQ(window.Mute(kMicStrip).GetCheck(), 1);
}

TEST_F(WindowTest, StatusShowsModeNumberAndNameOnlyWhileConnected) {
    CNodraDlg& window = OpenOffline();
    Model& model = TheModel();
    // The spaces on both sides are deliberate: the label must show the name trimmed, as "Party".
    WriteFixedText(model.image.presetName, "  Party ");
    struct Case {
        int presetNumber;
        const char* expected;
    };
    // Numbers up to 16 are shown as they are, while 17 becomes "F1". The rows 16 and 17 sit on
    // either side of that boundary.
    const Case cases[] = {{16, "16:Party"}, {17, "F1:Party"}, {1, "1:Party"}};
    // Only the flag is set and no link is opened, which is enough for UpdateStatus() to take the
    // connected branch.
    model.connected = true;
    for (const Case& c : cases) {
        model.system.presetNumber = std::uint8_t(c.presetNumber);
        window.UpdateStatus(true);
        EXPECT_EQ(window.StatusLabel().Text(), c.expected);
        EXPECT_EQ(window.ConnectButton().text(), "Disconnect");
    }
    // Without `full` the label keeps what it shows while connected.
    model.system.presetNumber = 2;
    // The preset number is already 2 here, so a label that still reads "1:Party" proves it was not
    // rebuilt. Once the flag is cleared, the same call without `full` does replace the label with
    // "Off Line".
    window.UpdateStatus(false);
    EXPECT_EQ(window.StatusLabel().Text(), "1:Party");
    EXPECT_EQ(window.ConnectButton().GetCheck(), 1);
    model.connected = false;
    window.UpdateStatus(false);
    EXPECT_EQ(window.StatusLabel().Text(), "Off Line");
    EXPECT_EQ(window.ConnectButton().text(), "Connect");
    EXPECT_EQ(window.ConnectButton().GetCheck(), 0);
}

TEST_F(WindowTest, SelectingTabsShowsTheirPagesAndReloadsOnlyOnAChange) {
    CNodraDlg& window = OpenOffline();
    QSignalSpy systemLoads(&window.Page(kSystemTab), &pages::CPageDlg::loadedFromImage);
    QSignalSpy outputLoads(&window.OutputPage(), &pages::CPageDlg::loadedFromImage);
    // The window starts on this tab, so selecting it again is no change and must not load the page
    // from the image a second time.
    window.SelectPage(kSystemTab);
    EXPECT_EQ(systemLoads.count(), 0);

    window.SelectPage(6);
    EXPECT_EQ(outputLoads.count(), 1);
    EXPECT_EQ(window.OutputPage().Group(), pages::OutputGroup::Sub);
    EXPECT_EQ(window.OutputPage().Title(), "SUB");
    EXPECT_TRUE(window.OutputPage().isVisible());
    EXPECT_FALSE(window.Page(kSystemTab).isVisible());

    // Tabs 6 and 7 share one page object, so a check for a different page would miss this change.
    // The page must load again, or it would go on showing the SUB group under the Rear tab.
    window.SelectPage(7);
    EXPECT_EQ(outputLoads.count(), 2);
    EXPECT_EQ(window.OutputPage().Group(), pages::OutputGroup::Rear);

    // A click on a tab goes the same way.
    const auto rects = window.Tabs().ItemRects();
    // The item rectangles are in the tab control's own coordinates, which is also what
    // mouseClick() expects. Five pixels in from the corner lies clearly inside the first tab.
    const QPoint music(rects[0].left + 5, rects[0].top + 5);
    QTest::mouseClick(&window.Tabs(), Qt::LeftButton, {}, music);
    EXPECT_EQ(TheModel().view.currentPage, 0);
    EXPECT_TRUE(window.Page(0).isVisible());
    EXPECT_FALSE(window.OutputPage().isVisible());
}

TEST_F(WindowTest, ModeListSwitchesEasyAndFullModeForEveryPage) {
    CNodraDlg& window = OpenOffline();
    EXPECT_EQ(TheModel().fullMode, 0);
    // Page 1 is the DEQ tab. It serves as the sign of the mode because it is disabled in Easy mode
    // and enabled in Full mode.
    EXPECT_FALSE(window.Page(1).isEnabled());
    window.ModeList().setCurrentIndex(1);
    window.ModeList().activated(1);
    EXPECT_EQ(TheModel().fullMode, 1);
    EXPECT_TRUE(window.Page(1).isEnabled());
    window.ModeList().setCurrentIndex(0);
    window.ModeList().activated(0);
    EXPECT_EQ(TheModel().fullMode, 0);
    EXPECT_FALSE(window.Page(1).isEnabled());
}

TEST_F(WindowTest, OutputTabsKeepOneEnableRuleThroughTheWindowsReloadsAndModeSwitches) {
    CNodraDlg& window = OpenOffline();
    pages::CMainDlg& page = window.OutputPage();
    // Finds a control by its id, which is the object name in decimal, among the page's direct
    // children. The id must exist on the page: findChild() gives a null pointer for an unknown
    // name, and it is used here without a check.
    const auto enabled = [&page](int id) {
        return page.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly)->isEnabled();
    };
    // Set before SelectPage(), so that the load of the output page already sees Auto and works out
    // its enables from it.
    TheModel().image.outputMode = kOutputAuto;
    window.SelectPage(4);
    // The mode switch comes first and the reload second, because the point is that a reload must
    // not hand back controls which the mode or Auto had turned off.
    window.SetMode(1);
    window.ShowCurrentPage();  // a reload, as after a read image
    for (int id : {3700, 3725, 3720, 3729}) EXPECT_FALSE(enabled(id)) << "Auto, full mode: " << id;
    EXPECT_TRUE(enabled(3708));

    page.Modes().Button(1)->click();  // Sing
    EXPECT_TRUE(enabled(3700));
    EXPECT_TRUE(enabled(3725));
    window.SetMode(0);
    window.ShowCurrentPage();
    EXPECT_FALSE(enabled(3700)) << "easy mode survives a reload";
    EXPECT_FALSE(enabled(3725));
    // Differs from 3700 and 3725: this control was off under Auto but stays usable in easy mode
    // once Sing is chosen. A rule that simply disabled the whole page would fail here.
    EXPECT_TRUE(enabled(3720));
    window.SelectPage(7);
    EXPECT_FALSE(enabled(3700)) << "and a tab switch";
    EXPECT_TRUE(enabled(3729));
}

// The window reloads a page and then runs every page's enables: with the
// music link set, neither pass may give the dynamic EQ page or the music
// page their channel buttons back, in full mode and across page switches.
TEST_F(WindowTest, ChannelButtonsStayOffWhileTheMusicLinkIsSetAcrossPageSwitches) {
    CNodraDlg& window = OpenOffline();
    window.SetMode(1);
    TheModel().image.musicLink = 1;
    // Starting on the right channel gives the reload something to correct: with the link set the
    // page has to fall back to the left one, which the last two checks confirm.
    TheModel().view.deqChannel = kEqDynMusicR;
    auto& deq = static_cast<pages::CDEQ_Dlg&>(window.Page(kTabDeq));
    auto& music = static_cast<pages::CMusicDlg&>(window.Page(kTabMusic));
    // Ends on the DEQ page again after two other tabs, so the buttons are checked on first
    // showing, while the page is hidden and on return.
    for (int tab : {kTabDeq, kTabMusic, kTabMic, kTabDeq}) {
        window.SelectPage(tab);
        EXPECT_FALSE(deq.Channels().Left()->isEnabled()) << tab;
        EXPECT_FALSE(deq.Channels().Right()->isEnabled()) << tab;
        // A hidden page catches up with the flag when it is next shown.
        if (tab == kTabMusic) {
            EXPECT_FALSE(music.Channels().Right()->isEnabled());
        }
    }
    EXPECT_EQ(TheModel().view.deqChannel, kEqDynMusicL) << "the reload moved the page to the left channel";
    EXPECT_EQ(deq.Graph().SetIndex(), kEqDynMusicL);
}

// Each tab shows its own page; the five output tabs share one.
TEST_F(WindowTest, EveryTabHasItsPage) {
    CNodraDlg& window = OpenOffline();
    const std::map<int, int> dialogs = {
        {kTabMusic, 135}, {kTabDeq, 144}, {kTabMic, 145}, {kTabEffect, 146}, {kTabSystem, 164}};
    for (int tab = 0; tab < kTabCount; ++tab) {
        // The output tabs are answered by IsOutputTab(), so the map lists only the others. A tab
        // in neither group makes at() throw, and the test fails instead of passing over it.
        const int expected = IsOutputTab(tab) ? 149 : dialogs.at(tab);
        EXPECT_EQ(window.Page(tab).DialogId(), expected) << tab;
        window.SelectPage(tab);
        EXPECT_TRUE(window.Page(tab).isVisible()) << tab;
        for (int other = 0; other < kTabCount; ++other) {
            // Pages are compared by address, not by tab number. With tab 4 shown, Page(5) is the
            // same visible widget and must not be expected to be hidden.
            if (&window.Page(other) != &window.Page(tab)) {
                EXPECT_FALSE(window.Page(other).isVisible()) << other;
            }
        }
    }
}

// A panel that, like a band strip, takes the focus itself when a key its
// control left alone reaches it.
class ParkingPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Accepting the event ends its way up the parents, so the window never gets it as an ordinary
    // unhandled key. The focus must reach the window all the same. Other keys take the normal
    // QWidget route.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter && event->key() != Qt::Key_Escape)
            return QWidget::keyPressEvent(event);
        setFocus(Qt::OtherFocusReason);
        event->accept();
    }
};

TEST_F(WindowTest, EnterAndEscapeMoveTheFocusToTheWindowAndCloseNothing) {
    CNodraDlg& window = OpenOffline();
    window.activateWindow();
    auto* panel = new ParkingPanel(&window.Page(kSystemTab));
    panel->setFocusPolicy(Qt::ClickFocus);
    panel->setGeometry(10, 40, 200, 40);
    // A child created under a parent that is already visible stays hidden until it is shown, and a
    // hidden widget cannot hold the focus.
    panel->show();
    // The edit sits in the panel: the focus still ends on the window.
    auto* edit = new QLineEdit(panel);
    edit->show();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        edit->setFocus();
        // The focus depends on the window being active, which the window system may grant with a
        // delay; typing before that could miss the edit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 1000));
        QTest::keyClicks(edit, "12");
        QSignalSpy committed(edit, &QLineEdit::editingFinished);
        QTest::keyClick(edit, key);
        EXPECT_EQ(QApplication::focusWidget(), &window) << key;
        // At least one, not exactly one: QLineEdit can emit editingFinished() for Return and for
        // losing the focus. With Escape, the focus leaving the edit is what commits the text.
        EXPECT_GE(committed.count(), 1) << key;
        EXPECT_TRUE(window.isVisible());
    }
    // Tab does not move the focus between controls.
    auto* other = new QLineEdit(&window.Page(kSystemTab));
    // Shown so that the focus has somewhere to go; without a visible neighbour, Tab might stay in
    // the edit for that reason alone.
    other->show();
    // The loop left the focus on the window, so it has to be put back before Tab is tried.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
}

// The right button belongs to the controls: a right press on the music
// page's EQ graph starts that band's Q drag and opens no menu, which would
// take the mouse and leave the drag without its release.
TEST_F(WindowTest, ARightPressOnTheGraphOpensNoMenuAndStartsTheQDrag) {
    CNodraDlg& window = OpenOffline();
    window.Tabs().SetCurSel(0);
    window.SelectPage(0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A cast to a reference throws if tab 0 holds another kind of page, so the test stops here and
    // does not go on with a wrong object.
    auto& graph = dynamic_cast<pages::CMusicDlg&>(window.Page(0)).Graph();
    CFilter& band = *graph.ShownSet()->GetAt(4);
    const QPoint marker(band.Marker().Center().x, band.Marker().Center().y);
    // Should a menu open after all, it is closed again so that the test ends.
    bool menuOpened = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuOpened = true;
            popup->close();
        }
    });
    // Has to run before the press: a menu with its own event loop would hold up the test's code,
    // but the timer still fires inside that loop and can close it.
    closer.start(10);
    QTest::mouseMove(&graph, marker);
    QTest::mousePress(&graph, Qt::RightButton, {}, marker);
    // What an X server's window system sends right after a right press.
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, marker, graph.mapToGlobal(marker));
    QApplication::sendEvent(&graph, &menuRequest);
    // Leaves time for several ticks of the 10 ms timer, so a menu that opens without blocking is
    // noticed as well.
    QTest::qWait(50);
    EXPECT_FALSE(menuOpened);
    // The drag must still be running after the menu request, and the release below must reach the
    // graph to end it.
    EXPECT_TRUE(band.qDragging);
    QTest::mouseRelease(&graph, Qt::RightButton, {}, marker);
    EXPECT_FALSE(band.qDragging);
}

TEST_F(WindowTest, TheStatusAreaOffersTheAboutBoxInTheCurrentLanguage) {
    CNodraDlg& window = OpenOffline(StartLanguage::FollowSystem, false);
    controls::CFontStatic& status = window.StatusLabel();
    // With this policy Qt builds the context menu from the widget's own actions, so the About
    // action has to be among them, as checked next.
    EXPECT_EQ(status.contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_TRUE(status.actions().contains(&window.AboutAction()));
    EXPECT_EQ(window.AboutAction().text(), QStringLiteral("&About..."));
    EXPECT_EQ(window.AboutAction().shortcut(), QKeySequence(Qt::Key_F1));
    window.SwitchLanguage();
    EXPECT_EQ(window.AboutAction().text(), QString::fromUtf8("关于(&A)..."));
    EXPECT_NE(window.Client().contextMenuPolicy(), Qt::ActionsContextMenu) << "no menu over the whole window";
}

TEST_F(WindowTest, TheTabBandRunsAcrossTheWholeWindow) {
    CNodraDlg& window = OpenOffline();
    const QRect tabs = window.Tabs().geometry();
    const QRect band = window.Client().TabBand();
    EXPECT_EQ(band.left(), 0);
    EXPECT_EQ(band.width(), window.Client().width());
    EXPECT_EQ(band.top(), tabs.top());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to compare it with the
    // item's lower edge. That edge is relative to the tab control, so the control's top is added.
    EXPECT_EQ(band.bottom() + 1, tabs.top() + window.Tabs().ItemRects().front().bottom);

    // The pixels are looked up with widget coordinates, which fits as long as the picture has one
    // pixel per coordinate unit.
    const QImage picture = window.Client().grab().toImage();
    const int middle = band.center().y();
    // Beside the tab control (left and right margins) and right of the last tab.
    for (int x : {1, tabs.left() - 1, tabs.right() + 1, picture.width() - 2, tabs.right() - 20})
        EXPECT_EQ(picture.pixelColor(x, middle), QColor(Qt::white)) << x;
    // Below the band, beside the page, the dark background shows.
    EXPECT_LT(picture.pixelColor(1, band.bottom() + 8).lightness(), 96);
}

TEST_F(WindowTest, SmallScreensGetAResizableScrollableWindow) {
    struct Case {
        QSize screen;
        bool small;
    };
    // The first screen is the taller one and still counts as small, so height alone cannot decide.
    // The two rows differ in the direction that matters: 1280 wide is adapted, 1366 wide is not.
    const Case cases[] = {{{1280, 1024}, true}, {{1366, 768}, false}};
    for (const Case& c : cases) {
        StartModelAfresh();
        // The empty first member means no places to look for a unit; the last one gives the screen
        // size, so the result does not depend on the real display.
        CNodraDlg& window = Open({{}, StartLanguage::EnglishOnly, false, c.screen});
        auto* scroller = window.findChild<QScrollArea*>();
        ASSERT_NE(scroller, nullptr);
        EXPECT_EQ(window.SmallScreenAdapted(), c.small);
        if (c.small) {
            EXPECT_EQ(window.size(), QSize(1290, 740));
            // The limits on both sides of 1290 show that the width can be changed. In the other
            // case equal minimum and maximum sizes mean a fixed window.
            EXPECT_LT(window.minimumWidth(), 1290);
            EXPECT_GT(window.maximumWidth(), 1290);
            EXPECT_EQ(scroller->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            EXPECT_EQ(scroller->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            // Made smaller than the client area, the window scrolls over it.
            window.resize(800, 500);
            // The scroll ranges follow from the layout after the resize, so the event loop gets a
            // moment before they are read.
            QTest::qWait(20);
            EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);
            EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
            // Scrolled to the bottom, the client area's top edge lies above the window's, so its
            // origin maps to a negative y. This shows that the content really moved and not just
            // the bar.
            EXPECT_LT(window.Client().mapTo(&window, QPoint(0, 0)).y(), 0);
        } else {
            EXPECT_EQ(window.size(), QSize(1139, 628));
            EXPECT_EQ(window.minimumSize(), window.maximumSize());
            EXPECT_EQ(scroller->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_EQ(scroller->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        window_.reset();
    }
}

}  // namespace
}  // namespace t6::app::test
