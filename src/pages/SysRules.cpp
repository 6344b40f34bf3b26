// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SysRules.h"

#include "model/model.h"

namespace t6::pages {

namespace {

// A connection counts as knowing the bank even while bankLoaded is still false.
bool BankKnown(const ModeState& state) { return state.connected || state.bankLoaded; }

// The mode the name edit and Store work on.
int CurrentMode(const ModeState& state) { return BankMode(state.presetNumber); }

}  // namespace

ModeEnables ModeEnablesOf(const ModeState& state) {
    ModeEnables e{};
    e.modeList = e.recall = e.exportOne = e.exportAll = true;
    if (state.connected) {
        const bool storable = state.storeAllowed && CurrentMode(state) <= kLastStorableMode;
        e.name = e.store = storable;
        // Import depends on the permission alone, so with a factory mode current it stays enabled
        // while the name edit and Store are off.
        e.import = e.importAll = state.storeAllowed;
        e.permissionEdit = !state.storeAllowed;
    } else {
        // Off line, exportOne keeps the true set above, even with no bank loaded.
        e.recall = e.exportAll = state.bankLoaded;
        e.name = e.store = false;
        e.import = e.importAll = true;
        e.permissionEdit = false;
    }
    // Enabled by the typed text only (PermissionConfirmable).
    e.permissionOk = false;
    return e;
}

std::string ModeItemText(int mode, std::string_view slotName) {
    std::string text =
        mode > kLastStorableMode ? "F" + std::to_string(mode - kLastStorableMode) + "-" : std::to_string(mode) + "-";
    text += slotName;
    return text;
}

std::optional<int> ModeSelection(const ModeState& state) {
    if (BankKnown(state)) return CurrentMode(state) - 1;
    // The range check keeps 0 or 22 from becoming item -1 or 21, outside the list's 0..20.
    if (state.presetNumber >= 1 && state.presetNumber <= kModeCount) return state.presetNumber - 1;
    return std::nullopt;
}

// Judges the picked mode itself, where ModeEnablesOf judges the one presetNumber leads to.
bool StorableAfterPick(int mode, const ModeState& state) {
    return mode <= kLastStorableMode && state.connected && state.storeAllowed;
}

PasswordChain PasswordChainOf(bool connected, std::string_view current, std::string_view typedOld,
                              std::string_view typedNew, std::string_view typedConfirm, std::size_t length) {
    PasswordChain chain{};
    chain.oldEnabled = connected;
    // Each step includes the one before, so changing the old password's text also disables confirm
    // and modify.
    chain.newEnabled = chain.oldEnabled && typedOld == current;
    chain.confirmEnabled = chain.newEnabled && typedNew.size() == length;
    // Equality with typedNew also settles the confirmation's length, checked one step earlier.
    chain.modifyEnabled = chain.confirmEnabled && typedConfirm == typedNew;
    return chain;
}

bool PermissionConfirmable(bool permissionEditEnabled, std::string_view current, std::string_view typed) {
    return permissionEditEnabled && typed == current;
}

std::array<int, 9> ScaleLabels(int bottomDb) {
    const int top = bottomDb + 15 * 3;
    std::array<int, 9> labels{};
    // From -45 the top is 0, giving 0, -6 .. -42; the bottom label then follows after only 3 dB.
    for (std::size_t i = 0; i < 8; ++i) labels[i] = top - int(i) * 6;
    labels[8] = bottomDb;
    return labels;
}

}  // namespace t6::pages
