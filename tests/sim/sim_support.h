// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the virtual unit's tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/model.h"
#include "protocol/frame.h"
#include "protocol/parser.h"
#include "sim/frame_codec.h"
#include "sim/unit_core.h"
#include "sim/unit_state.h"

namespace t6::sim::test {

// The factory unit built on the program's defaults. Resets the process model
// and the protocol's buffers as start-up leaves them.
inline UnitState DefaultUnit() {
    ResetModelForTest();
    LoadDefaults();
    ResetFrameBuffers();
    ResetMeterState();
    return FactoryState(TheModel().image, TheModel().system);
}

// Runs one whole frame through the core.
inline std::vector<std::uint8_t> Ask(UnitCore& core, std::span<const std::uint8_t> frame) {
    std::vector<std::uint8_t> answer;
    FrameAssembler assembler;
    assembler.Feed(frame, FrameAssembler::Clock::now(), [&](const ReceivedFrame& f) { answer = core.Answer(f); });
    return answer;
}

inline std::vector<std::uint8_t> Ask(UnitCore& core, std::uint8_t command, std::uint8_t index,
                                     std::vector<std::uint8_t> payload = {}) {
    return Ask(core, BuildFrame(command, index, payload));
}

// Fields of an answer frame.
inline std::uint8_t CommandOf(const std::vector<std::uint8_t>& f) { return f.at(kFrameCommandOffset); }
inline std::uint8_t IndexOf(const std::vector<std::uint8_t>& f) { return f.at(kFrameIndexOffset); }
inline std::vector<std::uint8_t> PayloadOf(const std::vector<std::uint8_t>& f) {
    return {f.begin() + kFramePayloadOffset, f.end() - 1};
}
inline bool IsAck(const std::vector<std::uint8_t>& f, std::uint8_t command, std::uint8_t status) {
    return f == Acknowledgement(command, status);
}

template <typename Record>
std::vector<std::uint8_t> BytesOf(const Record& r) {
    const auto b = Bytes(r);
    return {b.begin(), b.end()};
}

// Empty when equal, else the differing offsets (at most eight) with both values.
inline std::string Differences(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected) {
    std::string text;
    if (actual.size() != expected.size())
        return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size());
    int shown = 0;
    for (std::size_t i = 0; i < actual.size() && shown < 8; ++i) {
        if (actual[i] == expected[i]) continue;
        text += "offset " + std::to_string(i) + ": " + std::to_string(actual[i]) + " instead of " +
                std::to_string(expected[i]) + "\n";
        ++shown;
    }
    return text;
}

}  // namespace t6::sim::test
