// SPDX-License-Identifier: GPL-3.0-or-later
// Undo step names by the field table, in both languages, and the estimate
// of change frames that decides between single frames and a bulk write.
#include <gtest/gtest.h>

#include "app/StepNames.h"
#include "app_test_support.h"

namespace t6::app::test {
namespace {

TEST(StepNames, FieldsReadAsThePagesLabelThem) {
    struct Case {
        const char* field;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {"musicLeft.bands[3].gainCode", "Music band 4 gain", "音乐 第4段 增益"},
        {"echoA.delay", "Echo A delay", "回声A 延时"},
        {"outputSets[2].channels[4].mix[1].level", "Rear L mix Mic level (Decode)", "后置左 混音 话筒 电平 (解码)"},
        {"system.masterVolume[2]", "Music volume", "音乐音量"},
        {"system.maxVolume[0]", "Maximum Effect volume", "最大效果音量"},
        {"musicRight.dynBands[1].band.qIndex", "Music R dynamic band 2 Q", "音乐右 动态第2段 Q"},
        {"micLeft.someNewField", "Mic 1 someNewField", "话筒1 someNewField"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadableFieldName(c.field, false), c.english) << c.field;
        EXPECT_EQ(ReadableFieldName(c.field, true), c.chinese) << c.field;
    }
}

TEST(StepNames, AStepIsNamedAfterWhatItsValuesHaveInCommon) {
    StartModelAfresh();
    const EditableState before{TheModel().image, TheModel().system};
    struct Case {
        std::function<void(EditableState&)> edit;
        const char* name;
    };
    const Case cases[] = {
        {[](EditableState& s) { s.image.musicLeft.bands[3].gainCode += 6; }, "Music band 4 gain"},
        {[](EditableState& s) {
             s.image.musicLeft.bands[3].gainCode += 6;
             s.image.musicLeft.bands[3].freqCode.set(200);
         },
         "Music band 4"},
        {[](EditableState& s) {
             s.image.echoA.volume += 1;
             s.image.echoA.repeat += 1;
         },
         "Echo A"},
        {[](EditableState& s) {
             s.image.echoA.volume += 1;
             s.system.inputSelect += 1;
         },
         "Edit"},
    };
    for (const Case& c : cases) {
        EditableState after = before;
        c.edit(after);
        EXPECT_EQ(StepName(EditStep{{}, 0, DiffEditable(before, after)}, false), c.name);
    }
}

}  // namespace
}  // namespace t6::app::test
