// SPDX-License-Identifier: GPL-3.0-or-later
// The link to the unit as the connection procedure sees it: something that
// opens one candidate (a serial port path or a USB bridge path), runs its
// worker thread, and closes again. The serial link (link/serial_port.h) and
// the USB link (link/usb_port.h) implement it.
//
// A link's worker thread runs the link cycle (protocol/link_cycle.h): it
// takes frames from the send queue and the change detector, feeds the
// answers to the receive parser, calls UiServices::SetProgress after counted
// frames, and reports a link failure by posting WM_LINK_FAILED (wParam: the
// link number, lParam: 1 when the frame in flight was the device-information
// request, else 0) to LinkHost::messages.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "protocol/frame.h"
#include "protocol/messages.h"

namespace t6 {

class UiServices;

// What a link may reach besides the protocol's own objects (queue, parser,
// frame records, link lock). Both outlive every link.
struct LinkHost {
    MessageSink* messages = nullptr;  // WM_LINK_FAILED goes here
    UiServices* ui = nullptr;         // SetProgress and the link's error boxes
};

enum class OpenStatus {
    Ok,
    Failed,        // no such device, in use, not a serial line, ...
    AccessDenied,  // the user may not open the device node
};

struct OpenResult {
    explicit(false)
        OpenResult(OpenStatus status = OpenStatus::Failed, std::string hintEnglish = {}, std::string hintChinese = {})
        : status(status), hintEnglish(std::move(hintEnglish)), hintChinese(std::move(hintChinese)) {}

    OpenStatus status;
    // When the status is AccessDenied: what the user can do about it, one
    // text per language.
    std::string hintEnglish;
    std::string hintChinese;
    // Why the candidate did not open, naming it ("/dev/ttyUSB0: no such
    // device"), one text per language; empty when the link cannot tell.
    std::string reasonEnglish;
    std::string reasonChinese;

    bool ok() const { return status == OpenStatus::Ok; }
};

class Transport {
public:
    virtual ~Transport() = default;

    // Link::Serial or Link::Usb.
    virtual Link Kind() const = 0;
    // Opens and configures the candidate; the worker does not run yet.
    // Serial: InitPort; USB: OpenDevice.
    virtual OpenResult Open(const std::string& target) = 0;
    // Starts the worker thread, which sends the first frame at once.
    virtual bool StartMonitoring() = 0;
    // Stops the worker thread (after any pause it is in) and closes the
    // device. Safe to call twice and on a link that never opened.
    // Serial: ClosePort; USB: CloseDevice.
    virtual void Close() = 0;
};

// A target as the user chooses it: what is opened, a name for people (the
// adapter's description), and for USB devices the place on the bus.
struct PortChoice {
    std::string target;
    std::string name;
    std::string location;
};

// One family of candidates, tried in list order: `list` finds the targets
// (FindSerialPorts, FindUsbDevices), `make` creates an unopened link for one.
// The connection tries the sources in their order (serial first, then USB);
// after a failed candidate it goes on with the rest of that source, then with
// the following sources.
struct CandidateSource {
    Link link = Link::None;
    std::function<std::vector<std::string>()> list;
    std::function<std::unique_ptr<Transport>(const LinkHost& host)> make;

    // For the watch after a lost link, none of which opens anything:
    // where a target sits on the USB bus ("1-4.2"; empty when it is no USB
    // device or that cannot be told), read while the target is still there;
    std::function<std::string(const std::string& target)> locate;
    // the target to open again once the lost one is back: `target` itself
    // when it is there, else (for a serial adapter that came back under
    // another name) the device now at `location`; empty while neither is.
    std::function<std::string(const std::string& target, const std::string& location)> findAgain;
    // which device stands under the target now, so that one re-created
    // between two looks is told from the one that went (empty: cannot tell).
    std::function<std::string(const std::string& target)> identify;
    // The targets there are now, for the user to choose from.
    std::function<std::vector<PortChoice>()> choices;
};

}  // namespace t6
