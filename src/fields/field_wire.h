// SPDX-License-Identifier: GPL-3.0-or-later
// How every field travels to the unit: the change detector's steps in the
// order the unit is told about them, each a field or record of the field
// table with the command, index and payload form it goes out as. The change
// detector builds its frames from these steps and the virtual unit takes
// frames apart with them, so the two cannot disagree.
//
// The steps are written down once, as rows of field names (field_wire.cpp);
// lists A to F, the nibbles of SystemRecord byte 9, the noise gate's "on"
// byte and the exciter's enable byte are all rows there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fields/field_table.h"
#include "fields/setting_commands.h"

namespace t6 {

// How a step's bytes become the frame's index and payload.
enum class WireEncoding : std::uint8_t {
    Bytes,          // payload: the field's bytes
    ValueThenZero,  // payload: the byte, then 0 (output mutes)
    ZeroThenValue,  // payload: 0, then the byte (feedback suppression)
    LowNibble,      // payload: the low nibble (analogue sensitivity)
    KeyNibble,      // index: the high nibble (music key); payload: 0, 0
    ValueAsIndex,   // index: the byte; no payload
    NoiseGate,      // threshold, attack, release, then 1 if threshold != 0
    Exciter,        // 1 if amount or timbre != 0, the 4 exciter bytes, 5 zeros
};

// The longest step (a dynamic EQ band) and the longest payload (an exciter's).
inline constexpr std::size_t kMaxWireStepSize = 10;
inline constexpr std::size_t kMaxWirePayload = 10;

// A step whose index it shares with no other step.
inline constexpr std::uint8_t kNoSide = 0xFF;

// One step: bytes the detector compares with their sent copy and, when they
// differ, sends as one frame.
struct WireStep {
    std::string path;       // "echoA.volume", "musicLeft.bands[3]", "outputSets[1].channels[0].limiter"
    bool inSystem = false;  // SystemRecord, else ParamImage
    std::uint16_t offset = 0;
    std::uint8_t size = 0;
    // The bits of a one-byte step it compares and sends: the two nibbles of
    // SystemRecord byte 9 are two steps. 0xFF for every other step.
    std::uint8_t mask = 0xFF;
    std::uint8_t command = 0;
    std::uint8_t index = 0;  // unused where the encoding puts the value there
    WireEncoding encoding = WireEncoding::Bytes;
    // Two records sent under one index (a crossover pair's high-pass and
    // low-pass) are told apart by the payload's first byte, the record's side
    // byte: 0 for the first, 1 for the second. kNoSide for every other step.
    std::uint8_t side = kNoSide;
    std::span<const FieldInfo> fields;  // the fields the frame carries, in AllFields()
};

// Every step for output set `set` (1..3) in the order the unit is told
// about them; the fields outside the output sets are the same in all three.
// The last step, the output mode, is the one the detector looks at first.
const std::vector<WireStep>& WireSteps(int set);

// The steps of `set` that carry the field, in the order of WireSteps.
std::vector<const WireStep*> StepsOf(const FieldInfo& field, int set);

// The step the frame (command, index, payload) sets while the unit uses
// output set `set`; nothing when the command has no such index or the
// payload is not the step's (its size, a side byte of neither record).
const WireStep* FindWireStep(int set, std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> payload);

// The payload size of a setting command; nothing for the other commands.
std::optional<std::size_t> SettingPayloadSize(std::uint8_t command);

struct SettingFrame {
    std::uint8_t command = 0;
    std::uint8_t index = 0;
    std::array<std::uint8_t, kMaxWirePayload> payload{};
    std::size_t size = 0;

    std::span<const std::uint8_t> Payload() const { return {payload.data(), size}; }
};

// The frame that tells the unit the step's bytes `value` (step.size of them).
SettingFrame EncodeStep(const WireStep& step, std::span<const std::uint8_t> value);

// What the unit keeps of a frame of the step: `bytes` (step.size of them)
// hold the step's bytes before and are overwritten with the frame's values.
void DecodeStep(const WireStep& step, std::uint8_t index, std::span<const std::uint8_t> payload,
                std::span<std::uint8_t> bytes);

}  // namespace t6
