// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/send_queue.h"

#include <mutex>

#include "protocol/link_lock.h"

namespace t6 {

// Keeps outgoing frames in heap-allocated items, each step under the link lock. Enqueue takes an
// item over, and TakeHead copies the oldest frame out and destroys its item. ResetFrames leaves
// waiting items alone.
CSendData::CSendData() : frame_(std::make_unique<FrameRecord>()) {
    ClearWithHeader(*frame_);
    // Travels with the record through TakeHead's copy; Feed counts an answer in queuedAnswers only
    // when the frame in flight has it set.
    frame_->queued = 1;
}

void SendQueue::Enqueue(std::unique_ptr<CSendData> item) {
    if (!item) return;
    std::lock_guard lock(LinkLock());
    items_.push_back(std::move(item));
}

bool SendQueue::HasItems() const {
    std::lock_guard lock(LinkLock());
    return !items_.empty();
}

std::size_t SendQueue::Count() const {
    std::lock_guard lock(LinkLock());
    return items_.size();
}

// The lock ends on return, so the pointer dangles once its item is taken or cleared; appending
// leaves it valid.
FrameRecord* SendQueue::ItemFrame(std::size_t i) {
    std::lock_guard lock(LinkLock());
    return i < items_.size() ? &items_[i]->Frame() : nullptr;
}

bool SendQueue::TakeHead(FrameRecord& target) {
    std::lock_guard lock(LinkLock());
    if (items_.empty()) return false;
    // Copy before the pop, which frees the record.
    target = items_.front()->Frame();
    items_.pop_front();
    return true;
}

void SendQueue::Clear() {
    std::lock_guard lock(LinkLock());
    items_.clear();
}

void SendQueue::ResetFrames(Link link, bool alsoTransmit) {
    std::lock_guard lock(LinkLock());
    if (FrameRecord* receive = ReceiveFrame(link)) ClearFrameRecord(*receive);
    if (alsoTransmit) {
        if (FrameRecord* transmit = TransmitFrame(link)) ClearAfterLength(*transmit);
    }
}

SendQueue& TheSendQueue() {
    static SendQueue queue;
    return queue;
}

}  // namespace t6
