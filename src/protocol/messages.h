// SPDX-License-Identifier: GPL-3.0-or-later
// Window messages of the protocol and the sinks through which the link
// threads reach the windows. The numbers are fixed; the program maps them to
// queued events of its own toolkit.
#pragma once

#include <cstdint>
#include <string_view>

namespace t6 {

// wParam: the link (1 serial, 2 USB); lParam: infoRequest of the frame in flight.
inline constexpr unsigned WM_LINK_FAILED = 0x472;
// Posted by the main window to itself once it is set up: connect.
inline constexpr unsigned WM_AUTO_CONNECT = 0x473;
// The current SystemRecord arrived.
inline constexpr unsigned WM_DEV_SYSTEM_READ = 0x474;
// The current image arrived (read or recalled).
inline constexpr unsigned WM_DEV_IMAGE_READ = 0x475;
// The image of slot 21, the last of a whole-bank read, arrived.
inline constexpr unsigned WM_DEV_ALL_MODES_READ = 0x478;
// Meter values arrived; wParam: the poll command (12 or 24).
inline constexpr unsigned WM_DEV_METERS = 0x47A;
// The device information arrived.
inline constexpr unsigned WM_DEV_INFO = 0x47B;

// Receives posted messages; Post must not block and may be called from any
// thread. The main window implements it for as long as it exists.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Post(unsigned message, std::intptr_t wparam, std::intptr_t lparam) = 0;
};

// Shows a modal message box with an OK button and the given fixed text. The
// parser raises the box "11" when an image answer names another slot than the
// one that was requested. It calls from the link thread with the link lock
// held, so an implementation that waits for the user must not need that lock
// on the thread that shows the box.
class MessageBoxSink {
public:
    virtual ~MessageBoxSink() = default;
    virtual void ShowMessageBox(std::string_view text) = 0;
};

}  // namespace t6
