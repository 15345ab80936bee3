#!/usr/bin/env bash
# The run of Tools/run-player.sh on a built player: 300 frames of the bundle (or of the one -bundle names)
# on the OpenGL ES device, frame 120 saved as the PNG, the player's log printed.
#   run-game.sh <plimo-player> <bundle> <frame.png> [-bundle <folder>] [player options...]
set -euo pipefail
player=$1
bundle=$2
png=$3
shift 3
if [ "${1:-}" = "-bundle" ] && [ $# -ge 2 ]; then
  bundle=$2
  shift 2
fi

mkdir -p "$(dirname "$png")"
rm -f "$png"
# Mesa renders without a display; two threads keep the software rasteriser frugal.
export GALLIUM_DRIVER="${GALLIUM_DRIVER:-llvmpipe}" LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
status=0
"$player" -bundle "$bundle" -frames 300 -capture-frame 120 -capture-file "$png" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "plimo-player ended with status $status on $bundle" >&2
  exit "$status"
fi
if [ ! -f "$png" ]; then
  echo "plimo-player wrote no frame to $png" >&2
  exit 1
fi
echo "plimo-player ran 300 frames of $bundle; frame 120: $png"
