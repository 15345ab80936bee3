#!/usr/bin/env bash
# Sets up the machine, builds the player in Release and runs it headless on the sample bundle, which the
# build generates: plimo-player -batchmode -frames 300. Extra arguments go to the player.
set -euo pipefail
cd "$(dirname "$0")/.."

bash Tools/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLIMO_BUILD_TESTS=OFF -DPLIMO_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target plimo-player
"$build"/Classes/plimo-player -batchmode -frames 300 "$@"
echo "plimo-player ran 300 headless frames on $build/SampleBundle and exited normally"
