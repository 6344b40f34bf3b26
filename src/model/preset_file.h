// SPDX-License-Identifier: GPL-3.0-or-later
// Preset files: ".dia" holds one device mode with the unit-wide settings,
// ".dat" the whole bank of 21 device modes. Both are raw copies of the model's
// records in memory order, without header, version or checksum.
//
// Three layers, so that each can be used and tested on its own:
//   - bytes <-> records (SerialisePreset, ParsePreset, SerialiseBank,
//     ParseBank): pure, no files, no model;
//   - the model steps that a load or a save makes on TheModel()
//     (ApplyLoadedPreset, ApplyLoadedBank, ...): no files, no locks;
//   - the whole operations (SavePreset, LoadPreset, SaveBank, LoadBank), which
//     read or write the file and run the model steps under the link lock.
//
// A load reads the whole file into scratch records first and replaces the
// model only when every record arrived. A save writes a temporary file beside
// the target and renames it over the target once it is complete on disk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/model.h"

namespace t6 {

// ".dia", single preset:
//   offset  size  content
//        0    66  SystemRecord
//       66  2712  ParamImage (file bytes 66..85 are presetName)
inline constexpr std::size_t kPresetSystemOffset = 0;
inline constexpr std::size_t kPresetImageOffset = kPresetSystemOffset + sizeof(SystemRecord);
inline constexpr std::size_t kPresetFileSize = kPresetImageOffset + sizeof(ParamImage);
static_assert(kPresetFileSize == 2778);

// ".dat", whole bank:
//   offset             size       content
//        0               66       the bank's own system record
//       66        21 x 2712       PresetBank slot n at 66 + (n - 1) * 2712
//    57018                1       spare byte, kept as read, otherwise ignored
//    57019          21 x 66       SystemBank, record of mode n at 57019 + (n - 1) * 66
// The first 57019 bytes are the bank block; the older form of the file ends
// there and has no SystemBank.
inline constexpr std::size_t kBankSystemOffset = 0;
inline constexpr std::size_t kBankSlotsOffset = kBankSystemOffset + sizeof(SystemRecord);
inline constexpr std::size_t kBankSpareOffset = kBankSlotsOffset + kSlotCount * sizeof(ParamImage);
inline constexpr std::size_t kBankBlockSize = kBankSpareOffset + 1;
inline constexpr std::size_t kSystemBankOffset = kBankBlockSize;
inline constexpr std::size_t kBankFileSize = kSystemBankOffset + kSlotCount * sizeof(SystemRecord);
inline constexpr std::size_t kOlderBankFileSize = kBankBlockSize;
static_assert(kBankSpareOffset == 57018 && kBankBlockSize == 57019 && kBankFileSize == 58405);

constexpr std::size_t BankSlotOffset(int slot) { return kBankSlotsOffset + std::size_t(slot - 1) * sizeof(ParamImage); }
constexpr std::size_t SystemBankRecordOffset(int mode) {
    return kSystemBankOffset + std::size_t(mode - 1) * sizeof(SystemRecord);
}

// The outcome of a file operation. Every value but None and NotBankPath is
// shown to the user as a message box (PresetErrorText).
enum class PresetError {
    None,
    NotBankPath,   // a bank load was given a path without ".dat": nothing happens, no message
    BankFile,      // a single-preset load was given a bank file (".dat"): refused, nothing changes
    OpenFailed,    // the file cannot be opened for reading
    Incomplete,    // the file ends (or reading stops) before the records are complete
    CreateFailed,  // the file cannot be created
    WriteFailed,   // the records did not all reach the disk; an existing file is left as it was
};

// The message box text for the language (chinese = uiChinese); empty when the
// outcome shows no message.
std::string_view PresetErrorText(PresetError error, bool chinese);

// --- bytes <-> records -----------------------------------------------------

struct PresetRecords {
    SystemRecord system;
    ParamImage image;
};

struct BankRecords {
    SystemRecord bankSystem;                   // the bank's own system record
    std::array<ParamImage, kSlotCount> slots;  // slot n at index n - 1
    std::uint8_t spare = 0;
    SystemBank systemBank;       // meaningful only with hasSystemBank
    bool hasSystemBank = false;  // false: the older form of the file
};

std::array<std::uint8_t, kPresetFileSize> SerialisePreset(const PresetRecords& records);
// Nothing when the bytes end before the records are complete; bytes after
// them are ignored.
std::optional<PresetRecords> ParsePreset(std::span<const std::uint8_t> bytes);

// Always the full form, kBankFileSize bytes.
std::vector<std::uint8_t> SerialiseBank(const BankRecords& records);
// Accepts exactly the older form (kOlderBankFileSize bytes) or at least the
// full form; any other length is incomplete.
std::optional<BankRecords> ParseBank(std::span<const std::uint8_t> bytes);

// Low eight bits of the sum of all 2712 bytes of the image.
std::uint8_t ImageSum(const ParamImage& image);

// --- model steps (TheModel(); the caller holds the link lock) ---------------

// Applies the image's active links, then copies SystemRecord and ParamImage.
PresetRecords TakePresetSnapshot();
// Applies every slot's links (ApplyBankLinks), then copies the bank block and SystemBank.
BankRecords TakeBankSnapshot();

// SentSystem and SystemRecord := the file's system record, ParamImage := its
// image; applies the links, sets imageSum and commits the image (without the
// system part), so the change detector sends nothing for it.
void ApplyLoadedPreset(const PresetRecords& records);

// Replaces the bank block and (full form) SystemBank, applies the bank's
// links, sets bankLoaded, and makes the mode named by SystemBank record 1
// current: its system record and slot image become SystemRecord, SentSystem
// and ParamImage, committed without the system part; the current
// SystemRecord names that mode. A record 1 naming no mode 1..21 selects mode 1.
// unitSlotRecords: the unit keeps one SystemRecord per device mode. Returns
// the mode made current.
int ApplyLoadedBank(const BankRecords& records, bool unitSlotRecords);

// The whole bank arrived from the unit (all 21 modes were read): unless the
// unit keeps one SystemRecord per mode, SystemRecord goes into SystemBank
// record 1 and into the bank's own system record; sets bankLoaded.
void AcceptBankFromUnit(bool unitSlotRecords);

// --- whole operations --------------------------------------------------------

// Called while the unit is connected, after a load replaced the records and
// still under the link lock: the caller updates its status and writes the
// loaded records to the unit by queueing command 132 and then command 131,
// both with `argument` (0 after a single preset, 1 after a bank; for a bank it
// also numbers the progress steps). After any successful load the caller
// shows the current page again (after a bank also the status, connected or not).
using UnitWrite = std::function<void(int argument)>;

struct FileContext {
    // Keeps the link thread off the records while they are copied or
    // replaced (the program passes its link lock); null when no link thread runs.
    std::recursive_mutex* linkLock = nullptr;
    // The unit keeps one SystemRecord per device mode (its device information).
    bool unitSlotRecords = false;
    // Called under the lock after a load when TheModel().connected is set.
    UnitWrite writeToUnit;
};

// The path a save writes: the chosen path with ".dia" / ".dat" appended unless
// the path already contains it anywhere (case-sensitive: "SET1.DIA" becomes
// "SET1.DIA.dia").
std::filesystem::path PresetSavePath(const std::filesystem::path& chosen);
std::filesystem::path BankSavePath(const std::filesystem::path& chosen);
// A bank is loaded only from a path that contains ".dat".
bool IsBankPath(const std::filesystem::path& path);
// A file named as a bank (its extension is ".dat" in any case) is never read
// as a single preset: its first 2778 bytes would reach the unit as settings.
bool IsBankFileName(const std::filesystem::path& path);

// Writes SystemRecord and ParamImage (after applying the links) to
// PresetSavePath(chosen). The links are applied only once the file could be created.
PresetError SavePreset(const std::filesystem::path& chosen, const FileContext& context = {});
// SavePreset and SaveBank to `path` exactly, no extension added (a name the
// user gave that already exists, a symbolic link).
PresetError SavePresetTo(const std::filesystem::path& path, const FileContext& context = {});
PresetError SaveBankTo(const std::filesystem::path& path, const FileContext& context = {});
// Reads a ".dia" file and applies it (ApplyLoadedPreset); then, when
// connected, context.writeToUnit(0). A bank file name is refused (BankFile).
// On any error nothing changes.
PresetError LoadPreset(const std::filesystem::path& path, const FileContext& context = {});

// Writes the bank block and SystemBank (after ApplyBankLinks) to BankSavePath(chosen).
PresetError SaveBank(const std::filesystem::path& chosen, const FileContext& context = {});
// Reads a ".dat" file and applies it (ApplyLoadedBank); then, when
// connected, context.writeToUnit(1) and systemBankLoaded is set. On any error
// nothing changes.
PresetError LoadBank(const std::filesystem::path& path, const FileContext& context = {});

// "Export all" while off line: with bankLoaded, the bank's own system record
// := SystemRecord and the bank is saved; without, nothing happens (None).
PresetError ExportBankOffline(const std::filesystem::path& chosen, const FileContext& context = {});

// --- file I/O used by the operations and by the command-line tool ------------

// Reads a ".dia" file's raw records, as stored: no links applied, imageSum untouched.
PresetError ReadPresetFile(const std::filesystem::path& path, PresetRecords& out);
// Reads a ".dat" file's raw records. Neither reads change `out` on error.
PresetError ReadBankFile(const std::filesystem::path& path, BankRecords& out);

}  // namespace t6
