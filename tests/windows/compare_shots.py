#!/usr/bin/env python3
"""Compares two screenshots of the launcher (32-bit BMPs of the same size) as a person would see
them side by side: compare_shots.py A.bmp B.bmp [MIN_CLOSE]

Prints one line: the share of 4x4 blocks whose mean colours are close (every channel within 40 of
the other picture's), the mean channel difference, and the share of blocks that differ outright
(a channel apart by more than 120). Exits 1 when the
pictures differ in size or when the close share is below MIN_CLOSE (default 0.9)."""
import struct
import sys


def read_bmp(path):
    with open(path, 'rb') as f:
        d = f.read()
    if len(d) < 54 or d[:2] != b'BM':
        raise ValueError(f"{path} is not a BMP file")
    off = struct.unpack('<I', d[10:14])[0]
    w, h = struct.unpack('<ii', d[18:26])
    if struct.unpack('<H', d[28:30])[0] != 32 or w <= 0 or h == 0:
        raise ValueError(f"{path} is not a 32-bit BMP")
    rows = []
    for y in range(abs(h)):
        row = y if h < 0 else abs(h) - 1 - y
        start = off + row * w * 4
        rows.append(d[start:start + w * 4])
    return w, abs(h), rows


def block_means(w, h, rows, size=4):
    """The picture as means of size x size blocks, (r, g, b) each: a glyph rasterised a half pixel
    apart, or a line antialiased another way, moves little of its block's mean."""
    bw, bh = w // size, h // size
    sums = [[0, 0, 0] for _ in range(bw * bh)]
    for y in range(bh * size):
        row = rows[y]
        base = (y // size) * bw
        for x in range(bw * size):
            s = sums[base + x // size]
            s[0] += row[x * 4 + 2]
            s[1] += row[x * 4 + 1]
            s[2] += row[x * 4]
    n = size * size
    return [(s[0] / n, s[1] / n, s[2] / n) for s in sums]


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.splitlines()[0], file=sys.stderr)
        return 2
    minimum = float(sys.argv[3]) if len(sys.argv) == 4 else 0.9
    wa, ha, a = read_bmp(sys.argv[1])
    wb, hb, b = read_bmp(sys.argv[2])
    if (wa, ha) != (wb, hb):
        print(f"sizes differ: {wa}x{ha} and {wb}x{hb}")
        return 1
    pa, pb = block_means(wa, ha, a), block_means(wb, hb, b)
    close = outright = 0
    total = 0.0
    for x, y in zip(pa, pb):
        d = max(abs(x[0] - y[0]), abs(x[1] - y[1]), abs(x[2] - y[2]))
        total += abs(x[0] - y[0]) + abs(x[1] - y[1]) + abs(x[2] - y[2])
        close += d <= 40
        outright += d > 120
    n = len(pa)
    share = close / n
    print(f"close {share:.3f} mean {total / (3 * n):.1f} outright {outright / n:.3f}")
    return 0 if share >= minimum else 1


if __name__ == '__main__':
    sys.exit(main())
