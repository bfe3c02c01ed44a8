#!/usr/bin/env python3
"""Writes a group archive of art for the tile browser's tests, from the file
layouts alone: an independent writer of the archive, the palette file, the
tile art files and the lookup file.

Usage: write_art_archive.py OUTPUT [without MEMBER]... [damaged]

Colours (6-bit components) and pixels follow fixed formulas that the tests
compute again:
  palette file colour c:      (c % 64, (3 * c) % 64, 63 - c % 64)
  lookup palette k, colour c: ((c + 9 * (k + 1)) % 64, (c // 4) % 64, (5 * k) % 64)
  tile pixel at column x, row y: (7 * x + 13 * y + tile) % 254, except that
  pixel (1, 1) of every tile of more than 2 x 2 is 255 (transparent).
"""
import struct
import sys

# tile number: (width, height); tiles 1 (0 x 7) and 3 (6 x 0) have no pixels.
FIRST_FILE = {0: (64, 64), 1: (0, 7), 2: (5, 3), 3: (6, 0)}
SECOND_FILE = {10: (400, 100)}
THIRD_FILE = {2493: (64, 64), 2494: (32, 16)}


def pixels(tile, width, height):
    out = bytearray()
    for x in range(width):
        for y in range(height):
            transparent = width > 2 and height > 2 and x == 1 and y == 1
            out.append(255 if transparent else (7 * x + 13 * y + tile) % 254)
    return bytes(out)


def art_file(tiles):
    first, last = min(tiles), max(tiles)
    numbers = range(first, last + 1)
    sizes = [tiles.get(n, (0, 0)) for n in numbers]
    out = struct.pack('<iiii', 1, len(sizes), first, last)
    out += b''.join(struct.pack('<H', w) for w, _ in sizes)
    out += b''.join(struct.pack('<H', h) for _, h in sizes)
    out += b''.join(struct.pack('<i', n << 8) for n in numbers)
    out += b''.join(pixels(n, w, h) for n, (w, h) in zip(numbers, sizes))
    return out


def palette_file():
    out = bytes(v for c in range(256) for v in (c % 64, (3 * c) % 64, 63 - c % 64))
    out += struct.pack('<H', 2) + bytes(range(256)) * 2
    return out + bytes(65536)  # the translucency table, which the browser never reads


def lookup_file():
    out = bytes([1, 4]) + bytes(255 - c for c in range(256))
    for k in range(5):
        out += bytes(v for c in range(256) for v in ((c + 9 * (k + 1)) % 64, (c // 4) % 64, (5 * k) % 64))
    return out


def main():
    output = sys.argv[1]
    options = sys.argv[2:]
    left_out = {options[i + 1] for i, o in enumerate(options) if o == 'without'}
    second = art_file(SECOND_FILE)
    if 'damaged' in options:
        second = second[:len(second) - 1]
    members = [
        ('README.TXT', b'art for the tile browser tests\n'),
        ('PALETTE.DAT', palette_file()),
        ('TILES000.ART', art_file(FIRST_FILE)),
        ('tiles001.art', second),
        ('TILES002.ART', art_file(THIRD_FILE)),
        ('LOOKUP.DAT', lookup_file()),
    ]
    members = [(n, b) for n, b in members if n not in left_out]
    with open(output, 'wb') as f:
        f.write(b'Orlendmagrav' + struct.pack('<I', len(members)))
        for name, body in members:
            f.write(name.encode('ascii').ljust(12, b'\0') + struct.pack('<I', len(body)))
        for _, body in members:
            f.write(body)


if __name__ == '__main__':
    main()
