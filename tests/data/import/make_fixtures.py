#!/usr/bin/env python3
"""Writes the glTF test models of the importer tests (buffers as base64 data
URIs, so each model is one small text file). Run from this folder; the
outputs are committed, so this only documents how they were made."""
import base64
import json
import math
import struct


def buffer_uri(data):
    return "data:application/octet-stream;base64," + base64.b64encode(data).decode()


class Blob:
    def __init__(self):
        self.data = b""
        self.views = []
        self.accessors = []

    def add(self, fmt, values, component, kind, count, target=None, minmax=False):
        while len(self.data) % 4:
            self.data += b"\0"
        raw = struct.pack("<" + fmt * (len(values)), *values)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(raw)}
        if target:
            view["target"] = target
        self.views.append(view)
        self.data += raw
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": kind}
        if minmax:
            width = len(values) // count
            accessor["min"] = [min(values[i::width]) for i in range(width)]
            accessor["max"] = [max(values[i::width]) for i in range(width)]
        self.accessors.append(accessor)
        return len(self.accessors) - 1


FLOAT, USHORT, UBYTE = 5126, 5123, 5121


def two_bones(with_ground=False):
    # A strip 0.2 wide and 2 high facing +Z (glTF's front), bottom half on the
    # root bone, top half on the tip bone, the middle row shared.
    blob = Blob()
    positions, normals, joints, weights = [], [], [], []
    for row, y in enumerate([0.0, 1.0, 2.0]):
        for x in (-0.1, 0.1):
            positions += [x, y, 0.0]
            normals += [0.0, 0.0, 1.0]
            joints += [[0, 0, 0, 0], [0, 1, 0, 0], [1, 0, 0, 0]][row]
            weights += [[1, 0, 0, 0], [0.5, 0.5, 0, 0], [1, 0, 0, 0]][row]
    indices = [0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4]  # counter-clockwise seen from +Z
    pos = blob.add("f", positions, FLOAT, "VEC3", 6, 34962, True)
    nrm = blob.add("f", normals, FLOAT, "VEC3", 6, 34962)
    jnt = blob.add("B", joints, UBYTE, "VEC4", 6, 34962)
    wgt = blob.add("f", weights, FLOAT, "VEC4", 6, 34962)
    idx = blob.add("H", indices, USHORT, "SCALAR", 12, 34963)
    ibm = blob.add("f", [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                         1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1], FLOAT, "MAT4", 2)
    # "Bend": the root slides 1 along +Z, the tip turns 90 degrees about Z, in 1 s.
    times = blob.add("f", [0.0, 1.0], FLOAT, "SCALAR", 2, None, True)
    slide = blob.add("f", [0, 0, 0, 0, 0, 1], FLOAT, "VEC3", 2)
    s = math.sin(math.pi / 4)
    turn = blob.add("f", [0, 0, 0, 1, 0, 0, s, s], FLOAT, "VEC4", 2)
    if with_ground:
        # A static quad at y = -1 beside the skeleton, in no bone.
        ground_pos = blob.add("f", [-1, -1, -1, 1, -1, -1, 1, -1, 1, -1, -1, 1], FLOAT, "VEC3", 4, 34962, True)
        ground_idx = blob.add("H", [0, 2, 1, 0, 3, 2], USHORT, "SCALAR", 6, 34963)
    gltf = {
        "asset": {"version": "2.0", "generator": "ketra3d test fixtures"},
        "scene": 0,
        "scenes": [{"nodes": [0, 3]}],
        "nodes": [
            {"name": "root_bone", "children": [1]},
            {"name": "tip_bone", "translation": [0, 1, 0], "children": [2]},
            {"name": "tip_locator", "translation": [0, 0.5, 0]},
            {"name": "strip", "mesh": 0, "skin": 0},
        ],
        "meshes": [{"name": "strip", "primitives": [{
            "attributes": {"POSITION": pos, "NORMAL": nrm, "JOINTS_0": jnt, "WEIGHTS_0": wgt},
            "indices": idx}]}],
        "skins": [{"joints": [0, 1], "inverseBindMatrices": ibm, "skeleton": 0}],
        "animations": [{"name": "Bend", "samplers": [
            {"input": times, "output": slide, "interpolation": "LINEAR"},
            {"input": times, "output": turn, "interpolation": "LINEAR"}],
            "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}},
                         {"sampler": 1, "target": {"node": 1, "path": "rotation"}}]}],
        "buffers": [{"byteLength": len(blob.data), "uri": buffer_uri(blob.data)}],
        "bufferViews": blob.views,
        "accessors": blob.accessors,
    }
    if with_ground:
        gltf["scenes"][0]["nodes"].append(4)
        gltf["nodes"].append({"name": "ground", "mesh": 1, "translation": [0, 0, 2]})
        gltf["meshes"].append({"name": "ground", "primitives": [
            {"attributes": {"POSITION": ground_pos}, "indices": ground_idx}]})
    return gltf


def locator_camera():
    # One triangle, an empty "spawn_point" at (1, 2, 3) turned 90 degrees
    # about Y, and a camera that flies from (0, 1, 10) to (0, 1, 0) in 2 s.
    blob = Blob()
    pos = blob.add("f", [0, 0, 0, 1, 0, 0, 0, 1, 0], FLOAT, "VEC3", 3, 34962, True)
    idx = blob.add("H", [0, 1, 2], USHORT, "SCALAR", 3, 34963)
    times = blob.add("f", [0.0, 2.0], FLOAT, "SCALAR", 2, None, True)
    fly = blob.add("f", [0, 1, 10, 0, 1, 0], FLOAT, "VEC3", 2)
    s = math.sin(math.pi / 4)
    gltf = {
        "asset": {"version": "2.0", "generator": "ketra3d test fixtures"},
        "scene": 0,
        "scenes": [{"nodes": [0, 1, 2]}],
        "nodes": [
            {"name": "triangle", "mesh": 0},
            {"name": "spawn_point", "translation": [1, 2, 3], "rotation": [0, s, 0, s]},
            {"name": "flyby", "camera": 0, "translation": [0, 1, 10]},
        ],
        "meshes": [{"name": "triangle", "primitives": [{"attributes": {"POSITION": pos}, "indices": idx}]}],
        "cameras": [{"name": "flyby", "type": "perspective",
                     "perspective": {"yfov": 0.8, "aspectRatio": 1.5, "znear": 0.1, "zfar": 100}}],
        "animations": [{"name": "Fly", "samplers": [{"input": times, "output": fly, "interpolation": "LINEAR"}],
                        "channels": [{"sampler": 0, "target": {"node": 2, "path": "translation"}}]}],
        "buffers": [{"byteLength": len(blob.data), "uri": buffer_uri(blob.data)}],
        "bufferViews": blob.views,
        "accessors": blob.accessors,
    }
    return gltf


def embedded_texture():
    # One textured triangle whose picture (cube.png) travels inside the file.
    blob = Blob()
    pos = blob.add("f", [0, 0, 0, 1, 0, 0, 0, 1, 0], FLOAT, "VEC3", 3, 34962, True)
    uv = blob.add("f", [0, 1, 1, 1, 0, 0], FLOAT, "VEC2", 3, 34962)
    idx = blob.add("H", [0, 1, 2], USHORT, "SCALAR", 3, 34963)
    with open("cube.png", "rb") as picture:
        png = picture.read()
    return {
        "asset": {"version": "2.0", "generator": "ketra3d test fixtures"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "triangle", "mesh": 0}],
        "meshes": [{"name": "triangle", "primitives": [
            {"attributes": {"POSITION": pos, "TEXCOORD_0": uv}, "indices": idx, "material": 0}]}],
        "materials": [{"name": "painted", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
        "textures": [{"source": 0, "sampler": 0}],
        "samplers": [{"wrapS": 33648, "wrapT": 10497}],
        "images": [{"uri": "data:image/png;base64," + base64.b64encode(png).decode()}],
        "buffers": [{"byteLength": len(blob.data), "uri": buffer_uri(blob.data)}],
        "bufferViews": blob.views,
        "accessors": blob.accessors,
    }


def many_weights():
    # Six bones in a row along +x; the first corner of a triangle is weighted
    # to all six (two sets of joints), the others to bone 0 alone.
    blob = Blob()
    pos = blob.add("f", [0, 0, 0, 1, 0, 0, 0, 1, 0], FLOAT, "VEC3", 3, 34962, True)
    j0 = blob.add("B", [0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0], UBYTE, "VEC4", 3, 34962)
    w0 = blob.add("f", [0.1, 0.2, 0.05, 0.15, 1, 0, 0, 0, 1, 0, 0, 0], FLOAT, "VEC4", 3, 34962)
    j1 = blob.add("B", [4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], UBYTE, "VEC4", 3, 34962)
    w1 = blob.add("f", [0.32, 0.18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], FLOAT, "VEC4", 3, 34962)
    idx = blob.add("H", [0, 1, 2], USHORT, "SCALAR", 3, 34963)
    matrices = []
    for b in range(6):
        matrices += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.2 * b, 0, 0, 1]
    ibm = blob.add("f", matrices, FLOAT, "MAT4", 6)
    nodes = [{"name": "bone%d" % b, "translation": [0.2 if b else 0, 0, 0]} for b in range(6)]
    for b in range(5):
        nodes[b]["children"] = [b + 1]
    nodes.append({"name": "triangle", "mesh": 0, "skin": 0})
    return {
        "asset": {"version": "2.0", "generator": "ketra3d test fixtures"},
        "scene": 0,
        "scenes": [{"nodes": [0, 6]}],
        "nodes": nodes,
        "meshes": [{"name": "triangle", "primitives": [{"attributes": {
            "POSITION": pos, "JOINTS_0": j0, "WEIGHTS_0": w0, "JOINTS_1": j1, "WEIGHTS_1": w1}, "indices": idx}]}],
        "skins": [{"joints": [0, 1, 2, 3, 4, 5], "inverseBindMatrices": ibm, "skeleton": 0}],
        "buffers": [{"byteLength": len(blob.data), "uri": buffer_uri(blob.data)}],
        "bufferViews": blob.views,
        "accessors": blob.accessors,
    }


for name, model in (("skinned_and_static.gltf", two_bones(True)), ("many_weights.gltf", many_weights()), ("two_bones.gltf", two_bones()), ("locator_camera.gltf", locator_camera()),
                    ("embedded_texture.gltf", embedded_texture())):
    with open(name, "w") as out:
        json.dump(model, out, indent=1)
        out.write("\n")
