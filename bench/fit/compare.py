#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares `t6ctl fit` with published 10-band parametric results on the same
measurements.

    /usr/bin/python3 bench/fit/compare.py [BUILD/src/cli/t6ctl] [--eq EQ] [--bands N] [--data DIR]

For each folder of DIR (default: data/ beside this script), holding
measurement.txt, target.txt and ParametricEQ.txt:

  A  the published result, imported: t6ctl import-eq ParametricEQ.txt EQ
  B  the unit's own fit:              t6ctl fit measurement.txt EQ --target target.txt --range 20:10000

both into a defaults preset. Each equaliser's curve (t6ctl curve --csv) is
taken onto the measurement's frequencies (linear in log frequency) and the
residual measurement + curve - target is judged over 20 Hz - 10 kHz as an
RMS after its mean over the range is removed (the level is the listener's
volume, not the equaliser's accuracy).

Goal: the fit better on at least 9 of 10 and a median fit/imported ratio of
at most 0.5. Exit 0 when met, 1 when missed, 2 when the tool has no fit
command (only the imported and uncorrected figures are printed then).
"""
import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LO_HZ, HI_HZ = 20.0, 10000.0
GOAL_WINS, GOAL_MEDIAN = 9, 0.5


def read_columns(path, names):
    """Two whitespace columns under a header line naming them."""
    with open(path) as f:
        header = f.readline().split()
        if header != names:
            sys.exit(f"{path}: header {header}, expected {names}")
        data = np.loadtxt(f)
    return data[:, 0], data[:, 1]


def run(cmd):
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"failed ({done.returncode}): {' '.join(cmd)}\n{done.stdout}{done.stderr}")
    return done.stdout


def curve_db(t6ctl, dia, eq):
    lines = run([t6ctl, "curve", dia, eq, "--csv"]).split()
    if lines[0] != "freq_hz,db":
        sys.exit(f"t6ctl curve: unexpected header {lines[0]!r}")
    rows = np.array([[float(v) for v in line.split(",")] for line in lines[1:]])
    return rows[:, 0], rows[:, 1]


def residual_rms(freq, meas, target, eq_freq=None, eq_db=None):
    """RMS of measurement + curve - target over the range, level removed."""
    curve = np.zeros_like(freq) if eq_freq is None else \
        np.interp(np.log10(freq), np.log10(eq_freq), eq_db)
    inside = (freq >= LO_HZ) & (freq <= HI_HZ)
    err = (meas + curve - target)[inside]
    err -= err.mean()
    return float(np.sqrt(np.mean(err * err)))


def has_fit(t6ctl):
    done = subprocess.run([t6ctl, "fit", "--help"], capture_output=True, text=True)
    return done.returncode == 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("t6ctl", nargs="?", default=os.path.join(ROOT, "build/dev/src/cli/t6ctl"))
    ap.add_argument("--eq", default="musicL", help="equaliser to fill (default musicL)")
    ap.add_argument("--bands", type=int, help="passed to t6ctl fit (default: the tool's own)")
    ap.add_argument("--data", default=os.path.join(HERE, "data"))
    args = ap.parse_args()
    t6ctl = args.t6ctl
    if not os.access(t6ctl, os.X_OK):
        sys.exit(f"no t6ctl at {t6ctl} (give its path as the first argument)")

    fit = has_fit(t6ctl)
    if not fit:
        print(f"{t6ctl} has no 'fit' command: this build cannot be compared yet; "
              "the imported results alone follow\n")

    models = sorted(d for d in os.listdir(args.data)
                    if os.path.isfile(os.path.join(args.data, d, "measurement.txt")))
    results = []
    with tempfile.TemporaryDirectory() as tmp:
        base = os.path.join(tmp, "IN.dia")
        run([t6ctl, "defaults", base])
        print(f"{'model':<28} {'none dB':>8} {'imported dB':>12} {'fit dB':>8} {'ratio':>7}")
        for model in models:
            d = os.path.join(args.data, model)
            freq, meas = read_columns(os.path.join(d, "measurement.txt"), ["frequency", "raw"])
            tfreq, target = read_columns(os.path.join(d, "target.txt"), ["frequency", "target"])
            if not np.array_equal(freq, tfreq):
                sys.exit(f"{model}: measurement and target are on different frequencies")
            none = residual_rms(freq, meas, target)

            a_dia = os.path.join(tmp, f"{model}-A.dia")
            run([t6ctl, "import-eq", os.path.join(d, "ParametricEQ.txt"), args.eq,
                 "--preset", base, "--out", a_dia])
            imported = residual_rms(freq, meas, target, *curve_db(t6ctl, a_dia, args.eq))

            fitted = None
            if fit:
                b_dia = os.path.join(tmp, f"{model}-B.dia")
                run([t6ctl, "fit", os.path.join(d, "measurement.txt"), args.eq,
                     "--preset", base, "--out", b_dia,
                     "--target", os.path.join(d, "target.txt"),
                     "--range", f"{LO_HZ:g}:{HI_HZ:g}"]
                    + ([] if args.bands is None else ["--bands", str(args.bands)]))
                fitted = residual_rms(freq, meas, target, *curve_db(t6ctl, b_dia, args.eq))

            results.append((model, imported, fitted))
            if fitted is None:
                print(f"{model:<28} {none:8.2f} {imported:12.2f} {'-':>8} {'-':>7}")
            else:
                print(f"{model:<28} {none:8.2f} {imported:12.2f} {fitted:8.2f} {fitted / imported:7.3f}")

    print(f"\nRMS of measurement + equaliser - target, {LO_HZ:g} Hz - {HI_HZ / 1000:g} kHz, "
          f"mean removed; 'none' without an equaliser")
    if not fit:
        print("goal: not judged (no fit command)")
        return 2
    ratios = [f / i for _, i, f in results]
    wins = sum(1 for _, i, f in results if f < i)
    median = float(np.median(ratios))
    print(f"fit better on {wins} of {len(results)}; median ratio fit/imported {median:.3f}")
    met = wins >= GOAL_WINS and median <= GOAL_MEDIAN
    print(f"goal: better on at least {GOAL_WINS} of 10 and median ratio <= {GOAL_MEDIAN}: "
          f"{'met' if met else 'MISSED'}")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
