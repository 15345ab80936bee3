"""The shipped game in its window as a person meets it (under xvfb-run): the player started on a fresh
preference folder, shots of the window read by tesseract or searched for colours, xdotool's clicks, drags
and wheel notches, world points projected through the run's camera, and the preference file read back."""
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import time

WIDTH, HEIGHT = 1136, 640
# The run's camera: 45 degrees down, 60 degrees of view, 25 up (the rig's default zoom) and 25 back from
# the rig.
PITCH, FOV, HEIGHT_ABOVE = math.radians(45), math.radians(60), 25.0
# The readings of a frame's light captions: (enlargement, brightness threshold). The small percentages and
# the large captions each read best at one.
READINGS = ((2, 60), (2, 70), (3, 60), (2, 75))
# Tesseract on one thread: its threads spin against each other on a busy machine.
ONE_THREAD = dict(os.environ, OMP_THREAD_LIMIT="1")
# A figure's middle over its feet.
MIDDLE = 0.6


def project(point, rig, height=HEIGHT_ABOVE):
    """The window pixel (from the top left) where the camera over the rig sees a world point."""
    cx, cy, cz = rig[0], height, rig[1] - height * math.tan(math.pi / 2 - PITCH)
    rx, ry, rz = point[0] - cx, point[1] - cy, point[2] - cz
    s, c = math.sin(PITCH), math.cos(PITCH)
    up = ry * c + rz * s
    forward = -ry * s + rz * c
    focal = (HEIGHT / 2) / math.tan(FOV / 2)
    return int(round(WIDTH / 2 + rx / forward * focal)), int(round(HEIGHT / 2 - up / forward * focal))


def unproject(pixel, rig, y=0.0, height=HEIGHT_ABOVE):
    """The world point at height y that the camera over the rig sees at a window pixel."""
    cx, cy, cz = rig[0], height, rig[1] - height * math.tan(math.pi / 2 - PITCH)
    focal = (HEIGHT / 2) / math.tan(FOV / 2)
    dx, dup = (pixel[0] - WIDTH / 2) / focal, (HEIGHT / 2 - pixel[1]) / focal
    s, c = math.sin(PITCH), math.cos(PITCH)
    # The ray's direction in the world for a forward distance of one.
    d = (dx, dup * c - s, dup * s + c)
    t = (y - cy) / d[1]
    return cx + d[0] * t, y, cz + d[2] * t


def rig_seeing(point, pixel, height=HEIGHT_ABOVE):
    """The rig's ground position from which the camera sees a world point at a window pixel."""
    seen = unproject(pixel, (0.0, 0.0), point[1], height)
    return point[0] - seen[0], point[2] - seen[2]


# The colour of a room lamp's glass as drawn.
LAMP_GLASS = lambda r, g, b: r > 220 and g > 185 and 115 < b < 205 and r - b > 45


def lamp_fix(w, png, guess, pixel, lamps):
    """Where a frame shows the figure at a window pixel to stand, told by the first of the room lamps
    (world points, the likeliest first) drawn near where the camera over the guess would show it; or None
    where none is. A walk that trusts where it sent the warden adds up the small misses of its strides."""
    rig = rig_seeing(guess, pixel)
    for lamp in lamps:
        x, y = project(lamp, rig)
        if not (20 <= x < WIDTH - 20 and 10 <= y < 540):
            continue
        found = w.blob(png, LAMP_GLASS, (x - 50, y - 50, x + 50, y + 50), least=4)
        if found:
            seen = unproject(pixel, rig_seeing(lamp, found[:2]))
            return seen[0], 0.0, seen[2]
    return None


def scene_positions(scene):
    """The world positions of the scene description's root objects, by name (the first of a name)."""
    import json
    objects = json.load(open(scene))["objects"]
    by_id = {o["localIdentifier"]: o for o in objects if "localIdentifier" in o}
    field = lambda o, name: next(f["value"] for f in o["fields"] if f["name"] == name)
    found = {}
    for o in objects:
        if o.get("className") == "Transform" and field(o, "m_Father")["pathID"] == 0:
            name = field(by_id[field(o, "m_GameObject")["pathID"]], "m_Name")
            at = field(o, "m_LocalPosition")
            found.setdefault(name, (at["x"], at["y"], at["z"]))
    return found


def local_positions(scene, name):
    """The local positions of every object of that name in the scene description."""
    import json
    objects = json.load(open(scene))["objects"]
    field = lambda o, key: next(f["value"] for f in o["fields"] if f["name"] == key)
    named = {o["localIdentifier"] for o in objects if o.get("className") == "GameObject" and field(o, "m_Name") == name}
    return [(at["x"], at["y"], at["z"]) for o in objects if o.get("className") == "Transform" and
            field(o, "m_GameObject")["pathID"] in named for at in [field(o, "m_LocalPosition")]]


def saved_strings(text):
    """The entries of a string array as the game stores it: a base64 header (a kind byte and each entry's
    length) before a bar, then the entries one after another."""
    import base64
    header, _, rest = text.partition("|")
    lengths = base64.b64decode(header)[1:]
    entries, at = [], 0
    for size in lengths:
        entries.append(rest[at:at + size])
        at += size
    return entries


def read_preferences(path):
    """The preference file's records as {key: (kind, text)}; it must carry the store's header."""
    data = open(path, "rb").read().decode("utf-8", errors="replace")
    if not data.startswith("PlimoPreferences 2\n"):
        raise ValueError("not a preference store: %r" % data[:40])
    records, at = {}, len("PlimoPreferences 2\n")
    while at < len(data):
        kind = data[at]
        at += 2
        space = data.index(" ", at)
        size = int(data[at:space])
        key = data[space + 1:space + 1 + size]
        at = space + 1 + size + 1
        space = data.index(" ", at)
        size = int(data[at:space])
        text = data[space + 1:space + 1 + size]
        at = data.index("\n", space + 1 + size) + 1
        records[key] = (kind, text)
    return records


# Body colours of the people, as tests of (r, g, b).
FIGURES = {"purple": lambda r, g, b: r >= 50 and b >= r + 15 and g + 25 <= r,
           "blue": lambda r, g, b: b >= 80 and b >= r + 50 and b >= g + 40,
           "green": lambda r, g, b: g >= 60 and g >= r + 25 and g >= b + 15}


def largest_group(width, height, pixels, match, least=8, area=None):
    """The feet (the middle column, three below the lowest row) of the largest group of touching pixels of
    an RGB frame (inside an area (left, top, right, bottom) when given) that the colour test matches, or
    None when it has fewer than the least."""
    left, top, right, bottom = area or (0, 0, width, height)
    hits = set()
    for y in range(max(top, 0), min(bottom, height)):
        row = y * width * 3
        for x in range(max(left, 0), min(right, width)):
            if match(pixels[row + 3 * x], pixels[row + 3 * x + 1], pixels[row + 3 * x + 2]):
                hits.add((x, y))
    best = []
    while hits:
        todo, group = [hits.pop()], []
        while todo:
            x, y = todo.pop()
            group.append((x, y))
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n in hits:
                    hits.remove(n)
                    todo.append(n)
        if len(group) > len(best):
            best = group
    if len(best) < least:
        return None
    return sum(x for x, _ in best) // len(best), max(y for _, y in best) + 3


def raw_pixel(path, x, y):
    """The (r, g, b) of a pixel of a raw window dump as xwd writes it (a big-endian header, the colour
    map, then rows of 32-bit pixels whose colour masks the header gives), or None when the dump is short:
    a watch looks at many frames and turns none into a picture for it."""
    with open(path, "rb") as dump:
        header = dump.read(100)
        if len(header) < 100:
            return None
        fields = struct.unpack(">25I", header)
        size, width, height, order, bits, line = fields[0], fields[4], fields[5], fields[7], fields[11], fields[12]
        masks, colours = fields[14:17], fields[19]
        if bits != 32 or not (0 <= x < width and 0 <= y < height):
            return None
        dump.seek(size + 12 * colours + y * line + 4 * x)
        word = dump.read(4)
    if len(word) < 4:
        return None
    value = int.from_bytes(word, "little" if order == 0 else "big")
    return tuple((value & mask) >> ((mask & -mask).bit_length() - 1) for mask in masks)


class GameWindow:
    def __init__(self, player, bundle, home, log, seed, name="game_window"):
        self.name = name
        env = dict(os.environ, XDG_DATA_HOME=home, HOME=home, SDL_AUDIODRIVER="dummy")
        self.home = home
        self.log_path = log
        self.log = open(log, "a")
        self.process = subprocess.Popen([player, "-bundle", bundle, "-random-seed", str(seed)],
                                        stdout=self.log, stderr=subprocess.STDOUT, env=env)
        found = subprocess.run(["timeout", "120", "xdotool", "search", "--sync", "--pid", str(self.process.pid)],
                               capture_output=True, text=True).stdout.split()
        if not found:
            self.fail("no window")
        self.window = found[0]
        self.scratch = os.path.dirname(log)
        self.shots = 0
        self.last_pixels = None, None
        self.last_readings = None, {}

    def fail(self, message):
        print("%s: %s" % (self.name, message), file=sys.stderr)
        try:
            self.close()
            print("".join(open(self.log_path).readlines()[-15:]), file=sys.stderr)
        finally:
            sys.exit(1)

    def preferences(self):
        for folder, _, files in os.walk(self.home):
            for name in files:
                if name.endswith(".playerprefs"):
                    return read_preferences(os.path.join(folder, name))
        return {}

    def alive(self):
        if self.process.poll() is not None:
            self.fail("the player ended with status %d" % self.process.returncode)

    def shot(self, name=None):
        self.alive()
        self.shots += 1
        path = os.path.join(self.scratch, name or "shot-%03d" % (self.shots % 50))
        subprocess.run(["xwd", "-silent", "-id", self.window, "-out", path + ".xwd"], check=True)
        subprocess.run(["convert", path + ".xwd", path + ".png"], check=True)
        os.remove(path + ".xwd")
        return path + ".png"

    def reading(self, png, scale, level):
        """The words tesseract reads in a frame turned to dark text on white at a brightness threshold and
        enlarged, with their centres in the window."""
        # A frame is often looked at for several things: each reading of it is made once.
        stamp = (png, os.stat(png).st_mtime_ns)
        if self.last_readings[0] != stamp:
            self.last_readings = stamp, {}
        kept = self.last_readings[1]
        if (scale, level) not in kept:
            kept[scale, level] = self.read_words(png, scale, level)
        return kept[scale, level]

    def read_words(self, png, scale, level):
        ready = png[:-4] + "-read.png"
        subprocess.run(["convert", png, "-resize", "%d%%" % (100 * scale), "-colorspace", "Gray", "-threshold",
                        "%d%%" % level, "-negate", ready], check=True)
        out = subprocess.run(["tesseract", ready, "-", "--psm", "11", "tsv"], capture_output=True, text=True,
                             env=ONE_THREAD).stdout
        os.remove(ready)
        words = []
        for line in out.splitlines()[1:]:
            cells = line.split("\t")
            if len(cells) == 12 and cells[11].strip() and float(cells[10]) > 30:
                left, top, width, height = (int(v) / scale for v in cells[6:10])
                words.append((cells[11].strip(), int(left + width / 2), int(top + height / 2)))
        return words

    def words(self, png):
        """The words of every reading of a frame."""
        return [word for scale, level in READINGS for word in self.reading(png, scale, level)]

    def find(self, png, pattern):
        """The centre of the first word matching the pattern, reading after reading, or None."""
        for scale, level in READINGS:
            for word, x, y in self.reading(png, scale, level):
                if re.fullmatch(pattern, word):
                    return x, y
        return None

    def wait(self, check, what, attempts=120, name=None):
        """Frames until the check finds something in one; what it found and the frame. The attempts bound a
        stuck run only: each waits on the game's own frame being drawn, however slowly."""
        for _ in range(attempts):
            png = self.shot(name)
            found = check(png)
            if found:
                return found, png
            time.sleep(0.5)
        self.fail("%s never showed (last frame %s)" % (what, png))

    def wait_for(self, pattern, attempts=120, name=None):
        """Frames until one shows a word matching the pattern; its centre and the frame."""
        (x, y), png = self.wait(lambda png: self.find(png, pattern), '"%s"' % pattern, attempts, name)
        return x, y, png

    def wait_gone(self, pattern, attempts=120):
        _, png = self.wait(lambda png: self.find(png, pattern) is None and png, '"%s" gone' % pattern, attempts)
        return png

    def pixels(self, png):
        # Several looks at one frame read it once.
        stamp = (png, os.stat(png).st_mtime_ns)
        if self.last_pixels[0] == stamp:
            return self.last_pixels[1]
        ppm = png[:-4] + ".ppm"
        subprocess.run(["convert", png, "-strip", ppm], check=True)
        data = open(ppm, "rb").read()
        os.remove(ppm)
        _, size, _, pixels = data.split(b"\n", 3)
        width, height = map(int, size.split())
        self.last_pixels = stamp, (width, height, pixels)
        return width, height, pixels

    def blob(self, png, match, area=None, least=10):
        """The centre and the lowest row of the pixels of a frame that the colour test matches (inside an
        area (left, top, right, bottom) when given), or None when fewer than the least."""
        width, height, pixels = self.pixels(png)
        left, top, right, bottom = area or (0, 0, width, height)
        xs, ys = [], []
        for y in range(max(top, 0), min(bottom, height)):
            row = y * width * 3
            for x in range(max(left, 0), min(right, width)):
                i = row + 3 * x
                if match(pixels[i], pixels[i + 1], pixels[i + 2]):
                    xs.append(x)
                    ys.append(y)
        if len(xs) < least:
            return None
        return sum(xs) // len(xs), sum(ys) // len(ys), max(ys)

    def figure(self, png, match, least=8, area=None):
        """The feet of the largest group of touching pixels that the colour test matches (a figure's lowest
        row stands on the ground), inside an area when given, or None when it has fewer than the least."""
        width, height, pixels = self.pixels(png)
        return largest_group(width, height, pixels, match, least, area)

    def ring(self, png, area=None):
        """The centre of the hostile's red ring at its feet in a frame (inside an area when given), or None.
        Out of the lamps' light the ring is drawn near black, where it is told by its hue alone: red some
        four times its green and blue (the figures' red cloth is nearer three); a lit ring comes first. Of
        several rings the one with the most pixels is taken, with the pixels around it (its thin line
        parts into many pieces, and the figure over it may part it too)."""
        lit = lambda r, g, b: r > 120 and g < 25 and b < 25
        dim = lambda r, g, b: 12 <= r <= 120 and r >= 4 * g + 4 and r >= 4 * b + 4
        width, height, pixels = self.pixels(png)
        left, top, right, bottom = area or (0, 0, width, height)
        for match in (lit, lambda r, g, b: lit(r, g, b) or dim(r, g, b)):
            hits = []
            for y in range(max(top, 0), min(bottom, height)):
                row = y * width * 3
                for x in range(max(left, 0), min(right, width)):
                    i = row + 3 * x
                    if match(pixels[i], pixels[i + 1], pixels[i + 2]):
                        hits.append((x, y))
            if len(hits) < 10:
                continue
            bins = {}
            for x, y in hits:
                bins[x // 20, y // 20] = bins.get((x // 20, y // 20), 0) + 1
            around = lambda b: sum(bins.get((b[0] + i, b[1] + j), 0) for i in (-1, 0, 1) for j in (-1, 0, 1))
            best = max(bins, key=around)
            cx, cy = best[0] * 20 + 10, best[1] * 20 + 10
            near = [(x, y) for x, y in hits if abs(x - cx) <= 30 and abs(y - cy) <= 30]
            if len(near) >= 10:
                return sum(x for x, _ in near) // len(near), sum(y for _, y in near) // len(near)
        return None

    def pixel(self, png, x, y):
        width, _, pixels = self.pixels(png)
        at = 3 * (y * width + x)
        return tuple(pixels[at:at + 3])

    def changed(self, first, second, area=None):
        """The share of the pixels (of the area (left, top, right, bottom) when given) that differ between
        two frames."""
        left, top, right, bottom = area or (0, 0, WIDTH, HEIGHT)
        crops = []
        for k, png in enumerate((first, second)):
            crop = os.path.join(self.scratch, "compared-%d.png" % k)
            subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                            "+repage", crop], check=True)
            crops.append(crop)
        out = subprocess.run(["compare", "-metric", "AE", "-fuzz", "12%"] + crops + ["null:"],
                             capture_output=True, text=True).stderr
        return float(out.split()[0]) / ((right - left) * (bottom - top))

    def tap(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(int(x)), str(int(y)), "click", "1"],
                       check=True)
        time.sleep(0.4)

    def drag(self, start, end, steps=12):
        """A left-button drag from one window pixel to another, in steps the game sees as moves."""
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(start[0]), str(start[1]),
                        "mousedown", "1"], check=True)
        for k in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * k // steps
            y = start[1] + (end[1] - start[1]) * k // steps
            subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y)], check=True)
            time.sleep(0.05)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        time.sleep(0.4)

    def wheel(self, x, y, notches, button=5):
        for _ in range(notches):
            subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", str(button)],
                           check=True)

    def close_request(self, wm_close):
        """The window manager's close (WM_DELETE_WINDOW); the player's exit status."""
        subprocess.run([wm_close, self.window], check=True)
        try:
            return self.process.wait(timeout=300)
        except subprocess.TimeoutExpired:
            self.fail("the player did not end after the close request")

    def log_faults(self):
        """The log's lines that show a managed exception or a consistency warning."""
        self.log.flush()
        return [line for line in open(self.log_path, errors="replace") if re.search("Exception|CheckConsistency", line)]

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def tap_caption(w, pattern, keep):
    """Waits for the caption, keeps that frame under the name in the scratch folder and taps the caption."""
    x, y, png = w.wait_for(pattern, attempts=300)
    shutil.copy(png, os.path.join(w.scratch, keep + ".png"))
    w.tap(x, y)


def tap_elder(w):
    (x, y), _ = w.wait(lambda png: w.figure(png, FIGURES["purple"]), "the elder", attempts=300)
    w.tap(x, y)


def play_tutorial(w):
    """The first launch's tutorial, from the elder's first talk through both lessons, the second talk and
    the keeper's to the title."""
    tap_caption(w, "Teach", "first-talk")
    tap_caption(w, "will.*", "first-talk-end")
    tap_caption(w, "OK", "walk-lesson")
    w.wait_for(".*plan.*", attempts=300)
    tap_elder(w)
    w.wait_for(".*again.*", attempts=300)
    tap_elder(w)
    tap_caption(w, "OK", "attack-lesson")
    tap_caption(w, "BODY.*", "action-panel")
    w.wait_for(".*end-turn.*", attempts=300)
    tap_caption(w, "END", "end-turn")
    tap_caption(w, "Farewell.*", "second-talk")
    tap_caption(w, "leaving.*", "keeper-talk")
    w.wait_for("MARROW.*", attempts=300, name="title")
