#!/usr/bin/env python3
"""Writes the sound fixtures of the sound tests: small RIFF WAVE files laid out field by field
from the format's table (RIFF header, "fmt " chunk, "data" chunk, little-endian), and a few
damaged ones. Run from this folder; the output is the same on every run."""
import math
import struct


def chunk(tag, body):
    pad = b"\0" if len(body) % 2 else b""
    return tag + struct.pack("<I", len(body)) + body + pad


def wave(frames, rate, channels, bits, fmt_tag=1, declared_data=None):
    """frames: list of per-channel tuples of floats in -1..1."""
    data = bytearray()
    for frame in frames:
        for v in frame:
            if fmt_tag == 3:
                data += struct.pack("<f", v)
            else:
                data += struct.pack("<h", max(-32768, min(32767, int(round(v * 32767)))))
    block_align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * block_align, block_align, bits)
    data_chunk = b"data" + struct.pack("<I", len(data) if declared_data is None else declared_data) + bytes(data)
    body = b"WAVE" + chunk(b"fmt ", fmt) + data_chunk
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(hz, seconds, rate, amplitude=0.5):
    n = int(round(seconds * rate))
    return [math.sin(2 * math.pi * hz * i / rate) * amplitude for i in range(n)]


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


RATE = 22050
# 110 and 132 whole cycles: both loop without a seam.
a = tone(440, 0.25, RATE)
b = tone(660, 0.2, RATE)
write("tone_a.wav", wave([(v,) for v in a], RATE, 1, 16))
write("tone_b.wav", wave([(v,) for v in b], RATE, 1, 16))
# Stereo with the tone on the left only: a stereo sound keeps its sides; a 3D one is mixed to one.
write("stereo_left.wav", wave([(v, 0.0) for v in b], RATE, 2, 16))
# 32-bit float samples (format tag 3).
write("float_tone.wav", wave([(v,) for v in b], RATE, 1, 32, fmt_tag=3))
# The data chunk claims twice the bytes it holds: what is there decodes.
write("truncated.wav", wave([(v,) for v in a], RATE, 1, 16, declared_data=len(a) * 4)[: 44 + len(a)])
# A header with no frames, and bytes that are no sound at all.
write("no_frames.wav", wave([], RATE, 1, 16))
write("not_sound.wav", b"This is a text file, not a sound.\n" * 4)
