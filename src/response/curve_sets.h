// SPDX-License-Identifier: GPL-3.0-or-later
// The 34 curve sets of the parameter image: one CKTVEQ per equaliser of the
// unit, each bound to its band records and crossover pair inside
// TheModel().image. They implement the model's CurveBinder, so the model's
// operations (LoadDefaults, CommitImage, the link copies, ResetEq) build and
// re-bind them without the model depending on the response engine.
//
// Start-up calls InstallCurveSets() before LoadDefaults(); LoadDefaults then
// builds every set on the defaulted records.
//
// Threads: the receive parser commits a received image on a link thread, so
// Bind can run there while the user-interface thread paints or edits a set.
// A re-bind only recomputes the numbers inside the existing sections (the
// first binding fixes every set's layout and the records never move), so no
// pointer the graph or a strip holds is invalidated; what a concurrent paint
// or setter can meet is a section half recomputed.
#pragma once

#include <array>

#include "model/model.h"
#include "response/ktveq.h"

namespace t6 {

inline constexpr int kOutputSetCount = 3;

class CurveSets final : public CurveBinder {
public:
    CKTVEQ eqMusicL, eqMusicR;
    CKTVEQ deqMusicL, deqMusicR;
    CKTVEQ eqMicL, eqMicR;
    CKTVEQ eqEchoA, eqEchoB, eqReverb, eqReverbSpare;
    std::array<std::array<CKTVEQ, kOutputChannelCount>, kOutputSetCount> eqOut;  // [set][channel]

    // The set an EqChannel names: 0 eqMusicL, 1 eqMusicR, 2 eqMicL, 3 eqMicR,
    // 4 eqEchoA, 5 eqEchoB, 6 eqReverb, 7 eqReverbSpare, 8..15 eqOut of
    // output channel 0..7 in the effective output set, 16 deqMusicL,
    // 17 deqMusicR; null for any other number.
    CKTVEQ* ByEqChannel(EqChannel eqChannel);

    // Builds or re-binds every set.
    void BindAll();

    // CurveBinder: the first binding of a set builds it; later ones hand
    // every section its record again, which recomputes it.
    void Bind(Group group) override;
    void BindOutputChannel(int channel) override;
    void BindEqBand(int eqNumber, int band) override;

private:
    void BindOutput(int set, int channel);
};

CurveSets& TheCurveSets();
// Makes TheCurveSets() the model's curve binder.
void InstallCurveSets();

}  // namespace t6
