// SPDX-License-Identifier: GPL-3.0-or-later
// The grid loops that run on every setter, drag step and redraw are built
// for three instruction sets, and the best the processor has is chosen at
// load time: wider vectors more than halve their time. Files using this
// build without contraction into fused multiply-adds (see CMakeLists.txt),
// so every version computes the same bits.
//
// Under ThreadSanitizer the loops are built once, for the default set: the
// choice at load time is an ifunc resolver that runs while the program is
// relocated, before the sanitizer's runtime is set up, and crashes there.
// T6_GRID_LOOP_ONLY (a target such as "arch=x86-64-v3") builds one version
// only, so that the benchmarks can measure it on a processor that would
// choose another (bench/response builds such a variant).
#pragma once

#if defined(T6_GRID_LOOP_ONLY)
#define T6_GRID_LOOP_VERSIONS __attribute__((target(T6_GRID_LOOP_ONLY)))
#elif defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define T6_GRID_LOOP_VERSIONS __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define T6_GRID_LOOP_VERSIONS
#endif

namespace t6 {

// The version the grid loops run ("x86-64-v4", "x86-64-v3", "baseline", or
// the forced target), as the benchmarks print it.
const char* GridLoopVersion();

}  // namespace t6
