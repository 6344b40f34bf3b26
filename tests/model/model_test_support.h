// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the model tests: a fixture that starts from the zero model,
// raw offsets of the image layout written out independently of the record
// types, and a CurveBinder that records its calls.
#pragma once

#include "model/model.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace t6::test {

// Image offsets, written out as numbers so that the tests do not lean on the
// record types they check.
inline constexpr std::size_t kEchoAAt = 20, kEchoBAt = 77, kReverbAt = 134, kReverbSpareAt = 186;
inline constexpr std::size_t kMicLeftAt = 238, kMicRightAt = 395, kMusicLeftAt = 553, kMusicRightAt = 717;
inline constexpr std::size_t kOutputSetsAt = 882, kOutputSetSize = 608, kOutputChannelSize = 76;
inline constexpr std::size_t kOutputModeAt = 2706;

inline constexpr std::size_t OutputChannelAt(int set, int channel) {
    return kOutputSetsAt + std::size_t(set) * kOutputSetSize + std::size_t(channel) * kOutputChannelSize;
}

// Start frequency codes of the band positions (nearest entries of the
// frequency list to the start frequencies in Hz).
inline const std::vector<int> kMusicBandCodes = {2, 25, 49, 73, 96, 120, 144, 167, 187, 215, 238, 262, 287, 309, 333};
inline const std::vector<int> kMicBandCodes = {2,   25,  49,  73,  96,  120, 144, 167, 187, 215,
                                               238, 262, 287, 299, 313, 323, 333, 343, 353, 360};
inline const std::vector<int> kEffectBandCodes = {2, 50, 100, 150, 200, 250, 300};
inline const std::vector<int> kOutputBandCodes = {2, 32, 62, 92, 122, 152, 182, 212, 242, 272};
inline const std::vector<int> kDynBandCodes = {20, 129, 279};  // 28.9, 236, 4230 (-> 4240) Hz
inline constexpr int k1kHzCode = 204;

// Fills a byte buffer by offsets.
struct ByteWriter {
    std::span<std::uint8_t> bytes;

    void u8(std::size_t at, std::uint8_t v) const { bytes[at] = v; }
    void u16(std::size_t at, int v) const {
        bytes[at] = std::uint8_t(v & 0xFF);
        bytes[at + 1] = std::uint8_t(v >> 8);
    }
    // EqBand: freqCode u16, gain, q, kind.
    void band(std::size_t at, int code, std::uint8_t gain, std::uint8_t q, std::uint8_t kind) const {
        u16(at, code);
        u8(at + 2, gain);
        u8(at + 3, q);
        u8(at + 4, kind);
    }
    void bands(std::size_t at, std::size_t stride, const std::vector<int>& codes, std::uint8_t kind) const {
        for (std::size_t i = 0; i < codes.size(); ++i) band(at + i * stride, codes[i], 120, 10, kind);
    }
    // CrossoverRecord: side, freqCode u16, slope.
    void crossover(std::size_t at, std::uint8_t side, int code, std::uint8_t slope) const {
        u8(at, side);
        u16(at + 1, code);
        u8(at + 3, slope);
    }
    void openCrossovers(std::size_t highPassAt, std::size_t lowPassAt) const {
        crossover(highPassAt, 0, 0, 0);
        crossover(lowPassAt, 1, 361, 0);
    }
};

// Index of the first differing byte, or -1.
inline long FirstDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

inline bool AllZero(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes)
        if (b) return false;
    return true;
}

// Fills bytes with a pattern that differs from every start value.
inline void FillPattern(std::span<std::uint8_t> bytes, unsigned salt) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t((i * 7 + salt * 13 + 3) | 0x80);
}

// Records the curve-binding calls as short texts ("Bind MusicRight",
// "Output 5", "Band 12.3"); `onCall` can look at the model at that moment.
class RecordingBinder : public CurveBinder {
public:
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCall;

    static std::string Name(Group g) {
        static const char* const names[] = {"MusicLeft", "MusicRight", "MicLeft",     "MicRight", "EchoA",
                                            "EchoB",     "Reverb",     "ReverbSpare", "Outputs"};
        return names[int(g)];
    }
    void Bind(Group group) override { Add("Bind " + Name(group)); }
    void BindOutputChannel(int channel) override { Add("Output " + std::to_string(channel)); }
    void BindEqBand(int eqNumber, int band) override {
        Add("Band " + std::to_string(eqNumber) + "." + std::to_string(band));
    }

private:
    void Add(const std::string& call) {
        calls.push_back(call);
        if (onCall) onCall(call);
    }
};

// Every test starts from the zero model of program start, without curves.
class ZeroModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheModel().curves = nullptr;
        ResetModelForTest();
    }
    void TearDown() override {
        TheModel().curves = nullptr;
        ResetModelForTest();
    }
    Model& m = TheModel();
};

}  // namespace t6::test
