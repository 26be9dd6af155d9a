#!/usr/bin/env python3
"""Writes the icon files the export tests read, byte by byte from the icon
format's layout: a 6-byte directory header (0, type 1, count), 16-byte
entries (width, height, colours, 0, planes, bits, size, offset), then each
picture: a PNG file, or a bitmap info header (40 bytes, height doubled), a
palette of B, G, R, 0 quads, the colour rows and the 1-bit mask rows, both
bottom row first and padded to 4 bytes. Standard library only.
Usage: python3 make_icons.py (writes beside itself)."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def directory(pictures):
    """pictures: (width, height, colours, bits, bytes) per entry."""
    out = struct.pack('<HHH', 0, 1, len(pictures))
    offset = 6 + 16 * len(pictures)
    body = b''
    for w, h, colours, bits, data in pictures:
        out += struct.pack('<BBBBHHII', w & 0xFF, h & 0xFF, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
        body += data
    return out + body


def info_header(w, h, bits, colours=0):
    return struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, bits, 0, 0, 0, 0, colours, 0)


def pad(row):
    return row + b'\0' * (-len(row) % 4)


def bitmap32():
    # 2 x 2, top row: red opaque, green half transparent; bottom row: blue
    # opaque, white fully transparent. Alpha comes from the pixels.
    top = [(0, 0, 255, 255), (0, 255, 0, 128)]
    bottom = [(255, 0, 0, 255), (255, 255, 255, 0)]
    rows = b''.join(pad(b''.join(bytes(p) for p in r)) for r in (bottom, top))
    mask = pad(b'\0') * 2
    return info_header(2, 2, 32) + rows + mask


def bitmap4():
    # 3 x 2, 4 bits a pixel, palette: 0 black, 1 red, 2 yellow. Top row
    # 1 2 0, bottom row 2 1 1; the mask hides the top row's last pixel.
    palette = bytes([0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0])
    top = bytes([0x12, 0x00])
    bottom = bytes([0x21, 0x10])
    rows = pad(bottom) + pad(top)
    mask = pad(bytes([0b00000000])) + pad(bytes([0b00100000]))
    return info_header(3, 2, 4, 3) + palette + rows + mask


def png(w, h, rgba_rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + bytes(row) for row in rgba_rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def main():
    with open(os.path.join(HERE, 'bitmap32.ico'), 'wb') as f:
        f.write(directory([(2, 2, 0, 32, bitmap32())]))
    with open(os.path.join(HERE, 'bitmap4.ico'), 'wb') as f:
        f.write(directory([(3, 2, 3, 4, bitmap4())]))
    # Two pictures: a 1 x 1 bitmap and a larger 4 x 3 PNG, which is taken.
    rows = [[10, 20, 30, 255] * 4, [40, 50, 60, 255] * 4, [70, 80, 90, 0] * 4]
    small = info_header(1, 1, 32) + bytes([1, 2, 3, 255]) + pad(b'\0')
    with open(os.path.join(HERE, 'two_sizes.ico'), 'wb') as f:
        f.write(directory([(1, 1, 0, 32, small), (4, 3, 0, 32, png(4, 3, rows))]))
    # A directory entry that points past the end of the file.
    bad = bytearray(directory([(2, 2, 0, 32, bitmap32())]))
    struct.pack_into('<I', bad, 6 + 12, 5000)
    with open(os.path.join(HERE, 'truncated.ico'), 'wb') as f:
        f.write(bytes(bad))


if __name__ == '__main__':
    main()
