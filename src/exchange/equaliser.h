// SPDX-License-Identifier: GPL-3.0-or-later
// One equaliser of the parameter image as the exchange sees it: its band
// records and, where it has them, its two crossover sides, copied out of an
// image and written back whole. Equalisers are named by their EqChannel
// (0..17) or by a name the tool's help lists.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "model/records.h"

namespace t6::exchange {

struct EqualiserName {
    EqChannel channel;
    std::string_view name;                  // "musicL", "mainR", ...
    std::vector<std::string> channelNames;  // what a "Channel:" line calls it
};

// Every equaliser in EqChannel order, 0..17.
std::span<const EqualiserName> EqualiserNames();
// A number 0..17 or a name (case ignored).
std::optional<EqChannel> EqualiserByName(std::string_view word);
std::string_view NameOfEqualiser(EqChannel channel);

struct EqualiserRecords {
    std::vector<EqBand> bands;
    bool hasCrossover = false;
    CrossoverRecord highPass, lowPass;
    // The gain codes a band may take: -24..+12 dB, the dynamic EQ -12..+12 dB.
    int gainCodeMin = 0;
    int gainCodeMax = 180;
    bool bypassed = false;  // the equaliser's eqBypass byte
};

// Output equalisers (8..15) are those of the output set the image's
// pages address (EffectiveSet). Nothing for a number that names none.
std::optional<EqualiserRecords> ReadEqualiser(const ParamImage& image, EqChannel channel);
// The same band and crossover bytes.
bool SameRecords(const EqualiserRecords& a, const EqualiserRecords& b);
// The left equaliser a right one follows while its link flag is set
// (music, dynamic EQ, microphone, Main, Rear, Surround); nothing otherwise.
std::optional<EqChannel> LeaderOf(const ParamImage& image, EqChannel channel);

// Writes the bands and crossover records back (bypass byte untouched).
// False when the number names no equaliser or the band count differs.
bool WriteEqualiser(ParamImage& image, EqChannel channel, const EqualiserRecords& records);

}  // namespace t6::exchange
