// SPDX-License-Identifier: GPL-3.0-or-later
// The controls' arithmetic, called directly.
#include <gtest/gtest.h>

#include <vector>

#include "controls/ControlMath.h"
#include "model/codes.h"

namespace t6::controls {
namespace {

// The EQ band strip's gain slider: channel 104 high, thumb 12, margins 1 and 2.
constexpr SliderAxis kGainAxis{104, 12, 1, 2, 0, 180};
// A horizontal master slider: channel 180 wide, thumb 14, no margins.
constexpr SliderAxis kMasterAxis{180, 14, 0, 0, 0, 84};

// The thumb is placed by its centre, so travel stops half a thumb short of each margin: 1 + 12 / 2
// = 7 at the start and 104 - 2 - 12 / 2 = 96 at the end. Without margins the master axis gives 7
// and 180 - 7 = 173.
TEST(SliderAxisTest, TravelRunsBetweenTheMarginsLessHalfAThumb) {
    EXPECT_EQ(TravelBegin(kGainAxis), 7);
    EXPECT_EQ(TravelEnd(kGainAxis), 96);
    EXPECT_EQ(PixelOfPos(kGainAxis, 0), 7);
    EXPECT_EQ(PixelOfPos(kGainAxis, 180), 96);
    EXPECT_EQ(PixelOfPos(kMasterAxis, 0), 7);
    EXPECT_EQ(PixelOfPos(kMasterAxis, 84), 173);
}

// Both conversions drop the fraction, so a round trip can lose positions: 90 goes to pixel 7 +
// trunc(44.5) = 51, and 51 comes back as trunc(44 * 180 / 89) = 88. Callers must not rebuild a
// position from its pixel.
TEST(SliderAxisTest, PixelsAndPositionsTruncateTowardZero) {
    struct Case {
        SliderAxis axis;
        int pos;
        int pixel;
    };
    // 89 pixels of travel for 180 positions: pixel = 7 + trunc(pos * 89 / 180).
    const Case cases[] = {
        {kGainAxis, 1, 7},    {kGainAxis, 2, 7},   {kGainAxis, 3, 8},     {kGainAxis, 90, 51},
        {kGainAxis, 179, 95}, {kMasterAxis, 1, 8}, {kMasterAxis, 42, 90}, {kMasterAxis, 83, 171},
    };
    for (const Case& c : cases) EXPECT_EQ(PixelOfPos(c.axis, c.pos), c.pixel) << "pos " << c.pos;

    struct Back {
        SliderAxis axis;
        int pixel;
        int pos;
    };
    // On the master axis 166 pixels serve 84 positions, so two pixels can share one: pixel 8 gives
    // trunc(84 / 166) = 0 and pixel 9 gives trunc(168 / 166) = 1.
    const Back backs[] = {
        {kGainAxis, 7, 0},   {kGainAxis, 8, 2},   {kGainAxis, 51, 88}, {kGainAxis, 96, 180},
        {kMasterAxis, 7, 0}, {kMasterAxis, 8, 0}, {kMasterAxis, 9, 1}, {kMasterAxis, 173, 84},
    };
    for (const Back& b : backs) EXPECT_EQ(PosOfPixel(b.axis, b.pixel), b.pos) << "pixel " << b.pixel;
}

TEST(SliderAxisTest, DegenerateGeometryDoesNotDivideByZero) {
    // With min equal to max the position range is zero. The two expected fives differ in kind: the
    // first is the start of travel, 10 / 2, and the second is the sole position, min.
    const SliderAxis emptyRange{100, 10, 0, 0, 5, 5};
    EXPECT_EQ(PixelOfPos(emptyRange, 5), 5);
    EXPECT_EQ(PosOfPixel(emptyRange, 50), 5);
    // Here the travel is zero instead, since it begins and ends at pixel 5. Each pixel then gives
    // min, and clamping 9 falls back to the start of travel.
    const SliderAxis thumbFillsChannel{10, 10, 0, 0, 0, 100};
    EXPECT_EQ(PosOfPixel(thumbFillsChannel, 5), 0);
    EXPECT_EQ(ClampToTravel(thumbFillsChannel, 9), TravelBegin(thumbFillsChannel));
}

// The distance to the pointer does not matter: from 0, pointers at 14 and at 500 both give 1. A
// result equal to nullopt means that no step is due.
TEST(SliderClickTest, BesideTheThumbMovesExactlyOneTowardThePointer) {
    struct Case {
        int pos;
        int pointer;
        std::optional<int> result;
    };
    const Case cases[] = {
        {0, 90, 1},                                           // far below the thumb at the top
        {0, 14, 1},                                           // just beside it
        {0, 500, 1},                                          // outside the control
        {90, 8, 89},                                          // above
        {90, -300, 89}, {180, 5, 179}, {0, 7, std::nullopt},  // on the centre
    };
    for (const Case& c : cases) {
        // GrabOffset is 0 both on the exact centre and beside the thumb, so the grab alone cannot
        // tell the two apart. ClickStep also needs the pointer: at position 0, whose centre is 7,
        // pointer 7 gives no step and pointer 14 gives one.
        const int grab = GrabOffset(kGainAxis, c.pos, c.pointer);
        EXPECT_EQ(ClickStep(kGainAxis, c.pos, c.pointer, grab), c.result) << "pos " << c.pos << " at " << c.pointer;
    }
}

TEST(SliderClickTest, PressOnTheThumbGrabsWithoutStepping) {
    const int centre = PixelOfPos(kGainAxis, 90);
    // The thumb reaches 6 pixels, half of 12, to either side of its centre with both ends
    // included. The offset keeps its sign, so a later drag can subtract it and the thumb does not
    // jump under the pointer.
    for (int d = -6; d <= 6; ++d) {
        const int grab = GrabOffset(kGainAxis, 90, centre + d);
        EXPECT_EQ(grab, d);
        EXPECT_EQ(ClickStep(kGainAxis, 90, centre + d, grab), std::nullopt);
    }
    EXPECT_EQ(GrabOffset(kGainAxis, 90, centre + 7), 0);
}

// The grab offset comes off first, so 54 - 3 = 51, which reads as position 88. A pointer far
// outside is held to the end of travel: 1000 becomes 96, which is 180.
TEST(SliderDragTest, FollowsThePointerLessTheGrabOffset) {
    EXPECT_EQ(DragPos(kGainAxis, 0, 51 + 3, 3), 88);
    // Pixel 51 alone would read as 88. Because position 90 is drawn at that same pixel, the drag
    // reports no change; otherwise merely holding the thumb still would move the value from 90 to
    // 88.
    EXPECT_EQ(DragPos(kGainAxis, 90, 51, 0), std::nullopt);  // the thumb is already there
    EXPECT_EQ(DragPos(kGainAxis, 90, 1000, 0), 180);
}

// The min end needs a rule of its own. Position 1 is drawn at 7 + trunc(89 / 180) = 7, the same
// pixel as min, so the check for a thumb that is already there would leave the value stuck at 1.
TEST(SliderDragTest, OvershootingTheMinEndGivesMin) {
    EXPECT_EQ(DragPos(kGainAxis, 120, -40, 0), 0);
    EXPECT_EQ(DragPos(kGainAxis, 120, 7, 0), 0);
    // A slider that stands at min already reports nothing, so overshooting further causes no
    // repeated change.
    EXPECT_EQ(DragPos(kGainAxis, 0, -40, 0), std::nullopt);
    // Even when a whole position shares the first pixel with min.
    EXPECT_EQ(DragPos(kGainAxis, 1, -40, 0), 0);
}

// On a vertical slider min is at the top, so Up lowers the position; on a horizontal one Up raises
// it. Left and Right return the current 50 in both directions. The 20 is the page step: 50 - 20 =
// 30 and 50 + 20 = 70.
TEST(SliderKeyTest, KeysFollowTheScreenDirection) {
    struct Case {
        SliderKey key;
        bool vertical;
        int target;
    };
    const Case cases[] = {
        {SliderKey::PageUp, true, 30}, {SliderKey::PageDown, true, 70}, {SliderKey::End, true, 180},
        {SliderKey::Home, true, 0},    {SliderKey::Up, true, 49},       {SliderKey::Down, true, 51},
        {SliderKey::Left, true, 50},   {SliderKey::Right, true, 50},    {SliderKey::Up, false, 51},
        {SliderKey::Down, false, 49},  {SliderKey::Left, false, 50},    {SliderKey::Right, false, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyTargetPos(c.key, 50, 20, 0, 180, c.vertical), c.target) << static_cast<int>(c.key);
}

// Deltas add up until the sum reaches 120 either way. The step then clears the sum instead of
// taking 120 off it: -100 and -100 reach -200, give one step and leave 0, so the surplus 80 is
// dropped.
TEST(WheelAccumulatorTest, StepsOncePerFullNotch) {
    struct Case {
        std::vector<int> deltas;
        std::vector<int> steps;
        int rest;
    };
    const Case cases[] = {
        {{40, 40, 40}, {0, 0, 1}, 0},  {{120}, {1}, 0},
        {{-120, -120}, {-1, -1}, 0},   {{240}, {1}, 0},            // a double notch at once is held to one
        {{80, -40, 80}, {0, 0, 1}, 0}, {{60, -120}, {0, 0}, -60},  // direction changes cancel
        {{-100, -100}, {0, -1}, 0},
    };
    for (const Case& c : cases) {
        // A new accumulator for each case keeps the rest of one case out of the next.
        WheelAccumulator wheel;
        std::vector<int> steps;
        for (int d : c.deltas) steps.push_back(wheel.Feed(d));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(wheel.Sum(), c.rest);
    }
}

// ----------------------------------------------------------- numeric edit ----

const NumEditFormat kGain{NumEditType::Linear, 0, 180, 0.2, 24.0, ""};
// The lowest code is 60, which reads 60 * 0.2 - 24 = -12.0. With a minimum above zero, falling
// back to the minimum can be told from falling back to code 0.
const NumEditFormat kGainNarrow{NumEditType::Linear, 60, 180, 0.2, 24.0, ""};
const NumEditFormat kFreq{NumEditType::EqFreq, 0, 361, 0, 0, "Hz"};
const NumEditFormat kQ{NumEditType::Q, 0, 100, 0, 0, ""};

// A linear text is code * step - offset, as in 104 * 0.2 - 24 = -3.2. The frequencies listed show
// one decimal below 100 and none above, and a Q shows three.
TEST(NumEditTextTest, FormatsByType) {
    struct Case {
        NumEditFormat format;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {kGain, 0, "-24.0"},     {kGain, 104, "-3.2"},  {kGain, 120, "0.0"},  {kGain, 180, "12.0"},
        {kFreq, 0, "19.7Hz"},    {kFreq, 84, "99.0Hz"}, {kFreq, 85, "101Hz"}, {kFreq, 204, "1000Hz"},
        {kFreq, 361, "20600Hz"}, {kQ, 10, "0.710"},     {kQ, 100, "128.000"}, {kQ, 0, "0.400"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumEditText(c.format, c.code), c.text) << c.code;
}

// A number out of range goes to the nearer end, and OFF gives the minimum. Text without a number
// reads as 0, so "abc" becomes gain code 120 (0.0), while "6dB" uses its leading number: (6 + 24)
// / 0.2 = 150. The typed -3.1 lies halfway between codes 104 and 105 and gives 104.
TEST(NumEditCommitTest, TypedValuesTurnIntoTheNearestCodeWithinTheRange) {
    struct Case {
        NumEditFormat format;
        const char* typed;
        int code;
    };
    const Case cases[] = {
        {kGain, "-3.1", 104},     {kGain, "-3.2", 104},     {kGain, "20", 180},
        {kGain, "-40", 0},        {kGain, "OFF", 0},        {kGain, "abc", 120},
        {kGain, "6dB", 150},      {kGainNarrow, "-20", 60}, {kGainNarrow, "OFF", 60},
        {kGainNarrow, "-12", 60}, {kFreq, "1000", 204},     {kFreq, "5", 0},
        {kFreq, "30000", 361},    {kFreq, "94.5", 82},      {kFreq, "", 0},
        {kQ, "0.7", 10},          {kQ, "500", 100},         {kQ, "0", 0},
    };
    for (const Case& c : cases) {
        // 77 is the code held before the edit. It is not the expected result of any case, so a
        // commit that wrongly kept the old code would show.
        const int code = CommitCode(c.format, c.typed, 77, true);
        EXPECT_EQ(code, c.code) << c.typed;
        // The text is committed a second time and the texts are compared, not the codes, so two
        // codes that share one text would also pass.
        EXPECT_EQ(NumEditText(c.format, code),
                  NumEditText(c.format, CommitCode(c.format, NumEditText(c.format, code), 77, true)))
            << "the rewritten text of " << c.typed << " reads back as itself";
    }
}

// The last argument tells whether the user changed the text. If not, the gain and Q keep 77 even
// though their texts read as code 0. A frequency is read again regardless, so "1000Hz" gives 204.
TEST(NumEditCommitTest, UnmodifiedTextKeepsTheCodeExceptForFrequencies) {
    EXPECT_EQ(CommitCode(kGain, "-24.0", 77, false), 77);
    EXPECT_EQ(CommitCode(kQ, "0.400", 77, false), 77);
    EXPECT_EQ(CommitCode(kFreq, "1000Hz", 77, false), 204);
}

// Unlike CommitCode, which moves a value to the nearest end, QuietCode returns the old code for
// gains and frequencies out of range and for OFF. Typing "20" as a gain therefore leaves 77, where
// a commit gives 180.
TEST(NumEditQuietTest, OutOfRangeNumbersLeaveTheCode) {
    struct Case {
        NumEditFormat format;
        const char* typed;
        int code;
    };
    const Case cases[] = {
        {kGain, "-3.1", 104}, {kGain, "20", 77},    {kGain, "OFF", 77}, {kGainNarrow, "-20", 77}, {kFreq, "1000", 204},
        {kFreq, "5", 77},     {kFreq, "30000", 77}, {kQ, "0.7", 10},    {kQ, "500", 100},  // a Q is always taken
    };
    for (const Case& c : cases) EXPECT_EQ(QuietCode(c.format, c.typed, 77), c.code) << c.typed;
}

TEST(NumEditCharsTest, OnlyNumberCharactersAndSingleByteText) {
    // The std::u32string keeps the literal's closing null out of the loop; ranging over the bare
    // literal would test that character as well.
    for (char32_t c : std::u32string(U"0123456789-.")) EXPECT_TRUE(IsNumEditChar(c));
    for (char32_t c : std::u32string(U"aZ+, e中")) EXPECT_FALSE(IsNumEditChar(c));
    for (char32_t c : std::u32string(U"aZ09 ~!")) EXPECT_FALSE(IsDoubleByteChar(c));
    // é is U+00E9 and would fit in one byte of Latin-1, yet it counts as double-byte here.
    for (char32_t c : std::u32string(U"中文é€")) EXPECT_TRUE(IsDoubleByteChar(c));
}

// ------------------------------------------------------------------- tabs ----

TEST(TabColoursTest, MainWindowLookOnWhite) {
    // The unselected shades come from the background's 255, not the face's 240: 255 * 0.9 = 229
    // (E5), 255 * 0.7 = 178 (B2) and 255 * 0.1 = 25 (19), fractions dropped. The face shows up as
    // the lower colour of the selected tab.
    const TabColours c = ComputeTabColours(31, 0xFFFFFF, 0xF0F0F0, 0x000000);
    EXPECT_EQ(c.selected, 0xFFFFFFu);
    EXPECT_EQ(c.selectedText, 0x000000u);
    EXPECT_EQ(c.unselected, 0xE5E5E5u);
    EXPECT_EQ(c.unselectedBottom, 0xB2B2B2u);
    EXPECT_EQ(c.unselectedText, 0x191919u);
    EXPECT_EQ(c.selectedBottom, 0xF0F0F0u);
}

TEST(TabColoursTest, FlagsChooseBetweenFaceAndBackground) {
    struct Case {
        unsigned look;
        // This holds either a colour or kNoColour. With kNoColour the unselected shades are taken
        // from the face, such as 128 * 0.9 = 115 (73).
        std::int64_t background;
        Rgb selected, unselected, unselectedText;
    };
    constexpr Rgb kFace = 0x808080;
    const Case cases[] = {
        {0, kNoColour, kFace, 0x737373, 0x404040},                 // plain: face, darker face
        {kTabSelection, kNoColour, 0xB3B3B3, 0x737373, 0x404040},  // highlight: lighter(face, 1.4)
        {kTabSelection | kTabColour, 0x336699, 0xFFFFFF, 0x2D5B89, 0x050A0F},
        {kTabFlat, 0x336699, kFace, 0x336699, 0x050A0F},  // flat: the background itself
        {kTabFlat, kNoColour, kFace, kFace, 0x0C0C0C},
        {kTabFlat | kTabBackTabs, 0x336699, kFace, 0x737373, 0x050A0F},  // no colour flag: darker face
        {kTabColour, kNoColour, kFace, 0x737373, 0x0C0C0C},
    };
    for (const Case& c : cases) {
        const TabColours t = ComputeTabColours(c.look, c.background, kFace, 0x000000);
        EXPECT_EQ(t.selected, c.selected) << c.look;
        EXPECT_EQ(t.unselected, c.unselected) << c.look;
        EXPECT_EQ(t.unselectedText, c.unselectedText) << c.look;
    }
}

// Each channel is scaled by itself. 230 * 1.9 would be 437 and is held to 255, so it cannot spill
// into the next channel; 255 * 0.5 = 127.5 drops to 127 (7F).
TEST(TabColoursTest, LighterCapsAndDarkerTruncates) {
    EXPECT_EQ(Lighter(0xE6E6E6, 1.9), 0xFFFFFFu);
    EXPECT_EQ(Lighter(0x102040, 1.5), 0x183060u);
    EXPECT_EQ(Darker(0xFFFFFF, 0.7), 0xB2B2B2u);
    EXPECT_EQ(Darker(0xFF8001, 0.5), 0x7F4000u);
}

// The last two arguments are the offset and the height. As the offset stays below the height, the
// bottom colour itself is not reached: row 18 of 19 gives B5, not B2. A height of 0 returns the
// top colour without dividing.
TEST(TabColoursTest, GradientBandsBlendTopToBottom) {
    EXPECT_EQ(GradientBand(0xE5E5E5, 0xB2B2B2, 0, 19), 0xE5E5E5u);
    EXPECT_EQ(GradientBand(0xE5E5E5, 0xB2B2B2, 18, 19), 0xB5B5B5u);  // 229 - trunc(18 * 51 / 19)
    EXPECT_EQ(GradientBand(0x000000, 0xFF0000, 10, 20), 0x7F0000u);
    EXPECT_EQ(GradientBand(0x123456, 0x000000, 0, 0), 0x123456u);
}

// The left and top edges are light on a selected tab, and on an unselected one if kTabBackTabs is
// set. From a face of 128 the light edge is 128 * 1.5 = 192 (C0) and the dark one 128 * 0.75 = 96
// (60).
TEST(TabColoursTest, BordersOfBackTabs) {
    EXPECT_TRUE(ComputeTabBorder(0, true, 0x808080).leftTopLight);
    EXPECT_FALSE(ComputeTabBorder(0, false, 0x808080).leftTopLight);
    EXPECT_TRUE(ComputeTabBorder(kTabBackTabs, false, 0x808080).leftTopLight);
    const TabBorder b = ComputeTabBorder(0, true, 0x808080);
    EXPECT_EQ(b.light, 0xC0C0C0u);
    EXPECT_EQ(b.dark, 0x606060u);
}

TEST(TabLayoutTest, ItemsFollowEachOtherAndTheSelectedOneStandsOut) {
    // Each width is the text plus 7 on both sides, but at least 42: 30 + 14 = 44, 10 + 14 = 24
    // raised to 42, and 50 + 14 = 64. Each item starts at the right edge of the one before.
    const auto items = LayoutTabItems({30, 10, 50}, 2, 2, 19, 7, 42);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (IntRect{2, 2, 46, 21}));
    EXPECT_EQ(items[1], (IntRect{46, 2, 88, 21}));  // held to the minimum width
    EXPECT_EQ(items[2], (IntRect{88, 2, 152, 21}));
    // The selected tab grows 2 pixels up and 1 down but not sideways, so it covers the line below
    // it without hiding its neighbours.
    EXPECT_EQ(TabFillRect(items[1], true), (IntRect{46, 0, 88, 22}));
    EXPECT_EQ(TabFillRect(items[1], false), items[1]);
}

// ------------------------------------------------------------------ meter ----

TEST(LampLayoutTest, SegmentsOf151PixelsHaveTwoVisiblePixels) {
    // Segments count from the bottom up, 8 pixels apart with a gap of 6: segment 1 ends at 143 and
    // segment 0 starts at 149.
    const auto s = LayoutLampSegments(14, 151);
    EXPECT_EQ(s[0], (IntRect{0, 149, 14, 151}));
    EXPECT_EQ(s[1], (IntRect{0, 141, 14, 143}));
    EXPECT_EQ(s[16], (IntRect{0, 21, 14, 23}));
    EXPECT_EQ(s[17], (IntRect{0, 13, 14, 15}));
    for (const IntRect& r : s) EXPECT_EQ(r.Height(), 2);
}

TEST(LampLayoutTest, TheTopSegmentsMayReachAboveTheControl) {
    // Eighteen segments 10 pixels apart need 180 pixels, more than the 170 there are, so the
    // topmost gets negative coordinates. Drawing code must accept them.
    const auto s = LayoutLampSegments(10, 170);  // h = 10: segment 17 lies wholly above
    EXPECT_EQ(s[16], (IntRect{0, 6, 10, 10}));
    EXPECT_EQ(s[17], (IntRect{0, -4, 10, 0}));
}

// Level segments start at 110 and follow every 6 readings: (199 - 110) / 6 gives 14 and (200 -
// 110) / 6 gives 15, where the count stops. Readings below 110 need their own check, since (109 -
// 110) / 6 truncates to 0 and would light segment 0.
TEST(LampStateTest, ReadingsLightTheLevelSegments) {
    struct Case {
        int reading;
        int topLit;  // -1: none
        bool clip;
    };
    const Case cases[] = {
        {0, -1, false},  {109, -1, false}, {110, 0, false}, {115, 0, false},
        {116, 1, false}, {199, 14, false}, {200, 15, true}, {255, 15, true},
    };
    for (const Case& c : cases) {
        LampState lamp;
        lamp.SetLevel(c.reading);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(lamp.Shown()[i], i <= c.topLit) << c.reading << " segment " << i;
        EXPECT_EQ(lamp.Shown()[kLampClip], c.clip) << c.reading;
        EXPECT_FALSE(lamp.Shown()[kLampLimit]);
    }
}

TEST(LampStateTest, RepaintsOnlyOnChange) {
    LampState lamp;
    EXPECT_TRUE(lamp.SetLevel(0));  // the first reading always paints
    EXPECT_FALSE(lamp.SetLevel(0));
    EXPECT_TRUE(lamp.SetLevel(150));
    EXPECT_FALSE(lamp.SetLevel(150));
    // 150 and 151 both end at segment 6, as 40 / 6 and 41 / 6 truncate alike. The comparison is on
    // lit segments, not on readings.
    EXPECT_FALSE(lamp.SetLevel(151));  // the same segments
    // The limit mark works the other way round from the level: 199 and 10 light it, 200 puts it
    // out.
    EXPECT_TRUE(lamp.SetLimit(199));
    EXPECT_TRUE(lamp.Shown()[kLampLimit]);
    EXPECT_FALSE(lamp.SetLimit(10));
    EXPECT_TRUE(lamp.SetLevel(151));  // once more after the limit mark changed
    EXPECT_FALSE(lamp.SetLevel(151));
    EXPECT_TRUE(lamp.SetLimit(200));
    EXPECT_FALSE(lamp.Shown()[kLampLimit]);
    EXPECT_TRUE(lamp.Shown()[0]);  // the level keeps its segments
}

}  // namespace
}  // namespace t6::controls
