// SPDX-License-Identifier: GPL-3.0-or-later
// Values no page could have set, as a damaged or foreign file holds them: the
// first one is found and named, in a preset and in a bank.
#include <gtest/gtest.h>

#include <random>

#include "fields/field_range.h"
#include "model/model.h"

namespace t6 {
namespace {

PresetRecords Defaults() {
    LoadDefaults();
    return {TheModel().system, TheModel().image};
}

TEST(FieldRangeTest, TheProgramsOwnStatesAreInRange) {
    const PresetRecords defaults = Defaults();
    EXPECT_FALSE(FirstFieldOutOfRange(defaults)) << OutOfRangeText(*FirstFieldOutOfRange(defaults));
    // The name takes any text, the passwords and the checksum any byte.
    PresetRecords named = defaults;
    named.image.presetName.fill('\xFF');
    named.image.imageSum = 0xFF;
    named.system.panelPassword.fill('\x01');
    EXPECT_FALSE(FirstFieldOutOfRange(named));
    BankRecords bank;
    bank.bankSystem = defaults.system;
    bank.slots.fill(defaults.image);
    bank.systemBank.fill(defaults.system);
    bank.hasSystemBank = true;
    EXPECT_FALSE(FirstFieldOutOfRange(bank));
}

TEST(FieldRangeTest, TheFirstFieldOutsideItsRangeIsNamedWithItsValueAndRange) {
    struct Case {
        void (*damage)(PresetRecords&);
        const char* text;
    };
    const Case cases[] = {
        {[](PresetRecords& r) { r.image.musicLeft.bands[0].qIndex = 150; },
         "field musicLeft.bands[0].qIndex holds 150, outside 0..100"},
        {[](PresetRecords& r) { r.system.maxVolume[0] = 200; }, "field system.maxVolume[0] holds 200, outside 0..70"},
        // The mute bit is no part of the level.
        {[](PresetRecords& r) { r.system.masterVolume[2] = 0x80 | 100; },
         "field system.masterVolume[2] holds 228, outside 0..84, plus 128 when muted"},
        // Table order: the image before the system record.
        {[](PresetRecords& r) {
             r.system.maxVolume[0] = 200;
             r.image.echoA.volume = 250;
         },
         "field echoA.volume holds 250"},
    };
    for (const Case& c : cases) {
        PresetRecords file = Defaults();
        c.damage(file);
        const auto found = FirstFieldOutOfRange(file);
        ASSERT_TRUE(found) << c.text;
        EXPECT_TRUE(OutOfRangeText(*found).starts_with(c.text)) << OutOfRangeText(*found);
    }
}

TEST(FieldRangeTest, ABankNamesTheModeOfItsRecord) {
    const PresetRecords defaults = Defaults();
    BankRecords bank;
    bank.bankSystem = defaults.system;
    bank.slots.fill(defaults.image);
    bank.systemBank.fill(defaults.system);
    bank.hasSystemBank = true;
    bank.slots[2].echoB.repeat = 255;
    bank.systemBank[6].maxVolume[1] = 255;
    auto found = FirstFieldOutOfRange(bank);
    ASSERT_TRUE(found);
    EXPECT_TRUE(OutOfRangeText(*found).starts_with("mode 3: field echoB.repeat holds 255")) << OutOfRangeText(*found);
    bank.slots[2] = defaults.image;
    found = FirstFieldOutOfRange(bank);
    ASSERT_TRUE(found);
    EXPECT_TRUE(OutOfRangeText(*found).starts_with("mode 7: field system.maxVolume[1]")) << OutOfRangeText(*found);
    // The older form has no records per mode: what they would hold is not read.
    bank.hasSystemBank = false;
    EXPECT_FALSE(FirstFieldOutOfRange(bank));
}

TEST(FieldRangeTest, RandomBytesAreNamed) {
    std::mt19937 random(2778);
    std::array<std::uint8_t, kPresetFileSize> bytes{};
    for (int trial = 0; trial < 20; ++trial) {
        for (std::uint8_t& b : bytes) b = std::uint8_t(random());
        const auto records = ParsePreset(bytes);
        ASSERT_TRUE(records);
        EXPECT_TRUE(FirstFieldOutOfRange(*records)) << "trial " << trial;
    }
}

}  // namespace
}  // namespace t6
