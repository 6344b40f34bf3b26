#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's memory over reconnects: a virtual unit (t6sim) behind a
# symbolic link hangs up after 300 frames and comes back on the same path a
# second later, N times; the program (--port the link) finds it again each
# time. Prints the program's RSS after each reconnect.
#
#   bench/app/reconnect_memory.sh [BUILD] [N] [PREFIX...]
#
# BUILD defaults to build/dev, N to 8. PREFIX runs the program under a tool,
# e.g. `heaptrack -o /tmp/reconnects8`; two runs with different N compared
# with `heaptrack_print -f LONG.zst -d SHORT.zst -l` show what the extra
# reconnects left on the heap. Runs offscreen unless DISPLAY is set.
set -euo pipefail
build=$(realpath "${1:-build/dev}")
cycles=${2:-8}
shift $(( $# < 2 ? $# : 2 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
link=$work/unit
program=$build/src/app/t6-control
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen

"$build/src/sim/t6sim" --link "$link" --hang-up-after 300 >/dev/null 2>&1 &
first=$!
sleep 0.5
"$@" "$program" --port "$link" >"$work/program.log" 2>&1 &
runner=$!
wait "$first"
# The program's own process (a PREFIX tool may be its parent).
pid=$(pgrep -n -f "^$program --port $link" || true)
for i in $(seq 1 "$cycles"); do
    sleep 1
    start=$(date +%s)
    timeout 120 "$build/src/sim/t6sim" --link "$link" --hang-up-after 300 >/dev/null 2>&1 ||
        { echo "reconnect $i: the program did not come back"; break; }
    echo "reconnect $i: $(( $(date +%s) - start )) s, RSS $(ps -o rss= -p "$pid") kB"
done
kill -TERM "$pid"
wait "$runner" || true
