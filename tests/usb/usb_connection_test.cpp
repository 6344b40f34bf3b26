// SPDX-License-Identifier: GPL-3.0-or-later
// The connection procedure with the USB bridge as its candidate after the
// serial ports: finding the unit behind the bridge, reading it, and the
// search ending in the failure box.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "link/discovery.h"
#include "link/usb_discovery.h"
#include "protocol/connection.h"
#include "usb_test_support.h"

namespace t6::testing {
namespace {

class UsbConnectionTest : public UsbFixture {
protected:
    // Serial ports first (none here), then the bridges on the simulated bus.
    std::vector<CandidateSource> Sources(UsbTimings timings = QuickTimings()) {
        return {SerialCandidateSource({}, false), UsbCandidateSource(bus, timings)};
    }

    // Drains the connection's messages until the condition holds or the time is up.
    template <typename Condition>
    static bool RunUntil(Connection& connection, Condition condition, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition() && std::chrono::steady_clock::now() < end) connection.WaitAndProcess(20ms);
        return condition();
    }
};

TEST_F(UsbConnectionTest, FindsTheUnitBehindTheBridgeAndReadsIt) {
    sim::UnitState& unit = session->Core().State();
    unit.image.reverb.volume = 44;
    std::memcpy(unit.image.presetName.data(), "Bridge unit         ", kPresetNameLength);
    const ParamImage unitImage = unit.image;

    Connection connection(ui, Sources());
    connection.ConnectToggle();
    EXPECT_EQ(connection.ActiveLink(), Link::Usb);
    EXPECT_EQ(connection.Target(Link::Usb), kBridgePath);
    ASSERT_TRUE(RunUntil(
        connection, [&] { return ui.PageReloads() > 0; }, 10s));
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(std::memcmp(&TheModel().image, &unitImage, sizeof(ParamImage)), 0);
    std::vector<int> steps(24);
    std::iota(steps.begin(), steps.end(), 1);
    EXPECT_EQ(ui.Positions(), steps);

    connection.ConnectToggle();  // disconnect
    EXPECT_FALSE(connection.Connected());
    EXPECT_TRUE(chip->KernelDriverBound()) << "the HID driver has the bridge back";
    EXPECT_TRUE(ui.BoxTexts().empty());
}

TEST_F(UsbConnectionTest, WithoutABridgeTheSearchEndsAtOnce) {
    FakeUsbBackend empty;
    Connection connection(ui, {SerialCandidateSource({}, false), UsbCandidateSource(empty, QuickTimings())});
    connection.ConnectToggle();
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(ui.BoxTexts(), std::vector<std::string>{std::string(kUnableToOpenEnglish)});
}

TEST_F(UsbConnectionTest, ABridgeWhoseUnitStaysSilentEndsTheSearch) {
    chip->SetUnitSilent(true);
    Connection connection(ui, Sources(UsbTimings{}));
    connection.ConnectToggle();
    ASSERT_TRUE(RunUntil(
        connection, [&] { return !ui.BoxTexts().empty(); }, 8s));
    // The box names the bridge and the reason below its text.
    ASSERT_EQ(ui.BoxTexts().size(), 1u);
    EXPECT_EQ(
        ui.BoxTexts()[0].rfind(std::string(kUnableToOpenEnglish) + "\n\n" + kBridgePath + ": no answer within ", 0), 0u)
        << ui.BoxTexts()[0];
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(connection.ActiveLink(), Link::None);
}

TEST_F(UsbConnectionTest, ARefusedBridgeEndsTheSearchWithWhatToDo) {
    chip->DenyAccess();
    Connection connection(ui, Sources());
    connection.ConnectToggle();
    const std::vector<std::string> boxes = ui.BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], kUsbOpenFailedText);
    EXPECT_EQ(boxes[1], std::string(kUnableToOpenEnglish) + "\n\n" + kUsbAccessHintEnglish);
}

}  // namespace
}  // namespace t6::testing
