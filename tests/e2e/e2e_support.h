// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end fixture: the program's connection and serial link against
// the virtual unit over a real pseudo-terminal, as t6ctl and the program run them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "link/discovery.h"
#include "support/link_test_support.h"
#include "model/model.h"
#include "protocol/connection.h"
#include "sim/virtual_unit.h"

namespace t6::test {

// A unit whose settings differ from the program's defaults everywhere the
// tests look: the image, the system record, every mode name and image.
inline sim::UnitState DistinctUnitState() {
    ResetModelForTest();
    LoadDefaults();
    sim::UnitState state = sim::FactoryState(TheModel().image, TheModel().system);
    for (int mode = 1; mode <= kSlotCount; ++mode) {
        ParamImage& slot = state.slots[std::size_t(mode - 1)];
        slot.echoA.volume = std::uint8_t(10 + mode);
        slot.outputSets[1].channels[4].delay.set(std::uint16_t(300 + mode));
    }
    state.image = state.slots[0];
    state.image.reverb.volume = 61;
    state.system.masterVolume = {0x11, 0x22, 0x33};
    state.system.maxVolume = {70, 71, 72};
    state.system.inputSelect = 4;
    return state;
}

class EndToEndTest : public ::testing::Test {
protected:
    void TearDown() override {
        connection_.reset();
        for (auto& unit : units_) unit->Stop();
    }

    sim::VirtualUnit& AddUnit(sim::UnitState state, sim::FaultPlan faults = {}) {
        sim::VirtualUnitOptions options;
        options.state = std::move(state);
        options.faults = std::move(faults);
        units_.push_back(std::make_unique<sim::VirtualUnit>(std::move(options)));
        auto error = units_.back()->Start();
        EXPECT_FALSE(error) << *error;
        return *units_.back();
    }

    // The connection over the given ports, with the program's fresh defaults.
    Connection& Connect(const std::vector<std::string>& ports) {
        ResetProtocolForTest();
        std::vector<CandidateSource> sources;
        sources.push_back(SerialCandidateSource(ports, false));
        connection_ = std::make_unique<Connection>(ui_, std::move(sources));
        connectStarted_ = std::chrono::steady_clock::now();
        connection_->ConnectToggle();
        return *connection_;
    }

    // Handles posted messages until `done` holds; false after the timeout.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            connection_->WaitAndProcess(5ms);
        }
        return true;
    }

    bool Synced() { return ui_.WaitForPosition(24, 0ms) && ui_.pageReloads > 0; }

    int UnableBoxes() {
        int n = 0;
        for (const auto& box : ui_.Boxes()) n += box.text.rfind(std::string(kUnableToOpenEnglish), 0) == 0;
        return n;
    }

    // Frames the unit received, as "command:index".
    static std::vector<std::string> CommandsReceived(const sim::VirtualUnit& unit) {
        std::vector<std::string> out;
        for (const auto& entry : unit.FrameLog()) {
            if (entry.direction != sim::Direction::ToUnit || entry.bytes.size() < 6) continue;
            out.push_back(std::to_string(entry.bytes[4]) + ":" + std::to_string(entry.bytes[5]));
        }
        return out;
    }

    RecordingUi ui_;
    std::unique_ptr<Connection> connection_;
    std::vector<std::unique_ptr<sim::VirtualUnit>> units_;
    std::chrono::steady_clock::time_point connectStarted_;
};

}  // namespace t6::test
