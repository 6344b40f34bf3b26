// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ band strip: its controls write the band through the section, the
// graph follows, the owner hears of it; marker drags move its slider.
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/BitmapSlider.h"
#include "controls/CFStatic.h"
#include "controls/EQDlg.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "pages/eqgraph_support.h"
#include "model/codes.h"
#include "response/plot_mapping.h"

namespace t6::test {
namespace {

using controls::CEQDlg;
using controls::CFStatic;

// A strip and a graph share one band of the left music set: the strip edits it through its
// section, and the graph draws and drags the same section. The tests change the band from one side
// and check the stored record, the curve or marker, and the strip's other controls. Notices
// separates the bandEdited signals given at once, as for typed values and the type list, from
// those that arrive later through the event loop, as for the slider. SetUp must start the model
// and set up the graph before the strip is bound.
constexpr int kBand = 2;

class StripTest : public testing::Test {
protected:
    void SetUp() override {
        StartModel();
        window.resize(700, 600);
        graph.setGeometry(0, 250, 645, 330);
        graph.Init();
        graph.SetupSets(0);
        graph.SelectSet(0);
        strip.SetGraph(&graph);
        strip.move(60, 5);
        strip.SetSet(kEqMusicL, false);
        // Done before BindBand, so the strip's first load already shows the peaking kind.
        Section().SetKind(FilterKind::Peaking);
        strip.BindBand(kBand);
        window.show();
        // Qt gives a widget keyboard focus only in the active window; the key presses and the
        // hasFocus check depend on it.
        QApplication::setActiveWindow(&window);
    }
    // The same band seen twice: its stored codes here, and in Section() the curve and marker made
    // from them.
    EqBand& Record() { return TheModel().image.musicLeft.bands[kBand]; }
    CFilter& Section() { return *TheCurveSets().eqMusicL.GetAt(kBand); }

    // Declared first because the graph and the strip are its children. Members are destroyed in
    // reverse, so both detach from the window before it goes; otherwise it would try to delete
    // objects that are not on the heap.
    QWidget window;
    CFStatic graph{&window};
    CEQDlg strip{&window};
};

TEST_F(StripTest, BindingShowsTheBandAndNumber) {
    EXPECT_EQ(strip.Section(), &Section());
    // The label counts from one, so band 2 shows as 3.
    EXPECT_EQ(strip.NumberLabel()->Text(), QStringLiteral("3"));
    EXPECT_EQ(strip.TypeList()->currentIndex(), Record().kind);
    EXPECT_EQ(strip.GainSlider()->GetValue(), Record().gainCode);
    EXPECT_EQ(strip.GainEdit()->text(), QStringLiteral("0.0"));
    EXPECT_EQ(strip.FreqEdit()->GetCode(), Record().freqCode.get());
    EXPECT_EQ(strip.QEdit()->text(), QStringLiteral("0.710"));
}

TEST_F(StripTest, ABandWithCodesBeyondTheRangesShowsThemAtTheNearestEnds) {
    // Values from a damaged file or the unit: no edit may keep the text of
    // the band shown before, and the thumb stays in its channel.
    EqBand& odd = TheModel().image.musicLeft.bands[kBand + 1];
    // Written straight into the record, past the strip's controls, so the limiting under test is
    // the one done on binding: gain code 250 shows as 12.0, the text of code 180.
    odd.gainCode = 250;
    odd.freqCode.set(400);
    odd.qIndex = 120;
    strip.BindBand(kBand + 1);
    EXPECT_EQ(strip.GainSlider()->GetValue(), strip.GainSlider()->Max());
    EXPECT_EQ(strip.GainEdit()->text(), QStringLiteral("12.0"));
    EXPECT_EQ(strip.FreqEdit()->GetCode(), kFreqCodeMax);
    EXPECT_EQ(strip.QEdit()->GetCode(), kQIndexCount - 1);
}

TEST_F(StripTest, TheSliderAtItsTopGivesTwelveDbAndPostsBandEdited) {
    Notices notices(&strip, &CEQDlg::bandEdited);
    strip.GainSlider()->setFocus();
    QTest::keyClick(strip.GainSlider(), Qt::Key_Home);
    EXPECT_TRUE(notices.Immediate().empty()) << "the slider's report is posted";
    const auto& delivered = notices.Delivered();
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back(), (Notice{kBand}));
    EXPECT_EQ(Record().gainCode, 180);
    EXPECT_EQ(strip.GainEdit()->text(), QStringLiteral("12.0"));
    // The entry of the curve at the band's own frequency, where a peaking filter reaches its full
    // gain.
    const int entry = Record().freqCode.get() + 35;
    EXPECT_NEAR(Section().Db()[std::size_t(entry)], 12.0, 1e-6);
    EXPECT_EQ(graph.SelectedIndex(), kBand) << "the graph highlights the band";
}

TEST_F(StripTest, TypingAFrequencyAndEnterMovesTheMarker) {
    Notices notices(&strip, &CEQDlg::bandEdited);
    TypeInto(*strip.FreqEdit(), "1000");
    EXPECT_EQ(Record().freqCode.get(), kFreqCode1kHz);
    EXPECT_EQ(Section().Marker().left, int(FreqToX(1000.0, 600)) - 8 + 35);
    EXPECT_EQ(notices.Immediate(), (std::vector<Notice>{{kBand}})) << "sent at once";
    EXPECT_EQ(graph.SelectedIndex(), kBand);
}

TEST_F(StripTest, TypedGainAndQGoIntoTheBand) {
    TypeInto(*strip.GainEdit(), "-6");
    // With 12 dB at code 180 and -6 dB at 90, a decibel is five codes and 0 dB falls on 120; -6
    // gives 120 - 30 = 90.
    EXPECT_EQ(Record().gainCode, 90);
    EXPECT_EQ(strip.GainSlider()->GetValue(), 90) << "the slider follows the edit";
    TypeInto(*strip.QEdit(), "2");
    EXPECT_EQ(Record().qIndex, NearestQIndex(2.0));
    EXPECT_DOUBLE_EQ(Section().Q(), 2.0);
}

TEST_F(StripTest, ChoosingBypassFlattensTheCurveAtOnceAndKeepsTheMarker) {
    // 150 is 30 codes above 0 dB, so 6 dB, enough for the peak to pass the 5 dB asked for below.
    Section().SetGainCode(150);
    strip.Refresh();
    const Rect markerBefore = Section().Marker();
    ASSERT_GT(*std::max_element(Section().Db().begin(), Section().Db().end()), 5.0);
    Notices notices(&strip, &CEQDlg::bandEdited);
    // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the signal is
    // raised by hand with the chosen index.
    Q_EMIT strip.TypeList()->activated(kEqBypass);
    EXPECT_EQ(Record().kind, kEqBypass);
    EXPECT_TRUE(std::all_of(Section().Db().begin(), Section().Db().end(), [](double db) { return db == 0.0; }));
    EXPECT_EQ(Section().Marker(), markerBefore);
    EXPECT_EQ(notices.Immediate(), (std::vector<Notice>{{kBand}}));
}

TEST_F(StripTest, DraggingTheMarkerMovesTheSliderAndTheEditsFollowOnRefresh) {
    const QPoint from = Q(Section().Marker().Center());
    Drag(graph, from, from + QPoint(0, -50));
    ASSERT_GT(Record().gainCode, kGainCodeZeroDb);
    EXPECT_EQ(strip.GainSlider()->GetValue(), Record().gainCode) << "moved during the drag";
    EXPECT_EQ(strip.GainEdit()->text(), QStringLiteral("0.0")) << "the edits wait for the page";
    // Fills the edits from the record once the drag is over and puts the focus on the gain edit.
    strip.RefreshAndFocus();
    EXPECT_EQ(strip.GainEdit()->GetCode(), Record().gainCode);
    EXPECT_TRUE(strip.GainEdit()->hasFocus());
}

TEST_F(StripTest, ABandTheStripLeftNoLongerMovesItsSlider) {
    strip.BindBand(kBand + 1);
    EXPECT_EQ(Section().GetLinkedSlider(), nullptr);
    EXPECT_NE(TheCurveSets().eqMusicL.GetAt(kBand + 1)->GetLinkedSlider(), nullptr);
    const int shown = strip.GainSlider()->GetValue();
    // Drags the old section directly; a link left on it would pull the slider, which now belongs
    // to the next band.
    Section().BeginDrag(Section().Marker().Center());
    Section().DragBand(Section().Marker().Center() + Point{0, -40});
    EXPECT_EQ(strip.GainSlider()->GetValue(), shown);
}

TEST_F(StripTest, ANumberThatNamesNoSetKeepsTheBoundSection) {
    strip.SetSet(kEqDynMusicL, true);
    EXPECT_EQ(strip.Section(), &Section());
    // Changing the set alone is enough: the strip keeps its band index and binds the same band of
    // the new set.
    strip.SetSet(kEqMusicR, true);
    EXPECT_EQ(strip.Section(), TheCurveSets().eqMusicR.GetAt(kBand));
}

TEST(StripLifetime, AStripGoneLeavesNoSliderOnItsSection) {
    StartModel();
    CFilter& section = *TheCurveSets().eqMusicL.GetAt(0);
    {
        // The block ends the strip's life while the section lives on in the curve sets, where a
        // link left behind would point at a destroyed slider.
        CEQDlg strip;
        strip.SetSet(kEqMusicL, false);
        strip.BindBand(0);
        ASSERT_NE(section.GetLinkedSlider(), nullptr);
    }
    EXPECT_EQ(section.GetLinkedSlider(), nullptr);
}

}  // namespace
}  // namespace t6::test
