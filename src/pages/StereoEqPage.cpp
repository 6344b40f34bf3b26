// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/StereoEqPage.h"

namespace t6::pages::stereo_eq {

// Turns a page's band declaration into the layout that CEqPart is built from: ids and the band
// count come from the page, most positions are shared. The low-pass sits one
// CCrossoverGroup::kHeight under the high-pass, so a change to highPassTop moves both.
CEqPart::Layout EqLayout(const StereoEqBands& bands) {
    CEqPart::Layout eq;
    eq.graphId = bands.graphId;
    eq.graph = layout::kEqGraph;
    eq.graphFamily = bands.graphFamily;
    eq.strips.stripCount = kShownStrips;
    eq.strips.bandCount = bands.bandCount;
    eq.strips.scrollBar = layout::kBandScroll;
    eq.strips.scrollBarId = bands.bandScrollId;
    eq.strips.rowLabelIds = bands.rowLabelIds;
    eq.resetId = kResetId;
    eq.reset = layout::ButtonSlot(3);
    eq.bypassId = kBypassId;
    eq.bypass = layout::ButtonSlot(4);
    eq.highPassIds = bands.highPassIds;
    eq.highPassAt = {layout::kRight, bands.highPassTop};
    eq.lowPassIds = bands.lowPassIds;
    eq.lowPassAt = {layout::kRight, bands.highPassTop + CCrossoverGroup::kHeight};
    return eq;
}

}  // namespace t6::pages::stereo_eq
