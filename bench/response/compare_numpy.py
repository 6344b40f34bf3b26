#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs response_bench and, in the same run, the same 22-section computation in
numpy (trigonometry precomputed, every section vectorised over the grid and
all sections at once), and prints the ratios of the engine's times to numpy's.

    /usr/bin/python3 bench/response/compare_numpy.py [--avx2] BUILD/bench/response/response_bench [BUILD/src/cli/t6ctl]

With --avx2 the run is what a processor with AVX2 and no AVX-512 does: give it
response_bench_v3 (the engine with its x86-64-v3 grid loops only); numpy and
the C library leave their AVX-512 paths (NPY_DISABLE_CPU_FEATURES,
GLIBC_TUNABLES). Run it under `taskset -c 0,1` for two cores.

Goals: a full re-bind of the 22-section set takes at most 1/20 of numpy's time
for the whole computation, one drag step at most 1/300 of it.

With t6ctl given, the same records are also written into microphone 1 of a
defaults preset and `t6ctl curve` of it is compared with numpy's sum, which
shows that both sides compute the same curve.
"""
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import timeit

AVX2_ONLY = "--avx2" in sys.argv[1:]
if AVX2_ONLY:
    sys.argv.remove("--avx2")
    # Set before numpy is loaded: it chooses its vector paths then.
    os.environ["NPY_DISABLE_CPU_FEATURES"] = "AVX512F AVX512CD AVX512_SKX AVX512_CLX AVX512_CNL AVX512_ICL"
    os.environ["GLIBC_TUNABLES"] = ("glibc.cpu.hwcaps=-AVX512F,-AVX512DQ,-AVX512BW,-AVX512VL,-AVX512CD,"
                                    "-AVX512ER,-AVX512PF")

import numpy as np

FS = 192000.0
BANDS = 20

# The grid: 1000 * 2^((k - 239) / 36) Hz to three significant digits, halves
# up; 94, 95, 97 and 99 Hz at k = 116..119.
def grid_hz():
    hz = []
    for k in range(420):
        v = 1000.0 * 2.0 ** ((k - 239) / 36.0)
        e = math.floor(math.log10(v))
        tenths = round(math.floor(v / 10 ** (e - 2) + 0.5) * 10 ** (e - 1))
        hz.append(tenths / 10.0)
    hz[116:120] = [94.0, 95.0, 97.0, 99.0]
    return np.array(hz)


HZ = grid_hz()
W = np.pi * np.trunc(HZ * 10 + 0.5) / 960000.0
COS1, SIN1, COS2, SIN2 = np.cos(W), np.sin(W), np.cos(2 * W), np.sin(2 * W)

Q_LIST = [0.4, 0.42, 0.45, 0.47, 0.5, 0.53, 0.56, 0.59, 0.63, 0.67, 0.71, 0.75, 0.79, 0.84, 0.89, 0.94, 1.0,
          1.06, 1.12, 1.19, 1.26, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0, 2.1, 2.2, 2.4, 2.5, 2.7, 2.8, 3.0,
          3.2, 3.4, 3.6, 3.8, 4.0, 4.2, 4.5, 4.8, 5.0, 5.3, 5.7, 6.0, 6.3, 6.7, 7.1, 7.6, 8.0, 8.5, 9.0, 9.5,
          10.1, 10.7, 11.3, 12.0, 12.7, 13.5, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 27, 29, 30, 32, 34,
          36, 38, 40, 43, 45, 48, 51, 54, 57, 60, 64, 68, 72, 76, 81, 85, 91, 96, 102, 108, 114, 121, 128]

# The same records as response_bench: band i at code 5 + 18 i, gain code
# 60 + 9 i, Q index 5 i, kinds peaking / low shelf / high shelf in turn;
# crossovers 36 dB Butterworth (Q 0.5177, 0.7071, 1.932) at codes 40 and 330.
CODE_HZ = HZ[35:397]
BAND_HZ = np.array([CODE_HZ[5 + 18 * i] for i in range(BANDS)])
BAND_GAIN = np.array([(60 + 9 * i) * 0.2 - 24 for i in range(BANDS)])
BAND_Q = np.array([Q_LIST[5 * i] for i in range(BANDS)])
BAND_KIND = np.array([1 + i % 3 for i in range(BANDS)])
XOVER_Q = np.array([0.5177, 0.7071, 1.932])
HP_HZ, LP_HZ = CODE_HZ[40], CODE_HZ[330]


def coeffs():
    """Normalised b0, b1, b2, a1, a2 of the 20 bands and the 6 crossover sections, one column each."""
    w0 = 2 * np.pi * BAND_HZ / FS
    cs, sn = np.cos(w0), np.sin(w0)
    alpha = sn / (2 * BAND_Q)
    a = 10 ** (BAND_GAIN / 40)
    s = 2 * np.sqrt(a) * alpha
    peak = np.stack([1 + alpha * a, -2 * cs, 1 - alpha * a, 1 + alpha / a, -2 * cs, 1 - alpha / a])
    low = np.stack([a * ((a + 1) - (a - 1) * cs + s), 2 * a * ((a - 1) - (a + 1) * cs),
                    a * ((a + 1) - (a - 1) * cs - s), (a + 1) + (a - 1) * cs + s,
                    -2 * ((a - 1) + (a + 1) * cs), (a + 1) + (a - 1) * cs - s])
    high = np.stack([a * ((a + 1) + (a - 1) * cs + s), -2 * a * ((a - 1) + (a + 1) * cs),
                     a * ((a + 1) + (a - 1) * cs - s), (a + 1) - (a - 1) * cs + s,
                     2 * ((a - 1) - (a + 1) * cs), (a + 1) - (a - 1) * cs - s])
    bands = np.where(BAND_KIND == 1, peak, np.where(BAND_KIND == 2, low, high))

    xhz = np.repeat([HP_HZ, LP_HZ], 3)
    xq = np.tile(XOVER_Q, 2)
    w0 = 2 * np.pi * xhz / FS
    cs, sn = np.cos(w0), np.sin(w0)
    alpha = sn / (2 * xq)
    hp = np.array([True] * 3 + [False] * 3)
    b0 = np.where(hp, (1 + cs) / 2, (1 - cs) / 2)
    b1 = np.where(hp, -(1 + cs), 1 - cs)
    xover = np.stack([b0, b1, b0, 1 + alpha, -2 * cs, 1 - alpha])

    c = np.concatenate([bands, xover], axis=1)
    return c[[0, 1, 2, 4, 5]] / c[3]


def full_computation():
    """Design, evaluate on the grid, dB of every section, and their sum."""
    b0, b1, b2, a1, a2 = (row[:, None] for row in coeffs())
    nr = b0 + b1 * COS1 + b2 * COS2
    ni = -b1 * SIN1 - b2 * SIN2
    dr = 1 + a1 * COS1 + a2 * COS2
    di = -a1 * SIN1 - a2 * SIN2
    den = dr * dr + di * di
    re = (nr * dr + ni * di) / den
    im = (ni * dr - nr * di) / den
    db = 20 * np.log10(np.sqrt(re * re + im * im))
    return db.sum(axis=0)


def numpy_seconds():
    timer = timeit.Timer(full_computation)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=7, number=number)) / number


def bench_seconds(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    report = json.loads(out)
    context = report["context"]
    for key in ("cpu", "vector extensions", "cores usable", "grid loops", "curves digest"):
        print(f"{key}: {context.get(key, 'unknown')}")
    if AVX2_ONLY and "x86-64-v3" not in context.get("grid loops", ""):
        sys.exit("--avx2 wants the engine's x86-64-v3 version: run response_bench_v3")
    features = np.core._multiarray_umath.__cpu_features__
    print("numpy vector paths: " + ("AVX-512" if features.get("AVX512F") else "AVX2" if features.get("AVX2") else "SSE"))
    times = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        times[b["run_name"]] = b["real_time"] * scale
    return times


def curve_difference(t6ctl):
    """Largest |engine - numpy| in dB over the grid, the engine's curve taken from t6ctl curve."""
    mic_left = 66 + 238  # the image follows the 66-byte system record; micLeft at image byte 238
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.dia")
        subprocess.run([t6ctl, "defaults", path], check=True, capture_output=True)
        data = bytearray(open(path, "rb").read())
        # CrossoverRecord: side u8, code u16, slope u8 at 9 and 13; EqBand: code u16, gain, Q index, kind from 17.
        data[mic_left + 9:mic_left + 17] = struct.pack("<BHBBHB", 0, 40, 11, 1, 330, 11)
        for i in range(BANDS):
            at = mic_left + 17 + 5 * i
            data[at:at + 5] = struct.pack("<HBBB", 5 + 18 * i, 60 + 9 * i, 5 * i, 1 + i % 3)
        open(path, "wb").write(data)
        out = subprocess.run([t6ctl, "curve", path, "2"], check=True, capture_output=True, text=True).stdout
    engine = np.array([float(line.split(",")[1]) for line in out.split()])
    return float(np.max(np.abs(engine - full_computation())))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    if len(sys.argv) == 3:
        print(f"largest |engine - numpy| over the grid: {curve_difference(sys.argv[2]):.2e} dB")
    numpy_before = numpy_seconds()
    engine = bench_seconds(sys.argv[1])
    numpy_time = min(numpy_before, numpy_seconds())
    print(f"numpy full 22-section computation: {numpy_time * 1e6:9.2f} us")
    for name, label in [("BM_BandSetter", "(a) one band setter"), ("BM_SumCurve", "(b) SumCurve, 22 sections"),
                        ("BM_DragStep", "(c) drag step"), ("BM_FullRebind", "(d) full re-bind")]:
        t = engine[name]
        print(f"{label:28s} {t * 1e6:9.2f} us   ratio to numpy 1/{numpy_time / t:7.1f}")
    goals = [("BM_FullRebind", 20, "full re-bind <= 1/20 of numpy"),
             ("BM_DragStep", 300, "drag step <= 1/300 of numpy")]
    failed = False
    for name, factor, text in goals:
        met = engine[name] * factor <= numpy_time
        failed |= not met
        print(f"goal {text}: {'met' if met else 'MISSED'}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
