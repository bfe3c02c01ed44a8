#!/usr/bin/env python3
"""Checks where things lie in an 8-bit PCX screenshot of the game.

usage: layout_check.py ARCHIVE PCX CHECK...

Places are in the 320 x 200 units of the game's screen pictures; a picture of
another size is read at the middle of each unit's pixels. Rectangles are
X0,Y0,X1,Y1, inclusive. The checks:

  bare:TILE@X:Y:SHADE[:RECT...]  the tile, its top-left corner at (X, Y), shows
      as the archive's shade row SHADE draws it at every unit it covers, but
      inside the RECTs (where other things may be drawn over it)
  fill:INDEX:SHADE:RECT          every unit of RECT shows colour INDEX through
      shade row SHADE
  none:INDEX:SHADE:RECT[:RECT...]  no unit of the first RECT outside the others
      shows colour INDEX through shade row SHADE
  covered:TILE@X:Y:SHADE:RECT[:RECT...]  every unit of the first RECT outside
      the others shows something else than the tile placed as for bare
  plain:TILE@X:Y:SHADE:RECT[:RECT...]  the tile itself, placed as for bare,
      has one colour at every unit of the first RECT outside the others (a
      window of the picture left plain for what is drawn in it)

Prints each check that fails, with the number and the bounding box of the
units that fail it; exit 0 when none does.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tools', 'artdump'))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'game'))
import artdump  # noqa: E402
from pcx_region import read_pcx  # noqa: E402

SCREEN_W, SCREEN_H = 320, 200


def shade_rows(members):
    data = members['PALETTE.DAT']
    count, = struct.unpack_from('<H', data, 768)
    return [data[770 + 256 * r:770 + 256 * (r + 1)] for r in range(count)]


class Screen:
    def __init__(self, path):
        self.width, self.height, self.rows = read_pcx(path)

    def unit(self, x, y):
        """The colour index at the middle of the unit's pixels."""
        px = (2 * x + 1) * self.width // (2 * SCREEN_W)
        py = (2 * y + 1) * self.height // (2 * SCREEN_H)
        return self.rows[py][px]


def parse_rect(text):
    x0, y0, x1, y1 = (int(v) for v in text.split(','))
    return x0, y0, x1, y1


def inside(rect, x, y):
    return rect[0] <= x <= rect[2] and rect[1] <= y <= rect[3]


def report(name, failed):
    if not failed:
        return None
    xs = [p[0] for p in failed]
    ys = [p[1] for p in failed]
    return '%s: %d units fail, within %d,%d-%d,%d' % (name, len(failed), min(xs), min(ys), max(xs), max(ys))


def shade_row(shades, shade):
    return shades[max(0, min(shade, len(shades) - 1))]


class Placed:
    """A tile with its top-left corner at a unit, through a shade row."""

    def __init__(self, tiles, shades, parts):
        number, left = parts[0].split('@')
        self.left, self.top = int(left), int(parts[1])
        self.row = shade_row(shades, int(parts[2]))
        self.width, self.height, _, self.pixels = tiles[int(number)]

    def units(self):
        for ty in range(self.height):
            for tx in range(self.width):
                x, y = self.left + tx, self.top + ty
                if 0 <= x < SCREEN_W and 0 <= y < SCREEN_H:
                    yield x, y, self.row[self.pixels[tx * self.height + ty]]


def check_bare(screen, tiles, shades, rule):
    parts = rule.split(':')
    tile = Placed(tiles, shades, parts)
    allowed = [parse_rect(r) for r in parts[3:]]
    failed = [(x, y) for x, y, colour in tile.units()
              if not any(inside(r, x, y) for r in allowed) and screen.unit(x, y) != colour]
    return report('bare:' + rule, failed)


def check_covered(screen, tiles, shades, rule):
    parts = rule.split(':')
    tile = Placed(tiles, shades, parts)
    area, *holes = [parse_rect(r) for r in parts[3:]]
    failed = [(x, y) for x, y, colour in tile.units()
              if inside(area, x, y) and not any(inside(r, x, y) for r in holes) and screen.unit(x, y) == colour]
    return report('covered:' + rule, failed)


def check_plain(tiles, shades, rule):
    parts = rule.split(':')
    tile = Placed(tiles, shades, parts)
    area, *holes = [parse_rect(r) for r in parts[3:]]
    units = [(x, y, colour) for x, y, colour in tile.units()
             if inside(area, x, y) and not any(inside(r, x, y) for r in holes)]
    if not units:
        return 'plain:' + rule + ': the tile does not reach the area'
    first = units[0][2]
    return report('plain:' + rule, [(x, y) for x, y, colour in units if colour != first])


def check_fill(screen, shades, rule, wanted):
    index, shade, *rects = rule.split(':')
    colour = shade_row(shades, int(shade))[int(index)]
    area, *others = [parse_rect(r) for r in rects]
    failed = []
    for y in range(area[1], area[3] + 1):
        for x in range(area[0], area[2] + 1):
            if any(inside(r, x, y) for r in others):
                continue
            if (screen.unit(x, y) == colour) != wanted:
                failed.append((x, y))
    return report(('fill:' if wanted else 'none:') + rule, failed)


def main():
    archive, pcx = sys.argv[1:3]
    members = artdump.read_group(archive)
    tiles = artdump.read_tiles(members)
    shades = shade_rows(members)
    screen = Screen(pcx)
    faults = []
    for check in sys.argv[3:]:
        kind, _, rule = check.partition(':')
        if kind == 'bare':
            faults.append(check_bare(screen, tiles, shades, rule))
        elif kind == 'plain':
            faults.append(check_plain(tiles, shades, rule))
        elif kind == 'covered':
            faults.append(check_covered(screen, tiles, shades, rule))
        elif kind in ('fill', 'none'):
            faults.append(check_fill(screen, shades, rule, kind == 'fill'))
        else:
            sys.exit('unknown check: ' + check)
    faults = [f for f in faults if f]
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
