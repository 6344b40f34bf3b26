// SPDX-License-Identifier: GPL-3.0-or-later
// Connection-wide state that the frame builders, the parser and the
// connection procedure share. Written on the link thread and read on the UI
// thread (or the other way round), hence atomic.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "protocol/frame.h"

namespace t6 {

struct ProtocolState {
    // The link whose answers the parser accepts; bytes of any other link are ignored.
    std::atomic<Link> activeLink{Link::None};
    // A bulk transfer whose last answer is awaited: raised when a frame with
    // endsTransfer is built, cleared when its answer arrives and on disconnect.
    std::atomic<bool> transferBusy{false};
    // From the answer to the device-information request (127): its index
    // (non-zero when the unit keeps one system record per stored mode, which
    // selects the form of command 131) and its first payload byte (the store
    // permission, which the system page also sets after a confirmed password).
    std::atomic<int> unitSlotRecords{0};
    std::atomic<int> unitInfo{0};
    // The window holds changes the unit was not told (made off line, or lost
    // with a failed link) while it connects: the reads of the unit's current
    // name, system record and image land in the sent copies only, and the
    // change detector sends nothing but meter polls, until the user has
    // chosen between sending those changes and taking the unit's settings.
    std::atomic<bool> keepWindowState{false};
    // Valid answers to frames that came through the send queue, counted
    // since start-up: with one frame in flight, the n-th queued frame is
    // answered once this count has grown by n since it was queued.
    std::atomic<std::uint64_t> queuedAnswers{0};
    // The last refusal of the unit (command << 8 | status), 0 when its
    // latest answer was no refusal; a link that fails after it was refused
    // was refused, not unanswered.
    std::atomic<int> lastRefusal{0};
    // When the last valid answer came (steady clock), for "no answer within N s".
    std::atomic<std::chrono::steady_clock::rep> lastAnswerAt{0};
};

ProtocolState& TheProtocolState();

}  // namespace t6
