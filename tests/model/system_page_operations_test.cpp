// SPDX-License-Identifier: GPL-3.0-or-later
// What the system page asks of the model: which bank slot a mode number
// names, the new passwords of commands 140 and 141, and a stored mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/fixed_text.h"
#include "model/model.h"

namespace t6 {
namespace {

class SystemPageOperations : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelForTest();
        LoadDefaults();
    }
    static std::string Entry(std::size_t at, std::size_t length) {
        const auto& entry = TheModel().passwordEntry;
        return std::string(entry.begin() + long(at), entry.begin() + long(at + length));
    }
};

TEST_F(SystemPageOperations, ANumberOutsideTheBankCountsAsModeOne) {
    const std::pair<int, int> cases[] = {{0, 1},   {1, 1},  {5, 5},  {16, 16}, {17, 17},
                                         {21, 21}, {22, 1}, {30, 1}, {255, 1}, {-1, 1}};
    for (const auto& [number, mode] : cases) EXPECT_EQ(BankMode(number), mode) << number;
}

// Each entry fills every position of its password: a shorter text after a
// longer one leaves blanks, never the longer one's characters.
TEST_F(SystemPageOperations, ANewPasswordFillsEveryPositionOfItsEntry) {
    EnterNewSystemPassword("987654");
    EnterNewPanelPassword("4321");
    EXPECT_EQ(Entry(kEntryNewSystemPassword, 6), "987654");
    EXPECT_EQ(Entry(kEntryNewPanelPassword, 4), "4321");

    EnterNewSystemPassword("12");
    EnterNewPanelPassword("7");
    EXPECT_EQ(Entry(kEntryNewSystemPassword, 6), "12    ");
    EXPECT_EQ(Entry(kEntryNewPanelPassword, 4), "7   ");

    EnterNewSystemPassword("12345678");  // cut to the password's length
    EXPECT_EQ(Entry(kEntryNewSystemPassword, 6), "123456");
    // The positions between and after the two passwords stay as they were.
    EXPECT_EQ(Entry(kEntryUnitSystemPassword, 4), "    ");
    EXPECT_EQ(TheModel().passwordEntry[kEntryTerminator], '\0');
}

TEST_F(SystemPageOperations, StoringAModeCopiesTheImageAndItsNameIntoTheSlot) {
    for (bool unitSlotRecords : {false, true}) {
        SCOPED_TRACE(unitSlotRecords);
        SetUp();
        Model& m = TheModel();
        m.image.echoA.volume = 33;
        m.system.inputSelect = 4;
        WriteFixedText(m.image.presetName, "a much longer old name");

        StoreCurrentIntoSlot(7, "Party", unitSlotRecords);

        EXPECT_EQ(std::string(m.image.presetName.begin(), m.image.presetName.end()), "Party" + std::string(15, ' '));
        const ParamImage& slot = m.bank.slots[6];
        EXPECT_EQ(std::memcmp(&slot, &m.image, sizeof(ParamImage)), 0);
        EXPECT_EQ(m.systemBank[6].inputSelect, unitSlotRecords ? 4 : 0);
        EXPECT_FALSE(m.bank.bankLoaded) << "one slot does not make a whole bank";

        const ParamImage before = m.bank.slots[0];
        for (int mode : {0, 22}) StoreCurrentIntoSlot(mode, "x", unitSlotRecords);
        EXPECT_EQ(std::memcmp(&m.bank.slots[0], &before, sizeof(ParamImage)), 0);
    }
}

}  // namespace
}  // namespace t6
