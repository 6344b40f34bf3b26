// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual unit over a real pseudo-terminal: the program's side opens the
// slave as a serial port would be opened and talks to it.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "sim/virtual_unit.h"
#include "sim_support.h"

namespace t6::sim {
namespace {

using namespace test;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The program's end of the line: the slave opened raw.
class Port {
public:
    explicit Port(const std::string& path) {
        // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK
        // keeps a read without data from hanging the test.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // fd_ stays negative, which Open() reports and Close() skips.
        if (fd_ < 0) return;
        termios raw{};
        ::tcgetattr(fd_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(fd_, TCSANOW, &raw);
    }
    ~Port() { Close(); }
    // Resetting fd_ makes a second call harmless, such as the destructor's after an explicit
    // Close.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool Open() const { return fd_ >= 0; }
    // A short write counts as a failure too. The fatal assertion leaves only this function, so the
    // calling test runs on.
    void Write(const Bytes& bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Reads until `count` bytes arrived or `timeout` passed.
    Bytes Read(std::size_t count, std::chrono::milliseconds timeout = 2000ms) {
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + timeout;
        // On timeout the bytes received so far are returned, so callers compare the size or the
        // whole content.
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            // Waiting in slices of 20 ms brings the loop back to the deadline check even when the
            // line stays silent.
            if (::poll(&p, 1, 20) <= 0) continue;
            std::uint8_t buffer[4096];
            // Never takes more than was asked for, so bytes of a following frame stay in the line
            // for the next Read.
            const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

private:
    int fd_ = -1;
};

VirtualUnitOptions Options(FaultPlan faults = {}) {
    VirtualUnitOptions options;
    options.state = DefaultUnit();
    options.faults = std::move(faults);
    return options;
}

const Bytes kInfoRequest = BuildFrame(kCmdDeviceInfo, 0);
const Bytes kInfoAnswer = BuildFrame(kCmdDeviceInfo, 1, Bytes{1});

TEST(VirtualUnit, AnswersTheDeviceInformationRequestOverThePty) {
    VirtualUnit unit(Options());
    ASSERT_EQ(unit.Start(), std::nullopt);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(unit.SlavePath().rfind("/dev/pts/", 0), 0u);
    Port port(unit.SlavePath());
    ASSERT_TRUE(port.Open());
    port.Write(kInfoRequest);
    EXPECT_EQ(port.Read(kInfoAnswer.size()), kInfoAnswer);

    const auto log = unit.FrameLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].direction, Direction::ToUnit);
    EXPECT_EQ(log[0].bytes, kInfoRequest);
    EXPECT_EQ(log[1].direction, Direction::FromUnit);
    EXPECT_EQ(log[1].bytes, kInfoAnswer);
    EXPECT_EQ(unit.Counters().bytesIn, kInfoRequest.size());
    EXPECT_EQ(unit.Counters().bytesOut, kInfoAnswer.size());
}

TEST(VirtualUnit, AWholeImageArrivesIntactAtTheLinesPace) {
    VirtualUnit unit(Options());
    ASSERT_EQ(unit.Start(), std::nullopt);
    Port port(unit.SlavePath());
    port.Write(BuildFrame(kCmdReadImages, 0));
    // Seven bytes surround the payload: two of header, two of length, command, index and checksum.
    const Bytes answer = port.Read(sizeof(ParamImage) + 7);
    ASSERT_EQ(answer.size(), sizeof(ParamImage) + 7);
    EXPECT_TRUE(ChecksumMatches(answer));
    EXPECT_EQ(PayloadOf(answer), BytesOf(unit.State().image));
}

TEST(VirtualUnit, SettingsReachTheStateSeenByTests) {
    VirtualUnit unit(Options());
    ASSERT_EQ(unit.Start(), std::nullopt);
    Port port(unit.SlavePath());
    port.Write(BuildFrame(kCmdLevel, 1, Bytes{42}));  // echo A volume
    // Reading the acknowledgement first makes sure the unit has handled the frame before its state
    // is looked at.
    EXPECT_EQ(port.Read(7), Acknowledgement(kCmdLevel, kStatusAccepted));
    EXPECT_EQ(unit.State().image.echoA.volume, 42);
    // The value differs from the 42 sent above, so the image read next must reflect this edit and
    // not the earlier command.
    unit.EditState([](UnitState& s) { s.image.echoA.volume = 7; });
    port.Write(BuildFrame(kCmdReadImages, 0));
    EXPECT_EQ(
        PayloadOf(port.Read(sizeof(ParamImage) + 7)).at(offsetof(ParamImage, echoA) + offsetof(EchoRecord, volume)), 7);
}

TEST(VirtualUnit, KeepsServingWhenThePortIsClosedAndOpenedAgain) {
    VirtualUnit unit(Options());
    ASSERT_EQ(unit.Start(), std::nullopt);
    {
        Port port(unit.SlavePath());
        // Even a frame without payload takes seven bytes, so three cannot complete one. If they
        // were kept after the closure, the next request would be read as their continuation.
        port.Write(Bytes(kInfoRequest.begin(), kInfoRequest.begin() + 3));  // half a frame, then gone
        ASSERT_TRUE(unit.WaitForFrames(0, 10ms));
        // Gives the unit time to take in the fragment while the port is still open; the end of the
        // scope then closes it.
        std::this_thread::sleep_for(20ms);
    }
    // Lets the unit notice the closure before the line is opened again.
    std::this_thread::sleep_for(50ms);
    Port again(unit.SlavePath());
    ASSERT_TRUE(again.Open());
    again.Write(kInfoRequest);
    EXPECT_EQ(again.Read(kInfoAnswer.size()), kInfoAnswer);
    EXPECT_TRUE(unit.Serving());
    EXPECT_GE(unit.Counters().lineClosures, 1u);
}

TEST(VirtualUnit, HangsUpAfterTheGivenNumberOfFrames) {
    FaultPlan faults;
    // The one permitted frame is still answered in full; the line goes down after that.
    faults.hangUpAfter = 1;
    VirtualUnit unit(Options(faults));
    ASSERT_EQ(unit.Start(), std::nullopt);
    Port port(unit.SlavePath());
    port.Write(kInfoRequest);
    EXPECT_EQ(port.Read(kInfoAnswer.size()), kInfoAnswer);
    // The unit serves independently of the test's thread, so the hang-up has to be waited for.
    ASSERT_TRUE(unit.WaitStopped(2000ms));
    EXPECT_TRUE(unit.Counters().hungUp);
    // The program sees the line go: reading the slave ends in an error or end of file.
    std::uint8_t byte;
    pollfd p{::open(unit.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK), POLLIN, 0};
    // A failed open also shows that the line is gone, so there is nothing left to read in that
    // case.
    if (p.fd >= 0) {
        ::poll(&p, 1, 100);
        EXPECT_LE(::read(p.fd, &byte, 1), 0);
        ::close(p.fd);
    }
}

TEST(VirtualUnit, StopsPromptlyWhileTheProgramReadsNothing) {
    // A long answer that nobody reads must not keep Stop waiting.
    VirtualUnit unit(Options());
    ASSERT_EQ(unit.Start(), std::nullopt);
    Port port(unit.SlavePath());
    for (int i = 0; i < 5; ++i) port.Write(BuildFrame(kCmdReadImages, 0));
    // Stop should meet a unit that is already at work on the answers, not one that has yet to see
    // a request.
    ASSERT_TRUE(unit.WaitForFrames(1, 2000ms));
    const auto start = std::chrono::steady_clock::now();
    unit.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_FALSE(unit.Serving());
}

TEST(VirtualUnit, MakesAndRemovesTheSymlink) {
    const auto link = std::filesystem::temp_directory_path() / ("t6sim-link-" + std::to_string(::getpid()));
    VirtualUnitOptions options = Options();
    options.linkPath = link;
    {
        // The scope ends the unit's life before the last check, as its destructor is what has to
        // remove the link.
        VirtualUnit unit(std::move(options));
        ASSERT_EQ(unit.Start(), std::nullopt);
        // Fatal, because read_symlink throws when the path is not a link.
        ASSERT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link), unit.SlavePath());
        Port port(link.string());
        port.Write(kInfoRequest);
        EXPECT_EQ(port.Read(kInfoAnswer.size()), kInfoAnswer);
    }
    // symlink_status looks at the link itself. Following it would report a leftover link as absent
    // once the pty behind it is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(VirtualUnit, RawFromTheStartNothingIsMangled) {
    // Bytes the line discipline would translate (CR, NL, XON/XOFF, erase).
    VirtualUnit unit(Options());
    ASSERT_EQ(unit.Start(), std::nullopt);
    // Open without changing any setting: the pty must already be raw.
    const int fd = ::open(unit.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    // With ISIG on, byte 0x03 would raise an interrupt, and it occurs as the length of every frame
    // without payload. ICANON would hold input back until a line end, and ECHO would send the unit
    // its own bytes.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    // ICRNL would turn 0x0D into 0x0A, and IXON would swallow 0x11 and 0x13.
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
    ::close(fd);
}

TEST(VirtualUnit, UnpacedLineAndFaultsStillDeterministic) {
    FaultPlan faults;
    faults.dropProbability = 0.5;
    faults.randomState = 9;
    faults.commands = {kCmdMeterLevels};
    // Each run builds a new unit from the same plan, so its random draws start again from state 9.
    auto run = [&] {
        VirtualUnitOptions options = Options(faults);
        // Zero turns pacing off, as ByteTime(0) is zero.
        options.baud = 0;
        options.replyDelay = 0us;
        VirtualUnit unit(std::move(options));
        EXPECT_EQ(unit.Start(), std::nullopt);
        Port port(unit.SlavePath());
        for (std::uint64_t i = 1; i <= 16; ++i) {
            port.Write(BuildFrame(kCmdMeterLevels, 1));
            // The count is cumulative and includes dropped polls. Waiting after each write keeps
            // one poll under way at a time.
            EXPECT_TRUE(unit.WaitForFrames(i, 1000ms));
        }
        unit.Stop();
        // Which polls were answered, from the log.
        std::vector<bool> answered;
        for (const FrameLogEntry& entry : unit.FrameLog()) {
            // The fault is noted on the incoming entry, so a poll without one counts as answered.
            if (entry.direction == Direction::ToUnit) answered.push_back(entry.fault == FaultKind::None);
        }
        // Not an ASSERT, since those cannot be used in a function that returns a value.
        EXPECT_EQ(answered.size(), 16u);
        return answered;
    };
    const auto first = run();
    EXPECT_EQ(first, run());
    // Both outcomes must occur; two runs that dropped everything, or nothing, would be equal
    // without proving much.
    EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), false), 0);
}

TEST(FrameLogLine, ShowsTimeDirectionBytesAndFault) {
    FrameLogEntry entry;
    entry.direction = Direction::FromUnit;
    entry.time =
        std::chrono::system_clock::time_point(std::chrono::seconds(1798694041) + std::chrono::microseconds(123456));
    // The last byte is the checksum of those after the header: 03 + 00 + 7F + 00 = 82.
    entry.bytes = {0xFF, 0x55, 0x03, 0x00, 0x7F, 0x00, 0x82};
    EXPECT_EQ(FormatLogLine(entry), "2026-12-31T05:14:01.123456Z <- FF 55 03 00 7F 00 82");
    entry.direction = Direction::ToUnit;
    entry.fault = FaultKind::Dropped;
    EXPECT_EQ(FormatLogLine(entry), "2026-12-31T05:14:01.123456Z -> FF 55 03 00 7F 00 82  [dropped]");
}

TEST(ByteTimeOfTheLine, Is87MicrosecondsAt115200) {
    // Ten bits a byte at 115200 baud take 86.8 microseconds, and duration_cast cuts off the
    // fraction, hence 86.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(ByteTime(kLineBaud)).count(), 86);
    EXPECT_EQ(ByteTime(0).count(), 0);
}

}  // namespace
}  // namespace t6::sim
