// SPDX-License-Identifier: GPL-3.0-or-later
// The microphone page: every control edits the shown channel, the channel
// pair and its link, band scrolling over 20 bands, the graph's reports, the
// level's scale and the enable rules of the two modes.
#include <QLabel>

#include <cstring>
#include <functional>
#include <set>

#include "controls/NumEdit.h"
#include "pages/page_test_support.h"
#include "model/codes.h"
#include "pages/Mic_Dlg.h"

namespace t6::test {
namespace {

using controls::CBitmapSlider;
using controls::CNumEdit;
using pages::CMic_Dlg;

// Number colour of a selected strip. Tests compare a strip's label with it to see that a selection
// has reached the drawing as well as the row's own pointer.
const QColor kRed(255, 0, 0);

// Bands of the change detector's list B and the other numbers a
// microphone channel travels under, for microphone 2.
constexpr int kMic2FirstBand = 65, kMic2LastBand = 89;
constexpr int kMic2Crossover = 3, kMic2Compressor = 1, kMic2Gate = 1, kMic2Level = 2, kMic2Feedback = 1;
constexpr int kMic2Bypass = 6, kMic2ExtraBypass = 7, kMic2TrebleExciter = 3, kMic2BassExciter = 7;

// Adds shortcuts to the shared curve sets and to the page's graph and strips. The accessors return
// references, so a change made through them acts on the same objects the page shows and needs no
// copying back.
class MicPageTest : public PageTest<CMic_Dlg> {
protected:
    CKTVEQ& Left() { return TheCurveSets().eqMicL; }
    CKTVEQ& Right() { return TheCurveSets().eqMicR; }
    controls::CFStatic& Graph() { return page->Graph(); }
    pages::CBandStripRow& Strips() { return page->Strips(); }
};

// One user action on one control of the page, after an optional set-up.
struct ControlAction {
    // Becomes the last part of the generated test name, so it has to be unique in the table and
    // made of letters, digits and underscores.
    const char* name;
    // Takes the fixture as well as the page because Slide asks for both; the rows built on Next
    // and Type ignore the first argument.
    std::function<void(MicPageTest&, CMic_Dlg&)> act;
    // Runs once mic 2 is shown but before the two records are copied, so what it writes does not
    // count as the control's work. Left empty, it is skipped.
    std::function<void()> prepare = {};
};
// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// failure messages; without it the struct would be dumped as raw bytes.
void PrintTo(const ControlAction& action, std::ostream* os) { *os << action.name; }

// A slider to its far end, or to the near end when it is there already.
void Slide(MicPageTest&, CMic_Dlg& page, int id) {
    // Controls carry their decimal id as object name. Searching direct children keeps a widget
    // deeper in the page, such as one inside a strip, from answering to the same name.
    auto* slider = page.findChild<CBitmapSlider*>(QString::number(id), Qt::FindDirectChildrenOnly);
    // A failed assertion in a helper leaves the helper and not the test. The caller carries on and
    // then also fails its "mic 2 edited" check, since nothing was moved.
    ASSERT_NE(slider, nullptr) << id;
    const int before = slider->GetPos();
    Key(slider, Qt::Key_End);
    // A slider already at its end ignores End, and the test would see no edit. Going to the other
    // end instead guarantees a change wherever the value starts.
    if (slider->GetPos() == before) Key(slider, Qt::Key_Home);
}
void Next(CMic_Dlg& page, int id) {
    auto* list = page.findChild<QComboBox*>(QString::number(id), Qt::FindDirectChildrenOnly);
    ASSERT_NE(list, nullptr) << id;
    // Wraps around, so the last entry of four (3) goes to 0 and the choice differs from the old
    // one whenever the list has two entries or more. An empty list would mean a remainder by zero.
    Choose(list, (list->currentIndex() + 1) % list->count());
}
// The text has to stand for a value other than the one the control holds, or the record stays as
// it was and the caller's comparison finds no edit.
void Type(CMic_Dlg& page, int id, const char* text) {
    auto* edit = page.findChild<CNumEdit*>(QString::number(id), Qt::FindDirectChildrenOnly);
    ASSERT_NE(edit, nullptr) << id;
    TypeInto(*edit, text);
}

class MicChannelControlTest : public MicPageTest, public testing::WithParamInterface<ControlAction> {};

// Runs once per table row. Comparing whole records catches a stray write to a field nobody thought
// of, which a check of the one expected field would miss.
TEST_P(MicChannelControlTest, WithMic2ShownWritesMic2AndLeavesMic1ByteForByte) {
    // Several controls of the table, such as 3005 or 1022, are disabled in easy mode and would
    // ignore the key or the text.
    FullMode();
    page->SelectMicChannel(kEqMicR);
    // Checks by address that the page edits mic 2. If it still pointed at mic 1, the failures
    // below would blame the single control instead of the channel switch.
    ASSERT_EQ(&page->Current(), &Image().micRight);
    if (GetParam().prepare) GetParam().prepare();
    // Copies by value, taken after the set-up and just before the action, so that any difference
    // found later comes from the action alone.
    const MicChannel left = Image().micLeft;
    const MicChannel right = Image().micRight;
    GetParam().act(*this, *page);
    EXPECT_EQ(std::memcmp(&left, &Image().micLeft, sizeof(MicChannel)), 0) << "mic 1 untouched";
    EXPECT_NE(std::memcmp(&right, &Image().micRight, sizeof(MicChannel)), 0) << "mic 2 edited";
}

// A value with both a slider and an edit, such as 3001 and 3031, gets a row for each, since either
// way of entering it must reach the shown channel. A new control that edits the channel needs a
// row here.
INSTANTIATE_TEST_SUITE_P(
    EveryControl, MicChannelControlTest,
    testing::Values(ControlAction{"level", [](auto& t, auto& p) { Slide(t, p, 3003); }},
                    ControlAction{"feedback", [](auto&, auto& p) { Next(p, 1053); }},
                    ControlAction{"high_pass_slider", [](auto& t, auto& p) { Slide(t, p, 3001); }},
                    ControlAction{"high_pass_edit", [](auto&, auto& p) { Type(p, 3031, "150"); }},
                    ControlAction{"high_pass_slope", [](auto&, auto& p) { Next(p, 3025); }},
                    ControlAction{"low_pass_slider", [](auto& t, auto& p) { Slide(t, p, 3002); }},
                    ControlAction{"low_pass_edit", [](auto&, auto& p) { Type(p, 3030, "9000"); }},
                    ControlAction{"low_pass_slope", [](auto&, auto& p) { Next(p, 3024); }},
                    ControlAction{"gate_threshold", [](auto& t, auto& p) { Slide(t, p, 3004); }},
                    ControlAction{"gate_attack", [](auto& t, auto& p) { Slide(t, p, 3005); }},
                    ControlAction{"gate_release", [](auto& t, auto& p) { Slide(t, p, 3006); }},
                    ControlAction{"limit_threshold", [](auto& t, auto& p) { Slide(t, p, 3007); }},
                    ControlAction{"limit_attack", [](auto& t, auto& p) { Slide(t, p, 3008); }},
                    ControlAction{"limit_release", [](auto& t, auto& p) { Slide(t, p, 3009); }},
                    ControlAction{"limit_ratio", [](auto& t, auto& p) { Slide(t, p, 3010); }},
                    ControlAction{"treble_frequency_slider", [](auto& t, auto& p) { Slide(t, p, 3011); }},
                    ControlAction{"bass_frequency_slider", [](auto& t, auto& p) { Slide(t, p, 3012); }},
                    ControlAction{"bass_frequency_edit", [](auto&, auto& p) { Type(p, 1022, "80"); }},
                    ControlAction{"treble_frequency_edit", [](auto&, auto& p) { Type(p, 1023, "8000"); }},
                    ControlAction{"bass_amount", [](auto&, auto& p) { Next(p, 3023); }},
                    ControlAction{"bass_timbre", [](auto&, auto& p) { Next(p, 3020); }},
                    ControlAction{"treble_amount", [](auto&, auto& p) { Next(p, 3022); }},
                    ControlAction{"treble_timbre", [](auto&, auto& p) { Next(p, 3021); }},
                    ControlAction{"bypass", [](auto&, auto& p) { p.Eq().BypassButton().click(); }},
                    ControlAction{"strip_gain",
                                  [](auto&, auto& p) { TypeInto(*p.Strips().Strip(3)->GainEdit(), "6"); }},
                    ControlAction{"strip_type", [](auto&, auto& p) { Choose(p.Strips().Strip(5)->TypeList(), 2); }},
                    ControlAction{"reset", [](auto&, auto& p) { p.Eq().ResetButton().click(); },
                                  [] {
                                      // Gives reset something to undo; on an equaliser already at
                                      // its defaults the record could come out unchanged and the
                                      // row would fail.
                                      TheCurveSets().eqMicR.GetAt(11)->SetGainCode(150);
                                      // Mic 1 gets the same raised band, so a reset that also hit
                                      // the hidden channel would show up as a changed record.
                                      TheCurveSets().eqMicL.GetAt(11)->SetGainCode(150);
                                  }}),
    [](const testing::TestParamInfo<ControlAction>& info) { return std::string(info.param.name); });

TEST_F(MicPageTest, SyncOnWhileMic2IsShownGoesToMic1) {
    FullMode();
    page->SelectMicChannel(kEqMicR);
    // This and the next assertion pin the start on mic 2. Without them the later checks for mic 1
    // could pass even if the page had never left it.
    ASSERT_EQ(Strips().Strip(0)->Section(), Right().GetAt(0));
    ASSERT_EQ(Graph().ShownSet(), &Right());
    page->Channels().Sync()->click();
    EXPECT_EQ(Image().micLink, 1);
    EXPECT_EQ(View().micEqChannel, kEqMicL);
    EXPECT_EQ(Strips().Strip(0)->Section(), Left().GetAt(0));
    EXPECT_EQ(Graph().ShownSet(), &Left());
    EXPECT_EQ(page->Channels().Sync()->GetCheck(), 1);
    EXPECT_FALSE(page->Channels().Left()->isEnabled());
    EXPECT_FALSE(page->Channels().Right()->isEnabled());
    // Compares addresses, not contents: linked channels may hold equal values, and only the
    // address tells which record further edits go to.
    EXPECT_EQ(&page->Current(), &Image().micLeft);
    // A reload or a mode change does not bring the buttons back while linked.
    ShowAgain();
    EXPECT_FALSE(page->Channels().Right()->isEnabled());
}

// SYNC on and off again before the flag went out: mic 2, now a copy of
// mic 1, goes out where the unit's mic 2 differs from it.
TEST_F(MicPageTest, SyncOnAndOffBeforeTheFlagWentOutSendsMic2TheCopyOfMic1) {
    FullMode();
    // Sets the baseline: the sent copy read on the next line stands for what the unit holds, and
    // the frames drained at the end are measured against it.
    CommitImage(true);
    const MicChannel unitRight = TheModel().sentImage.micRight;
    page->SelectMicChannel(kEqMicR);
    // These four edits touch a band, the level, the feedback and the compressor of mic 2. The copy
    // of mic 1 has to overwrite them, so none may show up among the frames at the end.
    Right().GetAt(13)->SetGainCode(150);
    Image().micRight.level = 33;
    Image().micRight.feedback = 4;
    Image().micRight.compressor.ratio = 9;
    page->Channels().Sync()->click();         // on
    // Written straight into the record between the two clicks. Mic 2 must end up with this value
    // too, so the pair has to be equal as of switching off, not merely as of switching on.
    Image().micLeft.bands[2].gainCode = 100;  // an edit while linked
    page->Channels().Sync()->click();         // off
    EXPECT_EQ(Image().micLink, 0);
    EXPECT_EQ(std::memcmp(&Image().micRight, &Image().micLeft, sizeof(MicChannel)), 0);
    EXPECT_EQ(std::memcmp(&TheModel().sentImage.micRight, &unitRight, sizeof(MicChannel)), 0)
        << "the sent copy keeps what the unit holds";
    EXPECT_EQ(page->Channels().Left()->GetCheck(), 1);
    EXPECT_TRUE(page->Channels().Right()->isEnabled());
    // Band 2 of mic 1 travels as 42, and its copy on mic 2 as 65 + 2 = 67. No frame for the link
    // flag is expected, as it is back at the 0 the unit knows.
    EXPECT_EQ(DrainFrames(), (std::vector<std::pair<int, int>>{{kCmdEqBand, 42}, {kCmdEqBand, kMic2FirstBand + 2}}));
}

TEST_F(MicPageTest, DraggingBand19ScrollsToBand10AndSelectsTheLastStrip) {
    CFilter& band = *Left().GetAt(19);
    // Sets the kind before the marker's position is read, so the drag does not depend on the kind
    // the band happens to start with.
    band.SetKind(FilterKind::Peaking);
    const QPoint from = Q(band.Marker().Center());
    MoveTo(Graph(), from);
    // Markers can overlap. This makes sure the hover picked band 19, because the drag that follows
    // moves whichever section is active.
    ASSERT_EQ(Graph().ActiveSection(), &band);
    Drag(Graph(), from, from + QPoint(-4, -30));
    // The graph's reports reach the page through the event loop. Until they are handled, the
    // strips would still show the first ten bands.
    Settle();
    // Ten strips are visible, so band 19 sits in the last one when the first shown band is 19 - 9
    // = 10.
    EXPECT_EQ(View().micFirstBand, 10);
    EXPECT_EQ(View().micLastBand, 19);
    EXPECT_EQ(Strips().ScrollBar()->value(), 10);
    EXPECT_EQ(Strips().Strip(9)->Section(), &band);
    // Labels count from one, indexes from zero: band 19 reads "20".
    EXPECT_EQ(Strips().Strip(9)->NumberLabel()->Text(), QStringLiteral("20"));
    EXPECT_EQ(Strips().SelectedStrip(), Strips().Strip(9));
    EXPECT_EQ(Strips().Strip(9)->NumberLabel()->TextColor(), kRed);
    EXPECT_EQ(Strips().Strip(9)->GainEdit()->GetCode(), Image().micLeft.bands[19].gainCode);
}

// The bands take items 0 to 19, so 20 is the high-pass and 21 the low-pass. Both records are moved
// in each round, which shows that item 20 reloads its own controls and leaves the low-pass ones at
// the old value.
TEST_F(MicPageTest, GraphItems20And21ReloadTheCrossoverAndOthersAreIgnored) {
    struct Case {
        int item;
        int highPassShown, lowPassShown;  // -1: unchanged
    } cases[] = {{20, 50, -1}, {21, -1, 300}, {22, -1, -1}, {-1, -1, -1}, {99, -1, -1}};
    for (const Case& c : cases) {
        page->UpdateFromImage();
        const int highBefore = Control<CNumEdit>(3031)->GetCode();
        const int lowBefore = Control<CNumEdit>(3030)->GetCode();
        // The records move as a marker drag moves them.
        Image().micLeft.highPass.freqCode.set(50);
        Image().micLeft.lowPass.freqCode.set(300);
        const int firstBefore = View().micFirstBand;
        // Calls the report handler directly, so there is nothing queued to wait for. The records
        // were changed behind the page's back; whatever the controls show anew comes from this
        // call.
        Strips().OnGraphItem(c.item);
        EXPECT_EQ(Control<CNumEdit>(3031)->GetCode(), c.highPassShown < 0 ? highBefore : c.highPassShown) << c.item;
        EXPECT_EQ(Control<CBitmapSlider>(3001)->GetPos(), c.highPassShown < 0 ? highBefore : c.highPassShown);
        EXPECT_EQ(Control<CNumEdit>(3030)->GetCode(), c.lowPassShown < 0 ? lowBefore : c.lowPassShown) << c.item;
        EXPECT_EQ(Control<CBitmapSlider>(3002)->GetPos(), c.lowPassShown < 0 ? lowBefore : c.lowPassShown);
        EXPECT_EQ(View().micFirstBand, firstBefore);
        // A crossover side has no strip, so reporting it must neither select one nor scroll the
        // row.
        EXPECT_EQ(Strips().SelectedStrip(), nullptr);
        // Restores the old codes so that the next round starts with controls that differ from 50
        // and 300. Otherwise a reload that should not happen would go unnoticed.
        Image().micLeft.highPass.freqCode.set(std::uint16_t(highBefore));
        Image().micLeft.lowPass.freqCode.set(std::uint16_t(lowBefore));
    }
}

// The label shows (code - 20) / 2 in decibels: 0 gives -10.0, 21 gives 0.5 and 40 gives 10.0. The
// slider keeps the raw code.
TEST_F(MicPageTest, TheLevelShowsHalfDecibelsAroundZero) {
    struct Case {
        int code;
        const char* shown;
    } cases[] = {{0, "-10.0dB"}, {20, "0.0dB"}, {40, "10.0dB"}, {21, "0.5dB"}};
    for (const Case& c : cases) {
        Image().micLeft.level = std::uint8_t(c.code);
        page->UpdateFromImage();
        EXPECT_EQ(LabelText(3045), QString::fromLatin1(c.shown)) << c.code;
        EXPECT_EQ(Control<CBitmapSlider>(3003)->GetPos(), c.code);
    }
}

TEST_F(MicPageTest, FeedbackListsTheModelsNames) {
    QComboBox* list = Control<QComboBox>(1053);
    // Has to stop the test on a mismatch, since the loop below indexes the name table by the
    // list's count and a longer list would run past its end.
    ASSERT_EQ(list->count(), int(kFeedbackNames.size()));
    for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->itemText(i).toStdString(), kFeedbackNames[std::size_t(i)]);
    Image().micLeft.feedback = 3;
    page->UpdateFromImage();
    EXPECT_EQ(list->currentText(), QStringLiteral("FB.EX3"));
}

// Which controls take input, by mode and link flag; checked again after a
// page switch (reload, then enables, as the window does).
TEST_F(MicPageTest, EnableRulesAcrossModesLinkAndAPageSwitch) {
    // Controls that take input in full mode alone. The exciter edits 1022 and 1023 are here while
    // their sliders 3012 and 3011 are in the next set, so in easy mode the slider is the way to
    // change those frequencies.
    const std::set<int> advanced = {1064, 3005, 3006, 3051, 3053, 3007, 3008, 3009, 3010,
                                    3056, 3058, 3060, 3062, 1022, 1023, 3020, 3021};
    const std::set<int> always = {3011, 3012, 3003, 3045, 1053, 3004, 3049, 3025, 3031,
                                  3001, 3024, 3030, 3002, 3023, 3022, 1067, 1068};
    ForEachModeAndLink(Image().micLink, [&](bool full, bool linked, const std::string& where) {
        for (int id : advanced) EXPECT_EQ(Control<QWidget>(id)->isEnabled(), full) << id << where;
        for (int id : always) EXPECT_TRUE(Control<QWidget>(id)->isEnabled()) << id << where;
        // These two depend on the link flag and not on the mode, which is why they are in neither
        // set. The trailing text in each message names the combination that failed.
        for (int id : {1065, 1066}) EXPECT_EQ(Control<QWidget>(id)->isEnabled(), !linked) << id << where;
    });
}

// Disabling an edit stops typing but must not stop the display: the twin slider still writes the
// record, and the edit has to follow it.
TEST_F(MicPageTest, InEasyModeTheExciterSliderStillStoresAndMovesTheDisabledEdit) {
    ASSERT_EQ(TheModel().fullMode, 0);
    CNumEdit* edit = Control<CNumEdit>(1022);
    ASSERT_FALSE(edit->isEnabled());
    CBitmapSlider* slider = Control<CBitmapSlider>(3012);
    ASSERT_TRUE(slider->isEnabled());
    Key(slider, Qt::Key_Home);
    EXPECT_EQ(Image().micLeft.bassExciter.freqCode.get(), 0);
    EXPECT_EQ(edit->GetCode(), 0);
}

// Caption 3066 depends on language and mode together, so the table holds the four combinations;
// the other two captions change with the language alone.
TEST_F(MicPageTest, TextsInBothLanguagesAndTheAmountCaptionsByMode) {
    struct Case {
        bool chinese;
        int fullMode;
        const char* level;
        const char* mic2;
        const char* bassAmount;
    } cases[] = {
        {false, 0, "Mic Level", "Mic 2", "Low Exciter"},
        {false, 1, "Mic Level", "Mic 2", "Harmonic"},
        {true, 0, "话筒电平", "话筒2", "低音激励等级"},
        {true, 1, "话筒电平", "话筒2", "谐波量"},
    };
    for (const Case& c : cases) {
        TheModel().uiChinese = c.chinese;
        TheModel().fullMode = c.fullMode;
        page->UpdateTexts();
        page->UpdateEnables();
        // The expected texts are UTF-8 literals. Reading them as Latin-1 would split each Chinese
        // character into several wrong ones.
        EXPECT_EQ(CaptionText(3044), QString::fromUtf8(c.level));
        EXPECT_EQ(page->Channels().Right()->text(), QString::fromUtf8(c.mic2));
        EXPECT_EQ(CaptionText(3066), QString::fromUtf8(c.bassAmount));
    }
    // These checks rely on the table's last row having left the page in Chinese. The bypass button
    // below keeps its English text even so.
    EXPECT_EQ(CaptionText(3054), QStringLiteral("压限器"));
    EXPECT_EQ(CaptionText(3046), QStringLiteral("啸叫抑制"));
    EXPECT_EQ(Control<QLabel>(1395)->text(), QStringLiteral("增益(dB)"));
    EXPECT_EQ(page->Eq().BypassButton().text(), QStringLiteral("EQ Bypass"));
}

// Here the flag arrives with the data and nobody clicks SYNC, so the reload itself has to move
// view, strips and graph off the channel that can no longer be shown.
TEST_F(MicPageTest, AReloadThatFindsTheLinkSetWhileMic2IsShownMovesToMic1) {
    page->SelectMicChannel(kEqMicR);
    Image().micLink = 1;
    page->UpdateFromImage();
    EXPECT_EQ(View().micEqChannel, kEqMicL);
    EXPECT_EQ(Strips().Strip(0)->Section(), Left().GetAt(0));
    EXPECT_EQ(Graph().ShownSet(), &Left());
}

// The page base's keyboard rule: Escape parks the focus on the page, so
// that the edit in progress commits. (A numeric edit takes Enter itself:
// it commits and keeps the focus.)
TEST_F(MicPageTest, EscapeParksTheFocusOnThePageAndCommits) {
    TypeInto(*Control<CNumEdit>(3031), "300", Qt::Key_Escape);
    EXPECT_TRUE(page->hasFocus());
    // The record holds a frequency code, not hertz, so the typed 300 is stored as the nearest step
    // of the crossover's scale.
    EXPECT_EQ(Image().micLeft.highPass.freqCode.get(), NearestXoverFreqCode(300.0));
    // A plain QDialog closes on Escape; the page has to stay open.
    EXPECT_TRUE(page->isVisible());
}

}  // namespace
}  // namespace t6::test
