#!/usr/bin/env bash
# Sets up the machine, builds the player in Release and runs the game bundle, which the build generates,
# for 300 frames on the OpenGL ES device (Mesa's surfaceless EGL needs no display): it prints the player's
# log and saves frame 120 as a PNG. -bundle <folder> runs another bundle; extra arguments go to the player.
set -euo pipefail
cd "$(dirname "$0")/.."

bash Tools/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLIMO_BUILD_TESTS=OFF -DPLIMO_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target plimo-player

exec bash Tools/run-game.sh "$build"/Classes/plimo-player "$build"/GameBundle "$build"/frame.png "$@"
