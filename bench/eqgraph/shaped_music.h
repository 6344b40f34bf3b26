// SPDX-License-Identifier: GPL-3.0-or-later
// The music equaliser the graph benchmarks draw: every band in use, the
// crossover at work.
#pragma once

#include "response/curve_sets.h"

namespace t6 {

inline void ShapeMusicLeft() {
    CKTVEQ& set = TheCurveSets().eqMusicL;
    for (int i = 0; i < 15; ++i) {
        CFilter& s = *set.GetAt(i);
        s.SetKind(FilterKind(1 + i % 3));
        s.SetGainCode(80 + 6 * i);
        s.SetQIndex(4 * i);
    }
    set.GetHighPass()->SetXoverSlope(11);
    set.GetHighPass()->SetXoverFreqCode(40);
    set.GetLowPass()->SetXoverSlope(12);
    set.GetLowPass()->SetXoverFreqCode(330);
}

}  // namespace t6
