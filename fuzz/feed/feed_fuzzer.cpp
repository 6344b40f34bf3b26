// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes from the unit, cut into pieces at chosen points and fed to
// the receive parser: whatever arrives, the parser stays inside its records
// (the sanitizers watch every access), writes no bookkeeping but its own,
// resets both records exactly when it reports a valid frame, leaves the other
// link's records alone and the effective output set in range. After a bad
// answer the link's clearing can be played as the serial link does before it
// resends, so later pieces are parsed again.
//
// Input layout:
//   byte 0    settings: bit 0 USB link, bit 1 system page shown, bit 2 no
//             window (no sinks), bit 3 noSync, bit 4 frame in flight ends a
//             transfer, bit 5 clear the receive record after a bad answer
//   byte 1    command of the frame in flight
//   byte 2    index of the frame in flight
//   byte 3    number of cut points (low four bits)
//   then      one length byte per cut point, then the bytes from the unit
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "model/model.h"
#include "protocol/frame.h"
#include "protocol/messages.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

class NullSink : public t6::MessageSink, public t6::MessageBoxSink {
public:
    void Post(unsigned message, std::intptr_t wparam, std::intptr_t) override {
        Require(message == t6::WM_DEV_SYSTEM_READ || message == t6::WM_DEV_IMAGE_READ ||
                message == t6::WM_DEV_ALL_MODES_READ || message == t6::WM_DEV_METERS || message == t6::WM_DEV_INFO);
        Require(message != t6::WM_DEV_METERS || wparam == t6::kCmdMeterLevels || wparam == t6::kCmdMeterLimiters);
    }
    void ShowMessageBox(std::string_view text) override { Require(text == t6::kSlotMismatchText); }
};

struct Settings {
    t6::Link link;
    bool systemPage, withoutWindow, noSync, endsTransfer, clearAfterBad;
    std::uint8_t command, index;
};

void Prepare(const Settings& s, NullSink& sink) {
    t6::Model& model = t6::TheModel();
    model = t6::Model{};
    model.image.outputMode = 1;
    model.sentImage.outputMode = 1;
    model.view.currentPage = s.systemPage ? t6::kTabSystem : 0;
    t6::ResetFrameBuffers();
    t6::ResetMeterState();
    t6::TheProtocolState().activeLink = s.link;
    t6::TheProtocolState().transferBusy = true;
    t6::SetParserSinks(s.withoutWindow ? nullptr : &sink, s.withoutWindow ? nullptr : &sink);

    t6::FrameRecord& inFlight = *t6::TransmitFrame(s.link);
    t6::BuildFrame(inFlight, s.command, s.index);
    inFlight.endsTransfer = s.endsTransfer;
    inFlight.sent = 1;
    t6::ReceiveFrame(s.link)->noSync = s.noSync;
}

// The records of the link that is not fed must not change at all.
bool Untouched(const t6::FrameRecord& record, const t6::FrameRecord& before) {
    const auto a = t6::Bytes(record), b = t6::Bytes(before);
    return std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint8_t flags = data[0];
    const Settings settings{(flags & 0x01) ? t6::Link::Usb : t6::Link::Serial,
                            (flags & 0x02) != 0,
                            (flags & 0x04) != 0,
                            (flags & 0x08) != 0,
                            (flags & 0x10) != 0,
                            (flags & 0x20) != 0,
                            data[1],
                            data[2]};
    const std::size_t cuts = std::min<std::size_t>(data[3] & 0x0F, size - 4);
    std::span<const std::uint8_t> lengths(data + 4, cuts);
    std::span<const std::uint8_t> stream(data + 4 + cuts, size - 4 - cuts);

    static NullSink sink;
    Prepare(settings, sink);
    const t6::Link other = settings.link == t6::Link::Usb ? t6::Link::Serial : t6::Link::Usb;
    const t6::FrameRecord otherReceive = *t6::ReceiveFrame(other);
    const t6::FrameRecord otherTransmit = *t6::TransmitFrame(other);
    t6::FrameRecord& receive = *t6::ReceiveFrame(settings.link);
    t6::FrameRecord& transmit = *t6::TransmitFrame(settings.link);

    bool noSync = settings.noSync;
    std::size_t at = 0;
    for (std::size_t piece = 0; piece <= cuts; ++piece) {
        const std::size_t rest = stream.size() - at;
        const std::size_t n = piece < cuts ? std::min<std::size_t>(lengths[piece], rest) : rest;
        const t6::FrameRecord transmitBefore = transmit;
        const t6::FeedResult result = t6::Feed(settings.link, stream.data() + at, n);
        at += n;

        Require(receive.rxPos.get() <= t6::kFrameCapacity + 1);
        switch (result) {
            case t6::FeedResult::Valid: {
                // Both records were reset: receive all zero, transmit kept up to its length field.
                Require(Untouched(receive, t6::FrameRecord{}));
                const auto tx = t6::Bytes(std::as_const(transmit));
                const auto before = t6::Bytes(transmitBefore);
                Require(std::equal(tx.begin(), tx.begin() + 4, before.begin()));
                Require(std::all_of(tx.begin() + 4, tx.end(), [](std::uint8_t b) { return b == 0; }));
                Require(!transmitBefore.endsTransfer || !t6::TheProtocolState().transferBusy);
                noSync = false;
                // The link sends the next frame: the same request again.
                t6::BuildFrame(transmit, settings.command, settings.index);
                transmit.endsTransfer = settings.endsTransfer;
                transmit.sent = 1;
                t6::TheProtocolState().transferBusy = true;
                break;
            }
            case t6::FeedResult::Bad:
                Require(receive.rxError == 1);
                Require(Untouched(transmit, transmitBefore));
                if (settings.clearAfterBad) {
                    t6::TheSendQueue().ResetFrames(settings.link, false);
                    noSync = false;
                }
                break;
            case t6::FeedResult::Incomplete:
                Require(!receive.rxError);
                Require(Untouched(transmit, transmitBefore));
                break;
            case t6::FeedResult::Ignored: Require(false); break;
        }
        // The parser writes only its own bookkeeping in the receive record.
        Require(receive.noSync == noSync);
        Require(receive.retryCount == 0 && receive.sent == 0 && receive.silenceCount == 0);
        Require(receive.endsTransfer == 0 && receive.longPause == 0 && receive.slowReply == 0);
    }

    Require(Untouched(*t6::ReceiveFrame(other), otherReceive));
    Require(Untouched(*t6::TransmitFrame(other), otherTransmit));
    // Pages and change detectors address the set EffectiveOutputSet names.
    const int set = t6::EffectiveOutputSet();
    Require(set >= 1 && set <= 3);
    t6::SetParserSinks(nullptr, nullptr);
    return 0;
}
