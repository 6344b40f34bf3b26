// The program's single parameter model: the live image and system record,
// their sent copies, the bank of 21 device modes, the view selections and the
// process-wide flags, with the operations that fill, copy and link them.
//
// The operations take no locks. Pages write single bytes on the UI thread;
// the link thread reads the image and writes the sent copies under the link
// lock (protocol/link_lock.h).
#pragma once

#include "model/records.h"

namespace t6 {

// Selections shared by pages and change detectors, reset by LoadDefaults.
struct ViewState {
    int currentPage = 8;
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

void LoadDefaults();
void CommitImage(bool withSystem);
void LinkMusic(bool rebind);
void LinkMic(bool rebind);
void LinkOutputPair(int rightChannelPlus8);
void ApplyLinks();
void ApplyBankLinks();
void ResetEq(int eqNumber);
int EffectiveOutputSet();
void SetOutputSet(int set);

// The output set that pages and change detectors address (EffectiveOutputSet - 1).
OutputSet& EffectiveSet(ParamImage& image);

}  // namespace t6
