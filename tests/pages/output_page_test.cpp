// SPDX-License-Identifier: GPL-3.0-or-later
// The output page: the tab table and the record lookup, the delay labels,
// which record each control edits on pair and single tabs, the output sets
// behind the mode buttons, the one enable rule, the pair link, the layout
// and the texts.
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "controls/BitmapSlider.h"
#include "controls/Edit_Static.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "pages/page_test_support.h"
#include "model/codes.h"
#include "pages/MainDlg.h"
#include "protocol/change.h"
#include "protocol/frame.h"

namespace t6::test {
namespace {

using controls::CBitmapSlider;
using controls::CEdit_Static;
using controls::CNumEdit;
using pages::CMainDlg;
using pages::OutputGroup;

// A delay code counts tenths of a millisecond, and each step stands for 0.034 m of travel (340
// m/s). Code 295 therefore reads 29.5 ms and 295 × 0.034 = 10.030 m. The two text functions do not
// clamp to the slider's top of 1500, so 2000 still reads 200.0 ms and 68.000 m.
TEST(OutputPageRules, DelayLabelsShowTenthsOfAMillisecondAndTheDistanceSoundTravels) {
    struct Case {
        int code;
        const char* time;
        const char* distance;
    } cases[] = {
        {1500, "150.0ms", "51.000m"}, {0, "0.0ms", "0.000m"},       {1, "0.1ms", "0.034m"},
        {295, "29.5ms", "10.030m"},   {2000, "200.0ms", "68.000m"},  // beyond the slider (a file or a unit): shown as
                                                                     // it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pages::DelayText(c.code), c.time) << c.code;
        EXPECT_EQ(pages::DelayDistanceText(c.code), c.distance) << c.code;
    }
}

// The channel follows from three inputs: the tab, its link flag and its view variable. A set link
// flag overrides the view variable, so 9 gives Main R when unlinked and Main L when linked. A
// value that names neither channel of the pair, such as 3 on Surround, falls back to the left one.
TEST(OutputPageRules, TheCurrentChannelOfEachTab) {
    struct Case {
        OutputGroup group;
        int shown;  // the tab's view variable
        bool linked;
        int expected;
    } cases[] = {
        {OutputGroup::Main, 8, false, kMainL},
        {OutputGroup::Main, 9, false, kMainR},
        {OutputGroup::Main, 9, true, kMainL},  // linked: only the left channel is edited
        {OutputGroup::Center, 0, false, kCenter},
        {OutputGroup::Sub, 0, false, kSub},
        {OutputGroup::Rear, 13, false, kRearR},
        {OutputGroup::Rear, 13, true, kRearL},
        {OutputGroup::Surround, 15, false, kSurroundR},
        {OutputGroup::Surround, 3, false, kSurroundL},  // a stray value: the left channel
    };
    for (const Case& c : cases) {
        const pages::OutputTab& tab = pages::OutputTabOf(c.group);
        ParamImage image{};
        ViewState view;
        // The link and shown members are pointers to members of the image and the view state, and
        // they are followed here for pair tabs alone. A single tab has one channel to offer, so
        // its cases leave both structures at their defaults.
        if (tab.IsPair()) {
            image.*tab.link = c.linked ? 1 : 0;
            view.*tab.shown = c.shown;
        }
        EXPECT_EQ(pages::CurrentOutputChannel(tab, image, view), c.expected) << int(c.group) << " " << c.shown;
    }
}

// A control is open when the mode names a set (Sing, Disco or Decode) and, if it is a full-mode
// control, when full mode is on as well. Sing in easy mode thus opens an ordinary control but not
// a full-only one, while Auto and bytes such as 4 or 255 lock both kinds.
TEST(OutputPageRules, OneEnableRuleForEveryControlButTheModes) {
    struct Case {
        int outputMode;
        bool full, fullOnly, enabled;
    } cases[] = {
        {kOutputAuto, true, false, false},  {kOutputAuto, true, true, false},  {kOutputAuto, false, false, false},
        {kOutputSing, false, false, true},  {kOutputSing, false, true, false}, {kOutputSing, true, true, true},
        {kOutputDisco, false, false, true}, {kOutputDecode, true, true, true}, {4, true, false, false},
        {255, true, true, false},  // beyond Decode: locked as in Auto
    };
    for (const Case& c : cases)
        EXPECT_EQ(pages::OutputControlEnabled(c.outputMode, c.full, c.fullOnly), c.enabled)
            << c.outputMode << " full " << c.full << " full-only " << c.fullOnly;
}

// Drives a real page against the global model. Tests change the state in two ways: through the
// widgets, to see which record an edit lands in, or by writing the image directly, to see what the
// page shows after a reload. The base SetUp has to run before ShowTab, which already uses the
// page.
class OutputPageTest : public PageTest<CMainDlg> {
protected:
    void SetUp() override {
        PageTest::SetUp();
        ShowTab(kTabMain);
    }

    // What the main window does when a tab is chosen: the tab, the reload,
    // the enables.
    void ShowTab(int tab) {
        // ShowOutputTab takes no argument, so the tab has to stand in the view state before the
        // call. The reload comes last because it fills the controls for the tab just chosen.
        View().currentPage = tab;
        page->ShowOutputTab();
        ShowAgain();
    }
    // Records are plain data and cannot tell the widgets that they changed. A test that writes the
    // image directly calls this before it reads labels, sliders or buttons.
    void Reload() { ShowAgain(); }
    // Refreshes the enables alone, without a reload, so the values shown and the selected strip
    // are not what this helper is for; a test that needs them fresh calls Reload as well.
    void SetFullMode(int full) {
        TheModel().fullMode = full;
        page->UpdateEnables();
    }
    controls::CBitButton* Button(int id) { return Control<controls::CBitButton>(id); }
    // Returns a reference into the live image, not a copy, so a record fetched before an edit
    // shows the edit afterwards. The set index is 0 for Sing, 1 for Disco and 2 for Decode.
    OutputChannel& Record(int set, int channel) {
        return Image().outputSets[std::size_t(set)].channels[std::size_t(channel)];
    }
    // The curve object for the same set and channel as Record. The two are tied together: a gain
    // set through a curve can be read back from the record, and the tests compare addresses of
    // these objects to learn what the graph and the strips are bound to.
    CKTVEQ& Curves(int set, int channel) { return TheCurveSets().eqOut[std::size_t(set)][std::size_t(channel)]; }
    // Every control the mode locks: strips, buttons 3700..3706 and
    // 3750..3754, sliders 3720..3732, the slope lists, the frequency edits.
    std::vector<QWidget*> LockedControls() {
        // The ranges leave out 3707 to 3710, the mode buttons, which have to stay usable in Auto
        // or there would be no way out of it. Controls hidden on a single tab are included, since
        // their enabled state follows the same rule.
        std::vector<QWidget*> controls;
        for (int i = 0; i < page->Strips().StripCount(); ++i) controls.push_back(page->Strips().Strip(i));
        for (int id = 3700; id <= 3706; ++id) controls.push_back(Control<QWidget>(id));
        for (int id = 3750; id <= 3754; ++id) controls.push_back(Control<QWidget>(id));
        for (int id = 3720; id <= 3732; ++id) controls.push_back(Control<QWidget>(id));
        for (int id : {1025, 1026, 1287, 1290}) controls.push_back(Control<QWidget>(id));
        return controls;
    }
};

TEST_F(OutputPageTest, TheDelayRowShowsTimeAndDistanceAndStoresTheCode) {
    Record(0, kMainL).delay.set(1500);
    Record(0, kMainR).delay.set(0);
    Reload();
    EXPECT_EQ(LabelText(1281), QStringLiteral("150.0ms"));
    EXPECT_EQ(LabelText(1415), QStringLiteral("51.000m"));
    EXPECT_EQ(LabelText(1284), QStringLiteral("0.0ms"));
    EXPECT_EQ(LabelText(1416), QStringLiteral("0.000m"));
    EXPECT_EQ(Control<CBitmapSlider>(3729)->GetPos(), 1500);

    // Home and End reach the slider's two limits, 0 and 1500, without depending on its step size.
    // The key goes through the widget, so the record and both labels have to follow without a
    // reload.
    Key(Control<CBitmapSlider>(3729), Qt::Key_Home);
    EXPECT_EQ(Record(0, kMainL).delay.get(), 0);
    EXPECT_EQ(LabelText(1281), QStringLiteral("0.0ms"));
    EXPECT_EQ(LabelText(1415), QStringLiteral("0.000m"));
    Key(Control<CBitmapSlider>(3730), Qt::Key_End);
    EXPECT_EQ(Record(0, kMainR).delay.get(), 1500);
    EXPECT_EQ(LabelText(1416), QStringLiteral("51.000m"));
}

// The limiter belongs to the pair and is kept in the left channel's record, whichever channel is
// shown. Mix, EQ bypass, crossover and strips follow the shown channel. The two thresholds start
// at different values, 10 and 30, so that the label tells which record it was read from.
TEST_F(OutputPageTest, WithMainRShownTheLimiterEditsMainLAndEverythingElseMainR) {
    SetFullMode(1);
    Record(0, kMainL).limiter.threshold = 10;
    Record(0, kMainR).limiter.threshold = 30;
    Record(0, kMainR).mix[kMixMic].level = 77;
    Button(3702)->click();
    ASSERT_EQ(View().mainEqChannel, kEqOutput + kMainR);
    EXPECT_EQ(LabelText(1269), QStringLiteral("-12dB")) << "Main L's limiter";
    EXPECT_EQ(LabelText(1256), QStringLiteral("77%")) << "Main R's mix";

    // End on the threshold slider stores 34, its top code. It has to land in Main L although Main
    // R is on show, and Main R's 30 has to survive.
    Key(Control<CBitmapSlider>(3725), Qt::Key_End);
    EXPECT_EQ(Record(0, kMainL).limiter.threshold, 34);
    EXPECT_EQ(Record(0, kMainR).limiter.threshold, 30);
    Key(Control<CBitmapSlider>(3720), Qt::Key_End);
    EXPECT_EQ(Record(0, kMainR).mix[kMixMusic].level, 200);
    EXPECT_EQ(Record(0, kMainL).mix[kMixMusic].level, 0);
    page->MixMute(kMixEchoB).click();
    EXPECT_EQ(Record(0, kMainR).mix[kMixEchoB].mute, 1);
    EXPECT_EQ(page->MixMute(kMixEchoB).GetCheck(), 1);

    // Addresses are compared, not values: two flat curves would look alike, but a strip bound to
    // the wrong channel would write its next edit into the wrong record.
    EXPECT_EQ(page->Strips().Strip(3)->Section(), Curves(0, kMainR).GetAt(3));
    EXPECT_EQ(page->Graph().ShownSet(), &Curves(0, kMainR));
    // The edit takes hertz, the record holds a code. The typed 100 is stored as the code whose
    // frequency lies nearest, so the expected value is computed with the same conversion instead
    // of being written out.
    TypeInto(*Control<CNumEdit>(1287), "100");
    EXPECT_EQ(Record(0, kMainR).highPass.freqCode.get(), NearestXoverFreqCode(100.0));
    EXPECT_EQ(Record(0, kMainL).highPass.freqCode.get(), kFreqCodeMin);
    Choose(Control<QComboBox>(1026), 9);
    EXPECT_EQ(Record(0, kMainR).lowPass.slope, 9);
    EXPECT_EQ(page->Graph().SelectedIndex(), 11) << "the low-pass side is item 11";
    page->Eq().BypassButton().click();
    EXPECT_EQ(Record(0, kMainR).eqBypass, 1);
    EXPECT_EQ(Record(0, kMainL).eqBypass, 0);
    // The mutes and delays keep their own channels.
    Button(3705)->click();
    Button(3706)->click();
    Button(3706)->click();
    EXPECT_EQ(Record(0, kMainL).mute, 1);
    EXPECT_EQ(Record(0, kMainR).mute, 0);
}

// Center and Sub reuse the left channel's controls: 3705 is their mute and 3729 their delay, with
// captions changed to suit. The right-hand controls and the channel and SYNC buttons disappear.
TEST_F(OutputPageTest, SingleTabsHideThePairControlsAndEditTheirOwnChannel) {
    struct Case {
        int tab;
        int channel;
        const char* delayCaption;
    } cases[] = {{kTabCenter, kCenter, "Center Delay"}, {kTabSub, kSub, "SUB Delay"}};
    for (const Case& c : cases) {
        ShowTab(c.tab);
        for (int id : {3700, 3701, 3702, 3706, 1283, 1284, 1416, 3730})
            EXPECT_FALSE(Control<QWidget>(id)->isVisible()) << c.tab << ": " << id;
        for (int id : {3703, 3704, 3705, 1280, 1281, 1415, 3729})
            EXPECT_TRUE(Control<QWidget>(id)->isVisible()) << c.tab << ": " << id;
        EXPECT_EQ(page->Graph().ShownSet(), &Curves(0, c.channel));
        EXPECT_EQ(page->Strips().Strip(0)->Section(), Curves(0, c.channel).GetAt(0));
        EXPECT_EQ(Button(3705)->text(), QStringLiteral("Mute"));
        EXPECT_EQ(CaptionText(1280), QString::fromLatin1(c.delayCaption));

        Button(3705)->click();
        Key(Control<CBitmapSlider>(3729), Qt::Key_End);
        Key(Control<CBitmapSlider>(3722), Qt::Key_End);
        // Goes through all the channels, not just the edited one, so that an edit that also
        // reached a neighbour shows up. The edited channel holds mute 1, delay 1500 and echo A
        // 200; the others still hold zero.
        for (int ch = 0; ch < kOutputChannelCount; ++ch) {
            const OutputChannel& r = Record(0, ch);
            EXPECT_EQ(r.mute, ch == c.channel ? 1 : 0) << c.tab << " channel " << ch;
            EXPECT_EQ(r.delay.get(), ch == c.channel ? 1500 : 0) << c.tab << " channel " << ch;
            EXPECT_EQ(r.mix[kMixEchoA].level, ch == c.channel ? 200 : 0) << c.tab << " channel " << ch;
        }
        // Main L was not touched by this loop, so its record serves as a blank one. Without the
        // copy, the Sub pass would find Center still muted and delayed and fail its check of the
        // other channels.
        Record(0, c.channel) = Record(0, kMainL);  // back, for the next tab
    }
    ShowTab(kTabRear);
    for (int id : {3700, 3701, 3702, 3706, 1283, 1284, 1416, 3730})
        EXPECT_TRUE(Control<QWidget>(id)->isVisible()) << id;
    EXPECT_EQ(Button(3705)->text(), QStringLiteral("L Mute"));
}

// The output mode picks the set and the tab with its view variable picks the channel, each
// independently of the other. Decode addresses set 2, so the values written there have to appear
// after the mode button alone, and edits have to leave set 0 as it was.
TEST_F(OutputPageTest, SingToDecodeOnTheRearTabAddressesTheThirdSetThenAnImageReadMovesEverythingBack) {
    ShowTab(kTabRear);
    Record(2, kRearL).mix[kMixReverb].level = 150;
    Record(2, kRearL).delay.set(250);
    Record(2, kRearL).limiter.ratio = 40;
    Record(2, kRearL).highPass.freqCode.set(90);
    Record(2, kRearL).eqBypass = 1;
    CommitImage(false);

    Button(3710)->click();
    EXPECT_EQ(Image().outputMode, kOutputDecode);
    EXPECT_EQ(Button(3710)->GetCheck(), 1);
    EXPECT_EQ(Button(3708)->GetCheck(), 0);
    // Each value prepared in set 2 appears in its own form: mix level 150 as 150%, delay code 250
    // as 25.0ms and ratio code 40 as 100. The frequency edit is checked by its raw code, 90.
    EXPECT_EQ(LabelText(1265), QStringLiteral("150%"));
    EXPECT_EQ(LabelText(1281), QStringLiteral("25.0ms"));
    EXPECT_EQ(LabelText(1278), QStringLiteral("100"));
    EXPECT_EQ(Control<CNumEdit>(1287)->GetCode(), 90);
    EXPECT_EQ(page->Eq().BypassButton().GetCheck(), 1);
    EXPECT_EQ(page->Graph().ShownSet(), &Curves(2, kRearL));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(page->Strips().Strip(i)->Section(), Curves(2, kRearL).GetAt(i)) << i;

    // A strip edit lands in the third set.
    TypeInto(*page->Strips().Strip(6)->GainEdit(), "5");
    EXPECT_EQ(Record(2, kRearL).bands[6].gainCode, GainCodeOfDb(5.0));
    EXPECT_EQ(Record(0, kRearL).bands[6].gainCode, kGainCodeZeroDb);
    // And so do the right channel's controls.
    Button(3702)->click();
    Key(Control<CBitmapSlider>(3721), Qt::Key_End);
    EXPECT_EQ(Record(2, kRearR).mix[kMixMic].level, 200);
    EXPECT_EQ(Record(0, kRearR).mix[kMixMic].level, 0);
    EXPECT_EQ(page->Strips().Strip(0)->Section(), Curves(2, kRearR).GetAt(0));

    // An image read that brings Sing: the strips follow the graph.
    Image().outputMode = kOutputSing;
    CommitImage(false);
    Reload();
    EXPECT_EQ(page->Graph().ShownSet(), &Curves(0, kRearR));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(page->Strips().Strip(i)->Section(), Curves(0, kRearR).GetAt(i)) << i;
    EXPECT_EQ(Button(3708)->GetCheck(), 1);
    EXPECT_EQ(Button(3710)->GetCheck(), 0);
    // Typing shows where the strip really writes. A strip still bound to the Decode set would put
    // the -3 dB into set 2 and leave Sing's band flat.
    TypeInto(*page->Strips().Strip(2)->GainEdit(), "-3");
    EXPECT_EQ(Record(0, kRearR).bands[2].gainCode, GainCodeOfDb(-3.0));
    EXPECT_EQ(Record(2, kRearR).bands[2].gainCode, kGainCodeZeroDb);
}

TEST_F(OutputPageTest, AutoLocksEverythingButTheModeButtonsInBothModesAndOnEveryTab) {
    Button(3707)->click();
    ASSERT_EQ(Image().outputMode, kOutputAuto);
    for (int full : {0, 1}) {
        SetFullMode(full);
        for (int tab = kTabMain; tab <= kTabSurround; ++tab) {
            ShowTab(tab);
            for (QWidget* w : LockedControls())
                EXPECT_FALSE(w->isEnabled())
                    << "full " << full << " tab " << tab << ": " << w->objectName().toStdString();
            for (int id = 3707; id <= 3710; ++id) EXPECT_TRUE(Button(id)->isEnabled()) << id;
            EXPECT_EQ(Button(3707)->GetCheck(), 1);
            // Auto edits nothing, and the graph shows Sing's curves.
            const int shown = pages::OutputTabOf(pages::OutputGroupOfTab(tab)).left;
            EXPECT_EQ(page->Graph().ShownSet(), &Curves(0, shown)) << tab;
        }
    }
    // A set again: everything takes input, the limiter and SYNC in full mode only.
    ShowTab(kTabMain);
    Button(3709)->click();
    EXPECT_EQ(Image().outputMode, kOutputDisco);
    for (int full : {1, 0}) {
        SetFullMode(full);
        Reload();  // a reload in easy mode keeps the advanced controls locked
        for (QWidget* w : LockedControls()) {
            // The widget's number is read back from its object name. toInt gives 0 for a name that
            // is not a number, and such a widget then counts as open in both easy and full mode.
            const int id = w->objectName().toInt();
            const bool fullOnly = id == 3700 || (id >= 3725 && id <= 3728);
            EXPECT_EQ(w->isEnabled(), full == 1 || !fullOnly) << "full " << full << ": " << id;
        }
    }
}

TEST_F(OutputPageTest, EnablesFollowModeLinkAndOutputModeWhicheverRunsFirst) {
    ShowTab(kTabSurround);
    for (int outputMode : {kOutputDisco, kOutputAuto}) {
        Image().outputMode = std::uint8_t(outputMode);
        const bool set = outputMode != kOutputAuto;
        // Three conditions combine here. The mode has to name a set for anything to open, full
        // mode is needed for SYNC and the limiter, and the link closes just the two channel
        // buttons. In Disco, easy mode and linked, for example, 3700, 3701, 3702 and 3726 are off
        // while 3723 and the strips are on.
        ForEachModeAndLink(Image().surroundLink, [&](bool full, bool linked, const std::string& where) {
            const std::string at = where + " mode " + std::to_string(outputMode);
            EXPECT_EQ(Button(3700)->isEnabled(), set && full) << at;
            EXPECT_EQ(Button(3701)->isEnabled(), set && !linked) << at;
            EXPECT_EQ(Button(3702)->isEnabled(), set && !linked) << at;
            EXPECT_EQ(Control<QWidget>(3726)->isEnabled(), set && full) << at;
            EXPECT_EQ(Control<QWidget>(3723)->isEnabled(), set) << at;
            EXPECT_EQ(page->Strips().Strip(0)->isEnabled(), set) << at;
            EXPECT_TRUE(Button(3707)->isEnabled()) << at;
        });
    }
}

TEST_F(OutputPageTest, AModeByteBeyondDecodeShowsAsAutoWithNoButtonPressed) {
    Image().outputMode = 7;
    Reload();
    for (int id = 3707; id <= 3710; ++id) EXPECT_EQ(Button(id)->GetCheck(), 0) << id;
    for (QWidget* w : LockedControls()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The graph takes no drags either: they would edit Sing's records.
    CFilter& band = *Curves(0, kMainL).GetAt(3);
    const QPoint from = Q(band.Marker().Center());
    Drag(page->Graph(), from, from + QPoint(0, -40));
    EXPECT_EQ(Record(0, kMainL).bands[3].gainCode, kGainCodeZeroDb);
    // Any button writes its mode, Auto included.
    Button(3707)->click();
    EXPECT_EQ(Image().outputMode, kOutputAuto);
    EXPECT_EQ(Button(3707)->GetCheck(), 1);
    Image().outputMode = 9;
    Reload();
    Button(3708)->click();
    EXPECT_EQ(Image().outputMode, kOutputSing);
    EXPECT_TRUE(page->Strips().Strip(0)->isEnabled());
}

TEST_F(OutputPageTest, ChoosingTheShownModeAgainChangesNothing) {
    // The selected strip serves as a witness for a reload, because a reload clears the selection.
    // It survives a click on Sing, the current mode, and is gone after a real change to Disco.
    page->Strips().OnBandEdited(4);
    ASSERT_EQ(page->Strips().SelectedStrip(), page->Strips().Strip(4));
    Button(3708)->click();
    EXPECT_EQ(Image().outputMode, kOutputSing);
    EXPECT_EQ(page->Strips().SelectedStrip(), page->Strips().Strip(4)) << "no reload";
    Button(3709)->click();
    EXPECT_EQ(page->Strips().SelectedStrip(), nullptr);
}

TEST_F(OutputPageTest, SyncOffOnSurroundCopiesLeftOverRightInEverySetKeepingTheRightMuteAndDelay) {
    SetFullMode(1);
    ShowTab(kTabSurround);
    // Each set gets its own numbers, so a copy taken from the wrong set would be noticed. Left and
    // right also differ in mute, delay and band gain, which are the fields that tell what was
    // copied from what was kept.
    for (int s = 0; s < 3; ++s) {
        OutputChannel& left = Record(s, kSurroundL);
        OutputChannel& right = Record(s, kSurroundR);
        left.mix[kMixMusic].level = std::uint8_t(40 + s);
        left.bands[5].gainCode = std::uint8_t(150 + s);
        left.limiter.attack = 7;
        left.highPass.slope = 4;
        left.mute = 1;
        left.delay.set(std::uint16_t(100 + s));
        right.mute = 0;
        right.delay.set(std::uint16_t(900 + s));
        right.bands[5].gainCode = 60;
    }
    CommitImage(true);  // the unit knows all of it
    CommitImage(false);
    // Empties the queue of frames left by the preparation, so that the lists compared below hold
    // just what each click on SYNC sends.
    DrainFrames();

    Button(3700)->click();  // on
    EXPECT_EQ(Image().surroundLink, 1);
    EXPECT_EQ(DrainFrames(), (std::vector<std::pair<int, int>>{{kCmdLinkFlags, 5}}));
    Button(3700)->click();  // off
    EXPECT_EQ(Image().surroundLink, 0);
    for (int s = 0; s < 3; ++s) {
        for (const ParamImage* im : {&Image(), &TheModel().sentImage}) {
            // The expected right channel is the whole left record with the right's own mute and
            // delay put back. In set 1 that means music level 41, band gain 151, mute 0 and delay
            // 901. Comparing bytes covers the remaining fields too. The sent image has to receive
            // the same copy, otherwise the copied values would count as unsent changes and go out
            // after the flag.
            OutputChannel expected = im->outputSets[std::size_t(s)].channels[kSurroundL];
            expected.mute = 0;
            expected.delay.set(std::uint16_t(900 + s));
            EXPECT_EQ(
                std::memcmp(&im->outputSets[std::size_t(s)].channels[kSurroundR], &expected, sizeof(OutputChannel)), 0)
                << "set " << s << (im == &Image() ? " image" : " sent");
        }
        EXPECT_EQ(Curves(s, kSurroundR).GetAt(5)->Band()->gainCode, 150 + s) << "re-bound";
    }
    EXPECT_EQ(DrainFrames(), (std::vector<std::pair<int, int>>{{kCmdLinkFlags, 5}})) << "only the flag goes out";
    EXPECT_EQ(Button(3701)->GetCheck(), 1);
    EXPECT_TRUE(Button(3702)->isEnabled());
}

TEST_F(OutputPageTest, SyncOnOrALinkFromTheUnitWhileTheRightChannelIsShownMovesToTheLeft) {
    SetFullMode(1);
    ShowTab(kTabRear);
    Button(3702)->click();
    ASSERT_EQ(page->Graph().ShownSet(), &Curves(0, kRearR));
    // Linking while the right channel is on show has to rewrite the view variable as well as the
    // bindings. The channel buttons are locked from then on, so the user could not move back to
    // the left by hand.
    Button(3700)->click();
    EXPECT_EQ(View().rearEqChannel, kEqOutput + kRearL);
    EXPECT_EQ(page->Graph().ShownSet(), &Curves(0, kRearL));
    EXPECT_EQ(page->Strips().Strip(0)->Section(), Curves(0, kRearL).GetAt(0));
    EXPECT_FALSE(Button(3701)->isEnabled());
    EXPECT_FALSE(Button(3702)->isEnabled());
    EXPECT_EQ(Button(3700)->GetCheck(), 1);

    // The same when the flag arrives with an image.
    ShowTab(kTabMain);
    // The link just made belongs to Rear; Main has a flag of its own, so its right channel can
    // still be chosen. Here the flag is set without a click, and the reload has to make the move
    // to the left.
    Button(3702)->click();
    Image().mainLink = 1;
    Reload();
    EXPECT_EQ(View().mainEqChannel, kEqOutput + kMainL);
    EXPECT_EQ(page->Graph().ShownSet(), &Curves(0, kMainL));
    EXPECT_EQ(page->Strips().Strip(9)->Section(), Curves(0, kMainL).GetAt(9));
    EXPECT_EQ(Button(3700)->GetCheck(), 1);
    EXPECT_FALSE(Button(3702)->isEnabled());
}

// Each pair keeps its shown channel in its own view variable. Main R therefore does not carry over
// to Surround, which opens on its left channel, and it is still chosen on the return to Main.
TEST_F(OutputPageTest, TheTabsKeepTheirOwnChannelAcrossSwitches) {
    Button(3702)->click();  // Main R
    ShowTab(kTabSurround);
    EXPECT_EQ(page->Graph().ShownSet(), &Curves(0, kSurroundL));
    EXPECT_EQ(Button(3701)->GetCheck(), 1);
    ShowTab(kTabMain);
    EXPECT_EQ(page->Graph().ShownSet(), &Curves(0, kMainR));
    EXPECT_EQ(Button(3702)->GetCheck(), 1);
    EXPECT_EQ(page->Strips().Strip(0)->Section(), Curves(0, kMainR).GetAt(0));
}

TEST_F(OutputPageTest, ResetActsOnTheShownChannelOfTheShownSet) {
    ShowTab(kTabRear);
    Button(3709)->click();  // Disco
    Button(3702)->click();
    // All three sets get the same gain, 170, in band 4. After the reset, set 1 (Disco) alone may
    // be back at zero dB, which shows that the reset followed the current mode.
    for (int s = 0; s < 3; ++s) Curves(s, kRearR).GetAt(4)->SetGainCode(170);
    page->Eq().ResetButton().click();
    EXPECT_EQ(Record(1, kRearR).bands[4].gainCode, kGainCodeZeroDb);
    EXPECT_EQ(Record(0, kRearR).bands[4].gainCode, 170);
    EXPECT_EQ(Record(2, kRearR).bands[4].gainCode, 170);
    EXPECT_EQ(page->Strips().Strip(4)->GainEdit()->GetCode(), kGainCodeZeroDb);
}

TEST_F(OutputPageTest, AMarkerDragReachesTheStripsAndTheCrossoverControls) {
    CFilter& lowPass = *Curves(0, kMainL).GetLowPass();
    const QPoint from = Q(lowPass.Marker().Center());
    MoveTo(page->Graph(), from);
    MoveTo(page->Graph(), from);
    ASSERT_EQ(page->Graph().ActiveSection(), &lowPass);
    // A drag to the left lowers the cut-off, so the code ends below the maximum. The exact result
    // depends on the pixel scale; what has to hold is that the record, the edit and the slider
    // agree on one code.
    Drag(page->Graph(), from, from + QPoint(-200, 0));
    Settle();
    const int dragged = Record(0, kMainL).lowPass.freqCode.get();
    EXPECT_LT(dragged, kFreqCodeMax);
    EXPECT_EQ(Control<CNumEdit>(1290)->GetCode(), dragged);
    EXPECT_EQ(Control<CBitmapSlider>(3732)->GetPos(), dragged);

    CFilter& band = *Curves(0, kMainL).GetAt(9);
    band.SetKind(FilterKind::Peaking);
    const QPoint at = Q(band.Marker().Center());
    MoveTo(page->Graph(), at);  // leaves the low-pass marker; the drag's move finds the band
    Drag(page->Graph(), at, at + QPoint(0, 30));
    Settle();
    EXPECT_EQ(page->Strips().SelectedStrip(), page->Strips().Strip(9));
    EXPECT_EQ(page->Strips().Strip(9)->GainEdit()->GetCode(), Record(0, kMainL).bands[9].gainCode);
}

TEST_F(OutputPageTest, NoTwoControlsOverlapAndAllLieInsideThePage) {
    for (int tab = kTabMain; tab <= kTabSurround; ++tab) {
        ShowTab(tab);
        std::vector<QWidget*> shown;
        // Direct children alone are taken because geometry() is relative to the parent: these
        // rectangles share the page's coordinates and can be compared with one another, while
        // parts inside a strip could not. Each tab is laid out anew, as the set of visible
        // controls changes.
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) shown.push_back(w);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(page->rect().contains(shown[i]->geometry()))
                << tab << ": " << shown[i]->objectName().toStdString();
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                // A value label may run under its neighbour's empty margin;
                // buttons, sliders, lists and edits never share pixels.
                const bool labels = qobject_cast<CEdit_Static*>(shown[i]) || qobject_cast<CEdit_Static*>(shown[j]) ||
                                    qobject_cast<controls::CFontStatic*>(shown[i]) ||
                                    qobject_cast<controls::CFontStatic*>(shown[j]) || qobject_cast<QLabel*>(shown[i]) ||
                                    qobject_cast<QLabel*>(shown[j]);
                if (labels) continue;
                // Neighbours may touch: QRect::intersects asks for a shared pixel, so two controls
                // with a common border line up without failing.
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << tab << ": " << shown[i]->objectName().toStdString() << " and "
                    << shown[j]->objectName().toStdString();
            }
        }
    }
}

TEST_F(OutputPageTest, TabTextsInBothLanguagesAndSingleTabsKeepThePairTexts) {
    struct Case {
        bool chinese;
        int tab;
        const char *left, *right, *leftMute, *rightMute, *limiter, *leftDelay, *rightDelay;
    } cases[] = {
        {false, kTabMain, "Main L", "Main R", "L Mute", "R Mute", "Main Limit", "Left Delay", "Right Delay"},
        {false, kTabRear, "Rear L", "Rear R", "L Mute", "R Mute", "Rear Limit", "Left Delay", "Right Delay"},
        {false, kTabSurround, "Surround L", "Surround R", "L Mute", "R Mute", "Surround Limit", "Left Delay",
         "Right Delay"},
        // Single tabs: the hidden pair controls keep the Surround texts.
        {false, kTabCenter, "Surround L", "Surround R", "Mute", "R Mute", "Center Limit", "Center Delay",
         "Right Delay"},
        {false, kTabSub, "Surround L", "Surround R", "Mute", "R Mute", "SUB Limit", "SUB Delay", "Right Delay"},
        {true, kTabMain, "主左", "主右", "左静音", "右静音", "主输出压限", "左声道延时", "右声道延时"},
        {true, kTabRear, "后左", "后右", "左静音", "右静音", "后置输出压限", "左声道延时", "右声道延时"},
        {true, kTabSurround, "环绕左", "环绕右", "左静音", "右静音", "环绕输出压限", "左声道延时", "右声道延时"},
        {true, kTabCenter, "环绕左", "环绕右", "静音", "右静音", "中置压限", "中置延时", "右声道延时"},
        {true, kTabSub, "环绕左", "环绕右", "静音", "右静音", "超低压限", "超低延时", "右声道延时"},
    };
    for (const Case& c : cases) {
        // The language is set before the tab is shown, and UpdateTexts runs after it, since the
        // captions depend on both. The Chinese texts are UTF-8 in the table and are decoded before
        // the comparison.
        TheModel().uiChinese = c.chinese;
        ShowTab(c.tab);
        page->UpdateTexts();
        const auto is = [](const QString& shown, const char* text) { return shown == QString::fromUtf8(text); };
        EXPECT_TRUE(is(Button(3701)->text(), c.left)) << c.tab << " " << c.chinese;
        EXPECT_TRUE(is(Button(3702)->text(), c.right)) << c.tab << " " << c.chinese;
        EXPECT_TRUE(is(Button(3705)->text(), c.leftMute)) << c.tab << " " << c.chinese;
        EXPECT_TRUE(is(Button(3706)->text(), c.rightMute)) << c.tab << " " << c.chinese;
        EXPECT_TRUE(is(CaptionText(1267), c.limiter)) << c.tab << " " << c.chinese;
        EXPECT_TRUE(is(CaptionText(1280), c.leftDelay)) << c.tab << " " << c.chinese;
        EXPECT_TRUE(is(CaptionText(1283), c.rightDelay)) << c.tab << " " << c.chinese;
    }
    struct Common {
        int id;
        const char *chinese, *english;
    } common[] = {
        {3700, "同步", "SYNC"},  {3703, "EQ重置", "EQ Reset"}, {3707, "自动", "Auto"},       {3708, "唱歌", "Sing"},
        {3709, "热舞", "Disco"}, {3710, "解码", "Decode"},     {3704, "EQ Pass", "EQ Pass"},
    };
    // These texts do not depend on the tab, so switching the language and calling UpdateTexts is
    // enough, with no tab change or reload between the two passes.
    for (bool chinese : {false, true}) {
        TheModel().uiChinese = chinese;
        page->UpdateTexts();
        for (const Common& c : common)
            EXPECT_EQ(Button(c.id)->text(), QString::fromUtf8(chinese ? c.chinese : c.english)) << c.id;
        EXPECT_EQ(CaptionText(1258), QString::fromUtf8(chinese ? "回声A电平" : "EchoA Level"));
        EXPECT_EQ(CaptionText(1271), QString::fromUtf8(chinese ? "压限启动时间" : "Attack Time"));
        EXPECT_EQ(CaptionText(1410), QString::fromUtf8(chinese ? "低通" : "LPF"));
        EXPECT_EQ(Control<QLabel>(1407)->text(), QString::fromUtf8(chinese ? "增益(dB)" : "Gain(dB)"));
    }
}

}  // namespace
}  // namespace t6::test
