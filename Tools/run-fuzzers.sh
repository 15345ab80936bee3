#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, each over a corpus seeded by its seed program
# when it has one: all side by side (CI), or at most <jobs> at once (a person's long run, one process per
# target). Usage: run-fuzzers.sh <build folder> [seconds per target] [jobs]
set -euo pipefail
build=$1
seconds=${2:-60}
jobs=${3:-0}

mapfile -t fuzzers < <(find "$build" -type f -perm -u+x -name '*Fuzzer' | sort)
if [ ${#fuzzers[@]} -eq 0 ]; then
    echo "No fuzz targets in $build"
    exit 0
fi

run_one() {
    local fuzzer=$1 name corpus largest
    name=$(basename "$fuzzer")
    corpus="$build/corpus/$name"
    # libFuzzer cuts inputs at 1 MB unless told otherwise: whole bundles are larger.
    largest=$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -n 1)
    local length=()
    if [ "${largest:-0}" -gt 1048576 ]; then
        length=(-max_len="$largest")
    fi
    # A slow input is not a fault: the per-input limit only catches hangs, and it must stay above the
    # player-life target's own 30-second limit on a player that does not quit, on a loaded machine too.
    local status=0
    "$fuzzer" -max_total_time="$seconds" -timeout=40 -rss_limit_mb=2048 -print_final_stats=1 "${length[@]}" \
        -artifact_prefix="$build/$name-" "$corpus" > "$build/$name.log" 2>&1 || status=$?
    echo "$status" > "$build/$name.status"
}

for fuzzer in "${fuzzers[@]}"; do
    name=$(basename "$fuzzer")
    mkdir -p "$build/corpus/$name"
    rm -f "$build/$name.status"
    if [ -x "${fuzzer}Seeds" ]; then
        "${fuzzer}Seeds" "$build/corpus/$name"
    fi
    while [ "$jobs" -gt 0 ] && [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    run_one "$fuzzer" &
done
wait

failed=0
for fuzzer in "${fuzzers[@]}"; do
    name=$(basename "$fuzzer")
    if [ "$(cat "$build/$name.status" 2>/dev/null || echo 1)" = 0 ]; then
        echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log" || true)"
    else
        echo "$name FAILED:"
        tail -n 60 "$build/$name.log"
        failed=1
    fi
done
exit $failed
