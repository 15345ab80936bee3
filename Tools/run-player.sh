#!/usr/bin/env bash
# Plays the game. Sets up the machine and builds the player in Release, then, with a display (DISPLAY or
# WAYLAND_DISPLAY), plays the game bundle in a window until it is closed; without one, records the title
# screen and the self-playing demonstration: frames at chosen moments, a contact sheet and the sound, whose
# paths it prints (Tools/run-game.sh says how).
#   run-player.sh [-bundle <folder>] [-demo] [player options...]
# -bundle plays (or records) another bundle; -demo records the demonstration even with a display.
# PLIMO_JOBS caps the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash Tools/setup.sh

build=build/release
# Configured as CI's Release build is (g++, jumbo), so the compiler cache it fills serves this one too.
CC=gcc CXX=g++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON \
  -DPLIMO_BUILD_TESTS=OFF -DPLIMO_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "${PLIMO_JOBS:-$(nproc)}" --target plimo-player

exec bash Tools/run-game.sh "$build"/Classes/plimo-player "$build" "$@"
