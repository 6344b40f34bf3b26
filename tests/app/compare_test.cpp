// SPDX-License-Identifier: GPL-3.0-or-later
// "Compare with file…": which page a setting belongs to, and the list of
// differences from a preset file, grouped by page, going to a page on a
// double click.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>

#include "app/CompareDlg.h"
#include "app_test_support.h"
#include "model/preset_file.h"

namespace t6::app::test {
namespace {

// Checks how a setting's name leads to a page, then the same mapping as the user meets it in the
// comparison window. The second test writes a preset from a changed model, puts the model back,
// and compares with that file, so the differences exist only on disk. It then follows one listed
// difference to its page.
TEST(CompareDlg, EverySettingBelongsToThePageThatShowsIt) {
    struct Case {
        const char* field;
        int tab;
    };
    // For the output sets the channel decides the page and the set index does not: channel 1 of
    // set 2 is on Main, channel 5 of set 0 on Rear.
    const Case cases[] = {
        {"musicLeft.bands[3].gainCode", kTabMusic},
        {"musicRight.dynBands[2].threshold", kTabDeq},
        {"micRight.noiseGate.attack", kTabMic},
        {"echoB.delay", kTabEffect},
        {"reverb.reverbTime", kTabEffect},
        {"outputSets[2].channels[1].delay", kTabMain},
        {"outputSets[0].channels[2].limiter.ratio", kTabCenter},
        {"outputSets[1].channels[3].mute", kTabSub},
        {"outputSets[0].channels[5].mix[4].level", kTabRear},
        {"outputSets[2].channels[7].bands[0].kind", kTabSurround},
        {"rearLink", kTabRear},
        {"outputMode", kTabMain},
        {"system.inputSelect", kTabSystem},
        {"presetName[0]", kTabSystem},
    };
    for (const Case& c : cases) {
        const FieldInfo* field = FindField(c.field);
        ASSERT_NE(field, nullptr) << c.field;
        EXPECT_EQ(TabOfField(*field), c.tab) << c.field;
    }
}

class CompareWindowTest : public WindowFixture {};

TEST_F(CompareWindowTest, TheDifferencesFromAFileAreListedByPageAndLeadToThem) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "compare";
    std::filesystem::create_directories(folder);
    Model& model = TheModel();
    // SavePreset is given only a path and writes the live model, so these copies are needed to
    // undo the changes after saving.
    const ParamImage image = model.image;
    const SystemRecord system = model.system;
    model.image.echoA.delay.set(4800);  // shown as 480 ms
    model.image.micLeft.bands[0].gainCode = 132;
    model.image.outputSets[0].channels[kRearR].delay.set(300);
    // The result is in 0..8 and differs from the old value whatever that was: 8 becomes 0, 3
    // becomes 4.
    model.system.inputSelect = std::uint8_t((system.inputSelect + 1) % 9);
    ASSERT_EQ(SavePreset(folder / "other.dia"), PresetError::None);
    model.image = image;
    model.system = system;

    Setup setup;
    // Stands in for the file dialog and answers with the saved preset.
    setup.files = [&](const FileRequest&) { return QString::fromStdString((folder / "other.dia").string()); };
    CNodraDlg& window = Open(std::move(setup));
    // No unit answers here; the comparison starts once the search has ended and the window is at
    // rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Failed; }, 2000));
    window.CompareWithFile();
    auto* list = window.findChild<CCompareDlg*>();
    ASSERT_NE(list, nullptr);
    QTreeWidget& tree = list->Tree();
    // One change on each of four pages gives four groups. They come in page order, not in the
    // order of the edits above, where the echo was changed before the microphone.
    ASSERT_EQ(tree.topLevelItemCount(), 4);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Mic");
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "Effect");
    EXPECT_EQ(tree.topLevelItem(2)->text(0), "Rear");
    EXPECT_EQ(tree.topLevelItem(3)->text(0), "System");
    QTreeWidgetItem* echo = tree.topLevelItem(1)->child(0);
    EXPECT_EQ(echo->text(0), "Echo A delay");
    // A find result of 0 means the text begins with 480; what follows, such as a unit, is left
    // open.
    EXPECT_EQ(echo->text(2).toStdString().find("480"), 0u) << echo->text(2).toStdString();

    // The signal is emitted directly, so no mouse position in the tree matters. The model's page
    // and the selected tab must both follow.
    Q_EMIT tree.itemDoubleClicked(tree.topLevelItem(2)->child(0), 0);
    EXPECT_EQ(model.view.currentPage, kTabRear);
    EXPECT_EQ(window.Tabs().GetCurSel(), kTabRear);
}

}  // namespace
}  // namespace t6::app::test
