#!/usr/bin/env python3
"""Writes the ESA (skeletal animation) fixtures of the animation tests, laid
out field by field from the file's record table with struct.pack (not with
our own writer). Run from this folder; the outputs are committed, so this
only documents how they were made. tests/model/anim_fixture_test.cpp spells
the expected values out again.

  walk.esa          two bones, 1000 ms in keys every 500 ms; the second bone
                    has fewer position keys than rotation keys.
  no_bones.esa      a valid header with no bone at all.
  walk_0306.esa     walk.esa with version 0x0306 (the EFA version): refused.
"""
import struct


def esa(version, length_ms, key_step_ms, bones):
    out = b"esa\0" + struct.pack("<H", version) + struct.pack("<iii", length_ms, key_step_ms, len(bones))
    for name, parent, positions, rotations in bones:
        out += name.encode("ascii") + b"\0" + struct.pack("<i", parent)
        out += struct.pack("<i", len(positions))
        for time, x, y, z in positions:
            out += struct.pack("<ifff", time, x, y, z)
        out += struct.pack("<i", len(rotations))
        for time, qx, qy, qz, qw in rotations:
            out += struct.pack("<iffff", time, qx, qy, qz, qw)
    return out


WALK_BONES = [
    ("Hips", -1,
     [(0, 0.0, 1.0, 0.0), (500, 0.5, 1.25, 0.0), (1000, 1.0, 1.0, 0.0)],
     [(0, 0.0, 0.0, 0.0, 1.0), (500, 0.0, 0.6, 0.0, 0.8), (1000, 0.0, 1.0, 0.0, 0.0)]),
    ("Left Leg", 0,
     [(0, 0.25, -0.5, 0.0), (500, 0.25, -0.75, 0.0)],
     [(0, 0.6, 0.0, 0.0, 0.8), (500, 0.0, 0.0, 0.0, 1.0), (1000, -0.6, 0.0, 0.0, 0.8)]),
]

FILES = {
    "walk.esa": esa(0x0303, 1000, 500, WALK_BONES),
    "no_bones.esa": esa(0x0303, 0, 40, []),
    "walk_0306.esa": esa(0x0306, 1000, 500, WALK_BONES),
}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(name, "wb") as f:
            f.write(data)
