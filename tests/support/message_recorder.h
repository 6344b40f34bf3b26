// SPDX-License-Identifier: GPL-3.0-or-later
// A MessageSink that keeps every posted message, for tests that check what
// the parser and the links tell the windows. Any thread may post; a test
// waits for the message it expects (never for a fixed time).
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "protocol/messages.h"

namespace t6::test {

struct Posted {
    unsigned message = 0;
    std::intptr_t wparam = 0;
    std::intptr_t lparam = 0;
    bool operator==(const Posted&) const = default;
};

class MessageRecorder final : public MessageSink {
public:
    void Post(unsigned message, std::intptr_t wparam, std::intptr_t lparam) override {
        {
            std::lock_guard lock(mutex_);
            posted_.push_back({message, wparam, lparam});
        }
        changed_.notify_all();
    }

    // The first posting of the message, waiting for it up to the timeout.
    std::optional<Posted> WaitFor(unsigned message, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        std::optional<Posted> found;
        changed_.wait_for(lock, timeout, [&] {
            const auto it =
                std::find_if(posted_.begin(), posted_.end(), [&](const Posted& p) { return p.message == message; });
            if (it != posted_.end()) found = *it;
            return found.has_value();
        });
        return found;
    }
    int Count(unsigned message) const {
        std::lock_guard lock(mutex_);
        return int(
            std::count_if(posted_.begin(), posted_.end(), [&](const Posted& p) { return p.message == message; }));
    }
    // Everything posted so far, in order.
    std::vector<Posted> All() const {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        posted_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Posted> posted_;
};

}  // namespace t6::test
