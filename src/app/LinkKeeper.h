// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the window and the unit together across link failures:
//  - after the unit's link failed, watches on a timer whether its port is
//    back (looking opens nothing) and then connects to that port alone;
//  - knows which values are the user's own: those set since the unit's last
//    complete read (or since start-up, when no unit was ever read). Edits
//    made off line or lost with a failed link stay the user's until the
//    unit has them; the connection then reads the unit beside the window's
//    state, the window takes the unit's settings with the user's values put
//    in, and the keeper asks once whether to send those (each as the frames
//    the change detector makes) or to take the unit's settings (one
//    undoable step). A question left without an answer leaves the values
//    waiting, with both answers in the connect button's list;
//  - counts the frames that have not reached the unit, for the marker on
//    the window (a cheap comparison on a timer that runs only while
//    connected or while changes wait);
//  - remembers the port the unit last answered on, for the next start.
// The window hands it the connection's UiServices calls that concern this.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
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

    // The answers to the question about the user's changes; Later is a box
    // closed without one (Escape, its close button, a lost link).
    enum class Answer { Send, Take, Later };

    struct Hooks {
        // Asks whether to send the user's `changes` (frames) or take the
        // unit's settings.
        std::function<Answer(int changes)> askSendOrTake;
        // The link went while the question is open: the question closes
        // (answering Later).
        std::function<void()> closeQuestion;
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
    // The unit's settings were read into the window (nothing of the user's waited).
    void UnitRead();

    // The user starts a search or picks a port: that is no attempt of the watch.
    void UserConnects() { m_attempting = false; }
    // Whether the connection's current search is the watch's own attempt.
    bool Attempting() const { return m_attempting; }
    bool WatchingForUnit() const { return m_watch.Watching(); }
    bool Asking() const { return m_asking; }
    // The unit was read beside the user's changes and the user has not yet
    // said whether to send them: the connect button's list offers both.
    bool Undecided() const { return m_readBeside && !m_asking; }
    void SendMyChanges() { Decide(Answer::Send); }
    void TakeUnitSettings() { Decide(Answer::Take); }
    // Whether a unit's settings were ever read: before that the marker has
    // nothing to be in step with.
    bool UnitEverRead() const { return m_unitEverRead; }

    // What each source offers now, for the connect button's list.
    FoundPorts FindPorts() const;

    // The frames the change detector has still to send for the user's
    // changes, as the marker shows them (and the queued writes to the unit).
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
    void Decide(Answer answer);
    // The unit's settings read beside the window, with the user's own put in.
    EditableState WithUsersChanges() const;

    std::vector<CandidateSource> m_sources;
    Connection& m_connection;
    CEditRecorder& m_edits;
    PortMemory m_memory;
    Hooks m_hooks;

    ReconnectWatch m_watch;
    QTimer* m_watchTimer = new QTimer(this);
    QTimer* m_markerTimer = new QTimer(this);
    // The unit's port as it answered: where it sits and which device it was.
    LinkTarget m_unitPort;
    std::string m_unitLocation;
    std::string m_unitIdentity;
    bool m_attempting = false;
    bool m_asking = false;
    // Another read came while the question was open.
    bool m_askAgain = false;
    // What the unit was last told (the sent copies when its link closed, its
    // settings as read), or the start-up state: the user's changes are what
    // the window holds beyond it.
    EditableState m_told;
    // What the unit holds, read beside the window's state, and whether that
    // read waits for the user's decision.
    EditableState m_unitRead;
    bool m_readBeside = false;
    // Counts the reads beside the window and the closed links, so that an
    // answer knows whether it still concerns the unit it was asked about.
    unsigned m_generation = 0;
    // An answer given after its unit went: for the next read.
    std::optional<Answer> m_standing;
    bool m_unitEverRead = false;
    int m_shownWaiting = -1;
    bool m_shownEverRead = false;
};

}  // namespace t6::app
