#!/usr/bin/env python3
"""Reads the screen with tesseract's word boxes.
    screen.py find PNG TEXT [X,Y,W,H]   prints "x y", the centre of TEXT standing alone on its line
                                         (icons aside), in screen coordinates
    screen.py has PNG TEXT [X,Y,W,H]    succeeds when TEXT stands on one line of the picture
X,Y,W,H limits the reading to that part of the screen (much faster on a busy machine).
The picture is read as it is and in prepared forms (grey and inverted; doubled and cut to black
and white), since light text on the kiosk's coloured backgrounds reads poorly as it stands."""
import os
import subprocess
import sys
import tempfile

# (ImageMagick options, scale of the prepared picture)
VARIANTS = [(["-colorspace", "Gray", "-resize", "200%", "-threshold", "60%"], 2), (["-colorspace", "Gray", "-negate"], 1), ([], 1)]


def lines_of(png, psm):
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    tsv = subprocess.run(["tesseract", png, "-", "--psm", psm, "tsv"], capture_output=True, text=True, env=env).stdout
    grouped = {}
    for row in tsv.splitlines()[1:]:
        cols = row.split("\t")
        if len(cols) < 12 or not cols[11].strip():
            continue
        grouped.setdefault(tuple(cols[1:5]), []).append((int(cols[6]), int(cols[7]), int(cols[8]), int(cols[9]), cols[11]))
    return list(grouped.values())


def lines(png, crop):
    """Yields (words, scale) for every line found in every prepared form, sparse mode then page mode."""
    with tempfile.TemporaryDirectory() as tmp:
        for i, (options, scale) in enumerate(VARIANTS):
            prepared = os.path.join(tmp, f"{i}.png")
            cut = ["-crop", "{2}x{3}+{0}+{1}".format(*crop), "+repage"] if crop else []
            subprocess.run(["convert", png, *cut, *options, prepared], check=True)
            for psm in ("11", "3"):
                for words in lines_of(prepared, psm):
                    yield words, scale


def main():
    mode, png, text = sys.argv[1], sys.argv[2], sys.argv[3]
    crop = [int(v) for v in sys.argv[4].split(",")] if len(sys.argv) > 4 else None
    dx, dy = (crop[0], crop[1]) if crop else (0, 0)
    wanted = text.split()
    for words, scale in lines(png, crop):
        line = " ".join(w[4] for w in words)
        if mode == "has" and text in line:
            return 0
        if mode != "find":
            continue
        # The words of TEXT in a row, and nothing else on their line but stray marks (icons).
        for start in range(len(words) - len(wanted) + 1):
            run = words[start:start + len(wanted)]
            others = words[:start] + words[start + len(wanted):]
            if [w[4] for w in run] == wanted and all(len(w[4]) <= 1 for w in others):
                left = min(w[0] for w in run)
                top = min(w[1] for w in run)
                right = max(w[0] + w[2] for w in run)
                bottom = max(w[1] + w[3] for w in run)
                print(dx + (left + right) // (2 * scale), dy + (top + bottom) // (2 * scale))
                return 0
    return 1


sys.exit(main())
