#!/usr/bin/env python3
"""A fight with the boar as a person plays it with the mouse, in the shipped game's window (run under
xvfb-run): EASY on the title; CHARACTER opens the sheet without the warden walking; two taps on the boar
(projected through the run's camera) start the battle, two more on its body in the player's turn open the
action panel, whose zone button, found by its drawn percentage, makes the attack; the boar acts on its
turn, and the wheel zooms the camera.
    battle-window.py <plimo-player> <game bundle> <scratch folder>
Only X events reach the game; the frames are read from the window, the save from the preference file."""
import math
import os
import re
import shutil
import subprocess
import sys
import time

player, bundle, scratch = sys.argv[1:4]
WIDTH, HEIGHT = 1136, 640
# The run's camera: 45 degrees down, 60 degrees of view, 25 up and 25 back from the rig, which the run
# puts over the warden's start.
PITCH, FOV, HEIGHT_ABOVE = math.radians(45), math.radians(60), 25.0
START = (31.5, 27.5)
BOAR = (39.5, 0.5, 21.5)
# A figure's middle over its feet.
MIDDLE = 0.6


def fail(message):
    print("battle-window.py: " + message, file=sys.stderr)
    sys.exit(1)


def project(point, rig):
    """The window pixel (from the top left) where the camera over the rig sees a world point."""
    cx, cy, cz = rig[0], HEIGHT_ABOVE, rig[1] - HEIGHT_ABOVE * math.tan(math.pi / 2 - PITCH)
    rx, ry, rz = point[0] - cx, point[1] - cy, point[2] - cz
    s, c = math.sin(PITCH), math.cos(PITCH)
    up = ry * c + rz * s
    forward = -ry * s + rz * c
    focal = (HEIGHT / 2) / math.tan(FOV / 2)
    return int(round(WIDTH / 2 + rx / forward * focal)), int(round(HEIGHT / 2 - up / forward * focal))


class Window:
    def __init__(self):
        home = os.path.join(scratch, "home")
        shutil.rmtree(home, ignore_errors=True)
        prefs = os.path.join(home, "plimo3d", "Library", "Preferences")
        os.makedirs(prefs)
        self.prefs = os.path.join(prefs, "plimo.playerprefs")
        # The first launch is behind this player (the tutorial has its own case); the camera's zoom is the
        # run's default, which the projection assumes.
        with open(self.prefs, "w") as out:
            out.write("PlimoPreferences 1\ni 15 FirstLaunchDone 1 1\nf 10 CameraZoom 6 0x1p-1\n")
        env = dict(os.environ, XDG_DATA_HOME=home, HOME=home, SDL_AUDIODRIVER="dummy")
        self.log = open(os.path.join(scratch, "battle-window.log"), "w")
        self.process = subprocess.Popen([player, "-bundle", bundle, "-random-seed", "20261230"],
                                        stdout=self.log, stderr=subprocess.STDOUT, env=env)
        found = subprocess.run(["timeout", "120", "xdotool", "search", "--sync", "--pid", str(self.process.pid)],
                               capture_output=True, text=True).stdout.split()
        if not found:
            fail("no window")
        self.window = found[0]
        self.shots = 0

    def shot(self, name=None):
        self.shots += 1
        path = os.path.join(scratch, name or "shot-%03d" % self.shots)
        subprocess.run(["xwd", "-silent", "-id", self.window, "-out", path + ".xwd"], check=True)
        subprocess.run(["convert", path + ".xwd", path + ".png"], check=True)
        os.remove(path + ".xwd")
        return path + ".png"

    def words(self, png):
        """The words read in a frame with their centres: the light captions, thresholded at two levels (the
        small percentages and the large captions each read best at one) and doubled."""
        words = []
        for level in ("60%", "70%"):
            ready = png[:-4] + "-read.png"
            subprocess.run(["convert", png, "-colorspace", "Gray", "-threshold", level, "-negate", "-resize",
                            "200%", ready], check=True)
            out = subprocess.run(["tesseract", ready, "-", "--psm", "11", "tsv"], capture_output=True,
                                 text=True).stdout
            os.remove(ready)
            for line in out.splitlines()[1:]:
                cells = line.split("\t")
                if len(cells) == 12 and cells[11].strip() and float(cells[10]) > 30:
                    left, top, width, height = (int(v) / 2 for v in cells[6:10])
                    words.append((cells[11].strip(), int(left + width / 2), int(top + height / 2)))
        return words

    def wait_for(self, pattern, attempts=120, name=None):
        """Frames until one shows a word matching the pattern; its centre. The attempts bound a stuck run
        only: each waits on the game's own frames being drawn, however slowly."""
        for _ in range(attempts):
            if self.process.poll() is not None:
                fail("the player ended with status %d" % self.process.returncode)
            png = self.shot(name)
            for word, x, y in self.words(png):
                if re.fullmatch(pattern, word):
                    return x, y, png
            time.sleep(0.5)
        fail("no \"%s\" in the frames (last %s)" % (pattern, png))

    def ring(self, png):
        """The centre of the hostile's red ring at its feet in a frame, or None."""
        ppm = png[:-4] + ".ppm"
        subprocess.run(["convert", png, "-strip", ppm], check=True)
        data = open(ppm, "rb").read()
        os.remove(ppm)
        _, size, _, pixels = data.split(b"\n", 3)
        width, height = map(int, size.split())
        xs, ys = [], []
        for i in range(0, width * height * 3, 3):
            if pixels[i] > 120 and pixels[i + 1] < 25 and pixels[i + 2] < 25:
                xs.append((i // 3) % width)
                ys.append((i // 3) // width)
        if len(xs) < 10:
            return None
        return sum(xs) // len(xs), sum(ys) // len(ys)

    def pixel(self, png, x, y):
        out = subprocess.run(["convert", png, "-crop", "1x1+%d+%d" % (x, y), "-strip", "txt:-"],
                             capture_output=True, text=True).stdout
        return tuple(int(v) for v in re.search(r"\((\d+),(\d+),(\d+)", out).groups())

    def changed(self, first, second):
        """The share of the view's pixels that differ between two frames (the world above the HUD's row)."""
        out = subprocess.run(["compare", "-metric", "AE", "-fuzz", "12%", first, second, "null:"],
                             capture_output=True, text=True).stderr
        return float(out.split()[0]) / (WIDTH * HEIGHT)

    def tap(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"], check=True)
        time.sleep(0.4)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


os.makedirs(scratch, exist_ok=True)
w = Window()
try:
    x, y, _ = w.wait_for("EASY")
    w.tap(x, y)
    w.wait_for("INVENTORY")
    # CHARACTER opens the character sheet, and its tap stays with the HUD: the warden does not walk to
    # it, so once the sheet is closed the view is as it was.
    x, y, still = w.wait_for("CHARACTER")
    w.tap(x, y)
    w.wait_for("STRENGTH", attempts=60)
    x, y, _ = w.wait_for("BACK")
    w.tap(x, y)
    for _ in range(60):
        png = w.shot()
        if not any(word == "STRENGTH" for word, _, _ in w.words(png)):
            break
    if w.changed(still, png) > 0.02:
        fail("the view moved after CHARACTER (%s against %s)" % (png, still))
    # Exploring: the first tap on the boar's body selects it, the second walks up to it and starts the fight.
    bx, by = project((BOAR[0], BOAR[1] + MIDDLE, BOAR[2]), START)
    w.tap(bx, by)
    w.wait_for("Boar")
    w.tap(bx, by)
    # The player's turn shows its action points in a row of light icons across the top.
    for _ in range(240):
        png = w.shot()
        if w.pixel(png, 432, 40)[0] > 200:
            break
        time.sleep(0.5)
    else:
        fail("the player's turn never began (last %s)" % png)
    feet = w.ring(png)
    if not feet:
        fail("no hostile's ring in %s" % png)
    body = (feet[0], feet[1] - 8)
    # A tap on the boar's body shows its bracket with its health; the second opens the action panel: a
    # button per zone of the boar (two, on a panel whose page has four), each with its chance.
    w.tap(*body)
    w.wait_for("Boar", attempts=60)
    w.tap(*body)
    for _ in range(60):
        png = w.shot("action-panel")
        # A button's chance, as read: the OCR takes a digit for a sign now and then, so the buttons are told
        # apart by where they are drawn.
        chances = []
        for word, x, y in w.words(png):
            if "%" in word and all(abs(x - seen[1]) > 30 for seen in chances):
                chances.append((word, x, y))
        if len(chances) == 2:
            break
        time.sleep(0.5)
    else:
        fail("the action panel did not show the boar's two zones (last %s)" % png)
    print("battle-window.py: the action panel shows %s" % " ".join(word for word, _, _ in chances))
    # Its choice makes the attack: the weapon's points of the turn are spent, the last icons of the row.
    spent = lambda frame: sum(1 for k in range(10) if w.pixel(frame, 432 + 30 * k, 40)[0] < 100)
    before = spent(png)
    _, x, y = max(chances, key=lambda read: read[1])
    w.tap(x, y)
    for _ in range(120):
        png = w.shot()
        if spent(png) > before:
            break
        time.sleep(0.5)
    else:
        fail("the zone's tap made no attack (last %s)" % png)
    # END TURN ends the turn; in its own turn the boar closes in on the warden, which moves its ring (and
    # the camera, which frames it with the warden).
    png = w.shot("before-enemy")
    feet = w.ring(png)
    x, y, _ = w.wait_for("TURN")
    w.tap(x - 20, y)
    for _ in range(240):
        png = w.shot()
        now = w.ring(png)
        if now is not None and abs(now[0] - feet[0]) + abs(now[1] - feet[1]) > 3:
            break
        time.sleep(0.5)
    else:
        fail("the boar did not act on its turn (last %s)" % png)
    print("battle-window.py: the boar acted on its turn")
    # The wheel is a pinch: notches towards the player zoom the camera out, and the whole view changes.
    still = w.shot("before-wheel")
    for _ in range(3):
        subprocess.run(["xdotool", "mousemove", "--window", w.window, "568", "320", "click", "5"], check=True)
    for _ in range(120):
        png = w.shot()
        if w.changed(still, png) > 0.2:
            break
        time.sleep(0.5)
    else:
        fail("the wheel did not zoom the camera (%s against %s)" % (png, still))
finally:
    w.close()
