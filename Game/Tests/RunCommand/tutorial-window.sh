#!/usr/bin/env bash
# The first launch played as a person plays it (run under xvfb-run): the shipped game bundle in its window
# on a fresh preference folder, the tutorial from the elder's first talk through both lessons, the second
# talk and the keeper's to the title screen, with nothing but xdotool's clicks at the places where the
# frame shows what the step needs (a caption read by tesseract, the elder found by his colour). Each step
# waits for its frame; a close request then ends the game, whose store holds the finished tutorial.
#   tutorial-window.sh <plimo-player> <build folder> <plimo-test-wm-close> <scratch folder>
set -uo pipefail
player=$1 build=$2 wm_close=$3 scratch=$4
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${DISPLAY:-}" ] || { echo "tutorial-window.sh: no display" >&2; exit 1; }
rm -rf "$scratch"
mkdir -p "$scratch/home"
log=$scratch/player.log
XDG_DATA_HOME=$scratch/home "$player" -bundle "$build/GameBundle" > "$log" 2>&1 &
pid=$!
fail() {
  echo "tutorial-window.sh: $*" >&2
  tail -n 20 "$log" >&2
  kill "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  exit 1
}
window=$(timeout 120 xdotool search --sync --pid "$pid" | head -n 1)
[ -n "$window" ] || fail "no window"

shot=$scratch/frame.png
take() {
  xwd -silent -id "$window" -out "$scratch/frame.xwd" && convert "$scratch/frame.xwd" "$shot"
}
# Looks for it in each new frame until it shows (some hundred frames at most, however slow they come);
# sets x and y to where it is drawn.
await() {
  local what=$1 name=$2 at
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2> /dev/null || fail "the game ended while waiting for $what \"$name\""
    take
    if at=$(python3 "$here/frame-find.py" "$what" "$shot" "$name"); then
      read -r x y <<< "$at"
      return 0
    fi
    sleep 0.3
  done
  cp "$shot" "$scratch/missing-$name.png"
  fail "$what \"$name\" never showed (last frame: $scratch/missing-$name.png)"
}
tap() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}
# Waits for the text, keeps that frame under the given name and taps the text.
step() {
  await text "$1"
  cp "$shot" "$scratch/$2.png"
  tap "$x" "$y"
  echo "tapped \"$1\" at $x $y"
}

step "Teach" first-talk
step "will" first-talk-end
step "OK" walk-lesson
await text "plan"
await figure purple
tap "$x" "$y"
await text "again"
cp "$shot" "$scratch/walk-planned.png"
await figure purple
tap "$x" "$y"
step "OK" attack-lesson
step "BODY" action-panel
# The strike made, the hint asks for the end of the turn.
await text "end-turn"
step "END" end-turn
step "Farewell" second-talk
step "leaving" keeper-talk
# The title, which tesseract reads as two words.
await text "MARROW"
cp "$shot" "$scratch/title.png"
echo "the title screen shows after the tutorial"

"$wm_close" "$window"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the game ended with status $status after the close request"
if grep -E "Exception|CheckConsistency" "$log" > /dev/null; then
  grep -E -m 5 "Exception|CheckConsistency" "$log" >&2
  fail "the log shows an exception or a consistency warning"
fi
# The store keeps the tutorial as finished (4) for the first save slot, so the next launch opens the title.
prefs=$(find "$scratch/home" -name "*.playerprefs" | head -n 1)
[ -n "$prefs" ] || fail "no preference store was written"
# An integer's line: "i", the key's length, the key, the value's length and the value.
grep -a -E "^i [0-9]+ Save[0-9]+\.Tutorial [0-9]+ 4( [0-9a-f]{8})?$" "$prefs" > /dev/null ||
  fail "the store does not hold the finished tutorial: $(grep -a Tutorial "$prefs")"
echo "tutorial-window.sh: the tutorial played to its end and the title; closed with status 0"
