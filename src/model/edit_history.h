// SPDX-License-Identifier: GPL-3.0-or-later
// Undo, redo and the A/B memories over the editable state: the image and the
// system record, less the passwords.
//
// A step keeps only the byte runs it changed (before and after), so a
// thousand slider moves cost a few tens of kilobytes, not a thousand images.
// Putting a step back writes the image and the system record only; the sent
// copies stay what the unit was told, so the change detector sends the
// difference like any other edit. The passwords are never part of a step:
// they belong to the unit, and neither undo nor A/B may change them.
#pragma once

#include "model/records.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace t6 {

// The image and the system record side by side: offsets 0..2711 are the
// image's, 2712..2777 the system record's.
struct EditableState {
    ParamImage image;
    SystemRecord system;
};

inline constexpr std::size_t kEditableImageBytes = sizeof(ParamImage);
inline constexpr std::size_t kEditableBytes = sizeof(ParamImage) + sizeof(SystemRecord);

// True for the bytes that undo and A/B never touch: both passwords in the
// system record.
bool IsProtectedEditableByte(std::size_t offset);

struct ByteRun {
    std::uint16_t offset = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

// The runs of bytes that differ between `before` and `after`, passwords
// left out. Runs separated by fewer than four equal bytes are joined, so a
// 16-bit value or a band record is one run.
std::vector<ByteRun> DiffEditable(const EditableState& before, const EditableState& after);

// Writes the runs' `after` (forward) or `before` bytes into `state`.
void ApplyRuns(EditableState& state, const std::vector<ByteRun>& runs, bool forward);

struct EditStep {
    std::string name;  // "Music band 4 gain", in the language of the time it was taken
    int tab = -1;      // the tab the step was taken on
    std::vector<ByteRun> runs;

    std::size_t Bytes() const;
};

class EditHistory {
public:
    static constexpr std::size_t kDefaultCapacity = 1000;

    explicit EditHistory(std::size_t capacity = kDefaultCapacity);

    // Records the step from `before` to `after`; a step that changes nothing
    // is dropped. Any redo steps are forgotten. Returns whether it was kept.
    bool Record(const EditableState& before, const EditableState& after, std::string name, int tab);
    // Records a step that was built elsewhere (an A/B switch); empty runs are dropped.
    bool Record(EditStep step);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The step that Undo or Redo would take, or null.
    const EditStep* NextUndo() const { return m_undo.empty() ? nullptr : &m_undo.back(); }
    const EditStep* NextRedo() const { return m_redo.empty() ? nullptr : &m_redo.back(); }

    // Puts the state back by one step (or forward again) and returns that
    // step, or nothing when there is none.
    std::optional<EditStep> Undo(EditableState& state);
    std::optional<EditStep> Redo(EditableState& state);

    void Clear();
    std::size_t UndoCount() const { return m_undo.size(); }
    // What the kept steps hold, in bytes (runs and names, not the containers).
    std::size_t MemoryBytes() const;

private:
    std::size_t m_capacity;
    std::deque<EditStep> m_undo;
    std::vector<EditStep> m_redo;
};

// Two memories of the editable state. The live one is the model itself; the
// other is kept here. Switching stores the live state into its memory and
// returns the step that puts the other one back.
class AbMemories {
public:
    enum class Slot { A, B };

    // Both memories become `state`, A live (after a read from the unit).
    void Reset(const EditableState& state);
    Slot Live() const { return m_live; }
    bool Started() const { return m_started; }

    // The step from `live` to the other memory; `live` is remembered as the
    // live slot's memory and the other slot becomes live.
    EditStep Switch(const EditableState& live, std::string name, int tab);
    // Copy A -> B (`to` = B) or B -> A. When the copy's target is the live
    // slot, the returned step puts the source into the model; otherwise the
    // source is the live state, it is stored and the step is empty.
    EditStep Copy(Slot to, const EditableState& live, std::string name, int tab);

    // The memory of the slot that is not live.
    const EditableState& Other() const { return m_other; }

private:
    bool m_started = false;
    Slot m_live = Slot::A;
    EditableState m_other{};
};

}  // namespace t6
