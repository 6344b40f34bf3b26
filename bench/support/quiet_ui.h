// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the connection for the benchmarks: boxes go to
// stderr, the progress step and the image arrivals are counted.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>

#include "protocol/ui_services.h"

namespace t6 {

class QuietUi final : public UiServices {
public:
    BoxAnswer MessageBox(const std::string& text, const std::string&, BoxIcon, BoxButtons) override {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return BoxAnswer::Ok;
    }
    void NotifyBox(const std::string& text, const std::string&, BoxIcon) override {
        std::fprintf(stderr, "box: %s\n", text.c_str());
    }
    void ShowProgress(ProgressFace, int, std::function<bool()>) override {}
    void SetProgress(int position) override { lastStep = position; }
    void HideProgress() override {}
    void UpdateStatus(bool) override {}
    void ShowCurrentPage() override { ++images; }
    void SystemRecordArrived() override {}
    void RefreshSystemPage() override {}
    void MetersArrived(int) override {}
    void SaveWholeBank() override {}

    std::atomic<int> lastStep{0};
    int images = 0;
};

}  // namespace t6
