// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the protocol tests: image offsets written out as numbers
// (so the tests do not lean on the record types the code uses), a fixture
// that starts every test from a quiet link, recording sinks, and a frame
// builder that computes the checksum on its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/model.h"
#include "../support/message_recorder.h"
#include "../support/protocol_reset.h"
#include "protocol/frame.h"
#include "protocol/messages.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace t6::test {

using ByteVector = std::vector<std::uint8_t>;

// ParamImage offsets.
inline constexpr std::size_t kEchoAAt = 20, kEchoBAt = 77, kReverbAt = 134;
// Left and right have the same size, 157 bytes, so the link flag follows at 395 + 157 = 552.
inline constexpr std::size_t kMicLeftAt = 238, kMicRightAt = 395, kMicLinkAt = 552;
inline constexpr std::size_t kMusicLeftAt = 553, kMusicRightAt = 717, kMusicLinkAt = 881;
// A set is 8 channels of 76 bytes, which makes 608. Three sets from 882 on end at 2706, where the
// output mode sits.
inline constexpr std::size_t kOutputSetsAt = 882, kOutputSetSize = 608, kOutputChannelSize = 76;
inline constexpr std::size_t kOutputModeAt = 2706, kMainLinkAt = 2707, kSpareLinkAt = 2708;
inline constexpr std::size_t kRearLinkAt = 2709, kSurroundLinkAt = 2710;
inline constexpr std::size_t kImageSize = 2712, kSystemSize = 66;

// Offsets inside the records.
namespace echo {
// These count from the start of an echo record; add kEchoAAt or kEchoBAt for the place in the
// image. The volume of echo A is at 20 + 36 = 56.
inline constexpr std::size_t eqBypass = 35, volume = 36, volumeMute = 37, direct = 38, directMute = 39, highPass = 40,
                             lowPass = 44, preDelay = 48, rightPreDelay = 50, delay = 52, rightDelay = 54, repeat = 56;
}
namespace reverb {
inline constexpr std::size_t reverbTime = 50;
}
namespace mic {
inline constexpr std::size_t level = 0, feedback = 1, compressor = 2, noiseGate = 6, highPass = 9, lowPass = 13,
                             bands = 17, eqBypass = 117, extraBands = 118, extraBypass = 143, bassExciter = 144,
                             trebleExciter = 148;
}
namespace music {
inline constexpr std::size_t compressor = 0, noiseGate = 4, highPass = 7, lowPass = 11, bands = 15, eqBypass = 90,
                             extraBands = 91, extraBypass = 116, mainHighPass = 117, dynBands = 121, bassExciter = 151,
                             trebleExciter = 155;
}
namespace out {
inline constexpr std::size_t mute = 0, mix = 1, bands = 11, eqBypass = 61, limiter = 62, highPass = 66, lowPass = 70,
                             delay = 74;
}

// Both numbers count from 0 and are not checked. Set 2, channel 7 gives 882 + 1216 + 532 = 2630,
// the last channel before the output mode.
inline constexpr std::size_t OutputChannelAt(int set, int channel) {
    return kOutputSetsAt + std::size_t(set) * kOutputSetSize + std::size_t(channel) * kOutputChannelSize;
}

// SystemRecord offsets.
namespace sys {
inline constexpr std::size_t presetNumber = 0, masterVolume = 1, maxVolume = 4, phantomPower = 7, inputSelect = 8,
                             sensitivityAndKey = 9, inputGain = 10, remoteControl = 14, panelPassword = 15,
                             systemPassword = 19;
}

// A frame as the unit sends it: header, length, command, index, payload, checksum.
inline ByteVector WireFrame(std::uint8_t command, std::uint8_t index, const ByteVector& payload = {}) {
    // The length counts the command, the index and the checksum besides the payload, so an image
    // of 2712 bytes gives 2715.
    const std::size_t length = payload.size() + 3;
    ByteVector frame;
    frame.reserve(length + 4);
    for (std::uint8_t b : {std::uint8_t(0xFF), std::uint8_t(0x55), std::uint8_t(length & 0xFF),
                           std::uint8_t(length >> 8), command, index})
        frame.push_back(b);
    for (std::uint8_t b : payload) frame.push_back(b);
    unsigned sum = 0;
    // Starts at the length and leaves the header out. The sum is kept in a wide type and cut to
    // its low eight bits when stored.
    for (std::size_t i = 2; i < frame.size(); ++i) sum += frame[i];
    frame.push_back(std::uint8_t(sum));
    return frame;
}

// Neighbouring bytes differ by 7, so data that lands one place off doesn't match, and another salt
// shifts the values. Everything wraps at 256: Pattern(12, 3) begins 94, 101, 108.
inline ByteVector Pattern(std::size_t size, unsigned salt) {
    ByteVector bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + salt * 31 + 1);
    return bytes;
}

// Takes a copy, which tests need for a before and after comparison because the spans below look
// into the live model.
inline ByteVector ToVector(std::span<const std::uint8_t> bytes) { return ByteVector(bytes.begin(), bytes.end()); }

class RecordingBoxes : public MessageBoxSink {
public:
    std::vector<std::string> shown;
    // Stores its own string, since the view need not outlive the call.
    void ShowMessageBox(std::string_view text) override { shown.emplace_back(text); }
};

// Counts group binds only. The other two calls are accepted and leave no trace, so a count of 0
// says nothing about them.
class RecordingBinder : public CurveBinder {
public:
    int groupBinds = 0;
    void Bind(Group) override { ++groupBinds; }
    void BindOutputChannel(int) override {}
    void BindEqBand(int, int) override {}
};

// Zero model with output mode Sing in both images, fresh frame buffers,
// meter state and queue, the serial link active, recording sinks in place.
class ProtocolTest : public ::testing::Test {
protected:
    // Tests also call this in the middle of their loops, so it has to clear the recorders itself
    // and not count on a new fixture.
    void SetUp() override {
        Model& model = TheModel();
        // Comes before the binder is set, because the assignment replaces the whole model, its
        // curves pointer included.
        model = Model{};
        model.curves = &binder;
        model.image.outputMode = 1;
        // Both images get the same mode; a difference between them would count as an edit still to
        // be sent.
        model.sentImage.outputMode = 1;
        ResetFrameBuffers();
        ResetMeterState();
        ResetSharedProtocolState(Link::Serial);
        messages.Clear();
        boxes.shown.clear();
        binder.groupBinds = 0;
        SetParserSinks(&messages, &boxes);
    }
    // The model and the parser sinks outlive the fixture, whose members they point to, so these
    // pointers have to go before it is destroyed.
    void TearDown() override {
        SetParserSinks(nullptr, nullptr);
        TheSendQueue().Clear();
        TheModel() = Model{};
        TheProtocolState().activeLink = Link::None;
    }

    std::span<std::uint8_t> Image() { return Bytes(m.image); }
    std::span<std::uint8_t> SentImage() { return Bytes(m.sentImage); }
    std::span<std::uint8_t> System() { return Bytes(m.system); }
    std::span<std::uint8_t> SentSystem() { return Bytes(m.sentSystem); }

    // Refers to the one shared model. SetUp assigns into it in place, so the reference stays good.
    Model& m = TheModel();
    MessageRecorder messages;
    RecordingBoxes boxes;
    RecordingBinder binder;
};

}  // namespace t6::test
