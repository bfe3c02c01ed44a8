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


# --- the title card, drawn in 24-bit colour over the presented picture ---

TITLE_YELLOW = 0xF0D060
TEXT_WHITE = 0xE8E8E8
DIM_GREY = 0x9A9A9A
FONT8X8 = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src', 'overlay', 'font8x8.cpp')


def read_font8x8(path=FONT8X8):
    """{character: set of (column, row)} of the 8x8 font, read from its sheet:
    blocks of eight glyphs side by side, '#' set, glyphs one column apart."""
    sheet = []
    for line in open(path):
        text = line.strip()
        if text.startswith('"') and set(text.rstrip(',').strip('"')) <= set('.# '):
            sheet.append(text.rstrip(',').strip('"'))
    glyphs = {}
    for g in range(95):
        cells = set()
        for row in range(8):
            line = sheet[(g // 8) * 8 + row]
            for col in range(8):
                if line[(g % 8) * 9 + col] == '#':
                    cells.add((col, row))
        glyphs[chr(32 + g)] = frozenset(cells)
    return glyphs


class Shot:
    """A 24-bit bottom-up bitmap of any size, read lazily from its bytes."""

    def __init__(self, path):
        self.data = open(path, 'rb').read()
        self.offset, = struct.unpack_from('<I', self.data, 10)
        self.width, self.height = struct.unpack_from('<ii', self.data, 18)
        self.stride = (self.width * 3 + 3) & ~3
        if len(self.data) < self.offset + self.stride * self.height:
            raise ValueError('cut short')

    def _at(self, x, y):
        return self.offset + (self.height - 1 - y) * self.stride + 3 * x

    def pixel(self, x, y):
        at = self._at(x, y)
        return self.data[at + 2] << 16 | self.data[at + 1] << 8 | self.data[at]

    def span(self, x0, x1, y):
        return self.data[self._at(x0, y):self._at(x1, y)]

    def frame_rows(self, scale):
        """The picture as 320 x 200 rows of a frame scaled up by a whole
        number: the top left pixel of each block."""
        return [[self.pixel(scale * x, scale * y) for x in range(self.width // scale)]
                for y in range(self.height // scale)]


def colour_bytes(colour, count):
    return bytes((colour & 255, colour >> 8 & 255, colour >> 16)) * count


def title_card_layout(width, height):
    """Where the full title card puts its logo and lines in a picture of this
    size: (logo box, scale, [(x, y, characters, colour, text or None)]).
    The credit texts are ours to choose; only their lengths place them."""
    logo_w = width * 11 // 20
    top = height * 3 // 20
    w = max(8, min(logo_w, 1200))
    logo = ((width - logo_w) // 2, top, w, 190 * w // 600)
    m = 1 if width < 528 else min(width // 528, 4)

    def centred(chars):
        return max(0, (width - 8 * m * chars) // 2)
    y = top + logo[3] + height // 12
    lines = [(centred(13), y, 13, TITLE_YELLOW, 'BRAX ZOLTA 3D'),
             (centred(43), y + 16 * m, 43, TEXT_WHITE, None),
             (centred(39), y + 28 * m, 39, TEXT_WHITE, None),
             (centred(61), y + 52 * m, 61, DIM_GREY, None),
             (centred(13), height - height // 10, 13, DIM_GREY, 'PRESS ANY KEY')]
    return logo, m, lines


def read_line(shot, x, y, chars, colour, m, glyphs, background):
    """The characters of a line of the 8x8 font at scale m, one per cell that
    lies wholly inside the picture: '?' where a cell is no glyph in the
    colour over the background."""
    by_cells = {cells: c for c, cells in glyphs.items()}
    text = ''
    for k in range(chars):
        left = x + 8 * m * k
        if left + 8 * m > shot.width or y + 8 * m > shot.height:
            break
        cells, other = set(), False
        for row in range(8):
            for col in range(8):
                block = {shot.pixel(left + col * m + i, y + row * m + j) for i in range(m) for j in range(m)}
                if block == {colour}:
                    cells.add((col, row))
                elif block != {background}:
                    other = True
        text += '?' if other else by_cells.get(frozenset(cells), '?')
    return text


def title_card_faults(shot, background, glyphs):
    """What in the shot differs from the full title card over an empty frame
    of the background colour; an empty list when it is all there."""
    (lx, ly, lw, lh), m, lines = title_card_layout(shot.width, shot.height)
    faults = []
    for x, y, chars, colour, text in lines:
        got = read_line(shot, x, y, chars, colour, m, glyphs, background)
        whole = x + 8 * m * chars <= shot.width
        if text is not None and got != text:
            faults.append(f'{text!r} at ({x}, {y}) reads {got!r}')
        elif '?' in got or (whole and (len(got) != chars or got[0] == ' ' or got[-1] == ' ')):
            faults.append(f'the {chars}-character line at ({x}, {y}) reads {got!r}')
    # Nothing but the background outside the logo and the lines.
    covered = [(lx, ly, lw, lh)] + [(x, y, 8 * m * chars, 8 * m) for x, y, chars, _, _ in lines]
    for y in range(shot.height):
        spans = sorted((max(0, x), min(shot.width, x + w)) for x, top, w, h in covered if top <= y < top + h)
        x = 0
        for left, right in spans + [(shot.width, shot.width)]:
            if left > x and shot.span(x, left, y) != colour_bytes(background, left - x):
                faults.append(f'row {y} is not empty between x {x} and {left}')
                break
            x = max(x, right)
        if len(faults) > 8:
            break
    # The logo spans its box from side to side, and has some of it in every
    # quarter of the box.
    columns = [x for x in range(lx, lx + lw) if any(shot.pixel(x, y) != background for y in range(ly, ly + lh, 2))]
    margin = lw // 50 + 1
    if not columns or columns[0] > lx + margin or columns[-1] < lx + lw - 1 - margin:
        faults.append(f'the logo does not span its box from x {lx} to {lx + lw - 1}')
    for qx in range(2):
        for qy in range(2):
            x0, y0 = lx + qx * lw // 2, ly + qy * lh // 2
            empty = colour_bytes(background, lw // 2)
            if all(shot.span(x0, x0 + lw // 2, y) == empty for y in range(y0, y0 + lh // 2)):
                faults.append(f'no logo in the quarter of its box at ({x0}, {y0})')
    return faults
