// SPDX-License-Identifier: GPL-3.0-or-later
// Synthetic loudspeaker measurements, as a measurement tool exports them at
// 1/48 octave from 10 Hz to 24 kHz: a low-frequency roll-off, a bass hump,
// a baffle step, a crossover dip, narrow resonances, a treble rise or fall,
// a slow ripple and measurement noise, each drawn from a numbered series of random numbers
// of our own (the standard distributions differ between libraries), so
// every machine makes the same ten.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/level_text.h"
#include "exchange/text_format.h"

namespace t6::bench {

// SplitMix64: small, and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t series) : state_(series) {}
    double Uniform(double lo, double hi) {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return lo + (hi - lo) * double(z >> 11) / double(1ull << 53);
    }
    double Gaussian() {
        const double u = Uniform(1e-12, 1.0), v = Uniform(0.0, 1.0);
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    }

private:
    std::uint64_t state_;
};

struct Speaker {
    std::string name;
    exchange::LevelCurve curve;
};

inline double Bump(double hz, double centreHz, double octaves) {
    const double x = std::log2(hz / centreHz) / octaves;
    return std::exp(-x * x);
}

inline Speaker MakeSpeaker(int number) {
    Random r(0x5EED0000u + std::uint64_t(number));
    const double rolloffHz = r.Uniform(28, 55), rolloffQ = r.Uniform(0.6, 1.0);
    const double humpHz = r.Uniform(60, 150), humpDb = r.Uniform(3, 8), humpWidth = r.Uniform(0.4, 0.9);
    const double baffleHz = r.Uniform(300, 800), baffleDb = r.Uniform(3, 6);
    const double dipHz = r.Uniform(1500, 3500), dipDb = r.Uniform(2, 5), dipWidth = r.Uniform(0.15, 0.35);
    const double trebleHz = r.Uniform(5000, 10000), trebleDb = r.Uniform(-4, 4);
    struct Resonance {
        double hz, db, octaves;
    };
    std::vector<Resonance> resonances;
    for (int i = 0, n = 2 + int(r.Uniform(0, 2)); i < n; ++i) {
        const double q = r.Uniform(5, 15);
        resonances.push_back({std::exp(r.Uniform(std::log(200.0), std::log(8000.0))), r.Uniform(-6, 6), 0.7 / q});
    }
    const double ripplePhase = r.Uniform(0, 2 * std::numbers::pi), rippleDb = r.Uniform(0.3, 1.0);
    const double level = r.Uniform(78, 92);

    Speaker s{exchange::FormatC("speaker %02d", number), {}};
    for (double hz = 10.0; hz <= 24000.0; hz *= std::exp2(1.0 / 48.0)) {
        const double w = hz / rolloffHz;  // second-order high-pass
        double db = -10.0 * std::log10(std::pow(1 - 1 / (w * w), 2) + 1 / (rolloffQ * rolloffQ * w * w));
        db += humpDb * Bump(hz, humpHz, humpWidth);
        db -= baffleDb / (1.0 + std::pow(hz / baffleHz, 2));  // the step up above the baffle frequency
        db -= dipDb * Bump(hz, dipHz, dipWidth);
        db += trebleDb / (1.0 + std::pow(trebleHz / hz, 2));
        for (const Resonance& res : resonances) db += res.db * Bump(hz, res.hz, res.octaves);
        db += rippleDb * std::sin(2.3 * std::log2(hz) + ripplePhase);
        db += 0.3 * r.Gaussian();
        s.curve.hz.push_back(hz);
        s.curve.db.push_back(level + db);
    }
    return s;
}

// As a measurement tool's "export as text" writes it, phase column included.
inline std::string ExportText(const Speaker& s) {
    std::string text = "* Synthetic measurement: " + s.name + "\n* Freq(Hz) SPL(dB) Phase(degrees)\n";
    for (std::size_t i = 0; i < s.curve.hz.size(); ++i)
        text += exchange::FormatC("%.3f %.3f 0.0\n", s.curve.hz[i], s.curve.db[i]);
    return text;
}

}  // namespace t6::bench
