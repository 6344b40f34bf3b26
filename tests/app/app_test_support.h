// SPDX-License-Identifier: GPL-3.0-or-later
// A main window over given candidates, with its message boxes recorded
// instead of shown, on a freshly started model.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Nodra.h"
#include "app/NodraDlg.h"
#include "link/discovery.h"
#include "model/model.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"
#include "../support/protocol_reset.h"

namespace t6::app::test {

// The model and the protocol as the program has them at start-up.
inline void StartModelAfresh() {
    ResetModelForTest();
    PrepareModel();
    t6::test::ResetSharedProtocolState();
}

// Serial candidates only: the given paths, no system ports.
inline std::vector<CandidateSource> SerialOnly(std::vector<std::string> paths) {
    std::vector<CandidateSource> sources;
    sources.push_back(SerialCandidateSource(std::move(paths), false));
    return sources;
}

class WindowFixture : public ::testing::Test {
protected:
    struct Setup {
        std::vector<CandidateSource> sources;
        StartLanguage language = StartLanguage::EnglishOnly;
        bool systemChinese = false;
        QSize screen{1920, 1080};
        // The file dialogs' answers; empty: Qt's dialog.
        FileChooser files = {};
        QString portMemoryFile{};
        // The program's own modal boxes instead of recorded answers.
        bool realBoxes = false;
        // The language last chosen with the button; empty: none yet.
        std::optional<bool> chosenChinese{};
        std::function<void(bool chinese, bool byUser)> languageShown{};
    };

    void SetUp() override { StartModelAfresh(); }
    void TearDown() override { window_.reset(); }

    CNodraDlg& Open(Setup setup) {
        CNodraDlg::Options options;
        options.sources = std::move(setup.sources);
        options.startLanguage = setup.language;
        options.systemIsSimplifiedChinese = setup.systemChinese;
        options.screenSize = setup.screen;
        options.files = std::move(setup.files);
        if (!setup.realBoxes) {
            options.boxes = [this](const BoxRequest& request) {
                boxes_.push_back(request);
                if (request.buttons != BoxButtons::Ok && whileAsked_) std::exchange(whileAsked_, nullptr)();
                if (request.buttons == BoxButtons::Ok || answers_.empty()) return BoxAnswer::Ok;
                const BoxAnswer answer = answers_.front();
                answers_.pop_front();
                return answer;
            };
        }
        options.portMemoryFile = setup.portMemoryFile;
        options.chosenChinese = setup.chosenChinese;
        options.languageShown = std::move(setup.languageShown);
        window_ = std::make_unique<CNodraDlg>(std::move(options));
        window_->show();
        return *window_;
    }

    // A window with nothing to connect to, after its automatic connection
    // attempt has run.
    CNodraDlg& OpenOffline(StartLanguage language = StartLanguage::EnglishOnly, bool systemChinese = false) {
        CNodraDlg& window = Open({{}, language, systemChinese});
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Failed; }, 2000));
        return window;
    }

    int BoxesSaying(const std::string& text) const {
        int n = 0;
        for (const BoxRequest& box : boxes_) n += box.text == text;
        return n;
    }
    int BoxesBeginning(const std::string& text) const {
        int n = 0;
        for (const BoxRequest& box : boxes_) n += box.text.rfind(text, 0) == 0;
        return n;
    }

    std::unique_ptr<CNodraDlg> window_;
    std::vector<BoxRequest> boxes_;
    // The answers to the questions (boxes with more than an OK button), in turn.
    std::deque<BoxAnswer> answers_;
    // Runs once while the next question is open, before it is answered.
    std::function<void()> whileAsked_;
};

}  // namespace t6::app::test
