// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual unit: a T6 unit that lives on a pseudo-terminal, so that the
// program, the command-line tool and the tests can talk to "hardware" that
// is not there.
//
// Layers, each usable on its own:
//   FrameAssembler  finds command frames in the byte stream   (frame_codec.h)
//   UnitCore        one frame in, state changed, answer out    (unit_core.h)
//   UnitSession     bytes in, answers out, faults              (unit_session.h)
//   VirtualUnit     the session over a pty on its own thread   (this file)
//
// How the unit behaves where the program does not tell:
// - Device information (127): answer index = 1 when the unit keeps one system
//   record per mode (unitSlotRecords), else 0; one payload byte, the store
//   permission. The request's index is ignored.
// - Every setting command is acknowledged with a length-3 frame: same
//   command, status 0. Status 1 refuses (old password wrong; storing while
//   the store permission is clear), status 2 answers an index or a payload
//   size the command does not have, status 3 a command the unit does not
//   know. A frame with a wrong checksum gets no answer at all, so the
//   program sends it again after its silence.
// - Channel settings address the output set of the output mode; while the
//   mode is Auto (0) they address set 1 (Sing), as the program's pages do.
// - Command 4 tells high-pass from low-pass by the record's side byte (0 or
//   1; anything else is status 2); pairs 15 and 16 have one record only. The
//   payload flag bytes of commands 10 and 18 ("gate on", "exciter on") are
//   not stored: the records carry no such byte. The trailing zero bytes of
//   commands 6, 8, 9 and 18 are ignored.
// - Links (135): switching a flag on copies the left record over the right
//   one (output pairs in all three sets, keeping the right channel's own mute
//   and delay), as the program does to its own images. While a flag is set,
//   each setting of the left record is also written to the right one, except
//   the right output channel's mute and delay. Settings addressed to the
//   right record are applied to it alone. spareLink is stored and links
//   nothing.
// - 128/129/130 with index 0 read the current name / system record / image,
//   with 1..21 the stored mode; 129 with 1..21 reads the current system
//   record when the unit keeps no per-mode records. Indices above 21 get
//   status 2.
// - 131 with index 0 writes the current system record, with 1..21 the
//   mode's record (the current one when the unit keeps no per-mode records).
//   Writing the current record keeps the unit's passwords: they change only
//   through 140 and 141, where the old password must match.
// - 132 with index 0 writes the current image, with 1..21 the stored mode.
// - 133 with index n recalls mode n (the current image := mode n,
//   presetNumber := n and, when the unit keeps per-mode records, the current
//   system record := mode n's, passwords kept) and answers the image with
//   index n; index 0 answers the current image unchanged.
// - 134 with index n (1..21) stores the current image as mode n under the
//   payload's name (the current image takes the name too), presetNumber :=
//   n, and the mode's system record := the current one. It is refused
//   (status 1) while the store permission is clear. A 140 whose old password
//   matches grants the store permission, as the program assumes.
// - 12 and 24 answer with the request's index and 12 readings. Moving meters
//   step once per level poll (12); a limiter poll (24) reads the same step.
// - A fault that keeps the unit silent or makes it refuse leaves the command
//   undone; a dropped or spoilt answer is lost after the unit acted on it.
//   A refusal is a length-3 frame with the chosen status. Hang-up: after the
//   N-th readable frame (answered or not) the unit closes its end of the line
//   and stops serving; the slave path goes away with it.
// - On the line: the answer starts when the command's last byte would have
//   arrived at 115200 baud 8N1 (10 bits a byte, about 87 us) plus the reply
//   delay (1 ms), and leaves at the same pace, so the program meets the
//   timing of a real line; a program that purged its input right after
//   writing would lose an answer that came back faster than a real line
//   allows. An unpaced unit (baud 0) is for tests that read the slave
//   themselves. A frame that stays incomplete for 100 ms is
//   dropped. When the program closes the port the unit waits for it to open
//   it again and forgets any partial frame. A write that makes no progress
//   for 2 s (nobody reads) gives the answer up.
// - Factory state: the given image and system record in every mode, modes
//   named "Mode 1".."Mode 16" and "F1".."F5", mode 1 current. A ".dat" state
//   file makes current the mode its own system record names, with that
//   record (so a saved state comes back with its current mode), else the
//   mode its record 1 names (1 when it names none);
//   a ".dia" replaces only the current mode and system record. Saving to a
//   path ending in ".dia" writes the current mode; any other path writes the
//   whole bank, whose own system record is the current one.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/unit_session.h"

namespace t6::sim {

enum class Direction { ToUnit, FromUnit };

struct FrameLogEntry {
    Direction direction = Direction::ToUnit;
    std::chrono::system_clock::time_point time;
    std::vector<std::uint8_t> bytes;
    FaultKind fault = FaultKind::None;  // on answers: the fault that shaped it; on commands: a swallowed answer
};

// "2026-12-31T05:14:01.123456Z -> FF 55 03 00 7F 00 82" (-> to the unit, <- from it),
// followed by the fault's name when there was one.
std::string FormatLogLine(const FrameLogEntry& entry);

inline constexpr unsigned kLineBaud = 115200;
inline constexpr unsigned kBitsPerByte = 10;  // 8N1: start, 8 data, stop

// Time one byte takes on the line.
std::chrono::nanoseconds ByteTime(unsigned baud);

struct VirtualUnitOptions {
    UnitState state;
    FaultPlan faults;
    unsigned baud = kLineBaud;                          // 0: no pacing
    std::chrono::microseconds replyDelay{1000};         // the unit's think time before it answers
    std::filesystem::path linkPath;                     // when set: a symlink to the slave
    std::function<void(const FrameLogEntry&)> onFrame;  // called on the unit's thread
    std::size_t logCapacity = 100000;                   // frames kept in memory, oldest dropped first
};

struct VirtualUnitCounters {
    CoreCounters core;
    SessionCounters session;
    std::uint64_t bytesIn = 0, bytesOut = 0, droppedBytes = 0;
    std::uint64_t lineClosures = 0;  // times the program closed its end
    bool hungUp = false;
};

class VirtualUnit {
public:
    explicit VirtualUnit(VirtualUnitOptions options);
    ~VirtualUnit();
    VirtualUnit(const VirtualUnit&) = delete;
    VirtualUnit& operator=(const VirtualUnit&) = delete;

    // Opens the pseudo-terminal in raw mode and starts serving it on a
    // background thread. Nothing on failure, else an error text.
    std::optional<std::string> Start();
    // Stops serving, closes the line and removes the symlink. Idempotent.
    void Stop();
    // Waits until the unit stopped by itself (hang-up) or Stop was called;
    // false when `timeout` passed first.
    bool WaitStopped(std::chrono::milliseconds timeout);

    // The slave's path ("/dev/pts/N"); empty before Start.
    std::string SlavePath() const { return slavePath_; }
    bool Serving() const { return serving_; }

    // Copies taken under the unit's lock.
    UnitState State() const;
    std::vector<FrameLogEntry> FrameLog() const;
    VirtualUnitCounters Counters() const;
    // Changes the state under the lock (a test preparing the unit).
    void EditState(const std::function<void(UnitState&)>& edit);
    // Waits until at least `frames` command frames were received.
    bool WaitForFrames(std::uint64_t frames, std::chrono::milliseconds timeout) const;

private:
    void Serve();
    void HandleBytes(std::span<const std::uint8_t> bytes);
    // Writes at the line's pace; false when the line closed or stalled.
    bool WritePaced(std::span<const std::uint8_t> bytes);
    bool SleepUntil(std::chrono::steady_clock::time_point when);  // false when stopping
    void Log(FrameLogEntry entry);
    void CloseLine();
    // Until the program has read everything written to it, or `limit` passed.
    void WaitUntilSlaveHasRead(std::chrono::milliseconds limit);

    VirtualUnitOptions options_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    UnitSession session_;
    std::vector<FrameLogEntry> log_;
    std::size_t logStart_ = 0;  // log_ is a ring once full
    VirtualUnitCounters counters_;

    int master_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::string slavePath_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> serving_{false};
};

}  // namespace t6::sim
