// SPDX-License-Identifier: GPL-3.0-or-later
// The send queue: bulk frames waiting to go out in order, one at a time,
// each after the unit has answered the previous one. The link threads take
// the head whenever they may send and ask the change detector only when the
// queue is empty, so a bulk transfer always goes before pending edits and
// meter polls.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "protocol/frame.h"

namespace t6 {

// One queued frame with its bookkeeping flags. A new item's record is all
// zero with the header bytes and the queued flag set.
class CSendData {
public:
    CSendData();
    FrameRecord& Frame() { return *frame_; }
    const FrameRecord& Frame() const { return *frame_; }

private:
    std::unique_ptr<FrameRecord> frame_;
};

// First in, first out; index 0 is the head.
using CSendDataQueue = std::deque<std::unique_ptr<CSendData>>;

// The one queue of the program. Every operation takes the link lock itself;
// callers that must keep several operations together (a device command, the
// link thread's dispatch) hold it around them, which the re-entrant lock allows.
class SendQueue {
public:
    // Appends at the tail; the queue takes ownership. A null item is ignored.
    void Enqueue(std::unique_ptr<CSendData> item);
    bool HasItems() const;
    std::size_t Count() const;
    // The frame of the waiting item at position i (0 = head), for numbering
    // progress steps; null when i is past the tail.
    FrameRecord* ItemFrame(std::size_t i);
    // Copies the head item's whole record, bookkeeping flags included, into
    // target and removes the head. False, with target untouched, when empty.
    bool TakeHead(FrameRecord& target);
    // Removes every waiting item.
    void Clear();
    // Clears the link's receive record completely and, with alsoTransmit, its
    // transmit record from byte 4 on (header and length field kept).
    void ResetFrames(Link link, bool alsoTransmit);

private:
    CSendDataQueue items_;
};

SendQueue& TheSendQueue();

}  // namespace t6
