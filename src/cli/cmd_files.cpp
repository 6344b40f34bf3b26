// SPDX-License-Identifier: GPL-3.0-or-later
// File commands: they need no unit.
#include <cstdio>
#include <mutex>
#include <string>

#include "cli/commands.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "protocol/change.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"

namespace t6::cli {
namespace {

// Writes the factory settings to a preset file, and lists the frames that would bring a unit from
// one preset to another. Both commands work through the shared model: one loads the defaults and
// saves them, the other sets a target against a sent copy and lets the change detector run until
// it turns to polling meters.
bool IsMeterPoll(const FrameRecord& frame) {
    const std::uint8_t command = FrameCommand(frame);
    return command == kCmdMeterLevels || command == kCmdMeterLimiters;
}

// High digit first, with a space between bytes: 0x0A, 0xF0 gives "0A F0".
std::string HexLine(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line;
    for (std::uint8_t byte : bytes) {
        if (!line.empty()) line += ' ';
        line += kDigits[byte >> 4];
        line += kDigits[byte & 0x0F];
    }
    return line;
}

}  // namespace

int RunDefaults(const GlobalOptions&, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    const OutputTarget target = OutputPath(arguments[0], FileForm::Preset);
    if (target.status != kExitOk) return target.Refuse();
    const std::filesystem::path& out = target.path;
    // Loaded only once the output path is accepted.
    LoadDefaults();
    if (const PresetError error = SavePresetTo(out); error != PresetError::None) return FileFailure(out, error);
    std::printf("%s\n", Printable(out.string()).c_str());
    return kExitOk;
}

int RunFrames(const GlobalOptions&, Arguments arguments) {
    if (arguments.size() != 2) return kExitUsage;
    const std::filesystem::path targetPath(arguments[0]), unitPath(arguments[1]);
    // The records as stored: no links applied, imageSum as in the file.
    PresetRecords target, unit;
    // Both paths are checked before either file is read.
    for (const auto& path : {targetPath, unitPath})
        if (const auto problem = InputFileProblem(path, FileForm::Preset)) return Fail(*problem);
    if (const PresetError error = ReadPresetFile(targetPath, target); error != PresetError::None)
        return FileFailure(targetPath, error);
    if (const PresetError error = ReadPresetFile(unitPath, unit); error != PresetError::None)
        return FileFailure(unitPath, error);

    std::lock_guard lock(LinkLock());
    LoadDefaults();
    ResetFrameBuffers();
    ResetMeterState();
    Model& model = TheModel();
    // Assigned after LoadDefaults, so the files' records are what the detector compares: the
    // target as the wanted state, the other file as the state already sent.
    model.system = target.system;
    model.image = target.image;
    model.sentSystem = unit.system;
    model.sentImage = unit.image;

    // Every call brings one field's sent copy up to date, so the differences
    // run out and the detector ends with a meter poll.
    const FrameRecord& frame = ChangeFrame();
    do {
        NextChangeFrame();
        // `frame` is a reference, so it shows what the latest NextChangeFrame call built. The
        // closing meter poll is printed too, so there is at least one line.
        std::printf("%s\n", HexLine(FrameBytes(frame)).c_str());
    } while (!IsMeterPoll(frame));
    return kExitOk;
}

}  // namespace t6::cli
