// SPDX-License-Identifier: GPL-3.0-or-later
// Edits of settings by name that reach the unit: which fields the change
// detector sends, in which output set, and how a list of edits is split so
// that the unit sees the ones whose order matters in that order. t6ctl's
// set and apply and the remote control share these rules.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fields/field_table.h"
#include "protocol/change.h"

namespace t6 {

// Whether the change detector sends the field at all, in one output set or another.
bool IsSentToTheUnit(const FieldInfo& field);
std::string NotSentReason(const FieldInfo& field);
std::string OtherOutputSetReason(const FieldInfo& field, int effectiveSet, unsigned outputMode);

bool IsOutputModeField(const FieldInfo& field);
// Fields whose order the unit sees: the output mode chooses which output set
// the following edits address, and a link switched on makes the unit copy
// the left record over the right one, so what follows must come after it.
bool OrdersTheUnit(const FieldInfo& field);

// Why the edit cannot reach the unit while `outputMode` and the remembered
// output set are as given; nothing when it can.
std::optional<std::string> OutputSetProblem(const FieldInfo& field, unsigned outputMode, int rememberedSet);

// Each edit's problem with the output set in use once the edits before it
// have been applied, as (index, reason). `Edit` has `field` and `value`.
template <class Edit>
std::vector<std::pair<std::size_t, std::string>> OutputSetProblems(const std::vector<Edit>& edits, unsigned outputMode,
                                                                   int rememberedSet) {
    std::vector<std::pair<std::size_t, std::string>> problems;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        if (auto problem = OutputSetProblem(*edits[i].field, outputMode, rememberedSet))
            problems.emplace_back(i, std::move(*problem));
        if (IsOutputModeField(*edits[i].field)) {
            outputMode = edits[i].value;
            if (outputMode >= 1 && outputMode <= 3) rememberedSet = int(outputMode);
        }
    }
    return problems;
}

// Edits written to the image together. A field written twice within a run
// goes out once with its last value; an edit the unit must see after what
// comes before it and before what follows is a run of its own.
template <class Edit>
std::vector<std::vector<Edit>> Runs(const std::vector<Edit>& edits) {
    std::vector<std::vector<Edit>> runs;
    bool open = false;
    for (const Edit& edit : edits) {
        const bool alone = OrdersTheUnit(*edit.field);
        if (!open || alone) runs.emplace_back();
        runs.back().push_back(edit);
        open = !alone;
    }
    return runs;
}

}  // namespace t6
