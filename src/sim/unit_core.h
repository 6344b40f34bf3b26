// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual unit's protocol core: one checked command frame in, the state
// changed and the answer frame out. No I/O, no threads, no clock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/frame_codec.h"
#include "sim/unit_state.h"

namespace t6::sim {

// The status byte of a length-3 acknowledgement (its index).
inline constexpr std::uint8_t kStatusAccepted = 0;
inline constexpr std::uint8_t kStatusRefused = 1;     // wrong old password, storing not permitted
inline constexpr std::uint8_t kStatusBadRequest = 2;  // index or payload size the command does not have
inline constexpr std::uint8_t kStatusUnknown = 3;     // a command the unit does not know

// An acknowledgement: FF 55 03 00 command status checksum.
std::vector<std::uint8_t> Acknowledgement(std::uint8_t command, std::uint8_t status);

// The meter readings of poll number `poll` while the meters move: each level
// rises and falls between 110 and 200 with its own phase; a limiter reads
// below 200 while its level is near the top.
MeterValues MovingLevels(std::uint64_t poll);
MeterValues MovingLimiters(std::uint64_t poll);

struct CoreCounters {
    std::uint64_t frames = 0;        // command frames with a good checksum
    std::uint64_t badChecksums = 0;  // frames ignored for their checksum
    std::uint64_t refusals = 0;      // acknowledgements with a status other than 0
    std::array<std::uint64_t, 256> byCommand{};
};

class UnitCore {
public:
    explicit UnitCore(UnitState state = {}) : state_(std::move(state)) {}

    // The answer to one frame; empty for a frame with a wrong checksum (the
    // unit stays silent and the program sends again).
    std::vector<std::uint8_t> Answer(const ReceivedFrame& frame);

    const UnitState& State() const { return state_; }
    UnitState& State() { return state_; }
    const CoreCounters& Counters() const { return counters_; }

private:
    std::vector<std::uint8_t> Dispatch(std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> payload);
    std::uint8_t ApplySetting(std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> payload);
    std::vector<std::uint8_t> MeterAnswer(std::uint8_t command, std::uint8_t index);
    std::uint8_t WriteSystemRecord(std::uint8_t index, std::span<const std::uint8_t> payload);
    std::uint8_t StoreMode(std::uint8_t mode, std::span<const std::uint8_t> name);
    std::vector<std::uint8_t> RecallMode(std::uint8_t mode);
    std::uint8_t ChangePassword(std::span<char> password, std::span<const std::uint8_t> oldAndNew);

    UnitState state_;
    CoreCounters counters_;
    std::uint64_t polls_ = 0;
};

}  // namespace t6::sim
