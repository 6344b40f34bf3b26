#include "app/LinkKeeper.h"

#include <mutex>

#include "app/LanguageTexts.h"
#include "app/StepNames.h"
#include "model/model.h"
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
            case kCmdReadImages:
                break;
            default:
                ++writes;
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
    m_watchTimer.setInterval(int(ReconnectWatch::kPeriod.count()));
    connect(&m_watchTimer, &QTimer::timeout, this, &CLinkKeeper::WatchTick);
    m_markerTimer.setInterval(kMarkerPeriodMs);
    connect(&m_markerTimer, &QTimer::timeout, this, &CLinkKeeper::RefreshMarker);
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
    m_watchTimer.stop();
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
    if (!TheProtocolState().keepWindowState) m_told = SentCopies();
    m_attempting = false;
    RefreshMarker();
    const CandidateSource* source = SourceOf(m_unitPort.link);
    if (!lost || m_unitPort.Empty() || !source || !source->findAgain) {
        m_watch.Stop();
        m_watchTimer.stop();
        return false;
    }
    m_watch.Start(m_unitPort, m_unitLocation, m_unitIdentity, ReconnectWatch::Clock::now());
    m_watchTimer.start();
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
    m_unitRead = SentCopies();
    // Asked from the event loop, not from inside the connection's handling
    // of the unit's answer.
    QTimer::singleShot(0, this, &CLinkKeeper::Ask);
}

// --- the watch -------------------------------------------------------------------------

void CLinkKeeper::WatchTick() {
    if (!m_watch.Watching()) {
        m_watchTimer.stop();
        return;
    }
    if (m_connection.Connected() || m_connection.Searching() || m_asking) return;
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

void CLinkKeeper::Ask() {
    if (m_asking) return;
    m_asking = true;
    // An edit in progress ends as its own step before the question.
    m_edits.Checkpoint();
    const int changes = [this] {
        std::lock_guard lock(LinkLock());
        return ChangeFramesBetween(CaptureEditable(), m_unitRead);
    }();
    const bool send = changes > 0 && m_hooks.askSendOrTake(changes);
    m_asking = false;
    if (send) {
        SendWindowState();
    } else {
        TakeUnitState(changes > 0);
    }
    RefreshMarker();
}

void CLinkKeeper::TakeUnitState(bool asStep) {
    RestoreEditable(m_unitRead);
    TakeUnitOwnedFields(m_unitRead);
    if (asStep) {
        m_edits.Checkpoint(Pick(text::kTakeUnitSettings).toStdString());
    } else {
        m_edits.Absorb();
    }
    m_told = m_unitRead;
    m_connection.EndKeepingWindowState();
    m_hooks.showState();
}

void CLinkKeeper::SendWindowState() {
    TakeUnitOwnedFields(m_unitRead);
    m_edits.Absorb();
    // Should the link have gone meanwhile, what differs from the unit's
    // settings is what waits.
    m_told = m_unitRead;
    m_connection.EndKeepingWindowState();
    m_hooks.showState();
    m_hooks.sendState();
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
    const EditableState now = CaptureEditable();
    if (!m_connection.Connected() || TheProtocolState().keepWindowState) return ChangeFramesBetween(now, m_told);
    return ChangeFramesBetween(now, SentCopies()) + QueuedWrites();
}

void CLinkKeeper::RefreshMarker() {
    const int waiting = Waiting();
    if (m_connection.Connected() || waiting > 0) {
        if (!m_markerTimer.isActive()) m_markerTimer.start();
    } else {
        m_markerTimer.stop();
    }
    if (waiting == m_shownWaiting) return;
    m_shownWaiting = waiting;
    Q_EMIT waitingChanged(waiting);
}

}  // namespace t6::app
