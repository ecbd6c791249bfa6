#!/usr/bin/env python3
"""Writes res/icons/vesmar.ico from the program's PNG pictures, each stored as it is (icons may
hold PNG pictures since Windows Vista). Run it again when a picture changes:
    python3 winapp/make-icon.py res/icons/vesmar-16.png res/icons/vesmar-32.png \
        res/icons/vesmar-128.png res/icons/vesmar.ico
"""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def main(args):
    if len(args) < 2:
        raise SystemExit("usage: make-icon.py PICTURE.png... OUT.ico")
    pictures = [open(path, "rb").read() for path in args[:-1]]
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    entries = b""
    for data in pictures:
        width, height = png_size(data)
        # A side of 256 or more is written as 0.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset)
        offset += len(data)
    with open(args[-1], "wb") as out:
        out.write(header + entries + b"".join(pictures))


main(sys.argv[1:])
