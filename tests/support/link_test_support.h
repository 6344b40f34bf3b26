// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the link and end-to-end tests: a raw pseudo-terminal
// pair, the recorders of tests/support for what the link and the connection
// did to the windows, and a fixture that puts the model and
// the protocol objects back to their start state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "../support/message_recorder.h"
#include "../support/ui_recorder.h"
#include "../support/protocol_reset.h"
#include "model/model.h"
#include "protocol/frame.h"
#include "protocol/messages.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"
#include "protocol/ui_services.h"

namespace t6::test {

using namespace std::chrono_literals;
using ByteVector = std::vector<std::uint8_t>;

// A frame as the unit sends it, checksum computed here.
inline ByteVector WireFrame(std::uint8_t command, std::uint8_t index, const ByteVector& payload = {}) {
    const std::size_t length = payload.size() + 3;
    ByteVector frame(length + 4);
    frame[0] = 0xFF;
    frame[1] = 0x55;
    frame[2] = std::uint8_t(length & 0xFF);
    frame[3] = std::uint8_t(length >> 8);
    frame[4] = command;
    frame[5] = index;
    std::copy(payload.begin(), payload.end(), frame.begin() + 6);
    unsigned sum = 0;
    for (std::size_t i = 2; i + 1 < frame.size(); ++i) sum += frame[i];
    frame.back() = std::uint8_t(sum);
    return frame;
}

// A pseudo-terminal whose both ends are raw from the start, so that no byte
// the test writes early is changed by line discipline.
class RawPty {
public:
    RawPty() {
        termios raw{};
        ::cfmakeraw(&raw);
        char name[128] = {};
        if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
            return;
        }
        slavePath_ = name;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~RawPty() {
        CloseSlave();
        HangUp();
    }
    RawPty(const RawPty&) = delete;
    RawPty& operator=(const RawPty&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int Master() const { return master_; }
    // The test's own slave descriptor keeps the line up until the link opened it.
    void CloseSlave() {
        if (slave_ >= 0) ::close(slave_);
        slave_ = -1;
    }
    // Closes the master: the link sees the line hang up.
    void HangUp() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    void Write(const ByteVector& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += std::size_t(n);
            else
                ::usleep(200);
        }
    }

    // Reads one command frame the link wrote (header FF 55, then its length);
    // nothing when none arrives within the timeout.
    std::optional<ByteVector> ReadFrame(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (auto frame = TakeFrame()) return frame;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, int(std::max<long long>(left.count(), 0))) <= 0) {
                if (left.count() <= 0) return std::nullopt;
                continue;
            }
            std::uint8_t chunk[8192];
            ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0)
                pending_.insert(pending_.end(), chunk, chunk + n);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                ::usleep(1000);
        }
    }

private:
    std::optional<ByteVector> TakeFrame() {
        while (!pending_.empty() && pending_[0] != 0xFF) pending_.erase(pending_.begin());
        if (pending_.size() < 4) return std::nullopt;
        const std::size_t size = std::size_t(pending_[2] | (pending_[3] << 8)) + 4;
        if (pending_.size() < size) return std::nullopt;
        ByteVector frame(pending_.begin(), pending_.begin() + std::ptrdiff_t(size));
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(size));
        return frame;
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    ByteVector pending_;
};

// The model with its defaults, quiet frame buffers, an empty queue and no link.
inline void ResetProtocolForTest() {
    ResetModelForTest();
    LoadDefaults();
    ResetFrameBuffers();
    ResetMeterState();
    ResetSharedProtocolState();
}

}  // namespace t6::test
