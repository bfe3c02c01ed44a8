#!/usr/bin/env python3
"""Finds the title's second picture among a run's screenshots.

usage: title_picture.py ARCHIVE SHOTS_FOLDER TILE PALETTE ROWS

A screenshot shows TILE (placed at the screen's top-left corner, 320 x 200)
under palette PALETTE of LOOKUP.DAT when, over its first ROWS rows, equal
colours of the tile's palette show as equal screen colours and different
ones as different colours: whatever brightness the screen adds, the picture
is the tile's. Prints the name of the first such shot and exits 0, or
exits 1 when none is.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tools', 'artdump'))
import artdump  # noqa: E402


def lookup_palette(members, index):
    data = members['LOOKUP.DAT']
    start = 1 + data[0] * 257 + index * 768
    return data[start:start + 768]


def read_bmp(path):
    data = open(path, 'rb').read()
    if data[:2] != b'BM':
        return None
    offset, = struct.unpack_from('<I', data, 10)
    width, height = struct.unpack_from('<ii', data, 18)
    bits, = struct.unpack_from('<H', data, 28)
    if bits != 24 or width != 320 or abs(height) != 200:
        return None
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(200):
        source = y if height < 0 else 199 - y
        at = offset + source * stride
        rows.append([tuple(data[at + 3 * x:at + 3 * x + 3]) for x in range(width)])
    return rows


def shows_tile(rows, tile, palette, last_row):
    width, height, _, pixels = tile
    seen, back = {}, {}
    for y in range(min(last_row, height, 200)):
        for x in range(min(width, 320)):
            colour = bytes(palette[3 * pixels[x * height + y]:3 * pixels[x * height + y] + 3])
            shown = rows[y][x]
            if seen.setdefault(colour, shown) != shown or back.setdefault(shown, colour) != colour:
                return False
    return len(seen) >= 4


def main():
    archive, shots, tile_number, palette_index, last_row = sys.argv[1:6]
    members = artdump.read_group(archive)
    tile = artdump.read_tiles(members)[int(tile_number)]
    palette = lookup_palette(members, int(palette_index))
    for name in sorted(os.listdir(shots)):
        rows = read_bmp(os.path.join(shots, name))
        if rows and shows_tile(rows, tile, palette, int(last_row)):
            print(name)
            return 0
    return 1


if __name__ == '__main__':
    sys.exit(main())
