// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LinkKeeper.h"

#include <mutex>
#include <utility>

#include "app/LanguageTexts.h"
#include "fields/field_diff.h"
#include "model/model.h"
#include "protocol/change.h"
#include "protocol/link_lock.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace t6::app {

namespace {

EditableState SentCopies() {
    const Model& model = TheModel();
    std::lock_guard lock(LinkLock());
    return {model.sentImage, model.sentSystem};
}

// Frames waiting in the send queue that change the unit (not reads, not the
// device-information request).
int QueuedWrites() {
    std::lock_guard lock(LinkLock());
    int writes = 0;
    for (std::size_t i = 0; const FrameRecord* frame = TheSendQueue().ItemFrame(i); ++i) {
        switch (FrameCommand(*frame)) {
            case kCmdDeviceInfo:
            case kCmdReadNames:
            case kCmdReadSystem:
            case kCmdReadImages: break;
            default: ++writes;
        }
    }
    return writes;
}

// What belongs to the unit and never travels as a change: the current
// mode's number and name, and the passwords.
void TakeUnitOwnedFields(const EditableState& unit) {
    Model& model = TheModel();
    std::lock_guard lock(LinkLock());
    model.image.presetName = unit.image.presetName;
    model.system.presetNumber = unit.system.presetNumber;
    model.system.panelPassword = unit.system.panelPassword;
    model.system.systemPassword = unit.system.systemPassword;
}

}  // namespace

CLinkKeeper::CLinkKeeper(std::vector<CandidateSource> sources, Connection& connection, CEditRecorder& edits,
                         PortMemory memory, Hooks hooks, QObject* parent)
    : QObject(parent),
      m_sources(std::move(sources)),
      m_connection(connection),
      m_edits(edits),
      m_memory(std::move(memory)),
      m_hooks(std::move(hooks)),
      m_told(CaptureEditable()) {
    m_watchTimer->setInterval(int(ReconnectWatch::kPeriod.count()));
    connect(m_watchTimer, &QTimer::timeout, this, &CLinkKeeper::WatchTick);
    m_markerTimer->setInterval(kMarkerPeriodMs);
    connect(m_markerTimer, &QTimer::timeout, this, &CLinkKeeper::RefreshMarker);
    // A step the user took off line may be the first change waiting.
    connect(&m_edits, &CEditRecorder::changed, this, &CLinkKeeper::RefreshMarker);
}

const CandidateSource* CLinkKeeper::SourceOf(Link link) const {
    for (const CandidateSource& source : m_sources) {
        if (source.link == link) return &source;
    }
    return nullptr;
}

// --- the connection's calls ---------------------------------------------------------

void CLinkKeeper::UnitFound(Link link, const std::string& target) {
    m_attempting = false;
    m_watch.Stop();
    m_watchTimer->stop();
    m_unitPort = {link, target};
    m_memory.Save(m_unitPort);
    // Read now, while the port is there: after an unplug the bus forgets it.
    const CandidateSource* source = SourceOf(link);
    m_unitLocation = source && source->locate ? source->locate(target) : std::string();
    m_unitIdentity = source && source->identify ? source->identify(target) : std::string();
    RefreshMarker();
}

bool CLinkKeeper::UnitLinkClosed(bool lost) {
    // While the unit is read beside the window's state, the sent copies are
    // half the unit's: what the unit was told before stays the reference.
    // (An interrupted read that kept nothing beside puts into the window only
    // what it also put into the sent copies, or what is never sent.)
    if (!TheProtocolState().keepWindowState) m_told = SentCopies();
    m_readBeside = false;
    ++m_generation;
    if (m_asking && m_hooks.closeQuestion) m_hooks.closeQuestion();
    m_attempting = false;
    RefreshMarker();
    const CandidateSource* source = SourceOf(m_unitPort.link);
    if (!lost || m_unitPort.Empty() || !source || !source->findAgain) {
        m_watch.Stop();
        m_watchTimer->stop();
        return false;
    }
    m_watch.Start(m_unitPort, m_unitLocation, m_unitIdentity, ReconnectWatch::Clock::now());
    m_watchTimer->start();
    m_hooks.setPhase(LinkPhase::Lost);
    return true;
}

bool CLinkKeeper::SearchFailed() {
    if (!m_attempting) return false;
    m_attempting = false;
    m_watch.AttemptFailed(ReconnectWatch::Clock::now());
    m_hooks.setPhase(LinkPhase::Lost);
    return true;
}

// The comparisons hold the link lock: which output set counts is read from
// the image, which the parser writes on the link thread.
bool CLinkKeeper::HoldsUntoldChanges() const {
    std::lock_guard lock(LinkLock());
    return ChangeFramesBetween(CaptureEditable(), m_told) > 0;
}

void CLinkKeeper::UnitReadBesideWindowState() {
    // An edit in progress ends as the user's own step first.
    m_edits.Checkpoint();
    m_unitRead = SentCopies();
    m_readBeside = true;
    m_unitEverRead = true;
    ++m_generation;
    // The mode's number and name are the unit's at once, whatever follows:
    // the status line names the unit's mode while the question is open.
    TakeUnitOwnedFields(m_unitRead);
    m_edits.Absorb();
    if (const std::optional<Answer> standing = std::exchange(m_standing, std::nullopt)) {
        Decide(*standing);
        return;
    }
    // Asked from the event loop, not from inside the connection's handling
    // of the unit's answer.
    QTimer::singleShot(0, this, &CLinkKeeper::Ask);
}

void CLinkKeeper::UnitRead() {
    m_unitEverRead = true;
    RefreshMarker();
}

// --- the watch -------------------------------------------------------------------------

void CLinkKeeper::WatchTick() {
    if (!m_watch.Watching()) {
        m_watchTimer->stop();
        return;
    }
    // An open question does not stop the watch: it closed with the link.
    if (m_connection.Connected() || m_connection.Searching()) return;
    const CandidateSource* source = SourceOf(m_watch.Lost().link);
    if (!source || !source->findAgain) return;
    const std::string found = source->findAgain(m_watch.Lost().target, m_watch.Location());
    const std::string identity = !found.empty() && source->identify ? source->identify(found) : std::string();
    const std::string open = m_watch.Tick(found, identity, ReconnectWatch::Clock::now());
    if (open.empty()) return;
    m_attempting = true;
    m_hooks.setPhase(LinkPhase::Reconnecting);
    m_connection.ConnectTo({m_watch.Lost().link, open});
}

// --- the question ------------------------------------------------------------------------

EditableState CLinkKeeper::WithUsersChanges() const { return CarryChanges(m_told, CaptureEditable(), m_unitRead); }

void CLinkKeeper::Ask() {
    if (!m_readBeside) return;
    if (m_asking) {
        m_askAgain = true;
        return;
    }
    m_edits.Checkpoint();
    const int changes = [this] {
        std::lock_guard lock(LinkLock());
        return ChangeFramesBetween(WithUsersChanges(), m_unitRead);
    }();
    if (changes == 0) {
        Decide(Answer::Take);
        return;
    }
    m_asking = true;
    const unsigned asked = m_generation;
    const Answer answer = m_hooks.askSendOrTake(changes);
    m_asking = false;
    if (asked == m_generation) {
        Decide(answer);
    } else if (m_readBeside) {
        // The unit went and came back while the box was open: the answer
        // is for the unit that is there.
        if (answer != Answer::Later) Decide(answer);
    } else if (answer != Answer::Later) {
        // Given after the unit went: it holds for the next read.
        m_standing = answer;
    }
    if (std::exchange(m_askAgain, false)) QTimer::singleShot(0, this, &CLinkKeeper::Ask);
    RefreshMarker();
}

void CLinkKeeper::Decide(Answer answer) {
    if (!m_readBeside) return;
    m_edits.Checkpoint();
    const bool changes = [this] {
        std::lock_guard lock(LinkLock());
        return ChangeFramesBetween(WithUsersChanges(), m_unitRead) > 0;
    }();
    // Take: the unit's settings. Send and Later: the unit's settings with
    // the user's own in them, what the window shows from now on and all the
    // change detector sends.
    RestoreEditable(answer == Answer::Take ? m_unitRead : WithUsersChanges());
    TakeUnitOwnedFields(m_unitRead);
    if (answer == Answer::Take && changes) {
        m_edits.Checkpoint(Pick(text::kTakeUnitSettings).toStdString());
    } else {
        m_edits.Absorb();
    }
    m_told = m_unitRead;
    if (answer != Answer::Later) {
        m_readBeside = false;
        m_connection.EndKeepingWindowState();
    }
    m_hooks.showState();
    if (answer == Answer::Send) m_hooks.sendState();
    RefreshMarker();
}

// --- the port list and the marker ------------------------------------------------------

FoundPorts CLinkKeeper::FindPorts() const {
    FoundPorts found;
    for (const CandidateSource& source : m_sources) {
        if (source.choices) found.emplace_back(source.link, source.choices());
    }
    return found;
}

int CLinkKeeper::Waiting() const {
    std::lock_guard lock(LinkLock());
    if (m_readBeside) return ChangeFramesBetween(WithUsersChanges(), m_unitRead);
    const EditableState now = CaptureEditable();
    if (!m_connection.Connected() || TheProtocolState().keepWindowState) return ChangeFramesBetween(now, m_told);
    return ChangeFramesBetween(now, SentCopies()) + QueuedWrites();
}

void CLinkKeeper::RefreshMarker() {
    const int waiting = Waiting();
    if (m_connection.Connected() || waiting > 0) {
        if (!m_markerTimer->isActive()) m_markerTimer->start();
    } else {
        m_markerTimer->stop();
    }
    if (waiting == m_shownWaiting && m_unitEverRead == m_shownEverRead) return;
    m_shownWaiting = waiting;
    m_shownEverRead = m_unitEverRead;
    Q_EMIT waitingChanged(waiting);
}

}  // namespace t6::app
