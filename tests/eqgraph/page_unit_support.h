// The pages against the virtual unit: the end-to-end fixture with the
// widgets' events pumped beside the connection's messages, the frames the
// unit received, and whether it holds the program's image.
#pragma once

#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "e2e/e2e_support.h"
#include "eqgraph/eqgraph_support.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"

namespace t6::test {

struct UnitFrame {
    int command;
    int index;
    int firstPayloadByte;  // -1 without payload
};

class PageOnUnitFixture : public EndToEndTest {
protected:
    // Runs the connection's messages and the widgets' posted events.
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
    // Connects to `unit` and waits for the synchronisation.
    void ConnectAndSync(sim::VirtualUnit& unit) {
        unit_ = &unit;
        Connect({unit.SlavePath()});
        ASSERT_TRUE(Pump([&] { return Synced(); }, 5000ms));
    }
    // A drag in steps, with the link running between them as it would
    // while the user's hand moves.
    void SlowDrag(QWidget& graph, QPoint from, QPoint to, int steps) {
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
            if (e.direction != sim::Direction::ToUnit || e.bytes.size() < 6) continue;
            const int payload = e.bytes.size() > kFramePayloadOffset ? e.bytes[kFramePayloadOffset] : -1;
            frames.push_back({e.bytes[4], e.bytes[5], payload});
        }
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
