// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says about its link: the status label, the marker of
// changes that have not reached the unit, and the entries of the connect
// button's port list. Pure functions of what the window knows, in the
// language shown.
#pragma once

#include <QString>

#include <utility>
#include <vector>

#include "protocol/connection.h"

namespace t6::app {

// Where the connection stands, as the window has seen it.
enum class LinkPhase {
    Idle,       // off line, nothing tried yet or the user disconnected
    Searching,  // a search over the candidates (start-up, the connect button)
    Reading,    // the unit answered; its settings are being read
    Online,
    Failed,        // a search ended without the unit
    Lost,          // the unit's link failed; the window watches for its port
    Reconnecting,  // the lost unit's port is back and is being tried
};

// A counted transfer: `step` frames of `steps` out; `reading` for the read
// of the unit after it answered, else a transfer the user asked for (all
// modes read or written).
struct LinkProgress {
    int step = 0;
    int steps = 0;
    bool reading = true;
};

// The status label: the mode ("3:Mode 3", `modeText`) while connected and
// settled, "Reading the unit 5/24" (or "Data transmission 5/42") while
// frames of a counted transfer are still out, what the search does, "Unit
// lost, watching for it", else "Off Line". Never "Off Line" while a link is
// open.
QString LinkStatusText(LinkPhase phase, bool connected, const LinkProgress& progress, const QString& modeText);

// "All changes on the unit", "1 change waiting", "12 changes waiting";
// nothing while nothing waits for a unit that was never read.
QString WaitingText(int waiting, bool unitEverRead = true);

struct ChooserEntry {
    enum class Kind {
        Port,       // a port or bridge found now: connect to it
        NoPort,     // none found (not selectable)
        SearchAll,  // the search over every candidate
        LastPort,   // the port that answered last: connect to it
    };
    Kind kind = Kind::NoPort;
    QString text;
    LinkTarget target;
};

// The targets each source offers now, sources in their order.
using FoundPorts = std::vector<std::pair<Link, std::vector<PortChoice>>>;

// The connect button's list: every port found now ("USB-Serial — /dev/ttyUSB0
// (USB 1-4.2)"), "Search all", and the last port that answered when there
// is one.
std::vector<ChooserEntry> ChooserEntries(const FoundPorts& found, const LinkTarget& last);

}  // namespace t6::app
