// SPDX-License-Identifier: GPL-3.0-or-later
// The twin windows of the real-window tests draw offscreen in this process;
// the program under test opens its own on the X server each case starts.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/Nodra.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own font, so that the twin lays out its tabs as the
    // program does.
    QApplication::setFont(t6::app::WindowFont());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
