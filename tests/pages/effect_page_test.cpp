// SPDX-License-Identifier: GPL-3.0-or-later
// The effect page: its selectors and the two pages they show, the delay
// and time rows with their factors, the mutes, the routing of the graph's
// reports by set, ids that repeat between the host and its pages, the
// modes and the languages.
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "controls/BitmapSlider.h"
#include "controls/Palette.h"
#include "controls/Edit_Static.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "pages/eqgraph_support.h"
#include "pages/show_page.h"
#include "model/codes.h"
#include "pages/Effect_Dlg.h"

namespace t6::test {
namespace {

using controls::CBitButton;
using controls::CBitmapSlider;
using controls::CEdit_Static;
using controls::CNumEdit;
using pages::CEffect_Dlg;

// Text colour expected on the number label of the strip a graph report has just selected.
const QColor kRed(255, 0, 0);

// A control of one dialog by id: the host and its pages reuse ids, so a
// lookup never leaves the dialog's own children.
template <typename T>
T* In(QWidget& dialog, int id) {
    // The object name is the id in decimal. Searching direct children only stops the host's lookup
    // from descending into its pages. A child of another type than T counts as not found, and the
    // failed expectation does not stop the test, so callers that dereference the result need an id
    // that exists with that type.
    T* control = dialog.findChild<T*>(QString::number(id), Qt::FindDirectChildrenOnly);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Tests reach the page from three sides: they write the parameter image and ask for a reload, they
// operate controls, or they emit the graph's signal. The outcome is then read on the other side,
// in the image, the view state or the controls.
class EffectPageTest : public testing::Test {
protected:
    void SetUp() override {
        // The model is started before the page is built and shown, so the page starts on a
        // prepared image.
        StartModel();
        page = std::make_unique<CEffect_Dlg>();
        ShowPage(*page);
        // Qt gives keyboard focus to widgets of the active window, and the checks on hasFocus and
        // typed keys depend on that.
        QApplication::setActiveWindow(page.get());
    }
    // Ends the page before the fixture itself is destroyed. The accessors below go through this
    // pointer, so they are usable only between SetUp and here.
    void TearDown() override { page.reset(); }

    // A reference to the live image, not a copy. Tests write through it behind the page's back, so
    // the controls follow only after a reload or a report from the graph.
    ParamImage& Image() { return TheModel().image; }
    ViewState& View() { return TheModel().view; }
    pages::CEcho_Dlg& Echo() { return page->EchoPage(); }
    pages::CRev_Dlg& Reverb() { return page->ReverbPage(); }
    // Index 0 is echo A, 1 is echo B and 2 is the reverb.
    CBitButton& Selector(int i) { return *page->Selectors().Button(i); }
    // Goes through a real click, so the page's own handler runs. Writing the view state directly
    // would need UpdateFromImage afterwards.
    void Show(int selector) { Selector(selector).click(); }
    // An event handled in one pass may post another, so the queue gets three rounds. The fixed
    // count also keeps a widget that goes on posting from holding the test.
    void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Stands in for a touch on the graph. Items 0 to 6 are bands, 7 is the high-pass and 8 the
    // low-pass.
    void ReportFromGraph(int setIndex, int item) { Q_EMIT page->Graph().sectionTouched(setIndex, item); }

    // Owns the host. The echo and reverb pages are reached through it by reference.
    std::unique_ptr<CEffect_Dlg> page;
};

// One row of either page: the stored value loads as the truncated code and
// shows through its format; a move stores code times factor on either of
// the slider's notifications.
TEST_F(EffectPageTest, DelayAndTimeRowsLoadTheTruncatedCodeAndStoreItsMultiple) {
    struct Case {
        const char* name;
        int selector;  // 0 echo A, 1 echo B, 2 reverb
        // Value and row are functions, not references, so they are resolved inside the loop once
        // the case's effect is shown. Both echoes use the same row objects of the one echo page;
        // only the stored record differs.
        std::function<U16le&()> value;
        std::function<pages::CValueRow&()> row;
        std::uint16_t stored;
        int slider;
        const char* shown;
        int movedTo;
        std::uint16_t storedAfter;
        const char* shownAfter;
    };
    // Builds an accessor for any 16-bit field of the record from a pointer to member. The inner
    // lambda copies m, because the outer call has returned by the time the accessor runs.
    auto echoA = [this](U16le EchoRecord::*m) { return [this, m]() -> U16le& { return Image().echoA.*m; }; };
    auto echoB = [this](U16le EchoRecord::*m) { return [this, m]() -> U16le& { return Image().echoB.*m; }; };
    auto reverb = [this](U16le ReverbRecord::*m) { return [this, m]() -> U16le& { return Image().reverb.*m; }; };
    // The delay has a factor of 20: a stored 4990 loads as code 249, shows 498ms and is stored
    // back as 4980. The reverb time has 500, so 5499 loads as 10 and shows 500ms. The pre-delay
    // has 10 for the echo and 20 for the reverb. The right pre-delay is its own code, and the
    // right delay shows code minus 50, so 50 reads 0%. Beyond the slider, 6010 gives code 300: the
    // label says 600ms while the slider stops at 250.
    const Case cases[] = {
        {"delay", 0, echoA(&EchoRecord::delay), [this]() -> pages::CValueRow& { return Echo().Delay(); }, 4990, 249,
         "498ms", 249, 4980, "498ms"},
        {"echo B delay", 1, echoB(&EchoRecord::delay), [this]() -> pages::CValueRow& { return Echo().Delay(); }, 100, 5,
         "10ms", 250, 5000, "500ms"},
        {"pre-delay", 0, echoA(&EchoRecord::preDelay), [this]() -> pages::CValueRow& { return Echo().PreDelay(); },
         1505, 150, "150ms", 3, 30, "3ms"},
        {"right pre-delay", 0, echoA(&EchoRecord::rightPreDelay),
         [this]() -> pages::CValueRow& { return Echo().RightPreDelay(); }, 50, 50, "50%", 20, 20, "20%"},
        {"right delay centre", 0, echoA(&EchoRecord::rightDelay),
         [this]() -> pages::CValueRow& { return Echo().RightDelay(); }, 50, 50, "0%", 0, 0, "-50%"},
        {"right delay", 1, echoB(&EchoRecord::rightDelay),
         [this]() -> pages::CValueRow& { return Echo().RightDelay(); }, 0, 0, "-50%", 100, 100, "50%"},
        {"reverb time", 2, reverb(&ReverbRecord::reverbTime),
         [this]() -> pages::CValueRow& { return Reverb().ReverbTime(); }, 5499, 10, "500ms", 10, 5000, "500ms"},
        {"reverb pre-delay", 2, reverb(&ReverbRecord::preDelay),
         [this]() -> pages::CValueRow& { return Reverb().PreDelay(); }, 410, 20, "40ms", 100, 2000, "200ms"},
        // Beyond the slider (from a file): the slider at its end, the label
        // with the truncated code, nothing written by the load.
        {"delay beyond", 0, echoA(&EchoRecord::delay), [this]() -> pages::CValueRow& { return Echo().Delay(); }, 6010,
         250, "600ms", 250, 5000, "500ms"},
        {"reverb time beyond", 2, reverb(&ReverbRecord::reverbTime),
         [this]() -> pages::CValueRow& { return Reverb().ReverbTime(); }, 60000, 100, "6000ms", 99, 49500, "4950ms"},
    };
    // Both signals store alike: the cases take them in turn.
    bool changing = true;
    for (const Case& c : cases) {
        Show(c.selector);
        // Written after the selector click, straight into the image, so the reload on the next
        // line is what brings this value to the row.
        c.value().set(c.stored);
        page->UpdateFromImage();
        pages::CValueRow& row = c.row();
        EXPECT_EQ(row.Slider()->GetPos(), c.slider) << c.name;
        EXPECT_EQ(row.Value()->Text(), QString::fromUtf8(c.shown)) << c.name;
        // The truncated code must not be written back by showing it: 4990 stays 4990 until the
        // user moves the slider.
        EXPECT_EQ(c.value().get(), c.stored) << c.name << ": loading writes nothing";
        // In some rows the slider already stands at the target, as with 249 in the first. The
        // notification must store the multiple all the same, turning 4990 into 4980.
        row.Slider()->SetPos(c.movedTo);
        if (changing)
            Q_EMIT row.Slider()->valueChanging(c.movedTo);
        else
            Q_EMIT row.Slider()->valueChanged(c.movedTo);
        EXPECT_EQ(c.value().get(), c.storedAfter) << c.name << (changing ? " while changing" : " when changed");
        EXPECT_EQ(row.Value()->Text(), QString::fromUtf8(c.shownAfter)) << c.name;
        // The signal depends on a row's place in the table, so inserting a row swaps the signal
        // used for the rows after it.
        changing = !changing;
    }
}

TEST_F(EffectPageTest, VolumesAndRepeatAreStoredAsTheirCodeAndShownInPerCent) {
    // Set before the selector click, so the labels below also show that changing the effect loads
    // the image.
    Image().echoB.volume = 70;
    Image().echoB.repeat = 90;
    Image().reverb.direct = 33;
    Show(1);
    EXPECT_EQ(In<CEdit_Static>(Echo(), 3501)->Text(), QStringLiteral("70%"));
    EXPECT_EQ(In<CEdit_Static>(Echo(), 3520)->Text(), QStringLiteral("90%"));
    CBitmapSlider* direct = In<CBitmapSlider>(Echo(), 3601);
    direct->SetPos(12);
    Q_EMIT direct->valueChanged(12);
    EXPECT_EQ(Image().echoB.direct, 12);
    // Echo A shares this slider with echo B, so its untouched zero shows that the write went to
    // the shown record.
    EXPECT_EQ(Image().echoA.direct, 0);
    Show(2);
    EXPECT_EQ(In<CEdit_Static>(Reverb(), 3533)->Text(), QStringLiteral("33%"));
}

TEST_F(EffectPageTest, TheShownSelectorDoesNothingAndEchoBFromTheReverbEditsEchoB) {
    Show(1);
    ASSERT_EQ(View().effectEqChannel, kEqEchoB);
    // The highlight serves as a probe. A reload through a change of effect drops it, so if it is
    // still on strip 3 after the second click, that click did nothing.
    Echo().Head().Strips().OnBandEdited(3);
    QSignalSpy reloads(page.get(), &pages::CPageDlg::loadedFromImage);
    Show(1);
    EXPECT_EQ(reloads.count(), 0) << "no reload";
    EXPECT_EQ(Echo().Head().Strips().SelectedStrip(), Echo().Head().Strips().Strip(3)) << "highlight kept";

    Show(2);
    EXPECT_EQ(View().effectEqChannel, kEqReverb);
    EXPECT_TRUE(Reverb().isVisible());
    EXPECT_FALSE(Echo().isVisible());
    EXPECT_EQ(page->Graph().ShownSet(), &TheCurveSets().eqReverb);
    // Comparing the three checks as one vector demands exactly one pressed selector, and a failure
    // prints the whole state.
    EXPECT_EQ((std::vector<int>{Selector(0).GetCheck(), Selector(1).GetCheck(), Selector(2).GetCheck()}),
              (std::vector<int>{0, 0, 1}));

    Show(1);
    EXPECT_TRUE(Echo().isVisible());
    EXPECT_FALSE(Reverb().isVisible());
    EXPECT_EQ(Echo().Channel(), kEqEchoB);
    EXPECT_EQ(page->Graph().SetIndex(), kEqEchoB);
    // This reference stays valid through the rest of the test: the strip widget is kept and only
    // its section is rebound when the echo changes.
    controls::CEQDlg& strip = *Echo().Head().Strips().Strip(2);
    EXPECT_EQ(strip.Section(), TheCurveSets().eqEchoB.GetAt(2));
    // A copy taken before typing, so the comparison covers the whole record and would show a stray
    // write to any field of echo A, not just to band 2.
    const EchoRecord echoABefore = Image().echoA;
    TypeInto(*strip.FreqEdit(), "1000");
    EXPECT_EQ(Image().echoB.bands[2].freqCode.get(), kFreqCode1kHz);
    EXPECT_EQ(std::memcmp(&Image().echoA, &echoABefore, sizeof(EchoRecord)), 0) << "echo A untouched";

    Echo().Head().Strips().OnBandEdited(5);
    Show(2);
    Show(1);  // the echo shown before the reverb: still a fresh start
    EXPECT_EQ(Echo().Head().Strips().SelectedStrip(), nullptr);
    EXPECT_EQ(strip.Section(), TheCurveSets().eqEchoB.GetAt(2));

    Show(0);  // and to echo A: the strips follow, the highlight goes
    Echo().Head().Strips().OnBandEdited(1);
    Show(0);
    EXPECT_EQ(Echo().Head().Strips().SelectedStrip(), Echo().Head().Strips().Strip(1)) << "the shown one: nothing";
    TheModel().view.effectEqChannel = kEqEchoB;  // as the defaults could leave it
    page->UpdateFromImage();
    EXPECT_EQ(strip.Section(), TheCurveSets().eqEchoB.GetAt(2)) << "the reload follows the view state";
    EXPECT_EQ(page->Graph().SetIndex(), kEqEchoB);
    // A real change this time, since the view state now says echo B. The strips go back to echo
    // A's set and the highlight from strip 1 is gone.
    Show(0);
    EXPECT_EQ(strip.Section(), TheCurveSets().eqEchoA.GetAt(2));
    EXPECT_EQ(Echo().Head().Strips().SelectedStrip(), nullptr);
    EXPECT_EQ(&Echo().Current(), &Image().echoA);
}

TEST_F(EffectPageTest, MutesShowTheirOwnByteAfterEveryReload) {
    Show(2);
    struct Case {
        std::uint8_t volumeMute, directMute;
    } cases[] = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
    // The sequence turns both bytes on and off again, so a check left over from the previous case
    // would show. The two values differ in the first two cases, which would reveal swapped
    // buttons.
    for (const Case& c : cases) {
        Image().reverb.volumeMute = c.volumeMute;
        Image().reverb.directMute = c.directMute;
        page->UpdateFromImage();
        EXPECT_EQ(In<CBitButton>(Reverb(), 3531)->GetCheck(), c.volumeMute) << int(c.volumeMute) << int(c.directMute);
        EXPECT_EQ(In<CBitButton>(Reverb(), 3534)->GetCheck(), c.directMute) << int(c.volumeMute) << int(c.directMute);
    }
    // The last case left both mutes off, so one click must give 1 here and leave the volume mute
    // at 0.
    In<CBitButton>(Reverb(), 3534)->click();
    EXPECT_EQ(Image().reverb.directMute, 1);
    EXPECT_EQ(Image().reverb.volumeMute, 0);
}

TEST_F(EffectPageTest, IdsThatRepeatAreLookedUpInTheirOwnDialog) {
    // 1064 and 1065 are the host's echo selectors and the echo page's mutes;
    // 1066 the reverb selector and the reverb page's EQ reset.
    EXPECT_EQ(In<CBitButton>(*page, 1064), &Selector(0));
    // Same id as the echo A selector, but a different button because the search starts in the echo
    // page.
    CBitButton* wetMute = In<CBitButton>(Echo(), 1064);
    ASSERT_NE(wetMute, &Selector(0));
    wetMute->click();
    EXPECT_EQ(Image().echoA.volumeMute, 1);
    EXPECT_EQ(View().effectEqChannel, kEqEchoA) << "a mute is no selector";
    In<CBitButton>(Echo(), 1065)->click();
    EXPECT_EQ(Image().echoA.directMute, 1);
    Show(2);
    // The gain is moved away from zero first; otherwise the check after the reset would pass
    // without any reset.
    TheCurveSets().eqReverb.GetAt(1)->SetGainCode(170);
    In<CBitButton>(Reverb(), 1066)->click();
    EXPECT_EQ(Image().reverb.bands[1].gainCode, kGainCodeZeroDb);
    EXPECT_EQ(View().effectEqChannel, kEqReverb);
}

TEST_F(EffectPageTest, TheGraphsReportsGoToThePageOfTheirSet) {
    // Other sets than the effects' are ignored: the spare reverb, the
    // outputs and the other pages' sets.
    std::vector<int> others = {0, 2, 16, 17};
    // Together with the four above, this covers the indices whose reports must leave both pages
    // alone.
    for (int set = 7; set <= 15; ++set) others.push_back(set);
    for (int set : others) {
        // Two bands and the high-pass item, so both kinds of report are tried on a foreign set.
        for (int item : {0, 3, 7}) ReportFromGraph(set, item);
        EXPECT_EQ(Echo().Head().Strips().SelectedStrip(), nullptr) << set;
        EXPECT_EQ(Reverb().Head().Strips().SelectedStrip(), nullptr) << set;
    }
    // Bands select and refresh their strip.
    for (int k = 0; k < 7; ++k) {
        // A different gain per band, for instance 103 for band 3, written to the image alone. The
        // strip can show it only if the report refreshed that very strip.
        Image().echoA.bands[std::size_t(k)].gainCode = std::uint8_t(100 + k);
        ReportFromGraph(kEqEchoA, k);
        controls::CEQDlg* strip = Echo().Head().Strips().Strip(k);
        EXPECT_EQ(Echo().Head().Strips().SelectedStrip(), strip) << k;
        EXPECT_EQ(strip->NumberLabel()->TextColor(), kRed) << k;
        EXPECT_EQ(strip->GainEdit()->GetCode(), 100 + k) << k;
    }
    // Items 7 and 8 reload the crossover frequencies; 9 and -1 nothing.
    Image().echoA.highPass.freqCode.set(77);
    // Both frequencies change in the image at once but are reported one after the other, so each
    // report can be seen to load its own side.
    Image().echoA.lowPass.freqCode.set(300);
    ReportFromGraph(kEqEchoA, 7);
    EXPECT_EQ(In<CNumEdit>(Echo(), 3508)->GetCode(), 77);
    EXPECT_EQ(In<CBitmapSlider>(Echo(), 3602)->GetPos(), 77);
    EXPECT_NE(In<CNumEdit>(Echo(), 3511)->GetCode(), 300) << "the low-pass waits for its own item";
    ReportFromGraph(kEqEchoA, 8);
    EXPECT_EQ(In<CNumEdit>(Echo(), 3511)->GetCode(), 300);
    EXPECT_EQ(In<CBitmapSlider>(Echo(), 3603)->GetPos(), 300);
    // The image now says 90 but the edit must still say 77, because none of the following items
    // may cause a reload.
    Image().echoA.highPass.freqCode.set(90);
    for (int item : {9, -1, 15}) ReportFromGraph(kEqEchoA, item);
    EXPECT_EQ(In<CNumEdit>(Echo(), 3508)->GetCode(), 77);
    // The reverb's set goes to the reverb page.
    Show(2);
    Image().reverb.lowPass.freqCode.set(250);
    ReportFromGraph(kEqReverb, 8);
    EXPECT_EQ(In<CNumEdit>(Reverb(), 3542)->GetCode(), 250);
    ReportFromGraph(kEqReverb, 5);
    EXPECT_EQ(Reverb().Head().Strips().SelectedStrip(), Reverb().Head().Strips().Strip(5));
}

TEST_F(EffectPageTest, AMarkerDragOnTheGraphReachesTheShownPagesStrip) {
    Show(2);
    CFilter& band = *TheCurveSets().eqReverb.GetAt(4);
    band.SetKind(FilterKind::Peaking);
    const QPoint from = Q(band.Marker().Center());
    // Screen y grows downwards, so minus 40 drags the marker up, towards more gain.
    Drag(page->Graph(), from, from + QPoint(0, -40));
    // Lets pending events run before the image and the strip are read.
    Settle();
    // The code reached depends on the scale of the graph, so the test asks for a boost and for
    // agreement between image and strip, not for a fixed number.
    const int code = Image().reverb.bands[4].gainCode;
    EXPECT_GT(code, kGainCodeZeroDb);
    EXPECT_EQ(Reverb().Head().Strips().Strip(4)->GainEdit()->GetCode(), code);
    EXPECT_EQ(Reverb().Head().Strips().SelectedStrip(), Reverb().Head().Strips().Strip(4));
    EXPECT_EQ(Echo().Head().Strips().SelectedStrip(), nullptr);
}

TEST_F(EffectPageTest, CrossoversWriteThroughTheShownSetsSections) {
    Show(1);
    QComboBox* slope = In<QComboBox>(Echo(), 1025);
    slope->setCurrentIndex(5);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the test sends it by
    // hand.
    Q_EMIT slope->activated(5);
    EXPECT_EQ(Image().echoB.highPass.slope, 5);
    EXPECT_NE(TheCurveSets().eqEchoB.GetHighPass()->Db()[20], 0.0) << "the section recomputed";
    EXPECT_EQ(page->Graph().SelectedIndex(), 7) << "the high-pass side highlighted";
    TypeInto(*In<CNumEdit>(Echo(), 3511), "5000");
    // The typed value is in Hz and the image keeps a code, so 5000 becomes the nearest code on the
    // crossover scale.
    EXPECT_EQ(Image().echoB.lowPass.freqCode.get(), NearestXoverFreqCode(5000.0));
    EXPECT_EQ(In<CBitmapSlider>(Echo(), 3603)->GetPos(), NearestXoverFreqCode(5000.0)) << "the twin slider";
    // The graph's selection uses the same numbering as its reports: 7 for the high-pass, 8 for the
    // low-pass.
    EXPECT_EQ(page->Graph().SelectedIndex(), 8);
    Show(2);
    CBitmapSlider* highPass = In<CBitmapSlider>(Reverb(), 3620);
    highPass->SetPos(40);
    Q_EMIT highPass->valueChanged(40);
    EXPECT_EQ(Image().reverb.highPass.freqCode.get(), 40);
    EXPECT_EQ(In<CNumEdit>(Reverb(), 3538)->GetCode(), 40);
}

TEST_F(EffectPageTest, ResetAndBypassActOnTheShownEffectOnly) {
    Show(1);
    // Both echoes start from the same changed gain, so a reset that reached the hidden one would
    // show as a lost 160.
    TheCurveSets().eqEchoA.GetAt(2)->SetGainCode(160);
    TheCurveSets().eqEchoB.GetAt(2)->SetGainCode(160);
    // Sets a highlight for the reset to clear.
    Echo().Head().Strips().OnBandEdited(2);
    In<CBitButton>(Echo(), 3550)->click();
    EXPECT_EQ(Image().echoB.bands[2].gainCode, kGainCodeZeroDb);
    EXPECT_EQ(Image().echoA.bands[2].gainCode, 160);
    EXPECT_EQ(Echo().Head().Strips().SelectedStrip(), nullptr);
    EXPECT_EQ(Echo().Head().Strips().Strip(2)->GainEdit()->GetCode(), kGainCodeZeroDb);

    In<CBitButton>(Echo(), 3551)->click();
    EXPECT_EQ(Image().echoB.eqBypass, 1);
    EXPECT_EQ(Image().echoA.eqBypass, 0);
    // The banner is decided from the image and the set the graph is showing, so this also ties the
    // stored bypass byte to echo B.
    EXPECT_TRUE(controls::eqgraph::ShowsBypassBanner(Image(), page->Graph().SetIndex()));
    Show(2);
    In<CBitButton>(Reverb(), 1067)->click();
    EXPECT_EQ(Image().reverb.eqBypass, 1);
    EXPECT_EQ(In<CBitButton>(Reverb(), 1067)->GetCheck(), 1);
}

TEST_F(EffectPageTest, EasyModeDisablesTheAdvancedRowsOnly) {
    const std::set<int> echoAdvanced = {3604, 3605, 3608, 3601, 3514, 3517, 3526, 3504};
    const std::set<int> echoAlways = {3600, 3501, 3607, 3523, 3606, 3520, 1064, 1065,
                                      1025, 3508, 3602, 3506, 3511, 3603, 3550, 3551};
    const std::set<int> reverbAdvanced = {3623, 3533};
    const std::set<int> reverbAlways = {3622, 3529, 3624, 3545, 3625, 3548, 3531, 3534,
                                        3537, 3538, 3620, 3541, 3542, 3621, 1066, 1067};
    // Easy mode comes first, so the second pass also proves that the disabled rows come back in
    // full mode.
    for (int fullMode : {0, 1}) {
        TheModel().fullMode = fullMode;
        // Writing the mode into the model is not enough for this check; the page is told to apply
        // it. The reverb page is checked too, although the echo page is the one shown.
        page->UpdateEnables();
        for (int id : echoAdvanced) EXPECT_EQ(In<QWidget>(Echo(), id)->isEnabled(), fullMode == 1) << id;
        for (int id : echoAlways) EXPECT_TRUE(In<QWidget>(Echo(), id)->isEnabled()) << id;
        for (int id : reverbAdvanced) EXPECT_EQ(In<QWidget>(Reverb(), id)->isEnabled(), fullMode == 1) << id;
        for (int id : reverbAlways) EXPECT_TRUE(In<QWidget>(Reverb(), id)->isEnabled()) << id;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Selector(i).isEnabled());
    }
}

TEST_F(EffectPageTest, TextsInBothLanguages) {
    struct Case {
        // The dialog belongs to the key, because an id alone is ambiguous: 1066 is captioned
        // Reverb on the host and EQ Reset on the reverb page.
        QWidget* dialog;
        int id;
        const char* chinese;
        const char* english;
    };
    const Case captions[] = {
        {&Echo(), 3500, "回声音量", "Echo Wet Volume"},
        {&Echo(), 3503, "回声直达声", "Echo Dry Volume"},
        {&Echo(), 3507, "回声高通", "Echo HPF"},
        {&Echo(), 3510, "回声低通", "Echo LPF"},
        {&Echo(), 3513, "回声预延时", "Echo PreDelay"},
        {&Echo(), 3522, "回声延时", "Echo Delay"},
        {&Echo(), 3519, "回声重复比例", "Echo Repeat"},
        {&Echo(), 3516, "右通道预延时", "Echo Right PreDelay"},
        {&Echo(), 3525, "右通道延时", "Echo Right Delay"},
        {&Reverb(), 3536, "高通", "HPF"},
        {&Reverb(), 3540, "低通", "LPF"},
        {&Reverb(), 3528, "混响音量", "Reverb Wet Volume"},
        {&Reverb(), 1232, "混响直达声", "Reverb Dry Volume"},
        {&Reverb(), 3544, "混响预延时", "Reverb PreDelay"},
        {&Reverb(), 3547, "混响时间", "Reverb Time"},
    };
    // Kept apart from the captions and row labels because the widget classes differ, and the typed
    // lookup would not find a control of another class.
    const Case buttons[] = {
        {page.get(), 1064, "回声A", "EchoA"},    {page.get(), 1065, "回声B", "EchoB"},
        {page.get(), 1066, "混响", "Reverb"},    {&Echo(), 3550, "EQ重置", "EQ Reset"},
        {&Reverb(), 1066, "EQ重置", "EQ Reset"}, {&Echo(), 3551, "EQ pass", "EQ pass"},
        {&Reverb(), 1067, "EQ pass", "EQ pass"},
    };
    const Case rowLabels[] = {
        {&Echo(), 1398, "类型", "Type"},           {&Echo(), 1399, "增益(dB)", "Gain(dB)"},
        {&Echo(), 1400, "频率(Hz)", "Freq(Hz)"},   {&Echo(), 1401, "Q值", "Q"},
        {&Reverb(), 1402, "类型", "Type"},         {&Reverb(), 1403, "增益(dB)", "Gain(dB)"},
        {&Reverb(), 1404, "频率(Hz)", "Freq(Hz)"}, {&Reverb(), 1405, "Q值", "Q"},
    };
    for (bool chinese : {true, false}) {
        TheModel().uiChinese = chinese;
        // Changes the texts of the existing controls, hidden pages included, without building the
        // page again.
        page->UpdateTexts();
        auto expected = [chinese](const Case& c) { return QString::fromUtf8(chinese ? c.chinese : c.english); };
        for (const Case& c : captions)
            EXPECT_EQ(In<controls::CFontStatic>(*c.dialog, c.id)->Text(), expected(c)) << c.id << chinese;
        for (const Case& c : buttons)
            EXPECT_EQ(In<CBitButton>(*c.dialog, c.id)->text(), expected(c)) << c.id << chinese;
        for (const Case& c : rowLabels) EXPECT_EQ(In<QLabel>(*c.dialog, c.id)->text(), expected(c)) << c.id << chinese;
    }
}

TEST_F(EffectPageTest, OneBodyRunsUnderTheHostAndItsPage) {
    // An inner page drawing its own body would frame itself at x = 100,
    // between the selectors and the strips.
    for (int selector : {0, 2}) {
        // Selector 0 brings up the echo page and 2 the reverb page. Echo B would show the echo
        // page again.
        Show(selector);
        const QImage image = Render(*page);
        // A column one pixel wide over rows 2 to 237 of 240, which leaves out the topmost and
        // bottommost rows.
        EXPECT_EQ(CountColour(image, controls::colour::kFrame, QRect(100, 2, 1, 236)), 0) << selector;
        // The counterpart to the zero above: it proves that the frame colour can be found in the
        // rendered image at all.
        EXPECT_GT(CountColour(image, controls::colour::kFrame, QRect(0, 0, 1, 240)), 200) << "the host's own frame";
    }
}

TEST_F(EffectPageTest, EnterInAPageParksTheFocusAndCommitsTheEdit) {
    controls::CEQDlg& strip = *Echo().Head().Strips().Strip(1);
    TypeInto(*strip.QEdit(), "4", Qt::Key_Escape);
    EXPECT_FALSE(strip.QEdit()->hasFocus());
    // The image holds an index into the Q values, so the typed 4 is stored as the nearest one.
    EXPECT_EQ(Image().echoA.bands[1].qIndex, NearestQIndex(4.0));
    CNumEdit* lowPass = In<CNumEdit>(Echo(), 3511);
    TypeInto(*lowPass, "2000", Qt::Key_Escape);
    EXPECT_FALSE(lowPass->hasFocus());
    EXPECT_EQ(Image().echoA.lowPass.freqCode.get(), NearestXoverFreqCode(2000.0));
    // The focus goes to the page, not to another edit or to the host.
    EXPECT_TRUE(Echo().hasFocus()) << "parked on the echo page itself";
    // Tab moves nowhere.
    lowPass->setFocus();
    // The key is sent to the edit that has the focus, which must still have it afterwards.
    QTest::keyClick(lowPass, Qt::Key_Tab);
    EXPECT_TRUE(lowPass->hasFocus());
}

}  // namespace
}  // namespace t6::test
