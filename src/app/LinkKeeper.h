// Keeps the window and the unit together across link failures:
//  - after the unit's link failed, watches on a timer whether its port is
//    back (looking opens nothing) and then connects to that port alone;
//  - remembers what the unit was last told, so that edits made off line or
//    lost with a failed link are still known as untold when a link comes up;
//    the connection then reads the unit beside the window's state, and the
//    keeper asks once whether to send those changes or take the unit's
//    settings (one undoable step);
//  - counts the changes that have not reached the unit, for the marker on
//    the window (a cheap comparison on a timer that runs only while
//    connected or while changes wait);
//  - remembers the port the unit last answered on, for the next start.
// The window hands it the connection's UiServices calls that concern this.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/EditRecorder.h"
#include "app/LinkStatus.h"
#include "app/PortMemory.h"
#include "app/ReconnectWatch.h"
#include "protocol/connection.h"

namespace t6::app {

class CLinkKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr int kMarkerPeriodMs = 500;

    struct Hooks {
        // Asks whether to send the user's `changes` (true) or take the unit's
        // settings (false).
        std::function<bool(int changes)> askSendOrTake;
        // The window's state was replaced or renamed: curves, page, status.
        std::function<void()> showState;
        // The window's state goes to the unit as the window sends a state it
        // put back (frame by frame, or in bulk when many values differ).
        std::function<void()> sendState;
        std::function<void(LinkPhase)> setPhase;
    };

    // `sources`: the connection's candidate families (their looks for a lost
    // port and their port lists). The state the model holds now counts as
    // told: the program's start-up values are no edits.
    CLinkKeeper(std::vector<CandidateSource> sources, Connection& connection, CEditRecorder& edits, PortMemory memory,
                Hooks hooks, QObject* parent);

    // --- the connection's calls, through the window (UiServices) -------------
    void UnitFound(Link link, const std::string& target);
    bool UnitLinkClosed(bool lost);
    bool SearchFailed();
    bool HoldsUntoldChanges() const;
    void UnitReadBesideWindowState();

    // The user starts a search or picks a port: that is no attempt of the watch.
    void UserConnects() { m_attempting = false; }
    // Whether the connection's current search is the watch's own attempt.
    bool Attempting() const { return m_attempting; }
    bool WatchingForUnit() const { return m_watch.Watching(); }
    const ReconnectWatch& Watch() const { return m_watch; }
    bool Asking() const { return m_asking; }

    // What each source offers now, for the connect button's list.
    FoundPorts FindPorts() const;
    const PortMemory& Memory() const { return m_memory; }

    // Changes that have not reached the unit, as the marker shows them.
    int Waiting() const;
    // Counts again now and keeps the marker's timer running while needed.
    void RefreshMarker();
    int ShownWaiting() const { return m_shownWaiting; }

Q_SIGNALS:
    void waitingChanged(int waiting);

private:
    const CandidateSource* SourceOf(Link link) const;
    void WatchTick();
    void Ask();
    void TakeUnitState(bool asStep);
    void SendWindowState();

    std::vector<CandidateSource> m_sources;
    Connection& m_connection;
    CEditRecorder& m_edits;
    PortMemory m_memory;
    Hooks m_hooks;

    ReconnectWatch m_watch;
    QTimer m_watchTimer;
    QTimer m_markerTimer;
    // The unit's port as it answered: where it sits and which device it was.
    LinkTarget m_unitPort;
    std::string m_unitLocation;
    std::string m_unitIdentity;
    bool m_attempting = false;
    bool m_asking = false;
    // What the unit was last told, while off line.
    EditableState m_told;
    // What the unit holds, read beside the window's state.
    EditableState m_unitRead;
    int m_shownWaiting = -1;
};

}  // namespace t6::app
