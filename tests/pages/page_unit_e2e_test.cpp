// SPDX-License-Identifier: GPL-3.0-or-later
// The music page against the virtual unit over a pseudo-terminal: marker
// drags on the graph reach the unit as the change detector's frames, and
// once a drag ends the unit holds what the program holds.
#include <gtest/gtest.h>

#include "pages/page_on_unit_support.h"
#include "pages/MusicDlg.h"

namespace t6::test {
namespace {

// Each test notes the length of the unit's frame log, drags a marker on the page's graph and pumps
// the event loop until the unit's image equals the program's. Only then are the frames logged
// since that mark filtered by command and checked, and the codes held by the unit compared. The
// fixture connects before it builds the page, so the page loads from an image already tied to the
// unit.
constexpr int kDraggedBand = 4;
constexpr int kMusicLeftCrossoverPair = 0;

class PageOnUnitTest : public PageOnUnitFixture {
protected:
    void SetUp() override {
        ConnectToUnit();
        page_ = std::make_unique<pages::CMusicDlg>();
        page_->resize(1125, 532);
        page_->UpdateFromImage();
        page_->show();
    }
    void TearDown() override {
        // The page goes before the base class takes down what it was working on.
        page_.reset();
        EndToEndTest::TearDown();
    }
    void SlowDrag(QPoint from, QPoint to, int steps) { PageOnUnitFixture::SlowDrag(page_->Graph(), from, to, steps); }

    std::unique_ptr<pages::CMusicDlg> page_;
};

TEST_F(PageOnUnitTest, ABandDragArrivesAsBandFramesAndTheUnitEndsWithTheProgramsImage) {
    const std::size_t before = unit_->FrameLog().size();
    CFilter& band = *TheCurveSets().eqMusicL.GetAt(kDraggedBand);
    const QPoint from = Q(band.Marker().Center());
    // Qt's y grows downwards, so -60 raises the gain, which the check above the 0 dB code below
    // relies on.
    SlowDrag(from, from + QPoint(70, -60), 6);
    ASSERT_TRUE(Pump([&] { return UnitHoldsTheImage(); }, 3000ms));

    int bandFrames = 0;
    for (const UnitFrame& f : FramesToUnit(before)) {
        if (f.command != kCmdEqBand) continue;
        EXPECT_EQ(f.index, kDraggedBand) << "only the dragged band travels";
        ++bandFrames;
    }
    // One frame could be the final state alone; two is the least that shows a position on the way
    // was sent.
    EXPECT_GE(bandFrames, 2) << "the unit follows the drag, not only its end";
    const EqBand held = unit_->State().image.musicLeft.bands[kDraggedBand];
    EXPECT_GT(held.gainCode, kGainCodeZeroDb);
    EXPECT_EQ(held.freqCode.get(), TheModel().image.musicLeft.bands[kDraggedBand].freqCode.get());
}

TEST_F(PageOnUnitTest, ACrossoverDragArrivesAsCrossoverFramesOfItsPairAndSide) {
    struct Case {
        bool lowPass;
        int dx;
    } cases[] = {{false, 220}, {true, -200}};
    // The cases share one unit and model, so the low-pass drag starts with the high-pass already
    // moved. The log mark is taken anew for each.
    for (const Case& c : cases) {
        const std::size_t before = unit_->FrameLog().size();
        CKTVEQ& set = TheCurveSets().eqMusicL;
        CFilter& side = c.lowPass ? *set.GetLowPass() : *set.GetHighPass();
        // A point of the side's marker that no band marker covers.
        QPoint from = Q(side.Marker().Center());
        // Tries each y down the marker at its centre x and takes the first that no other marker
        // covers. The side itself is skipped, since its own marker contains each point tried.
        for (int y = side.Marker().top; y < side.Marker().bottom; ++y) {
            bool covered = false;
            for (int i = 0; i < set.GetSize(); ++i)
                covered |= set.GetAt(i) != &side && controls::eqgraph::Contains(set.GetAt(i)->Marker(), {from.x(), y});
            if (!covered) {
                from.setY(y);
                break;
            }
        }
        // A move off the last crossover marker only forgets it; the next
        // one finds the marker under the pointer.
        MoveTo(page_->Graph(), from);
        MoveTo(page_->Graph(), from);
        ASSERT_EQ(page_->Graph().ActiveSection(), &side) << c.lowPass;
        SlowDrag(from, from + QPoint(c.dx, 0), 5);
        ASSERT_TRUE(Pump([&] { return UnitHoldsTheImage(); }, 3000ms)) << c.lowPass;
        int crossoverFrames = 0;
        for (const UnitFrame& f : FramesToUnit(before)) {
            if (f.command != kCmdCrossover) continue;
            EXPECT_EQ(f.index, kMusicLeftCrossoverPair);
            EXPECT_EQ(f.payload[0], c.lowPass ? 1 : 0) << "the side byte";
            ++crossoverFrames;
        }
        EXPECT_GE(crossoverFrames, 1) << c.lowPass;
        // A local copy, so that the reference taken into it below stays valid to the end of the
        // pass.
        const ParamImage held = unit_->State().image;
        const CrossoverRecord& record = c.lowPass ? held.musicLeft.lowPass : held.musicLeft.highPass;
        const CrossoverRecord& program =
            c.lowPass ? TheModel().image.musicLeft.lowPass : TheModel().image.musicLeft.highPass;
        EXPECT_EQ(record.freqCode.get(), program.freqCode.get());
    }
}

}  // namespace
}  // namespace t6::test
