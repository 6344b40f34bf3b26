// SPDX-License-Identifier: GPL-3.0-or-later
// What the channel page tests share: a page shown at the window's page size
// on the model's start values, its controls found by id, the user's keys on
// a slider, and the frames the change detector would send.
#pragma once

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/BitmapSlider.h"
#include "controls/Edit_Static.h"
#include "controls/FontStatic.h"
#include "pages/eqgraph_support.h"
#include "pages/show_page.h"
#include "protocol/change.h"
#include "protocol/frame.h"

namespace t6::test {

inline void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Moves a page slider with a key, as the user would.
inline void Key(controls::CBitmapSlider* slider, Qt::Key key) {
    slider->setFocus();
    QTest::keyClick(slider, key);
    Settle();
}

// A list choice as the user makes it.
inline void Choose(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
}

// Every frame the change detector builds until it falls back to the meter
// poll, as (command, index).
inline std::vector<std::pair<int, int>> DrainFrames() {
    std::vector<std::pair<int, int>> frames;
    for (int i = 0; i < 4000; ++i) {
        NextChangeFrame();
        const auto& bytes = ChangeFrame().bytes;
        if (bytes[4] == kCmdMeterLevels || bytes[4] == kCmdMeterLimiters) break;
        frames.emplace_back(bytes[4], bytes[5]);
    }
    return frames;
}

template <typename Page>
class PageTest : public testing::Test {
protected:
    void SetUp() override {
        StartModel();
        ResetFrameBuffers();
        page = std::make_unique<Page>();
        ShowPage(*page);
        QApplication::setActiveWindow(page.get());
    }
    void TearDown() override { page.reset(); }

    template <typename T>
    T* Control(int id) {
        T* control = page->template findChild<T*>(QString::number(id), Qt::FindDirectChildrenOnly);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    QString LabelText(int id) { return Control<controls::CEdit_Static>(id)->Text(); }
    QString CaptionText(int id) { return Control<controls::CFontStatic>(id)->Text(); }
    ParamImage& Image() { return TheModel().image; }
    ViewState& View() { return TheModel().view; }
    // SYNC and the advanced controls take input in full mode only.
    void FullMode() {
        TheModel().fullMode = 1;
        page->UpdateEnables();
    }
    // What the main window does when it shows the page.
    void ShowAgain() {
        page->UpdateFromImage();
        page->UpdateEnables();
    }

    // Runs `check` in easy and full mode with the link flag clear and set,
    // once with the enables run before a reload and once after it, as the
    // main window does on a page switch.
    void ForEachModeAndLink(std::uint8_t& linkFlag,
                            const std::function<void(bool full, bool linked, const std::string& where)>& check) {
        for (bool switched : {false, true}) {
            for (int linked : {0, 1}) {
                for (int fullMode : {0, 1}) {
                    linkFlag = std::uint8_t(linked);
                    TheModel().fullMode = fullMode;
                    if (switched) {
                        ShowAgain();
                    } else {
                        page->UpdateEnables();
                        page->UpdateFromImage();
                    }
                    check(fullMode == 1, linked == 1,
                          "full " + std::to_string(fullMode) + " linked " + std::to_string(linked) +
                              (switched ? " after a page switch" : ""));
                }
            }
        }
    }

    std::unique_ptr<Page> page;
};

}  // namespace t6::test
