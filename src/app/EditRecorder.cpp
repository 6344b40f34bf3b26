// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EditRecorder.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

#include <cstring>
#include <mutex>

#include "model/model.h"
#include "protocol/link_lock.h"

namespace t6::app {

// Turns changes in the global model into undo steps by comparing snapshots. The recorder holds a
// baseline; at a boundary Checkpoint captures the model again, stores the difference in the
// history and makes the new snapshot the baseline. An application-wide event filter finds the
// boundaries and starts a zero-length timer, so the comparison runs after the widget has handled
// its event. Undo, redo and A/B first take such a checkpoint, then write a state into the model
// and reset the baseline, so that what they put back isn't recorded as a fresh edit.
EditableState CaptureEditable() {
    const Model& model = TheModel();
    std::lock_guard lock(LinkLock());
    return EditableState{model.image, model.system};
}

void RestoreEditable(const EditableState& state) {
    Model& model = TheModel();
    // Whole values at once: the link thread compares these records.
    std::lock_guard lock(LinkLock());
    // Read under the same lock as the writes, before model.system is overwritten; afterwards the
    // current passwords would be gone.
    const SystemRecord kept = model.system;
    model.image = state.image;
    model.system = state.system;
    model.system.panelPassword = kept.panelPassword;
    model.system.systemPassword = kept.systemPassword;
}

bool DiffersBeyondChanges(const EditableState& state, const EditableState& told) {
    // Turned into an array index: a result of 1 skips outputSets[0] and compares the others.
    const int used = EffectiveOutputSet() - 1;
    for (std::size_t set = 0; set < state.image.outputSets.size(); ++set) {
        if (int(set) != used &&
            std::memcmp(&state.image.outputSets[set], &told.image.outputSets[set], sizeof(OutputSet)) != 0)
            return true;
    }
    return state.system.presetNumber != told.system.presetNumber || state.image.presetName != told.image.presetName;
}

CEditRecorder::CEditRecorder(QWidget* window, Hooks hooks)
    : QObject(window), m_window(window), m_hooks(std::move(hooks)), m_baseline(CaptureEditable()) {
    m_boundary->setSingleShot(true);
    // Zero fires on the next pass of the event loop; several starts before that still give one
    // checkpoint.
    m_boundary->setInterval(0);
    connect(m_boundary, &QTimer::timeout, this, [this] { Checkpoint(); });
    qApp->installEventFilter(this);
}

CEditRecorder::~CEditRecorder() { qApp->removeEventFilter(this); }

void CEditRecorder::Checkpoint(const std::string& name) {
    // A checkpoint taken directly replaces the one pending on the timer.
    m_boundary->stop();
    const EditableState now = CaptureEditable();
    EditStep step{name, m_hooks.currentTab ? m_hooks.currentTab() : -1, DiffEditable(m_baseline, now)};
    m_baseline = now;
    if (step.runs.empty()) return;
    m_history.Record(std::move(step));
    Q_EMIT changed();
}

void CEditRecorder::StartNewHistory() {
    m_boundary->stop();
    m_baseline = CaptureEditable();
    m_history.Clear();
    m_ab.Reset(m_baseline);
    Q_EMIT changed();
}

void CEditRecorder::Absorb() {
    m_boundary->stop();
    m_baseline = CaptureEditable();
    Q_EMIT changed();
}

void CEditRecorder::PutBack(const EditStep& step, bool forward) {
    EditableState state = CaptureEditable();
    ApplyRuns(state, step.runs, forward);
    Show(state, step);
}

// The baseline is captured from the model, not copied from `state`, because RestoreEditable keeps
// the model's own passwords. It is set before the hook runs, so anything the hook writes to the
// model counts as a later change.
void CEditRecorder::Show(const EditableState& state, const EditStep& step) {
    RestoreEditable(state);
    m_baseline = CaptureEditable();
    if (m_hooks.restored) m_hooks.restored(step);
    Q_EMIT changed();
}

// Refused during a drag, which would otherwise be split. The checkpoint comes first so that an
// edit not yet recorded becomes the newest step and is the one undone.
bool CEditRecorder::Undo() {
    if (m_dragging) return false;
    Checkpoint();
    EditableState state = CaptureEditable();
    const auto step = m_history.Undo(state);
    if (!step) return false;
    Show(state, *step);
    return true;
}

bool CEditRecorder::Redo() {
    if (m_dragging) return false;
    Checkpoint();
    EditableState state = CaptureEditable();
    const auto step = m_history.Redo(state);
    if (!step) return false;
    Show(state, *step);
    return true;
}

std::string CEditRecorder::NameOf(const EditStep* step) const {
    if (!step) return {};
    if (!step->name.empty() || !m_hooks.nameOf) return step->name;
    return m_hooks.nameOf(*step);
}

std::string CEditRecorder::UndoName() const { return NameOf(m_history.NextUndo()); }
std::string CEditRecorder::RedoName() const { return NameOf(m_history.NextRedo()); }

void CEditRecorder::SwitchAb(const std::string& name) {
    if (m_dragging) return;
    Checkpoint();
    const int tab = m_hooks.currentTab ? m_hooks.currentTab() : -1;
    EditStep step = m_ab.Switch(CaptureEditable(), name, tab);
    // Even with equal memories the signal goes out, since the switch itself may change what the
    // A/B display shows.
    if (step.runs.empty()) {
        Q_EMIT changed();
        return;
    }
    // Put back before recording, because the move hands the step's contents to the history.
    // PutBack signals before the history holds the step, hence the second signal below.
    PutBack(step, true);
    m_history.Record(std::move(step));
    Q_EMIT changed();
}

void CEditRecorder::CopyAb(AbMemories::Slot to, const std::string& name) {
    if (m_dragging) return;
    Checkpoint();
    const int tab = m_hooks.currentTab ? m_hooks.currentTab() : -1;
    EditStep step = m_ab.Copy(to, CaptureEditable(), name, tab);
    if (!step.runs.empty()) {
        PutBack(step, true);
        m_history.Record(std::move(step));
    }
    Q_EMIT changed();
}

int CEditRecorder::AbDifferences() const {
    if (!m_ab.Started()) return 0;
    const EditableState live = CaptureEditable();
    if (m_hooks.countDifferences) return m_hooks.countDifferences(live, m_ab.Other());
    // Without the hook this counts differing runs, not parameters.
    return int(DiffEditable(live, m_ab.Other()).size());
}

void CEditRecorder::ScheduleCheckpoint() {
    if (!m_dragging) m_boundary->start();
}

// Only observes: it returns false on every path, so each event still reaches its widget.
bool CEditRecorder::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_window) return false;
    // A press that opens a popup (the edit menu, a list) has its release
    // delivered to the popup: the drag ends there all the same, before the
    // popup acts on the release (an entry chosen with it is undo itself).
    if (widget->window() != m_window) {
        if (m_dragging && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
            m_dragging = false;
            ScheduleCheckpoint();
        }
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // What changed before the press belongs to the step before it.
            if (!m_dragging) Checkpoint();
            m_dragging = true;
            break;
        case QEvent::MouseButtonRelease:
            // The release's buttons are those still held after it.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
                m_dragging = false;
                ScheduleCheckpoint();
            }
            break;
        case QEvent::WindowDeactivate:
        case QEvent::FocusOut:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::WindowActivate:
            // A grab taken by a popup or a dialog ends the drag too: no
            // release reaches the window then.
            if (QApplication::mouseButtons() == Qt::NoButton) m_dragging = false;
            // Does nothing while a button is still held, so a wheel turn or key press in mid-drag
            // doesn't split the step.
            ScheduleCheckpoint();
            break;
        default: break;
    }
    return false;
}

}  // namespace t6::app
