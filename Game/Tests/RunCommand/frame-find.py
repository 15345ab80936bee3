#!/usr/bin/env python3
"""Where something is drawn in a saved frame of the game's window, as window coordinates "x y".
    frame-find.py text <png> <word>   the centre of the first word read that starts with <word>
    frame-find.py figure <png> <kind> the feet of the largest figure of that colour (purple: the elder)
Ends with status 1 and prints nothing when it is not there."""
import subprocess
import sys

# Body colours of the people a lesson names, as ranges of (r, g, b).
FIGURES = {"purple": lambda r, g, b: r >= 50 and b >= r + 15 and g + 25 <= r}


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
    width, height, pixels = read_rgb(png)
    match = FIGURES[kind]
    hits = set()
    for y in range(height):
        row = y * width * 3
        for x in range(width):
            r, g, b = pixels[row + 3 * x], pixels[row + 3 * x + 1], pixels[row + 3 * x + 2]
            if match(r, g, b):
                hits.add((x, y))
    # The largest group of touching pixels is the figure; its lowest row stands on the ground.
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
    if len(best) < 8:
        return None
    feet = max(y for _, y in best)
    return sum(x for x, _ in best) // len(best), feet + 3


def main():
    what, png, name = sys.argv[1:4]
    found = find_text(png, name) if what == "text" else find_figure(png, name)
    if not found:
        sys.exit(1)
    print(found[0], found[1])


main()
