#!/usr/bin/env python3
"""Finds a screenshot of the loading picture with a text in the menu font.

usage: loading_text.py ARCHIVE SHOTS_FOLDER TEXT

The loading picture (tile 3281, 320 x 200) fills the screen; TEXT is
written over it centred in the big menu font on the row 105, its glyphs'
tops at row 93. A 24-bit BMP of the folder shows it when, away from the
text's rows, every colour of the tile shows as one screen colour (whatever
the brightness), and on the text's rows the pixels that break that rule
reach from the text's first glyph to its last, as the font's measures place
them. Prints the first such shot and exits 0, or exits 1 when none does.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tools', 'artdump'))
import artdump  # noqa: E402
from title_picture import read_bmp  # noqa: E402

LOADING_TILE = 3281
TEXT_TOP = 105 - 12
PUNCTUATION = {'!': 3004, "'": 3022, ',': 3003, '-': 2929, '.': 3002, ':': 3006, ';': 3006, '?': 3005}


def glyph(c):
    if c.isalpha():
        return 2940 + ord(c.upper()) - ord('A')
    if c.isdigit():
        return 2930 + ord(c) - ord('0')
    return PUNCTUATION.get(c)


def text_span(tiles, text):
    """The columns the centred text covers, and its glyphs' greatest height."""
    measured = sum(tiles[glyph(c)][0] - 1 if glyph(c) else 5 for c in text)
    x = (310 - measured) >> 1
    first, last, height, at = None, None, 0, x
    for c in text:
        g = glyph(c)
        if g is None:
            at += 5
            continue
        width = tiles[g][0]
        if first is None:
            first = (at, at + width)
        last = (at, at + width)
        height = max(height, tiles[g][1])
        at += width
    return first, last, height


def shows_text(rows, tile, first, last, height):
    width, tile_height, _, pixels = tile
    band = range(TEXT_TOP, TEXT_TOP + height)
    seen = {}
    for y in range(200):
        if y in band:
            continue
        for x in range(320):
            colour = pixels[x * tile_height + y]
            if seen.setdefault(colour, rows[y][x]) != rows[y][x]:
                return False
    if len(seen) < 4:
        return False
    broken = [x for y in band for x in range(320)
              if pixels[x * tile_height + y] in seen and seen[pixels[x * tile_height + y]] != rows[y][x]]
    return bool(broken) and first[0] <= min(broken) < first[1] and last[0] <= max(broken) < last[1]


def main():
    archive, shots, text = sys.argv[1:4]
    tiles = artdump.read_tiles(artdump.read_group(archive))
    tile = tiles[LOADING_TILE]
    if tile[0] != 320 or tile[1] != 200:
        sys.exit('the loading picture is not 320 x 200')
    first, last, height = text_span(tiles, text)
    for name in sorted(os.listdir(shots)):
        rows = read_bmp(os.path.join(shots, name))
        if rows and shows_text(rows, tile, first, last, height):
            print(name)
            return 0
    return 1


if __name__ == '__main__':
    sys.exit(main())
