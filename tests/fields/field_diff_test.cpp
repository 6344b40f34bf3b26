// SPDX-License-Identifier: GPL-3.0-or-later
// Differences by field name between two states of the unit.
#include "fields/field_diff.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/model.h"

namespace t6 {
namespace {

// Checks which fields DifferingFields names when two states of the unit are compared. Both states
// start from the factory defaults and are edited apart; the names come back in the order of the
// field table and are compared as a list. A linked pair changed alike must show its left side
// alone, provided the link is on in both states. The states are copies, but the defaults are made
// in the one global model.
struct State {
    ParamImage image;
    SystemRecord system;
};

// The model is global, so it is reset before the defaults are loaded and nothing from an earlier
// test gets in. The result is a copy, so a second call cannot disturb the first.
State Defaults() {
    ResetModelForTest();
    LoadDefaults();
    return {TheModel().image, TheModel().system};
}

std::vector<std::string> Names(const std::vector<FieldDifference>& differences) {
    std::vector<std::string> names;
    for (const FieldDifference& d : differences) names.push_back(d.field->name);
    return names;
}

std::size_t SettingCount() {
    std::size_t count = 0;
    for (const FieldInfo& field : AllFields()) count += field.role == FieldRole::Setting;
    return count;
}

TEST(FieldDiffTest, PairsOfStatesGiveTheirDifferingFieldsInTableOrder) {
    using Edit = std::function<void(State&)>;
    struct Case {
        const char* name;
        // Both start from fresh defaults, so after does not build on before: a link that is to be
        // on in both states must be set by both edits.
        Edit before, after;
        std::vector<std::string> differing;
    };
    const Edit none = [](State&) {};
    const auto musicLinked = [](State& s) { s.image.musicLink = 1; };
    const Case cases[] = {
        {"identical", none, none, {}},
        {"one field", none, [](State& s) { s.image.echoA.delay.set(4800); }, {"echoA.delay"}},
        {"fields of both records, in table order",
         none,
         [](State& s) {
             // Edited in the reverse of the expected order, so that a list in edit order cannot
             // pass for one in table order.
             s.system.inputSelect = 3;
             s.image.outputMode = 2;
             s.image.micLeft.level = 7;
         },
         {"micLeft.level", "outputMode", "system.inputSelect"}},
        {"a linked pair changed alike shows once",
         musicLinked,
         [](State& s) {
             s.image.musicLink = 1;
             s.image.musicLeft.bands[3].gainCode = 130;
             s.image.musicRight.bands[3].gainCode = 130;
         },
         {"musicLeft.bands[3].gainCode"}},
        {"a pair linked on one side only shows both",
         none,
         [](State& s) {
             s.image.musicLink = 1;
             s.image.musicLeft.bands[3].gainCode = 130;
             s.image.musicRight.bands[3].gainCode = 130;
         },
         {"musicLeft.bands[3].gainCode", "musicRight.bands[3].gainCode", "musicLink"}},
        {"a linked right side that changed otherwise shows",
         musicLinked,
         [](State& s) {
             s.image.musicLink = 1;
             s.image.musicLeft.bands[3].gainCode = 130;
             s.image.musicRight.bands[3].gainCode = 131;
         },
         {"musicLeft.bands[3].gainCode", "musicRight.bands[3].gainCode"}},
        {"a linked right output channel keeps its own mute and delay",
         [](State& s) { s.image.mainLink = 1; },
         [](State& s) {
             s.image.mainLink = 1;
             // With the link on in both states the right channel's mix level is folded into the
             // left's, while mute and delay are listed for both sides: six changes give five
             // names.
             for (const int channel : {kMainL, kMainR}) {
                 OutputChannel& c = s.image.outputSets[2].channels[channel];
                 c.mix[0].level = 90;
                 c.mute = 1;
                 c.delay.set(300);
             }
         },
         {"outputSets[2].channels[0].mute", "outputSets[2].channels[0].mix[0].level", "outputSets[2].channels[0].delay",
          "outputSets[2].channels[1].mute", "outputSets[2].channels[1].delay"}},
        {"passwords and the checksum are not compared",
         none,
         [](State& s) {
             s.system.systemPassword[2] = '9';
             s.system.panelPassword[0] = '9';
             s.image.imageSum = 0x42;
         },
         {}},
    };
    for (const Case& c : cases) {
        State before = Defaults(), after = Defaults();
        c.before(before);
        c.after(after);
        EXPECT_EQ(Names(DifferingFields(before.image, before.system, after.image, after.system)), c.differing)
            << c.name;
    }
}

TEST(FieldDiffTest, EveryFieldChangedListsEverySettingOnceWithBothValues) {
    const State before = Defaults();
    State after = before;
    // Adding 1 changes any byte, as 255 wraps to 0, so no field can keep its value. Passwords, the
    // checksum and unused bytes change too and must still not be listed.
    for (std::uint8_t& byte : Bytes(after.image)) byte = std::uint8_t(byte + 1);
    for (std::uint8_t& byte : Bytes(after.system)) byte = std::uint8_t(byte + 1);
    const auto differences = DifferingFields(before.image, before.system, after.image, after.system);
    // The links are off before, so no pair is folded.
    EXPECT_EQ(differences.size(), SettingCount());
    for (const FieldDifference& d : differences) {
        EXPECT_EQ(d.before, ReadField(*d.field, before.image, before.system)) << d.field->name;
        EXPECT_EQ(d.after, ReadField(*d.field, after.image, after.system)) << d.field->name;
    }
}

}  // namespace
}  // namespace t6
