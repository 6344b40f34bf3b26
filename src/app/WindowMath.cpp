// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowMath.h"

#include <cstdio>

#include "model/fixed_text.h"

namespace t6::app {

namespace {

// Modes 17..21 are the factory modes F1..F5.
constexpr int kLastNumberedMode = 16;

}  // namespace

// The pointer leads into the constant table, so it stays valid and must not be freed.
const MasterStrip* StripOfSlider(int sliderId) {
    for (const MasterStrip& strip : kMasterStrips) {
        if (strip.sliderId == sliderId) return &strip;
    }
    return nullptr;
}

const MasterStrip* StripOfMute(int muteId) {
    for (const MasterStrip& strip : kMasterStrips) {
        if (strip.muteId == muteId) return &strip;
    }
    return nullptr;
}

// Mode 16 gives "16:" before the name, mode 17 gives "F1:" and mode 21 "F5:".
std::string ModeStatusText(int presetNumber, std::span<const char> presetName) {
    char number[16];
    if (presetNumber <= kLastNumberedMode) {
        std::snprintf(number, sizeof number, "%d:", presetNumber);
    } else {
        std::snprintf(number, sizeof number, "F%d:", presetNumber - kLastNumberedMode);
    }
    return number + ReadFixedText(presetName);
}

// `chosen` counts only under FollowSystem; the two fixed settings ignore it and hide the button. A
// value outside the enum ends as English without the button.
LanguageChoice ChooseStartLanguage(StartLanguage setting, bool systemIsSimplifiedChinese, std::optional<bool> chosen) {
    switch (setting) {
        case StartLanguage::ChineseOnly: return {true, false};
        case StartLanguage::FollowSystem: return {chosen.value_or(systemIsSimplifiedChinese), true};
        case StartLanguage::EnglishOnly: break;
    }
    return {false, false};
}

// An own size larger than the owner's gives a negative offset: 300 against 400 is -50. Odd
// differences lose their half pixel towards zero.
Offset CentredPlacement(int ownerWidth, int ownerHeight, int ownWidth, int ownHeight) {
    return {(ownerWidth - ownWidth) / 2, (ownerHeight - ownHeight) / 2};
}

}  // namespace t6::app
