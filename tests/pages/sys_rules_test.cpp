// SPDX-License-Identifier: GPL-3.0-or-later
// The system page's rules that need no window: the meters' scales and the
// mode list's items.
#include <gtest/gtest.h>

#include "pages/SysRules.h"

namespace t6::pages {
namespace {

TEST(SysRules, ScalesLabelEverySixDecibelsFromTheTopAndTheirBottom) {
    EXPECT_EQ(ScaleLabels(kInputScaleBottomDb), (std::array<int, 9>{0, -6, -12, -18, -24, -30, -36, -42, -45}));
    EXPECT_EQ(ScaleLabels(kOutputScaleBottomDb), (std::array<int, 9>{12, 6, 0, -6, -12, -18, -24, -30, -33}));
    // 3 dB a segment: the bottom is segment 0, the top segment 15.
    const std::pair<int, int> input[] = {{-45, 0}, {-42, 1}, {-24, 7}, {0, 15}};
    for (const auto& [db, segment] : input) EXPECT_EQ(ScaleSegment(db, kInputScaleBottomDb), segment) << db;
    const std::pair<int, int> output[] = {{-33, 0}, {0, 11}, {12, 15}};
    for (const auto& [db, segment] : output) EXPECT_EQ(ScaleSegment(db, kOutputScaleBottomDb), segment) << db;
}

TEST(SysRules, ModeItemsNumberTheStoredModesAndTheFactoryModes) {
    const std::tuple<int, const char*, const char*> cases[] = {
        {1, "", "1-"}, {16, "Party", "16-Party"}, {17, "F1", "F1-F1"}, {21, "", "F5-"}};
    for (const auto& [mode, name, item] : cases) EXPECT_EQ(ModeItemText(mode, name), item) << mode;
}

}  // namespace
}  // namespace t6::pages
