#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ source is laid out as .clang-format says.
#   check-format.sh          report the files that differ, fail if any
#   check-format.sh --fix    rewrite them
# The sources were formatted with clang-format 14 (Debian 12, Ubuntu
# 22.04); other versions lay a few constructs out differently, so there the
# check only says which version it would need.
set -euo pipefail
cd "$(dirname "$0")/.."
wanted=14
version=$(clang-format --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${sources[@]}"
  exit 0
fi
if [ "$version" != "$wanted" ]; then
  echo "note: clang-format $version here; the layout is checked with clang-format $wanted" >&2
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run --Werror "${sources[@]}" 2>"$report"; then
  grep -oE '^[^ :]+:[0-9]+:[0-9]+: error' "$report" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  echo "run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "format: ${#sources[@]} sources as .clang-format says"
