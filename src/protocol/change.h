// The change detector: compares ParamImage and SystemRecord with their sent
// copies and encodes the first difference as one frame, or a meter poll when
// nothing differs, so the link never idles.
#pragma once

namespace t6 {

// Builds exactly one frame in ChangeFrame(): the first field that differs
// from its sent copy (whose sent copy is then brought up to date), else a
// meter poll (commands 12 and 24 in turn, index outputMode). Always true.
// Called by the link threads with the link lock held.
bool NextChangeFrame();

}  // namespace t6
