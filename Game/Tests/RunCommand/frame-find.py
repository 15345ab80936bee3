#!/usr/bin/env python3
"""Where something is drawn in a saved frame of the game's window, as window coordinates "x y".
    frame-find.py text <png> <word>   the centre of the first word read that starts with <word>
    frame-find.py figure <png> <kind> the feet of the largest figure of that colour (purple: the elder)
Ends with status 1 and prints nothing when it is not there."""
import os
import subprocess
import sys

# The shared helpers beside this script, imported without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_window import FIGURES, largest_group


def read_rgb(png):
    size = subprocess.run(["identify", "-format", "%w %h", png], check=True, capture_output=True).stdout.split()
    pixels = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), pixels


def find_text(png, word):
    # The interface draws light text on dark frames: kept apart from the mid-grey ground by a brightness
    # threshold and read enlarged, its small captions are whole words to tesseract.
    for scale, threshold in ((3, 60), (2, 75)):
        page = subprocess.run(["convert", png, "-resize", "%d%%" % (100 * scale), "-colorspace", "gray",
                               "-threshold", "%d%%" % threshold, "-negate", "png:-"],
                              check=True, capture_output=True).stdout
        tsv = subprocess.run(["tesseract", "-", "-", "--psm", "11", "tsv"], input=page, capture_output=True).stdout
        for line in tsv.decode(errors="replace").splitlines()[1:]:
            cells = line.split("\t")
            if len(cells) == 12 and cells[11].strip().startswith(word):
                left, top, w, h = (int(c) for c in cells[6:10])
                return (left + w // 2) // scale, (top + h // 2) // scale
    return None


def find_figure(png, kind):
    return largest_group(*read_rgb(png), FIGURES[kind])


def main():
    what, png, name = sys.argv[1:4]
    found = find_text(png, name) if what == "text" else find_figure(png, name)
    if not found:
        sys.exit(1)
    print(found[0], found[1])


main()
