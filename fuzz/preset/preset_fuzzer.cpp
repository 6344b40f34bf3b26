// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a ".dia" and as a ".dat" file: the parser must accept
// exactly the complete lengths, give back the bytes it read, and the model
// must take whatever records it produced without reaching outside them and
// without taking a file's passwords in place of the unit's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/model.h"
#include "model/preset_file.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

template <typename Record>
bool SameBytes(const Record& a, const Record& b) {
    const auto x = t6::Bytes(a), y = t6::Bytes(b);
    return std::equal(x.begin(), x.end(), y.begin());
}

// Reads the last channel of the output set that pages and change detectors
// address after a load, so an output mode outside 1..3 would show as an
// access outside the image.
void TouchEffectiveSet(t6::ParamImage& image) {
    volatile std::uint8_t mute = t6::EffectiveSet(image).channels[t6::kOutputChannelCount - 1].mute;
    (void)mute;
}

void FuzzPreset(std::span<const std::uint8_t> bytes) {
    const auto records = t6::ParsePreset(bytes);
    Require(records.has_value() == (bytes.size() >= t6::kPresetFileSize));
    if (!records) return;
    const auto again = t6::SerialisePreset(*records);
    Require(std::equal(again.begin(), again.end(), bytes.begin()));

    t6::Model& model = t6::TheModel();
    const t6::SystemRecord before = model.system;
    t6::ApplyLoadedPreset(*records);
    Require(SameBytes(model.image, model.sentImage));
    // The file's system record, but the passwords the unit had before.
    t6::SystemRecord expected = records->system;
    expected.panelPassword = before.panelPassword;
    expected.systemPassword = before.systemPassword;
    Require(SameBytes(model.system, expected));
    Require(SameBytes(model.sentSystem, expected));
    // imageSum = the sum over the linked image with the stored sum byte as read.
    const std::uint8_t othersSum = std::uint8_t(t6::ImageSum(model.image) - model.image.imageSum);
    Require(model.image.imageSum == std::uint8_t(othersSum + records->image.imageSum));
    TouchEffectiveSet(model.image);
}

void FuzzBank(std::span<const std::uint8_t> bytes) {
    const auto records = t6::ParseBank(bytes);
    const bool complete = bytes.size() == t6::kOlderBankFileSize || bytes.size() >= t6::kBankFileSize;
    Require(records.has_value() == complete);
    if (!records) return;
    const auto again = t6::SerialiseBank(*records);
    const std::size_t read = records->hasSystemBank ? t6::kBankFileSize : t6::kOlderBankFileSize;
    Require(std::equal(again.begin(), again.begin() + std::ptrdiff_t(read), bytes.begin()));

    t6::Model& model = t6::TheModel();
    const t6::SystemRecord before = model.system;
    const int mode = t6::ApplyLoadedBank(*records, (bytes[0] & 1) != 0);
    Require(mode >= 1 && mode <= t6::kSlotCount);
    Require(SameBytes(model.image, model.bank.slots[std::size_t(mode - 1)]));
    Require(SameBytes(model.system, model.sentSystem));
    Require(model.system.panelPassword == before.panelPassword && model.system.systemPassword == before.systemPassword);
    for (const t6::SystemRecord& record : model.systemBank)
        Require(record.panelPassword == before.panelPassword && record.systemPassword == before.systemPassword);
    TouchEffectiveSet(model.image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        t6::LoadDefaults();
        return true;
    }();
    (void)started;
    const std::span<const std::uint8_t> bytes(data, size);
    FuzzPreset(bytes);
    FuzzBank(bytes);
    return 0;
}
