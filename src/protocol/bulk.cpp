// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/bulk.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "model/model.h"
#include "protocol/frame.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace t6 {

namespace {

// Bookkeeping flags a bulk frame carries into the link's transmit record.
struct BulkFlags {
    bool infoRequest = false;
    bool slowReply = false;
    bool endsTransfer = false;
    bool longPause = false;
};

constexpr BulkFlags kNoFlags{};
constexpr BulkFlags kSlow{.slowReply = true};
constexpr BulkFlags kPause{.longPause = true};
constexpr BulkFlags kEndsWithPause{.endsTransfer = true, .longPause = true};
constexpr BulkFlags kEnds{.endsTransfer = true};

void Queue(std::uint8_t command, int index, std::span<const std::uint8_t> payload, BulkFlags flags) {
    auto item = std::make_unique<CSendData>();
    FrameRecord& frame = item->Frame();
    BuildFrame(frame, command, std::uint8_t(index), payload);
    frame.infoRequest = flags.infoRequest;
    frame.slowReply = flags.slowReply;
    frame.longPause = flags.longPause;
    frame.endsTransfer = flags.endsTransfer;
    // The transfer counts as busy from the moment its last frame exists.
    if (flags.endsTransfer) TheProtocolState().transferBusy = true;
    TheSendQueue().Enqueue(std::move(item));
}

// One frame per slot 1..21, in slot order; last gets its own flags.
template <typename PayloadOf>
void QueueSlots(std::uint8_t command, PayloadOf payloadOf, BulkFlags each, BulkFlags last) {
    for (int slot = 1; slot <= kSlotCount; ++slot)
        Queue(command, slot, payloadOf(slot), slot == kSlotCount ? last : each);
}

std::span<const std::uint8_t> NoPayload(int) { return {}; }

// Command 131. With a = 0 it writes the current settings: always SystemRecord
// at index 0, which is what the window shows and what the change detector
// compares with. For a whole bank the records that go out depend on whether
// SystemBank holds all 21 records and whether the unit keeps one record per
// stored mode.
void QueueWriteSystem(int a) {
    Model& m = TheModel();
    const bool bankRecords = m.systemBankLoaded;
    const bool unitSlotRecords = TheProtocolState().unitSlotRecords != 0;
    const auto current = std::span<const std::uint8_t>(Bytes(m.system));
    if (a == 0) {
        Queue(kCmdWriteSystem, 0, current, kPause);
    } else if (bankRecords) {
        if (!unitSlotRecords) {
            Queue(kCmdWriteSystem, a, Bytes(m.systemBank[0]), kPause);
        } else {
            QueueSlots(
                kCmdWriteSystem,
                [&m](int slot) { return std::span<const std::uint8_t>(Bytes(m.systemBank[slot - 1])); }, kNoFlags,
                kPause);
        }
    } else {
        Queue(kCmdWriteSystem, a, current, kPause);
        if (unitSlotRecords) Queue(kCmdWriteSystem, kSlotCount, current, kPause);
    }
}

// Commands 140 and 141: the old password from the index byte on, then the
// new one from PasswordEntry, which also becomes the stored password.
template <std::size_t N>
void QueuePasswordChange(std::uint8_t command, std::array<char, N>& stored, std::size_t newAt) {
    const auto& entry = TheModel().passwordEntry;
    std::array<std::uint8_t, 2 * N> text{};
    std::copy(stored.begin(), stored.end(), text.begin());
    std::copy_n(entry.begin() + newAt, N, text.begin() + N);
    std::copy_n(entry.begin() + newAt, N, stored.begin());
    Queue(command, text[0], std::span<const std::uint8_t>(text).subspan(1), kNoFlags);
}

}  // namespace

bool SendBulk(int command, int a) {
    Model& m = TheModel();
    switch (command) {
        case kCmdDeviceInfo: Queue(kCmdDeviceInfo, 0, {}, BulkFlags{.infoRequest = true}); break;
        case kCmdReadNames:
            // Index 0 is the current image's name, 1..21 the slots'.
            for (int index = 0; index <= kSlotCount; ++index) Queue(kCmdReadNames, index, {}, kNoFlags);
            break;
        case kCmdReadSystem:
            if (a == 0)
                Queue(kCmdReadSystem, 0, {}, kNoFlags);
            else
                QueueSlots(kCmdReadSystem, NoPayload, kNoFlags, kNoFlags);
            break;
        case kCmdReadImages:
            if (a == 0)
                Queue(kCmdReadImages, 0, {}, kNoFlags);
            else
                QueueSlots(kCmdReadImages, NoPayload, kSlow, kSlow);
            break;
        case kCmdWriteSystem: QueueWriteSystem(a); break;
        case kCmdWriteImages:
            if (a == 0) {
                Queue(kCmdWriteImages, 0, Bytes(m.image), kEndsWithPause);
            } else {
                QueueSlots(
                    kCmdWriteImages,
                    [&m](int slot) { return std::span<const std::uint8_t>(Bytes(m.bank.slots[slot - 1])); }, kSlow,
                    kSlow);
            }
            break;
        case kCmdRecallMode: Queue(kCmdRecallMode, a, {}, a != 0 ? kEndsWithPause : kNoFlags); break;
        case kCmdStoreName: {
            // Slot a's name; index 0 names the current image, as in the name reads.
            // A number beyond the bank names nothing and queues nothing.
            if (a < 0 || a > kSlotCount) break;
            const ParamImage& named = a == 0 ? m.image : m.bank.slots[a - 1];
            const auto name = std::span<const std::uint8_t>(Bytes(named)).first(kPresetNameLength);
            Queue(kCmdStoreName, a, name, a != 0 ? kEnds : kNoFlags);
            break;
        }
        case kCmdSystemPassword:
            QueuePasswordChange(kCmdSystemPassword, m.system.systemPassword, kEntryNewSystemPassword);
            break;
        case kCmdPanelPassword:
            QueuePasswordChange(kCmdPanelPassword, m.system.panelPassword, kEntryNewPanelPassword);
            break;
        default: break;  // 135..139 and anything else: nothing to send
    }
    return true;
}

}  // namespace t6
