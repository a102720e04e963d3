#!/usr/bin/env python3
"""Wraps the program icon's PNG in an icon file (one 256x256 image stored as PNG, which Windows
reads since Vista), for the Windows build's resource script.

    png_to_ico.py INPUT.png OUTPUT.ico
"""
import struct
import sys


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        png = f.read()
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("png_to_ico: not a PNG file: " + source)
    width, height = struct.unpack(">II", png[16:24])
    if width > 256 or height > 256:
        sys.exit("png_to_ico: an icon image is at most 256x256")
    # ICONDIR (reserved, type 1 = icon, one image), then one ICONDIRENTRY: width and height
    # (0 stands for 256), no palette, reserved, one plane, 32 bits, the size and the offset.
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
    with open(target, "wb") as f:
        f.write(header + entry + png)


if __name__ == "__main__":
    main()
