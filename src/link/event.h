// SPDX-License-Identifier: GPL-3.0-or-later
// A signalling event on an eventfd, so that a thread can wait for several
// events and a file descriptor in one poll().
//
// Manual reset: once Set, the event stays signalled for every waiter until
// Reset. Auto reset: a successful Wait consumes the signal.
#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>

namespace t6 {

class Event {
public:
    enum class ResetMode { Manual, Auto };

    explicit Event(ResetMode mode = ResetMode::Manual, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was signalled within the timeout (a negative
    // timeout waits for ever). An auto-reset event is reset by the wait.
    bool Wait(std::chrono::milliseconds timeout);

    int Descriptor() const { return fd_; }
    ResetMode Mode() const { return mode_; }
    // Takes the signal (WaitForAny does so for auto-reset events); false when
    // the event was not signalled, e.g. because another waiter took it.
    bool Consume();

private:
    int fd_ = -1;
    ResetMode mode_;
};

// The outcome of WaitForAny.
struct WaitResult {
    enum class Kind { Event, Descriptor, Timeout, Error };
    Kind kind = Kind::Timeout;
    int eventIndex = -1;  // Kind::Event: the first signalled event in list order
    short revents = 0;    // Kind::Descriptor: what poll() reported (POLLIN, POLLHUP, POLLERR, ...)
    int error = 0;        // Kind::Error: errno of poll()
};

// Waits until one of the events is signalled or, when `descriptor` >= 0, the
// descriptor is readable or reports an error or hang-up. Events win over the
// descriptor and the earlier event over the later, as in a wait on a list of
// handles. A signalled auto-reset event is consumed.
WaitResult WaitForAny(std::initializer_list<Event*> events, int descriptor, std::chrono::milliseconds timeout);

}  // namespace t6
