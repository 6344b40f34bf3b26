// SPDX-License-Identifier: GPL-3.0-or-later
// The ground of the pages' end-to-end tests: the connection synchronised
// with a virtual unit over a pseudo-terminal, the event loop and the link
// run together, the frames the unit received, and whether it holds the
// program's image.
#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "controls/CFStatic.h"
#include "e2e/e2e_support.h"
#include "pages/eqgraph_support.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"

namespace t6::test {

// A frame the unit received: command, index and the payload between the
// index and the checksum.
struct UnitFrame {
    int command;
    int index;
    std::vector<std::uint8_t> payload;
};

class PageOnUnitFixture : public EndToEndTest {
protected:
    // The model at its start values, then a unit whose settings differ from
    // them, connected and synchronised.
    void ConnectToUnit() { ConnectToUnit(DistinctUnitState()); }
    // The same with a unit of these settings.
    void ConnectToUnit(sim::UnitState state) {
        StartModel();
        unit_ = &AddUnit(std::move(state));
        Connect({unit_->SlavePath()});
        ASSERT_TRUE(Pump([&] { return Synced(); }, 5000ms));
    }

    // Runs the connection's messages and the widgets' posted events until
    // `done` holds; false after the timeout.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            connection_->WaitAndProcess(2ms);
            QCoreApplication::processEvents();
        }
        return true;
    }
    void PumpFor(std::chrono::milliseconds span) {
        Pump([] { return false; }, span);
    }
    // A drag on a graph in steps, with the link running between them as it
    // would while the user's hand moves.
    void SlowDrag(controls::CFStatic& graph, QPoint from, QPoint to, int steps) {
        MoveTo(graph, from);
        Press(graph, from);
        for (int i = 1; i <= steps; ++i) {
            MoveTo(graph, from + (to - from) * i / steps, Qt::LeftButton);
            PumpFor(40ms);
        }
        Release(graph, to);
    }
    std::vector<UnitFrame> FramesToUnit(std::size_t from = 0) const {
        std::vector<UnitFrame> frames;
        const auto log = unit_->FrameLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            const auto& e = log[i];
            if (e.direction != sim::Direction::ToUnit || e.bytes.size() < kFramePayloadOffset + 1) continue;
            frames.push_back({e.bytes[4], e.bytes[5],
                              std::vector<std::uint8_t>(e.bytes.begin() + kFramePayloadOffset, e.bytes.end() - 1)});
        }
        return frames;
    }
    std::vector<UnitFrame> FramesOf(std::size_t from, int command) const {
        std::vector<UnitFrame> frames;
        for (UnitFrame& f : FramesToUnit(from))
            if (f.command == command) frames.push_back(std::move(f));
        return frames;
    }
    bool UnitHoldsTheImage() {
        const sim::UnitState held = unit_->State();
        std::lock_guard lock(LinkLock());
        return std::memcmp(&held.image, &TheModel().image, sizeof(ParamImage)) == 0;
    }

    sim::VirtualUnit* unit_ = nullptr;
};

}  // namespace t6::test
