// SPDX-License-Identifier: GPL-3.0-or-later
// The byte layer of the preset files: where each record sits, which lengths
// parse, round trips, the image sum, save paths and message texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "preset_test_support.h"

namespace t6 {
namespace {

using test::FillPattern;
using test::PatternedBank;
using test::PatternedImage;
using test::PatternedSystem;
using test::ToVector;

// Pins the preset formats to literal sizes and offsets, so that a change in a record or a constant
// shows up. A single preset is a 66-byte system record and a 2712-byte image; a bank is a system
// record, 21 images, one spare byte and 21 system records. Patterned records are serialised and
// cut up for comparison, and patterned buffers are parsed and written back. The later tests cover
// the image's checksum byte, the extension added to a chosen path and the message for each
// outcome.
std::vector<std::uint8_t> Slice(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
    // subspan does not check its range, so the tests assert the whole size before they slice. The
    // result is a copy that compares with ToVector's.
    auto part = bytes.subspan(offset, size);
    return {part.begin(), part.end()};
}

TEST(PresetLayout, SinglePresetIsSystemRecordThenImage) {
    PresetRecords records{PatternedSystem(3, 7), PatternedImage(90)};
    // Known values at the start and end of the image, so its position is checked byte by byte as
    // well as by slices: the sixth letter lands at 66 + 5 = 71.
    records.image.presetName = {'S', 'i', 'n', 'g', ' ', '1'};
    records.image.imageSum = 0x5A;
    const auto bytes = SerialisePreset(records);

    // 66 + 2712 = 2778. An assertion, because the slices below rely on that length.
    ASSERT_EQ(bytes.size(), 2778u);
    EXPECT_EQ(Slice(bytes, 0, 66), ToVector(records.system));
    EXPECT_EQ(Slice(bytes, 66, 2712), ToVector(records.image));
    EXPECT_EQ(bytes[0], 7);     // presetNumber
    EXPECT_EQ(bytes[66], 'S');  // presetName starts the image
    EXPECT_EQ(bytes[66 + 5], '1');
    EXPECT_EQ(bytes[66 + 2711], 0x5A);  // imageSum is the last byte
}

TEST(PresetLayout, BankRecordsSitAtTheirOffsets) {
    const BankRecords bank = PatternedBank(4);
    const auto bytes = SerialiseBank(bank);

    ASSERT_EQ(bytes.size(), 58405u);
    EXPECT_EQ(Slice(bytes, 0, 66), ToVector(bank.bankSystem));
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        // Slots count from one: slot 1 starts at 66 and slot 21 at 66 + 20 * 2712 = 54306, ending
        // at 57018, where the spare byte sits.
        EXPECT_EQ(Slice(bytes, 66 + std::size_t(slot - 1) * 2712, 2712), ToVector(bank.slots[slot - 1]));
    }
    EXPECT_EQ(bytes[57018], 0xA5);
    for (int mode = 1; mode <= kSlotCount; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Slice(bytes, 57019 + std::size_t(mode - 1) * 66, 66), ToVector(bank.systemBank[mode - 1]));
    }
    // The offset functions also count from one. The end of the last slot must meet the spare byte,
    // and the end of the last system record the end of the file, with no gap.
    EXPECT_EQ(BankSlotOffset(21) + 2712, kBankSpareOffset);
    EXPECT_EQ(SystemBankRecordOffset(21) + 66, kBankFileSize);
}

TEST(PresetParse, SinglePresetLengths) {
    struct Case {
        std::size_t length;
        bool parses;
    };
    // 2777 is one byte short of both records and is refused; anything longer than 2778 still
    // parses.
    const Case cases[] = {{0, false}, {66, false}, {2777, false}, {2778, true}, {2779, true}, {6000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<std::uint8_t> bytes(c.length);
        FillPattern(bytes, 1);
        const auto records = ParsePreset(bytes);
        ASSERT_EQ(records.has_value(), c.parses);
        if (!records) continue;
        // Bytes after the records are ignored.
        const auto again = SerialisePreset(*records);
        // Compares over the length of the rewritten preset only; the input is at least that long,
        // since it parsed.
        EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin()));
    }
}

TEST(PresetParse, BankLengths) {
    struct Case {
        std::size_t length;
        bool parses;
        bool hasSystemBank;
    };
    // Two forms are accepted: exactly 57019 bytes, which ends with the spare byte and has no
    // system records, and 58405 or more. Lengths between them, such as 57020 and 58404, are a
    // cut-off full bank and are refused.
    const Case cases[] = {
        {0, false, false},     {66, false, false},    {57018, false, false}, {57019, true, false},
        {57020, false, false}, {58404, false, false}, {58405, true, true},   {60000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<std::uint8_t> bytes(c.length);
        FillPattern(bytes, 2);
        const auto records = ParseBank(bytes);
        ASSERT_EQ(records.has_value(), c.parses);
        if (records) {
            EXPECT_EQ(records->hasSystemBank, c.hasSystemBank);
        }
    }
}

TEST(PresetParse, FullBankRoundTripsByteForByte) {
    std::vector<std::uint8_t> bytes(kBankFileSize);
    FillPattern(bytes, 9);
    const auto records = ParseBank(bytes);
    ASSERT_TRUE(records);
    // The spare byte is carried through as read, without which the round trip below would differ
    // at that offset.
    EXPECT_EQ(records->spare, bytes[57018]);
    EXPECT_EQ(SerialiseBank(*records), bytes);
}

TEST(PresetParse, OlderBankKeepsItsBlockAndWritesTheFullForm) {
    std::vector<std::uint8_t> bytes(kOlderBankFileSize);
    FillPattern(bytes, 13);
    auto records = ParseBank(bytes);
    ASSERT_TRUE(records);
    // The older form brings no system records, so they are filled in here before the bank is
    // written in full.
    records->systemBank.fill(PatternedSystem(77, 1));
    const auto again = SerialiseBank(*records);
    ASSERT_EQ(again.size(), kBankFileSize);
    // Stops at the end of the older file: its 57019 bytes must come back unchanged, while the 1386
    // bytes of system records after them are not compared.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), again.begin()));
}

TEST(PresetParse, SinglePresetRoundTripsByteForByte) {
    std::vector<std::uint8_t> bytes(kPresetFileSize);
    FillPattern(bytes, 21);
    const auto records = ParsePreset(bytes);
    ASSERT_TRUE(records);
    const auto again = SerialisePreset(*records);
    // With both ends given, the lengths must match as well as the bytes.
    EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
}

TEST(ImageSum, IsTheLowByteOfAllBytesIncludingTheSumItself) {
    ParamImage image{};
    EXPECT_EQ(ImageSum(image), 0);
    image.echoA.repeat = 200;
    image.outputSets[2].channels[7].delay.set(0x0180);  // 0x80 + 0x01
    // 200 + 129 = 329, which leaves 73 in the low byte. The two-byte delay counts as two separate
    // bytes, not as 0x0180.
    EXPECT_EQ(ImageSum(image), std::uint8_t(200 + 0x81));
    image.imageSum = 0x10;  // the byte as it stood counts
    EXPECT_EQ(ImageSum(image), std::uint8_t(200 + 0x81 + 0x10));

    std::vector<std::uint8_t> expected(sizeof(ParamImage));
    FillPattern(expected, 5);
    // Overwrites the whole image, its own sum byte included, and the plain addition below takes
    // that byte in too.
    std::copy(expected.begin(), expected.end(), Bytes(image).begin());
    unsigned sum = 0;
    for (auto b : expected) sum += b;
    EXPECT_EQ(ImageSum(image), std::uint8_t(sum));
}

TEST(PresetPaths, ExtensionIsAppendedUnlessContainedCaseSensitively) {
    struct Case {
        const char* chosen;
        const char* preset;
        const char* bank;
    };
    // An extension counts wherever it stands in the path, even in a directory: /x.dat/b is kept
    // for a bank but gains .dia for a preset. Each kind looks only for its own extension, so
    // set1.dia becomes set1.dia.dat as a bank.
    const Case cases[] = {
        {"set1", "set1.dia", "set1.dat"},
        {"set1.dia", "set1.dia", "set1.dia.dat"},
        {"SET1.DIA", "SET1.DIA.dia", "SET1.DIA.dat"},
        {"a.dia.old", "a.dia.old", "a.dia.old.dat"},
        {"/x.dat/b", "/x.dat/b.dia", "/x.dat/b"},
        {"bank.dat", "bank.dat.dia", "bank.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(PresetSavePath(c.chosen).native(), c.preset);
        EXPECT_EQ(BankSavePath(c.chosen).native(), c.bank);
    }
    EXPECT_TRUE(IsBankPath("/m/bank.dat"));
    // The same rule of containing: .dat is found inside .data.
    EXPECT_TRUE(IsBankPath("bank.data"));
    EXPECT_FALSE(IsBankPath("bank.txt"));
    EXPECT_FALSE(IsBankPath("BANK.DAT"));
}

TEST(PresetErrorText, EachOutcomeHasItsMessageInBothLanguages) {
    struct Case {
        PresetError error;
        const char* chinese;
        const char* english;
    };
    // None and NotBankPath have no text. Only BankFile and Incomplete differ between the
    // languages, and failing to create or to write a file reads the same.
    const Case cases[] = {
        {PresetError::None, "", ""},
        {PresetError::NotBankPath, "", ""},
        {PresetError::BankFile, "这是全部模式的文件 (.dat)，请用“导入所有”载入",
         "A bank file (.dat): load it with Import all"},
        {PresetError::OpenFailed, "File read Error", "File read Error"},
        {PresetError::Incomplete, "音乐文件读错误", "MusicFile read Error"},
        {PresetError::CreateFailed, "MusicFile Write Error", "MusicFile Write Error"},
        {PresetError::WriteFailed, "MusicFile Write Error", "MusicFile Write Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.error));
        EXPECT_EQ(PresetErrorText(c.error, true), c.chinese);
        EXPECT_EQ(PresetErrorText(c.error, false), c.english);
    }
}

}  // namespace
}  // namespace t6
