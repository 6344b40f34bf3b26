// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the protocol, without any window: finds the unit
// on the candidate links, opens the one that answers, reads the unit's names,
// system record and current image, runs the device commands, and reacts to
// the messages the links and the receive parser post. The program and t6ctl
// both drive the unit through one Connection.
//
// Threads. Every operation runs on the owner thread (the program's UI
// thread, t6ctl's main thread). Link threads and the parser reach the
// connection only through Post (MessageSink), which queues the message and
// calls the wake-up callback; the owner then drains the queue, from its event
// loop (ProcessPending) or by waiting (WaitAndProcess). The link lock is held
// only around queueing frames and touching the bank, never while a link is
// closed (closing waits for the link thread, which may want the lock).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/preset_file.h"
#include "protocol/frame.h"
#include "protocol/messages.h"
#include "protocol/transport.h"
#include "protocol/ui_services.h"

namespace t6 {

// The message box after a failed search or a lost link.
inline constexpr std::string_view kUnableToOpenEnglish = "Unable to Open Device!";
inline constexpr std::string_view kUnableToOpenChinese = "不能打开设备!";

// Added to the box of a lost link while a whole bank was being written.
inline constexpr std::string_view kBankPartlyWrittenEnglish =
    "The unit's device modes were only partly written: the link was lost during Import all.";
inline constexpr std::string_view kBankPartlyWrittenChinese = "导入所有时连接中断：设备的模式只写入了一部分。";

// The connect button of the main window.
inline constexpr int kConnectButtonId = 3831;

// One candidate by its link and what that link opens.
struct LinkTarget {
    Link link = Link::None;
    std::string target;

    bool Empty() const { return link == Link::None || target.empty(); }
    bool operator==(const LinkTarget&) const = default;
};

struct PostedMessage {
    unsigned message = 0;
    std::intptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

class Connection final : public MessageSink, public MessageBoxSink {
public:
    // `sources` in the order they are tried (serial first, then USB). The
    // connection becomes the parser's message and box sink.
    Connection(UiServices& ui, std::vector<CandidateSource> sources);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // --- posting (any thread) ---
    void Post(unsigned message, std::intptr_t wparam, std::intptr_t lparam) override;
    // The parser's box: shown without waiting, because the parser runs on a
    // link thread that holds the link lock.
    void ShowMessageBox(std::string_view text) override;
    // Called after each Post, on the posting thread (often a link thread
    // holding the link lock), so it must only wake the owner and return: the
    // program posts an event to its loop, which then calls ProcessPending.
    void SetWakeUp(std::function<void()> wakeUp);

    // --- draining (owner thread) ---
    // Handles every message queued so far; returns how many.
    int ProcessPending();
    // Waits up to `timeout` for a message, then handles all that are queued.
    // False when none came.
    bool WaitAndProcess(std::chrono::milliseconds timeout);
    // The handling of one message by its number (unknown numbers are ignored).
    void HandleMessage(const PostedMessage& message);

    // --- operations (owner thread) ---
    // Disconnects when connected, else searches and opens the first candidate.
    void ConnectToggle();
    // Connects to exactly this candidate the way the search does, without
    // listing or opening any other (a port the user chose, a lost unit come
    // back); disconnects first when connected.
    void ConnectTo(const LinkTarget& target);
    // The candidate every search by ConnectToggle tries before all others:
    // the one that answered last. Set at start-up from what the program
    // remembers, and whenever a candidate answers.
    void SetFirstCandidate(LinkTarget first) { firstCandidate_ = std::move(first); }
    const LinkTarget& FirstCandidate() const { return firstCandidate_; }
    // The user has decided about the window's untold changes (taken the
    // unit's settings into the window, or chosen to send them): the change
    // detector sends what differs from here on.
    void EndKeepingWindowState();
    // Opens the candidate named by the link's current target. On success the
    // link is active, `connected` is set and the send queue is emptied.
    bool OpenLink(Link link);
    void Disconnect();
    void RequestDeviceInfo();
    // Queues the 22 name requests, the current system record and the current
    // image, numbered for the progress dialog.
    void StartSync();
    void NumberProgressSteps();
    // Command 127..141 with slot or value b, connected or off line.
    void DeviceCommand(int command, int b);
    // Makes stored mode `mode` (1..21) current: the recall (133), then the
    // current system record (129), which the recalled mode may have changed.
    // Off line the mode comes from the loaded bank at once.
    void RecallMode(int mode);
    // Stores the current settings as mode `mode` (1..16) named `name`:
    // authenticates with the stored system password (old and new equal, 140),
    // copies the current image (and, where the unit keeps one a mode, the
    // system record) into the slot under the link lock, then names the slot
    // (134), which the unit takes as the order to store. Connected only.
    void StoreMode(int mode, std::string_view name);
    // Sends `password` as the new system password beside the stored one
    // (140). Equal to it, the unit takes it as the authentication that
    // allows storing; different, the unit's password changes to it.
    void SendSystemPassword(std::string_view password);
    // The unit's system (140) or panel (141) password becomes `fresh`; the
    // old one sent is the one the unit reported.
    void ChangeSystemPassword(std::string_view fresh) { SendSystemPassword(fresh); }
    void ChangePanelPassword(std::string_view fresh);
    // Reads the whole bank (129 and 130 for every mode, counted by the
    // progress dialog); the bank is saved when its last mode has arrived.
    // Off line a loaded bank is saved at once.
    void ReadBank();
    // Writes what a file load put into the records to the unit: command 132,
    // then command 131, both with `argument` (0: the current image and
    // settings; 1: the whole bank, followed by the current image and
    // settings, counted by the progress dialog). Takes the link lock; the
    // program and t6ctl both write loads through it.
    void WriteToUnit(int argument);
    // What the preset-file operations need while this connection may run:
    // the link lock, the unit's kind of system records, and WriteToUnit.
    FileContext Files();
    // Writes the whole current image and system record to the unit (132 0,
    // 131 0) and takes them as sent, so the change detector sends nothing
    // more for them. Faster than single changes when many values differ.
    // Nothing while off line.
    void WriteCurrentState();

    // --- state (owner thread) ---
    Link ActiveLink() const;
    bool Connected() const;
    bool TransferBusy() const;
    bool Searching() const { return searching_; }
    // What OpenLink opens for the link (the serial port name, the USB path).
    const std::string& Target(Link link) const;
    // The text of the box a failed search or a lost link shows, in the
    // current language: below it each candidate tried with why it failed
    // ("/dev/ttyUSB0: no such device", "... no answer within 3 s"), then
    // what the user can do when a port was refused.
    std::string UnableToOpenText() const;

private:
    struct Candidates {
        CandidateSource source;
        std::deque<std::string> waiting;
        std::string target;
    };

    Candidates* SourceOf(Link link);
    const Candidates* SourceOf(Link link) const;
    // Lists the candidates (every source's with `everything`) behind
    // `first`, then opens them in turn as ConnectToggle does.
    void Search(const LinkTarget& first, bool everything);
    // Opens the next candidate, the leading one first, then source `from` on;
    // true when one opened.
    // `firstOfSearch`: the search view, CommitImage(true) and the device
    // information request come with the first candidate only.
    bool OpenNextCandidate(std::size_t from, bool firstOfSearch);
    // Opens the candidate set as its source's target, asks it for the device
    // information and starts its link.
    bool TryCandidate(Candidates& candidates, bool firstOfSearch);
    // The search is over without the unit.
    void SearchFailed();
    void CloseActiveLink();
    // activeLink, connected, transferBusy and searching down, the dialog
    // hidden, the status shown.
    void GoOffline();
    void ShowUnableToOpen();
    void OnLinkFailed(Link link, bool infoRequest);
    // Why the active link failed, waited on since `since`.
    void NoteLinkFailure(Link link, std::chrono::steady_clock::time_point since);
    void OnAllModesRead();

    UiServices& ui_;
    std::vector<Candidates> sources_;
    std::unique_ptr<Transport> link_;
    bool searching_ = false;
    // Tried before the sources' candidates; set while the search has not yet got to it.
    std::optional<LinkTarget> leading_;
    bool tryingLeading_ = false;
    LinkTarget firstCandidate_;
    // A whole bank went to the unit and its last answer may still be awaited
    // (transferBusy tells); a loss meanwhile says the bank is partly written.
    bool bankWrite_ = false;
    std::vector<std::string> accessHintsEnglish_;
    std::vector<std::string> accessHintsChinese_;
    std::vector<std::string> reasonsEnglish_;
    std::vector<std::string> reasonsChinese_;
    std::chrono::steady_clock::time_point candidateOpened_{};

    std::mutex queueMutex_;
    std::condition_variable queueSignal_;
    std::deque<PostedMessage> queue_;
    std::function<void()> wakeUp_;
};

}  // namespace t6
