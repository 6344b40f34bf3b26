// SPDX-License-Identifier: GPL-3.0-or-later
// The windows need a QApplication; without a display they draw offscreen.
#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Nodra.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setFont(t6::app::WindowFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
