// SPDX-License-Identifier: GPL-3.0-or-later
// The output page against the virtual unit over a pseudo-terminal: edits in
// the Decode set reach the unit's third set and the channel shown, and a
// mode change with every set in step with the unit is one command 142.
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

#include "controls/BitmapSlider.h"
#include "pages/page_on_unit_support.h"
#include "pages/show_page.h"
#include "pages/MainDlg.h"
#include "protocol/link_lock.h"

namespace t6::test {
namespace {

constexpr int kDecodeSet = 2;
constexpr int kDiscoSet = 1;
// Command 2 index of Rear L's mix levels (the fourth channel of list A's
// order 0, 2, 3, 4, 6, 1, 5, 7), command 5 index of Rear R's delay.
constexpr int kRearLMixIndex = 5 * 3 + 8;
constexpr int kRearRDelayIndex = 10 + kRearR;

class OutputPageOnUnitTest : public PageOnUnitFixture {
protected:
    void SetUp() override {
        ConnectToUnit();
        page_ = std::make_unique<pages::CMainDlg>();
        TheModel().view.currentPage = kTabRear;
        page_->ShowOutputTab();
        ShowPage(*page_);
        QApplication::setActiveWindow(page_.get());  // the sliders take keys
    }
    void TearDown() override {
        page_.reset();
        EndToEndTest::TearDown();
    }

    template <typename T>
    T* Control(int id) {
        T* control = page_->findChild<T*>(QString::number(id), Qt::FindDirectChildrenOnly);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    controls::CBitButton* Button(int id) { return Control<controls::CBitButton>(id); }
    void Key(int sliderId, Qt::Key key, int times = 1) {
        auto* slider = Control<controls::CBitmapSlider>(sliderId);
        slider->setFocus();
        for (int i = 0; i < times; ++i) QTest::keyClick(slider, key);
        QCoreApplication::processEvents();  // the slider posts its report; the page stores on it
    }
    // Setting frames the unit received since `from`; meter polls left out.
    std::vector<UnitFrame> SettingFramesToUnit(std::size_t from) const {
        std::vector<UnitFrame> frames;
        for (UnitFrame& f : FramesToUnit(from))
            if (f.command != kCmdMeterLevels && f.command != kCmdMeterLimiters) frames.push_back(std::move(f));
        return frames;
    }

    std::unique_ptr<pages::CMainDlg> page_;
};

TEST_F(OutputPageOnUnitTest, MixAndDelayEditsOnRearInTheDecodeSetArriveInTheUnitsThirdSet) {
    const ParamImage before = unit_->State().image;
    Button(3710)->click();
    ASSERT_TRUE(Pump([&] { return unit_->State().image.outputMode == kOutputDecode; }, 3000ms));

    const std::size_t from = unit_->FrameLog().size();
    Key(3722, Qt::Key_Up, 30);  // echo A into Rear L, step by step
    Button(3702)->click();      // Rear R for the delay
    Key(3730, Qt::Key_End);
    ASSERT_TRUE(Pump([&] { return UnitHoldsTheImage(); }, 3000ms));

    const ParamImage unitImage = unit_->State().image;
    const OutputSet& held = unitImage.outputSets[kDecodeSet];
    const OutputChannel& program = TheModel().image.outputSets[kDecodeSet].channels[kRearL];
    EXPECT_GT(program.mix[kMixEchoA].level, 0);
    EXPECT_EQ(held.channels[kRearL].mix[kMixEchoA].level, program.mix[kMixEchoA].level);
    EXPECT_EQ(held.channels[kRearR].delay.get(), 1500);
    for (int s : {0, 1}) {
        const OutputSet& untouched = unitImage.outputSets[std::size_t(s)];
        EXPECT_EQ(std::memcmp(&untouched, &before.outputSets[std::size_t(s)], sizeof(OutputSet)), 0) << "set " << s;
    }
    bool mixFrame = false, delayFrame = false;
    for (const UnitFrame& f : SettingFramesToUnit(from)) {
        mixFrame |= f.command == kCmdLevel && f.index == kRearLMixIndex + kMixEchoA;
        delayFrame |= f.command == kCmdTime && f.index == kRearRDelayIndex;
        EXPECT_TRUE(f.command == kCmdLevel || f.command == kCmdTime) << f.command << ":" << f.index;
    }
    EXPECT_TRUE(mixFrame);
    EXPECT_TRUE(delayFrame);
}

TEST_F(OutputPageOnUnitTest, AModeChangeWithEverySetInStepIsOneCommand142) {
    ASSERT_EQ(TheModel().image.outputMode, kOutputSing);
    // The sets differ from each other (the Disco set's Rear L delay), but
    // each is what the unit holds.
    ASSERT_NE(TheModel().image.outputSets[kDiscoSet].channels[kRearL].delay.get(),
              TheModel().image.outputSets[0].channels[kRearL].delay.get());
    const std::size_t from = unit_->FrameLog().size();
    Button(3709)->click();
    ASSERT_TRUE(Pump([&] { return unit_->State().image.outputMode == kOutputDisco; }, 3000ms));
    ASSERT_TRUE(Pump([&] { return UnitHoldsTheImage(); }, 3000ms));
    const auto frames = SettingFramesToUnit(from);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, kCmdOutputMode);
    EXPECT_EQ(frames[0].index, kOutputDisco);
    // The page shows the Disco set.
    EXPECT_EQ(
        Control<controls::CEdit_Static>(1281)->Text(),
        QString::fromStdString(pages::DelayText(TheModel().image.outputSets[kDiscoSet].channels[kRearL].delay.get())));
}

TEST_F(OutputPageOnUnitTest, ChangesOfTheNewSetMadeWithTheModeChangeReachTheNewSet) {
    // A state put back at once (an undo, an A/B switch): a new mode and the
    // new set's values, none of it sent yet.
    const ParamImage before = unit_->State().image;
    {
        std::lock_guard lock(LinkLock());
        TheModel().image.outputSets[kDecodeSet].channels[kRearL].delay.set(777);
        TheModel().image.outputMode = kOutputDecode;
    }
    ASSERT_TRUE(Pump([&] { return UnitHoldsTheImage(); }, 3000ms));
    const ParamImage held = unit_->State().image;
    EXPECT_EQ(held.outputSets[kDecodeSet].channels[kRearL].delay.get(), 777);
    EXPECT_EQ(std::memcmp(&held.outputSets[0], &before.outputSets[0], sizeof(OutputSet)), 0)
        << "the new set's change landed in the old set";
}

}  // namespace
}  // namespace t6::test
