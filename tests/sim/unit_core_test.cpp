// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's answers to every command and what each command does to its state.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <random>

#include "model/fixed_text.h"
#include "protocol/bulk.h"
#include "protocol/change.h"
#include "protocol/send_queue.h"
#include "sim_support.h"

namespace t6::sim {
namespace {

using namespace test;
using Bytes = std::vector<std::uint8_t>;

// Puts frames through UnitCore and compares both the answer and the state left behind. SetUp
// builds a unit whose modes can be told apart; a test then adjusts the state through S(), sends a
// frame with Ask and looks at the state again. Larger groups are tables whose entries carry small
// functions that read the expected bytes or the affected field, so one test body serves many
// commands. Tests that also use the program's own frame builders share the process-wide model and
// send queue, which must be reset or cleared before frames are built.
class UnitCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        UnitState state = DefaultUnit();
        // Tell the modes apart.
        for (int n = 1; n <= kSlotCount; ++n) {
            // Slot n holds n here, so a test can read from the value which mode it was given: mode
            // 6 shows 6.
            state.slots[n - 1].echoA.repeat = std::uint8_t(n);
            // The remainder keeps the values within 0 to 8. Mode 6 gets 6, mode 9 gets 0 and mode
            // 21 gets 3.
            state.slotSystems[n - 1].inputSelect = std::uint8_t(n % 9);
        }
        // 100 lies outside the slots' values, so the current image cannot be taken for one of the
        // modes.
        state.image.echoA.repeat = 100;
        core = UnitCore(state);
    }
    // Gives a reference into the core, not a copy: writing through it prepares the unit without a
    // frame, and a reference taken from it shows what later frames changed.
    UnitState& S() { return core.State(); }
    UnitCore core;
};

// --- requests ------------------------------------------------------------------

struct RequestCase {
    // Becomes part of the test name, so it must be unique in its table and use only letters,
    // digits and underscores.
    const char* name;
    std::uint8_t command;
    std::uint8_t index;
    // Set in the unit before the request. It decides whether a system record is read from its
    // slot, and which index the device info answer carries.
    bool keepsSlotRecords;
    // The expected answer, from the state before the request.
    std::function<Bytes(const UnitState&)> expected;
};
// A case prints as its name, so that test names stay short and the same from run to run.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because UnitCoreTest already derives from Test;
// TestWithParam would bring in a second Test base.
class UnitRequests : public UnitCoreTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(UnitRequests, AnswerWithWhatTheUnitHolds) {
    const RequestCase& c = GetParam();
    S().keepsSlotRecords = c.keepsSlotRecords;
    // A copy from before the request, since a recall replaces the current image and system record
    // while it is answered.
    const UnitState before = S();
    EXPECT_EQ(Ask(core, c.command, c.index), c.expected(before));
}

Bytes Data(std::uint8_t command, std::uint8_t index, const Bytes& payload) {
    return BuildFrame(command, index, payload);
}
// The full fixed-width field with its padding, as it travels in the frame; nothing is trimmed.
Bytes Name(const ParamImage& image) { return Bytes(image.presetName.begin(), image.presetName.end()); }

// Slots count from 1 on the line and from 0 in the state, so request 21 reads slots[20] and 22 is
// a bad request. Index 0 means the current settings. Without slot records a request for system
// record 7 still gets index 7 back, but with the unit's one current record as payload. Device info
// reports slot records in its index byte, 1 or 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitRequests,
    ::testing::Values(
        RequestCase{"info_slot_records", 127, 0, true, [](const UnitState&) { return Data(127, 1, {1}); }},
        RequestCase{"info_one_record", 127, 0, false, [](const UnitState&) { return Data(127, 0, {1}); }},
        RequestCase{"name_current", 128, 0, true, [](const UnitState& s) { return Data(128, 0, Name(s.image)); }},
        RequestCase{"name_slot_1", 128, 1, true, [](const UnitState& s) { return Data(128, 1, Name(s.slots[0])); }},
        RequestCase{"name_slot_21", 128, 21, true, [](const UnitState& s) { return Data(128, 21, Name(s.slots[20])); }},
        RequestCase{"name_past_21", 128, 22, true,
                    [](const UnitState&) { return Acknowledgement(128, kStatusBadRequest); }},
        RequestCase{"system_current", 129, 0, true, [](const UnitState& s) { return Data(129, 0, BytesOf(s.system)); }},
        RequestCase{"system_slot_7", 129, 7, true,
                    [](const UnitState& s) { return Data(129, 7, BytesOf(s.slotSystems[6])); }},
        RequestCase{"system_slot_without_slot_records", 129, 7, false,
                    [](const UnitState& s) { return Data(129, 7, BytesOf(s.system)); }},
        RequestCase{"image_current", 130, 0, true, [](const UnitState& s) { return Data(130, 0, BytesOf(s.image)); }},
        RequestCase{"image_slot_21", 130, 21, true,
                    [](const UnitState& s) { return Data(130, 21, BytesOf(s.slots[20])); }},
        RequestCase{"image_past_21", 130, 22, true,
                    [](const UnitState&) { return Acknowledgement(130, kStatusBadRequest); }},
        RequestCase{"recall_current", 133, 0, true, [](const UnitState& s) { return Data(133, 0, BytesOf(s.image)); }},
        RequestCase{"recall_slot_4", 133, 4, true,
                    [](const UnitState& s) { return Data(133, 4, BytesOf(s.slots[3])); }},
        RequestCase{"recall_past_21", 133, 22, true,
                    [](const UnitState&) { return Acknowledgement(133, kStatusBadRequest); }},
        RequestCase{"unknown_command", 99, 0, true,
                    [](const UnitState&) { return Acknowledgement(99, kStatusUnknown); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitCoreTest, DeviceInfoCarriesTheStorePermission) {
    S().storePermission = 0;
    // Only the payload byte follows the permission; the index stays 1 because the unit still keeps
    // slot records.
    EXPECT_EQ(Ask(core, 127, 0), Data(127, 1, {0}));
}

TEST_F(UnitCoreTest, MeterPollsAnswerTwelveReadingsWithTheRequestIndex) {
    // With moving meters on, the readings would be computed for each poll and the fixed values
    // below would not show.
    S().movingMeters = false;
    S().levels.fill(150);
    S().limiters.fill(180);
    // Round brackets make twelve bytes of 150. Braces would make two bytes, 12 and 150.
    EXPECT_EQ(Ask(core, 12, 2), Data(12, 2, Bytes(12, 150)));
    EXPECT_EQ(Ask(core, 24, 2), Data(24, 2, Bytes(12, 180)));
}

TEST_F(UnitCoreTest, MovingMetersStepWithTheLevelPolls) {
    const Bytes first = PayloadOf(Ask(core, 12, 1));
    // Polled between two level polls, so it must show the limiters at step 1: one level poll has
    // been answered so far.
    const Bytes limiters = PayloadOf(Ask(core, 24, 1));
    const Bytes second = PayloadOf(Ask(core, 12, 1));
    EXPECT_NE(first, second);
    const MeterValues expectedLimiters = MovingLimiters(1);
    EXPECT_EQ(limiters, Bytes(expectedLimiters.begin(), expectedLimiters.end()));
    for (std::uint8_t reading : first) {
        // Checks a range and not exact values, so the shape of the movement may change as long as
        // it stays from 110 up to the clip level.
        EXPECT_GE(reading, 110);
        EXPECT_LE(reading, kLevelClip);
    }
}

TEST(MovingMeters, LimitersWorkOnlyNearTheTop) {
    for (std::uint64_t poll = 0; poll < 200; ++poll) {
        const MeterValues levels = MovingLevels(poll);
        const MeterValues limiters = MovingLimiters(poll);
        for (std::size_t i = 0; i < kMeterCount; ++i) {
            // Compares two yes/no answers, so it holds in both directions: a level of 194 needs a
            // limiter below idle, and a level of 193 needs one that is not below idle.
            EXPECT_EQ(limiters[i] < kLimiterIdle, levels[i] >= 194) << "poll " << poll << " meter " << i;
        }
    }
}

TEST_F(UnitCoreTest, PayloadOfTheWrongSizeIsABadRequest) {
    // Sizes that miss what the command takes: command 2 wants one byte and gets none or two,
    // command 3 wants five and gets four, and 127 wants no payload at all.
    const struct {
        std::uint8_t command;
        Bytes payload;
    } cases[] = {
        {2, {}}, {2, {1, 2}}, {3, {1, 2, 3, 4}}, {127, {0}}, {132, Bytes(100, 0)}, {134, Bytes(19, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsAck(Ask(core, c.command, 0, c.payload), c.command, kStatusBadRequest)) << int(c.command);
    }
}

TEST_F(UnitCoreTest, AFrameWithAWrongChecksumGetsNoAnswer) {
    Bytes frame = BuildFrame(127, 0);
    // Flips one bit of the last byte, the checksum, and leaves the rest of the frame intact.
    frame.back() ^= 1;
    // Ask returns an empty vector when the core has nothing to send. The frame still reaches the
    // core, which counts it as a bad checksum and not among the frames.
    EXPECT_TRUE(Ask(core, frame).empty());
    EXPECT_EQ(core.Counters().badChecksums, 1u);
    EXPECT_EQ(core.Counters().frames, 0u);
}

// --- settings --------------------------------------------------------------------

struct SettingCase {
    const char* name;
    // Settings of output channels go to the set this mode selects: modes 0 and 1 reach set 1, mode
    // 2 set 2 and mode 3 set 3.
    std::uint8_t outputMode;
    std::uint8_t command;
    std::uint8_t index;
    // Empty for commands that carry their value in the index byte, such as 13, 138, 139 and 142.
    Bytes payload;
    // The bytes the setting must have changed, read from the state.
    std::function<Bytes(UnitState&)> field;
    // Can be shorter than the payload where the record does not hold every byte sent. The gate
    // command sends four bytes and three are compared; feedback sends {0, 3} and 3 is kept.
    Bytes expected;
};
// A case prints as its name, so that test names stay short and the same from run to run.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class UnitSettings : public UnitCoreTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(UnitSettings, AreAcknowledgedAndApplied) {
    const SettingCase& c = GetParam();
    S().image.outputMode = c.outputMode;
    // One byte holds two settings, so it starts with both halves filled. Music key 3 must turn E1
    // into 31, and sensitivity 0 must turn it into E0; a command that wrote the whole byte would
    // lose the other half.
    S().system.sensitivityAndKey = 0xE1;
    EXPECT_TRUE(IsAck(Ask(core, c.command, c.index, c.payload), c.command, kStatusAccepted));
    // The field is read only now, after the frame, through the function the case supplies.
    EXPECT_EQ(c.field(S()), c.expected);
}

Bytes One(std::uint8_t b) { return {b}; }
// Turns a function that picks a record into one that reads its bytes from the unit. Record has to
// be named at the call, because a lambda gives the compiler nothing to deduce it from. The lambdas
// return auto& so that they refer to the field itself.
template <typename Record>
std::function<Bytes(UnitState&)> Image(std::function<Record&(ParamImage&)> f) {
    // f is captured by copy because the parameter is gone when the returned function runs.
    return [f](UnitState& s) { return BytesOf(f(s.image)); };
}
std::function<Bytes(UnitState&)> ImageByte(std::function<std::uint8_t&(ParamImage&)> f) {
    return [f](UnitState& s) { return One(f(s.image)); };
}
// The same for a byte of the system record, which lies beside the image in the state and is not
// part of it.
std::function<Bytes(UnitState&)> SystemByte(std::function<std::uint8_t&(SystemRecord&)> f) {
    return [f](UnitState& s) { return One(f(s.system)); };
}
// Sets count from 1, as in the case names, and channels from 0: Out(im, 2, 6) is
// outputSets[1].channels[6]. Neither number is checked.
OutputChannel& Out(ParamImage& im, int set, int channel) { return im.outputSets[set - 1].channels[channel]; }

// Output indexes are a start plus a step per channel. Bands start at 111 with ten per channel, so
// channel 6 band 3 is 111 + 60 + 3 = 174. Crossovers are 7 + channel and delays 10 + channel. Mix
// sends go in fives, but Main R begins at 43, apart from the block that starts at 8. Master and
// maximum volumes run backwards: index 0 is element 2 and index 2 is element 0. The first byte of
// a crossover picks high pass (0) or low pass (1); that of an exciter picks bass (0) or treble (1)
// and is not stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitSettings,
    ::testing::Values(
        SettingCase{
            "master_effect", 1, 1, 2, {33}, SystemByte([](auto& s) -> auto& { return s.masterVolume[0]; }), {33}},
        SettingCase{
            "master_music", 1, 1, 0, {0x85}, SystemByte([](auto& s) -> auto& { return s.masterVolume[2]; }), {0x85}},
        SettingCase{"echoA_repeat", 1, 2, 0, {5}, ImageByte([](auto& i) -> auto& { return i.echoA.repeat; }), {5}},
        SettingCase{
            "echoB_direct_mute", 1, 11, 5, {1}, ImageByte([](auto& i) -> auto& { return i.echoB.directMute; }), {1}},
        SettingCase{"reverb_volume", 1, 2, 6, {9}, ImageByte([](auto& i) -> auto& { return i.reverb.volume; }), {9}},
        SettingCase{"mix_main_l_music",
                    1,
                    2,
                    8,
                    {11},
                    ImageByte([](auto& i) -> auto& { return Out(i, 1, 0).mix[0].level; }),
                    {11}},
        SettingCase{"mix_surround_l_reverb_mute",
                    2,
                    11,
                    32,
                    {1},
                    ImageByte([](auto& i) -> auto& { return Out(i, 2, 6).mix[4].mute; }),
                    {1}},
        SettingCase{"mix_main_r_music",
                    3,
                    2,
                    43,
                    {12},
                    ImageByte([](auto& i) -> auto& { return Out(i, 3, 1).mix[0].level; }),
                    {12}},
        SettingCase{"mix_surround_r_reverb",
                    1,
                    2,
                    57,
                    {13},
                    ImageByte([](auto& i) -> auto& { return Out(i, 1, 7).mix[4].level; }),
                    {13}},
        SettingCase{"mix_in_auto_mode_goes_to_set_1",
                    0,
                    2,
                    13,
                    {14},
                    ImageByte([](auto& i) -> auto& { return Out(i, 1, 2).mix[0].level; }),
                    {14}},
        SettingCase{"band_music_left_0",
                    1,
                    3,
                    0,
                    {1, 2, 3, 4, 1},
                    Image<EqBand>([](auto& i) -> auto& { return i.musicLeft.bands[0]; }),
                    {1, 2, 3, 4, 1}},
        SettingCase{"band_mic_right_extra_4",
                    1,
                    3,
                    89,
                    {5, 0, 120, 10, 2},
                    Image<EqBand>([](auto& i) -> auto& { return i.micRight.extraBands[4]; }),
                    {5, 0, 120, 10, 2}},
        SettingCase{"band_reverb_0",
                    1,
                    3,
                    97,
                    {6, 0, 1, 1, 3},
                    Image<EqBand>([](auto& i) -> auto& { return i.reverb.bands[0]; }),
                    {6, 0, 1, 1, 3}},
        SettingCase{"band_echoB_6",
                    1,
                    3,
                    110,
                    {7, 0, 1, 1, 3},
                    Image<EqBand>([](auto& i) -> auto& { return i.echoB.bands[6]; }),
                    {7, 0, 1, 1, 3}},
        SettingCase{"band_surround_l_3_set_2",
                    2,
                    3,
                    174,
                    {8, 1, 2, 3, 1},
                    Image<EqBand>([](auto& i) -> auto& { return Out(i, 2, 6).bands[3]; }),
                    {8, 1, 2, 3, 1}},
        SettingCase{"crossover_music_left_high",
                    1,
                    4,
                    0,
                    {0, 9, 0, 3},
                    Image<CrossoverRecord>([](auto& i) -> auto& { return i.musicLeft.highPass; }),
                    {0, 9, 0, 3}},
        SettingCase{"crossover_reverb_low",
                    1,
                    4,
                    5,
                    {1, 0x60, 1, 4},
                    Image<CrossoverRecord>([](auto& i) -> auto& { return i.reverb.lowPass; }),
                    {1, 0x60, 1, 4}},
        SettingCase{"crossover_sub_low_set_3",
                    3,
                    4,
                    10,
                    {1, 40, 0, 9},
                    Image<CrossoverRecord>([](auto& i) -> auto& { return Out(i, 3, 3).lowPass; }),
                    {1, 40, 0, 9}},
        SettingCase{"crossover_main_high_pass_right",
                    1,
                    4,
                    16,
                    {0, 50, 0, 2},
                    Image<CrossoverRecord>([](auto& i) -> auto& { return i.musicRight.mainHighPass; }),
                    {0, 50, 0, 2}},
        SettingCase{"time_echoB_right_delay",
                    1,
                    5,
                    7,
                    {0x34, 0x12},
                    Image<U16le>([](auto& i) -> auto& { return i.echoB.rightDelay; }),
                    {0x34, 0x12}},
        SettingCase{"time_reverb_time",
                    1,
                    5,
                    9,
                    {0x10, 0x02},
                    Image<U16le>([](auto& i) -> auto& { return i.reverb.reverbTime; }),
                    {0x10, 0x02}},
        SettingCase{"time_surround_r_delay",
                    1,
                    5,
                    17,
                    {0x99, 0},
                    Image<U16le>([](auto& i) -> auto& { return Out(i, 1, 7).delay; }),
                    {0x99, 0}},
        SettingCase{"feedback_mic_right",
                    1,
                    6,
                    1,
                    {0, 3},
                    ImageByte([](auto& i) -> auto& { return i.micRight.feedback; }),
                    {3}},
        SettingCase{"compressor_mic_left",
                    1,
                    7,
                    0,
                    {1, 2, 3, 4},
                    Image<CompressorRecord>([](auto& i) -> auto& { return i.micLeft.compressor; }),
                    {1, 2, 3, 4}},
        SettingCase{"limiter_surround_group",
                    1,
                    7,
                    6,
                    {5, 6, 7, 8},
                    Image<CompressorRecord>([](auto& i) -> auto& { return Out(i, 1, 6).limiter; }),
                    {5, 6, 7, 8}},
        SettingCase{"compressor_music",
                    1,
                    7,
                    7,
                    {9, 9, 9, 9},
                    Image<CompressorRecord>([](auto& i) -> auto& { return i.musicLeft.compressor; }),
                    {9, 9, 9, 9}},
        SettingCase{"mute_rear_r", 1, 8, 5, {1, 0}, ImageByte([](auto& i) -> auto& { return Out(i, 1, 5).mute; }), {1}},
        SettingCase{"music_key_keeps_sensitivity",
                    1,
                    9,
                    3,
                    {0, 0},
                    SystemByte([](auto& s) -> auto& { return s.sensitivityAndKey; }),
                    {0x31}},
        SettingCase{"gate_music_left",
                    1,
                    10,
                    2,
                    {7, 8, 9, 1},
                    Image<NoiseGateRecord>([](auto& i) -> auto& { return i.musicLeft.noiseGate; }),
                    {7, 8, 9}},
        SettingCase{"input_select", 1, 13, 6, {}, SystemByte([](auto& s) -> auto& { return s.inputSelect; }), {6}},
        SettingCase{"dyn_band_music_right_2",
                    1,
                    17,
                    5,
                    {1, 2, 3, 4, 1, 5, 6, 7, 8, 0},
                    Image<DynEqBand>([](auto& i) -> auto& { return i.musicRight.dynBands[2]; }),
                    {1, 2, 3, 4, 1, 5, 6, 7, 8, 0}},
        SettingCase{"exciter_treble_mic_left",
                    1,
                    18,
                    2,
                    {1, 0x20, 0x01, 4, 5, 0, 0, 0, 0, 0},
                    Image<ExciterRecord>([](auto& i) -> auto& { return i.micLeft.trebleExciter; }),
                    {0x20, 0x01, 4, 5}},
        SettingCase{"exciter_bass_music_right",
                    1,
                    18,
                    5,
                    {0, 0x69, 0x01, 0, 0, 0, 0, 0, 0, 0},
                    Image<ExciterRecord>([](auto& i) -> auto& { return i.musicRight.bassExciter; }),
                    {0x69, 0x01, 0, 0}},
        SettingCase{"sensitivity_keeps_key",
                    1,
                    19,
                    0,
                    {0},
                    SystemByte([](auto& s) -> auto& { return s.sensitivityAndKey; }),
                    {0xE0}},
        SettingCase{
            "mic_right_level", 1, 19, 2, {44}, ImageByte([](auto& i) -> auto& { return i.micRight.level; }), {44}},
        SettingCase{
            "input_gain_opti", 1, 19, 6, {45}, SystemByte([](auto& s) -> auto& { return s.inputGain[3]; }), {45}},
        SettingCase{"bypass_echoB", 1, 20, 10, {1}, ImageByte([](auto& i) -> auto& { return i.echoB.eqBypass; }), {1}},
        SettingCase{"bypass_surround_r",
                    2,
                    20,
                    18,
                    {1},
                    ImageByte([](auto& i) -> auto& { return Out(i, 2, 7).eqBypass; }),
                    {1}},
        SettingCase{"spare_link", 1, 135, 3, {1}, ImageByte([](auto& i) -> auto& { return i.spareLink; }), {1}},
        SettingCase{
            "max_volume_music", 1, 137, 0, {80}, SystemByte([](auto& s) -> auto& { return s.maxVolume[2]; }), {80}},
        SettingCase{
            "max_volume_effect", 1, 137, 2, {60}, SystemByte([](auto& s) -> auto& { return s.maxVolume[0]; }), {60}},
        SettingCase{"phantom_power", 1, 138, 1, {}, SystemByte([](auto& s) -> auto& { return s.phantomPower; }), {1}},
        SettingCase{"remote_control", 1, 139, 1, {}, SystemByte([](auto& s) -> auto& { return s.remoteControl; }), {1}},
        SettingCase{"output_mode", 1, 142, 3, {}, ImageByte([](auto& i) -> auto& { return i.outputMode; }), {3}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadIndexCase {
    std::uint8_t command;
    std::uint8_t index;
    // Has the size the command expects, so that a refusal comes from the index or, in one case,
    // from the side byte.
    Bytes payload;
};

TEST_F(UnitCoreTest, SettingsWithAnIndexTheCommandDoesNotHaveChangeNothing) {
    // Mostly the first index past a range. 191 is 111 + 8 * 10, just behind the last output band,
    // and 18 is 10 + 8, just behind the last delay. 33 and 42 are the two ends of the gap between
    // the mix blocks. Mute command 11 has no index 0 or 3, although level command 2 does have
    // index 0.
    const BadIndexCase cases[] = {
        {1, 3, {1}},
        {2, 33, {1}},
        {11, 0, {1}},
        {11, 3, {1}},
        {2, 42, {1}},
        {2, 58, {1}},
        {3, 191, Bytes(5, 1)},
        {4, 17, {0, 1, 0, 1}},
        {4, 0, {2, 1, 0, 1}},  // side must be 0 or
                               // 1
        {5, 18, {1, 0}},
        {6, 2, {0, 1}},
        {7, 8, Bytes(4, 1)},
        {8, 8, {1, 0}},
        {9, 16, {0, 0}},
        {10, 3, Bytes(4, 1)},
        {17, 6, Bytes(10, 1)},
        {18, 8, Bytes(10, 1)},
        {19, 7, {1}},
        {20, 19, {1}},
        {135, 6, {1}},
        {137, 3, {1}},
    };
    const UnitState before = S();
    for (const BadIndexCase& c : cases) {
        EXPECT_TRUE(IsAck(Ask(core, c.command, c.index, c.payload), c.command, kStatusBadRequest))
            << int(c.command) << "/" << int(c.index);
    }
    // Compared once after the loop, so a refused setting that still wrote something shows up here.
    // The trace above names a case only when its answer is wrong.
    EXPECT_EQ(BytesOf(S().image), BytesOf(before.image));
    EXPECT_EQ(BytesOf(S().system), BytesOf(before.system));
}

// Everything the program's change detector sends arrives in the unit's image.
class ChangeDetectorRoundTrip : public ::testing::TestWithParam<std::uint8_t> {};

// Starts the unit and the program's model equal, fills the model with random codes, passes on each
// frame the detector offers until it falls back to a meter poll, and then compares the two byte
// for byte. Fields that no frame carries are put back to their old values in the expected copy
// first. A new field in the image therefore needs either a frame or a line in that list.
TEST_P(ChangeDetectorRoundTrip, EveryDetectedFieldReachesTheUnit) {
    // Must come before the model is used, because it resets the model and loads the defaults into
    // it.
    UnitState state = DefaultUnit();
    Model& m = TheModel();
    // Set before the image is copied to the unit, so both sides start in the same mode and agree
    // on which output set is in use.
    m.image.outputMode = GetParam();
    state.image = m.image;
    state.system = m.system;
    // Marks the present values as already sent. It has to come before the random fill, or the new
    // codes would not count as changes.
    CommitImage(true);
    UnitCore core(state);

    // Random codes everywhere, except what must keep its meaning: the
    // crossover side bytes, the link flags (a link is a copy, not a change)
    // and the output mode (tested for each value instead).
    std::mt19937 random(1234 + GetParam());
    // The qualified name is needed because Bytes in this namespace is the vector type. t6::Bytes
    // gives a view of the record, so the loop writes into the model itself.
    for (std::uint8_t& b : t6::Bytes(m.image)) b = std::uint8_t(random());
    for (std::uint8_t& b : t6::Bytes(m.system)) b = std::uint8_t(random());
    // The side is sent as part of the crossover frame, and the unit refuses anything but 0 or 1. A
    // random side would fail the acknowledgement check below.
    auto fixSides = [](CrossoverRecord& high, CrossoverRecord& low) {
        high.side = 0;
        low.side = 1;
    };
    ParamImage& im = m.image;
    fixSides(im.musicLeft.highPass, im.musicLeft.lowPass);
    fixSides(im.musicRight.highPass, im.musicRight.lowPass);
    fixSides(im.micLeft.highPass, im.micLeft.lowPass);
    fixSides(im.micRight.highPass, im.micRight.lowPass);
    fixSides(im.echoA.highPass, im.echoA.lowPass);
    fixSides(im.echoB.highPass, im.echoB.lowPass);
    fixSides(im.reverb.highPass, im.reverb.lowPass);
    for (OutputSet& set : im.outputSets) {
        for (OutputChannel& ch : set.channels) fixSides(ch.highPass, ch.lowPass);
    }
    // A random flag other than 0 would make the unit copy left records over right ones, and the
    // final comparison would no longer be between independent channels.
    im.musicLink = im.micLink = im.mainLink = im.spareLink = im.rearLink = im.surroundLink = 0;
    // The fill has overwritten the mode. With another value the unit would switch sets partway
    // through the frames.
    im.outputMode = GetParam();

    int frames = 0;
    for (;; ++frames) {
        // Ends a run in which the detector keeps offering the same change. Without a limit such an
        // error would hang the test instead of failing it.
        ASSERT_LT(frames, 2000) << "the change detector does not settle";
        NextChangeFrame();
        const auto frame = FrameBytes(ChangeFrame());
        const Bytes bytes(frame.begin(), frame.end());
        const std::uint8_t command = bytes[kFrameCommandOffset];
        // A meter poll is what the detector offers when no change is waiting, so the first one
        // ends the loop and is not sent to the unit.
        if (command == kCmdMeterLevels || command == kCmdMeterLimiters) break;
        // The answer is checked here but not fed to the program's parser, so the detector has to
        // move on without seeing an acknowledgement.
        ASSERT_TRUE(IsAck(Ask(core, bytes), command, kStatusAccepted)) << "command " << int(command);
    }
    // A detector that stopped at once would leave the loop with frames at 0. The floor reports
    // that directly, ahead of a long list of differences.
    EXPECT_GT(frames, 200);

    // What the unit is never told keeps its old value.
    ParamImage expected = m.image;
    // The core works on its own copy, so state still holds the values from before the first frame.
    const ParamImage& old = state.image;
    expected.presetName = old.presetName;
    expected.reverbSpare = old.reverbSpare;
    // The compressor and gate commands have an index for the left music record only, so the right
    // one's values are not sent while the pair is unlinked.
    expected.musicRight.compressor = old.musicRight.compressor;
    expected.musicRight.noiseGate = old.musicRight.noiseGate;
    expected.micLeft.unused = old.micLeft.unused;
    expected.micRight.unused = old.micRight.unused;
    expected.musicLeft.unused = old.musicLeft.unused;
    expected.musicRight.unused = old.musicRight.unused;
    // Modes 0 and 1 both give 0, mode 2 gives 1 and mode 3 gives 2. Mode 0 needs its own branch
    // because 0 - 1u would wrap round to a huge number.
    const std::size_t effective = GetParam() == 0 ? 0 : GetParam() - 1u;
    for (std::size_t s = 0; s < 3; ++s) {
        // The random fill changed all three sets in the model, but frames describe only the one in
        // use.
        if (s != effective) expected.outputSets[s] = old.outputSets[s];
    }
    // A group's limiter travels with its first channel only.
    for (int right : {kMainR, kRearR, kSurroundR}) {
        expected.outputSets[effective].channels[right].limiter = old.outputSets[effective].channels[right].limiter;
    }
    expected.imageSum = old.imageSum;
    // Differences returns an empty text for equal records, so a failure lists the offsets and both
    // values instead of two long byte dumps.
    EXPECT_EQ(Differences(BytesOf(core.State().image), BytesOf(expected)), "");

    SystemRecord expectedSystem = m.system;
    // The mode number changes in the unit through a recall or a store, not through a setting
    // frame.
    expectedSystem.presetNumber = state.system.presetNumber;
    // Passwords travel in commands of their own, which also need the old password.
    expectedSystem.panelPassword = state.system.panelPassword;
    expectedSystem.systemPassword = state.system.systemPassword;
    expectedSystem.unused = state.system.unused;
    expectedSystem.spare = state.system.spare;
    EXPECT_EQ(Differences(BytesOf(core.State().system), BytesOf(expectedSystem)), "");
}

INSTANTIATE_TEST_SUITE_P(OutputModes, ChangeDetectorRoundTrip, ::testing::Values(0, 1, 2, 3));

// --- links -------------------------------------------------------------------------

struct LinkCase {
    const char* name;
    // The index of command 135: 0 mic, 1 music, 2 main, 4 rear and 5 surround. Index 3 is the
    // spare flag, which has no pair in this table.
    std::uint8_t flagIndex;
    // A setting of the left record and the bytes it must reach on both sides.
    std::uint8_t command;
    std::uint8_t index;
    // Its last byte must matter to the compared field, since the test flips a bit of it after
    // unlinking.
    Bytes payload;
    // Reads the field that the setting changes in the left record; right reads the same field on
    // the other side.
    std::function<Bytes(ParamImage&)> left;
    std::function<Bytes(ParamImage&)> right;
    std::function<void(ParamImage&)> makeDifferent;  // left and right differ before linking
    // Read everything the link copies. For output channels that leaves out mute and delay, which
    // each side keeps for itself.
    std::function<Bytes(ParamImage&)> wholeLeft, wholeRight;
};
// A case prints as its name, so that test names stay short and the same from run to run.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class UnitLinks : public UnitCoreTest, public ::testing::WithParamInterface<LinkCase> {};

// Follows one pair through its life: switching on copies left over right, a later left setting
// reaches both sides, and after switching off a left setting stays on the left.
TEST_P(UnitLinks, SwitchingOnCopiesLeftOverRightAndMirrorsLaterSettings) {
    const LinkCase& c = GetParam();
    c.makeDifferent(S().image);
    // Equal sides would let the comparison after linking pass even if nothing had been copied.
    ASSERT_NE(c.wholeLeft(S().image), c.wholeRight(S().image));
    ASSERT_TRUE(IsAck(Ask(core, 135, c.flagIndex, {1}), 135, kStatusAccepted));
    EXPECT_EQ(c.wholeLeft(S().image), c.wholeRight(S().image));

    ASSERT_TRUE(IsAck(Ask(core, c.command, c.index, c.payload), c.command, kStatusAccepted));
    // Right after linking the sides were equal, so this fails if the setting stopped at the left
    // record.
    EXPECT_EQ(c.left(S().image), c.right(S().image));

    // Unlinked, the right record keeps its own values.
    ASSERT_TRUE(IsAck(Ask(core, 135, c.flagIndex, {0}), 135, kStatusAccepted));
    // Taken after the unlinking and before the next setting, so the last check sees only what that
    // setting does.
    const Bytes rightBefore = c.right(S().image);
    Bytes changed = c.payload;
    // Makes the value differ from the mirrored one, for example 50 becomes 51 for rear. Sending
    // the same payload again would prove nothing.
    changed.back() ^= 1;
    ASSERT_TRUE(IsAck(Ask(core, c.command, c.index, changed), c.command, kStatusAccepted));
    EXPECT_EQ(c.right(S().image), rightBefore);
}

// Clears the two fields that a linked right channel keeps, so that the rest of the two channels
// can be compared as bytes. It works on a copy and leaves the unit alone.
Bytes OutputPairBytesWithoutOwn(const OutputChannel& ch) {
    OutputChannel copy = ch;
    copy.mute = 0;
    copy.delay.set(0);
    return BytesOf(copy);
}

// The settings of the output pairs land in set 1, but the main pair is made different in set 2 and
// the rear pair in set 3. Linking therefore has to copy in the sets that are not in use as well.
// Indexes are start plus offset: 111 + 2 is band 2 of Main L, and 7 + kSurroundL is that channel's
// crossover.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitLinks,
    ::testing::Values(LinkCase{"mic",
                               0,
                               3,
                               45,
                               {1, 1, 100, 5, 1},
                               [](ParamImage& i) { return BytesOf(i.micLeft.bands[5]); },
                               [](ParamImage& i) { return BytesOf(i.micRight.bands[5]); },
                               [](ParamImage& i) { i.micRight.level = 9; },
                               [](ParamImage& i) { return BytesOf(i.micLeft); },
                               [](ParamImage& i) { return BytesOf(i.micRight); }},
                      LinkCase{"music",
                               1,
                               17,
                               1,
                               {1, 2, 3, 4, 1, 5, 6, 7, 8, 1},
                               [](ParamImage& i) { return BytesOf(i.musicLeft.dynBands[1]); },
                               [](ParamImage& i) { return BytesOf(i.musicRight.dynBands[1]); },
                               [](ParamImage& i) { i.musicRight.compressor.ratio = 3; },
                               [](ParamImage& i) { return BytesOf(i.musicLeft); },
                               [](ParamImage& i) { return BytesOf(i.musicRight); }},
                      LinkCase{"main",
                               2,
                               3,
                               111 + 2,
                               {9, 0, 1, 2, 1},
                               [](ParamImage& i) { return BytesOf(Out(i, 1, kMainL).bands[2]); },
                               [](ParamImage& i) { return BytesOf(Out(i, 1, kMainR).bands[2]); },
                               [](ParamImage& i) { Out(i, 2, kMainR).limiter.ratio = 4; },
                               [](ParamImage& i) { return OutputPairBytesWithoutOwn(Out(i, 2, kMainL)); },
                               [](ParamImage& i) { return OutputPairBytesWithoutOwn(Out(i, 2, kMainR)); }},
                      LinkCase{"rear",
                               4,
                               2,
                               23,
                               {50},
                               [](ParamImage& i) { return One(Out(i, 1, kRearL).mix[0].level); },
                               [](ParamImage& i) { return One(Out(i, 1, kRearR).mix[0].level); },
                               [](ParamImage& i) { Out(i, 3, kRearR).eqBypass = 1; },
                               [](ParamImage& i) { return OutputPairBytesWithoutOwn(Out(i, 3, kRearL)); },
                               [](ParamImage& i) { return OutputPairBytesWithoutOwn(Out(i, 3, kRearR)); }},
                      LinkCase{"surround",
                               5,
                               4,
                               7 + kSurroundL,
                               {1, 30, 0, 5},
                               [](ParamImage& i) { return BytesOf(Out(i, 1, kSurroundL).lowPass); },
                               [](ParamImage& i) { return BytesOf(Out(i, 1, kSurroundR).lowPass); },
                               [](ParamImage& i) { Out(i, 1, kSurroundR).highPass.slope = 7; },
                               [](ParamImage& i) { return OutputPairBytesWithoutOwn(Out(i, 1, kSurroundL)); },
                               [](ParamImage& i) { return OutputPairBytesWithoutOwn(Out(i, 1, kSurroundR)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitCoreTest, ALinkedRightOutputKeepsItsOwnMuteAndDelay) {
    ParamImage& im = S().image;
    Out(im, 1, kMainR).mute = 1;
    Out(im, 1, kMainR).delay.set(300);
    // The left delay is 7 and the right one 300, so a link that copied the whole channel would be
    // seen in the delay check below.
    Out(im, 1, kMainL).delay.set(7);
    ASSERT_TRUE(IsAck(Ask(core, 135, 2, {1}), 135, kStatusAccepted));
    EXPECT_EQ(Out(im, 1, kMainR).mute, 1);
    EXPECT_EQ(Out(im, 1, kMainR).delay.get(), 300);

    // Muting, unmuting or delaying the left channel leaves the right one alone.
    ASSERT_TRUE(IsAck(Ask(core, 8, kMainL, {1, 0}), 8, kStatusAccepted));
    // Both steps are needed: a mirrored mute would set the right channel to the 1 it already has,
    // and only a mirrored unmute would clear it.
    ASSERT_TRUE(IsAck(Ask(core, 8, kMainL, {0, 0}), 8, kStatusAccepted));
    EXPECT_EQ(Out(im, 1, kMainL).mute, 0);
    EXPECT_EQ(Out(im, 1, kMainR).mute, 1);
    // The delay is sent low byte first, so {0x20, 0} is 32. Its index is 10 plus the channel.
    ASSERT_TRUE(IsAck(Ask(core, 5, 10 + kMainL, {0x20, 0}), 5, kStatusAccepted));
    EXPECT_EQ(Out(im, 1, kMainL).delay.get(), 0x20);
    EXPECT_EQ(Out(im, 1, kMainR).delay.get(), 300);
}

TEST_F(UnitCoreTest, ASettingOfTheRightRecordIsNotMirroredBack) {
    ASSERT_TRUE(IsAck(Ask(core, 135, 1, {1}), 135, kStatusAccepted));
    const Bytes leftBefore = BytesOf(S().image.musicLeft);
    // Index 20 is the first band of the right music record. The setting is accepted although the
    // pair is linked, and the two sides differ afterwards.
    ASSERT_TRUE(IsAck(Ask(core, 3, 20, {1, 1, 1, 1, 1}), 3, kStatusAccepted));
    EXPECT_EQ(BytesOf(S().image.musicLeft), leftBefore);
    EXPECT_EQ(BytesOf(S().image.musicRight.bands[0]), (Bytes{1, 1, 1, 1, 1}));
}

// --- passwords and bulk writes -------------------------------------------------------

Bytes PasswordPayload(std::string_view oldText, std::string_view newText) {
    // The index byte carries the first old character; the payload the rest.
    Bytes bytes(oldText.begin() + 1, oldText.end());
    // For "123456" and "ABCDEF" the payload is "23456ABCDEF", eleven bytes, and '1' travels as the
    // index. The old text must have at least one character. No length or separator is sent; the
    // command fixes where the old password ends.
    bytes.insert(bytes.end(), newText.begin(), newText.end());
    return bytes;
}

struct PasswordCase {
    const char* name;
    std::uint8_t command;
    // Views of string literals, which live as long as the program, so the table can keep them
    // without copying.
    std::string_view oldText, newText;
    std::uint8_t status;
    // The whole field after the command: the new text when accepted, the untouched old one when
    // refused.
    std::string_view after;
};
// A case prints as its name, so that test names stay short and the same from run to run.
void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }

class UnitPasswords : public UnitCoreTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(UnitPasswords, ChangeOnlyWhenTheOldOneMatches) {
    const PasswordCase& c = GetParam();
    std::copy(std::begin("123456"), std::begin("123456") + 6, S().system.systemPassword.begin());
    std::copy(std::begin("9876"), std::begin("9876") + 4, S().system.panelPassword.begin());
    // Starts without permission, so a grant can be seen at the end.
    S().storePermission = 0;
    const auto answer =
        Ask(core, BuildFrame(c.command, std::uint8_t(c.oldText[0]), PasswordPayload(c.oldText, c.newText)));
    EXPECT_TRUE(IsAck(answer, c.command, c.status));
    // Picks the field that belongs to the command. The view covers the current bytes in the unit,
    // so it is read after the answer.
    const auto& field = c.command == kCmdSystemPassword ? std::span<const char>(S().system.systemPassword)
                                                        : std::span<const char>(S().system.panelPassword);
    // The password fills its field without a terminating zero, so the view is built from the
    // field's size.
    EXPECT_EQ(std::string_view(field.data(), field.size()), c.after);
    // Only a confirmed system password grants the store permission.
    EXPECT_EQ(S().storePermission, c.command == kCmdSystemPassword && c.status == kStatusAccepted ? 1 : 0);
}

// Sending the same password as old and new confirms it: the text stays and the store permission is
// still granted. The wrong entries differ in the last or the first character, and the first one
// matters because it arrives in the index byte and not in the payload.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitPasswords,
    ::testing::Values(PasswordCase{"system_matches", 140, "123456", "ABCDEF", kStatusAccepted, "ABCDEF"},
                      PasswordCase{"system_same_again", 140, "123456", "123456", kStatusAccepted, "123456"},
                      PasswordCase{"system_wrong", 140, "123457", "ABCDEF", kStatusRefused, "123456"},
                      PasswordCase{"system_first_char_wrong", 140, "023456", "ABCDEF", kStatusRefused, "123456"},
                      PasswordCase{"panel_matches", 141, "9876", "wxyz", kStatusAccepted, "wxyz"},
                      PasswordCase{"panel_wrong", 141, "9875", "wxyz", kStatusRefused, "9876"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitCoreTest, TheProgramsPasswordFramesAreUnderstood) {
    // The program's own builder: old password from SystemRecord, new from PasswordEntry.
    Model& m = TheModel();
    // The builder takes the old password from the model, so the model must agree with the unit or
    // the unit would refuse the change.
    m.system.systemPassword = S().system.systemPassword;
    std::memcpy(m.passwordEntry.data() + kEntryNewSystemPassword, "QWERTY", 6);
    // The queue is shared by the whole process; emptying it makes the password frame the one that
    // TakeHead returns.
    TheSendQueue().Clear();
    SendBulk(kCmdSystemPassword, 0);
    FrameRecord frame;
    ASSERT_TRUE(TheSendQueue().TakeHead(frame));
    const auto bytes = FrameBytes(frame);
    EXPECT_TRUE(IsAck(Ask(core, bytes), kCmdSystemPassword, kStatusAccepted));
    EXPECT_EQ(ReadFixedText(std::span<const char>(S().system.systemPassword)), "QWERTY");
}

TEST_F(UnitCoreTest, WritingTheSystemRecordKeepsTheUnitsPasswords) {
    SystemRecord record = S().system;
    // An ordinary field is changed along with the passwords, to show that the record is really
    // written.
    record.maxVolume[1] = 11;
    record.systemPassword.fill('x');
    record.panelPassword.fill('y');
    const SystemRecord before = S().system;
    // Different passwords in the record are no reason for a refusal: the unit accepts the write
    // and keeps its own.
    ASSERT_TRUE(IsAck(Ask(core, 131, 0, BytesOf(record)), 131, kStatusAccepted));
    EXPECT_EQ(S().system.maxVolume[1], 11);
    EXPECT_EQ(S().system.systemPassword, before.systemPassword);
    EXPECT_EQ(S().system.panelPassword, before.panelPassword);
}

TEST_F(UnitCoreTest, WritingASlotSystemRecordDependsOnSlotRecords) {
    SystemRecord record{};
    record.inputSelect = 8;
    ASSERT_TRUE(IsAck(Ask(core, 131, 21, BytesOf(record)), 131, kStatusAccepted));
    EXPECT_EQ(S().slotSystems[20].inputSelect, 8);
    // With slot records a write to mode 21 stays in that slot and does not reach the current
    // record.
    EXPECT_NE(S().system.inputSelect, 8);

    S().keepsSlotRecords = false;
    record.inputSelect = 7;
    // Without slot records the index no longer picks a slot: the write for mode 5 goes to the
    // current record. The slot still has 5 from SetUp, so a stray 7 would show.
    ASSERT_TRUE(IsAck(Ask(core, 131, 5, BytesOf(record)), 131, kStatusAccepted));
    EXPECT_EQ(S().system.inputSelect, 7);
    EXPECT_NE(S().slotSystems[4].inputSelect, 7);
}

TEST_F(UnitCoreTest, WritingImagesFillsTheCurrentImageOrASlot) {
    ParamImage image = S().image;
    image.echoB.volume = 77;
    ASSERT_TRUE(IsAck(Ask(core, 132, 0, BytesOf(image)), 132, kStatusAccepted));
    EXPECT_EQ(BytesOf(S().image), BytesOf(image));
    // A second value keeps the two writes apart: the slot must hold 78 while the current image
    // stays at 77.
    image.echoB.volume = 78;
    ASSERT_TRUE(IsAck(Ask(core, 132, 9, BytesOf(image)), 132, kStatusAccepted));
    EXPECT_EQ(BytesOf(S().slots[8]), BytesOf(image));
    EXPECT_EQ(S().image.echoB.volume, 77);
    EXPECT_TRUE(IsAck(Ask(core, 132, 22, BytesOf(image)), 132, kStatusBadRequest));
}

TEST_F(UnitCoreTest, RecallMakesTheModeCurrentWithItsSystemRecord) {
    std::copy(std::begin("654321"), std::begin("654321") + 6, S().system.systemPassword.begin());
    const auto answer = Ask(core, 133, 6);
    // Slot 6 is read after the recall, so this also needs the recall to leave the stored mode as
    // it was sent.
    EXPECT_EQ(answer, Data(133, 6, BytesOf(S().slots[5])));
    EXPECT_EQ(S().image.echoA.repeat, 6);
    EXPECT_EQ(S().system.presetNumber, 6);
    EXPECT_EQ(S().system.inputSelect, 6);  // from the mode's own record
    // The mode's record brings its own password field along, yet the unit's password has to
    // survive the recall.
    EXPECT_EQ(ReadFixedText(std::span<const char>(S().system.systemPassword)), "654321");
}

TEST_F(UnitCoreTest, RecallWithoutSlotRecordsKeepsTheSystemRecord) {
    S().keepsSlotRecords = false;
    // Differs from the 6 in the mode's own record, so the last check can tell which of the two was
    // used.
    S().system.inputSelect = 2;
    Ask(core, 133, 6);
    EXPECT_EQ(S().image.echoA.repeat, 6);
    // The mode number follows the recall even when the rest of the system record stays.
    EXPECT_EQ(S().system.presetNumber, 6);
    EXPECT_EQ(S().system.inputSelect, 2);
}

TEST_F(UnitCoreTest, StoreSavesTheCurrentImageUnderTheName) {
    // The name is sent at its full width, padded with spaces; the unit refuses a payload of
    // another length.
    Bytes name(kPresetNameLength, ' ');
    std::memcpy(name.data(), "Party", 5);
    S().system.maxVolume[0] = 12;
    ASSERT_TRUE(IsAck(Ask(core, 134, 3, name), 134, kStatusAccepted));
    // 100 marks the current image. The slot held 3 before, so this shows that the whole image was
    // stored and not just its name.
    EXPECT_EQ(S().slots[2].echoA.repeat, 100);
    EXPECT_EQ(ReadFixedText(std::span<const char>(S().slots[2].presetName)), "Party");
    EXPECT_EQ(ReadFixedText(std::span<const char>(S().image.presetName)), "Party");
    EXPECT_EQ(S().system.presetNumber, 3);
    // With slot records a store also saves the current system record in the slot, here seen by the
    // 12 set above.
    EXPECT_EQ(S().slotSystems[2].maxVolume[0], 12);
    // Read back as the program does after storing.
    EXPECT_EQ(PayloadOf(Ask(core, 128, 3)), name);
}

TEST_F(UnitCoreTest, StoreIsRefusedWithoutPermissionAndOutsideTheModes) {
    const Bytes name(kPresetNameLength, 'n');
    const UnitState before = S();
    // Mode 3 is a valid target, so the missing permission is the only reason for this refusal.
    S().storePermission = 0;
    EXPECT_TRUE(IsAck(Ask(core, 134, 3, name), 134, kStatusRefused));
    // Granted again, so the next two answers depend on the index alone. For a store, 0 is no valid
    // target, although reads and image writes use it for the current settings.
    S().storePermission = 1;
    EXPECT_TRUE(IsAck(Ask(core, 134, 0, name), 134, kStatusBadRequest));
    EXPECT_TRUE(IsAck(Ask(core, 134, 22, name), 134, kStatusBadRequest));
    // Slot 3 is the one the refused store named, and the image would have taken the new name.
    EXPECT_EQ(BytesOf(S().slots[2]), BytesOf(before.slots[2]));
    EXPECT_EQ(BytesOf(S().image), BytesOf(before.image));
}

TEST_F(UnitCoreTest, RefusalsAreCounted) {
    Ask(core, 99, 0);
    Ask(core, 2, 0, {1});
    // Only the unknown command counts as a refusal; the level setting is accepted. Both had a
    // correct checksum, so frames is 2, and the unknown command has its own entry in byCommand
    // too.
    EXPECT_EQ(core.Counters().refusals, 1u);
    EXPECT_EQ(core.Counters().frames, 2u);
    EXPECT_EQ(core.Counters().byCommand[99], 1u);
}

}  // namespace
}  // namespace t6::sim
