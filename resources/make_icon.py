#!/usr/bin/env python3
"""Draws the program icon (icon.png, 256x256 RGBA): a dark disc with a green orbit ring and an
amber chevron, the mission-console look of the launcher. Run it again after changing the drawing;
the PNG beside it is what the build links."""
import math
import struct
import sys
import zlib

SIZE = 256


def coverage(distance):
    """Anti-aliasing: 1 inside, 0 outside, a one-pixel ramp across the edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def over(dst, src, alpha):
    a = alpha * src[3] / 255.0
    out_a = a + dst[3] / 255.0 * (1 - a)
    if out_a <= 0:
        return (0, 0, 0, 0)
    rgb = [(src[i] * a + dst[i] * dst[3] / 255.0 * (1 - a)) / out_a for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], out_a * 255.0)


def pixel(x, y):
    cx = cy = SIZE / 2
    px, py = x + 0.5, y + 0.5
    r = math.hypot(px - cx, py - cy)
    colour = (0, 0, 0, 0)
    colour = over(colour, (14, 22, 30, 255), coverage(r - 120))          # disc
    colour = over(colour, (60, 220, 130, 255), coverage(abs(r - 104) - 5))  # orbit ring
    # The chevron: a thick V whose arms meet below the centre.
    arms = min(segment_distance(px, py, 74, 78, 128, 186), segment_distance(px, py, 182, 78, 128, 186))
    colour = over(colour, (255, 176, 40, 255), coverage(arms - 14))
    # A small marker on the ring, where the orbit meets the upper right.
    mx, my = cx + 104 * math.cos(-0.8), cy + 104 * math.sin(-0.8)
    colour = over(colour, (120, 230, 255, 255), coverage(math.hypot(px - mx, py - my) - 11))
    return bytes(int(round(c)) for c in colour)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    rows = [b"".join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE)]
    out = sys.argv[1] if len(sys.argv) > 1 else "icon.png"
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))
