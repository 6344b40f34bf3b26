// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's search for command frames in the byte stream.
#include <gtest/gtest.h>

#include <ostream>

#include "sim/frame_codec.h"

namespace t6::sim {
namespace {

using Clock = FrameAssembler::Clock;
using Bytes = std::vector<std::uint8_t>;

// Owns a copy of the payload, so the checks made after feeding do not depend on how long the
// assembler's own bytes stay valid.
struct Found {
    std::uint8_t command;
    std::uint8_t index;
    Bytes payload;
    bool checksumOk;
};

// Feeds the pieces on a made-up clock that moves on by the given step after each one, so gap tests
// need no real waiting. With the default step all pieces arrive at the same instant and no gap can
// pass.
std::vector<Found> FeedPieces(FrameAssembler& assembler, const std::vector<Bytes>& pieces,
                              Clock::duration between = {}) {
    std::vector<Found> found;
    Clock::time_point now{};
    for (const Bytes& piece : pieces) {
        assembler.Feed(piece, now, [&](const ReceivedFrame& f) {
            found.push_back({f.command, f.index, Bytes(f.payload.begin(), f.payload.end()), f.checksumOk});
        });
        now += between;
    }
    return found;
}

TEST(BuildFrame, MatchesTheWorkedExample) {
    const Bytes payload = {0x05};
    // The length counts command, index, payload and checksum: 1 + 1 + 1 + 1 = 4. The checksum adds
    // the bytes after FF 55: 04 + 00 + 02 + 00 + 05 = 0B.
    EXPECT_EQ(BuildFrame(2, 0, payload), (Bytes{0xFF, 0x55, 0x04, 0x00, 0x02, 0x00, 0x05, 0x0B}));
    EXPECT_EQ(BuildFrame(127, 0), (Bytes{0xFF, 0x55, 0x03, 0x00, 0x7F, 0x00, 0x82}));
}

TEST(BuildFrame, LongPayloadCarriesTheLengthInTwoBytes) {
    const Bytes image(2712, 0x01);
    const Bytes frame = BuildFrame(132, 0, image);
    ASSERT_EQ(frame.size(), 2719u);
    // The low byte comes first. 2712 payload bytes + 3 make 2715, or 0x0A9B, sent as 9B 0A; the
    // two header and two length bytes bring the frame to 2719.
    EXPECT_EQ(frame[2] | (frame[3] << 8), 2715);
    EXPECT_TRUE(ChecksumMatches(frame));
}

// One byte stream, cut into the reads in which it arrives, with the number of frames expected from
// it. The checksum flag is compared only when at least one frame is expected.
struct StreamCase {
    const char* name;
    std::vector<Bytes> pieces;
    std::size_t frames;
    bool lastChecksumOk;
};
// A case prints as its name, so that test names stay short and the same from run to run.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class FrameAssemblerStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(FrameAssemblerStream, FindsTheFrames) {
    const StreamCase& c = GetParam();
    FrameAssembler assembler;
    const auto found = FeedPieces(assembler, c.pieces);
    ASSERT_EQ(found.size(), c.frames);
    // An empty result has no last element, so back() must not be reached for the incomplete case.
    if (c.frames) {
        EXPECT_EQ(found.back().checksumOk, c.lastChecksumOk);
    }
}

const Bytes kPoll = {0xFF, 0x55, 0x03, 0x00, 0x0C, 0x01, 0x10};  // command 12, index 1

// A bad checksum still yields a frame, only flagged, while an impossible length yields none. The
// shortest valid length is 3, a frame without payload, so 2 is rejected. The incomplete case
// announces 4 bytes and delivers 2. The names use only letters and underscores because GoogleTest
// builds test names from them.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameAssemblerStream,
    ::testing::Values(StreamCase{"whole", {kPoll}, 1, true},
                      StreamCase{"byte_by_byte", {{0xFF}, {0x55}, {0x03}, {0x00}, {0x0C}, {0x01}, {0x10}}, 1, true},
                      StreamCase{"split_in_length", {{0xFF, 0x55, 0x03}, {0x00, 0x0C, 0x01, 0x10}}, 1, true},
                      StreamCase{"noise_before", {{0x00, 0x12, 0x55, 0xFF, 0x00}, kPoll}, 1, true},
                      StreamCase{"two_in_one_read",
                                 {{0xFF, 0x55, 0x03, 0x00, 0x0C, 0x01, 0x10, 0xFF, 0x55, 0x03, 0x00, 0x18, 0x01, 0x1C}},
                                 2,
                                 true},
                      StreamCase{"bad_checksum", {{0xFF, 0x55, 0x03, 0x00, 0x0C, 0x01, 0x11}}, 1, false},
                      // A header whose length cannot be a frame is noise; the real frame behind it is found.
                      StreamCase{"length_too_short", {{0xFF, 0x55, 0x02, 0x00}, kPoll}, 1, true},
                      StreamCase{"length_too_long", {{0xFF, 0x55, 0xFF, 0xFF}, kPoll}, 1, true},
                      StreamCase{"incomplete", {{0xFF, 0x55, 0x04, 0x00, 0x02, 0x00}}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameAssembler, PayloadAndFieldsOfAFrame) {
    FrameAssembler assembler;
    const Bytes payload = {1, 2, 3, 4, 5};
    const auto found = FeedPieces(assembler, {BuildFrame(3, 174, payload)});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].command, 3);
    EXPECT_EQ(found[0].index, 174);
    EXPECT_EQ(found[0].payload, payload);
}

TEST(FrameAssembler, AStalledPartialFrameIsDroppedAfterTheGap) {
    // A false header that announces a long frame would otherwise swallow the
    // program's next attempt.
    FrameAssembler assembler(std::chrono::milliseconds(100));
    // The header announces 0x40 = 64 bytes but one follows. The poll arrives at 150 ms, past the
    // 100 ms gap, so the 5 stale bytes are dropped and counted before it is read; otherwise its 7
    // bytes would be taken as part of the 64.
    const auto found = FeedPieces(assembler, {{0xFF, 0x55, 0x40, 0x00, 0x01}, kPoll}, std::chrono::milliseconds(150));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].command, 12);
    EXPECT_EQ(assembler.DroppedBytes(), 5u);
}

TEST(FrameAssembler, APartialFrameWithinTheGapIsKept) {
    FrameAssembler assembler(std::chrono::milliseconds(100));
    // The second half comes after 50 ms, inside the 100 ms limit, and completes the frame.
    const auto found =
        FeedPieces(assembler, {{0xFF, 0x55, 0x03}, {0x00, 0x0C, 0x01, 0x10}}, std::chrono::milliseconds(50));
    EXPECT_EQ(found.size(), 1u);
}

TEST(FrameAssembler, ResetForgetsAPartialFrame) {
    FrameAssembler assembler;
    FeedPieces(assembler, {{0xFF, 0x55, 0x03, 0x00}});
    EXPECT_EQ(assembler.Pending(), 4u);
    assembler.Reset();
    // These three bytes would complete the earlier header into a valid poll. Finding one frame
    // instead of two shows that Reset discarded the four pending bytes and that the leftover tail
    // is skipped as noise.
    const auto found = FeedPieces(assembler, {{0x0C, 0x01, 0x10}, kPoll});
    EXPECT_EQ(found.size(), 1u);
}

}  // namespace
}  // namespace t6::sim
