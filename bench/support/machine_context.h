// SPDX-License-Identifier: GPL-3.0-or-later
// What each benchmark's header names besides Google Benchmark's own: the
// processor, the vector extensions it has, the cores this run may use, the
// version of the engine's grid loops, and the environment that narrows the
// vector paths of Qt (QT_NO_CPU_FEATURE) and of the C library (GLIBC_TUNABLES).
#pragma once

#include <sched.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "response/vector_versions.h"

namespace t6 {

inline std::string CpuInfoField(const std::string& name) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size(), name) != 0) continue;
        const auto colon = line.find(':');
        if (colon != std::string::npos) return line.substr(colon + 2);
    }
    return "unknown";
}

inline std::string VectorExtensions() {
    std::istringstream flags(" " + CpuInfoField("flags") + " ");
    const std::string all = flags.str();
    std::string found;
    for (const char* name : {"sse4_2", "avx", "avx2", "fma", "avx512f", "avx512dq", "avx512bw", "avx512vl"})
        if (all.find(std::string(" ") + name + " ") != std::string::npos)
            found += found.empty() ? name : std::string(" ") + name;
    return found.empty() ? "none named" : found;
}

inline std::string UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return "unknown";
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) list += (list.empty() ? "" : ",") + std::to_string(cpu);
    return std::to_string(CPU_COUNT(&set)) + " of " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " online (" +
           list + ")";
}

// A variable of the environment the program was started with. Qt reads
// QT_NO_CPU_FEATURE with strtok, which writes a NUL over each space of the
// environment's own copy: a piece without "=" goes on the one before it.
inline std::string StartingEnvironment(const std::string& name) {
    std::ifstream in("/proc/self/environ", std::ios::binary);
    std::string entry, value;
    bool found = false;
    while (std::getline(in, entry, '\0')) {
        if (entry.find('=') == std::string::npos) {
            if (found) value += " " + entry;
            continue;
        }
        if (found) break;
        found = entry.compare(0, name.size() + 1, name + "=") == 0;
        if (found) value = entry.substr(name.size() + 1);
    }
    return value;
}

inline void AddMachineContext() {
    benchmark::AddCustomContext("cpu", CpuInfoField("model name"));
    benchmark::AddCustomContext("vector extensions", VectorExtensions());
    benchmark::AddCustomContext("cores usable", UsableCores());
    benchmark::AddCustomContext("grid loops", GridLoopVersion());
    for (const char* variable : {"QT_NO_CPU_FEATURE", "GLIBC_TUNABLES"})
        if (const std::string value = StartingEnvironment(variable); !value.empty())
            benchmark::AddCustomContext(variable, value);
}

}  // namespace t6
