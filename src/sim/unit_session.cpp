// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/unit_session.h"

#include <algorithm>

namespace t6::sim {

double FaultInjector::Draw() {
    // 53 random bits, as a double in [0, 1).
    return double(random_() >> 11) * 0x1.0p-53;
}

bool FaultInjector::Happens(double probability) {
    if (probability <= 0.0) return false;
    // A draw is made even for certain faults, so that the sequence of
    // decisions does not depend on which probabilities are 1.
    return Draw() < probability;
}

FaultKind FaultInjector::Decide(std::uint8_t command) {
    if (!plan_.commands.empty() && !plan_.commands.contains(command)) return FaultKind::None;
    if (plan_.limit && faults_ >= *plan_.limit) return FaultKind::None;
    FaultKind kind = FaultKind::None;
    if (plan_.neverAnswer) {
        kind = FaultKind::Silent;
    } else if (plan_.refuseStatus != 0 && Happens(plan_.refuseProbability)) {
        kind = FaultKind::Refused;
    } else if (Happens(plan_.dropProbability)) {
        kind = FaultKind::Dropped;
    } else if (Happens(plan_.corruptProbability)) {
        kind = FaultKind::Corrupted;
    }
    if (kind != FaultKind::None) ++faults_;
    return kind;
}

std::vector<UnitSession::Exchange> UnitSession::Receive(std::span<const std::uint8_t> bytes, Clock::time_point now) {
    std::vector<Exchange> exchanges;
    assembler_.Feed(bytes, now, [&](const ReceivedFrame& frame) { exchanges.push_back(Handle(frame)); });
    return exchanges;
}

UnitSession::Exchange UnitSession::Handle(const ReceivedFrame& frame) {
    Exchange exchange;
    exchange.command.assign(frame.raw.begin(), frame.raw.end());
    if (!frame.checksumOk) {
        // A frame the unit cannot read is not a command: no fault applies to it.
        core_.Answer(frame);
        return exchange;
    }
    // A silent or refusing unit does not carry the command out; a dropped or
    // spoilt answer was lost on the line after the unit had acted.
    exchange.fault = faults_.Decide(frame.command);
    const FaultPlan& plan = faults_.Plan();
    if (faults_.Covers(frame.command) &&
        counted_++ >= std::min(plan.silentAfter.value_or(~0ull), plan.unplugAfter.value_or(~0ull))) {
        (plan.silentAfter && counted_ > *plan.silentAfter ? silent_ : unplugged_) = true;
    }
    // A unit that went silent or was unplugged answers nothing more.
    if (silent_ || unplugged_) exchange.fault = FaultKind::Silent;
    switch (exchange.fault) {
        case FaultKind::None: exchange.answer = core_.Answer(frame); break;
        case FaultKind::Silent: ++counters_.silent; break;
        case FaultKind::Dropped:
            ++counters_.dropped;
            core_.Answer(frame);
            break;
        case FaultKind::Corrupted:
            ++counters_.corrupted;
            exchange.answer = core_.Answer(frame);
            exchange.answer.back() = std::uint8_t(exchange.answer.back() ^ 0xFF);
            break;
        case FaultKind::Refused:
            ++counters_.refused;
            exchange.answer = Acknowledgement(frame.command, faults_.Plan().refuseStatus);
            break;
    }
    if (!exchange.answer.empty()) ++counters_.answers;
    ++handled_;
    return exchange;
}

}  // namespace t6::sim
