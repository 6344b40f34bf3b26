// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's end of the line without the line: bytes from the program in,
// answer bytes out, with the faults a test asks for. Pure and single-threaded;
// VirtualUnit runs it over a pseudo-terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "sim/frame_codec.h"
#include "sim/unit_core.h"

namespace t6::sim {

// Faults a test can make the unit show. Each fault applies to the commands
// in `commands` (all when empty) and, with `limit`, to that many answers only.
struct FaultPlan {
    bool neverAnswer = false;                  // stays silent
    double dropProbability = 0.0;              // leaves out an answer
    double corruptProbability = 0.0;           // spoils an answer's checksum
    std::uint8_t refuseStatus = 0;             // answers with this status (1..3) instead; 0 never
    double refuseProbability = 1.0;            // how often a refusal happens while refuseStatus is set
    std::optional<std::uint64_t> hangUpAfter;  // hangs up once this many frames were handled, faulty or not
    // The two ends of a unit, counted in frames of `commands` (every frame
    // when empty) and not limited by `limit`: the unit answers this many of
    // them, and at the next one falls silent for every command with the line
    // kept open, or is unplugged (the frame unanswered, the line closed).
    std::optional<std::uint64_t> silentAfter;
    std::optional<std::uint64_t> unplugAfter;
    std::set<std::uint8_t> commands;     // empty: every command
    std::optional<std::uint64_t> limit;  // at most this many faulty answers
    std::uint64_t randomState = 1;       // start value of the fault generator

    bool Any() const {
        return neverAnswer || dropProbability > 0 || corruptProbability > 0 || refuseStatus != 0 || hangUpAfter ||
               silentAfter || unplugAfter;
    }
};

enum class FaultKind { None, Silent, Dropped, Corrupted, Refused };

// Decides, frame by frame, which fault happens. The same plan and the same
// sequence of commands always give the same decisions.
class FaultInjector {
public:
    explicit FaultInjector(FaultPlan plan) : plan_(std::move(plan)), random_(plan_.randomState) {}
    FaultKind Decide(std::uint8_t command);
    const FaultPlan& Plan() const { return plan_; }
    bool Covers(std::uint8_t command) const { return plan_.commands.empty() || plan_.commands.contains(command); }

private:
    // Uniform in [0, 1), the same on every platform.
    double Draw();
    bool Happens(double probability);

    FaultPlan plan_;
    std::mt19937_64 random_;
    std::uint64_t faults_ = 0;
};

struct SessionCounters {
    std::uint64_t answers = 0;  // answers handed to the line
    std::uint64_t silent = 0, dropped = 0, corrupted = 0, refused = 0;
};

class UnitSession {
public:
    using Clock = FrameAssembler::Clock;

    explicit UnitSession(UnitState state = {}, FaultPlan faults = {})
        : core_(std::move(state)), faults_(std::move(faults)) {}

    struct Exchange {
        std::vector<std::uint8_t> command;  // the frame as received
        std::vector<std::uint8_t> answer;   // what goes back; empty when nothing does
        FaultKind fault = FaultKind::None;
    };

    // Takes bytes received at `now`; returns one exchange per complete frame.
    std::vector<Exchange> Receive(std::span<const std::uint8_t> bytes, Clock::time_point now = Clock::now());
    // The line was closed and opened again: a partial frame is forgotten.
    void LineReset() { assembler_.Reset(); }
    // The plan's hang-up point has been reached.
    bool HangUpDue() const {
        return unplugged_ || (faults_.Plan().hangUpAfter && handled_ >= *faults_.Plan().hangUpAfter);
    }

    UnitCore& Core() { return core_; }
    const UnitCore& Core() const { return core_; }
    const SessionCounters& Counters() const { return counters_; }
    std::uint64_t DroppedBytes() const { return assembler_.DroppedBytes(); }

private:
    Exchange Handle(const ReceivedFrame& frame);

    FrameAssembler assembler_;
    UnitCore core_;
    FaultInjector faults_;
    SessionCounters counters_;
    std::uint64_t handled_ = 0;
    std::uint64_t counted_ = 0;  // frames of the plan's commands, for silentAfter and unplugAfter
    bool silent_ = false, unplugged_ = false;
};

}  // namespace t6::sim
