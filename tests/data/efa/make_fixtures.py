#!/usr/bin/env python3
"""Writes the EFA (per-vertex animation) fixtures of the animation tests,
laid out field by field from the file's record table with struct.pack (not
with our own writer). Run from this folder; the outputs are committed, so
this only documents how they were made. tests/model/anim_fixture_test.cpp
spells the expected values out again.

  wave.efa        600 ms in keys every 300 ms. Object "Flag": vertex 0 with
                  three keys of two normals each, vertex 1 with no key but a
                  normal count of 1 (no normal bytes follow). Object "Pole":
                  one vertex with two keys (0 and 300 ms) and no normals.
  wave_0303.efa   wave.efa with version 0x0303 (the ESA version): refused.
"""
import struct


def efa(version, length_ms, key_step_ms, objects):
    out = b"efa\0" + struct.pack("<H", version) + struct.pack("<iii", length_ms, key_step_ms, len(objects))
    for name, vertices in objects:
        out += name.encode("ascii") + b"\0" + struct.pack("<i", len(vertices))
        for normal_count, keys in vertices:
            out += struct.pack("<ii", len(keys), normal_count)
            for (x, y, z), time, normals in keys:
                assert len(normals) == normal_count
                out += struct.pack("<fffi", x, y, z, time)
                for n in normals:
                    out += struct.pack("<fff", *n)
    return out


WAVE_OBJECTS = [
    ("Flag", [
        (2, [((0.0, 0.0, 0.0), 0, [(0.0, 1.0, 0.0), (0.0, 0.0, 1.0)]),
             ((0.0, 0.5, 0.0), 300, [(1.0, 0.0, 0.0), (0.0, 0.0, -1.0)]),
             ((0.0, 1.5, 0.25), 600, [(0.0, -1.0, 0.0), (0.0, 0.0, 1.0)])]),
        (1, []),
    ]),
    ("Pole", [
        (0, [((2.0, 0.0, 0.0), 0, []), ((2.0, 0.0, -3.0), 300, [])]),
    ]),
]

FILES = {
    "wave.efa": efa(0x0306, 600, 300, WAVE_OBJECTS),
    "wave_0303.efa": efa(0x0303, 600, 300, WAVE_OBJECTS),
}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(name, "wb") as f:
            f.write(data)
