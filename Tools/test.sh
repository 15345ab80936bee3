#!/usr/bin/env bash
# What CI runs, stage by stage, and the kind of fault each stage is there to find:
# - the sanitized build (clang, AddressSanitizer and UndefinedBehaviorSanitizer, every memory label served
#   from the system heap so the sanitizers see each block) gives the tests and the libFuzzer targets:
#   memory errors, undefined behaviour and leaks in native code;
# - the sources changed since the last full check (.ci/standalone-base), each compiled on its own, syntax
#   only: a missing include that the jumbo units hide;
# - the fuzz targets, each for a bounded time: crashes and hangs on damaged input;
# - a ThreadSanitizer build of the test programs with cases labelled "threads", which runs those cases:
#   data races and lock-order faults;
# - the Release build (g++), as the README's by-hand build makes it, which runs the brief benchmarks (their
#   ratios go to the log) and every test: what the optimiser or another compiler exposes, and the drawn
#   and long played cases labelled "release", whose faults are pixels, sound and flow;
# - the managed test programs again in GC-stress mode, on the Release build: collector roots that the
#   sanitizers cannot see;
# - every test of the sanitized build last, but for the cases labelled "release" (their scenes' native
#   paths are run there by the headless played cases) and those that use a build of their own.
# Test programs run whole, each in one process, in an order shuffled by a fixed seed the log prints
# (Tools/run-tests.py); PLIMO_TEST_SEED tries another. Each stage's time is printed as it ends and again in
# a summary, with a warning when the run nears CI's 90-minute limit; the test stages also print each
# program's CPU seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

# PLIMO_JOBS caps the build and test parallelism (default: every core).
jobs=${PLIMO_JOBS:-$(nproc)}
stage_times=()
run_start=$SECONDS

print_stage_times() {
    echo "== stage times ($jobs jobs):"
    local line
    for line in "${stage_times[@]}"; do
        echo "   $line"
    done
    local cpu total=$((SECONDS - run_start))
    children_cpu cpu
    echo "   total: $total s, CPU $cpu s"
    # CI stops a run at 90 minutes. Warn at 80% of it, on this machine and, from the CPU time, on the
    # smallest machine CI may have.
    local limit=5400 warn=$((5400 * 8 / 10))
    if [ "$total" -gt "$warn" ]; then
        echo "warning: this run took $total s on $jobs cores, over 80% of CI's $limit s limit"
    elif [ "$jobs" -gt 2 ] && [ $((cpu / 2)) -gt "$warn" ]; then
        echo "warning: this run used $cpu CPU seconds: on 2 cores it would pass 80% of CI's $limit s limit"
    fi
    rm -f "$times_file"
}
trap print_stage_times EXIT

# children_cpu <variable>: CPU seconds (user + system) used so far by the finished child processes.
# `times` runs in this shell (a subshell would report its own, empty, counts).
times_file=$(mktemp)
children_cpu() {
    times > "$times_file"
    printf -v "$1" '%s' "$(awk 'NR == 2 { split($1, u, "m"); split($2, s, "m")
        printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$times_file")"
}

# stage <name> <command...>: runs one stage and records how long it took, in wall time and in CPU time
# (user + system, which shows the cost on a shared or smaller machine).
stage() {
    local name=$1
    shift
    echo "== $name"
    local start=$SECONDS cpu_start cpu_end
    children_cpu cpu_start
    "$@"
    children_cpu cpu_end
    local took="$((SECONDS - start)) s, CPU $((cpu_end - cpu_start)) s"
    stage_times+=("$name: $took")
    echo "== $name took $took"
}

# The sanitized builds compile at -O1: fast to build, still quick to run.
configure() {
    local folder=$1
    shift
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
        -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DPLIMO_SYSTEM_HEAP=ON -DCMAKE_UNITY_BUILD=ON "$@"
}

stage setup bash Tools/setup.sh

# One fixed seed orders every test program's cases, so that a run never fails by the order it drew;
# PLIMO_TEST_SEED tries another order.
seed=${PLIMO_TEST_SEED:-20261228}
echo "== test order seed: $seed"

build=build/ci
build_sanitized() {
    CC=clang CXX=clang++ configure "$build" -DPLIMO_SANITIZE=address,undefined -DPLIMO_BUILD_FUZZERS=ON \
        -DPLIMO_BUILD_BENCHMARKS=OFF
    cmake --build "$build" -j "$jobs" --target all fuzzers
}
stage "sanitized build (clang, tests and fuzz targets)" build_sanitized

# The by-hand build compiles each source on its own; the jumbo builds here do not, so the sources changed
# since the last full check (.ci/standalone-base) are compiled alone, syntax only.
stage "sources changed since the last full check, each on its own" \
    python3 Tools/check-standalone.py "$build" --jobs "$jobs"

# All fuzz targets run side by side for PLIMO_FUZZ_SECONDS of wall time, whatever the cores.
fuzz_seconds=${PLIMO_FUZZ_SECONDS:-30}
stage "fuzz targets ($fuzz_seconds s, side by side)" env ASAN_OPTIONS=allocator_may_return_null=1 \
    bash Tools/run-fuzzers.sh "$build" "$fuzz_seconds"

# Only the test sources holding cases labelled "threads" are built here (PLIMO_THREADED_TESTS_ONLY, on by
# default with ThreadSanitizer).
tsan=build/tsan
build_tsan() {
    configure "$tsan" -DPLIMO_SANITIZE=thread -DPLIMO_BUILD_BENCHMARKS=OFF
    cmake --build "$tsan" -j "$jobs" --target threaded-tests
}
stage "ThreadSanitizer build (test programs with threaded cases)" build_tsan
stage "ThreadSanitizer tests" env TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1 \
    python3 Tools/run-tests.py "$tsan" --label threads --jobs "$jobs" --seed "$seed"

# The benchmarks CI runs briefly: each prints its ratios to a baseline measured in the same run, which
# go to the log. The others are for measuring by hand.
brief_benchmarks=(
    GfxDeviceBenchmark GfxDrawingBenchmark GfxProgramBenchmark GfxThreadedBenchmark MetalDeviceBenchmark
    RenderLoopBenchmark
    BrenicBenchmark ManagedCallBenchmark GLESDeviceBenchmark DisplaySurfaceBenchmark BindingBenchmark
    PluginRegistryBenchmark
    ScriptingBenchmark BehaviourBenchmark ShaderPropertyBenchmark ShaderLabBenchmark ShaderLoadBenchmark
    MaterialBenchmark ImageBlitBenchmark TextureBenchmark CloneBenchmark GUIBenchmark TextMeasureBenchmark
    ImageDecodeBenchmark ProceduralCacheBenchmark ScriptSerializationBenchmark ScriptMessageBenchmark
    ManagedInterfaceBenchmark RenderingInterfaceBenchmark SceneInterfaceBenchmark PlatformBenchmark
    NavigationBenchmark PhysicsNavigationInterfaceBenchmark MeshLoadBenchmark MeshUtilitiesBenchmark
    PhysicsBenchmark SpriteTilingBenchmark ParticleBenchmark AudioBenchmark WebRequestBenchmark
    FogOfWarBenchmark GameFrameBenchmark
)

# The README's by-hand build, Release with g++, jumbo: the player, every test program and every benchmark.
release=build/ci-release
build_release() {
    CC=gcc CXX=g++ cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON \
        -DPLIMO_BUILD_TESTS=ON
    cmake --build "$release" -j "$jobs"
}
stage "Release build (g++: player, tests and benchmarks)" build_release

run_benchmarks() {
    local program
    for program in "${brief_benchmarks[@]}"; do
        echo "-- $program"
        GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 "$release/Benchmarks/$program" --benchmark_min_time=0.01
    done
}
stage "benchmarks (brief)" run_benchmarks

# Every test once optimised: stack traces, collector roots, GL loading and the saved player frames must
# not depend on what the optimiser keeps, nor on a compiler's argument order.
stage "Release tests" python3 Tools/run-tests.py "$release" --jobs "$jobs" --seed "$seed"

# The test programs that run managed code.
managed_test_programs=(Platform/Brenic/PlimoBrenicTests Runtime/Mono/PlimoMonoTests
    Managed/PlimoEngine/PlimoEngineManagedTests Classes/PlimoManagedBridgeTests
    Classes/PlimoScriptComponentTests Classes/PlimoBindingTests Runtime/ScriptSerialization/PlimoScriptSerializationTests
    Runtime/ScriptSerialization/Json/PlimoScriptSerializationJsonTests Game/Tests/MarrowtideGameTests)

# The managed test programs again in GC-stress mode (a collection every few managed allocations and every
# frame), in the Release build: the stress is for the collector's roots, which the sanitizers do not see,
# and a reference the collector missed fails there as it does in the sanitized build, in half the time.
# A collection at every third allocation makes them many times slower, so each run takes one of
# PLIMO_GC_STRESS_SHARES (3) shares of every program's cases, chosen by the commit: one run always takes
# the same share, and consecutive commits take the others in turn. They run side by side, each into its
# own log, printed whole only when the program fails.
gc_shares=${PLIMO_GC_STRESS_SHARES:-3}
gc_share=$(( $(git log --oneline 2>/dev/null | wc -l) % gc_shares ))
run_gc_stress() {
    local logs
    logs=$(mktemp -d)
    echo "share $gc_share of $gc_shares"
    printf '%s\n' "${managed_test_programs[@]}" | PLIMO_GC_STRESS=3 \
        GTEST_TOTAL_SHARDS="$gc_shares" GTEST_SHARD_INDEX="$gc_share" \
        xargs -P "$jobs" -I{} bash -c 'log="$2/$(basename "$0").log"
            if "$1/$0" --gtest_shuffle --gtest_random_seed="$3" > "$log" 2>&1; then
                echo "$0: $(tail -n 1 "$log")"
            else echo "$0 FAILED:"; cat "$log"; exit 255; fi' {} "$release" "$logs" "$seed"
    rm -rf "$logs"
}
stage "managed tests in GC-stress mode" run_gc_stress

# Every test last, so its summary closes the output; those that use nothing of the build they are in
# (the clean clone's, which makes a Release build of its own) ran with the Release tests, and so did the
# drawn and long played cases labelled "release".
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "tests" python3 Tools/run-tests.py "$build" --jobs "$jobs" --seed "$seed" --exclude-label own-build \
    --exclude-label release
