#!/usr/bin/env python3
"""Writes the EMD model fixtures of the model tests, laid out field by field
from the file's record table with struct.pack (not with our own writer), so
the parser is checked against the format rather than against itself. Run
from this folder; the outputs are committed, so this only documents how they
were made. The expected values are spelled out again in
tests/model/emd_fixture_test.cpp.

Every file holds a cube of 8 corner vertices (vertex i sits at x = +1 when
bit 0 of i is set, else -1; y by bit 1; z by bit 2), each with three normals
(+-x, +-y, +-z: the faces meeting there), and 12 triangles each picking the
normal of its face:

  cube_0300.emd  version 0x0300: 10 material floats and two texture names,
                 two bones without transforms, 2 influences per vertex
                 (followed by 12 unused bytes each, also after each copy).
  cube_0303.emd  version 0x0303: bones with rotation and position; two
                 texture-coordinate channels, channel 0 with two pairs per
                 vertex and a seam across the +y face; material -1.
  cube_0305.emd  version 0x0305: three textures on a material, a material
                 without textures; rigid vertices (no influences) beside
                 skinned ones; two face groups (material 0 and -1); vertex 7
                 without any channel.
  cube_0306.emd  version 0x0306: a locator on the second bone, two channels,
                 and a second object (a triangle without influences or
                 channels, one normal per vertex).
  cube_0304.emd  the 0x0303 file with version 0x0304: refused.
"""
import struct

# Bytes after each influence (and each copy) in files before 0x0303; not
# zero, so a reader that forgets them reads these as the next fields.
OLD_PAD = bytes.fromhex("deadbeef0badf00dcafebabe")

# The 12 triangles of the cube by face (-x, +x, -y, +y, -z, +z), two each,
# and the normal every face picks from its corners' lists (0: the x normal,
# 1: the y normal, 2: the z normal).
TRIANGLES = [
    (0, 4, 6), (0, 6, 2),  # -x
    (1, 3, 7), (1, 7, 5),  # +x
    (0, 1, 5), (0, 5, 4),  # -y
    (2, 6, 7), (2, 7, 3),  # +y
    (0, 2, 3), (0, 3, 1),  # -z
    (4, 5, 7), (4, 7, 6),  # +z
]
FACE_NORMAL = [0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2]


def u16(v):
    return struct.pack("<H", v)


def i32(v):
    return struct.pack("<i", v)


def f32(*values):
    return struct.pack("<%df" % len(values), *values)


def string(text):
    return text.encode("ascii") + b"\0"


def position(i):
    return (1.0 if i & 1 else -1.0, 1.0 if i & 2 else -1.0, 1.0 if i & 4 else -1.0)


def normals(i):
    x, y, z = position(i)
    return [(x, 0.0, 0.0), (0.0, y, 0.0), (0.0, 0.0, z)]


def header(version, material_count):
    return b"emd\0" + u16(version) + u16(material_count) + u16(0)


def old_material(wrap_u, wrap_v, first, second):
    return f32(*[float(k + 1) for k in range(10)]) + i32(wrap_u) + i32(wrap_v) + string(first) + string(second)


def new_material(wrap_u, wrap_v, textures):
    return i32(wrap_u) + i32(wrap_v) + i32(len(textures)) + b"".join(string(t) for t in textures)


def old_bone(name, parent):
    return string(name) + i32(parent)


def new_bone(name, parent, rotation, pos):
    return string(name) + i32(parent) + f32(*rotation) + f32(*pos)


def pairs(influences, old):
    out = b""
    for bone, weight in influences:
        out += i32(bone) + f32(weight)
        if old:
            out += OLD_PAD
    return out


def vertex(pos, influences, normal_list, channels, old):
    """One vertex record: the normals repeat the influences without a count."""
    out = f32(*pos) + i32(len(influences)) + pairs(influences, old)
    out += i32(len(normal_list))
    for n in normal_list:
        out += f32(*n) + pairs(influences, old)
    out += i32(len(channels))
    for channel in channels:
        out += i32(len(channel))
        for u, v in channel:
            out += f32(u, v)
    return out


def face_group(material, triangles, normal_indices, channel_lists):
    out = i32(material) + i32(len(triangles))
    for t in triangles:
        out += i32(t[0]) + i32(t[1]) + i32(t[2])
    for n in normal_indices:
        out += i32(n[0]) + i32(n[1]) + i32(n[2])
    out += i32(len(channel_lists))
    for lst in channel_lists:
        for t in lst:
            out += i32(t[0]) + i32(t[1]) + i32(t[2])
    return out


def cube_normal_indices(faces):
    return [(FACE_NORMAL[f],) * 3 for f in faces]


def skinned(i):
    """Top corners follow bone 1 at 0.75 and bone 0 at 0.25; bottom ones the reverse."""
    return [(1, 0.75), (0, 0.25)] if i & 2 else [(0, 0.75), (1, 0.25)]


def uv(i):
    return (0.5 * (i & 1), 0.25 * ((i >> 1) & 3))


def cube_0300():
    out = header(0x0300, 1)
    out += old_material(1, 0, "cube.tga", "")
    out += i32(2) + old_bone("root", -1) + old_bone("lid", 0)
    out += i32(1) + string("Cube") + i32(8)
    for i in range(8):
        out += vertex(position(i), skinned(i), normals(i), [[uv(i)]], True)
    faces = range(12)
    out += i32(1) + face_group(0, TRIANGLES, cube_normal_indices(faces), [[(0, 0, 0)] * 12])
    return out


def cube_0303(version=0x0303):
    out = header(version, 1)
    out += old_material(0, 1, "", "detail.dds")
    out += i32(2)
    out += new_bone("root", -1, (0.0, 0.0, 0.0, 1.0), (0.0, -1.0, 0.0))
    out += new_bone("lid", 0, (0.0, 0.6, 0.0, 0.8), (0.5, 1.0, -2.0))
    out += i32(1) + string("Cube") + i32(8)
    for i in range(8):
        u, v = uv(i)
        channel0 = [(u, v), (u + 2.0, v + 2.0)]  # the second pair for the seam
        channel1 = [(v, u)]
        out += vertex(position(i), skinned(i), normals(i), [channel0, channel1], False)
    # The +y face's second triangle (face 7) takes pair 1 of channel 0, so
    # its corners 2 and 7, shared with face 6, get a second GPU vertex each.
    channel0 = [(1, 1, 1) if f == 7 else (0, 0, 0) for f in range(12)]
    channel1 = [(0, 0, 0)] * 12
    out += i32(1) + face_group(-1, TRIANGLES, cube_normal_indices(range(12)), [channel0, channel1])
    return out


def cube_0305():
    out = header(0x0305, 2)
    out += new_material(1, 1, ["stone.jpg", "stone_n.dds", "stone_s.png"])
    out += new_material(0, 0, [])
    out += i32(1) + new_bone("spine", -1, (0.0, 0.0, 0.6, 0.8), (1.0, 2.0, 3.0))
    out += i32(1) + string("Cube") + i32(8)
    for i in range(8):
        # Odd vertices are rigid: no influences, and so no copies after
        # their normals.
        influences = [(0, 0.5), (0, 0.5)] if i % 2 == 0 else []
        channels = [] if i == 7 else [[uv(i)]]
        out += vertex(position(i), influences, normals(i), channels, False)
    first, second = range(0, 6), range(6, 12)
    out += i32(2)
    out += face_group(0, [TRIANGLES[f] for f in first], cube_normal_indices(first), [[(0, 0, 0)] * 6])
    out += face_group(-1, [TRIANGLES[f] for f in second], cube_normal_indices(second), [[(0, 0, 0)] * 6])
    return out


def cube_0306():
    out = header(0x0306, 1)
    out += new_material(0, 1, ["cube.png"])
    out += i32(2)
    out += new_bone("Root", -1, (0.0, 0.0, 0.0, 1.0), (0.0, 0.0, 0.0))
    out += new_bone("Lid", 0, (0.6, 0.0, 0.0, 0.8), (0.0, 1.0, 0.0))
    out += i32(1) + string("Top") + i32(1) + f32(0.0, 0.0, 0.0, 1.0) + f32(0.0, 1.5, 0.0)
    out += i32(2)
    out += string("Cube") + i32(8)
    for i in range(8):
        u, v = uv(i)
        out += vertex(position(i), skinned(i), normals(i), [[(u, v)], [(1.0 - u, 1.0 - v)]], False)
    out += i32(1) + face_group(0, TRIANGLES, cube_normal_indices(range(12)), [[(0, 0, 0)] * 12] * 2)
    out += string("Tri") + i32(3)
    for pos in [(0.0, 0.0, 0.0), (2.0, 0.0, 0.0), (0.0, 0.0, 4.0)]:
        out += vertex(pos, [], [(0.0, 1.0, 0.0)], [], False)
    out += i32(1) + face_group(-1, [(0, 1, 2)], [(0, 0, 0)], [])
    return out


FILES = {
    "cube_0300.emd": cube_0300(),
    "cube_0303.emd": cube_0303(),
    "cube_0305.emd": cube_0305(),
    "cube_0306.emd": cube_0306(),
    "cube_0304.emd": cube_0303(version=0x0304),
}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(name, "wb") as f:
            f.write(data)
