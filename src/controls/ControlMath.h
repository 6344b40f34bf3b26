// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of the custom controls, free of Qt widgets so that tests
// can call it directly: slider pixels and positions, wheel accumulation,
// numeric-edit text and typed values, tab colours and layout, meter segments.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t6::controls {

// ---------------------------------------------------------------- slider ----

// One axis of a slider: along y for a vertical slider, along x otherwise.
struct SliderAxis {
    int length = 0;      // height (vertical) or width of the channel
    int thumb = 0;       // thumb height (vertical) or width
    int marginNear = 0;  // margin top (vertical) or left: the min end
    int marginFar = 0;   // margin bottom (vertical) or right: the max end
    int min = 0;
    int max = 100;
};

// The thumb centre travels from TravelBegin (pos = min) to TravelEnd (pos = max).
int TravelBegin(const SliderAxis& axis);
int TravelEnd(const SliderAxis& axis);
int ClampToTravel(const SliderAxis& axis, int pixel);

// Thumb centre of a position: begin + trunc((pos - min) * span / (max - min)).
// An empty range (min == max) puts the thumb at the min end.
int PixelOfPos(const SliderAxis& axis, int pos);
// Position under a pixel: min + trunc((p - begin) * (max - min) / span).
// A travel of no length gives min.
int PosOfPixel(const SliderAxis& axis, int pixel);

int ClampPos(const SliderAxis& axis, int pos);

// Offset kept between the pointer and the thumb centre while dragging: the
// distance when the press lands within half a thumb of the centre, else 0.
int GrabOffset(const SliderAxis& axis, int pos, int pointer);

// The one-step move of a press beside the thumb: none when the press (less
// the grab offset, held to the travel) is on the thumb centre; otherwise one
// position toward the pointer, clamped to the range.
std::optional<int> ClickStep(const SliderAxis& axis, int pos, int pointer, int grabOffset);

// Where a drag to `pointer` puts the slider, or nothing when the thumb stays.
// At the min end of the travel the result is min, however far the pointer
// overshoots.
std::optional<int> DragPos(const SliderAxis& axis, int pos, int pointer, int grabOffset);

enum class SliderKey { PageUp, PageDown, End, Home, Left, Up, Right, Down };

// The position a key asks for, before clamping. Up and Down follow the
// screen: on a vertical slider Up goes toward min (the top).
int KeyTargetPos(SliderKey key, int pos, int page, int min, int max, bool vertical);

// ------------------------------------------------------------------ wheel ----

// Sums wheel deltas within -120..+120; a full notch either way gives one step
// (+1 at +120, -1 at -120) and starts the sum again. Smaller deltas (touch
// pads, high-resolution wheels) add up to a notch.
class WheelAccumulator {
public:
    int Feed(int delta);
    int Sum() const { return sum_; }

private:
    std::int16_t sum_ = 0;
};

// ----------------------------------------------------------- numeric edit ----

enum class NumEditType : int {
    None = 0,
    EqFreq = 4,   // EQ frequency list, "%.0f" from 101 Hz, "%.1f" below, then the unit
    Q = 11,       // Q list, "%0.3f"
    Linear = 23,  // code * step - offset, "%0.1f"
};

struct NumEditFormat {
    NumEditType type = NumEditType::None;
    int min = 0;
    int max = 0;
    double step = 0.0;
    double offset = 0.0;
    std::string unit;  // appended to the frequency text
};

inline constexpr double kEditFreqLowest = 19.7;
inline constexpr double kEditFreqHighest = 20600.0;
inline constexpr double kEditQLowest = 0.4;
inline constexpr double kEditQHighest = 128.0;
// The text "OFF" in a linear edit stands for this value (then raised to the range).
inline constexpr double kOffValue = -120.0;

std::string NumEditText(const NumEditFormat& format, int code);

// The number at the start of a text, as the C library reads it ("12abc" is
// 12, "abc" is 0); for a linear edit "OFF" is kOffValue.
double TypedNumber(const NumEditFormat& format, std::string_view text);

// The code of a text that is committed (the edit loses the focus): the number
// is limited to the edit's value range and turned into the nearest code, held
// to min..max. Frequency edits take the new code even when the text is
// unchanged; the others only when it was modified (else `code` stays).
int CommitCode(const NumEditFormat& format, std::string_view text, int code, bool modified);

// The code read back by GetCode without notifying: numbers outside the value
// range leave the code as it was (a Q is always taken, as its nearest index).
int QuietCode(const NumEditFormat& format, std::string_view text, int code);

// Characters a numeric edit accepts from the keyboard.
bool IsNumEditChar(char32_t c);

// Characters an English edit drops: those that take two bytes in the Chinese
// code page of the unit's tools, i.e. everything outside 7-bit ASCII.
bool IsDoubleByteChar(char32_t c);

// ------------------------------------------------------------------- tabs ----

// Colours as 0xRRGGBB.
using Rgb = std::uint32_t;
inline constexpr std::int64_t kNoColour = -1;  // "use the button face colour"

Rgb Darker(Rgb colour, double factor);   // each channel * factor, truncated
Rgb Lighter(Rgb colour, double factor);  // each channel * factor, truncated, capped at 255

enum TabLook : unsigned {
    kTabFlat = 1,
    kTabColour = 2,     // tabs take the background colour
    kTabSelection = 4,  // the selected tab is highlighted
    kTabGradient = 8,
    kTabBackTabs = 16,  // unselected tabs get a border too
};

struct TabColours {
    Rgb selected;          // fill of the selected tab (gradient top)
    Rgb unselected;        // fill of the other tabs (gradient top)
    Rgb selectedBottom;    // gradient bottom of the selected tab
    Rgb unselectedBottom;  // gradient bottom of the other tabs
    Rgb selectedText;
    Rgb unselectedText;
};

// background: the control's colour or kNoColour; face: the button face colour;
// windowText: the window text colour.
TabColours ComputeTabColours(unsigned look, std::int64_t background, Rgb face, Rgb windowText);

// Colour of the 2-pixel band at offset y of an item of height h, blending
// from top to bottom: top + y * (bottom - top) / h per channel.
Rgb GradientBand(Rgb top, Rgb bottom, int y, int h);

// Borders of one item: which lines and in which colours.
struct TabBorder {
    bool leftTopLight;  // left and top lighter(c, 1.5), right darker(c, 0.75)
    Rgb light;
    Rgb dark;
};
TabBorder ComputeTabBorder(unsigned look, bool selected, Rgb tabColour);

struct IntRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const IntRect&, const IntRect&) = default;
};

// Item rectangles of a row of tabs: from x = first, top at `top`, each as wide
// as its text plus padding on both sides, all of one height.
std::vector<IntRect> LayoutTabItems(const std::vector<int>& textWidths, int first, int top, int height, int padding,
                                    int minWidth);

// The rectangle an item is filled in: the selected one reaches 2 pixels
// above the row and 1 below it, so it stands out and covers the frame line;
// the others keep their place.
IntRect TabFillRect(const IntRect& item, bool selected);

// ------------------------------------------------------------------ meter ----

inline constexpr int kLampSegments = 18;  // 0..15 level, 16 clip, 17 limit
inline constexpr int kLampClip = 16;
inline constexpr int kLampLimit = 17;
inline constexpr int kLampLevelFloor = 110;  // lights segment 0
inline constexpr int kLampLevelTop = 200;    // lights all 16 and the clip mark
inline constexpr int kLampLevelStep = 6;
inline constexpr int kLampGap = 6;

// Segment i spans the width, bottom at height - i * h, top at
// height - (i + 1) * h + gap, with h = height / 17; segment 17 reaches above
// the control and only its lower part shows.
std::array<IntRect, kLampSegments> LayoutLampSegments(int width, int height);

// What a meter shows, and whether it must repaint.
class LampState {
public:
    using States = std::array<bool, kLampSegments>;

    // Shows a level reading (0..255); true when the meter must repaint.
    bool SetLevel(int reading);
    // Lights the limit mark for readings below 200; true when it changed.
    bool SetLimit(int reading);
    void Clear();

    const States& Shown() const { return shown_; }

private:
    States shown_{};
    bool changed_ = true;  // the first level reading always paints
};

}  // namespace t6::controls
