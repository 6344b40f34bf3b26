// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/edit_history.h"

#include <gtest/gtest.h>

#include <cstring>

namespace t6 {
namespace {

// Checks how edits become undo steps. DiffEditable turns two whole states into runs of changed
// bytes, ApplyRuns writes those runs into a state forwards or backwards, EditHistory keeps them as
// a list to undo and redo, and AbMemories uses the same kind of step to move between two stored
// sides. The caller owns the live state: Undo and Redo change it in place, while Switch and Copy
// hand back a step that still has to be applied. Password bytes are left out of the runs.
EditableState Filled(std::uint8_t v) {
    EditableState s;
    std::memset(static_cast<void*>(&s.image), v, sizeof s.image);
    std::memset(static_cast<void*>(&s.system), v, sizeof s.system);
    return s;
}

// The two records are compared separately, passwords included, so bytes of EditableState outside
// them play no part.
bool SameBytes(const EditableState& a, const EditableState& b) {
    return std::memcmp(&a.image, &b.image, sizeof a.image) == 0 &&
           std::memcmp(&a.system, &b.system, sizeof a.system) == 0;
}

TEST(DiffEditable, RunsJoinCloseChangesAndStopAtRecordEdgesAndPasswords) {
    EditableState a = Filled(0);
    EditableState b = a;
    b.image.echoA.delay.set(0x1234);  // two bytes side by side: one run
    b.image.echoA.repeat = 9;         // 3 bytes further on: joined into the same run
    b.image.imageSum = 1;             // last image byte
    b.system.presetNumber = 5;        // first system byte: its own run
    b.system.panelPassword[0] = 'x';  // never part of a step
    b.system.systemPassword[5] = 'y';
    b.system.unused[0] = 7;  // right after the passwords

    const auto runs = DiffEditable(a, b);
    // Seven edits give four runs: delay and repeat share one, imageSum, presetNumber and unused
    // have one each, and the two password bytes have none.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].offset, offsetof(ParamImage, echoA) + offsetof(EchoRecord, delay));
    EXPECT_EQ(runs[0].after.size(), 5u);  // delay (2), rightDelay (2), repeat (1)
    EXPECT_EQ(runs[1].offset, offsetof(ParamImage, imageSum));
    EXPECT_EQ(runs[1].after.size(), 1u);
    // Offsets count on from the image into the system record, yet no run crosses that border here:
    // the last image byte and the first system byte are neighbours and still make two runs.
    EXPECT_EQ(runs[2].offset, kEditableImageBytes);
    EXPECT_EQ(runs[3].offset, kEditableImageBytes + offsetof(SystemRecord, unused));

    EditableState c = a;
    ApplyRuns(c, runs, true);
    EXPECT_EQ(c.image.echoA.delay.get(), 0x1234);
    EXPECT_EQ(c.system.presetNumber, 5);
    EXPECT_EQ(c.system.panelPassword[0], 0) << "a password byte was carried by a step";
    // Passing false writes the old bytes back. c began as a copy of a, so nothing of the step may
    // remain.
    ApplyRuns(c, runs, false);
    EXPECT_TRUE(SameBytes(c, a));
}

TEST(EditHistory, UndoAndRedoGiveBackTheStatesByteForByte) {
    EditHistory history;
    EditableState s0 = Filled(1);
    EditableState s1 = s0;
    s1.image.micLeft.bands[3].gainCode = 140;
    EditableState s2 = s1;
    s2.image.outputSets[2].channels[4].delay.set(1500);
    s2.system.maxVolume[1] = 30;

    ASSERT_TRUE(history.Record(s0, s1, "one", 2));
    ASSERT_TRUE(history.Record(s1, s2, "two", 7));
    EXPECT_FALSE(history.Record(s2, s2, "nothing", 0)) << "a step that changes nothing is kept";

    EditableState live = s2;
    auto step = history.Undo(live);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->name, "two");
    EXPECT_EQ(step->tab, 7);
    EXPECT_TRUE(SameBytes(live, s1));
    ASSERT_TRUE(history.Undo(live));
    EXPECT_TRUE(SameBytes(live, s0));
    EXPECT_FALSE(history.Undo(live));

    ASSERT_TRUE(history.Redo(live));
    ASSERT_TRUE(history.Redo(live));
    EXPECT_TRUE(SameBytes(live, s2));
    EXPECT_FALSE(history.CanRedo());

    // A new step after an undo forgets what could have been redone.
    history.Undo(live);
    // live is at s1 here, so the new step leads from s1 to s3 and the undone step to s2 no longer
    // fits.
    EditableState s3 = live;
    s3.image.echoB.volume = 3;
    history.Record(live, s3, "three", 3);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.NextUndo()->name, "three");
}

TEST(EditHistory, KeepsAThousandStepsInLittleMemoryAndDropsTheOldest) {
    EditHistory history;
    EditableState s = Filled(0);
    for (int i = 0; i < 1001; ++i) {
        EditableState next = s;
        // The frequency code grows with i, so no step is empty, even where the gain wraps: i = 255
        // stores gain 0.
        next.image.musicLeft.bands[i % 15].freqCode.set(std::uint16_t(i + 1));
        next.image.musicLeft.bands[i % 15].gainCode = std::uint8_t(i + 1);
        ASSERT_TRUE(history.Record(s, next, "step " + std::to_string(i), 0));
        s = next;
    }
    EXPECT_EQ(history.UndoCount(), 1000u);
    // About 205 bytes a step. The image alone is over 2700 bytes, so the limit holds only if steps
    // keep runs and not whole states.
    EXPECT_LT(history.MemoryBytes(), 200u * 1024u);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(history.Undo(s));
    EXPECT_FALSE(history.CanUndo());
    // The first step was dropped: its change stays.
    EXPECT_EQ(s.image.musicLeft.bands[0].freqCode.get(), 1);
    EXPECT_EQ(s.image.musicLeft.bands[0].gainCode, 1);
    // Step 1 wrote 2 here and could still be undone, unlike step 0.
    EXPECT_EQ(s.image.musicLeft.bands[1].gainCode, 0);
}

TEST(AbMemories, SwitchKeepsTheEditsOfTheSideLeftAndCopiesGoWhereTheyAreAskedTo) {
    AbMemories ab;
    EditableState a = Filled(2);
    ab.Reset(a);
    EXPECT_EQ(ab.Live(), AbMemories::Slot::A);

    EditableState live = a;
    live.image.echoA.volume = 50;  // edit on A
    // Switch stores live into side A and returns the way from live to B's state; live itself
    // changes at ApplyRuns.
    EditStep toB = ab.Switch(live, "A/B", 3);
    EXPECT_EQ(ab.Live(), AbMemories::Slot::B);
    ApplyRuns(live, toB.runs, true);
    EXPECT_TRUE(SameBytes(live, a)) << "B was A's state before the edit";

    live.image.reverb.volume = 9;  // edit on B
    const EditableState bEdited = live;
    EditStep toA = ab.Switch(live, "A/B", 3);
    ApplyRuns(live, toA.runs, true);
    EXPECT_EQ(live.image.echoA.volume, 50);
    EXPECT_NE(live.image.reverb.volume, 9);
    EXPECT_TRUE(SameBytes(ab.Other(), bEdited));

    // Copy A -> B while A is live stores A into B and changes nothing live.
    EditStep none = ab.Copy(AbMemories::Slot::B, live, "copy", 3);
    EXPECT_TRUE(none.runs.empty());
    EXPECT_TRUE(SameBytes(ab.Other(), live));

    // Copy B -> A while A is live puts B into the model.
    live.image.echoB.repeat = 77;
    // The target is the live side, so the step leads from live to the stored B, and the echoB edit
    // just made is overwritten.
    EditStep back = ab.Copy(AbMemories::Slot::A, live, "copy", 3);
    ApplyRuns(live, back.runs, true);
    EXPECT_TRUE(SameBytes(live, ab.Other()));
}

TEST(AbMemories, PasswordsNeverTravel) {
    AbMemories ab;
    EditableState a = Filled(0);
    ab.Reset(a);
    EditableState live = a;
    std::memcpy(live.system.systemPassword.data(), "secret", 6);
    EditStep step = ab.Switch(live, "A/B", 9);
    // The two sides differ in the six password bytes alone, so there is nothing to carry.
    EXPECT_TRUE(step.runs.empty());
}

}  // namespace
}  // namespace t6
