#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (normal build, then
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer), then
# builds the Debian package and checks it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
export QT_QPA_PLATFORM=offscreen
for preset in dev asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  # A build that found no GoogleTest has no tests: that is a failure here.
  ctest --preset "$preset" --no-tests=error
done
# A minute of random edits against the virtual unit with 1 % faults and
# hang-ups: the unit must end up holding exactly what the program holds.
# Then a minute of SYNC and output-mode switches made while earlier edits
# still wait, in whatever order the detector meets them.
build/dev/bench/soak/t6soak --seconds 60 --faults 0.01
build/dev/bench/soak/t6soak --seconds 60 --faults 0.01 --racy-switches
scripts/check-package.sh
