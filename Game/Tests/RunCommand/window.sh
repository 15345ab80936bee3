#!/usr/bin/env bash
# The run command where there is a display (run under xvfb-run), on a fresh preference folder as a new
# player's: the game opens its window on what a first launch shows, the tutorial's room with the elder's
# first talk or the HUD's buttons, which the OCR reads in a shot of the window, and a window manager's close request
# (WM_DELETE_WINDOW) ends it with status 0. The window bears the bundle's display name, and the log holds no
# message of the engine's log but the sound device's: every log type of the game's has a stack trace, so each
# warning, error or consistency repair, whatever its words, would end in its "(Filename: ... Line: ...)"
# trailer.
#   window.sh <run-game.sh> <plimo-player> <build folder> <plimo-test-wm-close> <scratch folder>
set -uo pipefail
run_game=$1 player=$2 build=$3 wm_close=$4 scratch=$5
mkdir -p "$scratch"
shot=$scratch/first-launch-window
[ -n "${DISPLAY:-}" ] || { echo "window.sh: no display" >&2; exit 1; }
rm -rf "$scratch/home"
mkdir -p "$scratch/home"
XDG_DATA_HOME=$scratch/home bash "$run_game" "$player" "$build" > "$scratch/window.log" 2>&1 &
script=$!
player_pid=""
for _ in $(seq 1 600); do
  player_pid=$(pgrep -P "$script" | head -n 1 || true)
  [ -n "$player_pid" ] && break
  sleep 0.1
done
[ -n "$player_pid" ] || { cat "$scratch/window.log" >&2; echo "window.sh: the player did not start" >&2; exit 1; }
window=$(timeout 120 xdotool search --sync --pid "$player_pid" | head -n 1)
[ -n "$window" ] || { kill "$script"; echo "window.sh: no window" >&2; exit 1; }
name=$(xdotool getwindowname "$window")
# The tutorial's room, shot until its talk or its HUD reads (a loaded machine takes longer to load it).
text=""
for _ in $(seq 1 40); do
  sleep 2
  xwd -silent -id "$window" -out "$shot.xwd" && convert "$shot.xwd" "$shot.png"
  text=$(tesseract "$shot.png" - 2>/dev/null | tr '\n' ' ')
  grep -qE "INVENTORY|Teach me|Welcome" <<<"$text" && break
done
"$wm_close" "$window"
wait "$script"
status=$?
if [ "$status" -ne 0 ]; then
  tail -n 30 "$scratch/window.log" >&2
  echo "window.sh: the run ended with status $status after the close request" >&2
  exit 1
fi
if [ "$name" != "Marrowtide" ]; then
  echo "window.sh: the window is named \"$name\", not the bundle's display name" >&2
  exit 1
fi
# The one message a window's start logs is the desktop's line on the sound device it opened.
reported=$(awk '/\(Filename:/ { if (last !~ /^Sound device: /) print last; next } NF { last = $0 }' "$scratch/window.log")
if [ -n "$reported" ]; then
  echo "$reported" | head -n 20 >&2
  echo "window.sh: the log holds messages of the engine's log ($scratch/window.log)" >&2
  exit 1
fi
if ! grep -qE "INVENTORY|Teach me|Welcome" <<<"$text"; then
  echo "window.sh: no tutorial HUD read in the window's shot $shot.png (read: \"$text\")" >&2
  exit 1
fi
echo "window.sh: the first launch's tutorial read \"$text\"; closed with status 0"
