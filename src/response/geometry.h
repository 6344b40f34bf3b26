// SPDX-License-Identifier: GPL-3.0-or-later
// Small integer and float geometry of the EQ graph, in the graph control's
// client coordinates (pixels, y downwards). Kept free of any GUI library so
// the response engine can be tested and used on its own.
#pragma once

namespace t6 {

struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(Point, Point) = default;
    friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

// Edges as the graph draws them: right and bottom lie one past the box.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr Point Center() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr void Offset(Point by) {
        left += by.x;
        right += by.x;
        top += by.y;
        bottom += by.y;
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace t6
