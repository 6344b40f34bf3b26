// SPDX-License-Identifier: GPL-3.0-or-later
// The main window opened on its system page, off line or on the virtual unit,
// with scripted file dialogs and a data folder of its own.
#pragma once

#include <QTest>

#include <stdlib.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "model/fixed_text.h"
#include "pages/SysDlg.h"
#include "protocol/link_lock.h"
#include "unit_window_fixture.h"
#include "../support/scratch_folder.h"

namespace t6::app::test {

inline constexpr int kUnitWaitMs = 15000;

// Control ids of the system page.
namespace sys {
inline constexpr int kModeName = 2614, kRecall = 1066, kStore = 1067;
inline constexpr int kExport = 1069, kImport = 1384, kExportAll = 1388, kImportAll = 1389;
inline constexpr int kPermissionEdit = 1023, kPermissionOk = 1361;
inline constexpr int kSystemOld = 2612, kSystemNew = 2613, kSystemConfirm = 1024, kSystemModify = 1065;
inline constexpr int kPanelOld = 2610, kPanelNew = 2611, kPanelConfirm = 1369, kPanelModify = 1064;
}  // namespace sys

class SystemPageFixture : public UnitWindowFixture {
protected:
    void SetUp() override {
        UnitWindowFixture::SetUp();
        if (const char* before = std::getenv("XDG_DATA_HOME")) dataHomeBefore_ = before;
        ::setenv("XDG_DATA_HOME", data_.Folder().c_str(), 1);
    }
    void TearDown() override {
        UnitWindowFixture::TearDown();
        if (dataHomeBefore_)
            ::setenv("XDG_DATA_HOME", dataHomeBefore_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    // Answers the next file dialogs in turn (an empty path cancels) and
    // keeps what they were asked.
    FileChooser ScriptedFiles() {
        return [this](const FileRequest& request) {
            requests_.push_back(request);
            if (paths_.empty()) return QString();
            const QString path = paths_.front();
            paths_.pop_front();
            return path;
        };
    }

    CNodraDlg& OpenOffLine() {
        CNodraDlg& window = Open({{}, StartLanguage::EnglishOnly, false, {1920, 1080}, ScriptedFiles()});
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Failed; }, 2000));
        boxes_.clear();
        return window;
    }

    // A unit whose modes, names and settings differ from the program's
    // defaults, with its own passwords.
    static sim::UnitState DistinctUnit(bool keepsSlotRecords) {
        sim::UnitState state = sim::FactoryState(TheModel().image, TheModel().system);
        state.keepsSlotRecords = keepsSlotRecords;
        for (int mode = 1; mode <= kSlotCount; ++mode) {
            state.slots[std::size_t(mode - 1)].echoA.volume = std::uint8_t(10 + mode);
            state.slotSystems[std::size_t(mode - 1)].inputSelect = std::uint8_t(mode % 9);
        }
        state.image = state.slots[4];
        state.system.presetNumber = 5;
        state.system.masterVolume = {0x11, 0x22, 0x33};
        state.system.maxVolume = {70, 80, 84};
        state.system.inputSelect = 2;
        std::ranges::copy(std::string_view("2468"), state.system.panelPassword.begin());
        std::ranges::copy(std::string_view("135799"), state.system.systemPassword.begin());
        return state;
    }

    // The window on the unit, online, the synchronisation over.
    CNodraDlg& OpenConnected(sim::UnitState state) {
        CNodraDlg& window = OpenOnUnit(std::move(state), std::chrono::milliseconds(1), ScriptedFiles());
        EXPECT_TRUE(WaitOnline(window));
        EXPECT_TRUE(Settled());
        logStart_ = unit_->FrameLog().size();
        return window;
    }

    // Every queued frame has gone out and been answered, and the progress
    // dialog, which keeps the window from taking input, is gone.
    // `timeoutMs` longer for transfers that end in several of the unit's
    // 4-second pauses after record writes.
    bool Settled(int timeoutMs = kUnitWaitMs) {
        return QTest::qWaitFor(
            [this] {
                std::lock_guard lock(LinkLock());
                return !TheSendQueue().HasItems() && !TheProtocolState().transferBusy &&
                       window_->progressDialog().CurrentFace() == CShow_Dlg::Face::Hidden;
            },
            timeoutMs);
    }

    bool WaitForUnit(const std::function<bool(const sim::UnitState&)>& holds, int timeoutMs = kUnitWaitMs) {
        return QTest::qWaitFor([&] { return holds(unit_->State()); }, timeoutMs);
    }

    // Frames the unit received since the window was online, as
    // "command:index", without the meter polls.
    std::vector<std::string> Received() const {
        std::vector<std::string> out;
        const auto log = unit_->FrameLog();
        for (std::size_t i = logStart_; i < log.size(); ++i) {
            const auto& entry = log[i];
            if (entry.direction != sim::Direction::ToUnit || entry.bytes.size() < 6) continue;
            if (entry.bytes[4] == 12 || entry.bytes[4] == 24) continue;
            out.push_back(std::to_string(entry.bytes[4]) + ":" + std::to_string(entry.bytes[5]));
        }
        return out;
    }

    pages::CSysDlg& Page() { return window_->SystemPage(); }
    QWidget& Control(int id) { return *Page().Control(id); }
    controls::CEnglishEdit& Edit(int id) { return *qobject_cast<controls::CEnglishEdit*>(&Control(id)); }
    void Click(int id) { QTest::mouseClick(&Control(id), Qt::LeftButton); }

    // A slider moved by the user to `position`.
    static void Move(controls::CBitmapSlider& slider, int position) {
        slider.SetPos(position);
        Q_EMIT slider.valueChanged(position);
    }
    // A list item picked by the user.
    static void Pick(QComboBox& list, int index) {
        list.setCurrentIndex(index);
        Q_EMIT list.activated(index);
    }

    QString InData(const std::string& name) const { return QString::fromStdString(data_.Path(name).string()); }
    std::filesystem::path DataPath(const std::string& name) const { return data_.Path(name); }

    std::size_t logStart_ = 0;
    std::deque<QString> paths_;
    std::vector<FileRequest> requests_;
    t6::test::ScratchFolder data_{"t6-system-page"};
    std::optional<std::string> dataHomeBefore_;
};

}  // namespace t6::app::test
