// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge layer against a simulated chip: opening and giving the
// interface back, the line report, report framing both ways, the reader's
// buffer, and losing the bridge.
#include "link/ch9326_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_ch9326.h"

namespace t6 {
namespace {

using testing::FakeCh9326;
using testing::FakeUsbBackend;

// Compares what Ch9326Bridge reports with what the simulated chip recorded; each BridgeTest case
// has an echoing chip plugged in at USB:1-4. Written bytes are echoed only after SetLine has
// matched the rates, and they show up in BytesWaiting only while the reader runs, so tests that
// read data back call Open, SetLine and StartReader before the write. The reader works in the
// background, so arrivals are awaited with Eventually or WaitAndRead. The tests outside the
// fixture cover the line encoder, the listing of paths and the real backend.
constexpr Ch9326Line kUnitLine{13, 4, 1, 4, 48};

// Waits up to two seconds for the condition.
template <typename Condition>
bool Eventually(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last check after the deadline, so a condition that came true during the final sleep
    // still counts.
    return condition();
}

std::vector<std::uint8_t> ReadAll(Ch9326Bridge& bridge) {
    std::vector<std::uint8_t> bytes(bridge.BytesWaiting());
    // Trims the buffer to what was really read. Bytes that arrive after BytesWaiting was asked
    // stay in the bridge for a later read.
    bytes.resize(bridge.ReadWaiting(bytes));
    return bytes;
}

TEST(Ch9326Line, EncodesTheUnitLineAndRefusesOthers) {
    struct Case {
        Ch9326Line line;
        bool supported;
    };
    const Case cases[] = {
        {{13, 4, 1, 4, 48}, true},  {{13, 4, 1, 4, 7}, true},  // the interval passes through as it is
        {{12, 4, 1, 4, 48}, false},                            // another rate
        {{13, 0, 1, 4, 48}, false},                            // parity
        {{13, 4, 2, 4, 48}, false},                            // stop bits
        {{13, 4, 1, 3, 48}, false},                            // data bits
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, kCh9326ReportSize> report;
        // Filled with a non-zero pattern first, so the zero check on byte 5 onwards proves that
        // the encoder wrote those bytes and did not just leave them.
        report.fill(0xAA);
        ASSERT_EQ(EncodeCh9326Line(c.line, report), c.supported) << int(c.line.rate);
        if (!c.supported) continue;
        // The fifth byte is the interval itself: 48 must appear as 0x30, and 7 as 0x07.
        const std::array<std::uint8_t, 5> head{0xFF, 0xC7, 0x83, 0xCC, c.line.interval};
        EXPECT_TRUE(std::equal(head.begin(), head.end(), report.begin()));
        EXPECT_TRUE(std::all_of(report.begin() + 5, report.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

class BridgeTest : public ::testing::Test {
protected:
    // The unit here echoes what its UART receives.
    std::shared_ptr<FakeCh9326> chip = std::make_shared<FakeCh9326>(
        [](std::span<const std::uint8_t> bytes) { return std::vector<std::uint8_t>(bytes.begin(), bytes.end()); });
    FakeUsbBackend bus;
    // Declared after bus so that it is destroyed before it: the bridge is built on that bus and
    // may still hold a device when a test ends without Close.
    Ch9326Bridge bridge{bus};

    void SetUp() override { bus.Plug("USB:1-4", chip); }
};

TEST_F(BridgeTest, OpenTakesTheInterfaceFromTheHidDriverAndCloseGivesItBack) {
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    EXPECT_FALSE(chip->KernelDriverBound());
    UsbDeviceIds ids;
    ASSERT_TRUE(bridge.GetAttributes(ids));
    EXPECT_EQ(ids.vendorId, 0x1A86);
    EXPECT_EQ(ids.productId, 0xE010);
    EXPECT_EQ(ids.version, 0x0100);
    bridge.Close();
    EXPECT_TRUE(chip->KernelDriverBound());
    // The chip insists on this order: it answers Busy to a claim while the driver is bound, and to
    // an attach while the interface is claimed.
    const std::vector<std::string> expected{"open", "detach 0", "claim 0", "release 0", "attach 0", "close"};
    EXPECT_EQ(chip->Events(), expected);
}

TEST_F(BridgeTest, SetLineGoesAsSetReportControlTransfer) {
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    ASSERT_TRUE(bridge.SetLine(kUnitLine));
    // Compares the whole recorded transfer, so the request codes, the report number, the length of
    // 32 and the zero padding are checked together.
    EXPECT_EQ(chip->Controls(), std::vector{testing::UnitLineSetReport()});
    EXPECT_TRUE(chip->LineAt115200());
    EXPECT_TRUE(chip->OutReports().empty()) << "line settings on the interrupt endpoint would be data";
}

TEST_F(BridgeTest, DataBeforeTheLineSettingsIsGarbledAndUnanswered) {
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    ASSERT_TRUE(bridge.StartReader());
    // The line bytes on the interrupt endpoint are only data for the UART.
    const std::vector<std::uint8_t> lineAsData{0xFF, 0xC7, 0x83, 0xCC, 0x30};
    ASSERT_TRUE(bridge.WriteReport(lineAsData));
    EXPECT_FALSE(chip->LineAt115200());
    const std::vector<std::uint8_t> frame{0xFF, 0x55, 0x03, 0x00, 0x7F, 0x00, 0x82};
    ASSERT_TRUE(bridge.WriteReport(frame));
    // While the rates differ the chip turns each byte into a zero, so the 5 line bytes and the 7
    // frame bytes arrive as twelve zeros.
    EXPECT_EQ(chip->UartReceived(), std::vector<std::uint8_t>(lineAsData.size() + frame.size(), 0));
    // Leaves the reader time for several IN polls of about 5 ms, so the count of 0 means that no
    // answer came, not that it is still on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(bridge.BytesWaiting(), 0u);

    ASSERT_TRUE(bridge.SetLine(kUnitLine));
    ASSERT_TRUE(bridge.WriteReport(frame));
    // Exactly the 7 bytes of this frame are expected: the answers to the garbled writes were never
    // queued for the host, so nothing can precede it.
    ASSERT_TRUE(Eventually([&] { return bridge.BytesWaiting() == frame.size(); }));
    EXPECT_EQ(ReadAll(bridge), frame);
}

TEST_F(BridgeTest, AWaitForBytesEndsWithTheBytesTheWakeUpOrTheLoss) {
    using namespace std::chrono_literals;
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    ASSERT_TRUE(bridge.SetLine(kUnitLine));
    ASSERT_TRUE(bridge.StartReader());
    std::vector<std::uint8_t> out(64);
    const std::vector<std::uint8_t> frame{0xFF, 0x55, 0x03, 0x00, 0x7F, 0x00, 0x82};
    ASSERT_TRUE(bridge.WriteReport(frame));
    // The echo comes in while the wait runs; a wait of a minute ends with it.
    std::size_t got = 0;
    while (got < frame.size()) got += bridge.WaitAndRead(std::span(out).subspan(got), 60s);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), out.begin()));

    // Another thread's wake-up ends a wait with nothing to read, and every
    // later one, until the bridge is opened again.
    std::thread waker([&] { bridge.WakeWaiters(); });
    EXPECT_EQ(bridge.WaitAndRead(out, 60s), 0u);
    waker.join();
    EXPECT_EQ(bridge.WaitAndRead(out, 60s), 0u);
    bridge.Close();
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    ASSERT_TRUE(bridge.StartReader());
    EXPECT_EQ(bridge.WaitAndRead(out, 20ms), 0u) << "a plain timeout again";

    // An unplug the reader sees ends the wait too.
    std::thread unplug([&] { chip->Unplug(); });
    // A loss returns 0 just as a timeout or a wake-up does, so a caller has to ask IsAttached to
    // tell them apart.
    EXPECT_EQ(bridge.WaitAndRead(out, 60s), 0u);
    unplug.join();
    EXPECT_FALSE(bridge.IsAttached());
}

// Needs neither SetLine nor the reader: the chip logs an OUT report whatever its line rate, and
// only that log is examined.
TEST_F(BridgeTest, WriteReportFramesCountDataAndZeros) {
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    struct Case {
        std::size_t size;
        bool accepted;
    };
    // A report is 32 bytes with the count in the first, which leaves 31 for data. So 31 is the
    // largest size accepted, and 32 must be refused without a report reaching the chip. An empty
    // write still sends one report, with a count of 0.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{12, true}, Case{31, true}, Case{32, false}}) {
        std::vector<std::uint8_t> data(c.size);
        // The values start at 0x10 and are never zero, so a data byte cannot pass for padding.
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(0x10 + i);
        const std::size_t before = chip->OutReports().size();
        ASSERT_EQ(bridge.WriteReport(data), c.accepted) << c.size;
        const auto reports = chip->OutReports();
        ASSERT_EQ(reports.size(), before + (c.accepted ? 1 : 0));
        if (!c.accepted) continue;
        const auto& report = reports.back();
        EXPECT_EQ(report[0], c.size);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), report.begin() + 1));
        EXPECT_TRUE(std::all_of(report.begin() + 1 + std::ptrdiff_t(c.size), report.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST_F(BridgeTest, ReaderCollectsSmallReportsAndHandsOutAnyPortion) {
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    ASSERT_TRUE(bridge.SetLine(kUnitLine));
    // With 3 data bytes to a report, the 31 bytes sent come back as ten reports of 3 and one of 1,
    // so the reader has to join eleven pieces.
    chip->SetInChunk(3);
    ASSERT_TRUE(bridge.StartReader());
    for (const bool reportSizedPackets : {false, true}) {
        SCOPED_TRACE(reportSizedPackets ? "two reports per transfer" : "one report per transfer");
        // With two reports to a transfer, the eleven pieces take six transfers, and the last one
        // ends in an empty report. The reader must go by the count in each report instead of
        // taking the transfer as one block.
        chip->SetReportSizedPackets(reportSizedPackets);
        std::vector<std::uint8_t> sent(31);
        for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = std::uint8_t(i + 1);
        ASSERT_TRUE(bridge.WriteReport(sent));
        ASSERT_TRUE(Eventually([&] { return bridge.BytesWaiting() == sent.size(); }));

        std::vector<std::uint8_t> first(10);
        // A short read must take the oldest 10 bytes and leave 21, so that this read followed by
        // the next gives back the order sent.
        ASSERT_EQ(bridge.ReadWaiting(first), 10u);
        EXPECT_EQ(bridge.BytesWaiting(), 21u);
        std::vector<std::uint8_t> received = first;
        const std::vector<std::uint8_t> rest = ReadAll(bridge);
        received.insert(received.end(), rest.begin(), rest.end());
        EXPECT_EQ(received, sent);
        EXPECT_EQ(bridge.BytesWaiting(), 0u);
    }
}

TEST_F(BridgeTest, AFullReaderBufferKeepsWhatCameFirst) {
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    ASSERT_TRUE(bridge.SetLine(kUnitLine));
    ASSERT_TRUE(bridge.StartReader());
    // The division drops any remainder, so the surplus is at least 20 * 31 - 30 = 590 bytes beyond
    // the capacity.
    const std::size_t reports = Ch9326Bridge::kReaderCapacity / 31 + 20;
    for (std::size_t r = 0; r < reports; ++r) {
        std::vector<std::uint8_t> data(31, std::uint8_t(r));
        ASSERT_TRUE(bridge.WriteReport(data));
    }
    ASSERT_TRUE(Eventually([&] { return bridge.BytesWaiting() == Ch9326Bridge::kReaderCapacity; }));
    // Gives the reader time to take in the surplus, so that later bytes have had their chance to
    // displace earlier ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<std::uint8_t> kept = ReadAll(bridge);
    ASSERT_EQ(kept.size(), Ch9326Bridge::kReaderCapacity);
    // Each byte carries its report's number modulo 256: bytes 0 to 30 hold 0, bytes 31 to 61 hold
    // 1. If old bytes were dropped for new ones, the pattern would shift and fail from the start.
    for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], std::uint8_t(i / 31)) << i;
}

TEST_F(BridgeTest, UnplugIsSeenByTheReaderAndByWrites) {
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    ASSERT_TRUE(bridge.StartReader());
    EXPECT_TRUE(bridge.IsAttached());
    chip->Unplug();
    EXPECT_TRUE(Eventually([&] { return !bridge.IsAttached(); }));
    EXPECT_FALSE(bridge.WriteReport(std::vector<std::uint8_t>{1, 2, 3}));
    // A lost bridge still counts as open until Close is called, so its owner has to close it after
    // a loss as well.
    EXPECT_TRUE(bridge.IsOpen());
    bridge.Close();
    EXPECT_FALSE(bridge.IsOpen());
    // The simulated bus keeps its entry for an unplugged chip but lists only those still present.
    EXPECT_EQ(bus.ListPaths(kCh9326VendorId, kCh9326ProductId).size(), 0u);
}

TEST_F(BridgeTest, InErrorsThatLastTheReadTimeoutMeanTheBridgeIsGone) {
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    ASSERT_TRUE(bridge.SetLine(kUnitLine));
    // The first value is the limit measured at the end of this test. At 1000 ms it is well above
    // the 100 ms burst and still fits in the two seconds that Eventually allows.
    bridge.SetTimeouts(1000, 2000);
    ASSERT_TRUE(bridge.StartReader());

    // A short burst of stalls passes, and data flows again after it.
    chip->FailInTransfers(UsbStatus::Pipe);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    chip->FailInTransfers(UsbStatus::Ok);
    const std::vector<std::uint8_t> data{1, 2, 3};
    ASSERT_TRUE(bridge.WriteReport(data));
    ASSERT_TRUE(Eventually([&] { return bridge.BytesWaiting() == data.size(); }));
    EXPECT_TRUE(bridge.IsAttached());

    // Errors that go on for the read timeout: the bridge counts as gone.
    const auto start = std::chrono::steady_clock::now();
    chip->FailInTransfers(UsbStatus::Io);
    ASSERT_TRUE(Eventually([&] { return !bridge.IsAttached(); }));
    // The clock was read before the errors began, so the measured span covers all of them. A
    // result near 900 ms would mean that the earlier 100 ms burst had been counted in.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(bridge.IsOpen()) << "closing is the link's decision";
}

TEST_F(BridgeTest, OpenFailuresSayWhy) {
    EXPECT_EQ(bridge.Open("USB:2-1"), UsbStatus::NotFound);

    // A second holder finds the interface taken and leaves the first one working.
    ASSERT_EQ(bridge.Open("USB:1-4"), UsbStatus::Ok);
    Ch9326Bridge second{bus};
    // The driver is already detached at this point, so the refusal comes from the claim, which the
    // chip ties to the first bridge's handle.
    EXPECT_EQ(second.Open("USB:1-4"), UsbStatus::Busy);
    EXPECT_FALSE(second.IsOpen());
    // Succeeds only if the first handle still holds the claim, because the chip answers Busy to
    // any other.
    EXPECT_TRUE(bridge.WriteReport(std::vector<std::uint8_t>{7}));
    bridge.Close();
    EXPECT_TRUE(chip->KernelDriverBound());

    chip->DenyAccess();
    EXPECT_EQ(bridge.Open("USB:1-4"), UsbStatus::Access);
    EXPECT_FALSE(bridge.IsOpen());
}

TEST_F(BridgeTest, RefusedClaimHandsTheInterfaceBackToTheDriver) {
    chip->RefuseNextClaim();
    EXPECT_EQ(bridge.Open("USB:1-4"), UsbStatus::Busy);
    EXPECT_FALSE(bridge.IsOpen());
    EXPECT_TRUE(chip->KernelDriverBound());
    // The refused claim leaves no event, and nothing was claimed that could be released; only the
    // detach has to be undone before the handle closes.
    const std::vector<std::string> expected{"open", "detach 0", "attach 0", "close"};
    EXPECT_EQ(chip->Events(), expected);
}

TEST(Ch9326List, OnlyBridgesAreListed) {
    FakeUsbBackend bus;
    EXPECT_TRUE(Ch9326Bridge::ListPaths(bus).empty());
    auto quiet = [](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>{}; };
    bus.Plug("USB:1-2", std::make_shared<FakeCh9326>(quiet));
    // Same vendor but another product, so a listing that matched the vendor alone would fail here.
    bus.Plug("USB:1-3", std::make_shared<FakeCh9326>(quiet, UsbDeviceIds{0x1A86, 0x7523, 0x0254}));  // a CH340
    bus.Plug("USB:3-1.4", std::make_shared<FakeCh9326>(quiet));
    // The paths come back sorted, because the simulated bus keeps its devices in a std::map.
    EXPECT_EQ(Ch9326Bridge::ListPaths(bus), (std::vector<std::string>{"USB:1-2", "USB:3-1.4"}));
}

// The real backend, on whatever bus this machine has (maybe none): a path no
// device has does not open, and listing does not fail.
TEST(LibusbBackend, APathWithoutADeviceDoesNotOpen) {
    Ch9326Bridge bridge{LibusbBackend()};
    const UsbStatus status = bridge.Open("USB:250-1.2.3");
    EXPECT_TRUE(status == UsbStatus::NotFound || status == UsbStatus::Io) << UsbStatusText(status);
    EXPECT_FALSE(bridge.IsOpen());
    // rfind with position 0 can match only at the start, which makes this a prefix test. With no
    // bridge attached the loop checks nothing.
    for (const std::string& path : Ch9326Bridge::ListPaths(LibusbBackend())) EXPECT_EQ(path.rfind("USB:", 0), 0u);
}

}  // namespace
}  // namespace t6
