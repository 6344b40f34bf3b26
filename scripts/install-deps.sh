#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages a command needs, only those that are missing:
#   install-deps.sh            to build and run the programs (scripts/run.sh)
#   install-deps.sh --package  and to build the Debian package (scripts/package.sh)
#   install-deps.sh --test     and everything the test command runs (scripts/test.sh)
#   install-deps.sh --build-depends  installs nothing; prints the packages the
#                              build needs besides the compiler, one a line:
#                              debian/control's Build-Depends
set -euo pipefail

# Building the programs: the source package's Build-Depends
# (scripts/check-package.sh holds debian/control to this list).
build_packages=(
  cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev
  # the remote control: its HTTP and WebSocket server, the QR code of its URL
  qt6-httpserver-dev qt6-websockets-dev libqrencode-dev
  libusb-1.0-0-dev
)
# The compiler, which Debian's builds have without asking (build-essential).
compiler_packages=(g++)
# Running them: the platform plugins, a font with the Chinese glyphs, Qt's
# own translations (its buttons and file dialog in the window's language).
run_packages=(
  "${build_packages[@]}" "${compiler_packages[@]}"
  qt6-qpa-plugins fonts-wqy-microhei qt6-translations-l10n
)

# Making the Debian package: CPack's shlibdeps and its look at the binaries,
# and debhelper for dpkg-buildpackage.
package_packages=(
  dpkg-dev file debhelper
)

# The test command, group by group; each group installs with the others.
test_packages=(
  # unit and window tests
  libgtest-dev libgmock-dev
  # benchmarks and their reference computation
  libbenchmark-dev python3 python3-numpy
  # fuzz targets (the libFuzzer runtime follows below)
  clang
  # the sources' layout (scripts/check-format.sh)
  clang-format
  # the real-window tests (tests/x11): an X server, a window manager, input
  # and window queries
  xvfb openbox xdotool x11-utils
  # the remote control's page in a real browser (ctest label browser)
  chromium chromium-driver python3-selenium
  # checks of the Debian package (scripts/check-package.sh): its validators,
  # the file types as a desktop resolves them, the window's picture as PNG
  lintian desktop-file-utils appstream
  xdg-utils shared-mime-info libglib2.0-bin x11-apps netpbm
)

case "${1:-}" in
  --build-depends)
    printf '%s\n' "${build_packages[@]}"
    exit 0
    ;;
  "") packages=("${run_packages[@]}") ;;
  --package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  --test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: install-deps.sh [--package | --test | --build-depends]" >&2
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
