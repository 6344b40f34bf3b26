#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's command line without a unit: every error line starts with the
# program's name, and the box's text is followed by the port and the reason.
#   window_errors_test.sh T6_CONTROL
set -uo pipefail
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch HOME=$scratch
err=$(cd "$scratch" && timeout 60 "$program" --port /nonexistent/ttyUSB0 --screenshot "$scratch/off.png" 2>&1 >/dev/null |
    grep -v '^QStandardPaths')
failures=0
if grep -qv '^t6-control: ' <<<"$err"; then
    echo "FAIL: a line without the program's name:"; echo "$err"; ((++failures))
fi
if ! grep -qx 't6-control: Unable to Open Device!' <<<"$err" ||
    ! grep -qx 't6-control: /nonexistent/ttyUSB0: no such device' <<<"$err"; then
    echo "FAIL: the box and the port's reason are not both said:"; echo "$err"; ((++failures))
fi
((failures)) && exit 1
echo "window errors: named and explained"
