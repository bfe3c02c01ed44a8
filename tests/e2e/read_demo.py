#!/usr/bin/env python3
"""Reads a demo file on its own, from the file format alone: the header, each
player's aiming byte, then the input records in batches of delta-coded
records cut into LZW blocks. Prints one line per header field, the record
count read and a few figures of the records; exits 1 when the file does not
hold what its header says (short, damaged, or bytes left over).

    read_demo.py FILE
"""
import struct
import sys

BATCH_INPUTS = 2520
RECORD_BYTES = 12
BLOCK_LIMIT = 16384


class Bad(Exception):
    pass


def bits_at(data, p, width):
    """`width` bits of the stream from bit p upward (bit p = bit p%8 of byte p//8)."""
    value = 0
    for i in range(width):
        q = p + i
        byte = data[q // 8] if q // 8 < len(data) else 0
        value |= ((byte >> (q % 8)) & 1) << i
    return value


def expand_block(block):
    if len(block) < 4:
        raise Bad("block shorter than its header")
    n, k = struct.unpack_from("<HH", block)
    if n < 1 or n > BLOCK_LIMIT:
        raise Bad("block length %d" % n)
    if k == 0:
        if len(block) - 4 < n:
            raise Bad("stored block cut short")
        return bytes(block[4:4 + n])
    data = block
    prefix, last = {}, {}
    out = bytearray()
    j, width, c, p = 256, 8, 256, 32
    previous = None

    def string_of(code):
        s = bytearray()
        while code >= 256:
            if code not in prefix or last.get(code) is None:
                raise Bad("code %d undefined" % code)
            s.append(last[code])
            code = prefix[code]
        s.append(code)
        s.reverse()
        return s

    for j in range(256, max(k, 257)):
        if p + width > 8 * len(data) + 8:
            raise Bad("code bits run past the block")
        v = bits_at(data, p, width)
        e = v & (c - 1)
        g = e & (c // 2 - 1)
        if g > ((j - 1) & (c // 2 - 1)):
            code, p = g, p + width - 1
        else:
            code, p = e, p + width
        prefix[j], last[j] = code, None
        if code == j - 1 and j > 256:
            # The entry being defined: its last byte is its prefix's first.
            first = string_of(prefix[code])[0]
            last[j - 1] = first
            s = string_of(code)
        elif code >= j:
            raise Bad("code %d ahead of the dictionary" % code)
        else:
            s = string_of(code)
            if j > 256 and last[j - 1] is None:
                last[j - 1] = s[0]
        out += s
        if j >= c:
            c, width = 2 * c, width + 1
    if len(out) < n:
        raise Bad("block expands to %d of its %d bytes" % (len(out), n))
    return bytes(out[:n])


class Stream:
    def __init__(self, data, at):
        self.data, self.at = data, at

    def take(self, n):
        if self.at + n > len(self.data):
            raise Bad("file ends inside a block")
        piece = self.data[self.at:self.at + n]
        self.at += n
        return piece

    def block(self):
        (length,) = struct.unpack("<h", self.take(2))
        if length < 5 or length > BLOCK_LIMIT + 4:
            raise Bad("block of %d bytes" % length)
        return expand_block(self.take(length))


def read_records(stream, size, count):
    """`count` records of `size` bytes, each after the first stored as its
    byte-wise difference from the one before."""
    records, plain, at = [], b"", 0
    for i in range(count):
        if at >= len(plain):
            plain, at = stream.block(), 0
        if at + size > len(plain):
            raise Bad("a block does not hold whole records")
        raw = plain[at:at + size]
        at += size
        if i == 0:
            records.append(bytes(raw))
        else:
            before = records[-1]
            records.append(bytes((raw[b] + before[b]) & 0xFF for b in range(size)))
    if at != len(plain):
        raise Bad("a block holds more than its batch")
    return records


def main(path):
    data = open(path, "rb").read()
    if len(data) < 674:
        raise Bad("header cut short")
    (inputs, version, episode, level, skill, mode, friendly,
     players, no_enemies) = struct.unpack_from("<IBBBBBBHH", data, 0)
    map_name = data[546:674].split(b"\0")[0].decode("latin-1")
    if players < 1 or players > 16:
        raise Bad("player count %d" % players)
    aiming = list(data[674:674 + players])
    print("version %d" % version)
    print("episode %d level %d skill %d" % (episode, level, skill))
    print("players %d" % players)
    print("map %r" % map_name)
    print("aiming %s" % " ".join(map(str, aiming)))
    stream = Stream(data, 674 + players)
    per_batch = BATCH_INPUTS // players * players
    left, records = inputs, []
    while left > 0:
        ticks = min(left, per_batch) // players
        for tick in read_records(stream, players * RECORD_BYTES, ticks):
            for p in range(players):
                records.append(struct.unpack_from("<bbhh2sI", tick, p * RECORD_BYTES))
        left -= ticks * players
    if stream.at != len(data):
        raise Bad("%d bytes after the last batch" % (len(data) - stream.at))
    print("records %d" % len(records))
    print("moving %d" % sum(1 for r in records if r[2] or r[3]))
    print("buttons %d" % len(set(r[5] for r in records)))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1]))
    except Bad as why:
        print("bad demo: %s" % why)
        sys.exit(1)
