# SPDX-License-Identifier: GPL-3.0-or-later
# The cache values of the Debian package's build, read by both ways of making
# it (cmake -C): scripts/package.sh (CPack) and debian/rules (debhelper).
# The package's window follows the system's language at its first start and
# keeps the language button.
set(T6_START_LANGUAGE FollowSystem CACHE STRING "Start language: EnglishOnly, ChineseOnly or FollowSystem")
set(T6_BENCH OFF CACHE BOOL "Build the benchmarks")
# The package's build runs only the fuzz corpora's replays; scripts/test.sh
# builds and runs the tests, which need GoogleTest.
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON CACHE BOOL "")
