#!/usr/bin/env python3
"""Draws the 48 px application icon (the same picture as the SVG) into a PNG, with no libraries."""
import struct, sys, zlib

W = H = 48

def inside_round_rect(x, y, x0, y0, w, h, r):
    cx = min(max(x, x0 + r), x0 + w - r)
    cy = min(max(y, y0 + r), y0 + h - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x0 + w and y0 <= y <= y0 + h

def colour(x, y):
    s = 128 / W
    X, Y = x * s, y * s
    if not inside_round_rect(X, Y, 4, 4, 120, 120, 24):
        return (0, 0, 0, 0)
    c = (0x10, 0x13, 0x1c)
    t = (Y - 20) / 100.0
    if 0 <= t <= 1 and 58 - 14 * t <= X <= 70 + 14 * t:
        c = (0x2b, 0x2f, 0x3a)
        if abs(X - 64) < 1.2 + t and int(Y) % 24 < 12:
            c = (0xf4, 0xd3, 0x5e)
    if inside_round_rect(X, Y, 30, 66, 22, 34, 6):
        c = (0xe6, 0x39, 0x46)
        if inside_round_rect(X, Y, 33, 70, 16, 8, 2):
            c = (0xa8, 0xda, 0xdc)
    if inside_round_rect(X, Y, 76, 42, 16, 24, 4):
        c = (0x45, 0x7b, 0x9d)
    return c + (255,)

rows = b"".join(b"\0" + bytes(v for x in range(W) for v in colour(x + 0.5, y + 0.5)) for y in range(H))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) + \
      chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
