// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/connection.h"

#include <algorithm>
#include <filesystem>

#include "model/fixed_text.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "protocol/bulk.h"
#include "protocol/change.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace t6 {

namespace {

// Candidate ports are opened one after another until a unit answers the device-information
// request; its data is then synchronised and user operations become queued frames. An opened port
// proves nothing yet: the outcome arrives later as a posted message, WM_DEV_INFO starting the sync
// and WM_LINK_FAILED moving on to the next candidate. Link threads hand messages over through a
// queue under its own mutex, and the owner thread handles them one by one. Records, bank and send
// queue are shared with the link threads under the link lock, which is taken again by nested calls
// and so must be recursive. A link is closed before that lock is taken.
constexpr const char* kBoxTitle = "T6";

// Slots count from 1 while the bank's array counts from 0, so 0 is no slot and slot 1 is element
// 0.
bool IsSlot(int b) { return b >= 1 && b <= kSlotCount; }

}  // namespace

// The sinks are registered last, when the sources are in place. The parser is given this object's
// address, so it has to stay put until the destructor withdraws it.
Connection::Connection(UiServices& ui, std::vector<CandidateSource> sources) : ui_(ui) {
    for (CandidateSource& source : sources) sources_.push_back({std::move(source), {}, {}});
    SetParserSinks(this, this);
}

// The link closes first, so its thread has ended before the sinks it may post to are withdrawn.
Connection::~Connection() {
    CloseActiveLink();
    SetParserSinks(nullptr, nullptr);
}

// --- posting -------------------------------------------------------------------

void Connection::Post(unsigned message, std::intptr_t wparam, std::intptr_t lparam) {
    std::function<void()> wakeUp;
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back({message, wparam, lparam});
        // Copied under the mutex but called after it is released: a callback that posts or sets a
        // new wake-up would otherwise block on a mutex its own thread holds.
        wakeUp = wakeUp_;
    }
    queueSignal_.notify_all();
    if (wakeUp) wakeUp();
}

void Connection::ShowMessageBox(std::string_view text) { ui_.NotifyBox(std::string(text), kBoxTitle, BoxIcon::None); }

void Connection::SetWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(queueMutex_);
    wakeUp_ = std::move(wakeUp);
}

// Takes one message per lock and handles it unlocked, because handlers may post and
// CloseActiveLink locks the same mutex. Messages posted by a handler are therefore handled and
// counted in the same call.
int Connection::ProcessPending() {
    int handled = 0;
    for (;;) {
        PostedMessage message;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) return handled;
            message = queue_.front();
            queue_.pop_front();
        }
        HandleMessage(message);
        ++handled;
    }
}

bool Connection::WaitAndProcess(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(queueMutex_);
        // The predicate is tested before sleeping, so a message queued earlier is not missed, and
        // a spurious wake-up does not count as a message.
        if (!queueSignal_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) return false;
    }
    ProcessPending();
    return true;
}

void Connection::HandleMessage(const PostedMessage& message) {
    switch (message.message) {
        // wparam carries the link; a nonzero lparam means the device-information request went
        // unanswered, so a search moves on instead of reporting a lost unit.
        case WM_LINK_FAILED: OnLinkFailed(static_cast<Link>(message.wparam), message.lparam != 0); break;
        case WM_AUTO_CONNECT: ConnectToggle(); break;
        case WM_DEV_SYSTEM_READ: ui_.SystemRecordArrived(); break;
        case WM_DEV_IMAGE_READ:
            if (TheProtocolState().keepWindowState) {
                // The window's state stays; the user decides about it. The
                // status names the unit's mode, which the window takes at once.
                ui_.UnitReadBesideWindowState();
                ui_.UpdateStatus(true);
                break;
            }
            RebindCurveSets();
            ui_.UnitImageArrived();
            ui_.ShowCurrentPage();
            ui_.UpdateStatus(true);
            break;
        case WM_DEV_ALL_MODES_READ: OnAllModesRead(); break;
        case WM_DEV_METERS:
            ui_.MetersArrived(int(message.wparam));
            TheMeterState().refreshAllowed = true;
            break;
        case WM_DEV_INFO:
            // The candidate is the unit: the search is over.
            searching_ = false;
            // Remembered so that the next ConnectToggle tries this port ahead of the listed ones.
            firstCandidate_ = {ActiveLink(), Target(ActiveLink())};
            ui_.UnitFound(firstCandidate_.link, firstCandidate_.target);
            StartSync();
            break;
        default: break;
    }
}

// --- operations ------------------------------------------------------------------

void Connection::ConnectToggle() {
    // OpenLink sets the connected flag as soon as a port opens, before the unit answers, so a
    // press during a search breaks the search off.
    if (Connected()) {
        Disconnect();
        return;
    }
    Search(firstCandidate_, true);
}

void Connection::ConnectTo(const LinkTarget& target) {
    if (Connected()) Disconnect();
    Search(target, false);
}

void Connection::EndKeepingWindowState() { TheProtocolState().keepWindowState = false; }

void Connection::Search(const LinkTarget& first, bool everything) {
    // Hints and reasons pile up over all candidates of one search; without clearing, the box would
    // also list failures of an earlier one.
    accessHintsEnglish_.clear();
    accessHintsChinese_.clear();
    reasonsEnglish_.clear();
    reasonsChinese_.clear();
    leading_.reset();
    // A link without a source is dropped here, because OpenNextCandidate dereferences SourceOf for
    // the leading candidate unchecked.
    if (!first.Empty() && SourceOf(first.link)) leading_ = first;
    for (Candidates& candidates : sources_) {
        // Emptied even when nothing is listed, or ConnectTo would go on to ports left over from an
        // earlier search.
        candidates.waiting.clear();
        if (everything && candidates.source.list) {
            for (std::string& target : candidates.source.list()) {
                // The leading candidate is tried once, ahead of the others.
                if (leading_ && leading_->link == candidates.source.link && leading_->target == target) continue;
                candidates.waiting.push_back(std::move(target));
            }
        }
        if (candidates.source.link == Link::Serial && !candidates.waiting.empty()) searching_ = true;
    }
    if (leading_) searching_ = true;
    // Asked before the first candidate opens, while the window's state is
    // still all the program knows.
    TheProtocolState().keepWindowState = ui_.HoldsUntoldChanges();
    // True means that a port opened and the request is on its way, not that a unit was found;
    // keepWindowState then stays as set until the sync needs it.
    if (OpenNextCandidate(0, true)) return;
    TheProtocolState().keepWindowState = false;
    searching_ = false;
    SearchFailed();
}

bool Connection::OpenNextCandidate(std::size_t from, bool firstOfSearch) {
    if (leading_) {
        Candidates& candidates = *SourceOf(leading_->link);
        candidates.target = leading_->target;
        // Cleared before the attempt, so a later call after a failure goes on to the lists instead
        // of trying it again.
        leading_.reset();
        // Tells OnLinkFailed that the lists are still untouched and have to be walked from the
        // first source.
        tryingLeading_ = true;
        if (TryCandidate(candidates, firstOfSearch)) return true;
        // A leading candidate that does not open costs nothing more: the search goes on.
        from = 0;
    }
    tryingLeading_ = false;
    for (std::size_t s = from; s < sources_.size(); ++s) {
        Candidates& candidates = sources_[s];
        while (!candidates.waiting.empty()) {
            candidates.target = candidates.waiting.front();
            // Taken off the list before the attempt, so each listed target is tried at most once
            // and the loop ends.
            candidates.waiting.pop_front();
            if (TryCandidate(candidates, firstOfSearch)) return true;
        }
    }
    return false;
}

// The order matters: OpenLink empties the send queue, the request is queued after that, and only
// then does monitoring start, so the request is waiting when the link begins to work.
bool Connection::TryCandidate(Candidates& candidates, bool firstOfSearch) {
    if (!OpenLink(candidates.source.link)) return false;
    // Start of the wait that NoteLinkFailure reports for a candidate that never answers.
    candidateOpened_ = std::chrono::steady_clock::now();
    searching_ = true;
    if (firstOfSearch) {
        // The search view gets a predicate rather than a value, so it can see searching_ fall when
        // the unit answers or the program goes offline.
        ui_.ShowProgress(ProgressFace::Searching, 0, [this] { return searching_; });
        // The defaults the program holds must not reach the unit.
        CommitImage(true);
    }
    RequestDeviceInfo();
    if (!link_->StartMonitoring()) {
        CloseActiveLink();
        return false;
    }
    return true;
}

void Connection::SearchFailed() {
    if (!ui_.SearchFailed()) ShowUnableToOpen();
}

bool Connection::OpenLink(Link link) {
    Candidates* candidates = SourceOf(link);
    if (!candidates || !candidates->source.make) return false;
    // The previous link goes before the new transport is made, so two are not open at once, even
    // on the same port.
    CloseActiveLink();
    std::unique_ptr<Transport> transport = candidates->source.make(LinkHost{this, &ui_});
    if (!transport) return false;
    const OpenResult opened = transport->Open(candidates->target);
    if (!opened.ok()) {
        // Both languages are filled in step, so UnableToOpenText can choose one when the box is
        // shown.
        if (!opened.reasonEnglish.empty()) {
            reasonsEnglish_.push_back(opened.reasonEnglish);
            reasonsChinese_.push_back(opened.reasonChinese);
        }
        if (opened.status == OpenStatus::AccessDenied) {
            accessHintsEnglish_.push_back(opened.hintEnglish);
            accessHintsChinese_.push_back(opened.hintChinese);
        }
        return false;
    }
    // Kept only after a successful open; on the failure paths above the transport is destroyed on
    // return and no link is active.
    link_ = std::move(transport);
    TheProtocolState().activeLink = link;
    TheModel().connected = true;
    // Frames left from an earlier link must not reach the newly opened one.
    TheSendQueue().Clear();
    return true;
}

// Closing stops the link thread before the state it works with is reset. The false given to
// UnitLinkClosed marks a wanted close, where OnLinkFailed passes true for a lost link.
void Connection::Disconnect() {
    CloseActiveLink();
    ui_.UnitLinkClosed(false);
    GoOffline();
    ui_.RefreshSystemPage();
}

void Connection::RequestDeviceInfo() {
    // Queued before the link thread starts, so without the link lock.
    SendBulk(kCmdDeviceInfo, 0);
}

// The lock spans queueing and numbering, so the sync is counted as one run.
void Connection::StartSync() {
    std::lock_guard lock(LinkLock());
    SendBulk(kCmdReadNames, 0);
    DeviceCommand(kCmdReadSystem, 0);
    DeviceCommand(kCmdReadImages, 0);
    NumberProgressSteps();
}

// Numbers the whole queue, including frames queued before the caller's own. With 24 frames waiting
// the steps run from 1 to 24 and the dialog gets 24 as its total. A step is one byte, so numbers
// stay distinct up to 255.
void Connection::NumberProgressSteps() {
    std::lock_guard lock(LinkLock());
    SendQueue& queue = TheSendQueue();
    const std::size_t count = queue.Count();
    for (std::size_t i = 0; i < count; ++i) {
        if (FrameRecord* frame = queue.ItemFrame(i)) frame->progressStep = std::uint8_t(i + 1);
    }
    ui_.ShowProgress(ProgressFace::Counted, int(count), nullptr);
}

// Connected, the command is queued as frames. Off line with a loaded bank, a recall copies the
// slot into the current image and a whole-bank read saves the bank; other commands do nothing, as
// does everything without a bank.
void Connection::DeviceCommand(int command, int b) {
    Model& model = TheModel();
    std::unique_lock lock(LinkLock());
    if (!model.connected) {
        if (!model.bank.bankLoaded) return;
        if (command == kCmdRecallMode && IsSlot(b)) {
            model.image = model.bank.slots[std::size_t(b - 1)];
            model.system.presetNumber = std::uint8_t(b);
            CommitImage(false);
        } else if (command == kCmdReadImages && b != 0) {
            model.bank.system = model.system;
            // Saving asks the user for a path; the lock is not held meanwhile.
            lock.unlock();
            ui_.SaveWholeBank();
        }
        return;
    }

    // An earlier bank write whose last answer came is over.
    if (bankWrite_ && !TheProtocolState().transferBusy) bankWrite_ = false;
    if (command == kCmdReadImages && b != 0) {
        // The slots fill one by one as the answers come; until the last one
        // is in, the bank is no longer whole (a lost link leaves it so).
        model.bank.bankLoaded = false;
        // System records are requested ahead of the images, and both requests are numbered
        // together further down.
        SendBulk(kCmdReadSystem, b);
        SendBulk(kCmdReadImages, b);
    } else {
        SendBulk(command, b);
    }
    if (command == kCmdRecallMode) {
        model.system.presetNumber = std::uint8_t(b);
    } else if (command == kCmdStoreName) {
        // With b 0 no slot is named, so the current mode number stays.
        if (b != 0) model.system.presetNumber = std::uint8_t(b);
        ui_.UpdateStatus(true);
    } else if (command == kCmdReadImages && b != 0) {
        NumberProgressSteps();
    }
    if (TheProtocolState().transferBusy) {
        ui_.ShowProgress(ProgressFace::Waiting, 0, [] { return TheProtocolState().transferBusy.load(); });
    }
}

// Off line the first command does all the work, and the system read falls through without effect.
void Connection::RecallMode(int mode) {
    DeviceCommand(kCmdRecallMode, mode);
    DeviceCommand(kCmdReadSystem, 0);
}

// The order counts: authentication is queued first, the slot is filled under the lock, and the
// naming that makes the unit store comes last.
void Connection::StoreMode(int mode, std::string_view name) {
    if (!TheModel().connected || !IsSlot(mode)) return;
    SendSystemPassword(ReadFixedText(TheModel().system.systemPassword));
    {
        std::lock_guard lock(LinkLock());
        StoreCurrentIntoSlot(mode, name, TheProtocolState().unitSlotRecords.load() != 0);
    }
    DeviceCommand(kCmdStoreName, mode);
}

void Connection::SendSystemPassword(std::string_view password) {
    // The entry is read by the frame the command queues, under the same lock.
    std::lock_guard lock(LinkLock());
    EnterNewSystemPassword(password);
    DeviceCommand(kCmdSystemPassword, 0);
}

void Connection::ChangePanelPassword(std::string_view fresh) {
    std::lock_guard lock(LinkLock());
    EnterNewPanelPassword(fresh);
    DeviceCommand(kCmdPanelPassword, 0);
}

// Any nonzero value asks for the whole bank; 0 would read the current image alone.
void Connection::ReadBank() { DeviceCommand(kCmdReadImages, 1); }

void Connection::WriteToUnit(int argument) {
    std::lock_guard lock(LinkLock());
    if (!TheModel().connected) return;
    if (argument == 0) {
        DeviceCommand(kCmdWriteImages, 0);
        DeviceCommand(kCmdWriteSystem, 0);
        return;
    }
    SendQueue& queue = TheSendQueue();
    // Marks where this write's frames begin, so earlier frames keep their own endsTransfer. With 2
    // frames waiting and 6 afterwards, indexes 2 to 4 get false and index 5 gets true.
    const std::size_t first = queue.Count();
    SendBulk(kCmdWriteImages, argument);
    SendBulk(kCmdWriteSystem, argument);
    // Writing the stored modes leaves the unit playing its old current
    // settings; the mode the bank made current in the program goes there
    // too, so that the unit plays what the window shows.
    SendBulk(kCmdWriteImages, 0);
    SendBulk(kCmdWriteSystem, 0);
    // Only the last frame ends the transfer, so that transferBusy tells
    // until its answer that the bank is still being written.
    for (std::size_t i = first; i < queue.Count(); ++i) {
        if (FrameRecord* frame = queue.ItemFrame(i)) frame->endsTransfer = i + 1 == queue.Count();
    }
    TheProtocolState().transferBusy = true;
    // Stays up until DeviceCommand finds transferBusy down or the program goes offline;
    // OnLinkFailed needs both flags to report a partly written bank.
    bankWrite_ = true;
    NumberProgressSteps();
}

// The callback holds this connection's address, so the context must not outlive it. The kind of
// system records is a snapshot taken now, so ask for a new context after connecting.
FileContext Connection::Files() {
    FileContext context;
    context.linkLock = &LinkLock();
    context.unitSlotRecords = TheProtocolState().unitSlotRecords != 0;
    context.writeToUnit = [this](int argument) { WriteToUnit(argument); };
    return context;
}

void Connection::WriteCurrentState() {
    Model& model = TheModel();
    std::lock_guard lock(LinkLock());
    if (!model.connected) return;
    // The frames carry the records as they are now; the sent copies follow
    // under the same lock, so no single change goes out beside them.
    SendBulk(kCmdWriteImages, 0);
    SendBulk(kCmdWriteSystem, 0);
    model.sentImage = model.image;
    model.sentSystem = model.system;
}

// --- messages ----------------------------------------------------------------------

void Connection::OnLinkFailed(Link link, bool infoRequest) {
    // A failure of a link that is no longer the active one changes nothing.
    if (!link_ || link != ActiveLink()) return;
    if (!infoRequest) {
        if (!Connected()) return;
        // Read now, because GoOffline clears both flags before the box is chosen.
        const bool bankPartlyWritten = bankWrite_ && TheProtocolState().transferBusy;
        // The search that found this unit may have left reasons for other ports, which do not
        // belong in the box about its loss.
        reasonsEnglish_.clear();
        reasonsChinese_.clear();
        accessHintsEnglish_.clear();
        accessHintsChinese_.clear();
        const auto lastAnswer = std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(TheProtocolState().lastAnswerAt.load()));
        // The later of the two times counts: the last answer may date from before this port was
        // opened.
        NoteLinkFailure(link, std::max(lastAnswer, candidateOpened_));
        CloseActiveLink();
        const bool told = ui_.UnitLinkClosed(true);
        GoOffline();
        if (bankPartlyWritten) {
            const bool chinese = TheModel().uiChinese;
            ui_.MessageBox(UnableToOpenText() + "\n\n" +
                               std::string(chinese ? kBankPartlyWrittenChinese : kBankPartlyWrittenEnglish),
                           kBoxTitle, BoxIcon::Warning);
        } else if (!told) {
            ShowUnableToOpen();
        }
        ui_.RefreshSystemPage();
        return;
    }
    // The candidate did not answer the device-information request: on with
    // the rest of its source, then the sources after it (all of them after
    // the leading candidate).
    NoteLinkFailure(link, candidateOpened_);
    CloseActiveLink();
    std::size_t from = 0;
    // After the leading candidate the walk starts at source 0; otherwise it resumes at the failed
    // link's source, whose remaining targets are still waiting.
    if (!tryingLeading_) {
        while (from < sources_.size() && sources_[from].source.link != link) ++from;
    }
    // Passing false keeps the search view and CommitImage from being repeated for a later
    // candidate.
    if (from < sources_.size() && OpenNextCandidate(from, false)) return;
    GoOffline();
    SearchFailed();
}

void Connection::OnAllModesRead() {
    {
        // The lock is released before SaveWholeBank, which asks the user for a path and would
        // otherwise hold up the link thread.
        std::lock_guard lock(LinkLock());
        AcceptBankFromUnit(TheProtocolState().unitSlotRecords != 0);
    }
    ui_.SaveWholeBank();
}

// --- helpers ------------------------------------------------------------------------

void Connection::CloseActiveLink() {
    if (!link_) return;
    // Done without the link lock, since closing waits for a thread that may want it.
    // ForgetUnansweredChange follows because it needs that thread stopped.
    link_->Close();
    link_.reset();
    {
        std::lock_guard lock(LinkLock());
        ForgetUnansweredChange();
    }
    // A failure the closed link posted before it stopped is no longer news.
    std::lock_guard lock(queueMutex_);
    // The link check in OnLinkFailed cannot catch these: the next candidate may use the same kind
    // of link, and an old failure would then be blamed on it.
    std::erase_if(queue_, [](const PostedMessage& m) { return m.message == WM_LINK_FAILED; });
}

// Resets the state that CloseActiveLink leaves alone. Lowering searching_ and transferBusy also
// ends the conditions the progress views were given.
void Connection::GoOffline() {
    // Also a search the user broke off with the connect button is over.
    searching_ = false;
    TheProtocolState().keepWindowState = false;
    bankWrite_ = false;
    TheProtocolState().activeLink = Link::None;
    TheModel().connected = false;
    TheProtocolState().transferBusy = false;
    ui_.HideProgress();
    ui_.UpdateStatus(true);
}

void Connection::ShowUnableToOpen() { ui_.MessageBox(UnableToOpenText(), kBoxTitle, BoxIcon::Warning); }

// Adds one reason in both languages; a vanished serial device outranks a refusal, and a refusal
// outranks silence.
void Connection::NoteLinkFailure(Link link, std::chrono::steady_clock::time_point since) {
    const std::string& target = Target(link);
    if (target.empty()) return;
    // Read and cleared in one step, so a refusal is not reported again for the next candidate.
    const int refusal = TheProtocolState().lastRefusal.exchange(0);
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as gone.
    if (link == Link::Serial && !std::filesystem::exists(target, error)) {
        reasonsEnglish_.push_back(target + ": the device went away (unplugged)");
        reasonsChinese_.push_back(target + "：设备已断开");
    } else if (refusal != 0) {
        // The command sits above the low byte, the status in it: 0x8503 gives command 133, status
        // 3. The bracket opened here is closed by the two lines below.
        const std::string what = std::to_string(refusal >> 8) + " (status " + std::to_string(refusal & 0xFF);
        reasonsEnglish_.push_back(target + ": the unit refused command " + what + ")");
        reasonsChinese_.push_back(target + "：设备拒绝了命令 " + what + "）");
    } else {
        // Whole seconds, rounded up: the link gives up after its retries.
        const auto waited = std::chrono::steady_clock::now() - since;
        // Rounding up turns 2.1 s into 3.
        const long seconds = long(std::chrono::ceil<std::chrono::seconds>(waited).count());
        reasonsEnglish_.push_back(target + ": no answer within " + std::to_string(seconds) + " s");
        reasonsChinese_.push_back(target + "：" + std::to_string(seconds) + " 秒内没有应答");
    }
}

std::string Connection::UnableToOpenText() const {
    const bool chinese = TheModel().uiChinese;
    std::string text(chinese ? kUnableToOpenChinese : kUnableToOpenEnglish);
    const auto& reasons = chinese ? reasonsChinese_ : reasonsEnglish_;
    // The first reason follows a blank line and the others a single line break, so they form one
    // block; each hint then gets its own paragraph. Without reasons or hints the headline stands
    // alone.
    for (std::size_t i = 0; i < reasons.size(); ++i) text += (i == 0 ? "\n\n" : "\n") + reasons[i];
    for (const std::string& hint : chinese ? accessHintsChinese_ : accessHintsEnglish_) text += "\n\n" + hint;
    return text;
}

// The pointer stays valid because sources_ is filled in the constructor and not resized
// afterwards. Null means no source serves the link.
Connection::Candidates* Connection::SourceOf(Link link) {
    for (Candidates& candidates : sources_) {
        if (candidates.source.link == link) return &candidates;
    }
    return nullptr;
}

const Connection::Candidates* Connection::SourceOf(Link link) const {
    for (const Candidates& candidates : sources_) {
        if (candidates.source.link == link) return &candidates;
    }
    return nullptr;
}

const std::string& Connection::Target(Link link) const {
    // Static, so that the reference returned for a link without a source outlives the call.
    static const std::string none;
    const Candidates* candidates = SourceOf(link);
    return candidates ? candidates->target : none;
}

Link Connection::ActiveLink() const { return TheProtocolState().activeLink; }
bool Connection::Connected() const { return TheModel().connected; }
bool Connection::TransferBusy() const { return TheProtocolState().transferBusy; }

}  // namespace t6
