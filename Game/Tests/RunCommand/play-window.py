#!/usr/bin/env python3
"""The game played through as a person plays it with the mouse, in the shipped game's window (run under
xvfb-run) on a fresh preference folder: the first launch's tutorial to the title; a run on EASY where
CHARACTER opens the sheet without the warden walking, a tap on the floor walks him, the room's crates are
emptied into his pack and a grenade is sold to the trader, picked by a tap on his body; a fight with the
boar won with the weapon through the action panel, where its health falls and it acts on its turn (it
closes in, or a miss or its damage rises over the warden); the window's close, whose store holds all of
it; the next start's CONTINUE with the same maze and what he carried, a walk into the next room, where its
gunner shoots him down turn after turn: the defeat's line over him, then without a restart the warden at
the respawn and the recovery container holding what he carried and the kit, each once; a drag pans the
camera and the wheel zooms it, and the store holds the death and the recovery container. Only
X events reach the game, at places found in its frames (captions read by tesseract, figures by their
colours) or projected from the scene's world positions through the run's camera; the frames are read from
the window, the save from the preference file.
    play-window.py <plimo-player> <game bundle> <run scene description> <plimo-test-wm-close> <scratch folder>"""
import math
import os
import re
import shutil
import subprocess
import sys
import threading
import time

# The shared helpers beside this script, imported without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_window import (FIGURES, MIDDLE, WIDTH, GameWindow, local_positions, play_tutorial, project, rig_seeing,
                         saved_strings, scene_positions)

player, bundle, scene, wm_close, scratch = sys.argv[1:6]
SEED = 20261230
NAME = "play-window.py"
world = scene_positions(scene)


def say(text):
    print("%s: %s" % (NAME, text), flush=True)


# The elder stands still at his place in the run's first room: where his figure is drawn tells where the
# camera is (a figure's lowest pixel is some four above its ground point).
ELDER = world["Elder"][0], 0.0, world["Elder"][2]
FEET = 4
START = world["New run start"]
RESPAWN = world["Respawn start"]
# The maze's first cell, where the run starts, is its tiles' origin.
FIRST_CELL = world["Maze"][0] + 27.5, world["Maze"][2] + 27.5


def ground(w, png, kind, area=None):
    """The window pixel of the ground point of the largest figure of that colour (inside the area when
    given), or None."""
    feet = w.figure(png, FIGURES[kind], area=area)
    return feet and (feet[0], feet[1] - 3 - FEET)


def camera(w, png=None):
    """The rig under the camera of a frame (a new one when not given), found from the elder's figure."""
    png = png or w.shot()
    elder = ground(w, png, "purple")
    if not elder:
        w.fail("the elder is not seen in %s" % png)
    return rig_seeing(ELDER, elder)


def on_screen(w, point, png=None):
    """Where the frame's camera shows a world point."""
    return project(point, camera(w, png))


def tap_until(w, point, pattern, tries=4, frames=8):
    """Taps at the world point, seen through each new frame's camera, until a frame shows a word matching
    the pattern: a first tap on a thing selects it, the next walks the warden up and uses it. The word's
    centre and the frame."""
    for _ in range(tries):
        w.tap(*on_screen(w, point))
        for _ in range(frames):
            png = w.shot()
            found = w.find(png, pattern)
            if found:
                return found[0], found[1], png
    w.fail('no "%s" after %d taps at %s (last %s)' % (pattern, tries, point, png))


def warden_near(w, png, point, reach=20):
    """Whether the warden's figure stands at the world point in the frame (the light he stands in moves
    his lowest pixel a little)."""
    feet = ground(w, png, "blue")
    x, y = on_screen(w, point, png)
    return feet and abs(feet[0] - x) <= reach // 2 and abs(feet[1] - y) <= reach


def character_sheet(w):
    """CHARACTER opens the character sheet, and its tap stays with the HUD: the warden does not walk to
    it, so once the sheet is closed the view is as it was."""
    x, y, still = w.wait_for("CHARACTER", name="before-character")
    w.tap(x, y)
    w.wait_for("STRENGTH", attempts=60, name="character-sheet")
    x, y, _ = w.wait_for("BACK")
    w.tap(x, y)
    png = w.wait_gone("STRENGTH", attempts=60)
    if w.changed(still, png) > 0.02:
        w.fail("the view moved after CHARACTER (%s against %s)" % (png, still))
    say("CHARACTER opened the sheet and the warden stayed")


def walk(w):
    """A tap on the floor a few steps from the warden walks him there; the camera follows him."""
    to = (START[0] + 2, 0.0, START[2] - 3)
    png = w.shot("walk-before")
    if warden_near(w, png, to, 40):
        w.fail("the warden stands at the walk's end before the walk (%s)" % png)
    w.tap(*on_screen(w, to, png))
    w.wait(lambda png: warden_near(w, png, to) and png, "the warden at the tapped floor", attempts=60)
    say("the warden walked to the tapped floor")


def loot(w):
    """Two taps on the room's cover crates walk the warden there and open them; each tap on their coins
    moves one to the warden, until the crates hold nothing and their slot is drawn empty."""
    crate = local_positions(scene, "Cover crates")[0]
    tap_until(w, (FIRST_CELL[0] + crate[0], crate[1], FIRST_CELL[1] + crate[2]), "CONTENTS")
    x, y, png = w.wait_for("Coin", attempts=20)
    if x > WIDTH // 2:
        w.fail("the crates' coins are not on the contents' side (%s)" % png)
    for _ in range(10):
        w.tap(x, y)
        png = w.shot("container-taken")
        if not any(word == "Coin" and wx < WIDTH // 2 for word, wx, _ in w.words(png)):
            break
    else:
        w.fail("the crates' coins did not all move to the warden (%s)" % png)
    if not w.find(png, "Coin"):
        w.fail("the taken coins are not among the warden's (%s)" % png)
    x, y, _ = w.wait_for("BACK")
    w.tap(x, y)
    w.wait_gone("CONTENTS")
    say("the crates' coins were taken and their slot shows empty")


def trade(w):
    """A tap on the trader's body (projected from the scene, over his feet's ring) selects him, a second
    walks the warden up and opens his talk; "Show me." opens the trade, where a grenade offered for
    nothing is sold."""
    trader = world["Trader"]
    x, y, _ = tap_until(w, (trader[0], trader[1] + MIDDLE, trader[2]), "Show")
    w.tap(x, y)
    x, y, png = w.wait_for("Grenade", attempts=60, name="trade")
    if not w.find(png, "WARES"):
        w.fail("the trade screen does not show the trader's wares (%s)" % png)
    w.tap(x, y)
    (x, y), png = w.wait(lambda png: any(word == "Grenade" and wy > 300 for word, _, wy in w.words(png)) and
                         w.find(png, "TRADE"), "the grenade offered")
    w.tap(x, y)
    w.wait(lambda png: not any(word == "Grenade" and wy > 300 for word, _, wy in w.words(png)) and png,
           "the trade made")
    say("a grenade was offered and the trade made")
    x, y, _ = w.wait_for("BACK")
    w.tap(x, y)
    w.wait_gone("WARES")


def in_battle(w, png):
    """Whether the frame shows the battle's row of action points across the top (its wooden frame)."""
    r, g, b = w.pixel(png, 418, 40)
    return 100 <= r <= 150 and 80 <= g <= 115 and 45 <= b <= 80


def turn_begun(w, png):
    """Whether the frame shows a turn of the player's begun: the row's icons all light."""
    return in_battle(w, png) and w.pixel(png, 432, 40)[0] > 200 and w.pixel(png, 702, 40)[0] > 200


def points_spent(w, png):
    return sum(1 for k in range(10) if w.pixel(png, 432 + 30 * k, 40)[0] < 100)


def zone_buttons(w, png):
    """The action panel's zone buttons as read, each by its caption or the chance under it (a reading may
    miss either): what was read and the point to tap, told apart by where they are drawn."""
    zones = []
    for word, x, y in w.words(png):
        if re.fullmatch(r"(BODY|ARMS|HEAD|LEGS)\W?", word):
            at = y + 10
        elif "%" in word:
            at = y - 8
        else:
            continue
        if all(abs(x - seen[1]) > 30 for seen in zones):
            zones.append((word, x, at))
    return zones


def bracket_health(w, png, feet):
    """The health the target's bracket shows under its feet, or None."""
    for word, x, y in w.words(png):
        if word.isdigit() and abs(x - feet[0]) < 30 and 0 < y - feet[1] < 60:
            return int(word)
    return None


def alert_ring(w, png):
    """The centre of an armed hostile's orange ring at its feet out of a battle, or None."""
    found = w.blob(png, lambda r, g, b: r > 120 and b < 30 and 2 * g < r and g > 25)
    return found and found[:2]


def around(point, reach=160):
    return point[0] - reach, point[1] - reach, point[0] + reach, point[1] + reach


def struck(w, png, feet):
    """What rises over the warden's feet when he is struck at, as read: a miss, the damage or the defeat's
    line, or None."""
    crop = png[:-4] + "-over.png"
    area = "160x90+%d+%d" % (max(feet[0] - 80, 0), max(feet[1] - 100, 0))
    subprocess.run(["convert", png, "-crop", area, "+repage", crop], check=True)
    # The defeat's line may rise with the last damage: it is told first.
    read = [word for scale, level in ((3, 60), (3, 40)) for word, _, _ in w.reading(crop, scale, level)
            if re.fullmatch(r"Miss|\d{1,2}|Defeated", word)]
    return "Defeated" if "Defeated" in read else read[0] if read else None


class Watch:
    """Raw frames of the window taken on a thread of their own, the last ones kept, while the turns' frames
    are read: a line up for a few seconds (the defeat's) can fall between two frames that are read, as
    reading one takes longer on a busy machine. Only what is looked for later is turned into a picture."""

    def __init__(self, w, kept=40, every=0.15):
        self.w, self.kept, self.every, self.frames, self.count = w, kept, every, [], 0
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while self.running:
            path = os.path.join(scratch, "watch-%03d.xwd" % (self.count % (self.kept + 1)))
            self.count += 1
            if subprocess.run(["xwd", "-silent", "-id", self.w.window, "-out", path]).returncode == 0:
                self.frames = (self.frames + [path])[-self.kept:]
            time.sleep(self.every)

    def stop(self):
        """Stops the watch and gives the kept frames, oldest first."""
        self.running = False
        self.thread.join()
        return list(self.frames)


def defeat_in(w, frames, feet):
    """The first of the raw frames showing the defeat's line over the warden's feet, as a picture, or None."""
    for raw in frames:
        png = raw[:-4] + ".png"
        subprocess.run(["convert", raw, png], check=True)
        if struck(w, png, feet) == "Defeated":
            return png
    return None


def hostile_turn(w, name, before, watching=False):
    """The hostile's turn after END TURN, until the player's is back: what it was seen doing (closing in,
    which moves its ring against the warden's feet, or striking, which shows a miss or the damage over
    him) or None, and whether the battle is over instead."""
    feet, ring = ground(w, before, "blue"), w.ring(before)
    if not feet or not ring:
        w.fail("the warden and the %s are not both seen in %s" % (name, before))
    start = (ring[0] - feet[0], ring[1] - feet[1])
    # The watch in a list, as the turn may start it again.
    watch = [Watch(w)] if watching else None
    try:
        return watched_turn(w, name, feet, ring, start, watch)
    finally:
        if watch:
            watch[0].stop()


def watched_turn(w, name, feet, ring, start, watch):
    moved, strikes, handed, away = False, [], False, 0
    # The row of action points is put away while the hostile acts and the player's turn brings it back;
    # when it stays away, the battle is over (the last shot may have felled the hostile). The camera
    # follows the two: each frame is searched around where they were, which keeps up with a short line.
    for _ in range(240):
        png = w.shot()
        away = 0 if in_battle(w, png) else away + 1
        if watch and away == 1:
            # The row went away: the battle may be over. The defeat's line stays up a few seconds, which
            # the watch takes in full before its frames are looked at.
            time.sleep(4)
            found = defeat_in(w, watch[0].stop(), feet)
            if found:
                shutil.copy(found, os.path.join(scratch, "defeat.png"))
                break
            watch[0] = Watch(w)
        if away > 40:
            return None, True
        feet = ground(w, png, "blue", around(feet)) or ground(w, png, "blue") or feet
        ring = w.ring(png, around(ring)) or w.ring(png) or ring
        if abs(ring[0] - feet[0] - start[0]) + abs(ring[1] - feet[1] - start[1]) > 10:
            moved = True
        word = struck(w, png, feet)
        if word == "Defeated":
            shutil.copy(png, os.path.join(scratch, "defeat.png"))
            break
        if word and (not strikes or strikes[-1] != word):
            strikes.append(word)
            shutil.copy(png, os.path.join(scratch, "struck.png"))
        handed = handed or not turn_begun(w, png)
        if handed and turn_begun(w, png):
            break
        time.sleep(0.3)
    else:
        w.fail("the player's turn did not come back after the %s's (last %s)" % (name, png))
    seen = (["closed in"] if moved else []) + (["struck (%s)" % " ".join(strikes)] if strikes else [])
    return " and ".join(seen) or None, False


def fight_start(w):
    """Taps on the hostile's body until a battle begins, then frames until the player's turn."""
    # Its body is found over the ring at its feet (red, or out of a battle an armed one's orange), and it
    # may roam. The first tap selects it, the next walks the warden up, which starts the battle.
    for _ in range(12):
        png = w.shot()
        if in_battle(w, png):
            break
        feet = w.ring(png) or alert_ring(w, png)
        if not feet:
            w.fail("no hostile's ring in %s" % png)
        w.tap(feet[0], feet[1] - 8)
        for _ in range(6):
            if in_battle(w, w.shot()):
                break
    w.wait(lambda png: turn_begun(w, png) and png, "the player's turn", attempts=240)


def fight(w, name, zones_of_it):
    """A fight with the hostile of that name, started by taps on its body, played turn by turn with the
    weapon: in the player's turn a tap on its body shows its bracket with its health, a second opens the
    action panel with a button for each of its zones, whose choice makes the attack; END TURN hands the
    turn to it, and it acts. The fight is won when its bracket is gone with the battle's action points."""
    fight_start(w)
    healths, panel_kept, turns, acts, selecting, looks = [], False, 0, [], False, 0
    for _ in range(300):
        png = w.shot()
        if not in_battle(w, png):
            break
        feet = w.ring(png)
        if not feet:
            break
        # Once the turn's points are spent, or while the hostile has not yet been seen acting (one hit of
        # the weapon may fell it), END TURN hands the turn to the hostile, which closes in or strikes until
        # the player's turn is back.
        if points_spent(w, png) >= 9 or (not acts and turns < 2):
            turns += 1
            x, y, _ = w.wait_for("TURN")
            w.tap(x - 20, y)
            seen, over = hostile_turn(w, name, png)
            if seen:
                acts.append(seen)
            if over:
                break
            continue
        zones = zone_buttons(w, png)
        if zones:
            if not panel_kept:
                # A button per zone, also where the panel's page has more: a reading may miss one.
                for _ in range(10):
                    if len(zones) == zones_of_it:
                        break
                    png = w.shot()
                    zones = zone_buttons(w, png)
                else:
                    w.fail("the action panel does not show the %s's %d zones (%s)" % (name, zones_of_it, png))
                shutil.copy(png, os.path.join(scratch, "action-panel.png"))
                panel_kept = True
            spent = points_spent(w, png)
            _, x, y = zones[-1]
            w.tap(x, y)
            w.wait(lambda png: points_spent(w, png) > spent and png, "the zone's attack", attempts=60)
            # The panel closes as the shot is made: a frame drawn before that would be read as a panel.
            w.wait(lambda png: not zone_buttons(w, png) and png, "the action panel closed", attempts=60)
            continue
        health = bracket_health(w, png, feet)
        if health is not None:
            healths.append(health)
        elif selecting and looks < 3:
            # The tap that selected it shows its bracket: a reading of the health may need another frame.
            looks += 1
            continue
        selecting, looks = health is None, 0
        w.tap(feet[0], feet[1] - 8)
    else:
        w.fail("the fight with the %s did not end (last %s)" % (name, png))
    if not panel_kept:
        w.fail("no action panel was seen in the fight with the %s" % name)
    # Fallen, it shows no bracket: its health is gone.
    if feet:
        w.tap(feet[0], feet[1] - 8)
        for _ in range(4):
            png = w.shot()
            if w.find(png, name):
                w.fail("the %s still shows its bracket after the fight (%s)" % (name, png))
    # Its health falls as it is hit: read in the bracket while it stands, gone once it has fallen (a boar
    # falls to one hit of the weapon).
    healths.append(0)
    if not healths[0] or min(healths) >= healths[0]:
        w.fail("the %s's health did not fall: %s" % (name, healths))
    if not acts:
        w.fail("the %s did nothing in its %d turns" % (name, turns))
    say("the %s fight was won after %d turns of its own, where it %s: its health read %s" %
        (name, turns, ", ".join(acts), " ".join(map(str, healths))))
    return acts


def lose(w, name):
    """A fight lost: in each of the player's turns END TURN hands the turn to the hostile, which acts on
    it, until the warden falls. The defeat shows at once, its line over him, and a few seconds on the run
    comes back without a restart: the warden stands at the respawn in the first room, where the elder's
    figure locates the camera. What the hostile was seen doing."""
    acts = []
    defeat = os.path.join(scratch, "defeat.png")
    for turn in range(1, 31):
        # The player's turn, or the first room again, where the elder stands: the run came back.
        png = w.wait(lambda png: (turn_begun(w, png) or ground(w, png, "purple")) and png, "the player's turn",
                     attempts=240)[1]
        if not turn_begun(w, png):
            break
        x, y, _ = w.wait_for("TURN")
        w.tap(x - 20, y)
        seen, _ = hostile_turn(w, name, png, watching=True)
        if seen:
            acts.append(seen)
        if os.path.exists(defeat):
            break
    else:
        w.fail("the warden stood through 30 turns of the %s's" % name)
    if not os.path.exists(defeat):
        w.fail("no defeat was read over the fallen warden (last %s)" % png)
    if not acts:
        w.fail("the %s did nothing in the %d turns before the defeat" % (name, turn))
    say("the %s won after %d turns, where it %s; the defeat showed" % (name, turn, ", ".join(acts)))
    # The first room comes back: the elder's figure is seen again.
    w.wait(lambda png: ground(w, png, "purple") and w.find(png, "INVENTORY") and png, "the run again",
           attempts=200, name="respawn")
    w.wait(lambda png: warden_near(w, png, RESPAWN) and png, "the warden standing at the respawn", attempts=60)
    say("the warden stands again at the respawn")


def recovery_holds(w, names):
    """Two taps on the recovery container by the respawn walk the warden there and open it: its side of
    the screen shows the names, each on one slot."""
    x, y, png = tap_until(w, world["Recovery"], "CONTENTS")
    _, png = w.wait(lambda png: all(w.find(png, name) for name in names) and png,
                    "the recovery container with %s" % " ".join(names), attempts=20)
    shutil.copy(png, os.path.join(scratch, "recovery.png"))
    for name in names:
        slots = []
        for word, x, y in w.words(png):
            if word == name and x < WIDTH // 2 and all(abs(x - sx) + abs(y - sy) > 30 for sx, sy in slots):
                slots.append((x, y))
        if len(slots) != 1:
            w.fail("the recovery container shows %s on %d slots (%s)" % (name, len(slots), png))
    x, y, _ = w.wait_for("BACK")
    w.tap(x, y)
    w.wait_gone("CONTENTS")
    say("the recovery container shows %s, each once" % " ".join(names))


def saved(w, key):
    records = w.preferences()
    index = records.get("SaveIndex", ("i", "0"))[1]
    return records.get("Save%s.%s" % (index, key), (None, None))[1]


def check_saved_run(w):
    """What the store holds after the close: the tutorial finished (in its own slot), the warden's items
    (the crates' coins, one grenade of two after the sale), the opened crates emptied and the maze."""
    records = w.preferences()
    tutorial_state = [v[1] for k, v in records.items() if re.fullmatch(r"Save\d+\.Tutorial", k)]
    if tutorial_state != ["4"]:
        w.fail("the store does not hold the finished tutorial: %s" % tutorial_state)
    items = saved_strings(saved(w, "Items") or "|")
    if sorted(items) != ["Coin:3", "Grenade:1"]:
        w.fail("the store holds the warden's items as %s" % items)
    opened = [k[:-len(".Opened")] for k, v in records.items() if ".Container.crate" in k and k.endswith(".Opened")]
    if len(opened) != 1 or saved_strings(records[opened[0] + ".Items"][1]) != []:
        w.fail("the store does not hold the one opened crate emptied: %s" % opened)
    if not saved(w, "MazeLayout"):
        w.fail("the store holds no maze")
    say("the store holds the finished tutorial, the warden's %s, the emptied crates and the maze" % " ".join(items))


def saved_numbers(text, kind):
    """The numbers of an array as the game stores it: a base64 kind byte, then each number of four bytes."""
    import base64
    import struct
    data = base64.b64decode(text)[1:]
    return struct.unpack("<%d%s" % (len(data) // 4, kind), data[:len(data) // 4 * 4])


def saved_floats(text):
    return saved_numbers(text, "f")


def saved_ints(text):
    return saved_numbers(text, "i")


def settled(w, attempts=60):
    """Frames until the warden's figure stands still in two in a row (he stopped, and the camera that
    follows him with him), or a battle shows; that frame."""
    last = None
    for _ in range(attempts):
        png = w.shot()
        feet = ground(w, png, "blue")
        if in_battle(w, png) or (feet and last and abs(feet[0] - last[0]) <= 1 and abs(feet[1] - last[1]) <= 1):
            return png
        last = feet
    w.fail("the warden never stood still (last %s)" % png)


def walk_to(w, at, to, until=lambda png: False, stride=7.0):
    """Taps on the floor a stride at a time along the straight way from the world point where the warden
    stands to another, each seen through the camera that his figure locates in the frame; where he stands
    then and the frame. It stops when a battle begins or a frame shows what the check looks for."""
    while True:
        png = settled(w)
        if in_battle(w, png) or until(png):
            return at, png
        dx, dz = to[0] - at[0], to[2] - at[2]
        length = math.hypot(dx, dz)
        if length < 0.5:
            return at, png
        k = min(1.0, stride / length)
        ahead = (at[0] + dx * k, 0.0, at[2] + dz * k)
        feet = ground(w, png, "blue")
        if not feet:
            w.fail("the warden is not seen in %s" % png)
        still = os.path.join(scratch, "walk-from.png")
        shutil.copy(png, still)
        w.tap(*project(ahead, rig_seeing((at[0], 0.0, at[2]), feet)))
        # He sets off before he is waited for to stand: the camera following him lags, so his figure
        # leaves its place, and the walls and crates go by.
        for _ in range(12):
            now = w.shot()
            moved = ground(w, now, "blue")
            if in_battle(w, now) or not moved or abs(moved[0] - feet[0]) + abs(moved[1] - feet[1]) > 2 or \
                    w.changed(still, now, (0, 60, WIDTH, 560)) > 0.02:
                break
        at = ahead


def check_saved_defeat(w, maze, items):
    """What the store holds after the defeat and the close: the same maze, one death, the run going on
    again, and the recovery container holding what the warden carried and the kit's bandages, each once."""
    if saved(w, "MazeLayout") != maze:
        w.fail("the continued run's maze differs: %s against %s" % (saved(w, "MazeLayout"), maze))
    if saved(w, "DeathCount") != "1" or saved(w, "State") != "1":
        w.fail("the store holds %s deaths and the run's state %s" % (saved(w, "DeathCount"), saved(w, "State")))
    held = saved_strings(saved(w, "Container.Recovery.Items") or "|")
    if sorted(held) != sorted(saved_strings(items) + ["Bandage:2"]):
        w.fail("the recovery container holds %s for the warden's %s and the kit" % (held, saved_strings(items)))
    say("the store holds the same maze, one death and the recovery container's %s" % " ".join(held))


def to_the_hold(w, stood, maze):
    """From where the warden stood at the close, through the doorway of the first room (a dead end) into
    the hold beyond it, until its gunner (spawned as he comes near its spot) is seen or a battle begins."""
    # The saved maze: each cell's walls, then its tile. The first room's doorway is on its north side (the
    # grid's bottom, toward the second row) or its east; the gunner's spot is 20 units along both ways
    # from the next room's middle.
    walls = saved_ints(maze)[0]
    along = (0, 1) if not walls & 8 else (1, 0)
    way = lambda ahead, aside: (FIRST_CELL[0] + along[0] * ahead + along[1] * aside, 0.0,
                                FIRST_CELL[1] + along[1] * ahead + along[0] * aside)
    at = (stood[0], 0.0, stood[2])
    for to in (way(21, 0), way(33, 0), way(70, 12)):
        at, png = walk_to(w, at, to, lambda png: alert_ring(w, png))
        if in_battle(w, png) or alert_ring(w, png):
            break
    else:
        w.fail("no gunner came in sight in the hold (%s)" % png)
    fight_start(w)


def inventory_holds(w, names):
    """INVENTORY opens the warden's items, which show the names; BACK closes it."""
    x, y, _ = w.wait_for("INVENTORY", attempts=200)
    w.tap(x, y)
    _, png = w.wait(lambda png: all(w.find(png, name) for name in names) and png,
                    "the inventory with %s" % " ".join(names), attempts=60)
    shutil.copy(png, os.path.join(scratch, "inventory.png"))
    x, y, _ = w.wait_for("BACK")
    w.tap(x, y)


def drag_and_wheel(w):
    """A left-drag on the floor pans the camera, which moves the elder's figure across the frame, and the
    wheel's notches (a pinch) zoom it, which changes the whole view."""
    png = w.shot("before-drag")
    elder = ground(w, png, "purple")
    w.drag((700, 450), (500, 450))
    moved, png = w.wait(lambda png: (lambda now: now and abs(now[0] - elder[0]) > 60 and now)(ground(w, png, "purple")),
                        "the elder moved by the drag", attempts=60)
    say("the drag moved the view by %d pixels" % (moved[0] - elder[0]))
    still = w.shot("before-wheel")
    w.wheel(568, 320, 3)
    w.wait(lambda png: w.changed(still, png, (0, 60, WIDTH, 560)) > 0.2 and png, "the wheel's zoom", attempts=60)
    say("the wheel zoomed the view")


def close(w):
    status = w.close_request(wm_close)
    if status != 0:
        w.fail("the player ended with status %d after the close request" % status)
    faults = w.log_faults()
    if faults:
        w.fail("the log shows an exception or a consistency warning: %s" % faults[:5])


def main():
    shutil.rmtree(scratch, ignore_errors=True)
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    w = GameWindow(player, bundle, home, os.path.join(scratch, "player.log"), SEED, NAME)
    try:
        play_tutorial(w)
        say("the tutorial played to its end and the title shows")
        x, y, _ = w.wait_for("EASY")
        w.tap(x, y)
        w.wait_for("INVENTORY", attempts=200, name="run")
        character_sheet(w)
        walk(w)
        loot(w)
        trade(w)
        # The crates emptied, a battle starts, which saves the world with them.
        fight(w, "Boar", 2)
        close(w)
        check_saved_run(w)
        maze, items, stood = saved(w, "MazeLayout"), saved(w, "Items"), saved(w, "Position")
    finally:
        w.close()
    # The next start continues the run in the same maze with what the warden carried, and loses a fight
    # to the gunner of the room north of the first, whose doorway is the first room's only one.
    w = GameWindow(player, bundle, home, os.path.join(scratch, "player.log"), SEED, NAME)
    try:
        x, y, _ = w.wait_for("CONTINUE", attempts=200, name="title-again")
        w.tap(x, y)
        inventory_holds(w, ["Coin", "Grenade"])
        say("the continued run's inventory shows the coins and the grenade")
        to_the_hold(w, saved_floats(stood), maze)
        lose(w, "Gunner")
        recovery_holds(w, ["Coin", "Grenade", "Band"])
        drag_and_wheel(w)
        close(w)
        check_saved_defeat(w, maze, items)
    finally:
        w.close()


if __name__ == "__main__":
    main()
