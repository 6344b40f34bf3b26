// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/field_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>

namespace t6 {
namespace {

// Checks the table that maps field names to places in the two records. Lookups by name must give
// the record, byte offset and width that follow from offsetof and fixed strides, and a walk over
// the whole table shows that fields do not overlap and miss no more bytes than the known unused
// ones. Values written through a field are compared with the record members. The remaining tests
// cover the output set a field belongs to and the suggestions for a mistyped name.
TEST(FieldTableTest, NamesLandOnTheRecordMembersTheyName) {
    struct Case {
        const char* name;
        bool inSystem;
        std::size_t offset;
        std::size_t width;
    };
    // A set is 8 channels of 76 bytes, 608 in all. The strides are written out, so a change in a
    // record's size shows up here: outputSets[1].channels[4].delay lies at kSets + 608 + 4 * 76 =
    // kSets + 912, plus the member's own offset.
    constexpr std::size_t kChannel = 76, kSet = 608, kSets = offsetof(ParamImage, outputSets);
    const Case cases[] = {
        {"presetName[0]", false, 0, 1},
        {"echoA.volume", false, offsetof(ParamImage, echoA) + offsetof(EchoRecord, volume), 1},
        {"echoA.delay", false, offsetof(ParamImage, echoA) + offsetof(EchoRecord, delay), 2},
        {"musicLeft.bands[3].gainCode", false,
         offsetof(ParamImage, musicLeft) + offsetof(MusicChannel, bands) + 3 * 5 + offsetof(EqBand, gainCode), 1},
        {"micRight.compressor.ratio", false,
         offsetof(ParamImage, micRight) + offsetof(MicChannel, compressor) + offsetof(CompressorRecord, ratio), 1},
        {"musicRight.dynBands[2].band.freqCode", false,
         offsetof(ParamImage, musicRight) + offsetof(MusicChannel, dynBands) + 2 * 10, 2},
        {"outputSets[1].channels[4].delay", false, kSets + kSet + 4 * kChannel + offsetof(OutputChannel, delay), 2},
        {"outputSets[0].channels[2].mix[1].level", false, kSets + 2 * kChannel + offsetof(OutputChannel, mix) + 2, 1},
        {"outputSets[2].channels[7].lowPass.slope", false,
         kSets + 2 * kSet + 7 * kChannel + offsetof(OutputChannel, lowPass) + offsetof(CrossoverRecord, slope), 1},
        {"reverb.reverbTime", false, offsetof(ParamImage, reverb) + offsetof(ReverbRecord, reverbTime), 2},
        {"outputMode", false, offsetof(ParamImage, outputMode), 1},
        {"musicLink", false, offsetof(ParamImage, musicLink), 1},
        {"imageSum", false, 2711, 1},
        {"system.presetNumber", true, 0, 1},
        {"system.masterVolume[2]", true, offsetof(SystemRecord, masterVolume) + 2, 1},
        {"system.maxVolume[0]", true, offsetof(SystemRecord, maxVolume), 1},
        {"system.inputSelect", true, offsetof(SystemRecord, inputSelect), 1},
        {"system.systemPassword[5]", true, offsetof(SystemRecord, systemPassword) + 5, 1},
        {"system.spare", true, offsetof(SystemRecord, spare), 2},
    };
    for (const Case& c : cases) {
        const FieldInfo* field = FindField(c.name);
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(field->inSystem, c.inSystem) << c.name;
        EXPECT_EQ(field->offset, c.offset) << c.name;
        EXPECT_EQ(field->width, c.width) << c.name;
    }
}

TEST(FieldTableTest, FieldsTileEachRecordExceptItsUnusedBytes) {
    // Unused bytes: five at the end of each microphone and music channel, 39 in the system record.
    constexpr std::size_t kUnusedImage = 4 * 5, kUnusedSystem = 39;
    std::size_t imageBytes = 0, systemBytes = 0;
    // The end of the last field seen, kept per record because offsets start from 0 in both.
    std::size_t nextImage = 0, nextSystem = 0;
    std::set<std::string> names;
    for (const FieldInfo& field : AllFields()) {
        EXPECT_TRUE(names.insert(field.name).second) << "twice: " << field.name;
        std::size_t& next = field.inSystem ? nextSystem : nextImage;
        // A gap passes here, since unused bytes may lie between fields; the byte totals after the
        // loop show whether the gaps add up to the known number.
        EXPECT_GE(field.offset, next) << field.name << " overlaps the field before it";
        // Compares addresses, so the loop must go over the table's own entries by reference and
        // not over copies.
        EXPECT_EQ(FieldAt(field.inSystem, field.offset), &field) << field.name;
        if (field.width == 2) {
            // A two-byte field is found by its first byte alone.
            EXPECT_EQ(FieldAt(field.inSystem, field.offset + 1), nullptr) << field.name;
        }
        // Comes after the overlap check, which needs the end of the field before: offset 10 and
        // width 2 make 12 the lowest start for the next field.
        next = field.offset + field.width;
        EXPECT_LE(next, field.inSystem ? sizeof(SystemRecord) : sizeof(ParamImage)) << field.name;
        (field.inSystem ? systemBytes : imageBytes) += field.width;
    }
    EXPECT_EQ(imageBytes, sizeof(ParamImage) - kUnusedImage);
    EXPECT_EQ(systemBytes, sizeof(SystemRecord) - kUnusedSystem);
}

TEST(FieldTableTest, ValuesGoInAndOutLittleEndian) {
    ParamImage image{};
    SystemRecord system{};
    const FieldInfo* delay = FindField("outputSets[1].channels[4].delay");
    ASSERT_NE(delay, nullptr);
    // The two bytes differ, so a swapped order would show as 0x3412.
    WriteField(*delay, 0x1234, image, system);
    EXPECT_EQ(image.outputSets[1].channels[4].delay.get(), 0x1234);
    EXPECT_EQ(ReadField(*delay, image, system), 0x1234u);
    // Follows from the width and not from what a page allows.
    EXPECT_EQ(FieldMaximum(*delay), 0xFFFFu);
    const FieldInfo* volume = FindField("system.masterVolume[2]");
    ASSERT_NE(volume, nullptr);
    // 200 is 128 + 72, so the top bit has to survive as well.
    WriteField(*volume, 200, image, system);
    EXPECT_EQ(system.masterVolume[2], 200);
    EXPECT_EQ(FieldMaximum(*volume), 0xFFu);
}

TEST(FieldTableTest, OutputChannelFieldsKnowTheirOutputSet) {
    struct Case {
        const char* name;
        std::optional<int> set;
    };
    const Case cases[] = {
        {"outputSets[0].channels[0].mute", 0},
        {"outputSets[1].channels[4].delay", 1},
        {"outputSets[2].channels[7].lowPass.slope", 2},
        {"musicLink", std::nullopt},
        {"outputMode", std::nullopt},
        {"echoA.volume", std::nullopt},
        {"system.presetNumber", std::nullopt},
    };
    for (const Case& c : cases) {
        const FieldInfo* field = FindField(c.name);
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(OutputSetOf(*field), c.set) << c.name;
    }
}

TEST(FieldTableTest, AnUnknownNameGetsTheClosestKnownOnes) {
    EXPECT_EQ(FindField("echoA.volum"), nullptr);
    EXPECT_EQ(CloseFieldNames("echoA.volum").front(), "echoA.volume");
    EXPECT_EQ(CloseFieldNames("system.inputselect").front(), "system.inputSelect");
    EXPECT_EQ(CloseFieldNames("outputSets[1].channels[4].dleay").front(), "outputSets[1].channels[4].delay");
    // Nothing much resembles "x", yet the list is filled to the length asked for.
    EXPECT_EQ(CloseFieldNames("x", 5).size(), 5u);
}

}  // namespace
}  // namespace t6
