// SPDX-License-Identifier: GPL-3.0-or-later
// The equaliser the exchange tests start from.
#pragma once

#include "exchange/equaliser.h"
#include "model/codes.h"

namespace t6::exchange {

// An equaliser as the unit starts it: every band bypassed at 1 kHz, 0 dB,
// Q 0.71; crossover sides off.
inline EqualiserRecords Fresh(int bandCount, bool crossover = true, int gainCodeMin = 0) {
    EqualiserRecords eq;
    EqBand band;
    band.freqCode.set(std::uint16_t(kFreqCode1kHz));
    band.gainCode = std::uint8_t(kGainCodeZeroDb);
    band.qIndex = std::uint8_t(kQIndexDefault);
    band.kind = kEqBypass;
    eq.bands.assign(std::size_t(bandCount), band);
    eq.hasCrossover = crossover;
    eq.highPass.side = 0;
    eq.lowPass.side = 1;
    eq.lowPass.freqCode.set(std::uint16_t(kFreqCodeMax));
    eq.gainCodeMin = gainCodeMin;
    return eq;
}

}  // namespace t6::exchange
