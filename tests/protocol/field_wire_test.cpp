// SPDX-License-Identifier: GPL-3.0-or-later
// The table of how every field travels against its two readers: for every
// setting of the field table, the change detector sends exactly the frames
// the table gives and the virtual unit, taking those frames, changes exactly
// that setting. Then the irregular payload forms, byte by byte.
#include "fields/field_wire.h"

#include <gtest/gtest.h>

#include <regex>

#include "protocol/change.h"
#include "protocol_test_support.h"
#include "sim/unit_core.h"

namespace t6::test {
namespace {

struct Frame {
    std::uint8_t command;
    std::uint8_t index;
    ByteVector payload;
    bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Frame& f) {
    os << "{cmd " << int(f.command) << ", index " << int(f.index) << ", payload";
    for (std::uint8_t b : f.payload) os << ' ' << int(b);
    return os << '}';
}

Frame FromWire(const SettingFrame& wire) { return {wire.command, wire.index, ToVector(wire.Payload())}; }

// The settings no frame carries: the mode's name and number, the spare
// records, the music right channel's compressor and noise gate (the unit
// takes musicLeft's for both) and the right output channels' limiters (one
// limiter per group, from its first channel).
bool NeverCarried(const FieldInfo& field) {
    static const std::regex never(
        R"(presetName\[\d+\]|reverbSpare\..*|musicRight\.(compressor|noiseGate)\..*|)"
        R"(outputSets\[\d\]\.channels\[[157]\]\.limiter\..*|system\.presetNumber|system\.spare)");
    return std::regex_match(field.name, never);
}

// The codes the field can hold that a page could set, lowest and highest.
std::pair<unsigned, unsigned> RangeOf(const FieldInfo& field) {
    std::optional<unsigned> lowest;
    unsigned highest = 0;
    for (unsigned v = 0; v <= FieldMaximum(field); ++v) {
        if (!InRange(field, v)) continue;
        if (!lowest) lowest = v;
        highest = v;
    }
    return {lowest.value_or(0), highest};
}

bool IsSetting(const FieldInfo& field) { return field.role == FieldRole::Setting; }

class FieldWireTest : public ProtocolTest {
protected:
    // Every setting at the lowest value its page sets (the crossover side
    // bytes their own, links off, so left and right records agree), the
    // output mode naming `set`, and everything told to the unit.
    void StartFrom(int set) {
        SetUp();
        for (const FieldInfo& field : AllFields())
            if (IsSetting(field)) WriteField(field, RangeOf(field).first, m.image, m.system);
        m.image.outputMode = std::uint8_t(set);
        m.sentImage = m.image;
        m.sentSystem = m.system;
    }

    std::vector<Frame> DrainDetector() {
        std::vector<Frame> frames;
        for (int i = 0; i < 8; ++i) {
            NextChangeFrame();
            const FrameRecord& frame = ChangeFrame();
            const std::uint8_t command = FrameCommand(frame);
            if (command == kCmdMeterLevels || command == kCmdMeterLimiters) break;
            frames.push_back({command, FrameIndex(frame), ToVector(FramePayload(frame))});
        }
        return frames;
    }
};

std::span<const std::uint8_t> StepBytes(const WireStep& step, const ParamImage& image, const SystemRecord& system) {
    std::span<const std::uint8_t> record = Bytes(image);
    if (step.inSystem) record = Bytes(system);
    return record.subspan(step.offset, step.size);
}

// The frames the table gives for a change of the field from `before` /
// `systemBefore` to `image` / `system`: one for each of its steps whose
// compared bits differ, in the table's order.
std::vector<Frame> FramesOfTable(const FieldInfo& field, int set, const ParamImage& image, const SystemRecord& system,
                                 const ParamImage& before, const SystemRecord& systemBefore) {
    std::vector<Frame> frames;
    for (const WireStep* step : StepsOf(field, set)) {
        const auto now = StepBytes(*step, image, system);
        const auto was = StepBytes(*step, before, systemBefore);
        bool differs = false;
        for (std::size_t i = 0; i < now.size(); ++i) differs |= ((now[i] ^ was[i]) & step->mask) != 0;
        if (differs) frames.push_back(FromWire(EncodeStep(*step, now)));
    }
    return frames;
}

TEST_F(FieldWireTest, EverySettingTravelsAsTheTableSaysAndTheUnitTakesExactlyIt) {
    int walked = 0;
    for (int set = 1; set <= 3; ++set) {
        StartFrom(set);
        const ParamImage baseImage = m.image;
        const SystemRecord baseSystem = m.system;
        sim::UnitState unitBase;
        unitBase.image = baseImage;
        unitBase.system = baseSystem;
        sim::UnitCore unit(unitBase);
        for (const FieldInfo& field : AllFields()) {
            if (!IsSetting(field)) continue;
            SCOPED_TRACE(field.name + " in output set " + std::to_string(set));
            m.image = m.sentImage = baseImage;
            m.system = m.sentSystem = baseSystem;
            unit.State().image = baseImage;
            unit.State().system = baseSystem;

            // Another value its page could set: the highest, or the lowest
            // where the base already holds the highest (the output mode).
            const auto [lowest, highest] = RangeOf(field);
            const unsigned now = ReadField(field, baseImage, baseSystem);
            const unsigned value = now != highest ? highest : lowest;
            if (value == now) {
                EXPECT_TRUE(field.name.ends_with(".side")) << "only the side bytes are fixed";
                continue;
            }
            WriteField(field, value, m.image, m.system);

            const auto outputSet = OutputSetOf(field);
            const bool carried = !NeverCarried(field) && (!outputSet || *outputSet == set - 1);
            const std::vector<Frame> expected = FramesOfTable(field, set, m.image, m.system, baseImage, baseSystem);
            EXPECT_EQ(expected.empty(), !carried) << "the table carries exactly the settings the unit takes";
            const ParamImage image = m.image;
            const SystemRecord system = m.system;
            const std::vector<Frame> frames = DrainDetector();
            ASSERT_EQ(frames, expected);
            // The sent copies hold what went out, and nothing else.
            EXPECT_EQ(ToVector(SentImage()), ToVector(Bytes(carried ? image : baseImage)));
            EXPECT_EQ(ToVector(SentSystem()), ToVector(Bytes(carried ? system : baseSystem)));
            if (!carried) continue;
            ++walked;

            for (const Frame& f : frames) {
                const ByteVector raw = WireFrame(f.command, f.index, f.payload);
                const sim::ReceivedFrame received{f.command, f.index, f.payload, raw, true};
                ASSERT_EQ(unit.Answer(received), sim::Acknowledgement(f.command, sim::kStatusAccepted)) << f;
            }
            ASSERT_EQ(ToVector(Bytes(unit.State().image)), ToVector(Bytes(image)));
            ASSERT_EQ(ToVector(Bytes(unit.State().system)), ToVector(Bytes(system)));
        }
    }
    EXPECT_GT(walked, 3 * 1000);
}

// --- the steps themselves ----------------------------------------------------

// Every step's own frame leads the unit back to that step, so no two steps
// of a set can be taken for each other; the payload form of each command is
// one size.
TEST(WireSteps, EachStepsFrameFindsItAgain) {
    for (int set = 1; set <= 3; ++set) {
        for (const WireStep& step : WireSteps(set)) {
            SCOPED_TRACE(step.path + " in output set " + std::to_string(set));
            ByteVector value(step.size);
            // The first byte of a side pair is its side; any value elsewhere.
            for (std::size_t i = 0; i < value.size(); ++i) value[i] = std::uint8_t(0x0B + i);
            if (step.side != kNoSide) value[0] = step.side;
            const SettingFrame frame = EncodeStep(step, value);
            EXPECT_EQ(SettingPayloadSize(frame.command), frame.size);
            EXPECT_EQ(FindWireStep(set, frame.command, frame.index, frame.Payload()), &step);
        }
    }
}

// The two records of a crossover pair share their number; the side byte that
// tells them apart is the one each record holds.
TEST(WireSteps, PairsSharingAnIndexAreToldApartByTheirSideByte) {
    int pairs = 0;
    for (const WireStep& step : WireSteps(1)) {
        if (step.side == kNoSide) continue;
        SCOPED_TRACE(step.path);
        ++pairs;
        ASSERT_FALSE(step.fields.empty());
        const FieldInfo& side = step.fields.front();
        EXPECT_TRUE(side.name.ends_with(".side"));
        EXPECT_EQ(RangeOf(side), std::make_pair(unsigned(step.side), unsigned(step.side)));
    }
    EXPECT_EQ(pairs, 2 * 15);
    const ByteVector neither = {2, 0x20, 0x01, 5};
    EXPECT_EQ(FindWireStep(1, kCmdCrossover, 0, neither), nullptr);
}

// Outside the output sets the three tables agree; inside, each set's steps
// reach its own set only.
TEST(WireSteps, EachSetsTableDiffersOnlyInItsOutputSet) {
    const auto& first = WireSteps(1);
    for (int set = 1; set <= 3; ++set) {
        const auto& steps = WireSteps(set);
        ASSERT_EQ(steps.size(), first.size());
        const std::string own = "outputSets[" + std::to_string(set - 1) + "]";
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps[i].path);
            EXPECT_EQ(steps[i].command, first[i].command);
            EXPECT_EQ(steps[i].index, first[i].index);
            if (steps[i].path.starts_with("outputSets"))
                EXPECT_TRUE(steps[i].path.starts_with(own));
            else
                EXPECT_EQ(steps[i].offset, first[i].offset);
        }
    }
    EXPECT_EQ(WireSteps(1).back().path, "outputMode");
}

// The payload forms that are not the field's own bytes, both ways: what
// the detector sends for a value, and what the unit keeps of that frame
// over the bytes it held.
struct EncodingCase {
    const char* path;
    ByteVector value;
    Frame frame;
    ByteVector held;  // the unit's bytes before the frame
    ByteVector kept;  // and after
};

const EncodingCase kEncodings[] = {
    {"system.masterVolume[0]", {0x85}, {1, 2, {0x85}}, {0}, {0x85}},
    {"system.maxVolume[2]", {84}, {137, 0, {84}}, {0}, {84}},
    {"outputSets[0].channels[5].mute", {1}, {8, 5, {1, 0}}, {0}, {1}},
    {"micRight.feedback", {4}, {6, 1, {0, 4}}, {0}, {4}},
    // Byte 9: sensitivity in the low nibble, the key in the high one; each
    // keeps the other nibble of what the unit holds.
    {"system.sensitivityAndKey", {0xE1}, {19, 0, {0x01}}, {0x70}, {0x71}},
    {"system.sensitivityAndKey", {0xB1}, {9, 11, {0, 0}}, {0x30}, {0xB0}},
    {"system.inputSelect", {7}, {13, 7, {}}, {0}, {7}},
    {"outputMode", {3}, {142, 3, {}}, {1}, {3}},
    // The gate's "on" byte follows from its threshold; the unit keeps three bytes.
    {"micLeft.noiseGate", {5, 6, 7}, {10, 0, {5, 6, 7, 1}}, {0, 0, 0}, {5, 6, 7}},
    {"musicLeft.noiseGate", {0, 6, 7}, {10, 2, {0, 6, 7, 0}}, {1, 1, 1}, {0, 6, 7}},
    // The exciter's enable byte: on while amount or timbre is not 0.
    {"musicLeft.trebleExciter",
     {0x10, 0x01, 3, 4},
     {18, 0, {1, 0x10, 0x01, 3, 4, 0, 0, 0, 0, 0}},
     {0, 0, 0, 0},
     {0x10, 0x01, 3, 4}},
    {"micRight.bassExciter",
     {0x69, 0x01, 0, 0},
     {18, 7, {0, 0x69, 0x01, 0, 0, 0, 0, 0, 0, 0}},
     {1, 1, 1, 1},
     {0x69, 0x01, 0, 0}},
    // A crossover pair under one number, each record with its side byte.
    {"echoB.lowPass", {1, 0x20, 0x01, 5}, {4, 6, {1, 0x20, 0x01, 5}}, {1, 0, 0, 0}, {1, 0x20, 0x01, 5}},
    {"outputSets[0].channels[3].highPass",
     {0, 0x20, 0x01, 5},
     {4, 10, {0, 0x20, 0x01, 5}},
     {0, 0, 0, 0},
     {0, 0x20, 0x01, 5}},
};

TEST(WireSteps, IrregularPayloadsGoOutAndComeBackAsTheUnitTakesThem) {
    for (const EncodingCase& c : kEncodings) {
        SCOPED_TRACE(std::string(c.path) + ", command " + std::to_string(c.frame.command));
        const WireStep* step = nullptr;
        for (const WireStep& s : WireSteps(1))
            if (s.path == c.path && s.command == c.frame.command) step = &s;
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(FromWire(EncodeStep(*step, c.value)), c.frame);
        EXPECT_EQ(FindWireStep(1, c.frame.command, c.frame.index, c.frame.payload), step);
        ByteVector bytes = c.held;
        DecodeStep(*step, c.frame.index, c.frame.payload, bytes);
        EXPECT_EQ(bytes, c.kept);
    }
    // The key nibble holds 0..15; the unit has no step for a larger index.
    const WireStep* key = FindWireStep(1, kCmdMusicKey, 15, ByteVector{0, 0});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->encoding, WireEncoding::KeyNibble);
    EXPECT_EQ(FindWireStep(1, kCmdMusicKey, 16, ByteVector{0, 0}), nullptr);
}

}  // namespace
}  // namespace t6::test
