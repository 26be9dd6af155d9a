#!/usr/bin/env python3
"""Writes water.xml, a scene holding every sky and water type: a SkyBox, a
FlatOcean, an Ocean carrying a ProjTexture, and a Model carrying the
Reflection modifier. Laid out element by element from the scene file's
conventions (one element per value with a "val" attribute, floats "%f",
flags 1/0, two spaces a level; the scene header's values and "Type" in the
two-line form, "Side" too), not with our own writer. Every value differs
from its type's default, so a value that is not read or not written shows
in the byte-for-byte comparison of tests/nodes/water/water_scene_test.cpp.
Run from this folder; the output is committed.
"""


def f(value):
    return "%f" % value


class Text:
    def __init__(self):
        self.lines = []

    def line(self, level, text):
        self.lines.append("  " * level + text + "\n")

    def value(self, level, name, val):
        self.line(level, '<%s val="%s"></%s>' % (name, val, name))

    def two_lines(self, level, name, val):
        self.lines.append("  " * level + '<%s val="%s">\n</%s>\n' % (name, val, name))

    def colour(self, level, name, rgba):
        for suffix, component in zip("RGBA", rgba):
            self.value(level, "%s_%s" % (name, suffix), f(component))

    def file(self, level, name, file, folder):
        self.value(level, name + "_filname", file)
        self.value(level, name + "_path", folder)


def node_start(t, name, type_name, folder):
    t.line(3, "<Node>")
    t.value(4, "Name", name)
    t.value(4, "TreePath", folder)
    t.two_lines(4, "Type", type_name)
    t.line(4, "<Properties>")
    t.value(5, "ActiveOnStartUp", "1")
    t.value(5, "ShowOnStartUp", "1")


def node_end(t):
    t.line(3, "</Node>")


def gfx(t, type_name, values):
    t.line(4, "<GFX>")
    t.two_lines(5, "Type", type_name)
    t.line(5, "<Properties>")
    for name, val in values:
        t.value(6, name, val)
    t.line(5, "</Properties>")
    t.line(4, "</GFX>")


def scene():
    t = Text()
    t.line(0, '<?xml version="1.0" encoding="UTF-8"?>')
    t.line(1, "<Scene>")
    t.two_lines(2, "NumofNodes", "6")  # four nodes and two modifiers
    for name, val in (("xc", 10.0), ("yc", 4.0), ("zc", -30.0), ("alpha", 45.0), ("betta", -8.0)):
        t.two_lines(2, name, f(val))
    t.value(2, "folder_index", "0")
    t.line(2, "<sceneFolders>")
    t.line(3, "<Folder>")
    t.value(4, "path", "Sea")
    t.value(4, "state", "1")
    t.line(3, "</Folder>")
    t.line(2, "</sceneFolders>")
    t.line(2, "<SceneObjects>")

    # SkyBox: turned 90 degrees about y (it has a rotation, no position or
    # scale), power 0.75, six sides.
    node_start(t, "Sky", "SkyBox", "Sea")
    t.line(5, "<Mat_Rotate>")
    rotation = [[0, 0, -1], [0, 1, 0], [1, 0, 0], [0, 0, 0]]
    for r in range(4):
        for c in range(3):
            t.value(6, "m%d%d" % (r + 1, c + 1), f(rotation[r][c]))
    t.line(5, "</Mat_Rotate>")
    t.value(5, "power", f(0.75))
    for side in ("ft", "bk", "rt", "lf", "up", "dn"):
        t.two_lines(5, "Side", "sky_%s.png" % side)
    t.line(4, "</Properties>")
    node_end(t)

    # FlatOcean: its properties in table order.
    node_start(t, "Flat", "FlatOcean", "Sea")
    t.file(5, "Cubemap", "sea_cube.dds", "Data/Textures/Sea/")
    t.colour(5, "Water_color", (0.1, 0.3, 0.5, 0.9))
    t.value(5, "Transparency", "1")
    for name, val in (("Power", 0.8), ("freshnelK", 1.5), ("bump_scale", 0.6), ("bump_speed", 1.3),
                      ("Falloff", 0.55)):
        t.value(5, name, f(val))
    t.value(5, "Octaves", "6")
    t.line(4, "</Properties>")
    node_end(t)

    # Ocean: its groups in order, then the decal modifier with
    # "use_secondLayer" at both of its places.
    node_start(t, "Waves", "Ocean", "Sea")
    t.file(5, "Cubemap", "sea_cube.dds", "Data/Textures/Sea/")
    t.file(5, "foam", "foam.ifl", "Data/Textures/Foam/")
    t.colour(5, "Water_color", (0.05, 0.1, 0.125, 1.0))
    t.colour(5, "Env_color", (0.5, 0.625, 0.75, 1.0))
    for name, val in (("Height", 0.5), ("scale", 1.25), ("Chopy", 0.75), ("deltaX", -2.0), ("deltaZ", 1.5),
                      ("OffsetY", -0.25), ("refPow", 0.9), ("penaPow", 0.2)):
        t.value(5, name, f(val))
    t.value(5, "UseFog", "1")
    t.colour(5, "fog_color", (0.8, 0.85, 0.9, 1.0))
    t.value(5, "fog_distance", f(120.0))
    t.value(5, "fog_begin", f(40.0))
    t.line(4, "</Properties>")
    gfx(t, "ProjTexture", [
        ("first_layer_name", "buoy.tga"), ("first_layer_path", "Data/Textures/Decals/"),
        ("second_layer_name", "ripples.ifl"), ("second_layer_path", "Data/Textures/Water2/"),
        ("use_secondLayer", "1"), ("x", f(12.5)), ("z", f(-7.0)), ("size", f(8.0)), ("angle", f(0.5)),
        ("sec_layer_tile", f(3.0)), ("use_secondLayer", "1")])
    node_end(t)

    # A model mirrored in the water: Reflection stores nothing.
    node_start(t, "Rock", "Model", "Sea")
    t.value(5, "x", f(5.0))
    t.value(5, "y", f(1.0))
    t.value(5, "z", f(8.0))
    t.value(5, "sx", f(3.0))
    t.value(5, "sy", f(1.0))
    t.value(5, "sz", f(1.0))
    for r in range(3):
        for c in range(3):
            t.value(5, "m%d%d" % (r + 1, c + 1), f(1.0 if r == c else 0.0))
    for name, val in (("FileName", "rock1.EMD"), ("Path", "Data/Meshes/"), ("AnimGraphName", ""),
                      ("AnimGraphPath", "Data/Anim/"), ("UseSubMaterial", "0")):
        t.value(5, name, val)
    t.line(5, "<material>")
    t.value(6, "drawLevel", "0")
    t.value(6, "AlphaRef", f(0.25))
    t.value(6, "Techique", "Single")
    t.line(5, "</material>")
    t.line(4, "</Properties>")
    gfx(t, "Reflection", [])
    node_end(t)

    t.line(2, "</SceneObjects>")
    t.line(2, "<SceneControllers>")
    t.line(2, "</SceneControllers>")
    t.line(1, "</Scene>")
    return "".join(t.lines)


if __name__ == "__main__":
    with open("water.xml", "w", newline="\n") as out:
        out.write(scene())
