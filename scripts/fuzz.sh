#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) and runs every
# one of them for SECONDS (default 60) from its stored corpus, all at once.
#   fuzz.sh [SECONDS]
# The stored corpus (fuzz/<name>/corpus) is only read: what a run finds goes
# to build/fuzz/corpus/<name>, and a crash, leak or timeout to
# build/fuzz/crashes/<name>-*, so a run never writes into the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
corpora=(fuzz/*/corpus)
# The fuzz preset builds without Qt; the targets that need it (the remote
# control's request handling) build in fuzz-qt, in a folder of their own.
qt_targets=(remote)
needs_qt() { [[ " ${qt_targets[*]} " == *" $1 "* ]]; }
preset_of() { if needs_qt "$1"; then echo fuzz-qt; else echo fuzz; fi; }
targets=()
qt_built=()
for corpus in "${corpora[@]}"; do
  name=$(basename "$(dirname "$corpus")")
  if needs_qt "$name"; then qt_built+=("${name}_fuzzer"); else targets+=("${name}_fuzzer"); fi
done
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"
if [ ${#qt_built[@]} -gt 0 ]; then
  cmake --preset fuzz-qt >/dev/null
  cmake --build --preset fuzz-qt --target "${qt_built[@]}"
fi

out=build/fuzz
mkdir -p "$out/crashes" "$out/logs"
names=()
pids=()
for corpus in "${corpora[@]}"; do
  name=$(basename "$(dirname "$corpus")")
  fuzzer=build/$(preset_of "$name")/fuzz/$name/${name}_fuzzer
  mkdir -p "$out/corpus/$name"
  # The first folder is the one libFuzzer adds to; the stored one starts it.
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/crashes/$name-" \
    "$out/corpus/$name" "$corpus" >"$out/logs/$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
done

failures=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/${names[$i]}.log")
    echo "fuzz ${names[$i]}: ${runs:-?} runs in ${seconds} s, no fault"
  else
    echo "FAIL: fuzz ${names[$i]} found a fault; its log is $out/logs/${names[$i]}.log, the input $out/crashes/${names[$i]}-*"
    tail -n 30 "$out/logs/${names[$i]}.log"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
