// SPDX-License-Identifier: GPL-3.0-or-later
// The main window connected to a virtual unit over a pseudo-terminal.
#pragma once

#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app_test_support.h"
#include "sim/virtual_unit.h"

namespace t6::app::test {

// Runs the main window against a simulated unit. OpenOnUnit starts the unit first, because the
// window is then opened with the unit's slave path as its only port. A test then waits for the
// link to come online, acts on the widgets, and checks the result from the unit's side with
// WaitForUnit. The waits go through qWaitFor, which keeps Qt's events running until the condition
// holds or this many milliseconds pass.
inline constexpr int kSyncMs = 10000;

class UnitWindowFixture : public WindowFixture {
protected:
    void TearDown() override {
        // The base teardown runs before the unit stops. The pointer is null if no unit was started
        // or the test reset it.
        WindowFixture::TearDown();
        if (unit_) unit_->Stop();
    }

    // A virtual unit serving its pseudo-terminal; with `linkPath`, its line
    // also appears under that path (as a replugged adapter would).
    void StartUnit(sim::UnitState state, std::chrono::microseconds replyDelay = std::chrono::milliseconds(1),
                   const std::string& linkPath = {}, sim::FaultPlan faults = {}) {
        sim::VirtualUnitOptions options;
        options.state = std::move(state);
        options.replyDelay = replyDelay;
        options.linkPath = linkPath;
        options.faults = std::move(faults);
        unit_ = std::make_unique<sim::VirtualUnit>(std::move(options));
        const auto error = unit_->Start();
        // A failed start is recorded, but the test goes on from here.
        EXPECT_FALSE(error) << *error;
    }

    CNodraDlg& OpenOnUnit(sim::UnitState state, std::chrono::microseconds replyDelay = std::chrono::milliseconds(1),
                          FileChooser files = {}) {
        StartUnit(std::move(state), replyDelay);
        CNodraDlg& window =
            Open({SerialOnly({unit_->SlavePath()}), StartLanguage::EnglishOnly, false, {1920, 1080}, std::move(files)});
        // Only phases emitted after this connection are seen, so it is made before the test starts
        // waiting. With the window as context, the connection ends with it.
        QObject::connect(&window, &CNodraDlg::phaseChanged, &window, [this](LinkPhase phase) {
            if (phase == LinkPhase::Reading) stepsAnnounced_ = window_->progressDialog().Total();
        });
        return window;
    }

    bool WaitOnline(CNodraDlg& window) {
        return QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Online; }, kSyncMs);
    }

    // Returns false on timeout, so the caller has to assert the result.
    bool WaitForUnit(const std::function<bool(const sim::UnitState&)>& holds) {
        return QTest::qWaitFor([&] { return holds(unit_->State()); }, kSyncMs);
    }

    static void Drag(controls::CBitmapSlider& slider, int toX) {
        const int y = slider.height() / 2;
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(slider.ThumbCentre(), y));
        // Steps pixel by pixel but sends a move only at multiples of 8: from 100 to 83 the moves
        // are at 96 and 88.
        for (int x = slider.ThumbCentre(); x != toX; x += (toX > x ? 1 : -1)) {
            if (x % 8 == 0) QTest::mouseMove(&slider, QPoint(x, y));
        }
        // The loop stops short of toX, so the exact end position is sent here.
        QTest::mouseMove(&slider, QPoint(toX, y));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(toX, y));
    }

    std::unique_ptr<sim::VirtualUnit> unit_;
    // Stays 0 until a Reading phase arrives; a later one overwrites it.
    int stepsAnnounced_ = 0;
};

}  // namespace t6::app::test
