// SPDX-License-Identifier: GPL-3.0-or-later
// The pages against the virtual unit over a pseudo-terminal: loading a page
// tells the unit nothing; microphone band drags and dynamic-EQ edits reach
// it as the change detector's frames, and afterwards the unit holds what
// the program holds.
#include <gtest/gtest.h>

#include <functional>

#include "pages/page_test_support.h"
#include "pages/page_on_unit_support.h"
#include "pages/show_page.h"
#include "pages/DEQ_Dlg.h"
#include "pages/Effect_Dlg.h"
#include "pages/MainDlg.h"
#include "pages/Mic_Dlg.h"
#include "pages/MusicDlg.h"
#include "pages/SysDlg.h"

namespace t6::test {
namespace {

// Real pages are opened on a unit whose settings differ from the defaults, so that a mistaken
// write would show. One test loads each page under both languages and both modes and lets nothing
// but meter polls through. The other two edit a microphone band or the dynamic EQ, wait until both
// images are equal, then check the command and index of the frames logged since a mark. Those
// indices run across channels, so a band's place in its own channel is added to the channel's
// first index.
constexpr int kMicLeftFirstBand = 40;  // list B: music left 15 + 5, music right 15 + 5, then mic 1

// Settings the unit holds that differ from the program's defaults on the
// microphone and dynamic-EQ records, every one within its control's range.
sim::UnitState UnitWithMicAndDeqSettings() {
    sim::UnitState state = DistinctUnitState();
    ParamImage& image = state.image;
    image.micLeft.level = 33;
    image.micLeft.feedback = 3;
    image.micRight.level = 7;
    image.micRight.compressor.ratio = 30;
    image.micLeft.bands[19].gainCode = 150;
    image.musicLeft.dynBands[1].threshold = 55;
    image.musicRight.dynBands[2].band.gainCode = 170;
    image.musicRight.dynBands[0].ratio = 12;
    return state;
}

class PagesOnUnitTest : public PageOnUnitFixture {
protected:
    void SetUp() override { ConnectToUnit(UnitWithMicAndDeqSettings()); }
    // The caller owns the page; as a local of the test body it is destroyed before the fixture's
    // TearDown runs.
    template <typename Page>
    std::unique_ptr<Page> Open() {
        auto page = std::make_unique<Page>();
        ShowPage(*page);
        return page;
    }
};

// A page that wrote while it loaded (a clamped slider storing, a list
// re-storing its index) would overwrite the unit's settings.
TEST_F(PagesOnUnitTest, LoadingAnyPageSendsNoSettingFrame) {
    // The starting point: both images already agree, so a difference at the end can only come from
    // the loads.
    ASSERT_TRUE(UnitHoldsTheImage());
    const std::size_t before = unit_->FrameLog().size();
    // Factories instead of finished pages: each page is built in its own turn, after the channels
    // below are chosen, and destroyed before the next one.
    const std::function<std::unique_ptr<pages::CPageDlg>()> pages[] = {
        [this] { return Open<pages::CMusicDlg>(); }, [this] { return Open<pages::CDEQ_Dlg>(); },
        [this] { return Open<pages::CMic_Dlg>(); },  [this] { return Open<pages::CEffect_Dlg>(); },
        [this] { return Open<pages::CMainDlg>(); },  [this] { return Open<pages::CSysDlg>(); },
    };
    // The right-hand channels are chosen before any page opens, so the loads meet the values given
    // above to micRight and musicRight.
    TheModel().view.micEqChannel = kEqMicR;
    TheModel().view.deqChannel = kEqDynMusicR;
    TheModel().view.musicEqChannel = kEqMusicR;
    for (const auto& open : pages) {
        auto page = open();
        for (bool chinese : {false, true}) {
            for (int fullMode : {0, 1}) {
                TheModel().uiChinese = chinese;
                TheModel().fullMode = fullMode;
                page->UpdateTexts();
                page->UpdateEnables();
                page->UpdateFromImage();
                // Runs the event loop after each of the four combinations, so that a write is sent
                // while its cause is still in place and not undone by the next refresh.
                PumpFor(30ms);
            }
        }
    }
    PumpFor(200ms);
    const auto frames = FramesToUnit(before);
    // Without this a silent link would pass the loop below with nothing to check.
    ASSERT_FALSE(frames.empty()) << "the link kept polling";
    for (const UnitFrame& f : frames)
        EXPECT_TRUE(f.command == kCmdMeterLevels || f.command == kCmdMeterLimiters)
            << "a setting frame " << f.command << ":" << f.index;
    EXPECT_TRUE(UnitHoldsTheImage());
}

TEST_F(PagesOnUnitTest, AMicBandDragArrivesAsBandFramesOfThatBand) {
    auto page = Open<pages::CMic_Dlg>();
    const std::size_t before = unit_->FrameLog().size();
    constexpr int kBand = 7;
    CFilter& band = *TheCurveSets().eqMicL.GetAt(kBand);
    band.SetKind(FilterKind::Peaking);
    PumpFor(100ms);
    const QPoint from = Q(band.Marker().Center());
    MoveTo(page->Graph(), from);
    // Markers may overlap; this makes sure the pointer took hold of the intended band before the
    // drag starts.
    ASSERT_EQ(page->Graph().ActiveSection(), &band);
    SlowDrag(page->Graph(), from, from + QPoint(60, -50), 5);
    ASSERT_TRUE(Pump([&] { return UnitHoldsTheImage(); }, 3000ms));
    int bandFrames = 0;
    for (const UnitFrame& f : FramesToUnit(before)) {
        if (f.command != kCmdEqBand) continue;
        // Band 7 of the first microphone is expected as 40 + 7 = 47.
        EXPECT_EQ(f.index, kMicLeftFirstBand + kBand) << "only the dragged band travels";
        ++bandFrames;
    }
    EXPECT_GE(bandFrames, 2) << "the unit follows the drag";
    EXPECT_GT(unit_->State().image.micLeft.bands[kBand].gainCode, kGainCodeZeroDb);
}

TEST_F(PagesOnUnitTest, DynamicEqEditsArriveAsTheirBandsFrames) {
    // Set before the page opens, because ShowPage runs UpdateEnables as part of the load.
    TheModel().fullMode = 1;
    auto page = Open<pages::CDEQ_Dlg>();
    page->SelectDeqChannel(kEqDynMusicR);
    // The column is the band within the channel. Column 2 starts at gain code 170 from the unit's
    // settings, so the key press has a value to change.
    struct Case {
        const char* name;
        int column;
        std::function<void()> edit;
    } cases[] = {
        {"band frequency", 1, [&] { TypeInto(*page->Column(1).Strip().FreqEdit(), "640"); }},
        {"band gain slider", 2, [&] { Key(page->Column(2).Strip().GainSlider(), Qt::Key_Home); }},
        {"threshold", 0, [&] { Key(page->Column(0).Dynamics().At(0).Slider(), Qt::Key_End); }},
    };
    // Dynamic bands are numbered across both channels, the right one starting at 3; the three
    // cases expect 4, 5 and 3.
    constexpr int kRightFirstDynBand = 3;
    for (const Case& c : cases) {
        const std::size_t before = unit_->FrameLog().size();
        c.edit();
        ASSERT_TRUE(Pump([&] { return UnitHoldsTheImage(); }, 3000ms)) << c.name;
        int ours = 0;
        for (const UnitFrame& f : FramesToUnit(before)) {
            // Polls go on throughout and are passed over. Any other frame must belong to this
            // edit, so a stray setting frame fails the case.
            if (f.command == kCmdMeterLevels || f.command == kCmdMeterLimiters) continue;
            EXPECT_EQ(f.command, kCmdDynEq) << c.name;
            EXPECT_EQ(f.index, kRightFirstDynBand + c.column) << c.name;
            ++ours;
        }
        EXPECT_GE(ours, 1) << c.name;
    }
    // Read from the unit, so the slider's end value has passed through the page, the model and the
    // link.
    EXPECT_EQ(unit_->State().image.musicRight.dynBands[0].threshold, 60);
}

}  // namespace
}  // namespace t6::test
