// SPDX-License-Identifier: GPL-3.0-or-later
// The Chinese texts must be drawn by a font that has their characters, not
// as empty boxes: a Simplified Chinese family is installed, the window font
// lists it, and it covers every character the window, the progress dialog
// and the about box show.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>

#include <vector>

#include "app/LanguageTexts.h"
#include "app/Nodra.h"
#include "protocol/connection.h"

namespace t6::app {
namespace {

std::vector<QString> ChineseTexts() {
    std::vector<QString> texts;
    for (const BiText& tab : kTabTexts) texts.push_back(Pick(tab, true));
    for (const BiText& text :
         {text::kMusicVolume, text::kMicVolume, text::kEffectVolume, text::kCaption, text::kEasyMode, text::kFullMode,
          text::kConnect, text::kDisconnect, text::kOffLine, text::kLanguageButton, text::kTransferCaption,
          text::kTransferWaiting, text::kLookupText, text::kLookupCaption, text::kAboutMenuItem, text::kAboutCaption,
          text::kAboutVersion, text::kAboutOk}) {
        texts.push_back(Pick(text, true));
        texts.push_back(Pick(text, false));  // the language button's "中文" is on the English side
    }
    texts.push_back(QString::fromUtf8(kUnableToOpenChinese.data(), qsizetype(kUnableToOpenChinese.size())));
    return texts;
}

TEST(ChineseFont, ASimplifiedChineseFamilyIsInstalledAndChosen) {
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
    const QString family = ChineseFamily();
    ASSERT_FALSE(family.isEmpty());
    EXPECT_TRUE(WindowFont().families().contains(family));
}

TEST(ChineseFont, TheChosenFamilyCoversEveryCharacterShown) {
    const QRawFont raw = QRawFont::fromFont(QFont(ChineseFamily()), QFontDatabase::SimplifiedChinese);
    ASSERT_TRUE(raw.isValid());
    const QFontMetrics windowMetrics(WindowFont());
    int checked = 0;
    for (const QString& text : ChineseTexts()) {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) continue;
            EXPECT_TRUE(raw.supportsCharacter(ch)) << text.toStdString() << " U+" << std::hex << unsigned(ch.unicode());
            EXPECT_TRUE(windowMetrics.inFont(ch)) << text.toStdString() << " U+" << std::hex << unsigned(ch.unicode());
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

}  // namespace
}  // namespace t6::app
