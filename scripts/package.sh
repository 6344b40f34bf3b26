#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package in build/package and prints the path of the .deb
# as its last line. The programs are built with the distribution's hardening
# flags (dpkg-buildflags) on top of the optimised build the tests run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
build=build/package

# Every hardening feature, bindnow included (lintian's hardening checks).
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake reads CXXFLAGS and LDFLAGS from the environment, not CPPFLAGS.
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
# The options debian/rules builds with as well (packaging/package-options.cmake).
cmake -S . -B "$build" -G Ninja -C packaging/package-options.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_STRIP="$(pwd)/packaging/strip" >/dev/null
# Only what the package holds; the tests are built and run by scripts/test.sh.
cmake --build "$build" --target t6-installed >&2
rm -rf "$build/deb"
cpack --config "$build/CPackConfig.cmake" -B "$build/deb" >&2
ls "$(pwd)/$build"/deb/*.deb
