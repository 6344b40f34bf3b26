// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the system page as pure functions, so that tests check them
// without a window: which controls the connection state, the bank, the store
// permission and the device mode enable; the mode list's items and
// selection; the password chains; the meters' scales.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace t6::pages {

inline constexpr int kModeCount = 21;
// Modes 17..21 are the factory ("F") modes, which cannot be overwritten.
inline constexpr int kLastStorableMode = 16;

// What the mode and permission controls depend on.
struct ModeState {
    bool connected = false;
    bool bankLoaded = false;
    bool storeAllowed = false;  // unitInfo != 0
    int presetNumber = 0;       // SystemRecord byte 0, as it stands (0 and numbers beyond 21 included)
};

// The enables of the mode list (2604), the name edit (2614), Recall (1066),
// Store (1067), Export (1069), Import (1384), Export all (1388), Import all
// (1389), the permission edit (1023) and its OK button (1361), as the mode
// list is filled and the permission shown.
struct ModeEnables {
    bool modeList, name, recall, store, exportOne, import, exportAll, importAll, permissionEdit, permissionOk;
    bool operator==(const ModeEnables&) const = default;
};
ModeEnables ModeEnablesOf(const ModeState& state);

// The item of the mode list for mode 1..21: "1-" .. "16-", "F1-" .. "F5-",
// followed by the slot's name when the bank is known.
std::string ModeItemText(int mode, std::string_view slotName);
// The selected item (mode - 1): with the bank known the mode that
// presetNumber names in the bank (BankMode); without, presetNumber's own
// item, or none when it names no mode.
std::optional<int> ModeSelection(const ModeState& state);
// Store and the name edit after the user picked mode n in the list.
bool StorableAfterPick(int mode, const ModeState& state);

// One password group: the old password typed, the new one and its
// confirmation. Worked out whole from all three texts on every change of any,
// so that a later step is never left enabled by an earlier one.
struct PasswordChain {
    bool oldEnabled, newEnabled, confirmEnabled, modifyEnabled;
    bool operator==(const PasswordChain&) const = default;
};
PasswordChain PasswordChainOf(bool connected, std::string_view current, std::string_view typedOld,
                              std::string_view typedNew, std::string_view typedConfirm, std::size_t length);
// The permission's OK button (1361): the typed text is the system password.
bool PermissionConfirmable(bool permissionEditEnabled, std::string_view current, std::string_view typed);

// The meters' scales: a level segment 0..15 is 3 dB; the input meters run
// from -45 dB at segment 0 to 0 dB at segment 15, the output meters from
// -33 dBv to +12 dBv. The segment whose level is `db` on a scale whose
// lowest segment is `bottomDb`.
inline constexpr int kInputScaleBottomDb = -45;
inline constexpr int kOutputScaleBottomDb = -33;
constexpr int ScaleSegment(int db, int bottomDb) { return (db - bottomDb) / 3; }
// The labelled levels of a scale: every 6 dB down from its top, and its bottom.
std::array<int, 9> ScaleLabels(int bottomDb);

}  // namespace t6::pages
