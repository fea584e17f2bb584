#!/usr/bin/env python3
"""Writes koredit.exe's icon: a white K of the PC's 8 x 8 font on the blue of
koredit's screens, in the cyan double frame of its boxes, at 16, 32 and 48
pixels, each as an uncompressed 32-bit bitmap in one .ico file. The same
bytes on every run.

Usage: make_icon.py OUT.ico
"""
import struct
import sys

BLUE = (0xAA, 0x00, 0x00, 0xFF)   # blue, white and cyan of the PC's 16 colours,
WHITE = (0xFF, 0xFF, 0xFF, 0xFF)  # each as a bitmap keeps it: blue, green, red,
CYAN = (0xAA, 0xAA, 0x00, 0xFF)   # alpha

# The K of the PC's 8 x 8 font, its top row first.
GLYPH = (0xE6, 0x66, 0x6C, 0x78, 0x6C, 0x66, 0xE6, 0x00)

# Each size: how many pixels a dot of the glyph takes, and whether the frame
# (two lines of one pixel with one between) has room.
SIZES = ((16, 2, False), (32, 3, True), (48, 5, True))


def pixels(size, scale, framed):
    """The rows of the image, top first, each a list of colours."""
    image = [[BLUE] * size for _ in range(size)]
    if framed:
        for ring in (1, 3):
            last = size - 1 - ring
            for i in range(ring, last + 1):
                for x, y in ((i, ring), (i, last), (ring, i), (last, i)):
                    image[y][x] = CYAN
    # The glyph's seven columns and seven rows used, centred.
    left = (size - 7 * scale) // 2
    top = (size - 7 * scale) // 2
    for row, bits in enumerate(GLYPH[:7]):
        for col in range(7):
            if bits & (0x80 >> col):
                for dy in range(scale):
                    for dx in range(scale):
                        image[top + row * scale + dy][left + col * scale + dx] = WHITE
    return image


def bitmap(size, scale, framed):
    """One image of the .ico: its header, its pixels from the bottom row up,
    and the mask, every bit clear, as every pixel is opaque."""
    rows = pixels(size, scale, framed)
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b''.join(bytes(p) for row in reversed(rows) for p in row)
    mask_row = ((size + 31) // 32) * 4
    return header + colours + bytes(mask_row * size)


def main():
    images = [bitmap(*s) for s in SIZES]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, _, _), image in zip(SIZES, images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b''.join(images)
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
