// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ControlMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/codes.h"

namespace t6::controls {

// ---------------------------------------------------------------- slider ----

namespace {

// Pixels the thumb centre can cover. An odd thumb makes this one less than TravelEnd minus
// TravelBegin: length 100, thumb 11 and no margins give a begin of 5, an end of 95 and a span of
// 89.
int TravelSpan(const SliderAxis& axis) { return axis.length - axis.marginNear - axis.marginFar - axis.thumb; }

}  // namespace

int TravelBegin(const SliderAxis& axis) { return axis.marginNear + axis.thumb / 2; }

int TravelEnd(const SliderAxis& axis) { return axis.length - axis.marginFar - axis.thumb / 2; }

int ClampToTravel(const SliderAxis& axis, int pixel) {
    // A thumb longer than its channel leaves no travel: everything is the min end.
    return std::max(TravelBegin(axis), std::min(pixel, TravelEnd(axis)));
}

// Truncation means PosOfPixel does not undo this. With begin 5, span 90 and range 0..100, position
// 33 lands on pixel 34, which reads back as 32; ClickStep and DragPos therefore compare pixels
// before they convert.
int PixelOfPos(const SliderAxis& axis, int pos) {
    const int range = axis.max - axis.min;
    if (range == 0) return TravelBegin(axis);
    // Integer arithmetic: the exact truncation of the real quotient.
    return TravelBegin(axis) + static_cast<int>(static_cast<long long>(pos - axis.min) * TravelSpan(axis) / range);
}

int PosOfPixel(const SliderAxis& axis, int pixel) {
    const int span = TravelSpan(axis);
    // Covers a thumb longer than its channel as well as the division by zero.
    if (span <= 0) return axis.min;
    const long long fromBegin = pixel - TravelBegin(axis);
    // Not held to the range: pixels outside the travel, or the last one with an odd thumb, can
    // give a position beyond it, so callers pass the result through ClampPos.
    return axis.min + static_cast<int>(fromBegin * (axis.max - axis.min) / span);
}

int ClampPos(const SliderAxis& axis, int pos) { return std::max(axis.min, std::min(pos, axis.max)); }

int GrabOffset(const SliderAxis& axis, int pos, int pointer) {
    const int distance = pointer - PixelOfPos(axis, pos);
    // Keeps the thumb from jumping when it is grabbed off centre. With a thumb of 10 centred on
    // 34, a press at 38 keeps an offset of 4, while one at 40 gives 0 and the centre goes to the
    // pointer.
    return std::abs(distance) <= axis.thumb / 2 ? distance : 0;
}

std::optional<int> ClickStep(const SliderAxis& axis, int pos, int pointer, int grabOffset) {
    const int p = ClampToTravel(axis, pointer - grabOffset);
    if (p == PixelOfPos(axis, pos)) return std::nullopt;
    // Equality counts as forward because several pixels past the centre can still read as pos,
    // whereas a pixel before it reads lower. With begin 5, span 90 and range 0..10, position 3
    // sits at 32; pixel 35 still reads 3 and steps to 4, pixel 31 reads 2 and steps back.
    return ClampPos(axis, PosOfPixel(axis, p) >= pos ? pos + 1 : pos - 1);
}

std::optional<int> DragPos(const SliderAxis& axis, int pos, int pointer, int grabOffset) {
    const int p = ClampToTravel(axis, pointer - grabOffset);
    // Must come before the pixel comparison: with 0..1000 over 90 pixels, positions 0..11 share
    // the first pixel, and a drag to the end would otherwise leave the slider short of min.
    if (p == TravelBegin(axis)) return pos == axis.min ? std::nullopt : std::optional<int>(axis.min);
    // Without this a pointer at rest could shift the position by the truncation of the round trip.
    if (p == PixelOfPos(axis, pos)) return std::nullopt;
    return ClampPos(axis, PosOfPixel(axis, p));
}

int KeyTargetPos(SliderKey key, int pos, int page, int min, int max, bool vertical) {
    switch (key) {
        case SliderKey::PageUp: return pos - page;
        case SliderKey::PageDown: return pos + page;
        case SliderKey::End: return max;
        case SliderKey::Home: return min;
        case SliderKey::Up: return vertical ? pos - 1 : pos + 1;
        case SliderKey::Down: return vertical ? pos + 1 : pos - 1;
        // These two keys ask for no move in either orientation.
        case SliderKey::Left:
        case SliderKey::Right: return pos;
    }
    return pos;
}

// ------------------------------------------------------------------ wheel ----

int WheelAccumulator::Feed(int delta) {
    constexpr int kNotch = 120;
    // Whatever exceeds a notch is dropped, not carried over: a sum of 100 plus a delta of 120
    // gives one step and restarts at 0. The limit also keeps the sum within the 16-bit field.
    const int sum = std::clamp(sum_ + delta, -kNotch, kNotch);
    sum_ = static_cast<std::int16_t>(sum);
    if (sum == kNotch || sum == -kNotch) {
        sum_ = 0;
        return sum > 0 ? 1 : -1;
    }
    return 0;
}

// ----------------------------------------------------------- numeric edit ----

namespace {

std::string Printf(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

double LinearLowest(const NumEditFormat& f) { return f.min * f.step - f.offset; }
double LinearHighest(const NumEditFormat& f) { return f.max * f.step - f.offset; }

// Scaling both sides by ten keeps steps such as 0.2 from truncating a whole
// code away (20.8 / 0.2 is 103.99... in binary, 208 / 2 is 104).
int LinearCodeOf(const NumEditFormat& f, double value) {
    return static_cast<int>((value + f.offset) * 10.0 / (f.step * 10.0));
}

// Applying min last makes it win if the range is reversed, a case std::clamp does not allow.
int HoldToRange(const NumEditFormat& f, int code) { return std::max(f.min, std::min(code, f.max)); }

}  // namespace

std::string NumEditText(const NumEditFormat& format, int code) {
    switch (format.type) {
        case NumEditType::EqFreq: {
            const double hz = EqFreqOfCode(code);
            return Printf(hz >= 101.0 ? "%.0f" : "%.1f", hz) + format.unit;
        }
        case NumEditType::Q: return Printf("%0.3f", QOfIndex(code));
        case NumEditType::Linear: return Printf("%0.1f", code * format.step - format.offset);
        case NumEditType::None: break;
    }
    return {};
}

double TypedNumber(const NumEditFormat& format, std::string_view text) {
    if (format.type == NumEditType::Linear && text == "OFF") return kOffValue;
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string terminated(text);
    return std::strtod(terminated.c_str(), nullptr);
}

int CommitCode(const NumEditFormat& format, std::string_view text, int code, bool modified) {
    const double typed = TypedNumber(format, text);
    switch (format.type) {
        case NumEditType::EqFreq:
            // Limiting comes first, so text without a number (read as 0) ends at the lowest
            // frequency; the code found is then held to this edit's own min..max.
            return HoldToRange(format, NearestEqFreqCode(std::clamp(typed, kEditFreqLowest, kEditFreqHighest)));
        case NumEditType::Q:
            if (!modified) return code;
            return HoldToRange(format, NearestQIndex(std::clamp(typed, kEditQLowest, kEditQHighest)));
        case NumEditType::Linear: {
            // The text shows one decimal only, so reading it back could alter an untouched value:
            // code 1 with step 0.04 shows "0.0", which would return as code 0.
            if (!modified) return code;
            // A negative step makes the value at min the larger one, and std::clamp needs its
            // bounds in order.
            const double lowest = std::min(LinearLowest(format), LinearHighest(format));
            const double highest = std::max(LinearLowest(format), LinearHighest(format));
            return HoldToRange(format, LinearCodeOf(format, std::clamp(typed, lowest, highest)));
        }
        case NumEditType::None: break;
    }
    return code;
}

int QuietCode(const NumEditFormat& format, std::string_view text, int code) {
    const double typed = TypedNumber(format, text);
    switch (format.type) {
        case NumEditType::EqFreq:
            // Rejects instead of limiting, so a half-typed "1" on the way to 1000 does not disturb
            // the code.
            if (typed < kEditFreqLowest || typed > kEditFreqHighest) return code;
            return HoldToRange(format, NearestEqFreqCode(typed));
        case NumEditType::Q: return HoldToRange(format, NearestQIndex(typed));
        case NumEditType::Linear:
            if (typed < LinearLowest(format) || typed > LinearHighest(format)) return code;
            return HoldToRange(format, LinearCodeOf(format, typed));
        case NumEditType::None: break;
    }
    return code;
}

bool IsNumEditChar(char32_t c) { return (c >= U'0' && c <= U'9') || c == U'-' || c == U'.'; }

bool IsDoubleByteChar(char32_t c) { return c > 0x7F; }

// ------------------------------------------------------------------- tabs ----

namespace {

int Red(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(Rgb c) { return static_cast<int>(c & 0xFF); }
// Channels are not masked here, so each must already be within 0..255 or it spills into its
// neighbour.
Rgb MakeRgb(int r, int g, int b) { return static_cast<Rgb>((r << 16) | (g << 8) | b); }

// Caps the top only, so factors must not be negative. A channel of 230 times 1.9 is 437 and
// becomes 255.
int ScaleChannel(int channel, double factor) { return std::min(255, static_cast<int>(channel * factor)); }

Rgb Scale(Rgb c, double factor) {
    return MakeRgb(ScaleChannel(Red(c), factor), ScaleChannel(Green(c), factor), ScaleChannel(Blue(c), factor));
}

}  // namespace

Rgb Darker(Rgb colour, double factor) { return Scale(colour, factor); }
Rgb Lighter(Rgb colour, double factor) { return Scale(colour, factor); }

TabColours ComputeTabColours(unsigned look, std::int64_t background, Rgb face, Rgb windowText) {
    const bool flat = look & kTabFlat;
    const bool colour = look & kTabColour;
    // The 64-bit signed background lets kNoColour (-1) stay distinct from every 32-bit colour
    // value.
    const Rgb backOrFace = background == kNoColour ? face : static_cast<Rgb>(background);

    TabColours c{};
    if (look & kTabSelection)
        c.selected = colour ? Lighter(0xE6E6E6, 1.9) : Lighter(face, 1.4);
    else
        c.selected = face;

    // Only flat tabs without kTabBackTabs keep the plain colour; the rest are shaded to 0.9,
    // starting from the background only if kTabColour is set and a background is given.
    if ((look & kTabBackTabs) || !flat)
        c.unselected = (colour && background != kNoColour) ? Darker(backOrFace, 0.9) : Darker(face, 0.9);
    else
        c.unselected = backOrFace;

    c.selectedBottom = face;
    c.unselectedBottom = Darker(backOrFace, 0.7);
    c.selectedText = windowText;
    c.unselectedText = (!flat && !colour) ? Darker(face, 0.5) : Darker(backOrFace, 0.1);
    return c;
}

Rgb GradientBand(Rgb top, Rgb bottom, int y, int h) {
    if (h <= 0) return top;
    // Multiplies before dividing, since y / h alone would truncate to 0 inside the item. From 200
    // to 100 over h = 20, y = 10 gives 150. An offset outside 0..h could push a channel out of its
    // byte.
    auto blend = [&](int t, int b) { return t + y * (b - t) / h; };
    return MakeRgb(blend(Red(top), Red(bottom)), blend(Green(top), Green(bottom)), blend(Blue(top), Blue(bottom)));
}

TabBorder ComputeTabBorder(unsigned look, bool selected, Rgb tabColour) {
    return TabBorder{selected || (look & kTabBackTabs), Lighter(tabColour, 1.5), Darker(tabColour, 0.75)};
}

std::vector<IntRect> LayoutTabItems(const std::vector<int>& textWidths, int first, int top, int height, int padding,
                                    int minWidth) {
    std::vector<IntRect> items;
    items.reserve(textWidths.size());
    int x = first;
    for (int width : textWidths) {
        // With padding 8 and minWidth 40, a text of 30 gives 46 and a text of 5 gives 40; starting
        // at x = 2 the items span 2..48 and 48..88, sharing an edge without a gap.
        const int itemWidth = std::max(minWidth, width + 2 * padding);
        items.push_back(IntRect{x, top, x + itemWidth, top + height});
        x += itemWidth;
    }
    return items;
}

IntRect TabFillRect(const IntRect& item, bool selected) {
    if (!selected) return item;
    return IntRect{item.left, item.top - 2, item.right, item.bottom + 1};
}

// ------------------------------------------------------------------ meter ----

std::array<IntRect, kLampSegments> LayoutLampSegments(int width, int height) {
    // Divides by 17, not 18. At height 350, h is 20: segment 0 spans 336..350, and segment 17
    // spans -4..10, its visible part being the remainder of the division.
    const int h = height / (kLampSegments - 1);
    std::array<IntRect, kLampSegments> segments{};
    for (int i = 0; i < kLampSegments; ++i)
        segments[i] = IntRect{0, height - (i + 1) * h + kLampGap, width, height - i * h};
    return segments;
}

bool LampState::SetLevel(int reading) {
    // The cap also bounds the index below: 200 gives segment 15, while 255 would give 24, past the
    // end of the array.
    reading = std::min(reading, kLampLevelTop);
    States wanted = shown_;
    // Clears segments 0..16 and leaves the limit mark, which belongs to SetLimit.
    std::fill(wanted.begin(), wanted.begin() + kLampClip + 1, false);
    // Needed because division truncates toward zero: a reading of 105 would otherwise give segment
    // 0 and light it.
    if (reading >= kLampLevelFloor) {
        wanted[kLampClip] = reading >= kLampLevelTop;
        // A reading of 140 gives 30 / 6 = 5 and lights segments 0..5. Segment 15 needs the full
        // 200, so it lights together with the clip mark.
        const int top = (reading - kLampLevelFloor) / kLampLevelStep;
        std::fill(wanted.begin(), wanted.begin() + top + 1, true);
    }
    if (wanted != shown_) changed_ = true;
    shown_ = wanted;
    // Reports and resets the flag, which may have been set by SetLimit or by construction even
    // when the level itself is the same.
    const bool repaint = changed_;
    changed_ = false;
    return repaint;
}

bool LampState::SetLimit(int reading) {
    const bool on = reading < kLampLevelTop;
    if (on == shown_[kLampLimit]) return false;
    shown_[kLampLimit] = on;
    // Stays set after this call returns, so the next SetLevel also asks for a repaint.
    changed_ = true;
    return true;
}

// Puts out the limit mark too, unlike SetLevel, and leaves changed_ as it is.
void LampState::Clear() { shown_.fill(false); }

}  // namespace t6::controls
