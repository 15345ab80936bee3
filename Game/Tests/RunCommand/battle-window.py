#!/usr/bin/env python3
"""A fight with the boar as a person plays it with the mouse, in the shipped game's window (run under
xvfb-run): EASY on the title; CHARACTER opens the sheet without the warden walking; two taps on the boar
(projected through the run's camera) start the battle, two more on its body in the player's turn open the
action panel, whose zone button, found by its drawn percentage, makes the attack; the boar acts on its
turn, and the wheel zooms the camera.
    battle-window.py <plimo-player> <game bundle> <scratch folder>
Only X events reach the game; the frames are read from the window, the save from the preference file."""
import os
import shutil
import subprocess
import sys
import time

# The shared helpers beside this script, imported without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_window import MIDDLE, GameWindow, project

player, bundle, scratch = sys.argv[1:4]
# The run's camera starts over the warden's start.
START = (31.5, 27.5)
BOAR = (39.5, 0.5, 21.5)


def fail(message):
    w.fail(message)


def start():
    home = os.path.join(scratch, "home")
    shutil.rmtree(home, ignore_errors=True)
    prefs = os.path.join(home, "plimo3d", "Library", "Preferences")
    os.makedirs(prefs)
    # The first launch is behind this player (the tutorial has its own case); the camera's zoom is the
    # run's default, which the projection assumes.
    with open(os.path.join(prefs, "plimo.playerprefs"), "w") as out:
        out.write("PlimoPreferences 1\ni 15 FirstLaunchDone 1 1\nf 10 CameraZoom 6 0x1p-1\n")
    log = os.path.join(scratch, "battle-window.log")
    if os.path.exists(log):
        os.remove(log)
    return GameWindow(player, bundle, home, log, 20261230, "battle-window.py")


os.makedirs(scratch, exist_ok=True)
w = start()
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
