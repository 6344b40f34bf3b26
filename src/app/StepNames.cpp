// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StepNames.h"

#include <vector>

#include "fields/field_names.h"
#include "fields/field_table.h"
#include "model/bi_text.h"

namespace t6::app {
namespace {

// A step whose values have nothing in common.
constexpr BiText kEdit{"编辑", "Edit"};

// The parts are views into the characters behind `name`, so they hold only while that text lives.
// An empty name gives no parts, and a dot at the very end adds no empty one: "a." gives just "a".
std::vector<std::string_view> Parts(std::string_view name) {
    std::vector<std::string_view> parts;
    while (!name.empty()) {
        const std::size_t dot = name.find('.');
        parts.push_back(name.substr(0, dot));
        if (dot == std::string_view::npos) break;
        name.remove_prefix(dot + 1);
    }
    return parts;
}

// Puts both records into one run of offsets, the one the runs of a step are compared in: image
// fields keep their own offset, system fields start after kEditableImageBytes.
std::size_t EditableOffset(const FieldInfo& field) {
    return field.inSystem ? kEditableImageBytes + field.offset : field.offset;
}

// The fields whose bytes a run changed, in table order.
std::vector<const FieldInfo*> ChangedFields(const EditStep& step) {
    std::vector<const FieldInfo*> changed;
    for (const FieldInfo& field : AllFields()) {
        const std::size_t start = EditableOffset(field);
        for (const ByteRun& run : step.runs) {
            bool differs = false;
            for (std::size_t i = 0; i < field.width; ++i) {
                const std::size_t at = start + i;
                // A run may cover only part of a field. This test also keeps the unsigned `at -
                // run.offset` below from wrapping.
                if (at < run.offset || at >= run.offset + run.after.size()) continue;
                // Being covered by a run is not enough, since a byte in it may be the same before
                // and after.
                differs |= run.before[at - run.offset] != run.after[at - run.offset];
            }
            if (differs) {
                changed.push_back(&field);
                // One differing run settles it, so a field touched by several runs is listed once.
                break;
            }
        }
    }
    return changed;
}

}  // namespace

std::string StepName(const EditStep& step, bool chinese) {
    const std::vector<const FieldInfo*> changed = ChangedFields(step);
    if (changed.empty()) return kEdit.In(chinese);
    // The start of the names that all changed fields share, whole parts only.
    std::vector<std::string_view> common = Parts(changed.front()->name);
    for (const FieldInfo* field : changed) {
        const std::vector<std::string_view> parts = Parts(field->name);
        std::size_t same = 0;
        while (same < common.size() && same < parts.size() && common[same] == parts[same]) ++same;
        // The shared start can only shrink: "a.b.c" followed by "a.b.d" leaves "a.b", and a later
        // "x.y" leaves nothing.
        common.resize(same);
    }
    std::string prefix;
    for (std::string_view part : common) (prefix.empty() ? prefix : prefix += '.') += part;
    const std::string name = ReadableFieldName(prefix, chinese);
    return name.empty() ? kEdit.In(chinese) : name;
}

}  // namespace t6::app
