// SPDX-License-Identifier: GPL-3.0-or-later
// The drop-down list: its popup is built only when needed and looks as a
// plain QComboBox's given the same font.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include "controls/DropList.h"

namespace t6::controls {
namespace {

// Compares CDropList with a plain QComboBox of the same font and size, by properties and by
// pictures of the closed list and its popup. Fill gives both the same entries, and PopupPicture
// opens a popup, grabs it and closes it again.
constexpr const char* kItems[] = {"PEQ", "LS", "HS", "BY", "12dB Butuerworth", "36dB Linkwitz-Riley"};

void Fill(QComboBox& list) {
    for (const char* item : kItems) list.addItem(QString::fromLatin1(item));
}

// Events are processed between opening and grabbing so that the popup is laid out and drawn. The
// view's window is grabbed, as the frame around the view belongs to the look.
QImage PopupPicture(QComboBox& list) {
    list.showPopup();
    QCoreApplication::processEvents();
    QImage picture = list.view()->window()->grab().toImage();
    list.hidePopup();
    return picture;
}

TEST(DropListTest, TakesItsParentsFontAtItsSizeWithoutBuildingThePopup) {
    QWidget page;
    CDropList list(&page, 11);
    Fill(list);
    EXPECT_EQ(list.font().family(), page.font().family());
    EXPECT_EQ(list.font().pixelSize(), 11);
    // The search goes through findChild because calling view() would itself build the popup.
    EXPECT_EQ(list.findChild<QAbstractItemView*>(), nullptr);
}

TEST(DropListTest, PopupShowsTheListsFontAndFollowsLaterChanges) {
    QWidget page;
    page.resize(300, 200);
    CDropList list(&page, 12);
    Fill(list);
    list.setGeometry(10, 10, 124, 22);
    page.show();
    // The picture is thrown away; opening the popup once makes its view exist, so the later font
    // change has to reach a view already built.
    PopupPicture(list);
    ASSERT_NE(list.findChild<QAbstractItemView*>(), nullptr);
    EXPECT_EQ(list.view()->font(), list.font());
    QFont larger = list.font();
    larger.setPixelSize(16);
    list.setFont(larger);
    EXPECT_EQ(list.view()->font().pixelSize(), 16);
}

TEST(DropListTest, LooksAsAComboBoxGivenTheSameFont) {
    for (int pixels : {11, 12}) {
        QWidget page;
        page.resize(300, 200);
        QComboBox plain(&page);
        QFont font = page.font();
        font.setPixelSize(pixels);
        plain.setFont(font);
        CDropList list(&page, pixels);
        for (QComboBox* each : {&plain, static_cast<QComboBox*>(&list)}) {
            Fill(*each);
            each->setGeometry(10, 10, 124, 22);
        }
        page.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(list.grab().toImage(), plain.grab().toImage()) << pixels;
        EXPECT_EQ(PopupPicture(list), PopupPicture(plain)) << pixels;
    }
}

}  // namespace
}  // namespace t6::controls
