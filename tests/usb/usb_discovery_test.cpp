// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the bridges: what is listed, what is skipped, and the candidate
// source the connection procedure takes.
#include "link/usb_discovery.h"

#include <gtest/gtest.h>

#include "fake_ch9326.h"

namespace t6::testing {
namespace {

std::shared_ptr<FakeCh9326> Chip(UsbDeviceIds ids = {0x1A86, 0xE010, 0x0100}) {
    return std::make_shared<FakeCh9326>([](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>{}; }, ids);
}

std::vector<std::string> Paths(const std::vector<UsbDeviceInfo>& list) {
    std::vector<std::string> paths;
    for (const UsbDeviceInfo& info : list) paths.push_back(info.path);
    return paths;
}

TEST(FindUsbDevices, WithoutABridgeTheListIsEmpty) {
    FakeUsbBackend bus;
    std::vector<UsbDeviceInfo> list{{"USB:7-7"}};  // left from an earlier search
    EXPECT_FALSE(FindUsbDevices(list, bus));
    EXPECT_TRUE(list.empty());

    bus.Plug("USB:1-3", Chip({0x1A86, 0x7523, 0x0254}));  // a CH340 serial adapter
    EXPECT_FALSE(FindUsbDevices(list, bus));
    EXPECT_TRUE(list.empty());

    auto unplugged = Chip();
    bus.Plug("USB:1-5", unplugged);
    unplugged->Unplug();
    EXPECT_FALSE(FindUsbDevices(list, bus));
}

TEST(FindUsbDevices, ListsEveryBridgeAndLeavesEachToItsDriver) {
    FakeUsbBackend bus;
    auto first = Chip();
    auto second = Chip();
    auto locked = Chip();
    locked->DenyAccess();
    bus.Plug("USB:1-2", first);
    bus.Plug("USB:3-1.4", second);
    bus.Plug("USB:2-1", locked);
    std::vector<UsbDeviceInfo> list;
    ASSERT_TRUE(FindUsbDevices(list, bus));
    // The locked bridge stays a candidate, so opening it can say what to do.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"USB:1-2", "USB:2-1", "USB:3-1.4"}));
    for (const auto& chip : {first, second}) {
        EXPECT_TRUE(chip->KernelDriverBound());
        EXPECT_TRUE(chip->Controls().empty()) << "looking sends nothing";
        EXPECT_TRUE(chip->OutReports().empty());
    }
}

TEST(UsbCandidateSource, ListsBridgesAndMakesUsbLinks) {
    FakeUsbBackend bus;
    bus.Plug("USB:1-2", Chip());
    const CandidateSource source = UsbCandidateSource(bus);
    EXPECT_EQ(source.link, Link::Usb);
    EXPECT_EQ(source.list(), std::vector<std::string>{"USB:1-2"});
    const std::unique_ptr<Transport> link = source.make(LinkHost{});
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Kind(), Link::Usb);
}

// The watch for a lost bridge and the port list look at the bus only:
// no bridge is opened by them.
TEST(UsbCandidateSource, LooksForALostBridgeAndListsBridgesWithoutOpeningAny) {
    FakeUsbBackend bus;
    auto unit = Chip();
    auto other = Chip();
    bus.Plug("USB:1-4.2", unit);
    bus.Plug("USB:3-1", other);
    const CandidateSource source = UsbCandidateSource(bus);
    EXPECT_EQ(source.locate("USB:1-4.2"), "1-4.2");
    EXPECT_EQ(source.findAgain("USB:1-4.2", "1-4.2"), "USB:1-4.2");
    const std::vector<PortChoice> choices = source.choices();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].target, "USB:1-4.2");
    EXPECT_EQ(choices[0].name, "CH9326 USB bridge");
    EXPECT_EQ(choices[0].location, "1-4.2");
    unit->Unplug();
    EXPECT_EQ(source.findAgain("USB:1-4.2", "1-4.2"), "");
    EXPECT_TRUE(unit->Events().empty());
    EXPECT_TRUE(other->Events().empty());
    EXPECT_EQ(UsbLocationOfBridge("/dev/ttyUSB0"), "");
}

}  // namespace
}  // namespace t6::testing
