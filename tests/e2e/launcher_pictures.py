"""What the launcher's pictures should hold, worked out here from the archive
itself (tiles, palette, shade tables, remaps) and the font rules, and looked
for in 320 x 200 screenshots.

Every check answers where it found a thing, or None; a found text matched
every pixel its glyphs paint, in the colour its shade and remap give."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'artdump'))
import artdump  # noqa: E402

SMALL_FONT_BASE = 2789
CURSOR_FIRST = 2813


def read_bmp(path):
    """Rows of 0xRRGGBB values of a bottom-up 24-bit bitmap."""
    data = open(path, 'rb').read()
    offset, = struct.unpack_from('<I', data, 10)
    width, height = struct.unpack_from('<ii', data, 18)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        source = height - 1 - y if height > 0 else y
        at = offset + source * stride
        rows.append([data[at + 3 * x + 2] << 16 | data[at + 3 * x + 1] << 8 | data[at + 3 * x]
                     for x in range(width)])
    return rows


def big_tile(c):
    if '0' <= c <= '9':
        return 2930 + ord(c) - 48
    if 'A' <= c <= 'Z':
        return 2940 + ord(c) - 65
    if 'a' <= c <= 'z':
        return 2940 + ord(c) - 97
    return {'!': 3004, "'": 3022, ',': 3003, '-': 2929, '.': 3002, ':': 3007, ';': 3006, '?': 3005}.get(c)


class Art:
    def __init__(self, archive):
        members = artdump.read_group(archive)
        self.tiles = artdump.read_tiles(members)
        pal = members['PALETTE.DAT']
        self.palette = [sum(((min(pal[3 * i + k], 63) * 255 + 31) // 63) << (16 - 8 * k) for k in range(3))
                        for i in range(256)]
        count, = struct.unpack_from('<H', pal, 768)
        self.shades = [pal[770 + 256 * s:770 + 256 * (s + 1)] for s in range(count)]
        lookup = members.get('LOOKUP.DAT', b'')
        self.remaps = {}
        for i in range(lookup[0] if lookup else 0):
            at = 1 + 257 * i
            if len(lookup) >= at + 257:
                self.remaps[lookup[at]] = lookup[at + 1:at + 257]

    def width(self, tile):
        return self.tiles[tile][0] if tile in self.tiles else 0

    def colour(self, index, shade, remap):
        shade = max(0, min(shade, len(self.shades) - 1))
        if remap in self.remaps:
            index = self.remaps[remap][index]
        return self.palette[self.shades[shade][index]]

    def paint(self, tile, x, y, shade, remap=0, centred=False):
        """The pixels a tile paints: {(x, y): colour}."""
        if tile not in self.tiles:
            return {}
        w, h, anim, pixels = self.tiles[tile]
        if centred:
            x -= artdump.signed8((anim >> 8) & 255) + w // 2
            y -= artdump.signed8((anim >> 16) & 255) + h // 2
        out = {}
        for c in range(w):
            for r in range(h):
                p = pixels[c * h + r]
                if p != 255 and 0 <= x + c < 320 and 0 <= y + r < 200:
                    out[(x + c, y + r)] = self.colour(p, shade, remap)
        return out

    # The small font: digits advance 8, other glyphs their width, the rest 5.
    def small_width(self, text):
        return sum(8 if c.isdigit() else self.width(SMALL_FONT_BASE + ord(c)) if 33 <= ord(c) <= 126 else 5
                   for c in text)

    def small_text(self, text, x, y, shade, remap=0):
        out = {}
        for c in text:
            if 33 <= ord(c) <= 126:
                out.update(self.paint(SMALL_FONT_BASE + ord(c), x, y, shade, remap))
                x += 8 if c.isdigit() else self.width(SMALL_FONT_BASE + ord(c))
            else:
                x += 5
        return out

    def centred_small_text(self, text, y, shade, remap=0):
        return self.small_text(text, 160 - self.small_width(text) // 2, y, shade, remap)

    # The big font is centred on a measure one pixel short per glyph.
    def big_measure(self, text):
        return sum(5 if big_tile(c) is None else self.width(big_tile(c)) - 1 for c in text)

    def big_text(self, text, y, shade, x=None):
        if x is None:
            x = (310 - self.big_measure(text)) // 2
        out = {}
        for c in text:
            tile = big_tile(c)
            if tile is None:
                x += 5
                continue
            out.update(self.paint(tile, x, y - 12, shade))
            x += self.width(tile)
        return out

    def cursor_pair(self, text, y):
        """The seven possible looks of the cursors either side of a big text."""
        x0 = (310 - self.big_measure(text)) // 2
        drawn = sum(5 if big_tile(c) is None else self.width(big_tile(c)) for c in text)
        looks = []
        for q in range(7):
            pair = self.paint(CURSOR_FIRST + q, x0 - 22, y, 0, centred=True)
            pair.update(self.paint(CURSOR_FIRST + 6 - (q + 6) % 7, x0 + drawn + 20, y, 0, centred=True))
            looks.append(pair)
        return looks


def matches(shot, pixels):
    return bool(pixels) and all(shot[y][x] == colour for (x, y), colour in pixels.items())


def find_row(shot, paint_at, rows=range(-12, 200)):
    """The first y at which paint_at(y) matches the shot."""
    for y in rows:
        if matches(shot, paint_at(y)):
            return y
    return None
