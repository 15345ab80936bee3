#!/usr/bin/env python3
"""The run won as a person wins it with the mouse, in the shipped game's window (run under xvfb-run) on a
fresh preference folder: the first launch's tutorial to the title, a run on EASY, the window closed and the
run continued, as a player who quits and comes back does, whose store then holds the maze and where its key
items were hidden. From that the way is planned: the start room's strongbox, then the other two, through
the rooms' doorways and clear of every raider's spot, and back to the collection chest by the start. Taps
on the floor walk the warden a stride at a time and taps on each strongbox open it: its contents panel
shows the key item by name and the inventory then holds it. Near the chest the collection completes, the
title comes back, where CONTINUE is dimmed and leads nowhere, and the store holds the run as ended. Only X
events reach the game, at places projected from world positions through the camera over the warden (told
by the elder at the start and by the rooms' lamps after each stride), or at captions read from the frames.
    win-window.py <plimo-player> <game bundle> <run scene description> <plimo-test-wm-close> <scratch folder>"""
import importlib.util
import math
import os
import re
import shutil
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from game_window import GameWindow, lamp_fix, play_tutorial, project, rig_seeing, scene_positions

# The play-through's ways of walking the maze and reading the store, which take the same arguments.
_spec = importlib.util.spec_from_file_location("play_window", os.path.join(HERE, "play-window.py"))
play = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(play)

# The tiles' shapes and where their strongboxes stand come from the maze's own description.
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "SampleData", "Game", "Making"))
import tiles  # noqa: E402

player, bundle, scene, wm_close, scratch = sys.argv[1:6]
# Under this seed the start room is a dead end opening east into a raider's hold, whose north doorway leads
# to a second hold and its west one to a second dead end: the key items lie in the two dead ends and the
# first hold, so the way passes four rooms and comes no nearer than 21 units to a raider's spot, outside
# the 20 at which its gunner is called up.
SEED = 4
NAME = "win-window.py"
world = scene_positions(scene)
MAZE = world["Maze"][0], world["Maze"][2]
SIZE = tiles.description()["tile"]["size"]
COLUMNS, ROWS = tiles.description()["maze"]["columns"], tiles.description()["maze"]["rows"]
SPOT = tiles.description()["people"]["hold"][0]["at"]
CALLED = tiles.description()["people"]["farRange"]
# The grid's walls as the store keeps them: the top is the south side, the bottom the north.
TOP, RIGHT, BOTTOM, LEFT = 2, 4, 8, 16
# The key items in the mission's order, by the word of their names that the panels show.
KEY_ITEMS = ("Seal", "Chart", "Key")
# Where he stands to open a strongbox: this far into the room from it, within his reach of it.
BEFORE_BOX = 2.6
# The part of a frame that shows the world, between the battle's row and the buttons.
VIEW = (0, 70, 1136, 560)
# The run starts in the maze's first cell.
START_CELL = (0, 0)
# How far a doorway is crossed from its middle, away from the raider's corner of the room.
ASIDE = 1.0


def say(text):
    print("%s: %s" % (NAME, text), flush=True)


def centre(cell):
    return MAZE[0] + SIZE * cell[0] + SIZE / 2 - 0.5, MAZE[1] + SIZE * cell[1] + SIZE / 2 - 0.5


def point(cell, x, z):
    """A world point on the floor from a point in the cell's tile's own space."""
    c = centre(cell)
    return c[0] + x, 0.0, c[1] + z


class Maze:
    """The run's maze as the store holds it: each cell's walls and tile shape, the cells in the order their
    tiles were placed (the key items' caches are numbered so), and each cell's strongbox."""

    def __init__(self, layout, placement):
        numbers = play.saved_ints(layout)
        count = COLUMNS * ROWS
        self.walls = {(i % COLUMNS, i // COLUMNS): numbers[i] for i in range(count)}
        codes = tiles.shape_codes(COLUMNS, ROWS)
        self.shapes, placed = {}, []
        for x in range(COLUMNS):
            for y in range(ROWS):
                pick = numbers[count + x * ROWS + y]
                if pick >= 0:
                    cell = (x, ROWS - 1 - y)
                    self.shapes[cell] = codes[pick]
                    placed.append(cell)
        self.keys = [placed[i] for i in play.saved_ints(placement)]

    def hold(self, cell):
        return not tiles.is_dead_end(self.shapes[cell])

    def box(self, cell):
        return point(cell, *tiles.strongbox_spot(self.shapes[cell]))

    def stand(self, cell):
        """Where he stands to open the cell's strongbox."""
        x, z = tiles.strongbox_spot(self.shapes[cell])
        length = math.hypot(x, z)
        return point(cell, x - x / length * BEFORE_BOX, z - z / length * BEFORE_BOX)

    def neighbours(self, cell):
        walls = self.walls[cell]
        for bit, step in ((RIGHT, (1, 0)), (LEFT, (-1, 0)), (BOTTOM, (0, 1)), (TOP, (0, -1))):
            if not walls & bit:
                yield (cell[0] + step[0], cell[1] + step[1]), step

    def rooms(self, start, goal):
        """The cells from one to the other through the doorways, both included."""
        came = {start: None}
        todo = [start]
        while todo:
            cell = todo.pop(0)
            for near, _ in self.neighbours(cell):
                if near not in came:
                    came[near] = cell
                    todo.append(near)
        way = [goal]
        while came[way[-1]] is not None:
            way.append(came[way[-1]])
        return way[::-1]

    def way(self, start, goal):
        """Floor points from the middle of one cell to the middle of another: each doorway is met square on,
        a little aside from its middle, away from the corner of the raider's spot."""
        cells = self.rooms(start, goal)
        points = []
        for a, b in zip(cells, cells[1:]):
            step = (b[0] - a[0], b[1] - a[1])
            half = SIZE / 2
            # The doorway's middle on the shared side, crossed on the side away from the spot (+x, +z).
            across = (-ASIDE * abs(step[1]), -ASIDE * abs(step[0]))
            for depth in (half - 4, half, half + 4):
                points.append(point(a, step[0] * depth + across[0], step[1] * depth + across[1]))
        return points

    def nearest_spot(self, points):
        """How near the way between the points comes to any hold's raider's spot."""
        spots = [point(cell, *SPOT) for cell in self.shapes if self.hold(cell)]
        nearest = float("inf")
        for p, q in zip(points, points[1:]):
            for k in range(21):
                at = (p[0] + (q[0] - p[0]) * k / 20, p[2] + (q[2] - p[2]) * k / 20)
                nearest = min([nearest] + [math.hypot(at[0] - s[0], at[1] - s[2]) for s in spots])
        return nearest


class Warden:
    """Where the warden stands, and the pixel where the camera, which follows him, shows his ground point
    once he stands: told at the start of the continued run by the elder, who stands still at his place in
    the start room. After every stride the lamp of a room near him, in its corner of every room, tells
    where he stands, which keeps a stride's small miss from adding up over the next."""

    def __init__(self, w, at):
        png = still(w)
        self.at = at
        self.pixel = project(at, play.camera(w, png))
        if not play.ground(w, png, "blue"):
            w.fail("the warden is not seen in %s" % png)

    def rig(self):
        return rig_seeing(self.at, self.pixel)

    def located(self, w, png):
        """Where the frame shows him, by the lamp nearest to where he was sent."""
        self.at = lamp_fix(w, png, self.at, self.pixel, play.lamps_near(self.at)) or self.at


def key_items_shown(w, png):
    """The key items a screen of item lists names, page after page: each list whose page label reads
    "n/m" with n below m is turned by its ">" button until its last page. The frame of the last page."""
    named = set()
    for _ in range(6):
        words = w.words(png)
        named.update(word for word, _, _ in words if word in KEY_ITEMS)
        more = [(word, x, y) for word, x, y in words if re.fullmatch(r"\d/\d", word) and word[0] < word[2]]
        if not more:
            return sorted(named), png
        word, x, y = more[0]
        turn = [(bx, by) for b, bx, by in words if b == ">" and abs(by - y) < 15 and 40 < bx - x < 140]
        w.tap(*(turn[0] if turn else (x + 85, y)))
        label = "%d/%s" % (int(word[0]) + 1, word[2])
        _, png = w.wait(lambda png: w.find(png, label) and png, "the next page", attempts=20)
    w.fail("the item lists never came to their last pages (%s)" % png)


def open_box(w, warden, cell, maze, taken):
    """Taps on the strongbox, seen through the camera over the warden, until its contents panel shows,
    where the key item hidden there shows among his own beside those taken before; BACK closes it. The
    key item."""
    box = maze.box(cell)
    box = (box[0], 0.3, box[2])
    want = KEY_ITEMS[maze.keys.index(cell)]
    for _ in range(4):
        # A tap may have walked him up to the box already: where he stands is told again first.
        warden.located(w, still(w))
        w.tap(*project(box, warden.rig()))
        for _ in range(8):
            png = w.shot()
            if w.find(png, "CONTENTS"):
                kept = os.path.join(scratch, "strongbox-%d-%d.png" % cell)
                shutil.copy(png, kept)
                named, png = key_items_shown(w, png)
                if named != sorted(taken + [want]):
                    w.fail("the strongbox of %s shows %s, for %s and the %s (%s)" % (cell, named, taken, want, kept))
                x, y, _ = w.wait_for("BACK")
                w.tap(x, y)
                w.wait_gone("CONTENTS")
                return want
    w.fail("the strongbox of %s never opened (last %s)" % (cell, png))


def inventory_holds(w, names):
    """INVENTORY opens the warden's items, which show the key items by name over their pages; BACK."""
    x, y, _ = w.wait_for("INVENTORY", attempts=200)
    w.tap(x, y)
    _, png = w.wait(lambda png: w.find(png, "BACK") and png, "the inventory", attempts=60)
    shutil.copy(png, os.path.join(scratch, "inventory.png"))
    named, _ = key_items_shown(w, png)
    if named != sorted(names):
        w.fail("the inventory shows the key items %s, not %s (%s)" % (named, names, png))
    x, y, _ = w.wait_for("BACK")
    w.tap(x, y)


def still(w, attempts=120):
    """Frames until two in a row show the same view, or a battle shows; the later. The camera follows the
    warden, so while he walks his figure keeps its place and the floor and the walls go by instead."""
    last = w.shot()
    for _ in range(attempts):
        now = w.shot()
        if play.in_battle(w, now) or w.changed(last, now, VIEW) < 0.003:
            return now
        shutil.copy(now, os.path.join(scratch, "still-last.png"))
        last = os.path.join(scratch, "still-last.png")
    w.fail("the view never stood still (last %s)" % now)


def stride_to(w, warden, to):
    """One tap on the floor point, seen through the camera over the warden, again until he sets off; the
    frame once he stands again."""
    for _ in range(3):
        png = still(w)
        if play.in_battle(w, png):
            return png
        before = os.path.join(scratch, "stride-from.png")
        shutil.copy(png, before)
        w.tap(*project(to, warden.rig()))
        for _ in range(12):
            if w.changed(before, w.shot(), VIEW) > 0.02:
                return still(w)
    w.fail("the warden never set off toward %s (last %s)" % (to, png))


def walk(w, warden, points, until=lambda png: False, stride=12.0):
    """Walks the warden along the floor points a stride at a time, until a frame shows what the check
    looks for (that frame) or he is there (None). A battle on the way fails the run."""
    for to in points:
        while True:
            at = warden.at
            length = math.hypot(to[0] - at[0], to[2] - at[2])
            # The lamp tells where he stands to within a little: the last bit is not walked again.
            if length < 1.0:
                break
            # As far as the view reaches that way: less toward the camera, which looks down from behind.
            k = min(1.0, stride / length)
            while True:
                ahead = (at[0] + (to[0] - at[0]) * k, 0.0, at[2] + (to[2] - at[2]) * k)
                x, y = project(ahead, warden.rig())
                if k * length < 3 or (VIEW[0] + 40 <= x < VIEW[2] - 40 and VIEW[1] + 30 <= y < VIEW[3] - 30):
                    break
                k *= 0.75
            png = stride_to(w, warden, ahead)
            if play.in_battle(w, png):
                w.fail("a battle began on the way to %s (%s)" % (to, png))
            if until(png):
                return png
            warden.at = ahead
            warden.located(w, png)
    return None


def caption_light(w, png, x, y, reach=(70, 12)):
    """The lightest grey of a caption's box in a frame: white letters reach 255 in every channel, the
    button's brown face stays far below in its blue."""
    width, _, pixels = w.pixels(png)
    light = 0
    for row in range(int(y) - reach[1], int(y) + reach[1]):
        for column in range(int(x) - reach[0], int(x) + reach[0]):
            at = 3 * (row * width + column)
            light = max(light, min(pixels[at:at + 3]))
    return light


def title_without_continue(w):
    """The title back after the win, where CONTINUE leads nowhere: its caption is dimmed beside NEW RUN's
    white, on the button above it, and tapped, the title stays and no run comes up."""
    x, y, png = w.wait_for("NEW", attempts=300, name="title-after-win")
    if not w.find(png, "MARROW.*"):
        w.fail("the title did not come back after the win (%s)" % png)
    # The title's buttons stand 64 pixels apart, CONTINUE over NEW RUN.
    above = y - 64
    dim, lit = caption_light(w, png, x, above), caption_light(w, png, x, y)
    if not (lit > 200 and 60 < dim < 160):
        w.fail("CONTINUE is not drawn dimmed beside NEW RUN after the won run (%d against %d, %s)" %
               (dim, lit, png))
    w.tap(x, above)
    for _ in range(10):
        png = w.shot("title-after-continue")
        if not w.find(png, "MARROW.*") or w.find(png, "INVENTORY"):
            w.fail("CONTINUE led on from the title after the won run (%s)" % png)


def main():
    shutil.rmtree(scratch, ignore_errors=True)
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    log = os.path.join(scratch, "player.log")
    w = GameWindow(player, bundle, home, log, SEED, NAME)
    try:
        play_tutorial(w)
        say("the tutorial played to its end and the title shows")
        x, y, _ = w.wait_for("EASY")
        w.tap(x, y)
        w.wait_for("INVENTORY", attempts=200, name="run")
        play.close(w)
        if play.saved(w, "State") != "1":
            w.fail("the store holds the new run's state as %s" % play.saved(w, "State"))
        layout, placement = play.saved(w, "MazeLayout"), play.saved(w, "KeyItemPlacement")
        if not layout or not placement:
            w.fail("the store holds no maze or no key items' places: %s %s" % (layout, placement))
        stood = play.saved_floats(play.saved(w, "Position"))
    finally:
        w.close()
    win(home, log, layout, placement, stood)


def win(home, log, layout, placement, stood):
    """The continued run won: strongbox to strongbox and back to the chest."""
    maze = Maze(layout, placement)
    start = START_CELL
    if start not in maze.keys or len(set(maze.keys)) != len(KEY_ITEMS):
        sys.exit("%s: " % NAME + "the key items are not in three rooms, one the start's: %s" % maze.keys)
    # The start room's box, then the others in the order of their rooms along the maze, and back.
    order = [start] + sorted((c for c in maze.keys if c != start), key=lambda c: len(maze.rooms(start, c)))
    legs = []
    for a, b in zip(order, order[1:] + [start]):
        legs.append(maze.way(a, b))
    say("key items in %s; the rooms of their strongboxes in turn: %s" % (maze.keys, " ".join("%d,%d" % c for c in order)))

    w = GameWindow(player, bundle, home, log, SEED, NAME)
    try:
        x, y, _ = w.wait_for("CONTINUE", attempts=200, name="title-again")
        w.tap(x, y)
        w.wait_for("INVENTORY", attempts=200, name="continued")
        warden = Warden(w, (stood[0], 0.0, stood[2]))
        taken = []
        for k, cell in enumerate(order):
            # From the start, first aside of the trader and the elder, whose figures a tap would pick.
            route = ([point(start, -8, 7)] if k == 0 else legs[k - 1]) + [maze.stand(cell)]
            nearest = maze.nearest_spot([warden.at] + route)
            if nearest <= CALLED:
                w.fail("the way to %s passes %.1f from a raider's spot" % (cell, nearest))
            walk(w, warden, route)
            taken.append(open_box(w, warden, cell, maze, taken))
            inventory_holds(w, taken)
            say("the strongbox of %s gave the %s, which the warden carries" % (cell, taken[-1]))
        # Back to the collection chest by the start, which takes them as he comes near.
        chest = world["Collection chest"]
        complete = lambda png: w.find(png, "COLLECTION") and w.find(png, "COMPLETE") and png
        walk(w, warden, legs[-1])
        png = walk(w, warden, [(chest[0], 0.0, chest[2] - 3.0)], complete)
        if not png:
            _, png = w.wait(complete, '"THE COLLECTION IS COMPLETE"', attempts=120)
        shutil.copy(png, os.path.join(scratch, "complete.png"))
        # The notice lists what was handed in: the three, each by its name.
        handed = sorted({word for word, _, _ in w.words(png) if word in KEY_ITEMS})
        if handed != sorted(KEY_ITEMS):
            w.fail("the collection's notice lists %s as handed in (%s)" % (handed, png))
        say("the chest took the key items: the collection is complete")
        title_without_continue(w)
        say("the title came back, and its CONTINUE leads nowhere")
        play.close(w)
        if play.saved(w, "State") != "4":
            w.fail("the store holds the won run's state as %s" % play.saved(w, "State"))
        say("the store holds the run as ended (state 4)")
    finally:
        w.close()


if __name__ == "__main__":
    main()
