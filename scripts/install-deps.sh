#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang
  qt6-base-dev qt6-serialport-dev qt6-qpa-plugins
  libusb-1.0-0-dev
  fonts-wqy-microhei
  python3 python3-numpy
  # The real-window tests (tests/x11): an X server, a window manager, input
  # and window queries.
  xvfb openbox xdotool x11-utils
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
updated=0

install_missing() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if [ "$updated" -eq 0 ]; then
    $sudo apt-get update -qq
    updated=1
  fi
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

install_missing "${packages[@]}"
# libFuzzer and the sanitizer runtimes of the fuzz build must be those of the
# clang that builds it (clang 14 on Debian 12 and Ubuntu 22.04, newer later).
# Only the fuzz build needs them, so a release that packages them under
# another name does not stop the normal build and tests.
clang_rt="libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
install_missing "$clang_rt" ||
  echo "note: $clang_rt could not be installed; only the fuzz preset needs it" >&2
