// SPDX-License-Identifier: GPL-3.0-or-later
// The window's undo history and A/B memories.
//
// Pages write the image and the system record directly; nothing tells the
// window that a value changed. The recorder therefore takes steps at the
// user's own boundaries: when the last mouse button comes up, after a key,
// when the focus moves (a typed value commits on Enter or when its edit is
// left), when the window is activated again after a dialog. What differs
// from the state at the previous boundary is one step. A drag of any length
// is one step because no boundary falls inside it.
//
// A step put back (undo, redo, A/B) writes the model under the link lock, so
// the change detector sees whole values, and leaves the sent copies alone:
// the difference reaches the unit as any edit does.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "model/edit_history.h"

namespace t6::app {

// The editable state of the global model, and putting one back (passwords
// and the sent copies untouched).
EditableState CaptureEditable();
void RestoreEditable(const EditableState& state);
// Whether `state` differs from `told` (what the unit was told) where the
// change detector never looks: in an output set other than the one in use,
// or in the mode's number or name. Such a state put back must reach the unit
// whole, or the unit keeps what it had there.
bool DiffersBeyondChanges(const EditableState& state, const EditableState& told);

class CEditRecorder : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The tab a step is taken on.
        std::function<int()> currentTab;
        // A name for a step from what it changed ("Music band 4 gain"), in
        // the language shown when it is asked; steps without a name of
        // their own are named so.
        std::function<std::string(const EditStep&)> nameOf;
        // The model was put back to another state: re-bind the curves, go to
        // `step.tab` and show the page anew.
        std::function<void(const EditStep&)> restored;
        // How many parameters differ between two states (the A/B display).
        std::function<int(const EditableState&, const EditableState&)> countDifferences;
    };

    // Watches the input of `window` and its children.
    CEditRecorder(QWidget* window, Hooks hooks);
    ~CEditRecorder() override;

    // Records what changed since the last boundary as one step, named
    // `name` or after what it changed.
    void Checkpoint(const std::string& name = {});
    // The unit's state is the truth now (the sync at connect, a recall):
    // the history starts anew from the model as it stands, and so do the
    // A/B memories.
    void StartNewHistory();
    // Takes the model as it stands as the next step's start without
    // recording a step (a system record the unit sent).
    void Absorb();

    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    // The names of the steps Undo and Redo would take; empty when none.
    std::string UndoName() const;
    std::string RedoName() const;
    const EditHistory& History() const { return m_history; }

    // A/B: the live memory is kept, the other one is put back as one step.
    void SwitchAb(const std::string& name);
    // Copy A -> B (`to` B) or B -> A, as one step when the live one changes.
    void CopyAb(AbMemories::Slot to, const std::string& name);
    AbMemories::Slot LiveAb() const { return m_ab.Live(); }
    // Parameters that differ between the live state and the other memory.
    int AbDifferences() const;

    // Whether a mouse button is held inside the window (no step may end).
    bool Dragging() const { return m_dragging; }

Q_SIGNALS:
    // The history, the A/B memories or the live side changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScheduleCheckpoint();
    std::string NameOf(const EditStep* step) const;
    void PutBack(const EditStep& step, bool forward);
    // The model becomes `state`, which `step` led to.
    void Show(const EditableState& state, const EditStep& step);

    QPointer<QWidget> m_window;
    Hooks m_hooks;
    EditHistory m_history;
    AbMemories m_ab;
    EditableState m_baseline;
    QTimer* m_boundary = new QTimer(this);
    bool m_dragging = false;
};

}  // namespace t6::app
