#!/usr/bin/env bash
# Installs the Debian packages a command needs, only those that are missing:
#   install-deps.sh            to build and run the programs (scripts/run.sh)
#   install-deps.sh --package  and to build the Debian package (scripts/package.sh)
#   install-deps.sh --test     and everything the test command runs (scripts/test.sh)
set -euo pipefail

# Building and running the programs.
run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev qt6-qpa-plugins
  # the remote control: its HTTP and WebSocket server, the QR code of its URL
  qt6-httpserver-dev qt6-websockets-dev libqrencode-dev
  libusb-1.0-0-dev
  fonts-wqy-microhei
)

# Making the Debian package: shlibdeps and its look at the binaries.
package_packages=(
  dpkg-dev file
)

# The test command, group by group; each group installs with the others.
test_packages=(
  # unit and window tests
  libgtest-dev libgmock-dev
  # benchmarks and their reference computation
  libbenchmark-dev python3 python3-numpy
  # fuzz targets (the libFuzzer runtime follows below)
  clang
  # the real-window tests (tests/x11): an X server, a window manager, input
  # and window queries
  xvfb openbox xdotool x11-utils
  # the remote control's page in a real browser (ctest label browser)
  chromium chromium-driver python3-selenium
  # checks of the Debian package (scripts/check-package.sh)
  lintian desktop-file-utils appstream
)

case "${1:-}" in
  "") packages=("${run_packages[@]}") ;;
  --package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  --test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: install-deps.sh [--package | --test]" >&2
    exit 2
    ;;
esac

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
[ "${1:-}" = --test ] || exit 0
# libFuzzer and the sanitizer runtimes of the fuzz build must be those of the
# clang that builds it (clang 14 on Debian 12 and Ubuntu 22.04, newer later).
# Only the fuzz build needs them, so a release that packages them under
# another name does not stop the normal build and tests.
clang_rt="libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
install_missing "$clang_rt" ||
  echo "note: $clang_rt could not be installed; only the fuzz preset needs it" >&2
