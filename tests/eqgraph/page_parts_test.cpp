// The arithmetic the channel pages share: which strip shows a band, where
// the strips scroll to bring a band into view, the key's nibble.
#include <gtest/gtest.h>

#include "pages/EqSection.h"
#include "pages/PageParts.h"

namespace t6::pages {
namespace {

TEST(PageParts, TheFirstBandThatShowsADraggedBand) {
    struct Case {
        int band, first, strips, expected;
    } cases[] = {
        {12, 0, 10, 3},   // music: scrolls so that band 12 is in the last strip
        {14, 0, 10, 5},   // the last music band
        {9, 0, 10, 0},    // shown: no scroll
        {3, 5, 10, 0},    // within the first screen: back to the start
        {9, 5, 10, 5},    // shown
        {10, 0, 10, 1},
        {19, 0, 10, 10},  // microphone: band 19 scrolls to first band 10
        {4, 0, 7, 0},     // effects: all seven shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstBandShowing(c.band, c.first, c.strips), c.expected) << c.band << " from " << c.first;
        EXPECT_GE(StripOfBand(c.band, c.expected, c.strips), 0) << "in view afterwards";
    }
}

TEST(PageParts, StripOfBand) {
    EXPECT_EQ(StripOfBand(12, 3, 10), 9);
    EXPECT_EQ(StripOfBand(3, 3, 10), 0);
    EXPECT_EQ(StripOfBand(2, 3, 10), -1);
    EXPECT_EQ(StripOfBand(13, 3, 10), -1);
}

TEST(PageParts, TheKeyWritesTheHighNibbleOnly) {
    EXPECT_EQ(WithHighNibble(0x05, 0), 0x05);
    EXPECT_EQ(WithHighNibble(0x05, 14), 0xE5);
    EXPECT_EQ(WithHighNibble(0xFF, 7), 0x7F);
    std::uint8_t byte = 0x3A;
    const Field key = HighNibbleField([&byte]() -> std::uint8_t& { return byte; });
    EXPECT_EQ(key.load(), 3);
    key.store(9);
    EXPECT_EQ(byte, 0x9A);
}

}  // namespace
}  // namespace t6::pages
