// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of the main window and the progress dialog, apart from the
// widgets so that it can be checked on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace t6::app {

// --- master strips --------------------------------------------------------

// One strip of master controls and the SystemRecord bytes behind it:
// masterVolume[volumeIndex] is byte 1 + volumeIndex (bits 0..6 the volume,
// bit 7 the mute flag), maxVolume[volumeIndex] is byte 4 + volumeIndex.
struct MasterStrip {
    int sliderId;
    int valueId;
    int labelId;
    int muteId;
    std::size_t volumeIndex;  // 0 effect, 1 microphone, 2 music
    int range;                // slider and value display 0..range
};

inline constexpr std::uint8_t kMuteFlag = 0x80;
inline constexpr std::uint8_t kVolumeBits = 0x7F;

// In the order of the window's strips: music, microphone, effect.
inline constexpr std::array<MasterStrip, 3> kMasterStrips{{
    {3820, 3810, 3800, 4000, 2, 84},
    {3821, 3811, 3801, 4002, 1, 84},
    {3822, 3812, 3802, 4001, 0, 70},
}};
inline constexpr std::size_t kMusicStrip = 0, kMicStrip = 1, kEffectStrip = 2;

// The strip of a master slider or mute button; null for any other id.
const MasterStrip* StripOfSlider(int sliderId);
const MasterStrip* StripOfMute(int muteId);

inline int VolumeOf(std::uint8_t volumeByte) { return volumeByte & kVolumeBits; }
inline bool MutedOf(std::uint8_t volumeByte) { return (volumeByte & kMuteFlag) != 0; }
// The byte a mute button writes: the new mute flag over the kept volume.
inline std::uint8_t WithMute(std::uint8_t volumeByte, bool mute) {
    return std::uint8_t((mute ? kMuteFlag : 0) | (volumeByte & kVolumeBits));
}
// A slider position above the maximum comes down to the maximum.
inline int ClampToMaximum(int position, int maximum) { return position > maximum ? maximum : position; }

// --- status label -----------------------------------------------------------

// "n:" for modes up to 16, "F(n-16):" above, then the mode name (up to its
// first zero byte, trimmed of blanks). UTF-8.
std::string ModeStatusText(int presetNumber, std::span<const char> presetName);

// --- start language -----------------------------------------------------------

enum class StartLanguage { EnglishOnly = 0, ChineseOnly = 1, FollowSystem = 2 };

struct LanguageChoice {
    bool chinese;
    bool languageButtonVisible;
};

// `systemIsSimplifiedChinese`: the system's default locale is Chinese.
// `chosen`: the language last chosen with the button (true: Chinese), which
// wins over the system's where the button is shown.
LanguageChoice ChooseStartLanguage(StartLanguage setting, bool systemIsSimplifiedChinese,
                                   std::optional<bool> chosen = std::nullopt);

// --- small screens --------------------------------------------------------------

inline constexpr int kSmallScreenWidth = 1366, kSmallScreenHeight = 768;
inline constexpr int kSmallScreenWindowWidth = 1290, kSmallScreenWindowHeight = 740;

// A screen narrower than 1366 or lower than 768 pixels gets the resizable,
// scrollable 1290 x 740 window.
inline bool IsSmallScreen(int width, int height) { return width < kSmallScreenWidth || height < kSmallScreenHeight; }

// --- progress dialog ---------------------------------------------------------------

struct Offset {
    int x;
    int y;
};

// Where the progress dialog goes inside its owner's client area: centred,
// from the two client sizes.
Offset CentredPlacement(int ownerWidth, int ownerHeight, int ownWidth, int ownHeight);

}  // namespace t6::app
