// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model.h"

#include <gtest/gtest.h>

#include "model_test_support.h"

namespace t6 {
namespace {

using namespace t6::test;
using DefaultsTest = ZeroModelTest;

// The start image as the start-up order describes it, built by raw offsets.
std::array<std::uint8_t, sizeof(ParamImage)> ExpectedStartImage() {
    std::array<std::uint8_t, sizeof(ParamImage)> bytes{};
    const ByteWriter w{bytes};

    for (std::size_t at : {kEchoAAt, kEchoBAt, kReverbAt, kReverbSpareAt}) {
        w.bands(at, 5, kEffectBandCodes, 0);
        w.openCrossovers(at + 40, at + 44);
    }
    for (std::size_t at : {kMicLeftAt, kMicRightAt}) {
        w.openCrossovers(at + 9, at + 13);
        w.bands(at + 17, 5, kMicBandCodes, 0);
        w.bands(at + 118, 5, std::vector<int>(5, k1kHzCode), 0);
        w.u16(at + 144, 361);  // bass exciter at the top of the list
    }
    for (std::size_t at : {kMusicLeftAt, kMusicRightAt}) {
        w.openCrossovers(at + 7, at + 11);
        w.bands(at + 15, 5, kMusicBandCodes, 0);
        w.bands(at + 91, 5, std::vector<int>(5, k1kHzCode), 0);
        w.crossover(at + 117, 0, 0, 1);  // main high-pass: 6 dB
        w.bands(at + 121, 10, kDynBandCodes, 0);
        for (std::size_t d = 0; d < 3; ++d) w.u8(at + 121 + d * 10 + 9, 1);  // active
        w.u16(at + 151, 361);
    }
    for (int s = 0; s < 3; ++s) {
        for (int c = 0; c < 8; ++c) {
            const std::size_t at = OutputChannelAt(s, c);
            w.bands(at + 11, 5, kOutputBandCodes, 0);
            w.openCrossovers(at + 66, at + 70);
        }
    }
    w.u8(kOutputModeAt, 1);  // Sing
    return bytes;
}

TEST_F(DefaultsTest, ImageByteForByte) {
    LoadDefaults();
    const auto expected = ExpectedStartImage();
    EXPECT_EQ(FirstDifference(Bytes(m.image), expected), -1);
}

// The unit has been told nothing: the change detector must find every default.
TEST_F(DefaultsTest, SentCopiesStayZero) {
    LoadDefaults();
    EXPECT_TRUE(AllZero(Bytes(m.sentImage)));
    EXPECT_TRUE(AllZero(Bytes(m.sentSystem)));
}

TEST_F(DefaultsTest, SystemRecordByteForByte) {
    LoadDefaults();
    std::array<std::uint8_t, sizeof(SystemRecord)> expected{};
    expected[4] = 70;
    expected[5] = 84;
    expected[6] = 84;
    expected[9] = 0xE0;  // music key 14 (shown as 0)
    for (std::size_t i = 0; i < 4; ++i) expected[15 + i] = std::uint8_t(PanelPasswordStart()[i]);
    for (std::size_t i = 0; i < 6; ++i) expected[19 + i] = std::uint8_t(SystemPasswordStart()[i]);
    EXPECT_EQ(FirstDifference(Bytes(m.system), expected), -1);
}

TEST_F(DefaultsTest, PasswordStartValuesHaveTheFieldLengths) {
    EXPECT_EQ(PanelPasswordStart().size(), kPanelPasswordLength);
    EXPECT_EQ(SystemPasswordStart().size(), kSystemPasswordLength);
    LoadDefaults();
    EXPECT_EQ(std::string_view(m.system.panelPassword.data(), 4), PanelPasswordStart());
    EXPECT_EQ(std::string_view(m.system.systemPassword.data(), 6), SystemPasswordStart());
}

// LoadDefaults writes only the bytes that have a start value: the rest keeps
// what it held (at program start that is zero).
TEST_F(DefaultsTest, SystemBytesWithoutStartValueKeepTheirValue) {
    const struct {
        std::size_t at;
        std::uint8_t before;
        std::uint8_t after;
    } cases[] = {
        {0, 5, 0},    // preset number
        {1, 99, 0},   // effect master volume
        {2, 33, 33},  // microphone master volume has no start value
        {3, 77, 0},   // music master volume
        {4, 1, 70},  {5, 1, 84},       {6, 1, 84},
        {7, 1, 0},   {8, 4, 0},        {9, 0x5B, 0xEB},  // sensitivity (low nibble) kept, key := 14
        {10, 7, 0},  {13, 7, 0},       {14, 1, 0},
        {30, 9, 9},  {64, 0x12, 0x12}, {65, 0x34, 0x34},
    };
    auto sys = Bytes(m.system);
    for (const auto& c : cases) sys[c.at] = c.before;
    LoadDefaults();
    for (const auto& c : cases) EXPECT_EQ(sys[c.at], c.after) << "system byte " << c.at;
}

TEST_F(DefaultsTest, PasswordEntryBlanksAndTerminator) {
    m.passwordEntry.fill('x');
    LoadDefaults();
    const std::string_view entry(m.passwordEntry.data(), m.passwordEntry.size());
    // 0..11 and 14..17 blank, 20 the terminator; 12, 13, 18, 19 untouched.
    EXPECT_EQ(entry, std::string_view("            xx    xx\0", 21));
}

TEST_F(DefaultsTest, FlagsSelectionsAndNameAreReset) {
    m.image.presetName.fill('N');
    m.image.musicLink = 1;
    m.image.micLink = 1;
    m.image.outputMode = 3;
    m.rememberedOutputSet = 2;
    m.systemBankLoaded = false;
    m.bank.bankLoaded = true;
    m.view.currentPage = 3;
    m.view.musicLastBand = 14;
    m.view.surroundEqChannel = 15;

    LoadDefaults();

    EXPECT_TRUE(AllZero(Bytes(m.image).first<kPresetNameLength>()));
    EXPECT_EQ(m.image.musicLink, 0);
    EXPECT_EQ(m.image.micLink, 0);
    EXPECT_EQ(m.image.outputMode, kOutputSing);
    EXPECT_EQ(m.rememberedOutputSet, 1);
    EXPECT_TRUE(m.systemBankLoaded);
    EXPECT_FALSE(m.bank.bankLoaded);

    const ViewState v = m.view;
    const int got[] = {v.currentPage,     v.deqChannel,    v.musicEqChannel, v.musicFirstBand,
                       v.musicLastBand,   v.micEqChannel,  v.micFirstBand,   v.micLastBand,
                       v.effectEqChannel, v.mainEqChannel, v.rearEqChannel,  v.surroundEqChannel};
    const int want[] = {8, 16, 0, 0, 9, 2, 0, 9, 4, 8, 12, 14};
    for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(got[i], want[i]) << "selection " << i;
}

// The right channels are copies of the left ones, not separately defaulted:
// bytes of the left record that have no start value reach the right one too.
TEST_F(DefaultsTest, RightChannelsAreCopiesOfTheLeft) {
    m.image.micLeft.level = 17;
    m.image.musicLeft.unused[0] = 9;
    m.image.outputSets[0].channels[0].mute = 1;
    LoadDefaults();
    EXPECT_EQ(m.image.micRight.level, 17);
    EXPECT_EQ(m.image.musicRight.unused[0], 9);
    for (const OutputSet& set : m.image.outputSets)
        for (const OutputChannel& ch : set.channels) EXPECT_EQ(ch.mute, 1);
}

}  // namespace
}  // namespace t6
