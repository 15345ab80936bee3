#!/usr/bin/env python3
"""The game played through as a person plays it with the mouse, in the shipped game's window (run under
xvfb-run) on a fresh preference folder: the first launch's tutorial to the title; a run on EASY where
CHARACTER opens the sheet without the warden walking, a tap on the floor walks him, the room's crates are
emptied into his pack and a grenade is sold to the trader, picked by a tap on his body; a fight with the boar
won with the weapon through the action panel, where its health falls and it acts on its turn (it closes in, or
a miss or its damage rises over the warden), after which a tap on the floor walks him on; the window's close,
whose store holds all of it; the next start's CONTINUE with the same maze and what he carried, a walk along
the next room's walls up behind its gunner and a fight begun in the weapon's reach and won through the action
panel, where his health falls and he closes in or shoots on his turns (a lost fight is the defeat, and another
is fought from the respawn until one is won), after which the store holds the felled gunner as gone for good;
where none was lost, a third start walks on through his empty hold into the next, whose gunner shoots the
warden down turn after turn: the defeat's line over him, then without a restart the warden at the respawn and
the recovery container holding what he carried and the kit, each once; a drag pans the camera and the wheel
zooms it, and the store holds the death and the recovery container. Only X events reach the game, at places
found in its frames (captions read by tesseract, figures by their colours) or projected from the scene's world
positions through the run's camera; the frames are read from the window, the save from the preference file.
    play-window.py <plimo-player> <game bundle> <run scene description> <plimo-test-wm-close> <scratch folder>"""
import functools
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
from game_window import (FIGURES, MIDDLE, ONE_THREAD, WIDTH, GameWindow, lamp_fix, local_positions, play_tutorial,
                         project, raw_pixel, rig_seeing, saved_strings, scene_positions)

# The maze's sizes and where its people stand come from the maze's own description.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "SampleData", "Game",
                                "Making"))
import tiles  # noqa: E402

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


def row_of(pixel):
    """The battle's row of action points across the top as a pixel lookup shows it: "begun" when its
    icons all light (a turn of the player's begun), "shown" when some are spent, None when it is away
    (the hostile's turn, or no battle). Its wooden frame tells it is there."""
    r, g, b = pixel(418, 40)
    if not (100 <= r <= 150 and 80 <= g <= 115 and 45 <= b <= 80):
        return None
    return "begun" if pixel(432, 40)[0] > 200 and pixel(702, 40)[0] > 200 else "shown"


def in_battle(w, png):
    return row_of(lambda x, y: w.pixel(png, x, y)) is not None


def turn_begun(w, png):
    return row_of(lambda x, y: w.pixel(png, x, y)) == "begun"


def points_spent(w, png):
    return sum(1 for k in range(10) if w.pixel(png, 432 + 30 * k, 40)[0] < 100)


def zone_caption(word):
    """The zone a caption reading stands for: three of its four letters in place will do (the first
    button's caption is read as "BOLY" now and then)."""
    letters = re.sub(r"\W", "", word).upper()
    return next((zone for zone in ZONES if len(letters) == 4 and sum(a == b for a, b in zip(letters, zone)) >= 3),
                None)


def zone_buttons(w, png):
    """The action panel's zone buttons as read, each by its caption or the chance under it (a reading may
    miss either): what was read and the point to tap, told apart by where they are drawn."""
    zones, words = [], w.words(png)
    for word, x, y in words:
        caption = zone_caption(word)
        if caption:
            word, at = caption, y + 10
        elif re.fullmatch(r"\d{1,3}%\W?", word):
            at = y - 8
        else:
            continue
        if all(abs(x - seen[1]) > 30 for seen in zones):
            zones.append((word, x, at))
    # A chance read without its sign ("95" for 95%) counts on the row of the chances read.
    row = next((y for word, _, y in words if re.fullmatch(r"\d{1,3}%\W?", word)), None)
    for word, x, y in words:
        if row is not None and abs(y - row) <= 6 and re.fullmatch(r"\d{2,3}\W{0,2}", word) and \
                all(abs(x - seen[1]) > 30 for seen in zones):
            zones.append((word, x, y - 8))
    return zones


def bracket_health(w, png, feet):
    """The health the target's bracket shows under its feet, or None."""
    for word, x, y in w.words(png):
        if word.isdigit() and abs(x - feet[0]) < 30 and 0 < y - feet[1] < 60:
            return int(word)
    return None


def close_health(w, png, feet):
    """The health in the target's bracket read closely, or None: the box of its number enlarged and read
    for digits alone at two thresholds, which must agree (a reading of the whole frame takes an 8 for a 3
    now and then)."""
    at = next(((x, y) for word, x, y in w.words(png)
               if word.isdigit() and abs(x - feet[0]) < 30 and 0 < y - feet[1] < 60), None)
    if not at:
        return None
    crop, read = png[:-4] + "-health.png", set()
    for level in (50, 60):
        if subprocess.run(["convert", png, "-crop", "50x24+%d+%d" % (at[0] - 25, at[1] - 12), "+repage", "-resize",
                           "400%", "-colorspace", "Gray", "-threshold", "%d%%" % level, "-negate", crop],
                          stderr=subprocess.DEVNULL).returncode:
            return None
        read.add(subprocess.run(["tesseract", crop, "-", "--psm", "7", "-c", "tessedit_char_whitelist=0123456789"],
                                capture_output=True, text=True, env=ONE_THREAD).stdout.strip())
    number = read.pop() if len(read) == 1 else ""
    return int(number) if number.isdigit() else None


def alert_ring(w, png):
    """The centre of an armed hostile's orange ring at its feet out of a battle, or None."""
    found = w.blob(png, lambda r, g, b: r > 120 and b < 30 and 2 * g < r and g > 25)
    return found and found[:2]


def around(point, reach=160):
    return point[0] - reach, point[1] - reach, point[0] + reach, point[1] + reach


def struck(w, png, feet, lit=False):
    """What rises over the warden's feet when he is struck at, as read: a miss, the damage or the defeat's
    line, or None. The frame may be a raw one of the window; with lit asked, the crop is read only when
    it holds the bright pixels of a line (a damage number is up for a second, so a watch's frames are
    many, and most show none)."""
    crop = png[:-4] + "-over.png"
    area = "160x90+%d+%d" % (max(feet[0] - 80, 0), max(feet[1] - 100, 0))
    # A watch's frame may be written over as it is read: it is passed over then.
    if subprocess.run(["convert", png, "-crop", area, "+repage", crop], stderr=subprocess.DEVNULL).returncode:
        return None
    if lit:
        share = subprocess.run(["convert", crop, "-channel", "R", "-separate", "-threshold", "85%", "-format",
                                "%[fx:mean]", "info:"], capture_output=True, text=True).stdout
        if float(share or 0) < 0.008:
            return None
    # The defeat's line may rise with the last damage: it is told first.
    read = [word for scale, level in ((3, 60), (3, 40)) for word, _, _ in w.reading(crop, scale, level)
            if re.fullmatch(r"Miss|\d{1,2}|Defeated", word)]
    return "Defeated" if "Defeated" in read else read[0] if read else None


class Watch:
    """Raw frames of the window taken on a thread of their own, the last ones kept, while the turns' frames
    are read: a line up for a few seconds (the defeat's) can fall between two frames that are read, as
    reading one takes longer on a busy machine. Only what is looked for later is turned into a picture."""

    def __init__(self, w, kept=40, every=0.15):
        self.w, self.kept, self.every, self.frames, self.count, self.numbered = w, kept, every, [], 0, []
        # Whether a frame showed the player's turn left (its row away or spent): the hostile's turn can
        # pass between two frames that are read.
        self.left_turn = False
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while self.running:
            path = os.path.join(scratch, "watch-%03d.xwd" % (self.count % (self.kept + 1)))
            self.count += 1
            if subprocess.run(["xwd", "-silent", "-id", self.w.window, "-out", path]).returncode == 0:
                self.frames = (self.frames + [path])[-self.kept:]
                self.numbered = (self.numbered + [(self.count, path)])[-self.kept:]
                if not self.left_turn:
                    self.left_turn = row_of(lambda x, y: raw_pixel(path, x, y) or (0, 0, 0)) != "begun"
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
    moved, strikes, handed, away, looked = False, [], False, 0, -1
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
            looked = -1
        if away > 40:
            return None, True
        feet = ground(w, png, "blue", around(feet)) or ground(w, png, "blue") or feet
        ring = w.ring(png, around(ring)) or w.ring(png) or ring
        if abs(ring[0] - feet[0] - start[0]) + abs(ring[1] - feet[1] - start[1]) > 10:
            moved = True
        words = [(struck(w, png, feet), png)]
        if watch and watch[0].numbered:
            # The watch's newest frames since the last look, every third one (a line is up for a second),
            # but the newest, which its thread may still be writing.
            newest = watch[0].numbered[-1][0]
            for number, raw in list(watch[0].numbered)[:-1]:
                if number > max(looked, newest - 14) and number % 3 == 0:
                    words.append((struck(w, raw, feet, lit=True), raw))
            looked = newest - 1
        defeat = next((shown for word, shown in words if word == "Defeated"), None)
        if defeat:
            subprocess.run(["convert", defeat, os.path.join(scratch, "defeat.png")], stderr=subprocess.DEVNULL)
            if not os.path.exists(os.path.join(scratch, "defeat.png")):
                shutil.copy(png, os.path.join(scratch, "defeat.png"))
            break
        for word, shown in words:
            if word and (not strikes or strikes[-1] != word):
                strikes.append(word)
                subprocess.run(["convert", shown, os.path.join(scratch, "struck.png")], stderr=subprocess.DEVNULL)
        handed = handed or not turn_begun(w, png) or bool(watch and watch[0].left_turn)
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
    for taps in range(13):
        png = w.shot()
        if in_battle(w, png):
            break
        if taps == 12:
            w.fail("no battle began with taps on the hostile's body (last %s)" % png)
        feet = w.ring(png) or alert_ring(w, png)
        if not feet:
            w.fail("no hostile's ring in %s" % png)
        w.tap(feet[0], feet[1] - 8)
        for _ in range(6):
            if in_battle(w, w.shot()):
                break
    w.wait(lambda png: turn_begun(w, png) and png, "the player's turn", attempts=240)


def fight(w, name, zones_of_it, aim=None, hand_over=True, may_lose=False):
    """A fight with the hostile of that name, started by taps on its body, played turn by turn with the
    weapon: in the player's turn a tap on its body shows its bracket with its health, a second opens the
    action panel with a button for each of its zones, whose choice (the aim's caption, its first when
    not read, or else the last) makes the attack; an aim may also be a choice made from the healths read
    and what the hostile was seen doing, where no caption hands the turn over. When the hostile stands
    beyond the weapon's reach, the second tap walks the warden up to it. END TURN hands the turn to the
    hostile once the turn's points are spent or no tap spends more, and at once while it has not yet been
    seen acting when the hand over is asked for. The fight is won when its bracket is gone with the
    battle's action points. What the hostile was seen doing and the healths read, or None when the warden
    fell where a loss may be."""
    fight_start(w)
    healths, panel_kept, turns, acts, selecting, looks, idle, lost, last = [], False, 0, [], False, 0, 0, 0, None
    for _ in range(400):
        png = w.shot()
        if not in_battle(w, png):
            break
        feet = w.ring(png)
        if not feet:
            # The battle goes on, so the hostile stands: a frame where it is hidden (by the warden, or as
            # the camera swings) is passed over.
            lost += 1
            if lost > 20:
                w.fail("the %s is not seen in the battle (last %s)" % (name, png))
            continue
        lost = 0
        # Once the turn's points are spent, or the taps spend no more (the hostile has drawn out of the
        # walk and the weapon's reach), or while the hostile has not yet been seen acting (one hit of the
        # weapon may fell it), END TURN hands the turn to the hostile, which closes in or strikes until
        # the player's turn is back.
        spent = points_spent(w, png)
        chosen = aim(healths, spent) if callable(aim) else aim
        if spent >= 9 or idle >= 8 or (hand_over and not acts and turns < 2):
            x, y, now = w.wait_for("TURN")
            if not in_battle(w, now):
                # The last blow felled it as the frame before was taken.
                break
            turns += 1
            idle, last = 0, None
            w.tap(x - 20, y)
            seen, over = hostile_turn(w, name, png, watching=True)
            if os.path.exists(os.path.join(scratch, "defeat.png")):
                if may_lose:
                    say("the warden fell in the fight with the %s after %d turns of its own, where it %s: its "
                        "health read %s" % (name, turns, ", ".join(acts + [seen or "?"]), " ".join(map(str, healths))))
                    return None
                w.fail("the warden fell in the fight with the %s after %d turns of its own, where it %s: "
                       "its health read %s" % (name, turns, ", ".join(acts + [seen or "?"]),
                                              " ".join(map(str, healths))))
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
                shutil.copy(png, os.path.join(scratch, "action-panel-%s.png" % name.lower()))
                panel_kept = True
            # The aimed zone by its caption, or by its place among all the buttons when the caption was
            # not read; a reading that missed a button is read again.
            named = [zone for zone in zones if chosen and zone[0].startswith(chosen)]
            if not named and len(zones) != zones_of_it:
                continue
            place = ZONES.index(chosen) if chosen in ZONES else 0 if chosen else -1
            _, x, y = named[0] if named else sorted(zones, key=lambda zone: zone[1])[place]
            w.tap(x, y)
            w.wait(lambda png: points_spent(w, png) > spent and png, "the zone's attack", attempts=60)
            # The panel closes as the shot is made: a frame drawn before that would be read as a panel.
            w.wait(lambda png: not zone_buttons(w, png) and png, "the action panel closed", attempts=60)
            idle, last = 0, None
            continue
        health = (close_health if callable(aim) else bracket_health)(w, png, feet)
        if health is not None:
            healths.append(health)
            if callable(aim) and (len(healths) < 2 or healths[-2] != health):
                # The choice goes by the health: it is taken once two frames read the same.
                continue
        elif selecting and looks < 3:
            # The tap that selected it shows its bracket: a reading of the health may need another frame.
            looks += 1
            continue
        selecting, looks = health is None, 0
        idle, last = idle + 1 if spent == last else 0, spent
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
    # A hostile handed the turn at once must be seen acting; one fought from the first turn may fall in
    # it, or act unseen (a missed shot's line read in no frame).
    if not acts and hand_over:
        w.fail("the %s did nothing in its %d turns" % (name, turns))
    say("the %s fight was won after %d turns of its own, where it %s: its health read %s" %
        (name, turns, ", ".join(acts), " ".join(map(str, healths))))
    return acts, healths


# The action panel's zone buttons from the left; each zone's factors of the chance and of the damage, and
# what a blow takes from the gunner's 60: the weapon's 12 and the warden's strength of 5, times the
# damage factor (his body 17, an arm 25.5, his head 34, a leg 8.5), so that his health, shown rounded,
# falls by steps of 8.5.
ZONES = ("BODY", "ARMS", "HEAD", "LEGS")
HITS = {"BODY": (1.0, 1.0), "ARMS": (0.75, 1.5), "HEAD": (0.5, 2.0), "LEGS": (1.25, 0.5)}
BLOW, GUNNER, ACCURACY = 17.0, 60.0, 0.84


def zone_chance(zone):
    return min(0.95, ACCURACY * HITS[zone][0])


@functools.lru_cache(maxsize=None)
def felling_chance(steps, blows):
    """The chance that that many blows, each aimed at its best zone, take that many more steps of 8.5
    from the gunner."""
    if steps <= 0:
        return 1.0
    if not blows:
        return 0.0
    return max(zone_chance(zone) * felling_chance(steps - round(2 * HITS[zone][1]), blows - 1) +
               (1 - zone_chance(zone)) * felling_chance(steps, blows - 1) for zone in ZONES)


def felling_aim(healths, spent):
    """Where the next blow at the gunner goes: the zone that gives the turn's blows left (two points each)
    the best chance to fell him, his shots between turns being what fells the warden; where none can,
    the most damage to be expected. By the lowest health read that blows can leave (60 less a whole
    number of steps: a misreading is passed over)."""
    taken = [(GUNNER - h) / (BLOW / 2) for h in healths if 0 <= h <= GUNNER]
    taken = max([round(t) for t in taken if abs(t - round(t)) < 0.15] or [0])
    # Felled once the damage reaches his health: 60 takes 8 steps (7 leave half a point).
    steps = 8 - taken
    blows = max(1, (10 - spent) // 2)
    def worth(zone):
        chance = zone_chance(zone)
        return (chance * felling_chance(steps - round(2 * HITS[zone][1]), blows - 1) +
                (1 - chance) * felling_chance(steps, blows - 1), chance * HITS[zone][1])
    return max(ZONES, key=worth)


def fight_gunner(w, may_lose=False):
    """The fight with the hold's gunner, begun in the warden's reach and fought with the weapon through
    the action panel, aimed as felling_aim says: the bracket reads his health falling while he stands, he
    closes in or shoots on his turns, and the battle ends with him down and the warden standing. False when he felled
    the warden instead, where a loss may be."""
    fought = fight(w, "Gunner", 4, aim=felling_aim, hand_over=False, may_lose=may_lose)
    if fought is None:
        return False
    acts, healths = fought
    # Felled in the warden's first turn, he had none of his own. A turn of his may go on closing in, and
    # a missed shot's line may be read in no frame: the lost fight shows his shots.
    if not acts:
        say("the gunner was felled before he was seen acting")
    elif not any(act.startswith("struck") or " struck" in act for act in acts):
        say("the gunner closed in on his turns, and no shot of his was read")
    png = w.shot("gunner-down")
    if in_battle(w, png) or not ground(w, png, "blue") or struck(w, png, ground(w, png, "blue")) == "Defeated":
        w.fail("the warden does not stand out of the battle after the gunner fight (%s)" % png)
    walks_on(w, "Gunner")
    return True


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
    # The defeat came in its turn, so it struck him down; one that fells him in its first turn may show
    # its shots in no frame that was read.
    acts = acts or ["struck him down unseen"]
    say("the %s won after %d turns, where it %s; the defeat showed" % (name, turn, ", ".join(acts)))
    respawned(w)


def respawned(w):
    """After the defeat's line, the run back without a restart: the warden at the respawn."""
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


def check_saved_felled(w):
    """The felled gunner is gone from the store for good, so that the next start does not raise him where
    he fell; the gunners not yet met have no record."""
    records = w.preferences()
    gunner = lambda key, part: re.fullmatch(r"Save\d+\.Unit\.Gunner[@_]\d+,\d+\.%s" % part, key)
    gone = sorted(k for k, v in records.items() if gunner(k, "Done") and v[1] == "1")
    kept = [k for k in records if gunner(k, "Position")]
    if len(gone) != 1 or kept:
        w.fail("the store holds %s as gone and %s as standing, for the one felled gunner" % (gone, kept))
    say("the store holds the felled gunner as gone: %s" % gone[0])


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


def walks_on(w, name):
    """After a won fight the run is back in play: a tap on the floor beside the warden walks him (a battle
    held open by its fallen foe, or stuck in his turn, shows no row of action points too)."""
    png = settled(w)
    feet = ground(w, png, "blue")
    if in_battle(w, png) or not feet:
        w.fail("the battle with the %s is not over, or the warden is not seen (%s)" % (name, png))
    w.tap(feet[0] - 70, feet[1] + 25)
    for _ in range(20):
        now = w.shot()
        moved = ground(w, now, "blue")
        if in_battle(w, now):
            break
        if not moved or abs(moved[0] - feet[0]) + abs(moved[1] - feet[1]) > 6 or \
                w.changed(png, now, (0, 60, WIDTH, 560)) > 0.02:
            say("after the %s fight a tap on the floor walked the warden" % name)
            return
    w.fail("after the %s fight no tap on the floor walked the warden (%s)" % (name, now))


def walk_to(w, at, to, until=lambda png: False, stride=7.0):
    """Taps on the floor a stride at a time along the straight way from the world point where the warden
    stands to another, each seen through the camera that his figure locates in the frame; where he stands
    then and the frame. It stops when a battle begins or a frame shows what the check looks for. After
    each stride a room's lamp tells where he stopped (a stride may end short by a crate or a wall's end),
    to within a little: the last unit is not walked again, and a point he cannot reach is given up after
    a few strides more than the way takes."""
    strides = math.ceil(math.hypot(to[0] - at[0], to[2] - at[2]) / stride) + 3
    for _ in range(strides + 1):
        png = settled(w)
        if in_battle(w, png) or until(png):
            return at, png
        feet = ground(w, png, "blue")
        if not feet:
            w.fail("the warden is not seen in %s" % png)
        at = lamp_fix(w, png, at, feet, lamps_near(at)) or at
        dx, dz = to[0] - at[0], to[2] - at[2]
        length = math.hypot(dx, dz)
        if length < 1.0:
            return at, png
        k = min(1.0, stride / length)
        ahead = (at[0] + dx * k, 0.0, at[2] + dz * k)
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
    return at, png


def check_saved_defeat(w, maze, items, deaths):
    """What the store holds after the defeats and the close: the same maze, the deaths, the run going on
    again, and the recovery container holding what the warden carried and the kit's bandages, each once
    after one death (a later one leaves what he carried then beside them)."""
    if saved(w, "MazeLayout") != maze:
        w.fail("the continued run's maze differs: %s against %s" % (saved(w, "MazeLayout"), maze))
    if saved(w, "DeathCount") != str(deaths) or saved(w, "State") != "1":
        w.fail("the store holds %s deaths of %d and the run's state %s" %
               (saved(w, "DeathCount"), deaths, saved(w, "State")))
    held = saved_strings(saved(w, "Container.Recovery.Items") or "|")
    names = lambda listed: sorted(entry.split(":")[0] for entry in listed)
    if sorted(held) != sorted(saved_strings(items) + ["Bandage:2"]) and \
            (deaths == 1 or not set(names(saved_strings(items) + ["Bandage:2"])) <= set(names(held))):
        w.fail("the recovery container holds %s for the warden's %s and the kit" % (held, saved_strings(items)))
    say("the store holds the same maze, %d deaths and the recovery container's %s" % (deaths, " ".join(held)))


# The maze (3 x 2 rooms of 56 units): the saved layout holds each cell's walls, row by row, the cell at
# column c and row k standing at (56 c + 27.5, 56 k + 27.5) from the maze's origin; a wall's bit closes
# its side: 2 the row before (south), 4 the next column (east), 8 the next row (north), 16 the column
# before (west). A room with one doorway holds a camp, any other a hold, whose gunner stands 20 units east
# and north of the middle facing south-west, seeing 8 units ahead within 60 degrees of his look.
MAZE = tiles.description()
COLUMNS, ROWS, ROOM = MAZE["maze"]["columns"], MAZE["maze"]["rows"], float(MAZE["tile"]["size"])
SIDES = {2: (0, -1), 4: (1, 0), 8: (0, 1), 16: (-1, 0)}
POST = tuple(MAZE["people"]["hold"][0]["at"])


def maze_cells(maze):
    """The saved maze as {(column, row): the sides open to a neighbour, as steps (dc, dk)}."""
    walls = saved_ints(maze)[:COLUMNS * ROWS]
    return {(i % COLUMNS, i // COLUMNS): [step for bit, step in SIDES.items() if not walls[i] & bit]
            for i in range(COLUMNS * ROWS)}


def room_middle(cell):
    return world["Maze"][0] + ROOM * cell[0] + ROOM / 2 - 0.5, world["Maze"][2] + ROOM * cell[1] + ROOM / 2 - 0.5


def in_room(cell, x, z):
    middle = room_middle(cell)
    return middle[0] + x, 0.0, middle[1] + z


# Each room's lamp, in its corner of the room.
LAMP = MAZE["lamp"]


def lamps_near(at):
    """The lamps of the room of a world point and of the rooms around it, the nearest rooms first."""
    here = int((at[0] - world["Maze"][0]) // ROOM), int((at[2] - world["Maze"][2]) // ROOM)
    cells = sorted(((here[0] + i, here[1] + k) for i in (-1, 0, 1) for k in (-1, 0, 1)),
                   key=lambda c: abs(c[0] - here[0]) + abs(c[1] - here[1]))
    return [(lamp[0], LAMP["height"], lamp[2]) for lamp in (in_room(cell, *LAMP["at"]) for cell in cells)]


def first_hold(maze):
    """The hold beyond the first room (a dead end), with the side it is entered from."""
    cells = maze_cells(maze)
    step = cells[(0, 0)][0]
    hold = (step[0], step[1])
    if len(cells[(0, 0)]) != 1 or len(cells[hold]) < 2:
        raise SystemExit("%s: the maze of seed %d has no hold beyond a first room with one doorway: %s" %
                         (NAME, SEED, cells))
    return hold, step


def next_hold(maze, hold):
    """A hold beyond the first one (a room with more than one doorway), with the side it is entered from."""
    cells = maze_cells(maze)
    onward = [((hold[0] + dc, hold[1] + dk), (dc, dk)) for dc, dk in cells[hold]
              if (hold[0] + dc, hold[1] + dk) != (0, 0) and len(cells[(hold[0] + dc, hold[1] + dk)]) > 1]
    if not onward:
        raise SystemExit("%s: the maze of seed %d has no second hold beyond the first: %s" % (NAME, SEED, cells))
    return onward[0]


# The ways up behind a hold's gunner from the doorway it is entered by, in the room's own units: along the
# walls out of his sight to a few steps north-west (or south-east) of him, where his back is turned. His
# spawner wakes him only while the warden stands 12 to 20 units off: the last leg but one ends some 16
# units from his post, in the middle of that band whatever the walk's small misses, and the last is taken
# in one walk so that his glances (each turns him 10 to 20 degrees) have little time to turn him toward
# the warden.
BEHIND = {(0, 1): ((0, -22), (-10, -5), (-10, 15), (-8, 24), (4.5, 24.5), (16, 25.5)),
          (1, 0): ((-22, 0), (-10, 15), (-8, 24), (4.5, 24.5), (16, 25.5)),
          (0, -1): ((0, 22), (4.5, 24.5), (16, 25.5)),
          (-1, 0): ((22, 0), (24.5, 4.5), (25.5, 16))}


def doorway(cell, step, inside):
    """The point of the doorway of a room toward a neighbour's side, that many units inside the room."""
    return in_room(cell, step[0] * (ROOM / 2 - inside), step[1] * (ROOM / 2 - inside))


def into_hold_unseen(w, stood, hold, entered):
    """From where the warden stood, out of the first room by its doorway and up behind the hold's gunner
    along its walls; then a tap on his body selects him (his bracket shows) and the next walks the warden
    up to him, which starts the battle with the warden's turn, in the weapon's reach. Where he stood."""
    at = (stood[0], 0.0, stood[2])
    first = (hold[0] - entered[0], hold[1] - entered[1])
    legs = [doorway(first, entered, 6), doorway(hold, (-entered[0], -entered[1]), 6)] + \
        [in_room(hold, x, z) for x, z in BEHIND[entered]]
    for k, to in enumerate(legs):
        if k == len(legs) - 1:
            # His spawner wakes him only while the warden stands 12 to 20 units off, as he does here, and
            # looks only every few frames: the last leg waits for his orange ring (for a while: it may lie
            # out of the frame).
            for _ in range(40):
                if alert_ring(w, w.shot()):
                    break
        # The last leg in one tap: it stays in the room, in sight of the camera.
        at, png = walk_to(w, at, to, stride=17.0 if k == len(legs) - 1 else 7.0)
        if in_battle(w, png):
            # His glances turn him as he waits: he may have seen the warden first.
            w.wait(lambda png: turn_begun(w, png) and png, "the player's turn", attempts=240)
            say("the gunner saw the warden on his way up, and the battle began in the warden's turn")
            return
    # His body over the ring at his feet, drawn orange once he is up; where his post is projected through
    # the camera until it is seen.
    gunner = in_room(hold, *POST)
    body = (gunner[0], MIDDLE, gunner[2])
    for _ in range(6):
        png = w.shot()
        if in_battle(w, png):
            break
        feet = ground(w, png, "blue")
        if not feet:
            w.fail("the warden is not seen in %s" % png)
        ring = alert_ring(w, png) or w.ring(png)
        w.tap(*((ring[0], ring[1] - 8) if ring else project(body, rig_seeing(at, feet))))
        # The walk up to him and the battle's start take some frames, the more the slower the game draws.
        for _ in range(30):
            png = w.shot()
            if in_battle(w, png):
                break
    else:
        w.fail("no battle began with taps on the gunner's body (last %s)" % png)
    w.wait(lambda png: turn_begun(w, png) and png, "the player's turn", attempts=240)
    say("the warden came up behind the gunner and the battle began in his turn")


def into_hold_seen(w, near, hold, entered):
    """From the world point where the warden stands, through the doorway of the room before the hold into
    it and on toward its gunner's post, to 16 units short of it, where he waits a while: his spawner calls
    him up only while the warden stands 12 to 20 units off, and looks every few frames. Then on toward the
    post until his orange ring shows (or he sees the warden first), and taps on his body start the
    battle."""
    at = (near[0], 0.0, near[2])
    last = (hold[0] - entered[0], hold[1] - entered[1])
    inside, post = doorway(hold, (-entered[0], -entered[1]), 10), in_room(hold, *POST)
    far = math.hypot(post[0] - inside[0], post[2] - inside[2])
    short = (post[0] + (inside[0] - post[0]) * 16 / far, 0.0, post[2] + (inside[2] - post[2]) * 16 / far)
    # Once there he is up, but his post lies beyond the warden's light and the fog of what he sees: the
    # warden goes on toward it until the gunner's ring shows (or he sees the warden).
    closer = [(post[0] + (inside[0] - post[0]) * k / far, 0.0, post[2] + (inside[2] - post[2]) * k / far)
              for k in (10, 6)]
    seen = lambda png: in_battle(w, png) or alert_ring(w, png)
    for k, to in enumerate([doorway(last, entered, 6), inside, short] + closer):
        at, png = walk_to(w, at, to, seen)
        if seen(png):
            break
        if k == 2:
            for _ in range(40):
                png = w.shot()
                if seen(png):
                    break
            else:
                continue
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
        walks_on(w, "Boar")
        close(w)
        check_saved_run(w)
        maze, items, stood = saved(w, "MazeLayout"), saved(w, "Items"), saved(w, "Position")
    finally:
        w.close()
    # The next start continues the run in the same maze with what the warden carried: he wins a fight
    # with the gunner of the hold beyond the first room; the start after, where no fight was lost yet,
    # loses one to the gunner of the next hold, who sees him coming.
    w = GameWindow(player, bundle, home, os.path.join(scratch, "player.log"), SEED, NAME)
    try:
        deaths = second_launch(w, maze, stood)
    finally:
        w.close()
    check_saved_felled(w)
    if not deaths:
        w = GameWindow(player, bundle, home, os.path.join(scratch, "player.log"), SEED, NAME)
        try:
            third_launch(w, maze)
            deaths = 1
        finally:
            w.close()
    check_saved_defeat(w, maze, items, deaths)


# A try at the first hold's gunner: the five blows of the warden's first turn, aimed as felling_aim says,
# fell him with a chance of 0.87; else he shoots (34 to 40, three hits fell the warden) and backs off
# each turn, and the warden walks up for a blow or two. Some 1 in 10 tries are lost, and a person who
# loses tries again. Four tries leave some 1 in 10,000 of no fight won, and bound the case's time.
TRIES = 4


def second_launch(w, maze, stood):
    """The continued run from the title's CONTINUE, the inventory showing what the warden carried: fights
    with the first hold's gunner until one is won. The first comes upon him from behind at his post, from
    where the store says the warden stood; after a defeat the gunner stands where that fight left him, and
    the next walks in from the respawn until he shows and begins with taps on him. A lost fight shows the
    defeat and the respawn, the first of them the recovery container and the camera's drag and wheel.
    Then the close; the defeats."""
    x, y, _ = w.wait_for("CONTINUE", attempts=200, name="title-again")
    w.tap(x, y)
    inventory_holds(w, ["Coin", "Grenade"])
    say("the continued run's inventory shows the coins and the grenade")
    hold, entered = first_hold(maze)
    deaths = 0
    for attempt in range(1, TRIES + 1):
        if deaths:
            into_hold_seen(w, RESPAWN, hold, entered)
        else:
            into_hold_unseen(w, saved_floats(stood), hold, entered)
        if fight_gunner(w, may_lose=attempt < TRIES):
            break
        deaths += 1
        os.replace(os.path.join(scratch, "defeat.png"), os.path.join(scratch, "defeat-%d.png" % deaths))
        respawned(w)
        if deaths == 1:
            recovery_holds(w, ["Coin", "Grenade", "Band"])
            drag_and_wheel(w)
    close(w)
    return deaths


def third_launch(w, maze):
    """With no fight lost yet, the run continued again from where the store says the warden stood, by
    the felled gunner: through the first hold into the next, whose gunner shoots him down turn after turn;
    the defeat, the respawn, the recovery container and the camera's drag and wheel; then the close."""
    x, y, _ = w.wait_for("CONTINUE", attempts=200, name="title-third")
    w.tap(x, y)
    w.wait_for("INVENTORY", attempts=200, name="run-third")
    hold, entered = first_hold(maze)
    onward, step = next_hold(maze, hold)
    into_hold_seen(w, saved_floats(saved(w, "Position")), onward, step)
    lose(w, "Gunner")
    recovery_holds(w, ["Coin", "Grenade", "Band"])
    drag_and_wheel(w)
    close(w)


if __name__ == "__main__":
    main()
