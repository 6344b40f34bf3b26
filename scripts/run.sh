#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
# The program against a virtual unit. Without a display it cannot open a
# window: it then draws the window as it opens (on the System tab) offscreen
# into a picture instead.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): drawing the window into a picture instead."
  QT_QPA_PLATFORM=offscreen build/dev/src/app/t6-control --simulate --screenshot build/t6-control.png >/dev/null
  echo "The window, connected to a virtual unit, System tab: $(pwd)/build/t6-control.png"
  echo "On a desktop, scripts/run.sh opens the window itself."
  exit 0
fi
exec build/dev/src/app/t6-control --simulate
