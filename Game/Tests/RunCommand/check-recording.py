#!/usr/bin/env python3
"""Checks what the run command recorded, from the lines it printed (read from the file named):
every path it names exists, no frame is black, no two frames are alike, the title's frame shows the title
screen, the recordings' logs beside the frames hold no message of the engine's log, and the sound is not
silent;
where the demonstration was recorded, the sound is heard within three blocks of the frames that show
the walk (its footsteps) and the trade (its clicks), and no second of the demonstration's sound is silent
(its music plays under it)."""
import array
import glob
import os
import re
import struct
import subprocess
import sys


def fail(message):
    print("check-recording: " + message, file=sys.stderr)
    sys.exit(1)


def printed_paths(log):
    frames, sheet, sound = [], None, None
    for line in open(log, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("Frame, "):
            frames.append(line.split(": ", 1)[1])
            moment = re.match(r"Frame, (walk|trade) \(frame (\d+)\): ", line)
            if moment:
                heard_moments[moment.group(1)] = int(moment.group(2))
        elif line.startswith("Contact sheet: "):
            sheet = line.split(": ", 1)[1]
        elif line.startswith("Sound: "):
            sound = line.split(": ", 1)[1]
        elif line.startswith("Demonstration sound from block "):
            demo_start[0] = int(line.rsplit(" ", 1)[1])
    if not frames or sheet is None or sound is None:
        fail("the run printed no frames, contact sheet or sound:\n" + open(log, errors="replace").read()[-3000:])
    return frames, sheet, sound


def magick(*args):
    done = subprocess.run(args, capture_output=True, text=True)
    return done.returncode, (done.stdout + done.stderr).strip()


def check_frames(frames, sheet):
    for path in frames + [sheet]:
        status, size = magick("identify", "-format", "%w %h", path)
        if status != 0:
            fail(path + " is not an image: " + size)
    for path in frames:
        # Black: (almost) no pixel brighter than a few levels.
        _, bright = magick("convert", path, "-colorspace", "gray", "-threshold", "4%", "-format", "%[fx:mean]", "info:")
        if float(bright) < 0.001:
            fail(path + " is black")
    for i, first in enumerate(frames):
        for second in frames[i + 1:]:
            # compare exits 1 when the images differ; the count is of pixels differing by more than the fuzz.
            _, count = magick("compare", "-metric", "AE", "-fuzz", "3%", first, second, "null:")
            changed = float(count.split()[0])
            if changed < 0.005 * 1136 * 640:
                fail(first + " and " + second + " are alike (" + count + " pixels differ)")


def check_title(frames):
    """The title's frame is the title screen, not the tutorial room a first launch would show: its name,
    read by tesseract from the top of the frame."""
    for path in frames:
        if not path.endswith("/title.png"):
            continue
        status, text = magick("bash", "-c", "convert '%s' -crop 400x60+368+85 +repage -colorspace gray -negate "
                              "-scale 200%% png:- | tesseract - - --psm 7 2>/dev/null" % path)
        if status != 0 or "MARROW" not in text.replace(" ", "").upper():
            fail(path + " is not the title screen (read: " + repr(text) + ")")


def check_logs(frames):
    """Each recording's log (title.log, demo.log) holds nothing the engine's log function reported: the
    bundles give every log type a stack trace, so each message, whatever its type (a warning, an error, a
    load's consistency repair, an exception, a log), ends in its "(Filename: ... Line: ...)" trailer, and
    the shipped bundles report none at start or as they play."""
    folder = os.path.dirname(frames[0])
    logs = sorted(glob.glob(os.path.join(folder, "*.log")))
    if not logs:
        fail("no recording's log beside the frames in " + folder)
    for log in logs:
        lines = open(log, encoding="utf-8", errors="replace").read().splitlines()
        reported = []
        start = 0
        for index, line in enumerate(lines):
            if "(Filename:" not in line:
                continue
            # What was printed since the previous message: this one's text and its stack trace.
            block = [l.strip() for l in lines[start:index] if l.strip()]
            reported.append(" | ".join(block[-4:]))
            start = index + 1
        if reported:
            fail("%s holds %d messages of the engine's log, the first: %s" % (log, len(reported), reported[:3]))


def check_sound(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail(path + " is not a WAV file")
    at, channels, rate, samples = 12, 0, 0, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if cid == b"fmt ":
            kind, channels, rate = struct.unpack("<HHI", data[at + 8:at + 16])
            if kind != 3:
                fail(path + " does not hold float samples")
        elif cid == b"data":
            samples = array.array("f")
            samples.frombytes(data[at + 8:at + 8 + size - size % 4])
        at += 8 + size + (size & 1)
    if samples is None or channels == 0 or rate == 0:
        fail(path + " has no samples")
    block = 1024 * channels
    loud = 0
    audible = []
    for start in range(0, len(samples), block):
        part = samples[start:start + block]
        audible.append(bool(part) and (sum(x * x for x in part) / len(part)) ** 0.5 > 1e-3)
        loud += audible[-1]
    seconds = len(samples) / channels / rate
    print("check-recording: %s: %.1f s at %d Hz, %d of %d blocks audible" %
          (path, seconds, rate, loud, (len(samples) + block - 1) // block))
    if loud == 0:
        fail(path + " is silent")
    # The demonstration follows the title's blocks; its frame n shows where its block n begins.
    if heard_moments and demo_start[0] is None:
        fail("the run did not print where the demonstration's sound begins")
    for name, frame in sorted(heard_moments.items()):
        at = demo_start[0] + frame
        if not any(audible[max(0, at - 3):at + 4]):
            fail("nothing is heard within three blocks of the %s's frame %d (block %d)" % (name, frame, at))
    # Music plays under the whole demonstration: no second of it (47 blocks) without a sound.
    if demo_start[0] is not None:
        second = rate // 1024
        quiet = 0
        for index in range(demo_start[0], len(audible)):
            quiet = 0 if audible[index] else quiet + 1
            if quiet >= second:
                fail("the demonstration is silent for a second from block %d" % (index - quiet + 1))


heard_moments = {}
demo_start = [None]
if len(sys.argv) != 2:
    fail("usage: check-recording.py <log of the run command>")


frames, sheet, sound = printed_paths(sys.argv[1])
check_frames(frames, sheet)
check_title(frames)
check_logs(frames)
check_sound(sound)
print("check-recording: %d frames, the contact sheet and the sound are as they should be" % len(frames))
