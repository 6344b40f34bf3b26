// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of the virtual unit: what each does to the answer and the state,
// and that a random state reproduces the same decisions.
#include <gtest/gtest.h>

#include <ostream>

#include "sim/unit_session.h"
#include "sim_support.h"

namespace t6::sim {
namespace {

using namespace test;
using Bytes = std::vector<std::uint8_t>;

const Bytes kInfoRequest = BuildFrame(kCmdDeviceInfo, 0);
const Bytes kSetEchoRepeat = BuildFrame(kCmdLevel, 0, Bytes{5});

std::vector<FaultKind> Decisions(const FaultPlan& plan, const std::vector<std::uint8_t>& commands) {
    FaultInjector injector(plan);
    std::vector<FaultKind> kinds;
    for (std::uint8_t command : commands) kinds.push_back(injector.Decide(command));
    return kinds;
}

std::vector<std::uint8_t> ManyPolls() { return std::vector<std::uint8_t>(400, kCmdMeterLevels); }

TEST(FaultInjector, TheSameRandomStateGivesTheSameDecisions) {
    FaultPlan plan;
    plan.dropProbability = 0.3;
    plan.corruptProbability = 0.3;
    plan.randomState = 42;
    EXPECT_EQ(Decisions(plan, ManyPolls()), Decisions(plan, ManyPolls()));
    FaultPlan other = plan;
    other.randomState = 43;
    EXPECT_NE(Decisions(plan, ManyPolls()), Decisions(other, ManyPolls()));
}

TEST(FaultInjector, ProbabilitiesShowInTheCounts) {
    FaultPlan plan;
    plan.dropProbability = 0.25;
    plan.randomState = 7;
    const auto kinds = Decisions(plan, std::vector<std::uint8_t>(4000, kCmdMeterLevels));
    const auto dropped = std::count(kinds.begin(), kinds.end(), FaultKind::Dropped);
    EXPECT_GT(dropped, 850);
    EXPECT_LT(dropped, 1150);
}

struct PlanCase {
    const char* name;
    FaultPlan plan;
    std::vector<std::uint8_t> commands;
    std::vector<FaultKind> expected;
};
// A case prints as its name, so that test names stay short and the same from run to run.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

FaultPlan Plan(auto edit) {
    FaultPlan plan;
    edit(plan);
    return plan;
}

class FaultInjectorPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(FaultInjectorPlans, Decide) { EXPECT_EQ(Decisions(GetParam().plan, GetParam().commands), GetParam().expected); }

using K = FaultKind;
INSTANTIATE_TEST_SUITE_P(
    Cases, FaultInjectorPlans,
    ::testing::Values(
        PlanCase{"no_faults", Plan([](FaultPlan&) {}), {127, 12}, {K::None, K::None}},
        PlanCase{"never_answer", Plan([](FaultPlan& p) { p.neverAnswer = true; }), {127, 12}, {K::Silent, K::Silent}},
        PlanCase{"certain_drop", Plan([](FaultPlan& p) { p.dropProbability = 1; }), {127}, {K::Dropped}},
        PlanCase{"certain_corruption", Plan([](FaultPlan& p) { p.corruptProbability = 1; }), {130}, {K::Corrupted}},
        PlanCase{"refusal_goes_first",
                 Plan([](FaultPlan& p) {
                     p.refuseStatus = 2;
                     p.dropProbability = 1;
                 }),
                 {2},
                 {K::Refused}},
        PlanCase{"only_listed_commands",
                 Plan([](FaultPlan& p) {
                     p.dropProbability = 1;
                     p.commands = {127};
                 }),
                 {12, 127, 24, 127},
                 {K::None, K::Dropped, K::None, K::Dropped}},
        PlanCase{"limit_counts_faults_only",
                 Plan([](FaultPlan& p) {
                     p.neverAnswer = true;
                     p.commands = {127};
                     p.limit = 2;
                 }),
                 {12, 127, 127, 127, 12},
                 {K::None, K::Silent, K::Silent, K::None, K::None}}),
    [](const auto& info) { return std::string(info.param.name); });

class UnitSessionTest : public ::testing::Test {
protected:
    UnitSession Session(FaultPlan plan) { return UnitSession(DefaultUnit(), std::move(plan)); }
};

TEST_F(UnitSessionTest, WithoutFaultsEveryFrameIsAnswered) {
    UnitSession session = Session({});
    Bytes both = kInfoRequest;
    both.insert(both.end(), kSetEchoRepeat.begin(), kSetEchoRepeat.end());
    const auto exchanges = session.Receive(both);
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_EQ(exchanges[0].command, kInfoRequest);
    EXPECT_EQ(CommandOf(exchanges[0].answer), kCmdDeviceInfo);
    EXPECT_TRUE(IsAck(exchanges[1].answer, kCmdLevel, kStatusAccepted));
    EXPECT_EQ(session.Core().State().image.echoA.repeat, 5);
    EXPECT_EQ(session.Counters().answers, 2u);
}

TEST_F(UnitSessionTest, SilentAndRefusingUnitsLeaveTheCommandUndone) {
    for (FaultPlan plan :
         {Plan([](FaultPlan& p) { p.neverAnswer = true; }), Plan([](FaultPlan& p) { p.refuseStatus = 3; })}) {
        UnitSession session = Session(plan);
        const auto exchanges = session.Receive(kSetEchoRepeat);
        ASSERT_EQ(exchanges.size(), 1u);
        EXPECT_EQ(session.Core().State().image.echoA.repeat, 0);
        if (plan.refuseStatus) {
            EXPECT_TRUE(IsAck(exchanges[0].answer, kCmdLevel, 3));
        } else {
            EXPECT_TRUE(exchanges[0].answer.empty());
        }
    }
}

TEST_F(UnitSessionTest, ADroppedAnswerWasLostAfterTheUnitActed) {
    UnitSession session = Session(Plan([](FaultPlan& p) { p.dropProbability = 1; }));
    const auto exchanges = session.Receive(kSetEchoRepeat);
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_TRUE(exchanges[0].answer.empty());
    EXPECT_EQ(exchanges[0].fault, FaultKind::Dropped);
    EXPECT_EQ(session.Core().State().image.echoA.repeat, 5);
    EXPECT_EQ(session.Counters().dropped, 1u);
}

TEST_F(UnitSessionTest, ACorruptedAnswerHasOnlyItsChecksumWrong) {
    UnitSession clean = Session({});
    UnitSession spoilt = Session(Plan([](FaultPlan& p) { p.corruptProbability = 1; }));
    const Bytes good = clean.Receive(kInfoRequest).at(0).answer;
    const Bytes bad = spoilt.Receive(kInfoRequest).at(0).answer;
    ASSERT_EQ(good.size(), bad.size());
    EXPECT_TRUE(std::equal(good.begin(), good.end() - 1, bad.begin()));
    EXPECT_FALSE(ChecksumMatches(bad));
}

TEST_F(UnitSessionTest, HangUpIsDueAfterTheGivenNumberOfFrames) {
    UnitSession session = Session(Plan([](FaultPlan& p) { p.hangUpAfter = 2; }));
    session.Receive(kInfoRequest);
    EXPECT_FALSE(session.HangUpDue());
    session.Receive(kInfoRequest);
    EXPECT_TRUE(session.HangUpDue());
}

// Silence and unplugging come after N frames of the named commands; from
// then on no command is answered, and an unplugged unit hangs up.
TEST_F(UnitSessionTest, SilenceAndUnplugComeAfterNFramesOfTheNamedCommands) {
    const Bytes kNamesRead = BuildFrame(kCmdReadNames, 0);
    for (const bool unplug : {false, true}) {
        SCOPED_TRACE(unplug ? "unplug" : "silence");
        UnitSession session = Session(Plan([&](FaultPlan& p) {
            (unplug ? p.unplugAfter : p.silentAfter) = 1;
            p.commands = {kCmdReadNames};
        }));
        EXPECT_FALSE(session.Receive(kInfoRequest).at(0).answer.empty()) << "not counted";
        EXPECT_FALSE(session.Receive(kNamesRead).at(0).answer.empty()) << "the one answered";
        EXPECT_FALSE(session.HangUpDue());
        const auto second = session.Receive(kNamesRead).at(0);
        EXPECT_TRUE(second.answer.empty());
        EXPECT_EQ(second.fault, FaultKind::Silent);
        EXPECT_TRUE(session.Receive(kInfoRequest).at(0).answer.empty()) << "nothing is answered any more";
        EXPECT_EQ(session.HangUpDue(), unplug);
    }
}

TEST_F(UnitSessionTest, AFrameWithABadChecksumIsNotAFaultCandidate) {
    // The limit counts commands the unit could read only.
    UnitSession session = Session(Plan([](FaultPlan& p) {
        p.neverAnswer = true;
        p.limit = 1;
    }));
    Bytes bad = kInfoRequest;
    bad.back() ^= 1;
    EXPECT_TRUE(session.Receive(bad).at(0).answer.empty());
    EXPECT_TRUE(session.Receive(kInfoRequest).at(0).answer.empty());  // the one silent answer
    EXPECT_FALSE(session.Receive(kInfoRequest).at(0).answer.empty());
}

TEST_F(UnitSessionTest, LineResetForgetsAHalfFrame) {
    UnitSession session = Session({});
    session.Receive(std::span(kInfoRequest).first(4));
    session.LineReset();
    EXPECT_EQ(session.Receive(kInfoRequest).size(), 1u);
}

}  // namespace
}  // namespace t6::sim
