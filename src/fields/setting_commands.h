// SPDX-License-Identifier: GPL-3.0-or-later
// The codes of the commands that each carry one setting to the unit: what the
// change detector sends and the unit takes into its records. The protocol's
// other commands (reads, writes, passwords, modes, meters) are in
// protocol/frame.h; one frame's layout is described there.
#pragma once

#include <cstdint>

namespace t6 {

enum SettingCommand : std::uint8_t {
    kCmdMasterVolume = 1,
    kCmdLevel = 2,  // list A levels
    kCmdEqBand = 3,
    kCmdCrossover = 4,
    kCmdTime = 5,  // delays and reverb time, u16
    kCmdFeedback = 6,
    kCmdCompressor = 7,
    kCmdOutputMute = 8,
    kCmdMusicKey = 9,
    kCmdNoiseGate = 10,
    kCmdSwitch = 11,  // list A mutes and switches
    kCmdInputSelect = 13,
    kCmdDynEq = 17,
    kCmdExciter = 18,
    kCmdInputLevel = 19,  // sensitivity, microphone levels, input gains
    kCmdBypass = 20,
    kCmdLinkFlags = 135,
    kCmdMaxVolume = 137,
    kCmdPhantomPower = 138,
    kCmdRemoteControl = 139,
    kCmdOutputMode = 142,
};

}  // namespace t6
