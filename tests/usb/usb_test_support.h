// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the USB tests: a virtual unit behind the simulated chip,
// recorders for posted messages and for what the link shows, and a fixture
// that starts each test from fresh protocol state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../support/message_recorder.h"
#include "../support/ui_recorder.h"
#include "fake_ch9326.h"
#include "link/usb_port.h"
#include "model/model.h"
#include "protocol/bulk.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "protocol/messages.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"
#include "protocol/ui_services.h"
#include "sim/unit_session.h"

namespace t6::testing {

using namespace std::chrono_literals;

// The unit's protocol core on the chip's UART: bytes in, answers out.
inline UartPeer SimUnitPeer(std::shared_ptr<sim::UnitSession> session) {
    return [session](std::span<const std::uint8_t> bytes) {
        std::vector<std::uint8_t> answers;
        for (const sim::UnitSession::Exchange& exchange : session->Receive(bytes))
            answers.insert(answers.end(), exchange.answer.begin(), exchange.answer.end());
        return answers;
    };
}

using test::MessageRecorder;
using test::Posted;
using test::RecordingUi;

// Link timings shrunk for tests that are about what is sent, not when.
inline UsbTimings QuickTimings() {
    UsbTimings t;
    t.cycle.frameGap = 2ms;
    t.cycle.slowPause = 5ms;
    t.cycle.longPause = 10ms;
    t.closeSettle = 1ms;
    return t;
}

inline constexpr const char* kBridgePath = "USB:1-4";

// Fresh model and protocol state, one bridge with a factory-fresh unit
// behind it, recorders wired as the program wires its windows.
class UsbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults();
        ResetFrameBuffers();
        ResetMeterState();
        TheSendQueue().Clear();
        TheProtocolState().activeLink = Link::Usb;
        TheProtocolState().transferBusy = false;
        SetParserSinks(&messages, nullptr);
        Model& m = TheModel();
        session = std::make_shared<sim::UnitSession>(sim::FactoryState(m.image, m.system));
        chip = std::make_shared<FakeCh9326>(SimUnitPeer(session));
        bus.Plug(kBridgePath, chip);
    }
    void TearDown() override {
        SetParserSinks(nullptr, nullptr);
        TheProtocolState().activeLink = Link::None;
    }

    // Opens the link, queues the device-information request and starts the
    // worker, as the connection procedure does with a candidate. The sent
    // copies are made equal to the defaults first, as the connection does, so
    // that no default goes to the unit before the test reads it (the model
    // keeps the sent copies of the previous test).
    void OpenAndRequestInfo(CUsbPort& port) {
        ASSERT_TRUE(port.Open(kBridgePath).ok());
        CommitImage(true);
        TheSendQueue().Clear();
        SendBulk(kCmdDeviceInfo, 0);
        ASSERT_TRUE(port.StartMonitoring());
    }

    MessageRecorder messages;
    RecordingUi ui;
    LinkHost host{&messages, &ui};
    std::shared_ptr<sim::UnitSession> session;
    std::shared_ptr<FakeCh9326> chip;
    FakeUsbBackend bus;
};

}  // namespace t6::testing
