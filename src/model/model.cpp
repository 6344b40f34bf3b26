// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model.h"

#include <algorithm>
#include <cassert>
#include <span>

#include "model/codes.h"
#include "model/fixed_text.h"

#ifndef T6_PANEL_PASSWORD_START
#error "T6_PANEL_PASSWORD_START must be defined by the build (src/model/CMakeLists.txt)"
#endif
#ifndef T6_SYSTEM_PASSWORD_START
#error "T6_SYSTEM_PASSWORD_START must be defined by the build (src/model/CMakeLists.txt)"
#endif

namespace t6 {

namespace {

constexpr std::string_view kPanelPasswordStart = T6_PANEL_PASSWORD_START;
constexpr std::string_view kSystemPasswordStart = T6_SYSTEM_PASSWORD_START;
static_assert(kPanelPasswordStart.size() == kPanelPasswordLength,
              "T6_PANEL_PASSWORD_START must have exactly 4 characters");
static_assert(kSystemPasswordStart.size() == kSystemPasswordLength,
              "T6_SYSTEM_PASSWORD_START must have exactly 6 characters");

// Start frequencies of the band positions, in Hz.
constexpr std::array<double, 15> kMusicBandHz = {20.5,  31.9,   50.6,   80.3,   125.0,  198.0,  315.0,  490.0,
                                                 721.0, 1240.0, 1920.0, 3050.0, 4940.0, 7550.0, 12000.0};
constexpr std::array<double, 20> kMicBandHz = {20.5,   31.9,   50.6,    80.3,    125.0,   198.0,  315.0,
                                               490.0,  721.0,  1240.0,  1920.0,  3050.0,  4940.0, 6230.0,
                                               8160.0, 9890.0, 12000.0, 14500.0, 17600.0, 20200.0};
constexpr std::array<double, 7> kEffectBandHz = {20.5, 51.6, 135.0, 354.0, 926.0, 2420.0, 6350.0};
constexpr std::array<double, 10> kOutputBandHz = {20.5, 36.5, 65.0, 116.0, 206.0, 367.0, 655.0, 1170.0, 2080.0, 3700.0};
constexpr std::array<double, 3> kDynBandHz = {28.9, 236.0, 4230.0};
constexpr double kExtraBandHz = 1000.0;

constexpr std::uint8_t kSideHighPass = 0;
constexpr std::uint8_t kSideLowPass = 1;
constexpr std::uint8_t kSlopeBypass = 0;
constexpr std::uint8_t kSlope6dB = 1;

constexpr std::uint8_t kMaxVolumeEffectStart = 70;
constexpr std::uint8_t kMaxVolumeMicStart = 84;
constexpr std::uint8_t kMaxVolumeMusicStart = 84;
constexpr std::uint8_t kMusicKeyStart = 14;  // high nibble of sensitivityAndKey: key 0

static_assert(std::tuple_size_v<decltype(MusicChannel::bands)> == kMusicBandHz.size());
static_assert(std::tuple_size_v<decltype(MicChannel::bands)> == kMicBandHz.size());
static_assert(std::tuple_size_v<decltype(EchoRecord::bands)> == kEffectBandHz.size());
static_assert(std::tuple_size_v<decltype(ReverbRecord::bands)> == kEffectBandHz.size());
static_assert(std::tuple_size_v<decltype(OutputChannel::bands)> == kOutputBandHz.size());
static_assert(std::tuple_size_v<decltype(MusicChannel::dynBands)> == kDynBandHz.size());

// Start-up bands are bypassed; a reset switches them into circuit.
void SetBand(EqBand& band, double hz, std::uint8_t kind) {
    band.freqCode.set(std::uint16_t(NearestEqFreqCode(hz)));
    band.gainCode = kGainCodeZeroDb;
    band.qIndex = kQIndexDefault;
    band.kind = kind;
}

void SetBands(std::span<EqBand> bands, std::span<const double> hz, std::uint8_t kind) {
    assert(bands.size() == hz.size());
    for (std::size_t i = 0; i < bands.size(); ++i) SetBand(bands[i], hz[i], kind);
}

void SetExtraBands(std::span<EqBand> bands) {
    for (EqBand& band : bands) SetBand(band, kExtraBandHz, kEqBypass);
}

void SetCrossover(CrossoverRecord& x, std::uint8_t side, int code, std::uint8_t slope) {
    x.side = side;
    x.freqCode.set(std::uint16_t(code));
    x.slope = slope;
}

// Both filters open: high-pass at the bottom of the list, low-pass at the top.
void SetOpenCrossovers(CrossoverRecord& highPass, CrossoverRecord& lowPass) {
    SetCrossover(highPass, kSideHighPass, kFreqCodeMin, kSlopeBypass);
    SetCrossover(lowPass, kSideLowPass, kFreqCodeMax, kSlopeBypass);
}

void SetExciter(ExciterRecord& e, int code) {
    e.freqCode.set(std::uint16_t(code));
    e.amount = 0;
    e.timbre = 0;
}

// What music and microphone channels share: open crossovers, gate and
// compressor off, the bass exciter at the top of the list, the treble exciter
// at the bottom.
template <typename InputChannel>
void SetInputDynamics(InputChannel& c) {
    SetOpenCrossovers(c.highPass, c.lowPass);
    c.noiseGate = NoiseGateRecord{};
    c.compressor = CompressorRecord{};
    SetExciter(c.bassExciter, kFreqCodeMax);
    SetExciter(c.trebleExciter, kFreqCodeMin);
}

// Bytes 0..47, shared by echo and reverb records: bands, bypass, volumes,
// crossovers.
template <typename EffectRecord>
void SetEffectCommon(EffectRecord& r) {
    SetBands(r.bands, kEffectBandHz, kEqBypass);
    r.eqBypass = 0;
    SetOpenCrossovers(r.highPass, r.lowPass);
    r.volume = r.volumeMute = r.direct = r.directMute = 0;
}

void Bind(CurveBinder::Group group) {
    if (CurveBinder* curves = TheModel().curves) curves->Bind(group);
}

void CopyMusicPair(ParamImage& image) { image.musicRight = image.musicLeft; }
void CopyMicPair(ParamImage& image) { image.micRight = image.micLeft; }

// The left channel of the pair whose right channel is `right`, or -1.
int LeftOfOutputPair(int right) {
    switch (right) {
        case kMainR: return kMainL;
        case kRearR: return kRearL;
        case kSurroundR: return kSurroundL;
        default: return -1;
    }
}

// Applies an image's own link flags inside that image.
void ApplyLinksInside(ParamImage& image) {
    if (image.musicLink) CopyMusicPair(image);
    if (image.micLink) CopyMicPair(image);
    const std::pair<std::uint8_t, int> outputLinks[] = {
        {image.mainLink, kMainR}, {image.rearLink, kRearR}, {image.surroundLink, kSurroundR}};
    for (const auto& [flag, right] : outputLinks) {
        if (!flag) continue;
        for (OutputSet& set : image.outputSets) CopyOutputPair(set, LeftOfOutputPair(right), right);
    }
}

}  // namespace

void CopyOutputPair(OutputSet& set, int left, int right) {
    OutputChannel& target = set.channels[right];
    const std::uint8_t mute = target.mute;
    const U16le delay = target.delay;
    target = set.channels[left];
    target.mute = mute;
    target.delay = delay;
}

Model& TheModel() {
    static Model model;
    return model;
}

void ResetModelForTest() {
    Model& m = TheModel();
    CurveBinder* const curves = m.curves;
    m = Model{};
    m.curves = curves;
}

int BankMode(int presetNumber) { return presetNumber >= 1 && presetNumber <= kSlotCount ? presetNumber : 1; }

void EnterNewPanelPassword(std::string_view text) {
    WriteFixedText(std::span(TheModel().passwordEntry).subspan(kEntryNewPanelPassword, kPanelPasswordLength), text);
}

void EnterNewSystemPassword(std::string_view text) {
    WriteFixedText(std::span(TheModel().passwordEntry).subspan(kEntryNewSystemPassword, kSystemPasswordLength), text);
}

void StoreCurrentIntoSlot(int mode, std::string_view name, bool unitSlotRecords) {
    if (mode < 1 || mode > kSlotCount) return;
    Model& m = TheModel();
    WriteFixedText(m.image.presetName, name);
    m.bank.slots[std::size_t(mode - 1)] = m.image;
    if (unitSlotRecords) m.systemBank[std::size_t(mode - 1)] = m.system;
}

std::string_view PanelPasswordStart() { return kPanelPasswordStart; }
std::string_view SystemPasswordStart() { return kSystemPasswordStart; }

void LoadDefaults() {
    using Group = CurveBinder::Group;
    Model& m = TheModel();
    ParamImage& im = m.image;

    // 1. Music left bands and extra bands.
    MusicChannel& musicL = im.musicLeft;
    SetBands(musicL.bands, kMusicBandHz, kEqBypass);
    SetExtraBands(musicL.extraBands);

    // 2. Dynamic bands of both music channels.
    for (MusicChannel* music : {&im.musicLeft, &im.musicRight}) {
        for (std::size_t i = 0; i < kDynBandHz.size(); ++i) {
            DynEqBand& d = music->dynBands[i];
            SetBand(d.band, kDynBandHz[i], kEqBypass);
            d.threshold = d.attack = d.release = d.ratio = 0;
            d.active = 1;
        }
    }

    // 3. The rest of music left.
    musicL.eqBypass = 0;
    musicL.extraBypass = 0;
    SetCrossover(musicL.mainHighPass, kSideHighPass, kFreqCodeMin, kSlope6dB);
    SetInputDynamics(musicL);

    // 4..6. Music curves; the right channel starts as a copy of the left. The
    // copy stays inside the image: the unit has been told nothing yet.
    Bind(Group::MusicLeft);
    CopyMusicPair(im);
    Bind(Group::MusicRight);

    // 7. Microphone left (level, feedback and the bypass bytes have no start value).
    MicChannel& micL = im.micLeft;
    SetBands(micL.bands, kMicBandHz, kEqBypass);
    SetExtraBands(micL.extraBands);
    SetInputDynamics(micL);

    // 8. Microphone curves, right channel as a copy of the left.
    Bind(Group::MicLeft);
    CopyMicPair(im);
    Bind(Group::MicRight);

    // 9. Echo A, and echo B as its copy.
    SetEffectCommon(im.echoA);
    im.echoA.preDelay.set(0);
    im.echoA.rightPreDelay.set(0);
    im.echoA.delay.set(0);
    im.echoA.rightDelay.set(0);
    im.echoA.repeat = 0;
    Bind(Group::EchoA);
    im.echoB = im.echoA;
    Bind(Group::EchoB);

    // 10. Reverb, and the spare reverb as its copy.
    SetEffectCommon(im.reverb);
    im.reverb.preDelay.set(0);
    im.reverb.reverbTime.set(0);
    Bind(Group::Reverb);
    im.reverbSpare = im.reverb;
    Bind(Group::ReverbSpare);

    // 11. Output channel 0 of set 0 (its mute has no start value), copied over
    // every channel of every set.
    OutputSet& set0 = im.outputSets[0];
    OutputChannel& out0 = set0.channels[0];
    SetBands(out0.bands, kOutputBandHz, kEqBypass);
    out0.eqBypass = 0;
    out0.mix = {};
    out0.limiter = CompressorRecord{};
    SetOpenCrossovers(out0.highPass, out0.lowPass);
    out0.delay.set(0);
    std::fill(set0.channels.begin() + 1, set0.channels.end(), out0);
    im.outputSets[1] = set0;
    im.outputSets[2] = set0;
    Bind(Group::Outputs);

    // 12. Links and output set.
    im.musicLink = 0;
    im.micLink = 0;
    SetOutputSet(kOutputSing);

    // 13. Page selections.
    m.view = ViewState{};

    // 14. System record (byte 2 and the low nibble of byte 9 keep their value).
    SystemRecord& sys = m.system;
    sys.presetNumber = 0;
    sys.masterVolume[0] = 0;
    sys.masterVolume[2] = 0;
    sys.maxVolume = {kMaxVolumeEffectStart, kMaxVolumeMicStart, kMaxVolumeMusicStart};
    sys.phantomPower = 0;
    sys.inputSelect = 0;
    m.systemBankLoaded = true;
    im.presetName.fill(0);
    sys.sensitivityAndKey = std::uint8_t((sys.sensitivityAndKey & 0x0F) | (kMusicKeyStart << 4));
    sys.inputGain.fill(0);
    sys.remoteControl = 0;
    std::copy(kPanelPasswordStart.begin(), kPanelPasswordStart.end(), sys.panelPassword.begin());
    std::copy(kSystemPasswordStart.begin(), kSystemPasswordStart.end(), sys.systemPassword.begin());
    m.bank.bankLoaded = false;

    // 15. Password entry: blanks where texts go, terminated.
    auto& entry = m.passwordEntry;
    std::fill(entry.begin(), entry.begin() + kEntryUnitSystemPassword + 4, ' ');
    std::fill(entry.begin() + kEntryNewSystemPassword, entry.begin() + kEntryNewSystemPassword + 4, ' ');
    entry[kEntryTerminator] = '\0';
}

void CommitImage(bool withSystem) {
    Model& m = TheModel();
    m.sentImage = m.image;
    if (withSystem) {
        m.sentSystem = m.system;
        return;
    }
    RebindCurveSets();
}

void RebindCurveSets() {
    using Group = CurveBinder::Group;
    // The spare reverb is bound whole, bands included: no page shows its
    // curve, but this way it never disagrees with a loaded record.
    for (Group g : {Group::MusicLeft, Group::MusicRight, Group::MicLeft, Group::MicRight, Group::EchoA, Group::EchoB,
                    Group::Reverb, Group::ReverbSpare, Group::Outputs})
        Bind(g);
}

void LinkMusic(bool rebind) {
    Model& m = TheModel();
    CopyMusicPair(m.image);
    m.sentImage.musicRight = m.image.musicRight;
    if (rebind) Bind(CurveBinder::Group::MusicRight);
}

void LinkMic(bool rebind) {
    Model& m = TheModel();
    CopyMicPair(m.image);
    m.sentImage.micRight = m.image.micRight;
    if (rebind) Bind(CurveBinder::Group::MicRight);
}

void LinkOutputPair(int rightChannelPlus8) {
    const int right = rightChannelPlus8 - kEqOutput;
    const int left = LeftOfOutputPair(right);
    if (left < 0) return;
    Model& m = TheModel();
    for (int s : {0, 2, 1}) {
        CopyOutputPair(m.image.outputSets[s], left, right);
        m.sentImage.outputSets[s].channels[right] = m.image.outputSets[s].channels[right];
    }
    if (m.curves) m.curves->BindOutputChannel(right);
}

void UnlinkMusic() {
    Model& m = TheModel();
    CopyMusicPair(m.image);
    // Never sent for the right channel: only the unit's own copies set them there.
    m.image.musicRight.compressor = m.sentImage.musicRight.compressor;
    m.image.musicRight.noiseGate = m.sentImage.musicRight.noiseGate;
    Bind(CurveBinder::Group::MusicRight);
}

void UnlinkMic() {
    CopyMicPair(TheModel().image);
    Bind(CurveBinder::Group::MicRight);
}

void UnlinkOutputPair(int rightChannelPlus8) {
    const int right = rightChannelPlus8 - kEqOutput;
    const int left = LeftOfOutputPair(right);
    if (left < 0) return;
    Model& m = TheModel();
    for (std::size_t s = 0; s < m.image.outputSets.size(); ++s) {
        CopyOutputPair(m.image.outputSets[s], left, right);
        // One limiter per group, the left channel's: the right one is only
        // ever set by the unit's own copies.
        m.image.outputSets[s].channels[right].limiter = m.sentImage.outputSets[s].channels[right].limiter;
    }
    if (m.curves) m.curves->BindOutputChannel(right);
}

void ApplyLinks() {
    const ParamImage& im = TheModel().image;
    if (im.micLink) LinkMic(true);
    if (im.musicLink) LinkMusic(true);
    if (im.mainLink) LinkOutputPair(kEqOutput + kMainR);
    if (im.rearLink) LinkOutputPair(kEqOutput + kRearR);
    if (im.surroundLink) LinkOutputPair(kEqOutput + kSurroundR);
}

void ApplyBankLinks() {
    for (ParamImage& slot : TheModel().bank.slots) ApplyLinksInside(slot);
}

void ResetEq(int eqNumber) {
    Model& m = TheModel();
    ParamImage& im = m.image;
    const auto reset = [&](EqBand& band, int index, double hz) {
        SetBand(band, hz, kEqPeaking);
        if (m.curves) m.curves->BindEqBand(eqNumber, index);
    };
    const auto resetAll = [&](std::span<EqBand> bands, std::span<const double> hz) {
        for (std::size_t i = 0; i < bands.size(); ++i) reset(bands[i], int(i), hz[i]);
    };
    const auto resetDyn = [&](std::span<DynEqBand> bands) {
        for (std::size_t i = 0; i < bands.size(); ++i) reset(bands[i].band, int(i), kDynBandHz[i]);
    };

    switch (eqNumber) {
        case kEqMusicL: resetAll(im.musicLeft.bands, kMusicBandHz); break;
        case kEqMusicR: resetAll(im.musicRight.bands, kMusicBandHz); break;
        case kEqMicL: resetAll(im.micLeft.bands, kMicBandHz); break;
        case kEqMicR: resetAll(im.micRight.bands, kMicBandHz); break;
        case kEqEchoA: resetAll(im.echoA.bands, kEffectBandHz); break;
        case kEqEchoB: resetAll(im.echoB.bands, kEffectBandHz); break;
        case kEqReverb: resetAll(im.reverb.bands, kEffectBandHz); break;
        case kEqDynMusicL: resetDyn(im.musicLeft.dynBands); break;
        case kEqDynMusicR: resetDyn(im.musicRight.dynBands); break;
        default:
            if (eqNumber >= kEqOutput && eqNumber < kEqOutput + kOutputChannelCount)
                resetAll(EffectiveSet(im).channels[eqNumber - kEqOutput].bands, kOutputBandHz);
            break;  // 7 and unknown numbers: nothing to reset
    }
}

int EffectiveOutputSet() {
    const Model& m = TheModel();
    const int mode = m.image.outputMode;
    // A mode byte beyond Decode (a damaged file or dump) is treated as Auto, so
    // that no one addresses a fourth set.
    if (mode >= kOutputSing && mode <= kOutputDecode) return mode;
    return m.rememberedOutputSet;
}

void SetOutputSet(int set) {
    assert(set >= kOutputAuto && set <= kOutputDecode);
    Model& m = TheModel();
    if (set == kOutputAuto) {
        m.image.outputMode = kOutputAuto;
    } else if (set >= kOutputSing && set <= kOutputDecode) {
        m.image.outputMode = std::uint8_t(set);
        m.rememberedOutputSet = set;
    }
}

OutputSet& EffectiveSet(ParamImage& image) { return image.outputSets[EffectiveOutputSet() - 1]; }
const OutputSet& EffectiveSet(const ParamImage& image) { return image.outputSets[EffectiveOutputSet() - 1]; }

}  // namespace t6
