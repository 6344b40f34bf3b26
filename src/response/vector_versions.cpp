// SPDX-License-Identifier: GPL-3.0-or-later
#include "response/vector_versions.h"

namespace t6 {

const char* GridLoopVersion() {
#if defined(T6_GRID_LOOP_ONLY)
    return T6_GRID_LOOP_ONLY " (forced)";
#elif defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    // The order in which the load-time choice of target_clones tries them.
    if (__builtin_cpu_supports("x86-64-v4")) return "x86-64-v4";
    if (__builtin_cpu_supports("x86-64-v3")) return "x86-64-v3";
    return "baseline";
#else
    return "baseline";
#endif
}

}  // namespace t6
