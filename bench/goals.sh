#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark that has a speed goal three ways and prints each run's
# header (processor, vector extensions, cores, the engine's version), the
# medians and the goal lines: natively; as a processor with AVX2 and no AVX-512 runs it (the
# engine's x86-64-v3 build, Qt, numpy and the C library off their AVX-512
# paths); and that again on two cores (taskset -c 0,1).
#   bench/goals.sh [BUILD]      (BUILD defaults to build/dev)
# Exits 1 when a goal was missed in any run.
build=${1:-build/dev}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
avx2_qt="avx512f avx512dq avx512ifma avx512cd avx512bw avx512vl avx512vbmi avx512vbmi2 avx512vnni avx512bitalg avx512vpopcntdq avx512fp16"
avx2_libc="glibc.cpu.hwcaps=-AVX512F,-AVX512DQ,-AVX512BW,-AVX512VL,-AVX512CD,-AVX512ER,-AVX512PF"
status=0
header='^(cpu|vector extensions|cores usable|grid loops|QT_NO_CPU_FEATURE|GLIBC_TUNABLES|curves digest|numpy vector paths|device pixel ratio)'
run() {  # NAME COMMAND...
    name=$1
    shift
    echo "== $name"
    "$@" > /tmp/t6_goals.$$ 2>&1 || status=1
    grep -E "$header|_median|^goal|^numpy full|ratio to numpy" /tmp/t6_goals.$$ | sed 's/_median//' 
}
reps="--benchmark_repetitions=5 --benchmark_report_aggregates_only=true"
for way in native avx2 avx2-two-cores; do
    case $way in
    native) pin=""; engine=response_bench; numpy="" ;;
    avx2) pin=""; engine=response_bench_v3; numpy=--avx2 ;;
    avx2-two-cores) pin="taskset -c 0,1"; engine=response_bench_v3; numpy=--avx2 ;;
    esac
    if [ "$way" = native ]; then
        unset QT_NO_CPU_FEATURE GLIBC_TUNABLES
    else
        export QT_NO_CPU_FEATURE="$avx2_qt" GLIBC_TUNABLES="$avx2_libc"
    fi
    run "$way: engine" $pin /usr/bin/python3 bench/response/compare_numpy.py $numpy "$build/bench/response/$engine"
    run "$way: EQ graph" $pin "$build/bench/eqgraph/eqgraph_bench" $reps
    run "$way: window" $pin "$build/bench/window/window_bench" $reps
done
rm -f /tmp/t6_goals.$$
exit $status
