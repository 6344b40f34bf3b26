// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ReconnectWatch.h"

#include <algorithm>

namespace t6::app {

void ReconnectWatch::Start(LinkTarget lost, std::string location, std::string identity, Clock::time_point now) {
    m_watching = true;
    m_lost = std::move(lost);
    m_location = std::move(location);
    m_identity = std::move(identity);
    m_lastTick.reset();
    m_retryPause = kFirstRetry;
    // The link has just failed on this port: that was the first try.
    m_present = true;
    AttemptFailed(now);
}

void ReconnectWatch::Stop() { m_watching = false; }

std::string ReconnectWatch::Tick(const std::string& foundNow, const std::string& identity, Clock::time_point now) {
    if (!m_watching) return {};
    const bool slept = m_lastTick && now - *m_lastTick > kPeriod + kSleepGap;
    m_lastTick = now;
    if (foundNow.empty()) {
        m_present = false;
        return {};
    }
    // Gone and back between two looks still shows in the device node.
    const bool cameBack = !m_present || identity != m_identity;
    m_present = true;
    m_identity = identity;
    if (!cameBack && !slept && now < m_nextRetry) return {};
    if (cameBack || slept) m_retryPause = kFirstRetry;
    return foundNow;
}

void ReconnectWatch::AttemptFailed(Clock::time_point now) {
    m_nextRetry = now + m_retryPause;
    m_retryPause = std::min(m_retryPause * 2, kLongestRetry);
}

}  // namespace t6::app
