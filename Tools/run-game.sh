#!/usr/bin/env bash
# The run of Tools/run-player.sh on a built player.
#   run-game.sh <plimo-player> <build folder> [-bundle <folder>] [-demo] [player options...]
# With a display (DISPLAY or WAYLAND_DISPLAY) the game bundle (or the one -bundle names) plays in a window
# until it is closed. Without one, or with -demo, the run is recorded instead: the game bundle's title
# screen for a few seconds (on a fresh preference folder whose first launch is done), then the
# demonstration bundle playing itself, on a fresh preference folder of its own;
# frames at chosen moments, a contact sheet of them and the sound are written to <build folder>/run and
# their paths printed. -bundle with a recorded run records that bundle for 300 frames instead.
# Frames and sound are captured together, so the player paces each frame to one mixed block: frame n is
# shown at the game time where block n of the sound begins.
set -euo pipefail
player=$1
# Whole, for XDG_DATA_HOME below: a relative one is ignored, and the demonstration would then play on the
# user's own store, whose chest the earlier runs have filled. (No subshell: the player is to be the only
# process this one starts, for those who look for it by its parent.)
build=$2
case "$build" in
  /*) ;;
  *) build=$PWD/$build ;;
esac
shift 2
bundle=""
demo=0
while [ $# -gt 0 ]; do
  case "$1" in
    -bundle)
      [ $# -ge 2 ] || { echo "run-game.sh: -bundle needs a folder" >&2; exit 2; }
      bundle=$2
      shift 2 ;;
    -demo) demo=1; shift ;;
    *) break ;;
  esac
done

if [ "$demo" -eq 0 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  status=0
  "$player" -bundle "${bundle:-$build/GameBundle}" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "plimo-player ended with status $status" >&2
  fi
  exit "$status"
fi

rm -rf "$build/run"
mkdir -p "$build/run"
# The paths printed are whole, whichever folder the command was started from.
out=$(cd "$build/run" && pwd)
# Mesa renders without a display; two threads keep the software rasteriser frugal.
export GALLIUM_DRIVER="${GALLIUM_DRIVER:-llvmpipe}" LP_NUM_THREADS="${LP_NUM_THREADS:-2}"

# Records one bundle: record <bundle> <frames> <name> <frame,frame,...> [player options...]
record() {
  local from=$1 frames=$2 name=$3 list=$4
  shift 4
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$player" -bundle "$from" -frames "$frames" -capture-frames "$list" \
    -capture-file "$out/$name-%d.png" -audio-capture-file "$out/$name.wav" "$@" >"$out/$name.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 20 "$out/$name.log" >&2
    echo "plimo-player ended with status $status on $from (log: $out/$name.log)" >&2
    exit "$status"
  fi
}

shots=()
labels=()
if [ -n "$bundle" ]; then
  record "$bundle" 300 bundle 60,150,300 "$@"
  for f in 60 150 300; do
    shots+=("$out/bundle-$f.png")
    labels+=("frame $f")
  done
  sounds=("$out/bundle.wav")
else
  # The title screen for about three seconds (150 blocks of 1024 samples at 48 kHz), on a fresh folder
  # whose first launch is done: on the user's own one a first run would record the tutorial and use up
  # that first launch.
  rm -rf "$build/TitleHome"
  mkdir -p "$build/TitleHome/plimo3d/Library/Preferences"
  printf 'PlimoPreferences 1\ni 15 FirstLaunchDone 1 1\n' >"$build/TitleHome/plimo3d/Library/Preferences/plimo.playerprefs"
  XDG_DATA_HOME=$build/TitleHome record "$build/GameBundle" 150 title 150 "$@"
  mv "$out/title-150.png" "$out/title.png"
  shots+=("$out/title.png")
  labels+=("title screen")
  # The demonstration's saved chest would empty a little more each run: it runs on a fresh folder. Its
  # rolls (what the chest and the trader hold, so how many taps it makes) come from one seed, so that its
  # moments fall on the same frames each run.
  rm -rf "$build/DemoHome"
  XDG_DATA_HOME=$build/DemoHome record "$build/DemoBundle" 900 demo 133,260,450,560,725 -random-seed 20261220 "$@"
  moments=(133:walk "260:chest" "450:to-the-trader" 560:dialogue 725:trade)
  for moment in "${moments[@]}"; do
    frame=${moment%%:*}
    name=${moment#*:}
    mv "$out/demo-$frame.png" "$out/$name.png"
    shots+=("$out/$name.png")
    labels+=("${name//-/ } (frame $frame)")
  done
  sounds=("$out/title.wav" "$out/demo.wav")
fi

# One sheet of the frames, each under its label.
sheet_args=()
for i in "${!shots[@]}"; do
  sheet_args+=(-label "${labels[$i]}" "${shots[$i]}")
done
# ImageMagick's default font is not installed: the labels are set in DejaVu Sans, which the build uses too.
montage "${sheet_args[@]}" -tile 3x -geometry 568x320+6+6 -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
  -pointsize 18 "$out/sheet.png"

# One sound file: the recorded runs one after another (32-bit float WAVs of one format).
python3 - "$out/sound.wav" "${sounds[@]}" <<'PY'
import struct, sys
def chunks(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(path + ": not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if cid == b"fmt ":
            fmt = data[at + 8:at + 8 + size]
        elif cid == b"data":
            samples = data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(path + ": no format or no samples")
    return fmt, samples
parts = [chunks(p) for p in sys.argv[2:]]
if any(f != parts[0][0] for f, _ in parts):
    sys.exit("the recorded sounds differ in format")
# Each run goes on mixing for a moment after its last frame, with its sounds already stopped as the player
# quits: those exact zeros at a recording's end are no part of what it showed, and are left out (to a
# whole block, so that blocks keep their places).
def trimmed(samples):
    end = len(samples)
    while end >= 4 and samples[end - 4:end] == b"\0\0\0\0":
        end -= 4
    channels = struct.unpack("<H", parts[0][0][2:4])[0]
    end += -end % (4 * channels * 1024)
    return samples[:min(end, len(samples))]
parts = [(f, trimmed(s)) for f, s in parts]
samples = b"".join(s for _, s in parts)
fmt = parts[0][0]
with open(sys.argv[1], "wb") as out:
    out.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(samples)) + b"WAVE")
    out.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
    out.write(b"data" + struct.pack("<I", len(samples)) + samples)
# Where the demonstration's sound begins: the title's recording mixes a few blocks more than its frames
# while it loads, so the demonstration's frame n is heard at this block plus n.
if len(parts) > 1:
    channels = struct.unpack("<H", fmt[2:4])[0]
    print("Demonstration sound from block %d" % (sum(len(s) for _, s in parts[:-1]) // (4 * channels * 1024)))
PY
rm -f "${sounds[@]}"

for i in "${!shots[@]}"; do
  echo "Frame, ${labels[$i]}: ${shots[$i]}"
done
echo "Contact sheet: $out/sheet.png"
echo "Sound: $out/sound.wav"
