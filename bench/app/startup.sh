#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the program: time from main() to the first painted frame of the
# main window, and the peak memory of the whole run, over N starts.
#   bench/app/startup.sh [BUILD_DIR] [N]      (default: build/dev, 10)
# Goals: first frame within 150 ms in a real X session (Xvfb will do: run
# it with DISPLAY set), peak resident memory within 50 MB. Each start runs
# the automatic connection as a user's does (with --simulate: a virtual unit
# on a pseudo-terminal); the program exits at its first frame.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/dev}"
runs="${2:-10}"
program="$build/src/app/t6-control"
[[ -x "$program" ]] || { echo "no program at $program: build it first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"; fi

goal_ms=150
goal_mb=50

measure() {  # label, extra arguments
  local label="$1"; shift
  local times=() peaks=() walls=() report out
  report="$(mktemp)"
  for ((i = 0; i < runs; i++)); do
    out="$(/usr/bin/time -v -o "$report" "$program" --measure-startup "$@" 2>/dev/null)"
    times+=("$(sed -n 's/^startup-to-shown-ms //p' <<<"$out")")
    peaks+=("$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$report")")
    # "m:ss.ss" of the whole run, exec to exit.
    walls+=("$(sed -n 's/^\s*Elapsed (wall clock) time.*: //p' "$report" | awk -F: '{ print ($1 * 60 + $2) * 1000 }')")
  done
  rm -f "$report"
  printf '%s\n' "${times[@]}" | sort -n >"$report.t"
  printf '%s\n' "${peaks[@]}" | sort -n >"$report.p"
  printf '%s\n' "${walls[@]}" | sort -n >"$report.w"
  awk -v label="$label" -v goal_ms="$goal_ms" -v goal_mb="$goal_mb" -v runs="$runs" '
    FILENAME ~ /\.t$/ { t[++nt] = $1; next }
    FILENAME ~ /\.p$/ { p[++np] = $1; next }
    { w[++nw] = $1 }
    END {
      median = t[int((nt + 1) / 2)]; worst = t[nt];
      peak = p[np] / 1024;
      printf "%-14s %d starts: first frame median %.1f ms, worst %.1f ms (goal %d ms, worst/goal %.2f); whole run exec..exit median %.0f ms; peak RSS median %.1f MB, worst %.1f MB (goal %d MB, ratio %.2f)\n",
             label, runs, median, worst, goal_ms, worst / goal_ms, w[int((nw + 1) / 2)], p[int((np + 1) / 2)] / 1024, peak, goal_mb, peak / goal_mb
    }' "$report.t" "$report.p" "$report.w"
  rm -f "$report.t" "$report.p" "$report.w"
}

measure "no unit:"
measure "virtual unit:" --simulate
