// SPDX-License-Identifier: GPL-3.0-or-later
// A UiServices that records every call the connection and the links make on
// the windows, from any thread, and answers every box with OK. Tests wait for
// a progress step they expect, never for a fixed time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/ui_services.h"

namespace t6::test {

// Stands in for the windows in tests: each override takes the mutex, then appends its arguments to
// a vector or bumps a counter, so calls may come from several threads. Only SetProgress signals
// the condition variable that WaitForPosition sleeps on, so a progress position is the one thing a
// test can block for here. The accessors copy under the lock, but the public fields are unguarded,
// so read them directly only once no other thread can still call in.
class RecordingUi : public UiServices {
public:
    struct Box {
        std::string text;
        std::string title;
        bool waited = false;  // MessageBox (modal) rather than NotifyBox
    };
    struct Shown {
        ProgressFace face;
        int steps;
    };

    // Returns at once whatever buttons were offered; the icon and the buttons are not recorded.
    BoxAnswer MessageBox(const std::string& text, const std::string& title, BoxIcon, BoxButtons) override {
        std::lock_guard lock(mutex_);
        boxes.push_back({text, title, true});
        return BoxAnswer::Ok;
    }
    void NotifyBox(const std::string& text, const std::string& title, BoxIcon) override {
        std::lock_guard lock(mutex_);
        boxes.push_back({text, title, false});
    }
    // The callback is neither kept nor called.
    void ShowProgress(ProgressFace face, int steps, std::function<bool()>) override {
        std::lock_guard lock(mutex_);
        shown.push_back({face, steps});
    }
    void SetProgress(int position) override {
        {
            std::lock_guard lock(mutex_);
            positions.push_back(position);
        }
        // Sent after the inner block has released the mutex, so a woken waiter can take it without
        // blocking again.
        signal_.notify_all();
    }
    void HideProgress() override {
        std::lock_guard lock(mutex_);
        ++hides;
    }
    void UpdateStatus(bool) override {
        std::lock_guard lock(mutex_);
        ++statusUpdates;
    }
    void ShowCurrentPage() override {
        std::lock_guard lock(mutex_);
        ++pageReloads;
    }
    void SystemRecordArrived() override {
        std::lock_guard lock(mutex_);
        ++systemArrivals;
    }
    void RefreshSystemPage() override {
        std::lock_guard lock(mutex_);
        ++systemPageRefreshes;
    }
    void MetersArrived(int pollCommand) override {
        std::lock_guard lock(mutex_);
        meterPolls.push_back(pollCommand);
    }
    void SaveWholeBank() override {
        std::lock_guard lock(mutex_);
        ++bankSaves;
    }

    std::vector<int> Positions() {
        std::lock_guard lock(mutex_);
        return positions;
    }
    std::vector<Box> Boxes() {
        std::lock_guard lock(mutex_);
        return boxes;
    }
    std::vector<std::string> BoxTexts() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> texts;
        for (const Box& box : boxes) texts.push_back(box.text);
        return texts;
    }
    int PageReloads() {
        std::lock_guard lock(mutex_);
        return pageReloads;
    }
    // Searches the whole history, not just the latest value: after 10, 20, 30 a wait for 20
    // returns true at once. A position left from an earlier run therefore satisfies it too.
    // Returns false when the timeout passes first.
    bool WaitForPosition(int position, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return signal_.wait_for(lock, timeout, [&] {
            for (int p : positions)
                if (p == position) return true;
            return false;
        });
    }

    std::vector<Box> boxes;
    std::vector<Shown> shown;
    std::vector<int> positions;
    std::vector<int> meterPolls;
    int hides = 0, statusUpdates = 0, pageReloads = 0, systemArrivals = 0, systemPageRefreshes = 0, bankSaves = 0;

private:
    std::mutex mutex_;
    std::condition_variable signal_;
};

}  // namespace t6::test
