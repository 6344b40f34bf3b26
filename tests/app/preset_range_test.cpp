// SPDX-License-Identifier: GPL-3.0-or-later
// Preset files holding values no page could set: the window names the first
// one and asks before it loads such a file, and a file that loads reaches
// the unit as its bytes, with no frame after them: a page that cannot show a
// stored value shows the nearest end of its range and leaves the byte alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "model/preset_file.h"
#include "pages/Effect_Dlg.h"
#include "protocol/frame.h"
#include "unit_window_fixture.h"

namespace t6::app::test {
namespace {

constexpr int kTabCountShown = 10;

class PresetRangeTest : public UnitWindowFixture {
protected:
    static EditableState Live() { return {TheModel().image, TheModel().system}; }
    static bool Same(const EditableState& a, const EditableState& b) {
        return std::memcmp(&a.image, &b.image, sizeof a.image) == 0 &&
               std::memcmp(&a.system, &b.system, sizeof a.system) == 0;
    }

    // The window on a factory unit, its file dialog answering `file`, read
    // and idle.
    CNodraDlg& OpenWithFile(const PresetRecords& records) {
        file_ = std::filesystem::path(::testing::TempDir()) / ("range-" + std::to_string(::getpid()) + ".dia");
        const auto bytes = SerialisePreset(records);
        std::ofstream(file_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        CNodraDlg& window =
            OpenOnUnit(sim::FactoryState(TheModel().image, TheModel().system), std::chrono::milliseconds(1),
                       [this](const FileRequest&) { return QString::fromStdString(file_.string()); });
        EXPECT_TRUE(WaitOnline(window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.progressDialog().isVisible(); }, kSyncMs));
        return window;
    }
    void TearDown() override {
        UnitWindowFixture::TearDown();
        std::filesystem::remove(file_);
    }

    // What went to the unit from `from` on, meter polls left out.
    std::vector<std::vector<std::uint8_t>> SentSince(std::size_t from) const {
        std::vector<std::vector<std::uint8_t>> sent;
        const auto log = unit_->FrameLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            const auto& bytes = log[i].bytes;
            if (log[i].direction != sim::Direction::ToUnit || bytes.size() < 5) continue;
            if (bytes[4] != kCmdMeterLevels && bytes[4] != kCmdMeterLimiters) sent.push_back(bytes);
        }
        return sent;
    }
    // Waits until the link has polled the meters `polls` times after `from`:
    // whatever the window had to send by then has gone.
    bool WaitForPolls(std::size_t from, int polls) {
        return QTest::qWaitFor(
            [&] {
                int seen = 0;
                const auto log = unit_->FrameLog();
                for (std::size_t i = from; i < log.size(); ++i)
                    seen += log[i].direction == sim::Direction::ToUnit && log[i].bytes.size() > 4 &&
                            (log[i].bytes[4] == kCmdMeterLevels || log[i].bytes[4] == kCmdMeterLimiters);
                return seen >= polls;
            },
            kSyncMs);
    }

    // Loads the file with the question answered OK, then shows every tab in
    // both modes: the unit gets the image and the system record and nothing
    // after them, and the window's state stays as loaded.
    void ExpectLoadsAsItsBytes(CNodraDlg& window, const std::string& named) {
        answers_ = {BoxAnswer::Ok};
        const std::size_t from = unit_->FrameLog().size();
        window.LoadPreset();
        ASSERT_EQ(boxes_.size(), 1u) << "no question before the load";
        EXPECT_EQ(boxes_.front().buttons, BoxButtons::OkCancel);
        EXPECT_NE(boxes_.front().text.find(named), std::string::npos) << boxes_.front().text;
        const EditableState loaded = Live();
        ASSERT_TRUE(WaitForPolls(from, 2));
        for (int fullMode : {1, 0}) {
            window.SetMode(fullMode);
            for (int tab = 0; tab < kTabCountShown; ++tab) {
                window.Tabs().SetCurSel(tab);
                window.SelectPage(tab);
                // The effect tab shows echo A, echo B or the reverb.
                if (auto* effect = dynamic_cast<pages::CEffect_Dlg*>(&window.Page(tab)))
                    for (int i = 0; i < 3; ++i) effect->Selectors().Button(i)->click();
            }
        }
        ASSERT_TRUE(WaitForPolls(unit_->FrameLog().size(), 3));
        const auto sent = SentSince(from);
        ASSERT_EQ(sent.size(), 2u) << "frames after the file's own";
        EXPECT_EQ(sent[0][4], kCmdWriteImages);
        EXPECT_EQ(sent[1][4], kCmdWriteSystem);
        EXPECT_TRUE(Same(Live(), loaded)) << "a page wrote a value back";
        const sim::UnitState unit = unit_->State();
        EXPECT_EQ(std::memcmp(&unit.image, &loaded.image, sizeof loaded.image), 0);
    }

    std::filesystem::path file_;
};

TEST_F(PresetRangeTest, AQIndexNoListHoldsIsAskedAboutAndGoesOutAsStored) {
    PresetRecords file{TheModel().system, TheModel().image};
    file.image.musicLeft.bands[0].qIndex = 150;
    CNodraDlg& window = OpenWithFile(file);
    ExpectLoadsAsItsBytes(window, "field musicLeft.bands[0].qIndex holds 150, outside 0..100");
    EXPECT_EQ(TheModel().image.musicLeft.bands[0].qIndex, 150);
}

TEST_F(PresetRangeTest, RandomBytesAreAskedAboutAndGoOutAsTheyAre) {
    std::mt19937 random(58405);
    std::array<std::uint8_t, kPresetFileSize> bytes{};
    for (std::uint8_t& b : bytes) b = std::uint8_t(random());
    CNodraDlg& window = OpenWithFile(*ParsePreset(bytes));
    ExpectLoadsAsItsBytes(window, " holds ");
}

TEST_F(PresetRangeTest, CancelLeavesEverythingAsItWas) {
    PresetRecords file{TheModel().system, TheModel().image};
    file.system.maxVolume[2] = 200;
    CNodraDlg& window = OpenWithFile(file);
    const EditableState before = Live();
    const std::size_t from = unit_->FrameLog().size();
    answers_ = {BoxAnswer::Cancel};
    window.LoadPreset();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_.front().text.find("field system.maxVolume[2] holds 200, outside 0..84"), std::string::npos)
        << boxes_.front().text;
    EXPECT_TRUE(Same(Live(), before));
    ASSERT_TRUE(WaitForPolls(from, 2));
    EXPECT_TRUE(SentSince(from).empty());
    EXPECT_FALSE(window.Edits().CanUndo());
}

// A unit that answers with such a value is named once it is read, and the
// pages that show it send nothing back.
TEST_F(PresetRangeTest, AUnitHoldingAValueOutOfRangeIsNamedAndLeftAlone) {
    sim::UnitState state = sim::FactoryState(TheModel().image, TheModel().system);
    state.image.musicLeft.bands[0].qIndex = 150;
    CNodraDlg& window = OpenOnUnit(state);
    ASSERT_TRUE(WaitOnline(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, kSyncMs));
    EXPECT_NE(boxes_.front().text.find("In the unit's settings, field musicLeft.bands[0].qIndex holds 150"),
              std::string::npos)
        << boxes_.front().text;
    const std::size_t from = unit_->FrameLog().size();
    window.Tabs().SetCurSel(0);
    window.SelectPage(0);
    ASSERT_TRUE(WaitForPolls(from, 3));
    EXPECT_TRUE(SentSince(from).empty());
    EXPECT_EQ(unit_->State().image.musicLeft.bands[0].qIndex, 150);
}

// A bank names the mode whose record holds the value; Cancel loads nothing.
TEST_F(PresetRangeTest, ABankIsAskedAboutWithTheModeOfItsValue) {
    const std::filesystem::path bankFile =
        std::filesystem::path(::testing::TempDir()) / ("range-" + std::to_string(::getpid()) + ".dat");
    auto bank = std::make_unique<BankRecords>();
    bank->bankSystem = TheModel().system;
    bank->slots.fill(TheModel().image);
    bank->systemBank.fill(TheModel().system);
    bank->hasSystemBank = true;
    bank->systemBank[11].maxVolume[1] = 99;
    {
        const auto bytes = SerialiseBank(*bank);
        std::ofstream(bankFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Setup setup;
    setup.files = [&](const FileRequest&) { return QString::fromStdString(bankFile.string()); };
    CNodraDlg& window = Open(std::move(setup));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Failed; }, 2000));
    boxes_.clear();
    answers_ = {BoxAnswer::Cancel};
    window.LoadBank();
    std::filesystem::remove(bankFile);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_.front().text.find("mode 12: field system.maxVolume[1] holds 99, outside 0..84"), std::string::npos)
        << boxes_.front().text;
    EXPECT_FALSE(TheModel().bank.bankLoaded);
}

// The question's default answer is Cancel: Enter keeps what the user has.
TEST(PresetRangeQuestionTest, EnterOnTheQuestionCancels) {
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(ShowModalBox(nullptr, {"field x holds 1, outside 0..0", "T6", BoxIcon::Warning, BoxButtons::OkCancel}),
              BoxAnswer::Cancel);
}

}  // namespace
}  // namespace t6::app::test
