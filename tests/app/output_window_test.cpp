// SPDX-License-Identifier: GPL-3.0-or-later
// The output tabs in the window: a mode change undone puts the strips and
// the graph back on the set the mode names, as any reload that changes
// outputMode must.
#include <gtest/gtest.h>

#include <QTest>

#include "app_test_support.h"
#include "response/curve_sets.h"

namespace t6::app::test {
namespace {

class OutputWindowTest : public WindowFixture {};

TEST_F(OutputWindowTest, UndoingAModeChangeMovesStripsAndGraphBackToTheSet) {
    CNodraDlg& window = OpenOffline();
    window.Tabs().SetCurSel(kTabRear);
    window.SelectPage(kTabRear);
    pages::CMainDlg& page = window.OutputPage();
    CKTVEQ& singRearL = TheCurveSets().eqOut[0][kRearL];
    CKTVEQ& decodeRearL = TheCurveSets().eqOut[2][kRearL];
    ASSERT_EQ(page.Strips().Strip(0)->Section(), singRearL.GetAt(0));

    QTest::mouseClick(page.Modes().Button(3), Qt::LeftButton);  // Decode
    QTest::qWait(10);
    ASSERT_EQ(TheModel().image.outputMode, kOutputDecode);
    EXPECT_EQ(page.Strips().Strip(0)->Section(), decodeRearL.GetAt(0));
    EXPECT_EQ(page.Graph().ShownSet(), &decodeRearL);

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TheModel().image.outputMode, kOutputSing);
    for (int i = 0; i < page.Strips().StripCount(); ++i)
        EXPECT_EQ(page.Strips().Strip(i)->Section(), singRearL.GetAt(i)) << i;
    EXPECT_EQ(page.Graph().ShownSet(), &singRearL);
    EXPECT_EQ(page.Modes().Button(1)->GetCheck(), 1);
    EXPECT_EQ(page.Modes().Button(3)->GetCheck(), 0);
}

}  // namespace
}  // namespace t6::app::test
