// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line options of the t6sim program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/virtual_unit.h"

namespace t6::sim {

struct ProgramOptions {
    bool help = false;
    std::filesystem::path loadPath;  // ".dat" or ".dia" start state
    std::filesystem::path savePath;  // where the state goes on exit
    std::filesystem::path logPath;   // frame log; "-" is standard error
    std::optional<bool> keepsSlotRecords;
    std::optional<std::uint8_t> storePermission;
    bool stillMeters = false;
    std::filesystem::path linkPath;
    unsigned baud = kLineBaud;
    std::chrono::microseconds replyDelay{1000};
    FaultPlan faults;
};

struct UsageError {
    std::string message;
};

// Parses argv[1..]; a usage error names what was wrong.
std::variant<ProgramOptions, UsageError> ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace t6::sim
