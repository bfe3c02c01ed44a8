#!/usr/bin/env python3
"""Writes tiles of a group archive's art as one labelled PNG sheet.

usage: artdump.py ARCHIVE OUT.png TILES [--scale N] [--columns N] [--back RRGGBB]
       artdump.py ARCHIVE OUT.png --screen PLACEMENTS [--scale N]
       artdump.py ARCHIVE --list

TILES is a comma list of numbers and ranges, e.g. 1405-1409,2462,2822-2915.
Each tile is drawn with the archive's palette on a plain background (the
transparent colour shows the background) and labelled with its number; the
sheet is put together by ImageMagick's montage.

With --list, the archive's members are listed instead, one a line with its
size in bytes, in the archive's order.

With --screen, PLACEMENTS is a comma list of TILE@X:Y (the picture's centre,
moved by its centre offsets, at X, Y) or TILE@X:Y:T (its top-left corner at
X, Y), drawn in order onto one 320 x 200 screen, as the game places pictures.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile


def read_group(path):
    data = open(path, 'rb').read()
    if data[:12] != b'Orlendmagrav':
        sys.exit('not a group archive: ' + path)
    (count,) = struct.unpack_from('<I', data, 12)
    members, offset, pos = {}, 16 + 16 * count, 16
    for _ in range(count):
        name = data[pos:pos + 12].split(b'\0')[0].decode('ascii').upper()
        (size,) = struct.unpack_from('<I', data, pos + 12)
        members[name] = data[offset:offset + size]
        offset += size
        pos += 16
    return members


def read_tiles(members):
    tiles = {}
    n = 0
    while 'TILES%03d.ART' % n in members:
        art = members['TILES%03d.ART' % n]
        first, last = struct.unpack_from('<ii', art, 8)
        count = last - first + 1
        widths = struct.unpack_from('<%dH' % count, art, 16)
        heights = struct.unpack_from('<%dH' % count, art, 16 + 2 * count)
        anims = struct.unpack_from('<%di' % count, art, 16 + 4 * count)
        pos = 16 + 8 * count
        for i in range(count):
            size = widths[i] * heights[i]
            tiles[first + i] = (widths[i], heights[i], anims[i], art[pos:pos + size])
            pos += size
        n += 1
    return tiles


def parse_numbers(text):
    out = []
    for part in text.split(','):
        if '-' in part:
            a, b = part.split('-')
            out.extend(range(int(a), int(b) + 1))
        elif part:
            out.append(int(part))
    return out


def write_ppm(path, tile, palette, back, scale):
    w, h, _, pixels = tile
    colours = [bytes(min(255, v * 255 // 63) for v in palette[3 * c:3 * c + 3]) * scale for c in range(256)]
    colours[255] = back * scale
    rows = []
    for y in range(h):
        row = b''.join(colours[pixels[x * h + y]] for x in range(w))
        rows.extend([row] * scale)
    with open(path, 'wb') as f:
        f.write(b'P6 %d %d 255\n' % (w * scale, h * scale) + b''.join(rows))


def signed8(v):
    return v - 256 if v > 127 else v


def compose(tiles, placements, palette, back):
    frame = [[back] * 320 for _ in range(200)]
    for item in placements.split(','):
        number, where = item.split('@')
        parts = where.split(':')
        x, y = int(parts[0]), int(parts[1])
        w, h, anim, pixels = tiles[int(number)]
        if len(parts) < 3:
            x -= signed8((anim >> 8) & 255) + w // 2
            y -= signed8((anim >> 16) & 255) + h // 2
        for i in range(w):
            for j in range(h):
                c = pixels[i * h + j]
                if c != 255 and 0 <= x + i < 320 and 0 <= y + j < 200:
                    frame[y + j][x + i] = bytes(min(255, v * 255 // 63) for v in palette[3 * c:3 * c + 3])
    return frame


def write_screen(path, frame, scale):
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, 'screen.ppm')
        with open(ppm, 'wb') as f:
            f.write(b'P6 %d %d 255\n' % (320 * scale, 200 * scale))
            for row in frame:
                line = b''.join(c * scale for c in row)
                f.write(line * scale)
        subprocess.run(['convert', ppm, path], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('archive')
    ap.add_argument('out', nargs='?')
    ap.add_argument('tiles', nargs='?', default='')
    ap.add_argument('--list', action='store_true')
    ap.add_argument('--screen')
    ap.add_argument('--scale', type=int, default=3)
    ap.add_argument('--columns', type=int, default=10)
    ap.add_argument('--back', default='404058')
    args = ap.parse_args()
    members = read_group(args.archive)
    if args.list:
        for name, data in members.items():
            print('%-12s %9d' % (name, len(data)))
        return
    if not args.out:
        ap.error('OUT.png is needed unless --list is given')
    palette = members['PALETTE.DAT'][:768]
    tiles = read_tiles(members)
    back = bytes.fromhex(args.back)
    if args.screen:
        write_screen(args.out, compose(tiles, args.screen, palette, back), args.scale)
        return
    with tempfile.TemporaryDirectory() as tmp:
        files = []
        for t in parse_numbers(args.tiles):
            tile = tiles.get(t)
            if not tile or tile[0] == 0 or tile[1] == 0:
                path = os.path.join(tmp, '%d.ppm' % t)
                write_ppm(path, (1, 1, 0, b'\xff'), palette, back, args.scale)
                files += ['-label', '%d (empty)' % t, path]
                continue
            path = os.path.join(tmp, '%d.ppm' % t)
            write_ppm(path, tile, palette, back, args.scale)
            files += ['-label', '%d %dx%d' % (t, tile[0], tile[1]), path]
        cmd = ['montage', '-background', '#202020',
               '-fill', 'white', '-pointsize', '11', '-tile', '%dx' % args.columns, '-geometry', '+4+4'] + files + [args.out]
        subprocess.run(cmd, check=True)


if __name__ == '__main__':
    main()
