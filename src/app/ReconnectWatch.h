// SPDX-License-Identifier: GPL-3.0-or-later
// When to try a lost unit's port again. After a link failure the window
// looks, on a modest timer, whether the port it was connected to is back
// (the same path, or for a USB serial adapter the same place on the bus);
// looking opens nothing. The port is opened again only:
//  - when it turns up after it was gone, or another device stands under its
//    name (a replug, a bridge that enumerated again, a unit switched back on
//    behind its own USB port);
//  - after the machine slept (a tick far later than the timer's period),
//    since a line that outlived the sleep may answer again;
//  - while it stays there without answering, after a pause that doubles with
//    each try, so that an unplugged unit behind a fixed port is found again
//    without the search dialog coming up every few seconds.
// Plain logic over a clock the caller gives, for the tests to drive.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "protocol/connection.h"

namespace t6::app {

class ReconnectWatch {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kPeriod{250};
    static constexpr std::chrono::milliseconds kFirstRetry{5000};
    static constexpr std::chrono::milliseconds kLongestRetry{60000};
    // A tick this much later than the period means the machine slept.
    static constexpr std::chrono::milliseconds kSleepGap{3000};

    // The unit on `lost` went away; `location` is where it sat on the USB bus
    // (empty when not known), `identity` which device node it was (empty when
    // that cannot be told). Its port may still be there: a unit that fell
    // silent behind it is tried again after the first pause.
    void Start(LinkTarget lost, std::string location, std::string identity, Clock::time_point now);
    void Stop();
    bool Watching() const { return m_watching; }
    const LinkTarget& Lost() const { return m_lost; }
    const std::string& Location() const { return m_location; }

    // One look: `foundNow` is the target the port is there under now (empty:
    // not there), `identity` the device node found there. The target to open
    // now, or empty.
    std::string Tick(const std::string& foundNow, const std::string& identity, Clock::time_point now);
    // The port opened but no unit answered there (or it did not open).
    void AttemptFailed(Clock::time_point now);

private:
    bool m_watching = false;
    LinkTarget m_lost;
    std::string m_location;
    bool m_present = false;
    std::string m_identity;
    std::optional<Clock::time_point> m_lastTick;
    Clock::time_point m_nextRetry{};
    std::chrono::milliseconds m_retryPause = kFirstRetry;
};

}  // namespace t6::app
