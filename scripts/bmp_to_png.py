#!/usr/bin/env python3
"""Converts the launcher's 32-bit BMP screenshot into a PNG: bmp_to_png.py IN.bmp OUT.png"""
import struct, sys, zlib
d = open(sys.argv[1], 'rb').read()
off = struct.unpack('<I', d[10:14])[0]
w, h = struct.unpack('<ii', d[18:26])
topdown = h < 0; h = abs(h)
rows = []
for y in range(h):
    sy = y if topdown else h - 1 - y
    r = d[off + sy * w * 4: off + (sy + 1) * w * 4]
    px = bytearray()
    for x in range(w):
        b, g, rr, a = r[x*4:x*4+4]
        px += bytes((rr, g, b))
    rows.append(b'\x00' + bytes(px))
raw = b''.join(rows)
def chunk(t, data):
    c = struct.pack('>I', len(data)) + t + data
    return c + struct.pack('>I', zlib.crc32(t + data) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
