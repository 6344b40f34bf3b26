// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/edit_history.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace t6 {
namespace {

// Runs closer together than this are one run: the bytes between cost less
// than a second run's bookkeeping, and a record stays whole.
constexpr std::size_t kJoinGap = 4;

// Offsets run through the image first and the system record after it, so a system field sits at
// its offsetof plus kEditableImageBytes.
constexpr std::size_t kPanelPasswordOffset = kEditableImageBytes + offsetof(SystemRecord, panelPassword);
constexpr std::size_t kSystemPasswordEnd =
    kEditableImageBytes + offsetof(SystemRecord, systemPassword) + kSystemPasswordLength;
static_assert(offsetof(SystemRecord, systemPassword) == offsetof(SystemRecord, panelPassword) + kPanelPasswordLength,
              "the two passwords are one protected block");

// Offset kEditableImageBytes is byte 0 of the system record. The pointer is good only up to the
// end of the record it points into, and the offset isn't checked here.
const std::uint8_t* BytesOf(const EditableState& s, std::size_t offset) {
    return offset < kEditableImageBytes
               ? reinterpret_cast<const std::uint8_t*>(&s.image) + offset
               : reinterpret_cast<const std::uint8_t*>(&s.system) + (offset - kEditableImageBytes);
}

std::uint8_t* BytesOf(EditableState& s, std::size_t offset) {
    return const_cast<std::uint8_t*>(BytesOf(static_cast<const EditableState&>(s), offset));
}

// Protected bytes count as equal, which is how the passwords stay out of the runs DiffEditable
// builds.
bool Differs(const EditableState& a, const EditableState& b, std::size_t offset) {
    return !IsProtectedEditableByte(offset) && *BytesOf(a, offset) != *BytesOf(b, offset);
}

}  // namespace

bool IsProtectedEditableByte(std::size_t offset) {
    return offset >= kPanelPasswordOffset && offset < kSystemPasswordEnd;
}

// With bytes 10 and 14 differing, one run covers 10..14. With 10 and 15 differing, the four equal
// bytes between them reach kJoinGap and two runs result.
std::vector<ByteRun> DiffEditable(const EditableState& before, const EditableState& after) {
    std::vector<ByteRun> runs;
    std::size_t i = 0;
    while (i < kEditableBytes) {
        if (!Differs(before, after, i)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        std::size_t end = i + 1;  // one past the last differing byte of the run
        // The limit moves along with end, so a run grows while the next difference is near enough,
        // and it ends on a differing byte.
        for (std::size_t j = end; j < kEditableBytes && j < end + kJoinGap; ++j) {
            // A run never crosses into the other record or over a password.
            if (j == kEditableImageBytes || IsProtectedEditableByte(j)) break;
            if (Differs(before, after, j)) end = j + 1;
        }
        ByteRun run;
        // The cast loses nothing while kEditableBytes is at most 65536.
        run.offset = std::uint16_t(start);
        // Both records are contiguous, so a run inside one of them is one copy.
        run.before.assign(BytesOf(before, start), BytesOf(before, start) + (end - start));
        run.after.assign(BytesOf(after, start), BytesOf(after, start) + (end - start));
        runs.push_back(std::move(run));
        // Scanning resumes at end, not at j, so a difference at the start of the system record
        // opens a run of its own.
        i = end;
    }
    return runs;
}

// Runs hold absolute bytes, so they overwrite whatever the state has there, including the equal
// bytes inside a joined run.
void ApplyRuns(EditableState& state, const std::vector<ByteRun>& runs, bool forward) {
    for (const ByteRun& run : runs) {
        const auto& bytes = forward ? run.after : run.before;
        // A run reaching past the end is skipped whole; the others still apply.
        if (run.offset + bytes.size() > kEditableBytes) continue;
        std::memcpy(BytesOf(state, run.offset), bytes.data(), bytes.size());
    }
}

std::size_t EditStep::Bytes() const {
    std::size_t n = name.size();
    for (const ByteRun& run : runs) n += sizeof(ByteRun) + run.before.size() + run.after.size();
    return n;
}

// A capacity of 0 would drop each step as soon as it was recorded, so it becomes 1.
EditHistory::EditHistory(std::size_t capacity) : m_capacity(capacity == 0 ? 1 : capacity) {}

bool EditHistory::Record(const EditableState& before, const EditableState& after, std::string name, int tab) {
    return Record(EditStep{std::move(name), tab, DiffEditable(before, after)});
}

bool EditHistory::Record(EditStep step) {
    // Tested before the redo list is cleared, so an edit without effect leaves redo available.
    if (step.runs.empty()) return false;
    m_redo.clear();
    m_undo.push_back(std::move(step));
    while (m_undo.size() > m_capacity) m_undo.pop_front();
    return true;
}

std::optional<EditStep> EditHistory::Undo(EditableState& state) {
    if (m_undo.empty()) return std::nullopt;
    EditStep step = std::move(m_undo.back());
    m_undo.pop_back();
    ApplyRuns(state, step.runs, false);
    m_redo.push_back(step);
    return step;
}

std::optional<EditStep> EditHistory::Redo(EditableState& state) {
    if (m_redo.empty()) return std::nullopt;
    EditStep step = std::move(m_redo.back());
    m_redo.pop_back();
    ApplyRuns(state, step.runs, true);
    // No trimming is needed: steps only move between the two lists, and Record empties redo before
    // adding.
    m_undo.push_back(step);
    return step;
}

void EditHistory::Clear() {
    m_undo.clear();
    m_redo.clear();
}

std::size_t EditHistory::MemoryBytes() const {
    std::size_t n = 0;
    for (const EditStep& s : m_undo) n += sizeof(EditStep) + s.Bytes();
    for (const EditStep& s : m_redo) n += sizeof(EditStep) + s.Bytes();
    return n;
}

void AbMemories::Reset(const EditableState& state) {
    m_started = true;
    m_live = Slot::A;
    m_other = state;
}

// The live state isn't changed here; the caller has to apply the step forward. The diff must be
// taken before m_other is overwritten, or it would come out empty. A first call without Reset
// gives an empty step but still flips the slot.
EditStep AbMemories::Switch(const EditableState& live, std::string name, int tab) {
    if (!m_started) Reset(live);
    EditStep step{std::move(name), tab, DiffEditable(live, m_other)};
    m_other = live;
    m_live = m_live == Slot::A ? Slot::B : Slot::A;
    return step;
}

EditStep AbMemories::Copy(Slot to, const EditableState& live, std::string name, int tab) {
    if (!m_started) Reset(live);
    // Neither m_other nor the live slot changes in this case.
    if (to == m_live) return EditStep{std::move(name), tab, DiffEditable(live, m_other)};
    m_other = live;
    return EditStep{std::move(name), tab, {}};
}

}  // namespace t6
