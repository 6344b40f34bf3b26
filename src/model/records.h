// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-packed records of the unit's parameter image.
//
// Every record is laid out exactly as the unit stores it and as the preset
// files and the wire carry it. All members are single bytes or U16le, so the
// types have alignment 1 and no padding; the static_asserts below pin every
// size and the offsets the layouts rely on. Multi-byte numbers are unsigned
// 16-bit little-endian and unaligned; U16le reads and writes them the same
// way on any host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace t6 {

// Gives names to fixed byte positions, so code can edit a parameter image in place and Bytes can
// hand over the same storage with no conversion step. Small records nest into channel records and
// those into ParamImage, while SystemRecord is a separate block. Member order and size are
// therefore the format itself: inserting, widening or reordering a member moves what follows it.
// Two-byte numbers go through U16le, where set splits 361 into lo 0x69 and hi 0x01 and get joins
// them to 361 again. Nothing here checks the ranges noted beside the members, so out-of-range
// bytes are kept as they come.
struct U16le {
    std::uint8_t lo = 0;
    std::uint8_t hi = 0;

    constexpr std::uint16_t get() const { return std::uint16_t(lo | (hi << 8)); }
    constexpr void set(std::uint16_t v) {
        lo = std::uint8_t(v & 0xFF);
        hi = std::uint8_t(v >> 8);
    }
};

// kind: 0 bypass "BY", 1 peaking "P", 2 low shelf "LS", 3 high shelf "HS".
enum EqKind : std::uint8_t { kEqBypass = 0, kEqPeaking = 1, kEqLowShelf = 2, kEqHighShelf = 3 };

struct EqBand {                 // 5 bytes
    U16le freqCode;             // 0..361, frequency list
    // Zero-initialising a band does not make it flat: code 0 is the bottom of the range, and 0 dB
    // has to be stored as 120.
    std::uint8_t gainCode = 0;  // 0..240, 120 = 0 dB
    std::uint8_t qIndex = 0;    // 0..100, Q list
    // A plain byte rather than an EqKind, so it can hold values above 3 after raw bytes are copied
    // in; check it before treating it as one of the four kinds.
    std::uint8_t kind = 0;      // EqKind
};

struct CrossoverRecord {     // 4 bytes
    // Starts as 0 for low-pass members too, so code that builds a record from scratch must store 1
    // in those itself.
    std::uint8_t side = 0;   // 0 high-pass, 1 low-pass; fixed per record
    // Sits at offset 1 behind a single byte, which a native 16-bit member could not do without a
    // padding byte before it.
    U16le freqCode;          // 0..361
    std::uint8_t slope = 0;  // 0..12, see the slope names in codes.h
};

// Embedded in the microphone and music channels and reused as the limiter of each output channel,
// so a change of size here moves the later members of all three.
struct CompressorRecord {  // 4 bytes
    std::uint8_t threshold = 0, attack = 0, release = 0, ratio = 0;
};

struct NoiseGateRecord {  // 3 bytes
    std::uint8_t threshold = 0, attack = 0, release = 0;
};

struct ExciterRecord {  // 4 bytes
    U16le freqCode;
    std::uint8_t amount = 0;  // harmonic amount 0..9
    std::uint8_t timbre = 0;  // 0..9
};

// Starts with a complete EqBand, so code written for an ordinary band can work on the first five
// bytes and leave the dynamics after them alone.
struct DynEqBand {                                                   // 10 bytes
    EqBand band;                                                     // 0..4
    std::uint8_t threshold = 0, attack = 0, release = 0, ratio = 0;  // 5..8
    std::uint8_t active = 0;                                         // 9, default 1; travels with the band
};

// echoA, echoB
struct EchoRecord {               // 57 bytes
    // Seven bands of 5 bytes fill 0..34, which puts eqBypass at 35.
    std::array<EqBand, 7> bands;  //  0
    std::uint8_t eqBypass = 0;    // 35
    std::uint8_t volume = 0;      // 36
    std::uint8_t volumeMute = 0;  // 37
    std::uint8_t direct = 0;      // 38
    std::uint8_t directMute = 0;  // 39
    CrossoverRecord highPass;     // 40
    CrossoverRecord lowPass;      // 44
    // Holds the scaled number, not the shown one: a shown 25 is stored as 250. The echo page
    // applies the factor through its field form.
    U16le preDelay;               // 48 (shown as value / 10)
    U16le rightPreDelay;          // 50
    // Scaled by 20 where the pre-delay uses 10, so the same shown 25 is stored here as 500. Mixing
    // up the two factors halves or doubles the value.
    U16le delay;                  // 52 (shown as value / 20)
    U16le rightDelay;             // 54
    std::uint8_t repeat = 0;      // 56
};

// reverb, reverbSpare: bytes 0..47 as in EchoRecord
struct ReverbRecord {             // 52 bytes
    // The first 48 bytes match EchoRecord member for member; a change to that common part has to
    // be made in both types to keep them parallel.
    std::array<EqBand, 7> bands;  //  0
    std::uint8_t eqBypass = 0;    // 35
    std::uint8_t volume = 0;      // 36
    std::uint8_t volumeMute = 0;  // 37
    std::uint8_t direct = 0;      // 38
    std::uint8_t directMute = 0;  // 39
    CrossoverRecord highPass;     // 40
    CrossoverRecord lowPass;      // 44
    U16le preDelay;               // 48
    U16le reverbTime;             // 50
};

struct MicChannel {                        // 157 bytes
    std::uint8_t level = 0;                //   0
    std::uint8_t feedback = 0;             //   1, 0..4 "OFF", "FB.EX1".."FB.EX4"
    CompressorRecord compressor;           //   2
    NoiseGateRecord noiseGate;             //   6
    CrossoverRecord highPass;              //   9
    CrossoverRecord lowPass;               //  13
    // Twenty bands take 100 bytes, 17..116, so eqBypass lands on 117.
    std::array<EqBand, 20> bands;          //  17
    std::uint8_t eqBypass = 0;             // 117
    std::array<EqBand, 5> extraBands;      // 118
    std::uint8_t extraBypass = 0;          // 143
    ExciterRecord bassExciter;             // 144
    ExciterRecord trebleExciter;           // 148
    // Holds the record at 157 bytes. These bytes are part of the span from Bytes, so they travel
    // with the channel, and dropping them would move the next channel in ParamImage.
    std::array<std::uint8_t, 5> unused{};  // 152
};

struct MusicChannel {                      // 164 bytes
    CompressorRecord compressor;           //   0
    NoiseGateRecord noiseGate;             //   4
    CrossoverRecord highPass;              //   7
    CrossoverRecord lowPass;               //  11
    std::array<EqBand, 15> bands;          //  15
    std::uint8_t eqBypass = 0;             //  90
    std::array<EqBand, 5> extraBands;      //  91
    std::uint8_t extraBypass = 0;          // 116
    CrossoverRecord mainHighPass;          // 117
    // Index 0..2 is the column number on the dynamic EQ page. Each entry is 10 bytes, so entry 2
    // starts at 121 + 20 = 141.
    std::array<DynEqBand, 3> dynBands;     // 121
    ExciterRecord bassExciter;             // 151
    ExciterRecord trebleExciter;           // 155
    std::array<std::uint8_t, 5> unused{};  // 159
};

// One source's level and mute side by side. In an output channel the mute of kMixEchoB is at 1 + 3
// * 2 + 1 = 8.
struct MixPair {
    std::uint8_t level = 0;
    std::uint8_t mute = 0;
};

// Mix sources in order.
enum MixSource { kMixMusic = 0, kMixMic = 1, kMixEchoA = 2, kMixEchoB = 3, kMixReverb = 4, kMixSourceCount = 5 };

struct OutputChannel {                         // 76 bytes
    std::uint8_t mute = 0;                     //  0, non-zero muted
    // kMixSourceCount is part of the layout: a sixth source would push bands from 11 to 13 and
    // stop the build at the checks below.
    std::array<MixPair, kMixSourceCount> mix;  //  1
    std::array<EqBand, 10> bands;              // 11
    std::uint8_t eqBypass = 0;                 // 61
    CompressorRecord limiter;                  // 62
    CrossoverRecord highPass;                  // 66
    CrossoverRecord lowPass;                   // 70
    U16le delay;                               // 74
};

// Channel order inside an output set.
enum OutputChannelIndex {
    kMainL = 0,
    kMainR = 1,
    kCenter = 2,
    kSub = 3,
    kRearL = 4,
    kRearR = 5,
    kSurroundL = 6,
    kSurroundR = 7,
    kOutputChannelCount = 8
};

struct OutputSet {  // 608 bytes
    // Indexed by OutputChannelIndex, so the order of that enum is the stored order. Channel c
    // starts at 76 * c, which puts kSub at 228.
    std::array<OutputChannel, kOutputChannelCount> channels;
};

// outputMode: 0 Auto, 1 Sing, 2 Disco, 3 Decode.
enum OutputMode : std::uint8_t { kOutputAuto = 0, kOutputSing = 1, kOutputDisco = 2, kOutputDecode = 3 };

inline constexpr std::size_t kPresetNameLength = 20;

struct ParamImage {                                    // 2712 bytes
    // Has no separate terminator byte: a name of 20 characters fills the array and echoA follows
    // at once, so limit reads to kPresetNameLength.
    std::array<char, kPresetNameLength> presetName{};  //    0
    EchoRecord echoA;                                  //   20
    EchoRecord echoB;                                  //   77
    ReverbRecord reverb;                               //  134
    ReverbRecord reverbSpare;                          //  186
    MicChannel micLeft;                                //  238
    MicChannel micRight;                               //  395
    std::uint8_t micLink = 0;                          //  552
    MusicChannel musicLeft;                            //  553
    MusicChannel musicRight;                           //  717
    // Zero keeps left and right separate. With any other value the dynamic EQ page works on
    // musicLeft even when the right channel is selected.
    std::uint8_t musicLink = 0;                        //  881
    // Channel c of set s starts at 882 + 608 * s + 76 * c. For set 1 and kSub that is 882 + 608 +
    // 228 = 1718, and its delay is 74 bytes further on, at 1792.
    std::array<OutputSet, 3> outputSets;               //  882, 1490, 2098
    std::uint8_t outputMode = 0;                       // 2706
    std::uint8_t mainLink = 0;                         // 2707
    std::uint8_t spareLink = 0;                        // 2708
    std::uint8_t rearLink = 0;                         // 2709
    std::uint8_t surroundLink = 0;                     // 2710
    std::uint8_t imageSum = 0;                         // 2711
};

inline constexpr std::size_t kPanelPasswordLength = 4;
inline constexpr std::size_t kSystemPasswordLength = 6;

struct SystemRecord {                                          // 66 bytes
    // A freshly initialised record holds 0, which is outside 1..21, so a real mode has to be
    // stored before the number is used.
    std::uint8_t presetNumber = 0;                             //  0, device mode 1..21
    // Level and mute share a byte: 0x9E is level 30 with mute on. Mask with 0x7F to read the
    // level, and keep bit 7 when changing it.
    std::array<std::uint8_t, 3> masterVolume{};                //  1 effect, 2 mic, 3 music; bit 7 mute
    std::array<std::uint8_t, 3> maxVolume{};                   //  4 effect, 5 mic, 6 music
    std::uint8_t phantomPower = 0;                             //  7
    std::uint8_t inputSelect = 0;                              //  8, 0..8
    // 0x35 means sensitivity 5 and key 3. Changing one half has to preserve the other nibble.
    std::uint8_t sensitivityAndKey = 0;                        //  9, low nibble sensitivity, high nibble key
    std::array<std::uint8_t, 4> inputGain{};                   // 10 VOD, BGM, COAX, OPTI
    std::uint8_t remoteControl = 0;                            // 14
    std::array<char, kPanelPasswordLength> panelPassword{};    // 15
    // All six bytes may be characters, with no terminator after them, so compare and copy by
    // length and not as a C string.
    std::array<char, kSystemPasswordLength> systemPassword{};  // 19
    std::array<std::uint8_t, 39> unused{};                     // 25
    U16le spare;                                               // 64, copied with the record only
};

inline constexpr int kSlotCount = 21;  // device modes 1..21
inline constexpr std::size_t kPasswordEntryLength = 21;

// --- layout checks --------------------------------------------------------

static_assert(sizeof(U16le) == 2 && alignof(U16le) == 1);
static_assert(sizeof(EqBand) == 5);
// Checks the offset as well as the size, because moving freqCode in front of side would still give
// 4 bytes.
static_assert(sizeof(CrossoverRecord) == 4 && offsetof(CrossoverRecord, freqCode) == 1);
static_assert(sizeof(CompressorRecord) == 4);
static_assert(sizeof(NoiseGateRecord) == 3);
static_assert(sizeof(ExciterRecord) == 4);
static_assert(sizeof(DynEqBand) == 10 && offsetof(DynEqBand, threshold) == 5 && offsetof(DynEqBand, active) == 9);

// The size alone would not notice preDelay and delay trading places, since both are two bytes
// wide; the offset checks that follow do.
static_assert(sizeof(EchoRecord) == 57);
static_assert(offsetof(EchoRecord, eqBypass) == 35 && offsetof(EchoRecord, volume) == 36);
static_assert(offsetof(EchoRecord, directMute) == 39 && offsetof(EchoRecord, highPass) == 40);
static_assert(offsetof(EchoRecord, lowPass) == 44 && offsetof(EchoRecord, preDelay) == 48);
static_assert(offsetof(EchoRecord, rightPreDelay) == 50 && offsetof(EchoRecord, delay) == 52);
static_assert(offsetof(EchoRecord, rightDelay) == 54 && offsetof(EchoRecord, repeat) == 56);

static_assert(sizeof(ReverbRecord) == 52);
static_assert(offsetof(ReverbRecord, preDelay) == 48 && offsetof(ReverbRecord, reverbTime) == 50);

static_assert(sizeof(MicChannel) == 157);
static_assert(offsetof(MicChannel, compressor) == 2 && offsetof(MicChannel, noiseGate) == 6);
static_assert(offsetof(MicChannel, highPass) == 9 && offsetof(MicChannel, lowPass) == 13);
static_assert(offsetof(MicChannel, bands) == 17 && offsetof(MicChannel, eqBypass) == 117);
static_assert(offsetof(MicChannel, extraBands) == 118 && offsetof(MicChannel, extraBypass) == 143);
static_assert(offsetof(MicChannel, bassExciter) == 144 && offsetof(MicChannel, trebleExciter) == 148);
static_assert(offsetof(MicChannel, unused) == 152);

static_assert(sizeof(MusicChannel) == 164);
static_assert(offsetof(MusicChannel, noiseGate) == 4 && offsetof(MusicChannel, highPass) == 7);
static_assert(offsetof(MusicChannel, lowPass) == 11 && offsetof(MusicChannel, bands) == 15);
static_assert(offsetof(MusicChannel, eqBypass) == 90 && offsetof(MusicChannel, extraBands) == 91);
static_assert(offsetof(MusicChannel, extraBypass) == 116 && offsetof(MusicChannel, mainHighPass) == 117);
static_assert(offsetof(MusicChannel, dynBands) == 121 && offsetof(MusicChannel, bassExciter) == 151);
static_assert(offsetof(MusicChannel, trebleExciter) == 155 && offsetof(MusicChannel, unused) == 159);

static_assert(sizeof(OutputChannel) == 76);
static_assert(offsetof(OutputChannel, mix) == 1 && offsetof(OutputChannel, bands) == 11);
static_assert(offsetof(OutputChannel, eqBypass) == 61 && offsetof(OutputChannel, limiter) == 62);
static_assert(offsetof(OutputChannel, highPass) == 66 && offsetof(OutputChannel, lowPass) == 70);
static_assert(offsetof(OutputChannel, delay) == 74);
static_assert(sizeof(OutputSet) == 608);

// The total depends on every nested record, so a size change in one of them shows up here too
// unless another change cancels it out.
static_assert(sizeof(ParamImage) == 2712);
static_assert(offsetof(ParamImage, echoA) == 20 && offsetof(ParamImage, echoB) == 77);
static_assert(offsetof(ParamImage, reverb) == 134 && offsetof(ParamImage, reverbSpare) == 186);
static_assert(offsetof(ParamImage, micLeft) == 238 && offsetof(ParamImage, micRight) == 395);
static_assert(offsetof(ParamImage, micLink) == 552 && offsetof(ParamImage, musicLeft) == 553);
static_assert(offsetof(ParamImage, musicRight) == 717 && offsetof(ParamImage, musicLink) == 881);
static_assert(offsetof(ParamImage, outputSets) == 882);
static_assert(offsetof(ParamImage, outputMode) == 2706 && offsetof(ParamImage, mainLink) == 2707);
static_assert(offsetof(ParamImage, spareLink) == 2708 && offsetof(ParamImage, rearLink) == 2709);
static_assert(offsetof(ParamImage, surroundLink) == 2710 && offsetof(ParamImage, imageSum) == 2711);

static_assert(sizeof(SystemRecord) == 66);
static_assert(offsetof(SystemRecord, masterVolume) == 1 && offsetof(SystemRecord, maxVolume) == 4);
static_assert(offsetof(SystemRecord, phantomPower) == 7 && offsetof(SystemRecord, inputSelect) == 8);
static_assert(offsetof(SystemRecord, sensitivityAndKey) == 9 && offsetof(SystemRecord, inputGain) == 10);
static_assert(offsetof(SystemRecord, remoteControl) == 14 && offsetof(SystemRecord, panelPassword) == 15);
static_assert(offsetof(SystemRecord, systemPassword) == 19 && offsetof(SystemRecord, spare) == 64);

// Trivial copying lets a record be filled or saved as plain bytes, standard layout makes offsetof
// well defined, and alignment 1 lets a record start at any address. A virtual function or a native
// 16-bit member would fail the test.
template <typename Record>
concept WireRecord = std::is_trivially_copyable_v<Record> && std::is_standard_layout_v<Record> && alignof(Record) == 1;

// Testing the two outermost records covers the nested ones as well, as a member that broke one of
// the three conditions would break it for the record around it.
static_assert(WireRecord<ParamImage> && WireRecord<SystemRecord>);

// The raw bytes of a record, as files and the wire carry them.
template <WireRecord Record>
std::span<std::uint8_t, sizeof(Record)> Bytes(Record& r) {
    // Returns a view, not a copy: writes through it change the record at once, and it must not
    // outlive the record. The length is part of the type, so a ParamImage gives exactly 2712
    // bytes, and its echoA alone gives the 57 bytes that start at offset 20.
    return std::span<std::uint8_t, sizeof(Record)>(reinterpret_cast<std::uint8_t*>(&r), sizeof(Record));
}
// Chosen for const records and gives read-only bytes. It also accepts a temporary, whose span
// dangles once the full expression ends, so keep the record in a variable.
template <WireRecord Record>
std::span<const std::uint8_t, sizeof(Record)> Bytes(const Record& r) {
    return std::span<const std::uint8_t, sizeof(Record)>(reinterpret_cast<const std::uint8_t*>(&r), sizeof(Record));
}

}  // namespace t6
