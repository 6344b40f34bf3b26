// SPDX-License-Identifier: GPL-3.0-or-later
// Records with recognisable contents and a scratch folder for the preset-file tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/preset_file.h"
#include "../support/scratch_folder.h"

namespace t6::test {

// Every byte differs from its neighbours, and records filled from different
// start values differ everywhere.
inline void FillPattern(std::span<std::uint8_t> bytes, std::uint8_t start) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(start + i * 7 + i / 256);
}

// A patterned image that the model can take as it is: no link switched on, a
// valid output mode.
inline ParamImage PatternedImage(std::uint8_t start) {
    ParamImage image;
    FillPattern(Bytes(image), start);
    image.micLink = image.musicLink = image.mainLink = image.spareLink = image.rearLink = image.surroundLink = 0;
    image.outputMode = kOutputSing;
    return image;
}

inline SystemRecord PatternedSystem(std::uint8_t start, std::uint8_t presetNumber) {
    SystemRecord system;
    FillPattern(Bytes(system), start);
    system.presetNumber = presetNumber;
    return system;
}

// A full bank whose SystemBank record 1 names `currentMode`; every slot and
// record is distinct, and record n names mode n otherwise.
inline BankRecords PatternedBank(int currentMode) {
    BankRecords bank;
    bank.bankSystem = PatternedSystem(200, std::uint8_t(currentMode));
    for (int slot = 1; slot <= kSlotCount; ++slot) bank.slots[slot - 1] = PatternedImage(std::uint8_t(slot * 11));
    bank.spare = 0xA5;
    for (int mode = 1; mode <= kSlotCount; ++mode)
        bank.systemBank[mode - 1] = PatternedSystem(std::uint8_t(mode * 5 + 1), std::uint8_t(mode));
    bank.systemBank[0].presetNumber = std::uint8_t(currentMode);
    bank.hasSystemBank = true;
    return bank;
}

// A record as a load leaves it in the program: the passwords of `live`.
inline SystemRecord WithPasswordsOf(SystemRecord record, const SystemRecord& live) {
    record.panelPassword = live.panelPassword;
    record.systemPassword = live.systemPassword;
    return record;
}

// A record as a save writes it: the start values in place of the passwords.
inline SystemRecord AsSaved(SystemRecord record) {
    std::copy(PanelPasswordStart().begin(), PanelPasswordStart().end(), record.panelPassword.begin());
    std::copy(SystemPasswordStart().begin(), SystemPasswordStart().end(), record.systemPassword.begin());
    return record;
}

template <WireRecord Record>
std::vector<std::uint8_t> ToVector(const Record& record) {
    auto bytes = Bytes(record);
    return {bytes.begin(), bytes.end()};
}

// Every record and flag a file operation may touch, as one byte string, so a
// test can tell "nothing changed" in one comparison.
inline std::vector<std::uint8_t> ModelState() {
    const Model& model = TheModel();
    std::vector<std::uint8_t> state;
    auto add = [&state](auto bytes) { state.insert(state.end(), bytes.begin(), bytes.end()); };
    add(Bytes(model.image));
    add(Bytes(model.sentImage));
    add(Bytes(model.system));
    add(Bytes(model.sentSystem));
    add(Bytes(model.bank.system));
    for (const auto& slot : model.bank.slots) add(Bytes(slot));
    for (const auto& record : model.systemBank) add(Bytes(record));
    state.push_back(model.bank.spare);
    state.push_back(model.bank.bankLoaded);
    state.push_back(model.systemBankLoaded);
    return state;
}

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The model after start-up, and an empty folder removed again afterwards.
class PresetFixture : public ::testing::Test {
protected:
    // The model as the program starts with it: all zero, then the defaults.
    static void ResetModel() {
        ResetModelForTest();
        LoadDefaults();
    }

    void SetUp() override { ResetModel(); }

    std::filesystem::path Path(const std::string& name) const { return folder_.Path(name); }
    std::vector<std::string> FolderEntries() const { return folder_.Entries(); }

    ScratchFolder folder_{"t6-presets"};
};

}  // namespace t6::test
