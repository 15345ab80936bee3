#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, side by side, each over a corpus seeded
# by its seed program when it has one. Usage: run-fuzzers.sh <build folder> [seconds per target]
set -euo pipefail
build=$1
seconds=${2:-60}

mapfile -t fuzzers < <(find "$build" -type f -perm -u+x -name '*Fuzzer' | sort)
if [ ${#fuzzers[@]} -eq 0 ]; then
    echo "No fuzz targets in $build"
    exit 0
fi

pids=()
for fuzzer in "${fuzzers[@]}"; do
    name=$(basename "$fuzzer")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    if [ -x "${fuzzer}Seeds" ]; then
        "${fuzzer}Seeds" "$corpus"
    fi
    # A slow input is not a fault: the per-input limit only catches hangs, and it must stay above the
    # player-life target's own 30-second limit on a player that does not quit, on a loaded machine too.
    # libFuzzer cuts inputs at 1 MB unless told otherwise: whole bundles are larger.
    largest=$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -n 1)
    length=()
    if [ "${largest:-0}" -gt 1048576 ]; then
        length=(-max_len="$largest")
    fi
    "$fuzzer" -max_total_time="$seconds" -timeout=40 -rss_limit_mb=2048 -print_final_stats=1 "${length[@]}" \
        -artifact_prefix="$build/$name-" "$corpus" > "$build/$name.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!fuzzers[@]}"; do
    name=$(basename "${fuzzers[$i]}")
    if wait "${pids[$i]}"; then
        echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log" || true)"
    else
        echo "$name FAILED:"
        tail -n 60 "$build/$name.log"
        failed=1
    fi
done
exit $failed
