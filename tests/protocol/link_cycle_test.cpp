// SPDX-License-Identifier: GPL-3.0-or-later
// The link cycle over a scripted byte channel: the one retry rule of every
// link, and the link lock left free while the cycle writes, pauses and
// waits for the unit.
#include "protocol/link_cycle.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "model/model.h"
#include "protocol/bulk.h"
#include "protocol/link_lock.h"
#include "protocol/ui_services.h"
#include "protocol_test_support.h"

namespace t6::test {
namespace {

using namespace std::chrono_literals;
using Pieces = std::vector<ByteVector>;

// A channel whose far end is a script: each written frame gets the pieces
// `answer` returns for it, one piece per read. It tells the test when the
// cycle is inside a write or a read, and can hold a write there.
class ScriptedChannel final : public ByteChannel {
public:
    // The pieces of the answer to the nth write (0-based) of `frame`.
    std::function<Pieces(const ByteVector& frame, int nth)> answer;
    ChannelStatus writeStatus = ChannelStatus::Ok;
    bool lostOnRead = false;

    OpenResult Open(const std::string&) override { return {OpenStatus::Ok}; }
    void Close() override {}

    ChannelStatus Write(std::span<const std::uint8_t> bytes) override {
        std::unique_lock lock(mutex_);
        inWrite_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !holdWrites_ || interrupted_; });
        inWrite_ = false;
        const ByteVector frame(bytes.begin(), bytes.end());
        int nth = 0;
        for (const ByteVector& w : writes_) nth += w == frame;
        writes_.push_back(frame);
        if (answer && writeStatus == ChannelStatus::Ok) {
            for (ByteVector& piece : answer(frame, nth)) pieces_.push_back(std::move(piece));
        }
        changed_.notify_all();
        return writeStatus;
    }

    ChannelRead Read(std::span<std::uint8_t> out, std::chrono::milliseconds timeout) override {
        std::unique_lock lock(mutex_);
        if (lostOnRead) return {ChannelStatus::Lost, 0};
        ++readsWaiting_;
        changed_.notify_all();
        changed_.wait_for(lock, timeout, [this] { return !pieces_.empty() || interrupted_; });
        --readsWaiting_;
        if (pieces_.empty()) return {};
        const ByteVector piece = std::move(pieces_.front());
        pieces_.pop_front();
        std::copy(piece.begin(), piece.end(), out.begin());
        return {ChannelStatus::Ok, piece.size()};
    }

    void Interrupt() override {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }

    void HoldWrites(bool hold) {
        std::lock_guard lock(mutex_);
        holdWrites_ = hold;
        changed_.notify_all();
    }
    // Waits until the cycle is in a write, in a read, or has made `count` writes.
    bool WaitInWrite() {
        return WaitUntil([this] { return inWrite_; });
    }
    bool WaitInRead() {
        return WaitUntil([this] { return readsWaiting_ > 0; });
    }
    bool WaitForWrites(std::size_t count) {
        return WaitUntil([&] { return writes_.size() >= count; });
    }
    std::vector<ByteVector> Writes() {
        std::lock_guard lock(mutex_);
        return writes_;
    }

private:
    bool WaitUntil(const std::function<bool()>& done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, done);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool inWrite_ = false;
    bool holdWrites_ = false;
    bool interrupted_ = false;
    int readsWaiting_ = 0;
    std::deque<ByteVector> pieces_;
    std::vector<ByteVector> writes_;
};

// Short waits: the tests are about what is written, not when.
CycleTimings QuickCycle() {
    CycleTimings t;
    t.answerWait = 40ms;
    t.slowAnswerWait = 60ms;
    t.answerGap = 40ms;
    t.slowPause = 1ms;
    t.longPause = 1ms;
    t.frameGap = 1ms;
    return t;
}

// The other thread takes the link lock as the window does: it must get it at once.
bool LockIsFree() {
    bool got = false;
    std::thread window([&] {
        std::unique_lock lock(LinkLock(), std::try_to_lock);
        got = lock.owns_lock();
    });
    window.join();
    return got;
}

const ByteVector kInfoRequest = WireFrame(kCmdDeviceInfo, 0);
const ByteVector kInfoAnswer = WireFrame(kCmdDeviceInfo, 0, {1});

class LinkCycleTest : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        cycle_.reset();
        SetParserSinks(nullptr, nullptr);
        ResetSharedProtocolState();
    }
    // The model at its defaults, all of it told, and the device-information
    // request queued, as the connection starts a candidate.
    void Reset() {
        cycle_.reset();
        channel_ = std::make_unique<ScriptedChannel>();
        sink_ = std::make_unique<MessageRecorder>();
        ResetModelForTest();
        LoadDefaults();
        ResetFrameBuffers();
        ResetMeterState();
        ResetSharedProtocolState(GetParam());
        CommitImage(true);  // nothing to send but meter polls
        SetParserSinks(sink_.get(), nullptr);
        SendBulk(kCmdDeviceInfo, 0);
    }
    void Start(CycleTimings timings = QuickCycle()) {
        cycle_ = std::make_unique<LinkCycle>(GetParam(), *channel_, LinkHost{sink_.get(), nullptr}, timings);
        ASSERT_TRUE(cycle_->Start());
    }

    std::unique_ptr<ScriptedChannel> channel_;
    std::unique_ptr<MessageRecorder> sink_;
    std::unique_ptr<LinkCycle> cycle_;
};

TEST_P(LinkCycleTest, OneRetryRule) {
    struct Case {
        const char* what;
        std::function<Pieces(const ByteVector&, int)> answer;
        ChannelStatus writeStatus;
        bool lostOnRead;
        std::size_t requestWrites;  // how often the device-information request goes out
        bool fails;
    };
    ByteVector wrongChecksum = kInfoAnswer;
    wrongChecksum.back() ^= 1;
    const auto answerFirstFrom = [](int nth, Pieces pieces) {
        return [=](const ByteVector& frame, int n) -> Pieces {
            // Meter polls are answered; the request from its nth write on.
            if (frame[4] != kCmdDeviceInfo) return Pieces{WireFrame(frame[4], frame[5], ByteVector(12, 7))};
            return n >= nth ? pieces : Pieces{};
        };
    };
    const Case cases[] = {
        {"silent unit: three writes, then the failure", answerFirstFrom(99, {}), ChannelStatus::Ok, false, 3, true},
        {"answered at once", answerFirstFrom(0, {kInfoAnswer}), ChannelStatus::Ok, false, 1, false},
        {"answered after two silences", answerFirstFrom(2, {kInfoAnswer}), ChannelStatus::Ok, false, 3, false},
        {"a bad checksum, then a good answer",
         [&](const ByteVector& frame, int n) -> Pieces {
             if (frame[4] != kCmdDeviceInfo) return Pieces{WireFrame(frame[4], frame[5], ByteVector(12, 7))};
             return Pieces{n == 0 ? wrongChecksum : kInfoAnswer};
         },
         ChannelStatus::Ok, false, 2, false},
        {"a refusal, then a good answer",
         [&](const ByteVector& frame, int n) -> Pieces {
             if (frame[4] != kCmdDeviceInfo) return Pieces{WireFrame(frame[4], frame[5], ByteVector(12, 7))};
             return Pieces{n == 0 ? WireFrame(kCmdDeviceInfo, 2) : kInfoAnswer};
         },
         ChannelStatus::Ok, false, 2, false},
        {"an answer in three pieces",
         answerFirstFrom(0, {ByteVector(kInfoAnswer.begin(), kInfoAnswer.begin() + 3),
                             ByteVector(kInfoAnswer.begin() + 3, kInfoAnswer.begin() + 6),
                             ByteVector(kInfoAnswer.begin() + 6, kInfoAnswer.end())}),
         ChannelStatus::Ok, false, 1, false},
        {"a write the channel could not complete", answerFirstFrom(0, {kInfoAnswer}), ChannelStatus::Failed, false, 1,
         true},
        {"a line lost while the answer is awaited", answerFirstFrom(0, {kInfoAnswer}), ChannelStatus::Ok, true, 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        channel_->answer = c.answer;
        channel_->writeStatus = c.writeStatus;
        channel_->lostOnRead = c.lostOnRead;
        Start();
        if (c.fails) {
            const auto failed = sink_->WaitFor(WM_LINK_FAILED, 10s);
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->wparam, std::intptr_t(GetParam()));
            EXPECT_EQ(failed->lparam, 1) << "the device-information request was in flight";
            cycle_->Stop();
            EXPECT_EQ(channel_->Writes(), std::vector<ByteVector>(c.requestWrites, kInfoRequest))
                << "and nothing after";
            EXPECT_FALSE(cycle_->Running());
        } else {
            // The next frame after the request is a meter poll.
            ASSERT_TRUE(channel_->WaitForWrites(c.requestWrites + 1));
            cycle_->Stop();
            const std::vector<ByteVector> writes = channel_->Writes();
            EXPECT_EQ(std::vector<ByteVector>(writes.begin(), writes.begin() + std::ptrdiff_t(c.requestWrites)),
                      std::vector<ByteVector>(c.requestWrites, kInfoRequest));
            EXPECT_EQ(writes[c.requestWrites][4], kCmdMeterLevels);
            EXPECT_EQ(sink_->Count(WM_LINK_FAILED), 0);
        }
    }
}

TEST_P(LinkCycleTest, TheLinkLockIsFreeWhileTheCycleWritesPausesAndWaits) {
    CycleTimings timings = QuickCycle();
    timings.answerWait = 60s;  // a unit that does not answer: the wait is all there is
    timings.longPause = 300ms;
    {
        std::lock_guard lock(LinkLock());
        TheSendQueue().Clear();
        SendBulk(kCmdWriteSystem, 0);  // the unit stores it: the long pause follows its write
    }
    channel_->HoldWrites(true);
    Start(timings);

    ASSERT_TRUE(channel_->WaitInWrite());
    EXPECT_TRUE(LockIsFree()) << "while the frame is written";
    channel_->HoldWrites(false);
    ASSERT_TRUE(channel_->WaitForWrites(1));
    EXPECT_TRUE(LockIsFree()) << "while the unit stores (the pause after the write)";
    ASSERT_TRUE(channel_->WaitInRead());
    EXPECT_TRUE(LockIsFree()) << "while the answer is awaited";

    // A close ends the wait at once and is no failure of the unit.
    cycle_->Stop();
    EXPECT_FALSE(cycle_->Running());
    EXPECT_EQ(sink_->Count(WM_LINK_FAILED), 0);
}

INSTANTIATE_TEST_SUITE_P(BothLinks, LinkCycleTest, ::testing::Values(Link::Serial, Link::Usb),
                         [](const auto& info) { return info.param == Link::Serial ? "Serial" : "Usb"; });

}  // namespace
}  // namespace t6::test
