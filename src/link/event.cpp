// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/event.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace t6 {

namespace {

// Remaining milliseconds for poll(), -1 for no limit.
int PollTimeout(std::chrono::steady_clock::time_point deadline, bool forever) {
    if (forever) return -1;
    // The cast drops the fraction: 2.7 ms left count as 2 and become 3. A deadline passed by 5 ms
    // gives -4, which is cut to 0, because a negative value would make poll() wait without limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Round up, so that a wait never ends a little before its time.
    auto ms = left.count() + 1;
    return ms < 0 ? 0 : int(ms);
}

// Polls with no wait and reads nothing, so IsSet leaves an auto-reset event signalled.
bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

}  // namespace

Event::Event(ResetMode mode, bool initiallySet) : mode_(mode) {
    // Non-blocking mode matters to Reset and Consume: reading an unset event fails with EAGAIN
    // where it would otherwise block.
    fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    if (initiallySet) Set();
}

Event::~Event() {
    if (fd_ >= 0) ::close(fd_);
}

void Event::Set() {
    std::uint64_t one = 1;
    // The counter only overflows after 2^64 - 1 sets without a reset; a full
    // counter (EAGAIN) is signalled already.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {}
}

// One read returns the whole count and zeroes it, so three Sets are undone by one Reset.
void Event::Reset() {
    std::uint64_t count = 0;
    while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {}
}

bool Event::IsSet() const { return Readable(fd_); }

bool Event::Consume() {
    std::uint64_t count = 0;
    for (;;) {
        // When several waiters race for one signal, only the first read succeeds; the rest get
        // EAGAIN and false.
        if (::read(fd_, &count, sizeof count) == sizeof count) return true;
        if (errno != EINTR) return false;
    }
}

bool Event::Wait(std::chrono::milliseconds timeout) {
    WaitResult r = WaitForAny({this}, -1, timeout);
    return r.kind == WaitResult::Kind::Event;
}

WaitResult WaitForAny(std::initializer_list<Event*> events, int descriptor, std::chrono::milliseconds timeout) {
    const bool forever = timeout.count() < 0;
    // Fixed once, so interrupted polls and signals lost to other waiters don't lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + (forever ? std::chrono::milliseconds(0) : timeout);

    std::vector<pollfd> fds;
    fds.reserve(events.size() + 1);
    // Events keep their list order and the descriptor goes last; the index and fds.back() below
    // depend on that.
    for (Event* e : events) fds.push_back({e->Descriptor(), POLLIN, 0});
    if (descriptor >= 0) fds.push_back({descriptor, POLLIN, 0});

    for (;;) {
        for (auto& p : fds) p.revents = 0;
        int n = ::poll(fds.data(), fds.size(), PollTimeout(deadline, forever));
        if (n < 0) {
            if (errno == EINTR) continue;
            return {WaitResult::Kind::Error, -1, 0, errno};
        }
        if (n == 0) return {};
        int index = 0;
        // The earliest signalled event in the list wins and later ones stay set. The descriptor is
        // reported only when no event could be taken.
        for (Event* e : events) {
            if (fds[std::size_t(index)].revents & POLLIN) {
                // Another waiter may have taken an auto-reset signal meanwhile.
                if (e->Mode() == Event::ResetMode::Manual || e->Consume())
                    return {WaitResult::Kind::Event, index, 0, 0};
            }
            ++index;
        }
        // Any bit counts, since poll() also reports POLLERR, POLLHUP and POLLNVAL unasked;
        // ignoring them would make this loop spin.
        if (descriptor >= 0 && fds.back().revents != 0) {
            return {WaitResult::Kind::Descriptor, -1, fds.back().revents, 0};
        }
    }
}

}  // namespace t6
