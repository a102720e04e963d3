#!/usr/bin/env python3
"""Converts the launcher's 32-bit BMP screenshot into a PNG: bmp_to_png.py IN.bmp OUT.png

A missing or malformed screenshot is reported in one line on standard error (exit 1), so that
the script that asked for it can say what failed instead of ending in a traceback."""
import struct, sys, zlib


def read_bmp(path):
    """Returns (width, height, rows of RGB bytes top to bottom) or raises ValueError."""
    try:
        with open(path, 'rb') as f:
            d = f.read()
    except OSError as e:
        raise ValueError(f"cannot read the screenshot {path}: {e.strerror}")
    if len(d) < 54 or d[:2] != b'BM':
        raise ValueError(f"{path} is not a BMP file")
    off = struct.unpack('<I', d[10:14])[0]
    w, h = struct.unpack('<ii', d[18:26])
    bpp = struct.unpack('<H', d[28:30])[0]
    if bpp != 32 or w <= 0 or h == 0:
        raise ValueError(f"{path} is not a 32-bit BMP screenshot")
    topdown = h < 0
    h = abs(h)
    if off + w * h * 4 > len(d):
        raise ValueError(f"{path} is cut short")
    rows = []
    for y in range(h):
        sy = y if topdown else h - 1 - y
        r = d[off + sy * w * 4: off + (sy + 1) * w * 4]
        px = bytearray(w * 3)
        px[0::3] = r[2::4]
        px[1::3] = r[1::4]
        px[2::3] = r[0::4]
        rows.append(bytes(px))
    return w, h, rows


def write_png(path, w, h, rows):
    def chunk(t, data):
        c = struct.pack('>I', len(data)) + t + data
        return c + struct.pack('>I', zlib.crc32(t + data) & 0xffffffff)
    raw = b''.join(b'\x00' + r for r in rows)
    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
           + chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(png)


def main(argv):
    if len(argv) != 3:
        print("usage: bmp_to_png.py IN.bmp OUT.png", file=sys.stderr)
        return 2
    try:
        w, h, rows = read_bmp(argv[1])
        write_png(argv[2], w, h, rows)
    except ValueError as e:
        print(f"bmp_to_png: {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"bmp_to_png: cannot write {argv[2]}: {e.strerror}", file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
