#!/usr/bin/env bash
# What CI runs. One clang build with AddressSanitizer and UndefinedBehaviorSanitizer, every memory label
# served from the system heap so the sanitizers see each block, gives both the tests and the libFuzzer
# targets; each fuzz target runs for a bounded time. A ThreadSanitizer build of the test programs with
# cases labelled "threads" runs those cases. The player the README builds (Release, g++) is built with
# the benchmarks and runs on both sample bundles. Every test runs last, in parallel through CTest.
# Each stage's time is printed as it ends and again in a summary.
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
    local cpu
    children_cpu cpu
    echo "   total: $((SECONDS - run_start)) s, CPU $cpu s"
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

build=build/ci
build_sanitized() {
    CC=clang CXX=clang++ configure "$build" -DPLIMO_SANITIZE=address,undefined -DPLIMO_BUILD_FUZZERS=ON \
        -DPLIMO_BUILD_BENCHMARKS=OFF
    cmake --build "$build" -j "$jobs" --target all fuzzers
}
stage "sanitized build (clang, tests and fuzz targets)" build_sanitized

# All fuzz targets run side by side for PLIMO_FUZZ_SECONDS.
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
    ctest --test-dir "$tsan" -L threads -j "$jobs" --output-on-failure --timeout 300

# The benchmarks CI runs briefly: each prints its ratios to a baseline measured in the same run, which
# go to the log. The Release build builds only these and the player; the other benchmark programs are
# for measuring by hand.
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
    FogOfWarBenchmark
)

# The README's player: Release with g++, with the benchmarks above.
release=build/ci-release
build_release() {
    CC=gcc CXX=g++ cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLIMO_BUILD_TESTS=OFF \
        -DCMAKE_UNITY_BUILD=ON
    local targets=(plimo-player) program
    for program in "${brief_benchmarks[@]}"; do
        targets+=("$program")
    done
    cmake --build "$release" -j "$jobs" --target "${targets[@]}"
}
stage "Release build (g++, player and benchmarks)" build_release

run_benchmarks() {
    local program
    for program in "${brief_benchmarks[@]}"; do
        echo "-- $program"
        GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 "$release/Benchmarks/$program" --benchmark_min_time=0.01
    done
}
stage "benchmarks (brief)" run_benchmarks

# The test programs that run managed code.
managed_test_programs=(Platform/Brenic/PlimoBrenicTests Runtime/Mono/PlimoMonoTests
    Managed/PlimoEngine/PlimoEngineManagedTests Classes/PlimoManagedBridgeTests
    Classes/PlimoScriptComponentTests Classes/PlimoBindingTests Runtime/ScriptSerialization/PlimoScriptSerializationTests
    Runtime/ScriptSerialization/Json/PlimoScriptSerializationJsonTests Game/Tests/MarrowtideGameTests)

# The GL context and loader cases again, built by g++ without sanitizers as the player is: no program
# links the GL library (a linker drops what nothing calls by name), so the loader opens it itself. They
# join the Release build, whose libraries are reused as they are; only their own programs are built.
build_and_run_gl() {
    cmake -S . -B "$release" -DPLIMO_BUILD_TESTS=ON
    cmake --build "$release" -j "$jobs" --target PlimoGLContextTests
    GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 "$release"/Runtime/GfxDevice/PlimoGLContextTests
    # The managed test programs once optimised: stack traces and collector roots must not depend on
    # what the optimiser keeps.
    local program targets=()
    for program in "${managed_test_programs[@]}"; do
        targets+=(--target "${program##*/}")
    done
    cmake --build "$release" -j "$jobs" "${targets[@]}"
    for program in "${managed_test_programs[@]}"; do
        "$release/$program"
    done
    # The Release player with graphics saves the same frame on two runs.
    GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 cmake -DPLAYER="$release"/Classes/plimo-player \
        -DBUNDLE="$release"/SampleBundle -DOUTPUT="$release"/PlayerFrame -P Tools/CheckPlayerFrame.cmake
}
stage "GL context and managed tests and a saved player frame without sanitizers (g++)" build_and_run_gl

# The player, Release and sanitized, runs headless on both sample bundles, loose and packed, and must
# quit cleanly.
run_players() {
    local player bundle
    for player in "$release" "$build"; do
        for bundle in SampleBundle SampleBundlePacked; do
            "$player"/Classes/plimo-player -batchmode -frames 200 -bundle "$player/$bundle"
        done
    done
}
stage "player on both sample bundles" run_players

# The managed test programs again in GC-stress mode (a collection every few managed allocations and every
# frame), without AddressSanitizer's fake stacks, which would hide stack references from the collector.
# They run side by side, each into its own log, printed whole only when the program fails.
run_gc_stress() {
    local logs
    logs=$(mktemp -d)
    printf '%s\n' "${managed_test_programs[@]}" | PLIMO_GC_STRESS=3 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0 \
        xargs -P "$jobs" -I{} bash -c 'log="$2/$(basename "$0").log"
            if "$1/$0" > "$log" 2>&1; then echo "$0: $(tail -n 1 "$log")"
            else echo "$0 FAILED:"; cat "$log"; exit 255; fi' {} "$build" "$logs"
    rm -rf "$logs"
}
stage "managed tests in GC-stress mode" run_gc_stress

# Every test last, so its summary closes the output.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "tests" ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
