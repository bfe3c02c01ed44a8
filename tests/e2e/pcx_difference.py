#!/usr/bin/env python3
"""Counts the pixels that differ between two 8-bit PCX screenshots.

usage: pcx_difference.py FIRST SECOND X0,Y0,X1,Y1

Compares the colour indices of the region X0 <= x < X1, Y0 <= y < Y1 and
prints how many differ; exits 1 when a file is not a PCX of the program or
the two pictures differ in size.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'game'))
from pcx_region import read_pcx  # noqa: E402


def main():
    first, second, box = sys.argv[1:4]
    w1, h1, a = read_pcx(first)
    w2, h2, b = read_pcx(second)
    if (w1, h1) != (w2, h2):
        sys.exit('pictures of %dx%d and %dx%d' % (w1, h1, w2, h2))
    x0, y0, x1, y1 = (int(v) for v in box.split(','))
    if not (0 <= x0 < x1 <= w1 and 0 <= y0 < y1 <= h1):
        sys.exit('region outside the picture')
    print(sum(a[y][x] != b[y][x] for y in range(y0, y1) for x in range(x0, x1)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
