#!/usr/bin/env python3
"""Writes the saver's small pictures under data/Data/Bitmap (24-bit BMP files).

Preview.bmp: the picture painted into the display settings' preview window,
four coloured quarters around a light cross so that a stretched paint is easy
to recognise (the end-to-end tests look for the quarters' colours).
screen_settings.bmp: the picture beside the configuration dialog's options.
Run it again after changing a picture: python3 tools/saver_data/make_bitmaps.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "data", "Data", "Bitmap")

# Quarter colours (R, G, B) of the preview picture, top-left, top-right,
# bottom-left, bottom-right.
PREVIEW_QUARTERS = [(200, 40, 40), (40, 160, 60), (40, 70, 200), (220, 190, 40)]


def write_bmp(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):  # bottom-up, as BMP files usually are
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def preview(x, y, w=64, h=48):
    if abs(x - w // 2) < 2 or abs(y - h // 2) < 2:
        return (240, 240, 240)
    return PREVIEW_QUARTERS[(1 if x >= w // 2 else 0) + (2 if y >= h // 2 else 0)]


def screen_settings(x, y, w=48, h=32):
    return (20 + x * 3, 40 + y * 4, 160)


os.makedirs(OUT, exist_ok=True)
write_bmp(os.path.join(OUT, "Preview.bmp"), 64, 48, preview)
write_bmp(os.path.join(OUT, "screen_settings.bmp"), 48, 32, screen_settings)
