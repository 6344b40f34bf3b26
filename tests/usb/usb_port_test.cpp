// SPDX-License-Identifier: GPL-3.0-or-later
// The USB link against the simulated chip with the virtual unit behind it:
// cutting frames into reports, opening, synchronising, answers spread over
// many reports, silence, unplugging and failed report writes.
#include "link/usb_port.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "usb_test_support.h"

namespace t6::testing {
namespace {

// Builds the expected wire frame by hand, so tests compare against bytes that do not come from the
// link's own sender. The length counts command, index, payload and checksum, low byte first; the
// two header bytes and the length itself come on top. A 5-byte payload gives length 8 and a frame
// of 12 bytes.
std::vector<std::uint8_t> SealedFrame(std::uint8_t command, std::uint8_t index, std::span<const std::uint8_t> payload) {
    const std::size_t length = payload.size() + 3;
    std::vector<std::uint8_t> frame(length + 4);
    const std::uint8_t head[] = {0xFF, 0x55, std::uint8_t(length), std::uint8_t(length >> 8), command, index};
    std::copy(std::begin(head), std::end(head), frame.begin());
    std::copy(payload.begin(), payload.end(), frame.begin() + 6);
    // The checksum is the low eight bits of the sum from the length field up to the byte before
    // it; the FF 55 header is left out. With no payload and index 0 it is 3 plus the command.
    frame.back() = std::uint8_t(std::accumulate(frame.begin() + 2, frame.end() - 1, 0u));
    return frame;
}

// An empty span counts as all zero, so the padding checks also hold for a frame that fills its
// last report exactly, such as 31 or 62 bytes.
bool AllZero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// --- cutting reports -------------------------------------------------------

FrameRecord RecordWithFrame(std::size_t frameSize) {
    // The frame's size is not stored separately: FrameBytes takes it from the length field, which
    // is why length is the total less header and length bytes. frameSize must be at least 4, or
    // the subtraction wraps.
    FrameRecord record{};
    ClearWithHeader(record);
    const std::size_t length = frameSize - 4;
    record.bytes[2] = std::uint8_t(length);
    record.bytes[3] = std::uint8_t(length >> 8);
    // Neighbouring bytes differ by 13 and the pattern repeats only after 256 bytes, so a report
    // cut one byte off, or sent twice, does not match.
    for (std::size_t i = 4; i < frameSize; ++i) record.bytes[i] = std::uint8_t(i * 13 + 5);
    // Bytes past the frame must never leave.
    std::fill(record.bytes.begin() + std::ptrdiff_t(frameSize), record.bytes.end(), 0xEE);
    return record;
}

// Each frame is cut until CutReport says there is no more, then the joined reports are compared
// with the frame. For 2719 bytes, 87 full reports carry 2697, and the 88th carries the remaining
// 22 and 9 zeros.
TEST(CutReport, CutsAFrameInto31ByteReportsWithAZeroPaddedLast) {
    struct Case {
        std::size_t frameSize, reports, lastBytes;
    };
    const Case cases[] = {
        {7, 1, 7},                                 // shortest frame
        {12, 1, 12},                               // an EQ band
        {31, 1, 31},                               // exactly one report, none partial
        {32, 2, 1},  {62, 2, 31}, {2719, 88, 22},  // a whole image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSize);
        const FrameRecord record = RecordWithFrame(c.frameSize);
        const std::span<const std::uint8_t> frame = FrameBytes(record);
        ASSERT_EQ(frame.size(), c.frameSize);
        std::vector<std::uint8_t> sent;
        std::size_t reports = 0;
        UsbReport report;
        // The position moves by a whole report even after a partial one, so it ends at or past the
        // frame's end and the next call returns false. A 31-byte frame ends at position 31 with
        // one report, not with an empty second one.
        for (std::size_t position = 0; CutReport(frame, position, report); position += kUsbReportBytes) {
            ++reports;
            sent.insert(sent.end(), report.begin(), report.end());
        }
        EXPECT_EQ(reports, c.reports);
        EXPECT_TRUE(AllZero(report)) << "no report: the buffer is left cleared";
        ASSERT_EQ(sent.size(), 31 * c.reports);
        EXPECT_TRUE(std::equal(record.bytes.begin(), record.bytes.begin() + std::ptrdiff_t(c.frameSize), sent.begin()));
        // The record holds 0xEE behind the frame, so a cut that read too far would show up here
        // instead of passing as padding.
        EXPECT_TRUE(AllZero(std::span(sent).subspan(c.frameSize)));
        // Checks the table's own figures: 62 bytes in 2 reports leave 62 - 31 = 31 for the last.
        EXPECT_EQ(c.frameSize - 31 * (c.reports - 1), c.lastBytes);
    }
}

// Position 62 still has 38 of the 100 bytes ahead and fills a report. Position 93 has only bytes
// 93 to 99 left, so the last of them lands at index 6 and zeros follow from index 7.
TEST(CutReport, StartsAtItsPositionAndAFrameLongerThanTheRecordHasNone) {
    const FrameRecord record = RecordWithFrame(100);
    UsbReport report;
    ASSERT_TRUE(CutReport(FrameBytes(record), 62, report));
    EXPECT_TRUE(std::equal(report.begin(), report.end(), record.bytes.begin() + 62));
    ASSERT_TRUE(CutReport(FrameBytes(record), 93, report));
    EXPECT_EQ(report[6], record.bytes[99]);
    EXPECT_TRUE(AllZero(std::span(report).subspan(7)));

    FrameRecord tooLong = RecordWithFrame(12);
    tooLong.bytes[2] = 0xFF;  // length 0x11FF: past the record's frame area
    tooLong.bytes[3] = 0x11;
    EXPECT_FALSE(CutReport(FrameBytes(tooLong), 0, report));
}

// --- the link --------------------------------------------------------------

class UsbLinkTest : public UsbFixture {};

TEST_F(UsbLinkTest, OpenSetsTheLineByControlTransferAndCloseGivesTheInterfaceBack) {
    CUsbPort port(host, bus, QuickTimings());
    ASSERT_TRUE(port.Open(kBridgePath).ok());
    EXPECT_EQ(port.Path(), kBridgePath);
    EXPECT_EQ(port.VendorId(), 0x1A86);
    EXPECT_EQ(port.ProductId(), 0xE010);
    EXPECT_EQ(port.Version(), 0x0100);
    EXPECT_EQ(chip->Controls(), std::vector{UnitLineSetReport()});
    EXPECT_FALSE(chip->KernelDriverBound());

    port.Close();
    EXPECT_TRUE(chip->KernelDriverBound());
    // The order matters: the kernel driver must let go of the interface before it can be claimed,
    // and gets it back only after the release.
    EXPECT_EQ(chip->Events(),
              (std::vector<std::string>{"open", "detach 0", "claim 0", "release 0", "attach 0", "close"}));

    // The chip may have lost its settings in between (a re-plug): every open sends them.
    ASSERT_TRUE(port.Open(kBridgePath).ok());
    // The chip's record of control transfers runs on across opens, so the second open makes it two
    // equal entries.
    EXPECT_EQ(chip->Controls(), std::vector(2, UnitLineSetReport()));
    EXPECT_TRUE(ui.BoxTexts().empty());
}

TEST_F(UsbLinkTest, OpenFailuresShowTheirBox) {
    struct Case {
        const char* name;
        std::function<std::string(FakeUsbBackend&)> prepare;  // returns the path to open
        OpenStatus status;
        std::string box;
    };
    // A peer that answers nothing is enough here, since the foreign chip is turned away before any
    // data is exchanged.
    const auto quiet = [](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>{}; };
    const Case cases[] = {
        {"no bridge there", [](FakeUsbBackend&) { return std::string("USB:9-9"); }, OpenStatus::Failed,
         kUsbOpenFailedText},
        {"no permission",
         [&](FakeUsbBackend&) {
             // The refusal stays on this chip for the rest of the loop. The case after it opens
             // another path and is not affected.
             chip->DenyAccess();
             return std::string(kBridgePath);
         },
         OpenStatus::AccessDenied, kUsbOpenFailedText},
        {"another chip",
         [&](FakeUsbBackend& b) {
             b.Plug("USB:2-1", std::make_shared<FakeCh9326>(quiet, UsbDeviceIds{0x1A86, 0x7523, 0x0254}));
             return std::string("USB:2-1");
         },
         OpenStatus::Failed, kUsbIdsWrongText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own recorder, so the box list holds just what this one open showed.
        RecordingUi boxes;
        CUsbPort port(LinkHost{&messages, &boxes}, bus, QuickTimings());
        const OpenResult result = port.Open(c.prepare(bus));
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(boxes.BoxTexts(), std::vector<std::string>{c.box});
        if (c.status == OpenStatus::AccessDenied) {
            EXPECT_NE(result.hintEnglish.find("70-t6-ch9326.rules"), std::string::npos);
            EXPECT_NE(result.hintChinese.find("70-t6-ch9326.rules"), std::string::npos);
        }
    }
}

// The bridge has to be opened before it is turned away, so the failing path must undo the detach.
// The empty control list shows that the ids are checked before the line settings go out.
TEST_F(UsbLinkTest, WrongIdsHandTheInterfaceBack) {
    auto other = std::make_shared<FakeCh9326>([](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>{}; },
                                              UsbDeviceIds{0x1A86, 0x7523, 0x0254});
    bus.Plug("USB:2-1", other);
    CUsbPort port(host, bus, QuickTimings());
    EXPECT_FALSE(port.Open("USB:2-1").ok());
    EXPECT_TRUE(other->KernelDriverBound());
    EXPECT_TRUE(other->Controls().empty()) << "a foreign chip gets no line settings";
}

// Connects and reads names, system record and image as the connection
// procedure does, while the unit's answers arrive in reports of `chunk` bytes.
class UsbSyncTest : public UsbFixture, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(UsbSyncTest, ConnectsAndSynchronisesOverTheBridge) {
    // These values are set in the unit alone while the model still holds the defaults, so they can
    // only reach the model by being read over the link.
    sim::UnitState& unit = session->Core().State();
    unit.image.echoA.volume = 33;
    unit.image.musicLeft.bands[4].gainCode = 150;
    std::memcpy(unit.image.presetName.data(), "Over USB            ", kPresetNameLength);
    unit.system.inputSelect = 5;
    const ParamImage unitImage = unit.image;
    // With 1 byte per report every answer is scattered over as many reports as it has bytes, and
    // the receiving side must join them again. 31 is the full report, 7 a size that does not
    // divide it.
    chip->SetInChunk(GetParam());

    CUsbPort port(host, bus, QuickTimings());
    OpenAndRequestInfo(port);
    ASSERT_TRUE(messages.WaitFor(WM_DEV_INFO, 5s)) << "the unit answered the device-information request";

    {
        // The worker is already running. Queueing, counting and numbering happen under one lock so
        // that it cannot take a frame before all 24 have their step.
        std::lock_guard lock(LinkLock());
        SendBulk(kCmdReadNames, 0);
        SendBulk(kCmdReadSystem, 0);
        SendBulk(kCmdReadImages, 0);
        const std::size_t steps = TheSendQueue().Count();
        ASSERT_EQ(steps, 24u);
        for (std::size_t i = 0; i < steps; ++i) TheSendQueue().ItemFrame(i)->progressStep = std::uint8_t(i + 1);
    }
    ASSERT_TRUE(messages.WaitFor(WM_DEV_SYSTEM_READ, 10s));
    ASSERT_TRUE(messages.WaitFor(WM_DEV_IMAGE_READ, 10s));
    port.Close();

    const Model& m = TheModel();
    EXPECT_EQ(std::memcmp(&m.image, &unitImage, sizeof(ParamImage)), 0);
    EXPECT_EQ(m.system.inputSelect, 5);
    EXPECT_EQ(std::string(m.bank.slots[20].presetName.data(), 2), "F5");
    EXPECT_EQ(messages.Count(WM_LINK_FAILED), 0);
    std::vector<int> steps(24);
    std::iota(steps.begin(), steps.end(), 1);
    // An exact match with 1 to 24 means that each numbered frame moved the progress once and in
    // order, with none skipped or repeated.
    EXPECT_EQ(ui.Positions(), steps);

    // The line was set before any data: the unit saw a clean first frame.
    const std::vector<std::uint8_t> uart = chip->UartReceived();
    const std::vector<std::uint8_t> infoRequest = SealedFrame(kCmdDeviceInfo, 0, {});
    ASSERT_GE(uart.size(), infoRequest.size());
    EXPECT_TRUE(std::equal(infoRequest.begin(), infoRequest.end(), uart.begin()));
}

INSTANTIATE_TEST_SUITE_P(AnswerReportSizes, UsbSyncTest, ::testing::Values(31, 7, 1),
                         [](const auto& info) { return "Chunk" + std::to_string(info.param); });

// The index of the report whose data starts with `head`, or -1.
int FindReport(const std::vector<Report>& reports, std::span<const std::uint8_t> head, std::size_t from = 0) {
    // Byte 0 of a report is its count of data bytes, so the comparison starts at byte 1. The head
    // may be at most 31 bytes long, or it would run past the report.
    for (std::size_t i = from; i < reports.size(); ++i)
        if (std::equal(head.begin(), head.end(), reports[i].begin() + 1)) return int(i);
    return -1;
}

TEST_F(UsbLinkTest, FramesLeaveAsFull31ByteReports) {
    CUsbPort port(host, bus, QuickTimings());
    OpenAndRequestInfo(port);
    ASSERT_TRUE(messages.WaitFor(WM_DEV_INFO, 5s));

    // An edit becomes a 12-byte frame (command 3, band 0) in one report.
    TheModel().image.musicLeft.bands[0].gainCode = 99;
    // Nothing is queued for this edit: the running link finds the changed band itself. The
    // expected frame is therefore built from the model after the edit.
    const std::vector<std::uint8_t> band = SealedFrame(kCmdEqBand, 0, Bytes(TheModel().image.musicLeft.bands[0]));
    ASSERT_EQ(band.size(), 12u);
    int at = -1;
    // The worker sends in its own time, so the test looks every 10 ms for up to about 5 seconds.
    for (int wait = 0; wait < 500 && at < 0; ++wait) {
        std::this_thread::sleep_for(10ms);
        at = FindReport(chip->OutReports(), band);
    }
    ASSERT_GE(at, 0);
    const Report single = chip->OutReports()[std::size_t(at)];
    EXPECT_EQ(single[0], 31);
    // One count byte and 12 frame bytes take indexes 0 to 12; the rest of the report is padding.
    EXPECT_TRUE(AllZero(std::span(single).subspan(13)));

    // The whole image goes out as 88 reports, the last with 22 frame bytes and 9 zeros.
    std::vector<std::uint8_t> image;
    {
        // The expected frame is built under the same lock that queues the write, so both are taken
        // from the same state of the image.
        std::lock_guard lock(LinkLock());
        image = SealedFrame(kCmdWriteImages, 0, Bytes(TheModel().image));
        SendBulk(kCmdWriteImages, 0);
    }
    ASSERT_EQ(image.size(), 2719u);
    for (int wait = 0; wait < 500 && TheProtocolState().transferBusy; ++wait) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(TheProtocolState().transferBusy) << "the unit acknowledged the image";
    port.Close();

    const std::vector<Report> reports = chip->OutReports();
    // Header, length, command and index are enough to find the image's first report; the whole
    // frame would not fit in one.
    const int first = FindReport(reports, std::span(image).first(6));
    ASSERT_GE(first, 0);
    ASSERT_GE(reports.size(), std::size_t(first) + 88);
    std::vector<std::uint8_t> data;
    // The 88 reports must follow one another directly. A report of another frame between them
    // would break the comparison below.
    for (std::size_t i = std::size_t(first); i < std::size_t(first) + 88; ++i) {
        EXPECT_EQ(reports[i][0], 31);
        data.insert(data.end(), reports[i].begin() + 1, reports[i].end());
    }
    EXPECT_TRUE(std::equal(image.begin(), image.end(), data.begin()));
    EXPECT_TRUE(AllZero(std::span(data).subspan(image.size())));
    EXPECT_EQ(data.size() - image.size(), 9u);
    EXPECT_EQ(std::memcmp(&session->Core().State().image, &TheModel().image, sizeof(ParamImage)), 0);
}

// Together with the next test this pins the limit: five failed writes in a row are survived, the
// sixth ends the link. A report dropped instead of repeated would leave a gap of 31 bytes in its
// frame.
TEST_F(UsbLinkTest, FailedReportWritesAreWrittenAgainWithoutLosingBytes) {
    CUsbPort port(host, bus, QuickTimings());
    OpenAndRequestInfo(port);
    ASSERT_TRUE(messages.WaitFor(WM_DEV_INFO, 5s));
    TheModel().image.echoB.volume = 12;
    {
        std::lock_guard lock(LinkLock());
        chip->FailNextOutReports(5);  // one short of what ends the link
        SendBulk(kCmdWriteImages, 0);
    }
    for (int wait = 0; wait < 500 && TheProtocolState().transferBusy; ++wait) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(TheProtocolState().transferBusy);
    EXPECT_EQ(messages.Count(WM_LINK_FAILED), 0);
    port.Close();
    EXPECT_EQ(session->Core().State().image.echoB.volume, 12) << "the image arrived whole";
}

TEST_F(UsbLinkTest, SixFailedReportWritesEndTheLink) {
    CUsbPort port(host, bus, QuickTimings());
    OpenAndRequestInfo(port);
    ASSERT_TRUE(messages.WaitFor(WM_DEV_INFO, 5s));
    // The test queues nothing more, so the failures are met by what the link sends of its own
    // accord once connected.
    chip->FailNextOutReports(6);
    const std::optional<Posted> failed = messages.WaitFor(WM_LINK_FAILED, 5s);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->wparam, 2);
    // The device information was already answered, so lparam is 0; it is 1 when that request is
    // still the one in flight.
    EXPECT_EQ(failed->lparam, 0);
}

// Silence and unplugging run with the link's own timings: they are about how
// soon the link gives up.
TEST_F(UsbLinkTest, AUnitThatNeverAnswersGetsTheFrameThreeTimesThenTheSearchEnds) {
    chip->SetUnitSilent(true);
    CUsbPort port(host, bus);
    const auto start = std::chrono::steady_clock::now();
    OpenAndRequestInfo(port);
    const std::optional<Posted> failed = messages.WaitFor(WM_LINK_FAILED, 8s);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->wparam, 2);
    EXPECT_EQ(failed->lparam, 1) << "the frame in flight was the device-information request";
    // Writes at about 0, 1 and 2 seconds and a last wait of one second give about 3 seconds; the
    // bounds leave room on both sides.
    EXPECT_GE(elapsed, 2500ms);
    EXPECT_LE(elapsed, 4500ms);
    port.Close();
    // The rule of every link: written three times in all, a second apart.
    EXPECT_EQ(chip->OutReports().size(), 3u);
}

TEST_F(UsbLinkTest, AFrameTheUnitMissedIsWrittenAgainAsOnTheSerialLink) {
    // The unit misses the first report it is sent, then answers as ever.
    auto missed = std::make_shared<std::atomic<int>>(0);
    auto unit = SimUnitPeer(session);
    // The first call swallows the bytes without passing them to the unit. The 7-byte request fits
    // in one report, so the whole frame is lost and the repeat is the first the unit sees of it.
    auto forgetful = std::make_shared<FakeCh9326>([missed, unit](std::span<const std::uint8_t> bytes) {
        if (missed->fetch_add(1) == 0) return std::vector<std::uint8_t>{};
        return unit(bytes);
    });
    bus.Plug("USB:1-5", forgetful);
    UsbTimings timings = QuickTimings();
    timings.cycle.answerWait = 100ms;
    CUsbPort port(host, bus, timings);
    // The fixture's helper opens its own bridge path, so its steps are repeated here for the
    // second bridge, in the same order.
    ASSERT_TRUE(port.Open("USB:1-5").ok());
    CommitImage(true);
    TheSendQueue().Clear();
    SendBulk(kCmdDeviceInfo, 0);
    ASSERT_TRUE(port.StartMonitoring());
    ASSERT_TRUE(messages.WaitFor(WM_DEV_INFO, 5s));
    port.Close();
    const std::vector<Report> reports = forgetful->OutReports();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0], reports[1]) << "the request, twice";
    // Behind the count byte come two header and two length bytes, which puts the command at index
    // 5.
    EXPECT_EQ(reports[1][5], kCmdDeviceInfo);
    EXPECT_EQ(messages.Count(WM_LINK_FAILED), 0);
}

TEST_F(UsbLinkTest, ClosingWhileAnAnswerIsAwaitedIsNoLinkFailure) {
    chip->SetUnitSilent(true);
    CUsbPort port(host, bus);
    OpenAndRequestInfo(port);
    std::this_thread::sleep_for(500ms);  // the request is out, the link waits
    const auto start = std::chrono::steady_clock::now();
    port.Close();
    // Sitting out all three attempts would take about 2.5 seconds more from here, so staying below
    // 2 seconds shows that the wait was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms) << "the close did not sit out the silence";
    EXPECT_FALSE(port.IsRunning());
    EXPECT_FALSE(messages.WaitFor(WM_LINK_FAILED, 100ms));
}

TEST_F(UsbLinkTest, ClosingDuringThePauseAfterAStoredFrameWaitsItOut) {
    UsbTimings timings = QuickTimings();
    // Long enough to tell the pause from ordinary delays, and for the 5 ms polling below to call
    // Close while it is still running.
    timings.cycle.longPause = 600ms;
    CUsbPort port(host, bus, timings);
    OpenAndRequestInfo(port);
    ASSERT_TRUE(messages.WaitFor(WM_DEV_INFO, 5s));
    {
        std::lock_guard lock(LinkLock());
        SendBulk(kCmdWriteSystem, 0);  // the unit stores it: the long pause follows
    }
    const auto isSystemWrite = [](const Report& r) { return r[1] == 0xFF && r[2] == 0x55 && r[5] == kCmdWriteSystem; };
    bool out = false;
    for (int wait = 0; wait < 500 && !out; ++wait) {
        std::this_thread::sleep_for(5ms);
        const std::vector<Report> reports = chip->OutReports();
        out = std::any_of(reports.begin(), reports.end(), isSystemWrite);
    }
    ASSERT_TRUE(out);
    port.Close();
    // Nothing goes out after the pause, so the last report marks its start.
    EXPECT_GE(std::chrono::steady_clock::now() - chip->LastOutAt(), timings.cycle.longPause);
    EXPECT_EQ(messages.Count(WM_LINK_FAILED), 0);
}

class UsbLossTest : public UsbFixture {
protected:
    // Connects, then `lose` takes the unit or the bridge away: the link must
    // report the failure within about three seconds of it.
    void ExpectLinkFailureAfter(const std::function<void()>& lose) {
        // Each loss starts from a link that has already had an answer, so this covers losing a
        // unit and not failing to find one.
        CUsbPort port(host, bus);
        OpenAndRequestInfo(port);
        ASSERT_TRUE(messages.WaitFor(WM_DEV_INFO, 5s));
        const auto start = std::chrono::steady_clock::now();
        lose();
        const std::optional<Posted> failed = messages.WaitFor(WM_LINK_FAILED, 8s);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->wparam, 2);
        EXPECT_EQ(failed->lparam, 0);
        EXPECT_LE(elapsed, 4000ms);
        port.Close();
        // The worker must also be gone when the link ended by itself and Close came afterwards.
        EXPECT_FALSE(port.IsRunning());
    }
};

TEST_F(UsbLossTest, AUnitThatFallsSilentEndsTheLink) {
    ExpectLinkFailureAfter([&] { chip->SetUnitSilent(true); });
}

TEST_F(UsbLossTest, ABridgeWhoseInEndpointStallsEndsTheLink) {
    // Only the reading direction fails here; the bridge stays plugged in, unlike in the next test.
    ExpectLinkFailureAfter([&] { chip->FailInTransfers(UsbStatus::Pipe); });
}

TEST_F(UsbLossTest, PullingTheBridgeEndsTheLink) {
    ExpectLinkFailureAfter([&] { chip->Unplug(); });
    std::vector<std::string> none;
    // An unplugged bridge also leaves the bus listing, so a new search does not offer it.
    EXPECT_EQ(bus.ListPaths(0x1A86, 0xE010), none);
}

}  // namespace
}  // namespace t6::testing
