// SPDX-License-Identifier: GPL-3.0-or-later
// The change detector: compares ParamImage and SystemRecord with their sent
// copies and encodes the first difference as one frame, or a meter poll when
// nothing differs, so the link never idles.
#pragma once

#include <cstddef>

#include "model/edit_history.h"
#include "model/records.h"

namespace t6 {

// Builds exactly one frame in ChangeFrame(): the first field that differs
// from its sent copy (whose sent copy is then brought up to date), else a
// meter poll (commands 12 and 24 in turn, index outputMode). Always true.
// Called by the link threads with the link lock held.
bool NextChangeFrame();

// How many change frames the detector sends, one a call, from the sent
// copies `told` until the records equal `state` to the unit (then it polls):
// the number every count of changes waiting shows. Fields it never sends
// (the mode's name and number, the music right channel's compressor and
// noise gate, the output sets not in use) count nothing; the two nibbles of
// SystemRecord byte 9 count as the two frames they go out as; a linked pair
// counts as the unit takes it (the right record follows the left). The set
// in use is the one `state` names.
int ChangeFramesBetween(const ParamImage& image, const SystemRecord& system, const ParamImage& toldImage,
                        const SystemRecord& toldSystem);
int ChangeFramesBetween(const EditableState& state, const EditableState& told);

// Whether the detector compares the byte at `offset` of SystemRecord
// (inSystem) or ParamImage while output set `effectiveSet` (1..3) is in use.
// An edit of any other byte never reaches the unit by itself.
bool ChangeDetectorWatches(bool inSystem, std::size_t offset, int effectiveSet);

// The unit answered the frame in flight: the change frame built last, if it
// was one, counts as told. The parser calls it for every valid answer, with
// the link lock held.
void ConfirmChangeFrame();
// The link closed with a change frame unanswered: the unit may never have
// heard it, so its field's sent copy goes back to what it was and the
// change counts as untold again (sent once more on the next link, counted
// as waiting meanwhile). Called with the link thread stopped.
void ForgetUnansweredChange();

}  // namespace t6
