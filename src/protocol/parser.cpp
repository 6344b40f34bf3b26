// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/parser.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <span>

#include "model/model.h"
#include "protocol/change.h"
#include "protocol/link_lock.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace t6 {

namespace {

std::atomic<MessageSink*> messageSink{nullptr};
std::atomic<MessageBoxSink*> boxSink{nullptr};

void Post(unsigned message, std::intptr_t wparam = 0) {
    if (MessageSink* sink = messageSink.load()) sink->Post(message, wparam, 0);
}

void ShowBox(std::string_view text) {
    if (MessageBoxSink* sink = boxSink.load()) sink->ShowMessageBox(text);
}

// Acknowledgement status bytes (the index of a length-3 answer) that refuse the command.
bool IsRefusal(std::uint8_t status) { return status >= 1 && status <= 3; }

// Payload sizes of the data answers that carry a record.
constexpr std::size_t kDeviceInfoPayload = 1;
constexpr std::size_t kMeterPayload = kMeterCount;

bool ValidSlot(int n) { return n >= 1 && n <= kSlotCount; }

template <typename Record>
void CopyInto(Record& record, std::span<const std::uint8_t> payload) {
    std::copy_n(payload.begin(), sizeof(Record), Bytes(record).begin());
}

// While the window keeps changes the unit was not told, what the unit holds
// goes into the sent copies alone: the window's own state stays for the user
// to send or to give up.
bool KeepWindowState() { return TheProtocolState().keepWindowState.load(); }

// The unit's current image (130 with index 0, or a recalled mode): it is
// what the unit holds, so the sent copy takes it too. The curve sets are
// re-bound by the owner thread when it handles WM_DEV_IMAGE_READ (the model's
// RebindCurveSets), because the windows paint them meanwhile.
void AcceptCurrentImage(std::span<const std::uint8_t> payload) {
    Model& m = TheModel();
    CopyInto(m.sentImage, payload);
    if (!KeepWindowState()) m.image = m.sentImage;
    Post(WM_DEV_IMAGE_READ);
}

// --- frame sync --------------------------------------------------------------

enum class Sync { Collecting, Complete, Unusable };

// Stores a byte at rxPos while there is room in the frame area.
bool Store(FrameRecord& rx, std::uint8_t byte) {
    const std::uint16_t pos = rx.rxPos.get();
    if (pos >= kFrameCapacity) return false;
    rx.bytes[pos] = byte;
    rx.rxPos.set(std::uint16_t(pos + 1));
    return true;
}

// Outside a frame only header bytes are kept: FF 55 and 03 CC open a frame,
// stray header bytes in front of it stay stored and shift it.
void SyncOutside(FrameRecord& rx, std::uint8_t byte) {
    switch (byte) {
        case kFrameHeader1:
        case kAltFrameHeader1: Store(rx, byte); break;
        case kFrameHeader2:
            if (Store(rx, byte) && !rx.noSync) rx.inFrame = 1;
            break;
        case kAltFrameHeader2:
            if (Store(rx, byte)) rx.inFrame = 1;
            break;
        default: break;
    }
}

Sync CollectInside(FrameRecord& rx, std::uint8_t byte) {
    const std::uint16_t pos = rx.rxPos.get();
    if (!Store(rx, byte)) return Sync::Unusable;
    if (pos == kFrameLengthOffset) rx.rxLength.lo = byte;
    if (pos == kFrameLengthOffset + 1) rx.rxLength.hi = byte;
    const std::size_t next = pos + 1;
    const std::size_t length = rx.rxLength.get();
    if (next == length + kFrameLengthLead) {
        rx.checksumCopy = byte;
        rx.rxPos.set(std::uint16_t(next + 1));
        return length < kFrameLengthOverhead ? Sync::Unusable : Sync::Complete;
    }
    // Once the length is in, a frame that cannot end inside the record (too
    // long, or already past its end because stray bytes shifted it) is given up.
    if (next >= kFrameLengthLead && (length + kFrameLengthLead > kFrameCapacity || next > length + kFrameLengthLead))
        return Sync::Unusable;
    return Sync::Collecting;
}

// --- answers -------------------------------------------------------------------

// Applies a data answer; false when its payload is too short for its command.
bool ApplyAnswer(const FrameRecord& rx, const FrameRecord& inFlight) {
    Model& m = TheModel();
    const std::uint8_t command = FrameCommand(rx);
    const std::uint8_t index = FrameIndex(rx);
    const std::span<const std::uint8_t> payload = FramePayload(rx);
    const auto needs = [&payload](std::size_t size) { return payload.size() >= size; };

    switch (command) {
        case kCmdMeterLevels:
        case kCmdMeterLimiters: {
            if (!needs(kMeterPayload)) return false;
            LevelMeterState& meters = TheMeterState();
            const std::size_t first = command == kCmdMeterLevels ? 0 : kMeterCount;
            for (std::size_t i = 0; i < kMeterCount; ++i) meters.meters[first + i].store(payload[i]);
            // The window changes the shown page on its own thread while this
            // runs on the link thread; both sides go through atomic_ref.
            const int shownPage = std::atomic_ref(m.view.currentPage).load(std::memory_order_relaxed);
            bool allowed = true;
            if (shownPage == kTabSystem && meters.refreshAllowed.compare_exchange_strong(allowed, false))
                Post(WM_DEV_METERS, command);
            return true;
        }
        case kCmdDeviceInfo:
            if (!needs(kDeviceInfoPayload)) return false;
            TheProtocolState().unitSlotRecords = index;
            TheProtocolState().unitInfo = payload[0];
            Post(WM_DEV_INFO);
            return true;
        case kCmdReadNames: {
            if (!needs(kPresetNameLength)) return false;
            // The answer names its own slot; a number beyond the bank names nothing.
            if (index == 0)
                CopyInto(KeepWindowState() ? m.sentImage.presetName : m.image.presetName, payload);
            else if (ValidSlot(index))
                CopyInto(m.bank.slots[index - 1].presetName, payload);
            return true;
        }
        case kCmdReadSystem: {
            if (!needs(sizeof(SystemRecord))) return false;
            const int requested = FrameIndex(inFlight);
            if (requested == 0) {
                CopyInto(m.sentSystem, payload);
                if (!KeepWindowState()) m.system = m.sentSystem;
                auto& entry = m.passwordEntry;
                std::copy_n(m.sentSystem.systemPassword.begin(), 4, entry.begin() + 8);
                std::fill_n(entry.begin() + 14, 4, ' ');
                entry[20] = 0;
                Post(WM_DEV_SYSTEM_READ);
            } else if (ValidSlot(requested)) {
                CopyInto(m.systemBank[requested - 1], payload);
            }
            return true;
        }
        case kCmdReadImages: {
            if (!needs(sizeof(ParamImage))) return false;
            if (index == 0) {
                AcceptCurrentImage(payload);
                return true;
            }
            // Stored where it was asked for; the unit's own number only warns.
            const int requested = FrameIndex(inFlight);
            if (!ValidSlot(requested)) return true;
            if (index != requested) ShowBox(kSlotMismatchText);
            CopyInto(m.bank.slots[requested - 1], payload);
            if (index == kSlotCount) Post(WM_DEV_ALL_MODES_READ);
            return true;
        }
        case kCmdRecallMode:
            if (!needs(sizeof(ParamImage))) return false;
            AcceptCurrentImage(payload);
            return true;
        default: return true;  // accepted and ignored
    }
}

// A complete frame: checksum, then acknowledgement or data answer.
bool Accept(const FrameRecord& rx, const FrameRecord& inFlight) {
    if (FrameChecksum(rx) != rx.checksumCopy) return false;
    const bool acknowledgement = FrameLength(rx) == kFrameLengthOverhead && FrameCommand(rx) == FrameCommand(inFlight);
    if (acknowledgement) {
        if (!IsRefusal(FrameIndex(rx))) return true;
        TheProtocolState().lastRefusal = FrameCommand(rx) << 8 | FrameIndex(rx);
        return false;
    }
    return ApplyAnswer(rx, inFlight);
}

}  // namespace

FeedResult Feed(Link link, const std::uint8_t* bytes, std::size_t count) {
    std::lock_guard lock(LinkLock());
    if (link == Link::None || link != TheProtocolState().activeLink.load()) return FeedResult::Ignored;
    FrameRecord& rx = *ReceiveFrame(link);
    FrameRecord& inFlight = *TransmitFrame(link);
    if (rx.rxError) return FeedResult::Bad;
    if (bytes == nullptr) return FeedResult::Incomplete;

    for (std::size_t i = 0; i < count; ++i) {
        if (!rx.inFrame) {
            SyncOutside(rx, bytes[i]);
            continue;
        }
        const Sync sync = CollectInside(rx, bytes[i]);
        if (sync == Sync::Collecting) continue;
        // The frame ended (or cannot end); the rest of this call is not looked at.
        if (sync == Sync::Unusable || !Accept(rx, inFlight)) {
            rx.rxError = 1;
            return FeedResult::Bad;
        }
        if (inFlight.endsTransfer) TheProtocolState().transferBusy = false;
        TheProtocolState().lastRefusal = 0;
        TheProtocolState().lastAnswerAt = std::chrono::steady_clock::now().time_since_epoch().count();
        if (inFlight.queued) ++TheProtocolState().queuedAnswers;
        ConfirmChangeFrame();
        TheSendQueue().ResetFrames(link, true);
        return FeedResult::Valid;
    }
    return FeedResult::Incomplete;
}

void SetParserSinks(MessageSink* messages, MessageBoxSink* boxes) {
    messageSink.store(messages);
    boxSink.store(boxes);
}

LevelMeterState& TheMeterState() {
    static LevelMeterState state;
    return state;
}

void ResetMeterState() {
    LevelMeterState& state = TheMeterState();
    state.refreshAllowed = true;
    state.pollToggle = false;
    for (std::size_t i = 0; i < state.meters.size(); ++i) state.meters[i] = i < kMeterCount ? 200 : 100;
}

}  // namespace t6
