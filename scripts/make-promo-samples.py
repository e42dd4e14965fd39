#!/usr/bin/env python3
"""Draws the promotion images that ship in assets/promo/ (the carried images and the samples).

Usage: scripts/make-promo-samples.py [OUT_DIR]   (default: assets/promo next to this script)

Standard library only: the PNG encoder is the few lines below. Every image is a two-colour
gradient card with the game's name in a blocky 5x7 font, so they are recognisable on screen and
tiny on disk. Run it again after changing the table; the output is the same byte for byte.
"""
import os
import struct
import sys
import zlib

# 5x7 glyphs, one string of five characters per row ('#' = ink).
FONT = {
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "C": [" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "H": ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    " ": ["     "] * 7,
}

# file, width, height, name, top colour, bottom colour
IMAGES = [
    ("dravik_main.png", 512, 256, "DRAVIK", (32, 64, 160), (8, 16, 48)),
    ("hulma_exit.png", 256, 256, "HULMA", (200, 90, 40), (70, 20, 10)),
    ("skelt_exit.png", 256, 256, "SKELT", (40, 150, 90), (10, 50, 30)),
    ("lumo_icon.png", 128, 128, "LUMO", (220, 190, 40), (120, 80, 10)),
    ("nimbo_main.png", 512, 256, "NIMBO", (120, 40, 160), (30, 10, 50)),
    ("corvel_exit.png", 256, 256, "CORVEL", (40, 140, 180), (10, 40, 60)),
]


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def draw(width, height, name, top, bottom):
    pixels = [[0] * (width * 4) for _ in range(height)]
    margin = max(4, width // 32)
    for y in range(height):
        t = y / max(1, height - 1)
        colour = [round(a + (b - a) * t) for a, b in zip(top, bottom)]
        for x in range(width):
            inside = margin <= x < width - margin and margin <= y < height - margin
            c = colour if inside else [255, 255, 255]
            pixels[y][x * 4:x * 4 + 4] = c + [255]
    scale = max(1, min((width - 4 * margin) // (len(name) * 6), (height - 4 * margin) // 9))
    text_w = len(name) * 6 * scale - scale
    x0 = (width - text_w) // 2
    y0 = (height - 7 * scale) // 2
    for i, letter in enumerate(name):
        for gy, line in enumerate(FONT[letter]):
            for gx, ink in enumerate(line):
                if ink != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        px = x0 + (i * 6 + gx) * scale + dx
                        py = y0 + gy * scale + dy
                        pixels[py][px * 4:px * 4 + 4] = [255, 255, 255, 255]
    return pixels


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "promo")
    os.makedirs(out, exist_ok=True)
    for file, w, h, name, top, bottom in IMAGES:
        with open(os.path.join(out, file), "wb") as f:
            f.write(png(w, h, draw(w, h, name, top, bottom)))
        print("wrote", os.path.join(out, file))


if __name__ == "__main__":
    main()
