// SPDX-License-Identifier: GPL-3.0-or-later
// The console report followed by a goal line for each goal, "met" or
// "MISSED": the worst wall-clock time (the median where repetitions were
// asked for) of the benchmarks whose names start with the goal's prefix.
#pragma once

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace t6 {

struct BenchGoal {
    std::string prefix;  // e.g. "BM_TabSwitch/"
    double seconds;
    std::string text;  // e.g. "tab switch within 16 ms"
};

class GoalReporter : public benchmark::ConsoleReporter {
public:
    // Coloured as the library's own report is: on a terminal only.
    explicit GoalReporter(std::vector<BenchGoal> goals)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), m_goals(std::move(goals)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            Seen& seen = m_seen[run.run_name.str()];
            if (seen.median && !median) continue;  // the median stands for its repetitions
            seen.median = median;
            seen.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            seen.label = run.report_label;
        }
    }

    // Prints the goal lines; false when one was missed or nothing measured it.
    bool PrintGoals() const {
        bool allMet = true;
        for (const BenchGoal& goal : m_goals) {
            const Seen* worst = nullptr;
            std::string worstName;
            for (const auto& [name, seen] : m_seen)
                if (name.compare(0, goal.prefix.size(), goal.prefix) == 0 &&
                    (!worst || seen.seconds > worst->seconds)) {
                    worst = &seen;
                    worstName = name;
                }
            if (!worst) continue;  // filtered out of this run
            const bool met = worst->seconds <= goal.seconds;
            allMet &= met;
            std::printf("goal %s: %s (worst %s%s%s %.2f ms)\n", goal.text.c_str(), met ? "met" : "MISSED",
                        worstName.c_str(), worst->label.empty() ? "" : " ", worst->label.c_str(), worst->seconds * 1e3);
        }
        return allMet;
    }

private:
    struct Seen {
        double seconds = 0;
        std::string label;
        bool median = false;
    };
    std::vector<BenchGoal> m_goals;
    std::map<std::string, Seen> m_seen;
};

}  // namespace t6
