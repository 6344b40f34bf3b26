// SPDX-License-Identifier: GPL-3.0-or-later
// Undo step names by the field table, in both languages, and the estimate
// of change frames that decides between single frames and a bulk write.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "app/StepNames.h"
#include "app_test_support.h"
#include "fields/field_table.h"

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

// Every setting of the field table, changed alone, names its undo step as
// the table's words name the field, with words for every part of its name,
// and no two settings share a name in either language.
TEST(StepNames, EverySettingChangedAloneNamesItsStepByItsOwnWords) {
    StartModelAfresh();
    const EditableState before{TheModel().image, TheModel().system};
    std::map<std::string, std::string> english, chinese;
    for (const FieldInfo& field : AllFields()) {
        if (field.role != FieldRole::Setting || field.form.minimum == field.form.maximum) continue;
        SCOPED_TRACE(field.name);
        EditableState after = before;
        const unsigned value = ReadField(field, before.image, before.system);
        WriteField(field, value == field.form.minimum ? field.form.maximum : field.form.minimum, after.image,
                   after.system);
        const EditStep step{{}, 0, DiffEditable(before, after)};
        for (const bool inChinese : {false, true}) {
            const std::string name = StepName(step, inChinese);
            EXPECT_EQ(name, ReadableFieldName(field.name, inChinese));
            // A member without words would stay as it is: "freqCode", "bands[3]".
            EXPECT_EQ(name.find_first_of(".[]"), std::string::npos) << name;
            for (std::size_t i = 1; i < name.size(); ++i)
                EXPECT_FALSE(std::islower(static_cast<unsigned char>(name[i - 1])) &&
                             std::isupper(static_cast<unsigned char>(name[i])))
                    << name;
            auto& seen = inChinese ? chinese : english;
            const auto [at, fresh] = seen.emplace(name, field.name);
            EXPECT_TRUE(fresh) << name << " names " << at->second << " too";
        }
    }
    EXPECT_GT(english.size(), 1000u);
}

}  // namespace
}  // namespace t6::app::test
