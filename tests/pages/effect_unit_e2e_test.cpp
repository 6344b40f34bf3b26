// SPDX-License-Identifier: GPL-3.0-or-later
// The effect page against the virtual unit over a pseudo-terminal: a drag
// of the echo A volume slider, an echo B delay change and a reverb band
// drag reach the unit as the change detector's frames, and afterwards the
// unit holds what the program holds.
#include <QTest>

#include <gtest/gtest.h>

#include "controls/BitmapSlider.h"
#include "pages/page_on_unit_support.h"
#include "pages/Effect_Dlg.h"

namespace t6::test {
namespace {

// Indices of the change detector's lists: echo A's wet volume in list A,
// echo B's delay in list D, the reverb's first band in list B (after the
// 90 music and microphone bands and echo A's seven).
constexpr int kEchoAVolumeLevel = 1;
constexpr int kEchoBDelayTime = 6;
constexpr int kReverbFirstBand = 97;
constexpr int kDraggedBand = 3;

class EffectPageOnUnitTest : public PageOnUnitFixture {
protected:
    void SetUp() override {
        ConnectToUnit();
        page_ = std::make_unique<pages::CEffect_Dlg>();
        page_->resize(1125, 532);
        page_->UpdateFromImage();
        page_->show();
        QApplication::setActiveWindow(page_.get());
    }
    void TearDown() override {
        page_.reset();
        EndToEndTest::TearDown();
    }
    // A drag along a horizontal slider, in steps, the link running between
    // them as it would while the hand moves.
    void DragSlider(controls::CBitmapSlider& slider, int dx, int steps) {
        const QPoint from(slider.ThumbCentre(), slider.height() / 2);
        QTest::mousePress(&slider, Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(&slider, from + QPoint(dx * i / steps, 0));
            PumpFor(60ms);
        }
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, from + QPoint(dx, 0));
        PumpFor(20ms);  // the report of the release
    }

    std::unique_ptr<pages::CEffect_Dlg> page_;
};

TEST_F(EffectPageOnUnitTest, AnEchoAVolumeDragArrivesAsLevelFramesWithTheNewCode) {
    const std::size_t before = unit_->FrameLog().size();
    const int start = TheModel().image.echoA.volume;
    EXPECT_EQ(start, unit_->State().image.echoA.volume) << "read from the unit";
    controls::CBitmapSlider& slider = *page_->EchoPage().Head().Volume().Slider();
    ASSERT_EQ(slider.GetPos(), start);
    DragSlider(slider, 60, 5);
    ASSERT_TRUE(Pump([&] { return UnitHoldsTheImage(); }, 3000ms));
    const int dragged = TheModel().image.echoA.volume;
    ASSERT_GT(dragged, start);

    const auto levels = FramesOf(before, kCmdLevel);
    ASSERT_FALSE(levels.empty());
    for (const UnitFrame& f : levels) EXPECT_EQ(f.index, kEchoAVolumeLevel) << "only echo A's wet volume";
    EXPECT_EQ(levels.back().payload, (std::vector<std::uint8_t>{std::uint8_t(dragged)}));
    EXPECT_EQ(unit_->State().image.echoA.volume, dragged);
}

TEST_F(EffectPageOnUnitTest, AnEchoBDelayAndAReverbBandDragArriveAsTheirFrames) {
    std::size_t before = unit_->FrameLog().size();
    page_->Selectors().Button(1)->click();
    controls::CBitmapSlider& delay = *page_->EchoPage().Delay().Slider();
    delay.setFocus();
    QTest::keyClick(&delay, Qt::Key_End);
    // The slider posts its report; the page stores on it.
    ASSERT_TRUE(Pump([&] { return TheModel().image.echoB.delay.get() == 5000 && UnitHoldsTheImage(); }, 3000ms));
    const auto times = FramesOf(before, kCmdTime);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0].index, kEchoBDelayTime);
    EXPECT_EQ(times[0].payload, (std::vector<std::uint8_t>{5000 & 0xFF, 5000 >> 8})) << "little-endian";
    EXPECT_EQ(unit_->State().image.echoB.delay.get(), 5000);
    EXPECT_NE(unit_->State().image.echoA.delay.get(), 5000);

    before = unit_->FrameLog().size();
    page_->Selectors().Button(2)->click();
    CFilter& band = *TheCurveSets().eqReverb.GetAt(kDraggedBand);
    band.SetKind(FilterKind::Peaking);
    const QPoint from = Q(band.Marker().Center());
    SlowDrag(page_->Graph(), from, from + QPoint(60, -50), 6);
    ASSERT_TRUE(Pump([&] { return UnitHoldsTheImage(); }, 3000ms));
    const auto bands = FramesOf(before, kCmdEqBand);
    ASSERT_GE(bands.size(), 2u) << "the unit follows the drag, not only its end";
    for (const UnitFrame& f : bands) EXPECT_EQ(f.index, kReverbFirstBand + kDraggedBand);
    const EqBand held = unit_->State().image.reverb.bands[kDraggedBand];
    EXPECT_GT(held.gainCode, kGainCodeZeroDb);
    EXPECT_EQ(std::memcmp(&held, &TheModel().image.reverb.bands[kDraggedBand], sizeof(EqBand)), 0);
}

}  // namespace
}  // namespace t6::test
