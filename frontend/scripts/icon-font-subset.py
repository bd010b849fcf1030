#!/usr/bin/python3
"""Cuts the icon font down to the ligatures the pages use.

  icon-font-subset.py FONT OUT NAME...

FONT is the full ligature font (woff2), OUT the subset written as woff2, NAME each ligature the code
draws ("close", "drag_indicator"). Exits non-zero, naming the ligature, when the font has no glyph
for one of them, so that a build never ships an icon that would draw as its name.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# The icon font forms its ligatures with these (required) features.
FEATURES = ["rlig", "rclt", "liga", "calt"]


def ligature_tables(font):
    """Every ligature substitution table of the font: first glyph -> [Ligature(Component, LigGlyph)]."""
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for table in lookup.SubTable:
            if lookup.LookupType == 7:
                table = table.ExtSubTable
            if getattr(table, "LookupType", lookup.LookupType) == 4:
                yield table.ligatures


def find_ligature(font, cmap, name):
    """The glyph the ligature `name` forms, or None."""
    try:
        glyphs = [cmap[ord(ch)] for ch in name]
    except KeyError:
        return None
    first, rest = glyphs[0], glyphs[1:]
    for ligatures in ligature_tables(font):
        for lig in ligatures.get(first, []):
            if list(lig.Component) == rest:
                return lig.LigGlyph
    return None


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, target, names = argv[1], argv[2], argv[3:]
    font = TTFont(source)
    cmap = font.getBestCmap()
    missing = [n for n in names if find_ligature(font, cmap, n) is None]
    if missing:
        print("icon font: no glyph for the ligature(s) " + ", ".join(repr(n) for n in missing), file=sys.stderr)
        return 1
    letters = sorted({ord(ch) for n in names for ch in n})
    ligature_glyphs = [find_ligature(font, cmap, n) for n in names]

    options = subset.Options()
    options.layout_features = FEATURES
    # Only the named ligatures: the closure over GSUB would bring back every icon the letters can spell.
    options.layout_closure = False
    options.flavor = "woff2"
    options.name_IDs = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=letters, glyphs=ligature_glyphs)
    subsetter.subset(font)
    font.flavor = "woff2"
    font.save(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
