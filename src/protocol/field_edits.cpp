// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/field_edits.h"

#include <cstddef>

#include "model/records.h"

namespace t6 {

bool IsSentToTheUnit(const FieldInfo& field) {
    // A field that belongs to one output set may be watched only while that set is in use, so one
    // match among the three is enough.
    for (int set = 1; set <= 3; ++set)
        if (ChangeDetectorWatches(field.inSystem, field.offset, set)) return true;
    return false;
}

std::string NotSentReason(const FieldInfo& field) {
    return field.name + " is not one of the settings the unit is sent";
}

std::string OtherOutputSetReason(const FieldInfo& field, int effectiveSet, unsigned outputMode) {
    // The part before the first dot names the set; a name without a dot is kept whole, since find
    // then returns npos. Sets count from 1 but the printed index from 0, so set 2 reads
    // outputSets[1].
    return field.name.substr(0, field.name.find('.')) + " is not the output set in use (outputSets[" +
           std::to_string(effectiveSet - 1) + "], outputMode " + std::to_string(outputMode) +
           "); the unit is sent only that one";
}

bool IsOutputModeField(const FieldInfo& field) {
    // An offset identifies a field only within its own record, so system fields are ruled out
    // first.
    return !field.inSystem && field.offset == offsetof(ParamImage, outputMode);
}

bool OrdersTheUnit(const FieldInfo& field) {
    if (field.inSystem) return false;
    for (const std::size_t flag :
         {offsetof(ParamImage, micLink), offsetof(ParamImage, musicLink), offsetof(ParamImage, mainLink),
          offsetof(ParamImage, spareLink), offsetof(ParamImage, rearLink), offsetof(ParamImage, surroundLink)}) {
        if (field.offset == flag) return true;
    }
    return IsOutputModeField(field);
}

std::optional<std::string> OutputSetProblem(const FieldInfo& field, unsigned outputMode, int rememberedSet) {
    // Modes 1 to 3 select their own set; with mode 0 and remembered set 2, set 2 stays in force.
    const int effectiveSet = outputMode >= 1 && outputMode <= 3 ? int(outputMode) : rememberedSet;
    if (ChangeDetectorWatches(field.inSystem, field.offset, effectiveSet)) return std::nullopt;
    return OutputSetOf(field) ? OtherOutputSetReason(field, effectiveSet, outputMode) : NotSentReason(field);
}

}  // namespace t6
