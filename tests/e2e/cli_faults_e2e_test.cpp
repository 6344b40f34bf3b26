// t6ctl against a unit that fails: silent or unplugged part-way, refusing,
// held by another program. Every failure is said, with the port, the reason
// and what did or did not reach the unit.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "e2e/tool_support.h"
#include "model/fixed_text.h"
#include "model/preset_file.h"
#include "protocol/frame.h"

#ifdef T6CTL_PATH

namespace t6::test {
namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A unit that falls silent at (or is unplugged by) one command.
sim::FaultPlan EndsAt(std::uint8_t command, bool unplug) {
    sim::FaultPlan plan;
    plan.commands = {command};
    (unplug ? plan.unplugAfter : plan.silentAfter) = 0;
    return plan;
}

// The unit never answers the password change: the tool waits for the answer
// and fails, saying the new password did not reach the unit.
TEST_F(ToolTest, PasswdWaitsForTheAnswerAndFailsWithoutIt) {
    for (const bool unplug : {false, true}) {
        SCOPED_TRACE(unplug ? "unplugged" : "silent");
        sim::VirtualUnit& unit = AddUnit(DistinctUnitState(), EndsAt(kCmdSystemPassword, unplug));
        const std::string old = ReadFixedText(unit.State().system.systemPassword);
        const Outcome o = RunTool({"--port", unit.SlavePath(), "passwd", "system"}, old + "\n123456\n");
        EXPECT_EQ(o.exit, 1) << o.err;
        EXPECT_TRUE(Holds(o.err, "t6ctl: Unable to Open Device!\nt6ctl: " + unit.SlavePath() + ": ")) << o.err;
        EXPECT_TRUE(Holds(o.err, unplug ? ": the device went away (unplugged)\n" : ": no answer within ")) << o.err;
        EXPECT_TRUE(Holds(o.err, "t6ctl: did not reach the unit: the new system password (140)\n")) << o.err;
        EXPECT_EQ(ReadFixedText(unit.State().system.systemPassword), old);
    }
}

// Lost between the image (132) and the system record (131): the tool says
// which of the two the unit holds.
TEST_F(ToolTest, APushLostBetweenTheImageAndTheSystemRecordSaysWhatWasWritten) {
    const auto file = Temp("pushed.dia");
    ASSERT_EQ(Online({"pull", file.string()}).exit, 0);
    sim::VirtualUnit& unit = AddUnit(DistinctUnitState(), EndsAt(kCmdWriteSystem, true));
    const Outcome o = RunTool({"--port", unit.SlavePath(), "push", file.string()});
    EXPECT_EQ(o.exit, 1);
    EXPECT_TRUE(Holds(o.err, "t6ctl: reached the unit: the current settings (132); did not reach the unit: the "
                             "system settings (131)\n"))
        << o.err;
}

}  // namespace
}  // namespace t6::test

#endif
