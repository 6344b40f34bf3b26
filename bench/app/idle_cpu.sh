#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU the program uses while connected and idle: for each tab, a virtual
# unit (t6sim, meters moving) in a process of its own on a pseudo-terminal,
# the program on it with --port, connected and left alone; then the
# program's own CPU time (utime + stime of /proc/PID/stat) over SECONDS,
# as a percentage of one core.
#   bench/app/idle_cpu.sh [BUILD_DIR] [SECONDS] [TABS...]   (default: build/dev, 30, every tab)
# Goals: at most 1 % on any tab; at most 3 % on the system page (9), whose
# twelve meters move with the unit's readings. All tabs run at once, each
# with its own unit: CPU time is counted per process, so they do not skew
# one another's figures.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/dev}"
seconds="${2:-30}"
shift $(( $# > 2 ? 2 : $# ))
tabs=("$@")
[[ ${#tabs[@]} -gt 0 ]] || tabs=(0 1 2 3 4 5 6 7 8 9)
program="$build/src/app/t6-control"
sim="$build/src/sim/t6sim"
[[ -x "$program" && -x "$sim" ]] || { echo "no program or t6sim in $build: build them first" >&2; exit 1; }
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"; fi
work="$(mktemp -d)"
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

ticks_per_second="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # utime + stime

for tab in "${tabs[@]}"; do
  "$sim" >"$work/sim$tab.out" 2>"$work/sim$tab.err" &
  pids+=($!)
  for _ in $(seq 50); do [[ -s "$work/sim$tab.out" ]] && break; sleep 0.1; done
  slave="$(head -n 1 "$work/sim$tab.out")"
  "$program" --port "$slave" --start-page "$tab" >"$work/app$tab.out" 2>"$work/app$tab.err" &
  pids+=($!)
  echo "$!" >"$work/app$tab.pid"
done
# Connecting reads the whole unit (about five seconds at 115200 baud).
sleep 12
declare -A before
for tab in "${tabs[@]}"; do before[$tab]="$(cpu_ticks "$(cat "$work/app$tab.pid")")"; done
sleep "$seconds"
worst_idle=0
for tab in "${tabs[@]}"; do
  ticks=$(( $(cpu_ticks "$(cat "$work/app$tab.pid")") - before[$tab] ))
  goal=1; [[ "$tab" == 9 ]] && goal=3
  awk -v tab="$tab" -v t="$ticks" -v hz="$ticks_per_second" -v s="$seconds" -v goal="$goal" 'BEGIN {
    pct = 100 * t / hz / s
    printf "tab %d: %.2f %% of one core over %d s (goal %d %%): %s\n", tab, pct, s, goal, pct <= goal ? "met" : "MISSED"
  }'
done
