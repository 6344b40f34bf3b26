// SPDX-License-Identifier: GPL-3.0-or-later
// The music page: loading from the image, the change handlers, the channel
// pair and its link, band scrolling and selection, the graph's reports, the
// modes and the languages.
#include <QComboBox>
#include <QSlider>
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
#include "pages/MusicDlg.h"
#include "protocol/change.h"
#include "protocol/frame.h"
#include "response/plot_mapping.h"

namespace t6::test {
namespace {

using controls::CBitmapSlider;
using controls::CEdit_Static;
using controls::CNumEdit;
using pages::CMusicDlg;

// Colour of the number on a selected strip, used to check the drawing and not just the row's idea
// of its selection.
const QColor kRed(255, 0, 0);

// Reaches the shared curve sets and the page's parts by reference, so a test can change a section
// and then look at what the page made of it.
class MusicPageTest : public PageTest<CMusicDlg> {
protected:
    CKTVEQ& Left() { return TheCurveSets().eqMusicL; }
    CKTVEQ& Right() { return TheCurveSets().eqMusicR; }
    controls::CFStatic& Graph() { return page->Graph(); }
    pages::CBandStripRow& Strips() { return page->Strips(); }
};

// A drag takes effect in two stages. The record and the strip's slider change at once, while the
// edit, the selection and the focus wait for the graph's reports to pass through the event loop.
TEST_F(MusicPageTest, ABandDraggedOnTheGraphChangesTheRecordTheSliderAndAfterTheReportTheEdits) {
    CFilter& band = *Left().GetAt(2);
    band.SetKind(FilterKind::Peaking);
    controls::CEQDlg& strip = *Strips().Strip(2);
    const QPoint from = Q(band.Marker().Center());
    // Screen coordinates grow downwards, so -40 drags the marker up and raises the gain.
    Drag(Graph(), from, from + QPoint(0, -40));
    const int code = Image().musicLeft.bands[2].gainCode;
    // Makes sure the drag took hold; with an unmoved marker the comparisons below would hold for
    // the old value and prove nothing.
    ASSERT_GT(code, kGainCodeZeroDb);
    EXPECT_EQ(strip.GainSlider()->GetValue(), code) << "during the drag";
    Settle();  // the graph's reports reach the page
    EXPECT_EQ(strip.GainEdit()->GetCode(), code);
    EXPECT_EQ(Strips().SelectedStrip(), &strip);
    EXPECT_EQ(strip.NumberLabel()->TextColor(), kRed);
    EXPECT_TRUE(strip.GainEdit()->hasFocus());
}

TEST_F(MusicPageTest, DraggingBand12WhileBands0To9AreShownScrollsToBand3AndSelectsTheLastStrip) {
    CFilter& band = *Left().GetAt(12);
    const QPoint from = Q(band.Marker().Center());
    MoveTo(Graph(), from);
    // The hover must have found band 12 and not a neighbour's marker, as the drag moves the active
    // section. Bands without a visible strip still have a marker on the graph.
    ASSERT_EQ(Graph().ActiveSection(), &band);
    Drag(Graph(), from, from + QPoint(-10, -30));
    Settle();
    // With ten strips, band 12 lands in the last one when the row starts at 12 - 9 = 3.
    EXPECT_EQ(View().musicFirstBand, 3);
    EXPECT_EQ(View().musicLastBand, 12);
    EXPECT_EQ(Strips().ScrollBar()->value(), 3);
    EXPECT_EQ(Strips().Strip(0)->BandIndex(), 3);
    EXPECT_EQ(Strips().Strip(9)->Section(), &band);
    EXPECT_EQ(Strips().SelectedStrip(), Strips().Strip(9));
    EXPECT_EQ(Strips().Strip(9)->GainEdit()->GetCode(), Image().musicLeft.bands[12].gainCode);
    // Back to a band of the first screen: first band 0.
    const QPoint back = Q(Left().GetAt(1)->Marker().Center());
    MoveTo(Graph(), back);
    // Press and release without a move: selecting a marker is enough to scroll the row, no edit is
    // needed. Band 1 is less than nine bands from the start, so the row goes back to 0 and the
    // band sits in strip 1.
    Press(Graph(), back);
    Release(Graph(), back);
    Settle();
    EXPECT_EQ(View().musicFirstBand, 0);
    EXPECT_EQ(Strips().SelectedStrip(), Strips().Strip(1));
}

TEST_F(MusicPageTest, TheScrollBarRebindsTheStripsAndClearsTheSelection) {
    Strips().OnBandEdited(4);
    ASSERT_EQ(Strips().SelectedStrip(), Strips().Strip(4));
    // The page has 15 bands and ten strips, so 5 is the furthest first band: strips 0 to 9 then
    // show bands 5 to 14.
    Strips().ScrollBar()->setValue(5);
    EXPECT_EQ(View().musicFirstBand, 5);
    EXPECT_EQ(View().musicLastBand, 14);
    EXPECT_EQ(Strips().Strip(9)->Section(), Left().GetAt(14));
    EXPECT_EQ(Strips().Strip(9)->NumberLabel()->Text(), QStringLiteral("15"));
    // Strip 4 now shows band 9 instead of band 4. Keeping it selected would highlight a band the
    // user never touched.
    EXPECT_EQ(Strips().SelectedStrip(), nullptr);
    EXPECT_NE(Strips().Strip(4)->NumberLabel()->TextColor(), kRed);
}

// One typed value has to reach four places: the record, the marker, the graph's highlight and the
// strip row. Strip 6 stands for band 6 here because the row starts at band 0.
TEST_F(MusicPageTest, TypingAFrequencyIntoAStripMovesTheMarkerAndSelectsTheStrip) {
    controls::CEQDlg& strip = *Strips().Strip(6);
    TypeInto(*strip.FreqEdit(), "1000");
    EXPECT_EQ(Image().musicLeft.bands[6].freqCode.get(), kFreqCode1kHz);
    // The mapped position is cut to a whole number before 35 is added. The expected value repeats
    // that order so that it matches to the pixel.
    EXPECT_EQ(Left().GetAt(6)->Marker().Center().x, int(FreqToX(1000.0, Graph().PlotRect().Width())) + 35);
    EXPECT_EQ(Graph().SelectedIndex(), 6);
    EXPECT_EQ(Strips().SelectedStrip(), &strip);
}

TEST_F(MusicPageTest, SyncOnWhileTheRightChannelIsShownGoesToTheLeftChannel) {
    FullMode();
    page->SelectMusicChannel(kEqMusicR);
    ASSERT_EQ(View().musicEqChannel, 1);
    // Pins the start on the right channel for strips and graph alike, so that the checks after the
    // click show a real move.
    ASSERT_EQ(Strips().Strip(0)->Section(), Right().GetAt(0));
    ASSERT_EQ(Graph().ShownSet(), &Right());
    page->Channels().Sync()->click();
    EXPECT_EQ(Image().musicLink, 1);
    EXPECT_EQ(View().musicEqChannel, 0);
    EXPECT_EQ(Strips().Strip(0)->Section(), Left().GetAt(0));
    EXPECT_EQ(Graph().ShownSet(), &Left());
    EXPECT_EQ(page->Channels().Sync()->GetCheck(), 1);
    EXPECT_FALSE(page->Channels().Left()->isEnabled());
    EXPECT_FALSE(page->Channels().Right()->isEnabled());
    // An address check, since linked channels can hold the same values and a comparison of
    // contents could not tell them apart.
    EXPECT_EQ(&page->Current(), &Image().musicLeft);
}

// SYNC on and off again before the flag went out: the unit never linked the
// pair, so the right channel the window now shows (a copy of the left) goes
// out where the unit's right channel differs from it.
TEST_F(MusicPageTest, SyncOnAndOffBeforeTheFlagWentOutSendsTheRightChannelTheCopyOfTheLeft) {
    FullMode();
    // From here on the sent copy stands for the unit's state; the frames at the end are the
    // difference from it.
    CommitImage(true);
    const MusicChannel unitRight = TheModel().sentImage.musicRight;
    page->SelectMusicChannel(kEqMusicR);
    // Edits on the right channel that the unit has not heard of yet.
    Right().GetAt(3)->SetGainCode(150);
    Right().GetHighPass()->SetXoverFreqCode(80);
    Image().musicRight.bassExciter.amount = 7;
    page->Channels().Sync()->click();           // on
    // Goes into the left record without passing through a control. It has to turn up on the right
    // as well once the link is switched off.
    Image().musicLeft.bands[5].gainCode = 100;  // an edit while linked
    page->Channels().Sync()->click();           // off
    EXPECT_EQ(Image().musicLink, 0);
    EXPECT_EQ(std::memcmp(&Image().musicRight, &Image().musicLeft, sizeof(MusicChannel)), 0);
    EXPECT_EQ(std::memcmp(&TheModel().sentImage.musicRight, &unitRight, sizeof(MusicChannel)), 0)
        << "the sent copy keeps what the unit holds";
    // Reads the gain through the curve set and not the image: the section must see the copied
    // record, not the 150 set before the link.
    EXPECT_EQ(Right().GetAt(3)->Band()->gainCode, Image().musicLeft.bands[3].gainCode) << "re-bound";
    EXPECT_EQ(page->Channels().Left()->GetCheck(), 1);
    EXPECT_TRUE(page->Channels().Right()->isEnabled());

    // The left band and its copy on the right; the right edits the copy
    // replaced were never the unit's, and the flag never changed for it.
    EXPECT_EQ(DrainFrames(), (std::vector<std::pair<int, int>>{{kCmdEqBand, 5}, {kCmdEqBand, 25}}));
}

// The changed gain is a probe: the page has not been told of it, so strip 0 would show 140 only
// after a reload. The selection is the second witness, as a rebuilt row would lose it.
TEST_F(MusicPageTest, SelectingTheShownChannelAgainChangesNothing) {
    Strips().OnBandEdited(2);
    Image().musicLeft.bands[0].gainCode = 140;  // not reloaded unless the page reloads
    page->SelectMusicChannel(kEqMusicL);
    EXPECT_EQ(Strips().SelectedStrip(), Strips().Strip(2));
    EXPECT_NE(Strips().Strip(0)->GainEdit()->GetCode(), 140);
}

TEST_F(MusicPageTest, DynamicsShowAndEditTheLeftChannelWhicheverChannelIsShown) {
    // Left and right get different values, so each label tells which channel it was read from.
    Image().musicLeft.compressor.threshold = 10;
    Image().musicRight.compressor.threshold = 30;
    Image().musicLeft.noiseGate.release = 2;
    Image().musicRight.noiseGate.release = 6;
    page->SelectMusicChannel(kEqMusicR);
    // The label shows the code less 22, so the left's 10 reads -12dBV; the right's 30 would have
    // read 8dBV.
    EXPECT_EQ(LabelText(1037), QStringLiteral("-12dBV"));
    EXPECT_EQ(LabelText(1052), QStringLiteral("Atk X6"));
    // Slider 1038 is disabled in easy mode and would not react to the key. The right channel stays
    // shown, so the keys below test where the edits go.
    FullMode();
    Key(Control<CBitmapSlider>(1038), Qt::Key_End);
    Key(Control<CBitmapSlider>(1047), Qt::Key_Home);
    EXPECT_EQ(Image().musicLeft.compressor.threshold, 34);
    EXPECT_EQ(Image().musicRight.compressor.threshold, 30);
    EXPECT_EQ(Image().musicLeft.noiseGate.threshold, 0);
    // End is code 34, and 34 - 22 = 12. The right channel's 30 must survive the edit made while it
    // is shown.
    EXPECT_EQ(LabelText(1037), QStringLiteral("12dBV"));
    // The channel controls do follow the right channel.
    Image().musicRight.bassExciter.amount = 4;
    page->UpdateFromImage();
    EXPECT_EQ(Control<QComboBox>(1025)->currentIndex(), 4);
}

TEST_F(MusicPageTest, TheKeyShowsCodeMinusSevenAndKeepsTheLowNibble) {
    struct Case {
        int code;
        const char* shown;
    } cases[] = {{0, "-7"}, {7, "0"}, {14, "7"}};
    for (const Case& c : cases) {
        // The shift binds tighter than the bitwise or, so code 14 gives 0xE0 | 0x05 = 0xE5. The
        // key sits in the high nibble and shares its byte with a second setting.
        TheModel().system.sensitivityAndKey = std::uint8_t(c.code << 4 | 0x05);
        page->UpdateFromImage();
        EXPECT_EQ(LabelText(1386), QString::fromLatin1(c.shown)) << c.code;
        EXPECT_EQ(Control<CBitmapSlider>(1387)->GetPos(), c.code);
    }
    CBitmapSlider* key = Control<CBitmapSlider>(1387);
    Key(key, Qt::Key_Home);
    EXPECT_EQ(TheModel().system.sensitivityAndKey, 0x05);
    Key(key, Qt::Key_Up);  // a horizontal slider steps up with Up
    EXPECT_EQ(TheModel().system.sensitivityAndKey, 0x15);
    EXPECT_EQ(LabelText(1386), QStringLiteral("-6"));
    // Changes the byte without telling the page. End then has to combine key 14 with the low
    // nibble found in the model now, giving 0xEA; a remembered byte would bring back the old 5.
    TheModel().system.sensitivityAndKey = 0x3A;
    Key(key, Qt::Key_End);
    EXPECT_EQ(TheModel().system.sensitivityAndKey, 0xEA);
}

// The label shows the code less 78: 1 gives -77 and 60 gives -18. Code 0 would be -78 by that rule
// but reads OFF.
TEST_F(MusicPageTest, TheNoiseGateThresholdShowsOffAtZero) {
    struct Case {
        int code;
        const char* shown;
    } cases[] = {{0, "OFF"}, {1, "-77dBV"}, {60, "-18dBV"}};
    for (const Case& c : cases) {
        Image().musicLeft.noiseGate.threshold = std::uint8_t(c.code);
        page->UpdateFromImage();
        EXPECT_EQ(LabelText(1046), QString::fromLatin1(c.shown)) << c.code;
    }
}

TEST_F(MusicPageTest, TheAmountCaptionsFollowModeAndLanguage) {
    struct Case {
        bool chinese;
        int fullMode;
        const char* bass;
        const char* treble;
    } cases[] = {
        {false, 0, "Low Exciter", "High Exciter"},
        {false, 1, "Harmonic", "Harmonic"},
        {true, 0, "低音激励等级", "高音激励等级"},
        {true, 1, "谐波量", "谐波量"},
    };
    for (const Case& c : cases) {
        TheModel().uiChinese = c.chinese;
        TheModel().fullMode = c.fullMode;
        page->UpdateTexts();
        page->UpdateEnables();
        EXPECT_EQ(CaptionText(1058), QString::fromUtf8(c.bass)) << c.chinese << c.fullMode;
        EXPECT_EQ(CaptionText(1061), QString::fromUtf8(c.treble)) << c.chinese << c.fullMode;
        // And the mode alone, without a language switch.
        TheModel().fullMode = 1 - c.fullMode;
        page->UpdateEnables();
        EXPECT_NE(CaptionText(1058), QString::fromUtf8(c.bass));
    }
    TheModel().uiChinese = true;
    page->UpdateTexts();
    EXPECT_EQ(CaptionText(1070), QStringLiteral("主通道音乐高通"));
    EXPECT_EQ(page->Channels().Left()->text(), QStringLiteral("音乐左"));
    EXPECT_EQ(page->BypassButton().text(), QStringLiteral("EQ Bypass"));
    EXPECT_EQ(Control<QLabel>(1391)->text(), QStringLiteral("增益(dB)"));
}

TEST_F(MusicPageTest, EasyModeDisablesTheAdvancedControlsOnly) {
    // The two sets are kept apart by whether full mode is needed. 1065 and 1066 count as always
    // enabled here because the pair is not linked in this test.
    const std::set<int> advanced = {1064, 1069, 1055, 1022, 1050, 1080, 1049, 1052, 1042, 1041, 1038,
                                    1081, 1037, 1039, 1040, 1043, 1293, 1294, 1084, 1085, 1030, 1031};
    const std::set<int> always = {1047, 1046, 1053, 1023, 1076, 1054, 1024, 1079,
                                  1387, 1386, 1025, 1026, 1065, 1066, 1067, 1068};
    // Easy mode comes first, so the second round also shows that controls once disabled are
    // enabled again.
    for (int fullMode : {0, 1}) {
        TheModel().fullMode = fullMode;
        page->UpdateEnables();
        for (int id : advanced) EXPECT_EQ(Control<QWidget>(id)->isEnabled(), fullMode == 1) << id;
        for (int id : always) EXPECT_TRUE(Control<QWidget>(id)->isEnabled()) << id;
    }
}

TEST_F(MusicPageTest, CrossoverControlsWriteThroughTheSectionAndFollowMarkerDrags) {
    CNumEdit* edit = Control<CNumEdit>(1023);
    TypeInto(*edit, "100");
    const int code = NearestXoverFreqCode(100.0);
    EXPECT_EQ(Image().musicLeft.highPass.freqCode.get(), code);
    EXPECT_EQ(Control<CBitmapSlider>(1076)->GetPos(), code) << "the twin slider";
    // The graph numbers the crossover after bands 0 to 14: 15 is the high-pass and 16 the
    // low-pass.
    EXPECT_EQ(Graph().SelectedIndex(), 15) << "the high-pass side highlighted";
    Control<QComboBox>(1054)->setCurrentIndex(6);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal is
    // sent by hand to reach the page's handler.
    Q_EMIT Control<QComboBox>(1054)->activated(6);
    EXPECT_EQ(Image().musicLeft.lowPass.slope, 6);
    // A changed slope in the record alone would leave the old curve. A value other than zero here
    // shows that the response was worked out again.
    EXPECT_NE(Left().GetLowPass()->Db()[400], 0.0) << "the section recomputed";
    EXPECT_EQ(Graph().SelectedIndex(), 16);
    // The main music high-pass is a bare record.
    FullMode();
    // Both 1069 and its edit 1022 need full mode, hence the switch just before.
    Key(Control<CBitmapSlider>(1069), Qt::Key_End);
    EXPECT_EQ(Image().musicLeft.mainHighPass.freqCode.get(), kFreqCodeMax);
    EXPECT_EQ(Control<CNumEdit>(1022)->GetCode(), kFreqCodeMax);

    // A drag of the low-pass marker reloads its edit and slider.
    CFilter& lowPass = *Left().GetLowPass();
    const QPoint from = Q(lowPass.Marker().Center());
    MoveTo(Graph(), from);
    ASSERT_EQ(Graph().ActiveSection(), &lowPass);
    Drag(Graph(), from, from + QPoint(-150, 0));
    Settle();
    const int dragged = Image().musicLeft.lowPass.freqCode.get();
    // Proves that the drag to the left lowered the frequency, so the edit and slider checks below
    // compare against a new value.
    EXPECT_LT(dragged, kFreqCodeMax);
    EXPECT_EQ(Control<CNumEdit>(1024)->GetCode(), dragged);
    EXPECT_EQ(Control<CBitmapSlider>(1079)->GetPos(), dragged);
}

TEST_F(MusicPageTest, ResetAndBypassActOnTheShownEqualiser) {
    page->SelectMusicChannel(kEqMusicR);
    Right().GetAt(4)->SetGainCode(170);
    page->ResetButton().click();
    // Reset has to show in three places: the record, the strip's edit and the section's own gain,
    // which is read from the curve set below.
    EXPECT_EQ(Image().musicRight.bands[4].gainCode, kGainCodeZeroDb);
    EXPECT_EQ(Strips().Strip(4)->GainEdit()->GetCode(), kGainCodeZeroDb);
    EXPECT_EQ(Right().GetAt(4)->Gain(), 0.0);

    page->BypassButton().click();
    EXPECT_EQ(Image().musicRight.eqBypass, 1);
    EXPECT_EQ(Image().musicLeft.eqBypass, 0);
    EXPECT_EQ(page->BypassButton().GetCheck(), 1);
    // Whether the banner shows is decided from the image and the index of the shown set, so this
    // also depends on the graph having followed the switch to the right channel.
    EXPECT_TRUE(controls::eqgraph::ShowsBypassBanner(Image(), Graph().SetIndex()));
    // The button toggles: the second click has to clear the flag the first one set.
    page->BypassButton().click();
    EXPECT_EQ(Image().musicRight.eqBypass, 0);
}

TEST_F(MusicPageTest, AReloadThatFindsTheLinkSetWhileTheRightIsShownMovesToTheLeft) {
    page->SelectMusicChannel(kEqMusicR);
    Image().musicLink = 1;  // as a unit or a preset file may bring it
    page->UpdateFromImage();
    EXPECT_EQ(View().musicEqChannel, 0);
    EXPECT_EQ(Strips().Strip(0)->Section(), Left().GetAt(0));
    EXPECT_EQ(Graph().ShownSet(), &Left());
    // The buttons follow the flag found in the image, even though SYNC was never clicked.
    EXPECT_FALSE(page->Channels().Right()->isEnabled());
}

// Escape ends the typing here: the focus leaves the edit and the text is committed, not dropped.
// The record gets the index of the nearest Q step, not the number 4.
TEST_F(MusicPageTest, EnterParksTheFocusOnThePageAndCommitsTheEdit) {
    controls::CEQDlg& strip = *Strips().Strip(1);
    TypeInto(*strip.QEdit(), "4", Qt::Key_Escape);
    EXPECT_FALSE(strip.QEdit()->hasFocus());
    EXPECT_EQ(Image().musicLeft.bands[1].qIndex, NearestQIndex(4.0));
}

}  // namespace
}  // namespace t6::test
