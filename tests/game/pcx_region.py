#!/usr/bin/env python3
"""Compares a region of an 8-bit PCX screenshot with a tile of an archive.

usage: pcx_region.py ARCHIVE FOLDER CHECK...

Each CHECK is PCX/TILE[@X:Y]/X0,Y0,X1,Y1/same|differs: the tile's top-left
corner is placed at (X, Y), (0, 0) unless given, and the region of the PCX
of FOLDER is X0 <= x < X1, Y0 <= y < Y1. "same": every pixel's colour index
there is the tile's; "differs": at least one tenth of them is not. Prints
each check that fails; exit 0 when none does.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tools', 'artdump'))
import artdump  # noqa: E402


def read_pcx(path):
    data = open(path, 'rb').read()
    if len(data) < 128 or data[0] != 10 or data[2] != 1 or data[3] != 8 or data[65] != 1:
        sys.exit('not an 8-bit single-plane PCX: ' + path)
    x0, y0, x1, y1 = struct.unpack_from('<4H', data, 4)
    stride, = struct.unpack_from('<H', data, 66)
    width, height = x1 - x0 + 1, y1 - y0 + 1
    out, pos = bytearray(), 128
    while len(out) < stride * height and pos < len(data):
        b = data[pos]
        pos += 1
        if b >= 0xC0:
            out += bytes([data[pos]]) * (b & 0x3F)
            pos += 1
        else:
            out.append(b)
    if len(out) < stride * height:
        sys.exit('PCX ends early: ' + path)
    return width, height, [out[y * stride:y * stride + width] for y in range(height)]


def check(tiles, folder, wanted):
    pcx, tile, box, mode = wanted.split('/')
    width, height, rows = read_pcx(os.path.join(folder, pcx))
    if (width, height) != (320, 200):
        return '%s: a %d x %d picture' % (pcx, width, height)
    number, _, place = tile.partition('@')
    left, top = (int(v) for v in place.split(':')) if place else (0, 0)
    tw, th, _, pixels = tiles[int(number)]
    x0, y0, x1, y1 = (int(v) for v in box.split(','))
    total = different = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            tx, ty = x - left, y - top
            expected = pixels[tx * th + ty] if 0 <= tx < tw and 0 <= ty < th else None
            total += 1
            different += rows[y][x] != expected
    ok = different == 0 if mode == 'same' else different * 10 >= total
    return None if ok else '%s against %s in %s: %d of %d pixels differ' % (pcx, tile, box, different, total)


def main():
    archive, folder = sys.argv[1:3]
    tiles = artdump.read_tiles(artdump.read_group(archive))
    failures = [f for f in (check(tiles, folder, wanted) for wanted in sys.argv[3:]) if f]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
