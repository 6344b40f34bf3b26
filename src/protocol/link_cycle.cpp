// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/link_cycle.h"

#include <algorithm>
#include <system_error>

#include "protocol/change.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/send_queue.h"
#include "protocol/ui_services.h"

namespace t6 {

namespace {

using Clock = std::chrono::steady_clock;

// Room for any answer piece a channel hands over in one read.
constexpr std::size_t kReadChunk = 8192;

}  // namespace

LinkCycle::LinkCycle(Link link, ByteChannel& channel, const LinkHost& host, CycleTimings timings)
    : link_(link), channel_(channel), host_(host), timings_(timings), readBuffer_(kReadChunk) {}

LinkCycle::~LinkCycle() { Stop(); }

bool LinkCycle::Start() {
    if (thread_.joinable()) {
        if (running_) return false;
        thread_.join();  // a worker that ended after a link failure
    }
    stop_ = false;
    TheSendQueue().ResetFrames(link_, false);
    running_ = true;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        running_ = false;
        return false;
    }
    return true;
}

void LinkCycle::Stop() {
    {
        std::lock_guard lock(stopMutex_);
        stop_ = true;
    }
    stopSignal_.notify_all();
    channel_.Interrupt();
    if (thread_.joinable()) thread_.join();
    running_ = false;
}

void LinkCycle::Run() {
    Flight flight;
    Clock::time_point answerEnd{};
    while (!stop_) {
        if (!SleepUntil(answerEnd + timings_.frameGap)) break;
        TakeFrame(flight);
        Answer answer = Answer::Silent;
        for (int attempt = 0; answer == Answer::Silent && !stop_; ++attempt) {
            if (attempt > timings_.resends) {
                Fail(flight.infoRequest);
                return;
            }
            if (attempt > 0) {
                // A resend starts from a clean receive record: the parser has
                // given up on whatever came of the last attempt.
                std::lock_guard lock(LinkLock());
                ClearFrameRecord(*ReceiveFrame(link_));
            }
            if (channel_.Write(flight.bytes) != ChannelStatus::Ok) {
                Fail(flight.infoRequest);
                return;
            }
            if (flight.progressStep != 0 && host_.ui) host_.ui->SetProgress(flight.progressStep);
            if (flight.slowReply) std::this_thread::sleep_for(timings_.slowPause);
            if (flight.longPause) std::this_thread::sleep_for(timings_.longPause);
            answer = AwaitAnswer(flight.slowReply ? timings_.slowAnswerWait : timings_.answerWait);
        }
        if (answer == Answer::Lost) {
            Fail(flight.infoRequest);
            return;
        }
        answerEnd = Clock::now();
    }
    running_ = false;
}

void LinkCycle::TakeFrame(Flight& flight) {
    std::lock_guard lock(LinkLock());
    FrameRecord& transmit = *TransmitFrame(link_);
    if (!TheSendQueue().TakeHead(transmit)) {
        NextChangeFrame();
        // The detector builds in the change frame, which is the serial
        // link's transmit record; another link sends from a copy.
        if (&transmit != &ChangeFrame()) transmit = ChangeFrame();
    }
    ClearFrameRecord(*ReceiveFrame(link_));
    const std::span<const std::uint8_t> bytes = FrameBytes(transmit);
    flight.bytes.assign(bytes.begin(), bytes.end());
    flight.slowReply = transmit.slowReply != 0;
    flight.longPause = transmit.longPause != 0;
    flight.infoRequest = transmit.infoRequest != 0;
    flight.progressStep = transmit.progressStep;
}

LinkCycle::Answer LinkCycle::AwaitAnswer(std::chrono::milliseconds wait) {
    Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Answer::Silent;
        const ChannelRead read = channel_.Read(readBuffer_, left + std::chrono::milliseconds(1));
        if (stop_) return Answer::Stopped;
        if (read.status == ChannelStatus::Lost) return Answer::Lost;
        if (read.count == 0) continue;
        // The parser takes the link lock to apply what it finds.
        const FeedResult fed = Feed(link_, readBuffer_.data(), read.count);
        if (fed == FeedResult::Valid) return Answer::Valid;
        // A bad answer is over once its rest has passed: the frame goes
        // again after that quiet, not after the whole answer wait.
        if (fed == FeedResult::Bad)
            deadline = Clock::now() + timings_.answerGap;
        else
            deadline = std::max(deadline, Clock::now() + timings_.answerGap);
    }
}

bool LinkCycle::SleepUntil(Clock::time_point until) {
    std::unique_lock lock(stopMutex_);
    return !stopSignal_.wait_until(lock, until, [this] { return stop_.load(); });
}

void LinkCycle::Fail(bool infoRequest) {
    // What the last attempt left half-parsed is no answer to anything.
    TheSendQueue().ResetFrames(link_, true);
    running_ = false;
    if (host_.messages) host_.messages->Post(WM_LINK_FAILED, static_cast<std::intptr_t>(link_), infoRequest ? 1 : 0);
}

}  // namespace t6
