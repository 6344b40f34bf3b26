// SPDX-License-Identifier: GPL-3.0-or-later
#include "response/curve_sets.h"

#include <initializer_list>

namespace t6 {
namespace {

// The graph shows this set too, although ResetEq has no number for it.
constexpr EqChannel kEqReverbSpare = 7;

// Curve numbers of the crossover sections (kept by the sets, shown by name).
constexpr int kCurveMusicLeft = 20;
constexpr int kCurveMusicRight = 21;
constexpr int kCurveMicLeft = 22;
constexpr int kCurveMicRight = 23;
constexpr int kCurveEffect = 3;
constexpr int kCurveFirstOutput = 8;  // output channel c has c + 8

// The set's size serves as its "already built" flag, so curveNumber matters only on the first call
// and is ignored by later ones. The set keeps pointers into bands and the crossover records, so
// callers must pass records that live inside the image, not temporaries.
void BindEq(CKTVEQ& set, std::span<EqBand> bands, int curveNumber, CrossoverRecord& highPass,
            CrossoverRecord& lowPass) {
    if (set.GetSize() == 0) {
        set.Build(bands, curveNumber, &highPass, &lowPass);
        return;
    }
    // GetAt's result is used unchecked, so bands must not be longer than the span the set was
    // built from.
    for (std::size_t i = 0; i < bands.size(); ++i) set.GetAt(int(i))->SetBand(&bands[i]);
    // SetCrossover keeps the section's kind and only swaps the record, so each record must go to
    // its own side; exchanged arguments would draw the high-pass data as a low-pass curve.
    set.GetHighPass()->SetCrossover(&highPass);
    set.GetLowPass()->SetCrossover(&lowPass);
}

// Dynamic sets have no crossover pair. On a re-bind each section gets the plain EqBand inside its
// DynEqBand, so the ordinary band maths applies.
void BindDynamic(CKTVEQ& set, std::span<DynEqBand, 3> bands) {
    if (set.GetSize() == 0) {
        set.BuildDynamic(bands);
        return;
    }
    for (std::size_t i = 0; i < bands.size(); ++i) set.GetAt(int(i))->SetBand(&bands[i].band);
}

// Works for any record type with bands, highPass and lowPass. All four effect sets share curve
// number 3.
template <typename Effect>
void BindEffect(CKTVEQ& set, Effect& effect) {
    BindEq(set, effect.bands, kCurveEffect, effect.highPass, effect.lowPass);
}

// The band record at position `band` of the equaliser an EqChannel names, or
// null when there is none.
EqBand* BandRecord(ParamImage& image, EqChannel eqChannel, int band) {
    // The lambda is generic so that each equaliser can have its own band count. The sign test
    // comes before the cast because -1 as size_t would be a huge index.
    auto at = [band](auto& bands) -> EqBand* {
        return band >= 0 && std::size_t(band) < bands.size() ? &bands[std::size_t(band)] : nullptr;
    };
    switch (eqChannel) {
        case kEqMusicL: return at(image.musicLeft.bands);
        case kEqMusicR: return at(image.musicRight.bands);
        case kEqMicL: return at(image.micLeft.bands);
        case kEqMicR: return at(image.micRight.bands);
        case kEqEchoA: return at(image.echoA.bands);
        case kEqEchoB: return at(image.echoB.bands);
        case kEqReverb: return at(image.reverb.bands);
        case kEqReverbSpare: return at(image.reverbSpare.bands);
        // The records here are DynEqBand, so the lambda, which returns the address of an EqBand
        // element, does not fit. The limit 3 matches the fixed span of BindDynamic.
        case kEqDynMusicL: return band >= 0 && band < 3 ? &image.musicLeft.dynBands[std::size_t(band)].band : nullptr;
        case kEqDynMusicR: return band >= 0 && band < 3 ? &image.musicRight.dynBands[std::size_t(band)].band : nullptr;
        default:
            // Output numbers are offset by kEqOutput: with 8 as the first, number 10 gives
            // channels[2] of the effective set.
            if (eqChannel >= kEqOutput && eqChannel < kEqOutput + kOutputChannelCount)
                return at(EffectiveSet(image).channels[std::size_t(eqChannel - kEqOutput)].bands);
            return nullptr;
    }
}

// Index of the output set pages address now (EffectiveOutputSet - 1).
std::size_t EffectiveSetIndex() {
    ParamImage& image = TheModel().image;
    // Pointer subtraction is valid only inside one array, so EffectiveSet must return a reference
    // to an element of outputSets, never to a copy.
    return std::size_t(&EffectiveSet(image) - image.outputSets.data());
}

}  // namespace

// Must name the same equaliser as BandRecord for every number, since BindEqBand joins the results
// of the two.
CKTVEQ* CurveSets::ByEqChannel(EqChannel eqChannel) {
    switch (eqChannel) {
        case kEqMusicL: return &eqMusicL;
        case kEqMusicR: return &eqMusicR;
        case kEqMicL: return &eqMicL;
        case kEqMicR: return &eqMicR;
        case kEqEchoA: return &eqEchoA;
        case kEqEchoB: return &eqEchoB;
        case kEqReverb: return &eqReverb;
        case kEqReverbSpare: return &eqReverbSpare;
        case kEqDynMusicL: return &deqMusicL;
        case kEqDynMusicR: return &deqMusicR;
        default:
            if (eqChannel >= kEqOutput && eqChannel < kEqOutput + kOutputChannelCount)
                return &eqOut[EffectiveSetIndex()][std::size_t(eqChannel - kEqOutput)];
            return nullptr;
    }
}

// Neither index is checked here; callers keep them in range. The curve number depends on the
// channel alone, so channel 2 has number 10 in every output set.
void CurveSets::BindOutput(int set, int channel) {
    OutputChannel& c = TheModel().image.outputSets[std::size_t(set)].channels[std::size_t(channel)];
    BindEq(eqOut[std::size_t(set)][std::size_t(channel)], c.bands, kCurveFirstOutput + channel, c.highPass, c.lowPass);
}

void CurveSets::Bind(Group group) {
    ParamImage& image = TheModel().image;
    switch (group) {
        case Group::MusicLeft:
            BindEq(eqMusicL, image.musicLeft.bands, kCurveMusicLeft, image.musicLeft.highPass, image.musicLeft.lowPass);
            BindDynamic(deqMusicL, image.musicLeft.dynBands);
            break;
        case Group::MusicRight:
            BindEq(eqMusicR, image.musicRight.bands, kCurveMusicRight, image.musicRight.highPass,
                   image.musicRight.lowPass);
            BindDynamic(deqMusicR, image.musicRight.dynBands);
            break;
        case Group::MicLeft:
            BindEq(eqMicL, image.micLeft.bands, kCurveMicLeft, image.micLeft.highPass, image.micLeft.lowPass);
            break;
        case Group::MicRight:
            BindEq(eqMicR, image.micRight.bands, kCurveMicRight, image.micRight.highPass, image.micRight.lowPass);
            break;
        case Group::EchoA: BindEffect(eqEchoA, image.echoA); break;
        case Group::EchoB: BindEffect(eqEchoB, image.echoB); break;
        case Group::Reverb: BindEffect(eqReverb, image.reverb); break;
        // Its bands are re-bound too: a reloaded image must not leave this set's
        // band curves describing the previous records.
        case Group::ReverbSpare: BindEffect(eqReverbSpare, image.reverbSpare); break;
        // Binds the channels of all output sets, not just the effective one, so the curves are
        // already in place when another set becomes effective.
        case Group::Outputs:
            for (int s = 0; s < kOutputSetCount; ++s)
                for (int c = 0; c < kOutputChannelCount; ++c) BindOutput(s, c);
            break;
    }
}

// Rejects a bad channel before BindOutput would index with it, then refreshes that channel in
// every output set.
void CurveSets::BindOutputChannel(int channel) {
    if (channel < 0 || channel >= kOutputChannelCount) return;
    for (int s = 0; s < kOutputSetCount; ++s) BindOutput(s, channel);
}

// For an output number this reaches only the effective set, unlike BindOutputChannel.
void CurveSets::BindEqBand(int eqNumber, int band) {
    CKTVEQ* set = ByEqChannel(eqNumber);
    EqBand* record = BandRecord(TheModel().image, eqNumber, band);
    CFilter* section = set ? set->GetAt(band) : nullptr;
    // A null record must not reach SetBand: it would detach the section while its old curve stayed
    // on show.
    if (section && record) section->SetBand(record);
}

void CurveSets::BindAll() {
    using G = Group;
    // Bind handles one group per call, so a group added to its switch must be listed here too.
    for (G g : {G::MusicLeft, G::MusicRight, G::MicLeft, G::MicRight, G::EchoA, G::EchoB, G::Reverb, G::ReverbSpare,
                G::Outputs})
        Bind(g);
}

// Constructed on the first call and kept until the program ends, so the pointer given to the model
// stays valid.
CurveSets& TheCurveSets() {
    static CurveSets sets;
    return sets;
}

// Only stores the pointer; the sets remain empty until they are bound.
void InstallCurveSets() { TheModel().curves = &TheCurveSets(); }

}  // namespace t6
