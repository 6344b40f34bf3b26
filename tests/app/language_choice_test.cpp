// SPDX-License-Identifier: GPL-3.0-or-later
// The language the window starts in when the user has chosen one with the
// language button before, and what the program is told of it (Qt's own
// texts follow it, a switch by the user is kept).
#include <gtest/gtest.h>

#include <QTest>

#include <utility>
#include <vector>

#include "app_test_support.h"

namespace t6::app::test {
namespace {

class LanguageChoiceTest : public WindowFixture {};

TEST_F(LanguageChoiceTest, TheRememberedChoiceWinsOverTheSystemAndEverySwitchIsTold) {
    std::vector<std::pair<bool, bool>> told;  // (chinese, byUser)
    Setup setup;
    setup.language = StartLanguage::FollowSystem;
    setup.systemChinese = false;
    setup.chosenChinese = true;
    setup.languageShown = [&told](bool chinese, bool byUser) { told.emplace_back(chinese, byUser); };
    CNodraDlg& window = Open(std::move(setup));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("多功能音频处理器 SV-1.06"));
    EXPECT_EQ(told, (std::vector<std::pair<bool, bool>>{{true, false}}));

    QTest::mouseClick(&window.LanguageButton(), Qt::LeftButton);
    EXPECT_EQ(window.windowTitle(), "T6 Muti-Purpose Audio Processor SV-1.06");
    QTest::mouseClick(&window.LanguageButton(), Qt::LeftButton);
    EXPECT_EQ(told, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, true}}));
}

TEST_F(LanguageChoiceTest, ABuildWithoutTheButtonIgnoresAnEarlierChoice) {
    Setup setup;
    setup.chosenChinese = true;  // EnglishOnly
    CNodraDlg& window = Open(std::move(setup));
    EXPECT_EQ(window.windowTitle(), "T6 Muti-Purpose Audio Processor SV-1.06");
    EXPECT_FALSE(window.LanguageButton().isVisible());
}

}  // namespace
}  // namespace t6::app::test
