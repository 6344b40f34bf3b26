#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks the sources' layout, builds, and runs
# every test (normal build, then
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the threaded tests under ThreadSanitizer), runs every fuzz target for a
# minute, then builds the Debian package and checks it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
for preset in dev asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  # A build that found no GoogleTest has no tests: that is a failure here.
  ctest --preset "$preset" --no-tests=error
done
# The link, connection, end-to-end link and keeper tests under
# ThreadSanitizer (its own build of those test programs; a report fails
# its test).
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan --no-tests=error
# A minute of random edits against the virtual unit with 1 % faults and
# hang-ups: the unit must end up holding exactly what the program holds.
# Then a minute of SYNC and output-mode switches made while earlier edits
# still wait, in whatever order the detector meets them.
build/dev/bench/soak/t6soak --seconds 60 --faults 0.01
build/dev/bench/soak/t6soak --seconds 60 --faults 0.01 --racy-switches
# Every fuzz target for a minute from its stored corpus, side by side.
scripts/fuzz.sh 60
scripts/check-package.sh
