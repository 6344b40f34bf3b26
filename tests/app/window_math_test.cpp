// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's arithmetic on its own: status texts, master-volume bytes,
// the strips' byte mapping, the start language and the screen rule.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <cstring>
#include <string>

#include "app/WindowMath.h"
#include "model/records.h"

namespace t6::app {
namespace {

// Feeds fixed inputs to free functions and compares the results, with no window or unit involved.
// Most tests walk a local table of cases using EXPECT checks, so a wrong row is reported with its
// input and the remaining rows still run. Name builds the fixed-length preset name field that both
// status text tests pass in.
std::array<char, kPresetNameLength> Name(const char* text) {
    std::array<char, kPresetNameLength> field{};
    // Pads with spaces instead of zeros, so the expected texts only match if the padding is
    // trimmed.
    field.fill(' ');
    // Copies without the terminating zero and cuts text longer than the field.
    std::memcpy(field.data(), text, std::min(std::strlen(text), field.size()));
    return field;
}

// Modes up to 16 show their own number, and those from 17 show F and the number less 16, so 21
// gives F5. The rows for 16 and 17 pin the switch. A blank name still leaves the number and colon.
TEST(ModeStatusText, NumberedAndFactoryModesWithTrimmedNames) {
    struct Case {
        int presetNumber;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {1, "Karaoke", "1:Karaoke"},
        {16, "  Party  ", "16:Party"},
        {17, "F1", "F1:F1"},
        {21, "Cinema", "F5:Cinema"},
        {5, "", "5:"},
    };
    for (const Case& c : cases) {
        const auto name = Name(c.name);
        EXPECT_EQ(ModeStatusText(c.presetNumber, name), c.expected) << c.presetNumber;
    }
}

TEST(ModeStatusText, NameEndsAtItsFirstZeroByteOrItsLength) {
    auto name = Name("Live");
    // "Live" fills indexes 0 to 3, so the zero comes right after it. The X behind the zero would
    // show up in the result if reading went on past it.
    name[4] = '\0';
    name[5] = 'X';
    EXPECT_EQ(ModeStatusText(3, name), "3:Live");

    // A full field has no terminator, so only the array's length can end the name.
    std::array<char, kPresetNameLength> full;
    full.fill('A');
    EXPECT_EQ(ModeStatusText(2, full), "2:" + std::string(kPresetNameLength, 'A'));
}

// Bit 7 holds the mute and the low seven bits the volume: 0x28 + 0x80 = 0xA8. Muting a byte that
// is already muted must leave it as it is, so the bit is set, not flipped.
TEST(MasterBytes, MuteTogglesBitSevenAndKeepsTheVolume) {
    EXPECT_EQ(WithMute(0x28, true), 0xA8);
    EXPECT_EQ(WithMute(0xA8, false), 0x28);
    EXPECT_EQ(WithMute(0xA8, true), 0xA8);
    EXPECT_EQ(WithMute(0x7F, true), 0xFF);
    EXPECT_EQ(WithMute(0x00, false), 0x00);
    EXPECT_EQ(VolumeOf(0xA8), 0x28);
    EXPECT_TRUE(MutedOf(0xA8));
    EXPECT_FALSE(MutedOf(0x28));
}

TEST(MasterBytes, PositionAboveTheMaximumComesDownToIt) {
    struct Case {
        int position, maximum, expected;
    };
    // Covers above, at and just below the maximum; a maximum of 0 forces any position to 0.
    const Case cases[] = {{70, 50, 50}, {50, 50, 50}, {49, 50, 49}, {0, 0, 0}, {84, 0, 0}, {12, 84, 12}};
    for (const Case& c : cases) EXPECT_EQ(ClampToMaximum(c.position, c.maximum), c.expected) << c.position;
}

TEST(MasterStrips, EachControlReachesItsOwnBytes) {
    // Slider, value, label, mute, SystemRecord volume byte, maximum byte, range.
    struct Case {
        int slider, value, label, mute, volumeByte, maximumByte, range;
    };
    // The mute ids don't follow the order of the slider ids: the microphone has 4002 and the
    // effect 4001.
    const Case cases[] = {
        {3820, 3810, 3800, 4000, 3, 6, 84},  // music
        {3821, 3811, 3801, 4002, 2, 5, 84},  // microphone
        {3822, 3812, 3802, 4001, 1, 4, 70},  // effect
    };
    for (const Case& c : cases) {
        const MasterStrip* strip = StripOfSlider(c.slider);
        // Stops the test on null, since the checks below dereference the strip.
        ASSERT_NE(strip, nullptr) << c.slider;
        // Compares pointers: both lookups must return the same strip object, not merely an equal
        // one.
        EXPECT_EQ(StripOfMute(c.mute), strip);
        EXPECT_EQ(strip->valueId, c.value);
        EXPECT_EQ(strip->labelId, c.label);
        // One index serves both arrays. For music it is 2, giving byte 1 + 2 = 3 for the volume
        // and 4 + 2 = 6 for the maximum.
        EXPECT_EQ(int(offsetof(SystemRecord, masterVolume) + strip->volumeIndex), c.volumeByte);
        EXPECT_EQ(int(offsetof(SystemRecord, maxVolume) + strip->volumeIndex), c.maximumByte);
        EXPECT_EQ(strip->range, c.range);
    }
    // An id past the last slider finds nothing, nor does a control of the wrong kind: 4000 is the
    // music mute and 3820 the music slider.
    EXPECT_EQ(StripOfSlider(3823), nullptr);
    EXPECT_EQ(StripOfSlider(4000), nullptr);
    EXPECT_EQ(StripOfMute(3820), nullptr);
}

// An empty choice means the button was never used. The two fixed settings ignore both the system
// locale and a stored choice, and hide the button.
TEST(StartLanguageChoice, BuildSettingSystemLocaleAndTheUsersChoice) {
    struct Case {
        StartLanguage setting;
        bool systemChinese;
        std::optional<bool> chosen;
        bool chinese;
        bool buttonVisible;
    };
    const Case cases[] = {
        {StartLanguage::EnglishOnly, false, {}, false, false},
        {StartLanguage::EnglishOnly, true, {}, false, false},
        {StartLanguage::ChineseOnly, false, {}, true, false},
        {StartLanguage::ChineseOnly, true, {}, true, false},
        {StartLanguage::FollowSystem, false, {}, false, true},
        {StartLanguage::FollowSystem, true, {}, true, true},
        // The button's last choice wins over the system, only where there is a button.
        {StartLanguage::FollowSystem, true, false, false, true},
        {StartLanguage::FollowSystem, false, true, true, true},
        {StartLanguage::EnglishOnly, false, true, false, false},
        {StartLanguage::ChineseOnly, true, false, true, false},
    };
    for (const Case& c : cases) {
        const LanguageChoice choice = ChooseStartLanguage(c.setting, c.systemChinese, c.chosen);
        const auto where = testing::Message() << int(c.setting) << c.systemChinese << c.chosen.value_or(2);
        EXPECT_EQ(choice.chinese, c.chinese) << where;
        EXPECT_EQ(choice.languageButtonVisible, c.buttonVisible) << where;
    }
}

TEST(SmallScreen, BelowEitherDesignedDimension) {
    struct Case {
        int width, height;
        bool small;
    };
    // 1366 by 768 itself is not small, but one pixel less in either direction is. 1280 by 1024 is
    // small by its width alone, despite the greater height.
    const Case cases[] = {{1280, 1024, true}, {1366, 768, false},  {1365, 768, true},
                          {1366, 767, true},  {1920, 1080, false}, {800, 600, true}};
    for (const Case& c : cases) EXPECT_EQ(IsSmallScreen(c.width, c.height), c.small) << c.width << "x" << c.height;
}

TEST(ProgressPlacement, CentredInTheOwnersClientArea) {
    // Each offset is half the space left over: (1139 - 300) / 2 = 419.5, cut to 419, and (628 -
    // 96) / 2 = 266.
    const Offset centred = CentredPlacement(1139, 628, 300, 96);
    EXPECT_EQ(centred.x, 419);
    EXPECT_EQ(centred.y, 266);
    // A dialog larger than its owner goes above and left of the owner's origin.
    const Offset larger = CentredPlacement(200, 100, 300, 96);
    // The negative offset is kept, not raised to 0: (200 - 300) / 2 = -50. The height still fits,
    // leaving (100 - 96) / 2 = 2.
    EXPECT_EQ(larger.x, -50);
    EXPECT_EQ(larger.y, 2);
}

}  // namespace
}  // namespace t6::app
