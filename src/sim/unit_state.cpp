// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/unit_state.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "model/fixed_text.h"

namespace t6::sim {

namespace {

constexpr int kUserModes = 16;  // modes 17..21 are the factory modes F1..F5

// Callers use presetNumber - 1 as a slot index, so 0 and numbers past kSlotCount must fail here.
bool NamesAMode(const SystemRecord& record) { return record.presetNumber >= 1 && record.presetNumber <= kSlotCount; }

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction would wrap for a shorter text. The
    // comparison is case-sensitive: ".DIA" does not match ".dia".
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    // Appended to the full name, so "a.dat" becomes "a.dat.part" in the same folder, which keeps
    // the later rename within one directory.
    temporary += ".part";
    return temporary;
}

// Writes beside the file and renames, so that a failed save leaves neither a
// broken file nor a stray temporary behind.
std::optional<std::string> WriteWhole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (std::filesystem::is_directory(path)) return "cannot save " + path.string() + ": it is a folder";
    const std::filesystem::path temporary = TemporaryBeside(path);
    std::error_code error;
    {
        // The block closes the file before the rename. Until then an existing file at path is
        // untouched.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot save " + path.string() + ": " + std::generic_category().message(errno);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The stream buffers its output, so a full disk may show only at the flush; testing the
        // stream earlier could miss it.
        out.flush();
        if (!out) {
            // Taken before the removal, which may change errno.
            const std::string reason = std::generic_category().message(errno);
            std::filesystem::remove(temporary, error);
            return "cannot save " + path.string() + ": " + reason;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // The removal below reuses error, so the text of the rename failure is saved first.
        const std::string reason = error.message();
        std::filesystem::remove(temporary, error);
        return "cannot save " + path.string() + ": " + reason;
    }
    return std::nullopt;
}

}  // namespace

std::string FactoryModeName(int mode) {
    return mode <= kUserModes ? "Mode " + std::to_string(mode) : "F" + std::to_string(mode - kUserModes);
}

UnitState FactoryState(const ParamImage& image, const SystemRecord& system) {
    UnitState state;
    for (int mode = 1; mode <= kSlotCount; ++mode) {
        ParamImage& slot = state.slots[std::size_t(mode - 1)];
        // The slots start as copies of one image and differ only in their names, their system
        // records only in presetNumber.
        slot = image;
        WriteFixedText(slot.presetName, FactoryModeName(mode));
        SystemRecord& record = state.slotSystems[std::size_t(mode - 1)];
        record = system;
        record.presetNumber = std::uint8_t(mode);
    }
    // Mode 1 is current at the start, with image and system taken from the same slot.
    state.image = state.slots[0];
    state.system = state.slotSystems[0];
    state.levels.fill(kLevelSilent);
    state.limiters.fill(kLimiterIdle);
    return state;
}

UnitState StateFromBank(const BankRecords& bank, const UnitState& base) {
    // Starting from base keeps what this function does not set from the bank, such as the store
    // permission, keepsSlotRecords and the meter readings.
    UnitState state = base;
    state.slots = bank.slots;
    if (bank.hasSystemBank) {
        state.slotSystems = bank.systemBank;
    } else {
        // A bank without a system bank has one record, which then serves every slot.
        state.slotSystems.fill(bank.bankSystem);
    }
    // The bank's own record is the current one when it names a mode (a
    // bank this unit saved, or one the program exported off line); else
    // record 1 names the mode, else mode 1 is current.
    if (NamesAMode(bank.bankSystem)) {
        state.system = bank.bankSystem;
    } else {
        // If record 1 names mode 5, slot record 5 becomes the current one. Its own presetNumber
        // may differ, so it is set to 5 afterwards.
        const int mode = NamesAMode(state.slotSystems[0]) ? state.slotSystems[0].presetNumber : 1;
        state.system = state.slotSystems[std::size_t(mode - 1)];
        state.system.presetNumber = std::uint8_t(mode);
    }
    // Both branches leave presetNumber within 1..kSlotCount, so the index is in range.
    state.image = state.slots[std::size_t(state.system.presetNumber - 1)];
    return state;
}

BankRecords BankFromState(const UnitState& state) {
    // Images come from the slots alone: changes in state.image that have not been stored to a slot
    // are not part of the bank.
    BankRecords bank;
    bank.bankSystem = state.system;
    bank.slots = state.slots;
    bank.systemBank = state.slotSystems;
    if (!state.keepsSlotRecords) {
        // A unit with one system record: record 1 carries it, as the program stores it.
        bank.systemBank[0] = state.system;
    }
    bank.hasSystemBank = true;
    return bank;
}

std::optional<std::string> LoadStateFile(const std::filesystem::path& path, UnitState& state) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return "cannot read " + path.string() + ": " + error.message();
    // The size decides between bank and preset, not the file name's ending.
    if (size >= kOlderBankFileSize) {
        BankRecords bank;
        // Read into a local record first, so a failed load leaves state as it was. The preset
        // branch does the same.
        if (ReadBankFile(path, bank) != PresetError::None) return "not a complete bank file: " + path.string();
        state = StateFromBank(bank, state);
        return std::nullopt;
    }
    PresetRecords preset;
    if (ReadPresetFile(path, preset) != PresetError::None) return "not a complete preset file: " + path.string();
    // A preset replaces just the current image and system record; the slots stay.
    state.image = preset.image;
    state.system = preset.system;
    return std::nullopt;
}

std::optional<std::string> CheckSavePath(const std::filesystem::path& path) {
    if (std::filesystem::is_directory(path)) return "cannot save " + path.string() + ": it is a folder";
    const std::filesystem::path temporary = TemporaryBeside(path);
    {
        // Tries the temporary file, not the target, since that is the file a save has to create.
        // An existing save is not opened.
        std::ofstream probe(temporary, std::ios::binary | std::ios::trunc);
        if (!probe) return "cannot save " + path.string() + ": " + std::generic_category().message(errno);
    }
    std::error_code error;
    std::filesystem::remove(temporary, error);
    return std::nullopt;
}

std::optional<std::string> SaveStateFile(const std::filesystem::path& path, const UnitState& state) {
    // A ".dia" file holds the current records only; any other ending gets the whole bank.
    if (EndsWith(path.string(), ".dia")) {
        const auto bytes = SerialisePreset(PresetRecords{state.system, state.image});
        return WriteWhole(path, bytes);
    }
    return WriteWhole(path, SerialiseBank(BankFromState(state)));
}

}  // namespace t6::sim
