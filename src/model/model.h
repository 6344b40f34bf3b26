// SPDX-License-Identifier: GPL-3.0-or-later
// The program's single parameter model: the live image and system record,
// their sent copies, the bank of 21 device modes, the view selections and the
// process-wide flags, with the operations that fill, copy and link them.
//
// The operations take no locks. Pages write single bytes on the UI thread;
// the link thread reads the image and writes the sent copies under the link
// lock (protocol/link_lock.h).
#pragma once

#include "model/records.h"

#include <string_view>

namespace t6 {

// EqChannel: the number that names one equaliser, its curve set, the EQ graph's
// set and the argument of ResetEq. Outputs are kEqOutput + channel (0..7) of the
// effective output set; 7 names no equaliser that can be reset.
using EqChannel = int;
inline constexpr EqChannel kEqMusicL = 0, kEqMusicR = 1, kEqMicL = 2, kEqMicR = 3;
inline constexpr EqChannel kEqEchoA = 4, kEqEchoB = 5, kEqReverb = 6;
inline constexpr EqChannel kEqOutput = 8;  // + OutputChannelIndex
inline constexpr EqChannel kEqDynMusicL = 16, kEqDynMusicR = 17;
inline constexpr EqChannel kEqChannelCount = 18;

// The main window's tabs in their order; ViewState::currentPage holds one.
// The five output tabs (Main .. Surround) share one page.
enum Tab : int {
    kTabMusic = 0,
    kTabDeq = 1,
    kTabMic = 2,
    kTabEffect = 3,
    kTabMain = 4,
    kTabCenter = 5,
    kTabSub = 6,
    kTabRear = 7,
    kTabSurround = 8,
    kTabSystem = 9,
    kTabCount = 10,
};
inline constexpr bool IsOutputTab(int tab) { return tab >= kTabMain && tab <= kTabSurround; }

// Selections shared by pages and change detectors, reset by LoadDefaults.
struct ViewState {
    // Not the system tab, which the window selects at start: that first
    // selection must find a change.
    int currentPage = kTabSurround;
    int deqChannel = 16;
    int musicEqChannel = 0;
    int musicFirstBand = 0;
    int musicLastBand = 9;
    int micEqChannel = 2;
    int micFirstBand = 0;
    int micLastBand = 9;
    int effectEqChannel = 4;
    int mainEqChannel = 8;
    int rearEqChannel = 12;
    int surroundEqChannel = 14;
};

struct PresetBank {
    std::array<ParamImage, kSlotCount> slots;  // slot n at index n - 1; first 20 bytes are its name
    SystemRecord system;                       // the bank's own system record
    std::uint8_t spare = 0;                    // last byte of a bank file's bank block, kept as read
    bool bankLoaded = false;
};

// 21 system records, record n - 1 for mode n, as one block.
using SystemBank = std::array<SystemRecord, kSlotCount>;

// Where the curve sets hear that records were replaced. The curve sets of the
// filter engine implement it; the model calls it at each re-binding point.
class CurveBinder {
public:
    enum class Group { MusicLeft, MusicRight, MicLeft, MicRight, EchoA, EchoB, Reverb, ReverbSpare, Outputs };
    virtual ~CurveBinder() = default;
    // Binds every section of the group's curve sets to its records.
    virtual void Bind(Group group) = 0;
    // Re-binds the right channel of an output pair (channel 1, 5 or 7) in all three sets.
    virtual void BindOutputChannel(int channel) = 0;
    // Re-binds one band of the equaliser ResetEq numbers (0..17).
    virtual void BindEqBand(int eqNumber, int band) = 0;
};

// PasswordEntry: the scratch text through which password changes travel.
//   0..3   blanks
//   4..7   new panel password (system page, before command 141)
//   8..11  first four characters of the unit's system password (receive parser)
//   14..19 new system password (system page, before command 140)
//   20     terminating zero
inline constexpr std::size_t kEntryNewPanelPassword = 4;
inline constexpr std::size_t kEntryUnitSystemPassword = 8;
inline constexpr std::size_t kEntryNewSystemPassword = 14;
inline constexpr std::size_t kEntryTerminator = 20;

struct Model {
    ParamImage image;
    ParamImage sentImage;
    SystemRecord system;
    SystemRecord sentSystem;

    PresetBank bank;
    SystemBank systemBank;
    bool systemBankLoaded = true;

    std::array<char, kPasswordEntryLength> passwordEntry{};
    ViewState view;
    int rememberedOutputSet = 1;  // OutputSetSelector: the set used while outputMode is Auto

    // Process-wide flags.
    bool uiChinese = false;
    int fullMode = 0;  // 0 easy, 1 full
    bool connected = false;

    CurveBinder* curves = nullptr;
};

// The single instance. Before LoadDefaults every record is zero.
Model& TheModel();

// Puts the global model back into its state before LoadDefaults (every record
// zero, the flags and selections at their start values) but keeps the
// `curves` pointer. For tests, which share the one instance.
void ResetModelForTest();

// The device mode a presetNumber names where it indexes the bank: 1..21 as it
// is; any other number (a damaged file, a unit that reports 0) counts as mode 1.
int BankMode(int presetNumber);

// The new password of the next command 141 / 140, written into its positions
// of PasswordEntry padded with blanks to the password's length, so that no
// character of an earlier, longer entry becomes part of the new password.
void EnterNewPanelPassword(std::string_view text);
void EnterNewSystemPassword(std::string_view text);

// What storing the current settings as device mode `mode` (command 134) does
// to the program's copy of the bank, as the unit does to its own: the name
// goes into presetName (padded with blanks) and slot `mode` takes the current
// image; with unitSlotRecords its system record takes SystemRecord as well.
// A mode outside 1..21 changes nothing.
void StoreCurrentIntoSlot(int mode, std::string_view name, bool unitSlotRecords);

// Start values of the unit's passwords (build settings T6_PANEL_PASSWORD_START
// and T6_SYSTEM_PASSWORD_START, checked for 4 and 6 characters at compile time).
std::string_view PanelPasswordStart();
std::string_view SystemPasswordStart();

// Fills the image, the system record, the password entry, the view
// selections and the output-set selector with their start values, and binds
// every curve set (through `curves`, when set) as the records become ready.
// It writes only the fields that have a start value and leaves the sent copies
// alone: on the zero model of start-up, SentImage and SentSystem stay zero, so
// everything differs until the unit's image is read and committed. Bytes
// without a start value (e.g. SystemRecord byte 2, the low nibble of byte 9,
// microphone level, output mutes) keep what they held.
//
// The start-up sequence calls it once before any window exists and then resets
// the protocol's frame buffers and level-meter state and prepares the preset
// paths; those belong to the protocol and application layers.
void LoadDefaults();

// SentImage := image. With `withSystem` also SentSystem := system and nothing
// else; without, every curve set is re-bound so that all curves recompute.
void CommitImage(bool withSystem);
// The re-binding half of CommitImage(false): every curve set recomputes from
// its records. The curve sets belong to the UI thread, so an image that
// arrives on a link thread is re-bound by the owner thread when it handles
// WM_DEV_IMAGE_READ, never beside a paint of the same curves.
void RebindCurveSets();

// Right channel := left channel in the image and in SentImage, so that the
// change detector sends nothing for it (the unit mirrors linked pairs itself).
// With `rebind`, the right channel's curve sets are re-bound.
void LinkMusic(bool rebind);
void LinkMic(bool rebind);
// rightChannelPlus8: 9 (Main R), 13 (Rear R) or 15 (Surround R); anything else
// does nothing. In all three output sets the right channel becomes a copy of
// the left one but keeps its own mute and delay; its 76 bytes then go into
// SentImage and its curve sets are re-bound.
void LinkOutputPair(int rightChannelPlus8);
// The SYNC button switched a pair off: the right channel becomes the copy
// of the left that the window showed while linked, in the image alone (a
// right output channel, in all three sets, keeps its own mute and delay).
// What no frame ever carries for the right channel (the music right
// compressor and noise gate, a right output channel's limiter) is the
// unit's, as SentImage holds it.
// SentImage keeps what the unit holds (the change detector follows the
// unit's own copies of a linked pair), so whatever the unit's right channel
// lacks goes out. The right channel's curve sets are re-bound.
void UnlinkMusic();
void UnlinkMic();
void UnlinkOutputPair(int rightChannelPlus8);
// Inside one output set: channel `right` := channel `left`, except that the
// right channel keeps its own mute and delay (what a linked pair shares).
void CopyOutputPair(OutputSet& set, int left, int right);
// The copies of every set link flag: mic, music, Main, Rear, Surround.
void ApplyLinks();
// Each bank slot's own link flags applied inside that slot; the live image
// and the system records are not touched.
void ApplyBankLinks();
// Bands of equaliser 0..17 to their position's start frequency, 0 dB,
// Q 0.71, peaking (see model.cpp for the numbers); 7 and unknown numbers do
// nothing. Only the image is written, so the change detector sends the reset.
// Each reset band is re-bound through CurveBinder::BindEqBand.
void ResetEq(int eqNumber);

// 1..3: outputMode when it names a set (1..3), else the remembered set.
int EffectiveOutputSet();
// 1..3 go to outputMode and the remembered set; 0 (Auto) to outputMode only.
void SetOutputSet(int set);

// The output set that pages and change detectors address (EffectiveOutputSet - 1).
// Taken by image so that the change detector addresses the same set in the
// live image and in SentImage.
OutputSet& EffectiveSet(ParamImage& image);
const OutputSet& EffectiveSet(const ParamImage& image);

}  // namespace t6
