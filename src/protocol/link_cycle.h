// SPDX-License-Identifier: GPL-3.0-or-later
// The link cycle: one worker thread per open link that sends one frame,
// waits for its answer and goes on, over any byte channel
// (protocol/byte_channel.h). The serial link and the USB link both run it.
//
// One cycle:
//  1. Wait until `frameGap` has passed since the end of the last answer.
//  2. Under the link lock: take the head of the send queue into the link's
//     transmit record, else let the change detector build a frame (a change
//     or a meter poll); copy the frame's bytes out; clear the receive record.
//  3. Without the lock: write the bytes; report the frame's progress step;
//     pause `slowPause` after a slowReply frame and `longPause` after a
//     longPause frame (the unit is busy storing or switching; a close waits
//     these out, so that the next open does not find it deaf).
//  4. Without the lock: read the answer. Each piece read goes to the receive
//     parser, which takes the lock to apply it. The answer's first byte is
//     awaited `answerWait` (`slowAnswerWait` after a slowReply frame); once
//     bytes come, the wait goes on while none is more than `answerGap` after
//     the one before. A bad answer (wrong checksum, refusal) ends `answerGap`
//     after its last byte.
//
// The retry rule, the same on every channel: a frame without a valid answer
// in time (silence, a bad checksum, a refusal) is written again, `resends`
// times at most; after its last silence the link fails. A write the channel
// could not complete, or a line it reports lost, fails the link at once.
// A failing link posts WM_LINK_FAILED (wParam the link, lParam 1 when the
// frame in flight was the device-information request) and its thread ends.
//
// The link lock is held only in step 2, while the parser applies an answer,
// and for the bookkeeping after a silence; never across a write, a read, a
// pause or the frame gap.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "protocol/byte_channel.h"
#include "protocol/frame.h"
#include "protocol/transport.h"

namespace t6 {

struct CycleTimings {
    std::chrono::milliseconds answerWait{1000};      // to the answer's first byte
    std::chrono::milliseconds slowAnswerWait{2500};  // the same after a slowReply frame
    std::chrono::milliseconds answerGap{500};        // longest quiet inside an answer
    int resends = 2;                                 // writes of one frame beyond the first
    std::chrono::milliseconds slowPause{1000};       // after writing a slowReply frame
    std::chrono::milliseconds longPause{4000};       // after writing a longPause frame
    std::chrono::milliseconds frameGap{20};          // from the end of an answer to the next frame
};

class LinkCycle {
public:
    LinkCycle(Link link, ByteChannel& channel, const LinkHost& host, CycleTimings timings);
    ~LinkCycle();
    LinkCycle(const LinkCycle&) = delete;
    LinkCycle& operator=(const LinkCycle&) = delete;

    // Starts the worker, which takes its first frame at once, from a clean
    // receive record (a line that failed before may have left half an
    // answer there). False when it runs already or no thread can be had.
    bool Start();
    // Ends an answer wait or frame gap at once, waits out a pause after a
    // slow frame, and joins the worker. No link failure is posted for the
    // frame it leaves. Safe to call twice and on a cycle that never started.
    void Stop();
    bool Running() const { return running_; }

private:
    enum class Answer { Valid, Silent, Lost, Stopped };

    struct Flight {
        std::vector<std::uint8_t> bytes;
        bool slowReply = false;
        bool longPause = false;
        bool infoRequest = false;
        int progressStep = 0;
    };

    void Run();
    void TakeFrame(Flight& flight);
    Answer AwaitAnswer(std::chrono::milliseconds wait);
    // Sleeps until `until`; false when Stop came first.
    bool SleepUntil(std::chrono::steady_clock::time_point until);
    void Fail(bool infoRequest);

    const Link link_;
    ByteChannel& channel_;
    LinkHost host_;
    CycleTimings timings_;
    std::vector<std::uint8_t> readBuffer_;

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace t6
