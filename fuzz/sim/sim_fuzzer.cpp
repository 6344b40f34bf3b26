// SPDX-License-Identifier: GPL-3.0-or-later
// Any byte stream the program's side may send: the virtual unit must never
// read or write out of bounds, and whatever it answers is one well-formed
// frame per command, carrying the command's own code.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/model.h"
#include "sim/unit_session.h"

namespace {

const t6::sim::UnitState& StartState() {
    static const t6::sim::UnitState state = [] {
        t6::LoadDefaults();
        return t6::sim::FactoryState(t6::TheModel().image, t6::TheModel().system);
    }();
    return state;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace t6::sim;
    if (size == 0) return 0;
    UnitSession session(StartState());
    // The first byte chooses how the rest arrives: in pieces of 1..32 bytes.
    const std::size_t piece = std::size_t(data[0] % 32) + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const auto chunk = stream.subspan(at, std::min(piece, stream.size() - at));
        for (const UnitSession::Exchange& exchange : session.Receive(chunk)) {
            if (exchange.answer.empty()) continue;
            const auto& a = exchange.answer;
            Check(a.size() >= kShortFrameSize && ChecksumMatches(a));
            Check(std::size_t(a[t6::kFrameLengthOffset] | (a[t6::kFrameLengthOffset + 1] << 8)) +
                      t6::kFrameLengthLead ==
                  a.size());
            Check(a[t6::kFrameCommandOffset] == exchange.command[t6::kFrameCommandOffset]);
        }
    }
    return 0;
}
