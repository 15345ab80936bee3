#!/usr/bin/env bash
# The README's run command as a newcomer runs it: in a fresh clone of the committed tree, without a
# display. It must print the recording's paths, which check-recording.py then looks at.
#   run-in-clone.sh <source root> <scratch folder>
set -euo pipefail
source=$1
clone=$2/RunPlayerClone
rm -rf "$clone"
git clone -q --no-hardlinks "$source" "$clone"
git -C "$clone" checkout -q --detach "$(git -C "$source" rev-parse HEAD)"
log=$2/RunPlayerClone.log
env -u DISPLAY -u WAYLAND_DISPLAY bash "$clone/Tools/run-player.sh" > "$log" 2>&1 || {
  tail -n 40 "$log" >&2
  echo "run-in-clone: Tools/run-player.sh failed" >&2
  exit 1
}
python3 "$source/Game/Tests/RunCommand/check-recording.py" "$log"
