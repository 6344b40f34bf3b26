// SPDX-License-Identifier: GPL-3.0-or-later
// The receive parser: finds frames in the bytes a link reads from the unit,
// checks them, matches acknowledgements against the frame in flight and
// applies data answers to the model, posting a message to the main window
// when the windows must refresh.
//
// Each link has its own receive record (serial: SerialReceiveFrame, USB:
// UsbReceiveFrame) and frame in flight (serial: ChangeFrame, USB:
// UsbTransmitFrame); a frame may arrive split across any number of calls.
// The parser never stores past the record's frame area:
//  - header bytes before a frame are stored and advance the position only
//    while there is room;
//  - a length field whose frame would not fit the record (length > 4202)
//    marks the answer bad at once, and so does a length below 3 (no command);
//  - a data answer whose payload is shorter than what its command carries is
//    bad (nothing applied); longer payloads are applied from their start;
//  - once an answer is bad, the rest of it is ignored until the link clears
//    the receive record (ResetFrames), and the link resends after the silence.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"
#include "protocol/messages.h"

namespace t6 {

enum class FeedResult {
    Incomplete,  // no complete frame yet; the next call continues
    Valid,       // a valid frame was found and applied; both records were reset
    Bad,         // wrong checksum, refusal, unusable length or short answer (rxError set)
    Ignored,     // the link is not the active one
};

// Feeds bytes read from a link. Only Valid means the link may go on with the
// next frame; anything else leaves it waiting and, on silence, resending.
FeedResult Feed(Link link, const std::uint8_t* bytes, std::size_t count);

// Where the parser posts; null while no main window exists (nothing is then
// posted or shown). Set on the UI thread, read on the link threads.
void SetParserSinks(MessageSink* messages, MessageBoxSink* boxes);

// Text of the box shown when an image answer names another slot than requested.
inline constexpr const char* kSlotMismatchText = "11";

inline constexpr std::size_t kMeterCount = 12;

struct LevelMeterState {
    // A meter refresh message may be posted; cleared when posting, set again
    // by the main window after it redrew the meters.
    std::atomic<bool> refreshAllowed{true};
    // Which poll the change detector sends next: false → 12, true → 24.
    std::atomic<bool> pollToggle{false};
    // 0..11 the twelve level readings (answers to 12), 12..23 the twelve
    // limiter readings (answers to 24).
    std::array<std::atomic<std::uint8_t>, 2 * kMeterCount> meters{};
};

LevelMeterState& TheMeterState();
// Level readings (0..11) 200, limiter readings (12..23) 100, refresh
// allowed, next poll 12.
// Start-up calls it after LoadDefaults.
void ResetMeterState();

}  // namespace t6
