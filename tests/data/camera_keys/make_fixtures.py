#!/usr/bin/env python3
"""Writes the camera key file fixtures, laid out field by field from the
file's table with struct.pack (not with our own writer). Run from this
folder; the outputs are committed, so this only documents how they were
made. tests/model/camera_keys_fixture_test.cpp spells the expected values
out again.

  flight.ecm       2000 ms, second header value 25, three keys of 36 bytes.
  flight_0303.ecm  flight.ecm with version 0x0303: refused.
  cut.ecm          flight.ecm without its last byte: the key count asks for
                   more than the file holds.
"""
import struct

# time (ms), field of view (radians), position, orientation quaternion
KEYS = [
    (0, 1.25, (0.0, 2.0, -10.0), (0.0, 0.0, 0.0, 1.0)),
    (1000, 0.75, (4.0, 2.5, -6.0), (0.0, 0.6, 0.0, 0.8)),
    (2000, 0.5, (8.0, 3.0, 0.0), (0.0, 0.0, 0.6, 0.8)),
]


def ecm(version, duration_ms, second_value, keys):
    out = b"ecm\0" + struct.pack("<H", version) + struct.pack("<iii", duration_ms, second_value, len(keys))
    for time, fov, (x, y, z), (qx, qy, qz, qw) in keys:
        out += struct.pack("<i8f", time, fov, x, y, z, qx, qy, qz, qw)
    return out


FILES = {
    "flight.ecm": ecm(0x0300, 2000, 25, KEYS),
    "flight_0303.ecm": ecm(0x0303, 2000, 25, KEYS),
    "cut.ecm": ecm(0x0300, 2000, 25, KEYS)[:-1],
}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(name, "wb") as f:
            f.write(data)
