#!/usr/bin/env python3
"""The game played through as a person plays it with the mouse, in the shipped game's window (run under
xvfb-run) on a fresh preference folder: the first launch's tutorial to the title; a run on EASY where a tap
on the floor walks the warden, the room's crates are emptied into his pack and a grenade is sold to the
trader, picked by a tap on his body; a fight with the boar won with the weapon through the action panel;
the window's close, whose store holds all of it; the next start's
CONTINUE with the same maze and what he carried, where a drag pans the camera and the wheel zooms it. Only
X events reach the game, at places found in its frames (captions read by tesseract, figures by their
colours) or projected from the scene's world positions through the run's camera; the frames are read from
the window, the save from the preference file.
    play-window.py <plimo-player> <game bundle> <run scene description> <plimo-test-wm-close> <scratch folder>"""
import os
import re
import shutil
import sys
import time

# The shared helpers beside this script, imported without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_window import (FIGURES, MIDDLE, WIDTH, GameWindow, local_positions, project, rig_seeing, saved_strings,
                         scene_positions)

player, bundle, scene, wm_close, scratch = sys.argv[1:6]
SEED = 20261230
NAME = "play-window.py"
world = scene_positions(scene)


def say(text):
    print("%s: %s" % (NAME, text), flush=True)


def step(w, pattern, keep):
    """Waits for the caption, keeps that frame under the name and taps the caption."""
    x, y, png = w.wait_for(pattern, attempts=300)
    shutil.copy(png, os.path.join(scratch, keep + ".png"))
    w.tap(x, y)


def tap_elder(w):
    (x, y), _ = w.wait(lambda png: w.figure(png, FIGURES["purple"]), "the elder", attempts=300)
    w.tap(x, y)


def tutorial(w):
    """The first launch's tutorial, from the elder's first talk through both lessons, the second talk and
    the keeper's to the title."""
    step(w, "Teach", "first-talk")
    step(w, "will.*", "first-talk-end")
    step(w, "OK", "walk-lesson")
    w.wait_for(".*plan.*", attempts=300)
    tap_elder(w)
    w.wait_for(".*again.*", attempts=300)
    tap_elder(w)
    step(w, "OK", "attack-lesson")
    step(w, "BODY.*", "action-panel")
    w.wait_for(".*end-turn.*", attempts=300)
    step(w, "END", "end-turn")
    step(w, "Farewell.*", "second-talk")
    step(w, "leaving.*", "keeper-talk")
    w.wait_for("MARROW.*", attempts=300, name="title")
    say("the tutorial played to its end and the title shows")


# The elder stands still at his place in the run's first room: where his figure is drawn tells where the
# camera is (a figure's lowest pixel is some four above its ground point).
ELDER = world["Elder"][0], 0.0, world["Elder"][2]
FEET = 4
START = world["New run start"]
# The maze's first cell, where the run starts, is its tiles' origin.
FIRST_CELL = world["Maze"][0] + 27.5, world["Maze"][2] + 27.5


def ground(w, png, kind):
    """The window pixel of the ground point of the largest figure of that colour, or None."""
    feet = w.figure(png, FIGURES[kind])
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
    """The action panel's zone buttons as read (name, x, y), told apart by where they are drawn."""
    zones = []
    for word, x, y in w.words(png):
        if re.fullmatch(r"(BODY|ARMS|HEAD|LEGS)\W?", word) and all(abs(x - seen[1]) > 30 for seen in zones):
            zones.append((word, x, y))
    return zones


def bracket_health(w, png, feet):
    """The health the target's bracket shows under its feet, or None."""
    for word, x, y in w.words(png):
        if word.isdigit() and abs(x - feet[0]) < 30 and 0 < y - feet[1] < 60:
            return int(word)
    return None


def fight(w, name):
    """A fight with the hostile of that name, started by taps on its body, played turn by turn with the
    weapon: in the player's turn a tap on its body shows its bracket with its health, a second opens the
    action panel, whose zone button makes the attack; END TURN hands the turn to it, and it acts. The fight
    is won when its bracket is gone with the battle's action points."""
    # It roams: its body is found over the red ring at its feet. The first tap selects it, the next walks
    # the warden up, which starts the battle.
    for _ in range(12):
        png = w.shot()
        if in_battle(w, png):
            break
        feet = w.ring(png)
        if not feet:
            w.fail("no hostile's ring in %s" % png)
        w.tap(feet[0], feet[1] - 8)
        for _ in range(6):
            if in_battle(w, w.shot()):
                break
    w.wait(lambda png: turn_begun(w, png) and png, "the player's turn", attempts=240)
    healths, panel_kept, turns, acted = [], False, 0, False
    for _ in range(300):
        png = w.shot()
        if not in_battle(w, png):
            break
        feet = w.ring(png)
        if not feet:
            break
        if points_spent(w, png) >= 9:
            # The turn's points are spent: END TURN hands the turn to the hostile, which closes in or
            # strikes (its ring moves, or what is drawn around it changes) until the player's turn is back.
            before = png
            turns += 1
            x, y, _ = w.wait_for("TURN")
            w.tap(x - 20, y)
            area = (feet[0] - 60, feet[1] - 80, feet[0] + 60, feet[1] + 20)
            for _ in range(240):
                png = w.shot()
                if not in_battle(w, png):
                    break
                now = w.ring(png)
                if (now and abs(now[0] - feet[0]) + abs(now[1] - feet[1]) > 3) or w.changed(before, png, area) > 0.05:
                    acted = True
                if turn_begun(w, png):
                    break
                time.sleep(0.5)
            else:
                w.fail("the player's turn did not come back after the %s's (last %s)" % (name, png))
            continue
        zones = zone_buttons(w, png)
        if zones:
            if not panel_kept:
                shutil.copy(png, os.path.join(scratch, "action-panel.png"))
                panel_kept = True
            spent = points_spent(w, png)
            _, x, y = zones[-1]
            w.tap(x, y + 10)
            w.wait(lambda png: points_spent(w, png) > spent and png, "the zone's attack", attempts=60)
            # The panel closes as the shot is made: a frame drawn before that would be read as a panel.
            w.wait(lambda png: not zone_buttons(w, png) and png, "the action panel closed", attempts=60)
            continue
        health = bracket_health(w, png, feet)
        if health is not None:
            healths.append(health)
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
    healths.append(0)
    if not healths[0] or min(healths) >= healths[0]:
        w.fail("the %s's health did not fall: %s" % (name, healths))
    # Next to the warden its turn may show little (a bite that misses): what was seen is told, and the boar's
    # own case checks that it closes in on its turn.
    say("the %s fight was won after %d turns of its own (%s): its health read %s" %
        (name, turns, "seen acting" if acted else "no action seen", " ".join(map(str, healths))))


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
        tutorial(w)
        x, y, _ = w.wait_for("EASY")
        w.tap(x, y)
        w.wait_for("INVENTORY", attempts=200, name="run")
        walk(w)
        loot(w)
        trade(w)
        # The crates emptied, a battle starts, which saves the world with them.
        fight(w, "Boar")
        close(w)
        check_saved_run(w)
        maze, items = saved(w, "MazeLayout"), saved(w, "Items")
    finally:
        w.close()
    # The next start continues the run in the same maze with what the warden carried.
    w = GameWindow(player, bundle, home, os.path.join(scratch, "player.log"), SEED, NAME)
    try:
        x, y, _ = w.wait_for("CONTINUE", attempts=200, name="title-again")
        w.tap(x, y)
        inventory_holds(w, ["Coin", "Grenade"])
        say("the continued run's inventory shows the coins and the grenade")
        drag_and_wheel(w)
        close(w)
        if saved(w, "MazeLayout") != maze or saved(w, "Items") != items:
            w.fail("the continued run's maze or items differ: %s %s against %s %s" %
                   (saved(w, "MazeLayout"), saved(w, "Items"), maze, items))
        say("the continued run kept its maze and the warden's items")
    finally:
        w.close()


if __name__ == "__main__":
    main()
