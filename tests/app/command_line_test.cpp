// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: repeatable ports in order, the virtual unit,
// the screenshot run, and the usage errors.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/Nodra.h"

namespace t6::app {
namespace {

// Runs ParseCommandLine on made-up argument lists and checks what comes back: a variant holding
// either a CommandLine to start with or an int exit code to end with. Args puts the program's name
// in front of each list, since the first argument is not an option. The tests cover the fields
// that options fill, the defaults when nothing is given, and the refused combinations.
QStringList Args(std::initializer_list<const char*> rest) {
    QStringList list{QStringLiteral("t6-control")};
    for (const char* argument : rest) list << QString::fromUtf8(argument);
    return list;
}

TEST(CommandLine, OptionsAreTakenInOrder) {
    // The port is given in both spellings, as a separate argument and after an equals sign. The
    // two are kept apart by another option, so the order must come from the whole line.
    const auto parsed = ParseCommandLine(
        Args({"--port", "/dev/ttyUSB1", "--simulate", "--port=/dev/ttyS0", "--screenshot", "out.png", "--page", "4"}));
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
    const CommandLine& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.ports, (std::vector<std::string>{"/dev/ttyUSB1", "/dev/ttyS0"}));
    EXPECT_TRUE(line.simulate);
    EXPECT_EQ(line.screenshot, "out.png");
    EXPECT_EQ(line.page, 4);
    EXPECT_FALSE(line.measureStartup);
}

TEST(CommandLine, NoArgumentsMeanTheSystemsPortsAndTheStartTab) {
    const auto parsed = ParseCommandLine(Args({}));
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
    const CommandLine& line = std::get<CommandLine>(parsed);
    EXPECT_TRUE(line.ports.empty());
    EXPECT_FALSE(line.simulate);
    EXPECT_TRUE(line.screenshot.isEmpty());
    // -1 stands for "not given", because 0 would be a page. It cannot be typed either:
    // "--start-page -1" ends with exit code 2 below.
    EXPECT_EQ(line.page, -1);
    EXPECT_EQ(line.startPage, -1);
}

TEST(CommandLine, StartPageNeedsNoScreenshot) {
    const auto parsed = ParseCommandLine(Args({"--port", "/dev/pts/3", "--start-page", "9"}));
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
    EXPECT_EQ(std::get<CommandLine>(parsed).startPage, 9);
    EXPECT_EQ(std::get<CommandLine>(parsed).page, -1);
}

TEST(CommandLine, AFileToOfferAsTheDesktopOpensIt) {
    // The path holds a space and is one argument, so it must arrive whole and unsplit.
    const auto parsed = ParseCommandLine(Args({"/home/user/My Presets/hall.dia"}));
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
    EXPECT_EQ(std::get<CommandLine>(parsed).file, "/home/user/My Presets/hall.dia");
    EXPECT_TRUE(std::get<CommandLine>(ParseCommandLine(Args({}))).file.isEmpty());
}

TEST(CommandLine, HelpVersionAndUsageErrorsEndWithTheirExitCodes) {
    struct Case {
        std::initializer_list<const char*> arguments;
        int exitCode;
    };
    // Page 9 is accepted above and 10 is refused here. The bad page numbers come with a
    // screenshot, so the number alone is what ends the run.
    const Case cases[] = {
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"--page", "3"}, 2},  // a page without a screenshot
        {{"--screenshot", "a.png", "--page", "10"}, 2},
        {{"--screenshot", "a.png", "--page", "x"}, 2},
        {{"--start-page", "10"}, 2},
        {{"--start-page", "-1"}, 2},
        {{"--no-such-option"}, 2},
        {{"a.dia", "b.dia"}, 2},  // one file at a time
        {{"--screenshot", "a.png", "a.dia"}, 2},
        {{"--port"}, 2},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseCommandLine(Args(c.arguments));
        // The first argument names the failing case, so no list may be empty. Holding a
        // CommandLine here ends the test before std::get<int> could throw.
        ASSERT_TRUE(std::holds_alternative<int>(parsed)) << *c.arguments.begin();
        EXPECT_EQ(std::get<int>(parsed), c.exitCode) << *c.arguments.begin();
    }
}

}  // namespace
}  // namespace t6::app
