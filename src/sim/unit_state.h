// SPDX-License-Identifier: GPL-3.0-or-later
// What a unit holds: its current device mode and system record, its 21
// stored modes, its per-mode system records (when it keeps them), its
// passwords (inside the system record), its store permission and its meters.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/model.h"
#include "model/preset_file.h"
#include "protocol/parser.h"

namespace t6::sim {

// Twelve readings per poll, as the program's meter state holds them.
using MeterValues = std::array<std::uint8_t, kMeterCount>;

// Level readings run from 100 (silence) to 200 (clip); 110 lights the lowest
// segment. A limiter reading below 200 means the limiter is working.
inline constexpr std::uint8_t kLevelSilent = 100;
inline constexpr std::uint8_t kLevelClip = 200;
inline constexpr std::uint8_t kLimiterIdle = 200;

struct UnitState {
    ParamImage image{};
    SystemRecord system{};
    std::array<ParamImage, kSlotCount> slots{};  // device mode n at n - 1
    SystemBank slotSystems{};                    // used while keepsSlotRecords
    bool keepsSlotRecords = true;                // reported as unitSlotRecords (answer 127's index)
    std::uint8_t storePermission = 1;            // reported as answer 127's first payload byte
    bool movingMeters = true;                    // meters follow a fixed pattern over the polls
    MeterValues levels{};                        // held readings while the meters stand still
    MeterValues limiters{};
};

// A unit as it leaves the factory: `image` and `system` (the program's
// defaults, normally) in every mode, modes named "Mode 1".."Mode 16" and
// "F1".."F5", mode 1 current, meters at rest.
UnitState FactoryState(const ParamImage& image, const SystemRecord& system);

// The name stored in the first 20 bytes of a factory mode.
std::string FactoryModeName(int mode);

// A unit holding a ".dat" bank: its slots and per-mode system records (the
// older form gives every mode the bank's own system record). When the bank's
// own system record names a mode, it is the current record and its mode is
// current (so a state saved by BankFromState comes back as it was); else the
// mode named by record 1 (1 when it names none) is current with its record.
// `base` supplies what a bank file does not hold (flags, meters).
UnitState StateFromBank(const BankRecords& bank, const UnitState& base);
// The bank file that holds `state`'s modes: the bank's own system record is
// the current system record.
BankRecords BankFromState(const UnitState& state);

// Loads a state from a ".dat" (whole bank) or ".dia" (current mode and system
// record only) file, chosen by the file's size. Returns an error text on failure.
std::optional<std::string> LoadStateFile(const std::filesystem::path& path, UnitState& state);
// Whether a state can be saved at `path` (checked once at start, so that a
// unit does not run for hours and then lose its state). The error text, or nothing.
std::optional<std::string> CheckSavePath(const std::filesystem::path& path);
// Saves to ".dia" when the path ends in ".dia" (current mode and system
// record), otherwise as a whole bank.
std::optional<std::string> SaveStateFile(const std::filesystem::path& path, const UnitState& state);

}  // namespace t6::sim
