#!/usr/bin/env python3
"""Writes the terrain scene fixtures from the scene file's element tables (one
element per value with a "val" attribute, floats "%f", ints "%i", flags 1/0,
two spaces per level), not with our own writer. Run from this folder; the
outputs are committed, so this only documents how they were made.
tests/nodes/terrain/terrain_scene_test.cpp spells the expected values out again.

  terrain_scene.xml  a lit view of "Ground", a 5 x 4 terrain over 40 x 30 units
                     with two listed textures, its cells and fog, carrying
                     Decals (two), Grass (one layer) and GlobalShadow; and
                     "Hidden", a 2 x 2 terrain carrying TerraHide. Saved again
                     by the program it must come out byte for byte.
  huge_grid.xml      a terrain asking for 100000 x 100000 points: refused.
"""

NUMX, NUMZ = 5, 4
# (texture index, height) per point, row by row: index 0 is the base texture,
# 1 and 2 the two listed ones.
CELLS = [
    (1, 0.0), (1, 0.5), (2, 1.25), (2, 2.0), (2, 1.5),
    (1, 0.0), (0, 0.75), (2, 3.5), (2, 4.0), (1, 2.25),
    (1, -0.5), (1, 0.25), (1, 1.0), (2, 2.75), (1, 1.0),
    (1, -1.0), (1, -0.75), (1, 0.0), (1, 0.5), (1, 0.25),
]
DECALS = [  # x, z, dx, dz, angle, alpha, texture
    (-4.0, 3.0, 6.0, 2.0, 30.0, 1.0, "path.png"),
    (8.5, -6.25, 3.0, 3.0, 0.0, 0.5, "crater.png"),
]
GRASS = ("blades.png", 1.0, 2.5, 0.5, 1.25,  # texture, MinHgt, MaxHgt, MinWd, MaxWd
         [0, 2, 0, 0, 0, 3, 5, 0, 0, 1, 4, 4, 1, 0, 0, 2, 2, 0, 0, 0])

lines = []


def line(level, text):
    lines.append("  " * level + text + "\n")


def two_lines(level, name, value):  # <NAME val="..."> then </NAME> at the start of the next line
    lines.append("  " * level + '<%s val="%s">\n</%s>\n' % (name, value, name))


def value(level, name, text):
    line(level, '<%s val="%s"></%s>' % (name, text, name))


def f(level, name, x):
    value(level, name, "%f" % x)


def i(level, name, n):
    value(level, name, "%i" % n)


def node_head(name, type_name, position, scale):
    line(3, "<Node>")
    value(4, "Name", name)
    value(4, "TreePath", "")
    two_lines(4, "Type", type_name)
    line(4, "<Properties>")
    i(5, "ActiveOnStartUp", 1)
    i(5, "ShowOnStartUp", 1)
    for n, x in zip("xyz", position):
        f(5, n, x)
    for n, x in zip(("sx", "sy", "sz"), scale):
        f(5, n, x)
    line(5, "<Mat_Rotate>")
    for r in range(4):
        for c in range(3):
            f(6, "m%d%d" % (r + 1, c + 1), 1.0 if r == c else 0.0)
    line(5, "</Mat_Rotate>")


def terrain(materials, size, points, cells, fog):
    for name in materials:
        line(5, "<Material>")
        value(6, "TexName", name)
        line(5, "</Material>")
    f(5, "sizeX", size[0])
    f(5, "sizeZ", size[1])
    i(5, "NumX", points[0])
    i(5, "NumZ", points[1])
    for index, height in cells:
        line(5, "<LandCell>")
        i(6, "TextIndex", index)
        f(6, "Height", height)
        line(5, "</LandCell>")
    for name, x in zip(("fgR1", "fgG1", "fgB1", "fgDistance"), fog[:4]):
        f(5, name, x)
    i(5, "isFogged", fog[4])
    line(4, "</Properties>")


def gfx(type_name, body):
    line(4, "<GFX>")
    two_lines(5, "Type", type_name)
    line(5, "<Properties>")
    body()
    line(5, "</Properties>")
    line(4, "</GFX>")


def decals():
    for x, z, dx, dz, angle, alpha, tex in DECALS:
        line(6, "<Decal>")
        for name, v in (("x", x), ("z", z), ("dx", dx), ("dz", dz), ("angle", angle), ("alpha", alpha)):
            f(7, name, v)
        value(7, "TexName", tex)
        line(6, "</Decal>")


def grass():
    tex, min_h, max_h, min_w, max_w, density = GRASS
    line(6, "<Grass>")
    value(7, "TexName", tex)
    f(7, "MinHgt", min_h)
    f(7, "MaxHgt", max_h)
    f(7, "MinWd", min_w)
    f(7, "MaxWd", max_w)
    for n in density:
        i(7, "Intencity", n)
    line(6, "</Grass>")


def scene():
    lines.clear()
    line(0, '<?xml version="1.0" encoding="UTF-8"?>')
    line(1, "<Scene>")
    two_lines(2, "NumofNodes", "%i" % 6)  # nodes and modifiers
    for name, x in (("xc", 0.0), ("yc", 24.0), ("zc", -36.0), ("alpha", 90.0), ("betta", -30.0)):
        two_lines(2, name, "%f" % x)
    i(2, "folder_index", 0)
    line(2, "<sceneFolders>")
    line(2, "</sceneFolders>")
    line(2, "<SceneObjects>")
    node_head("Ground", "Terrain", (0.0, 0.0, 0.0), (1.0, 1.0, 1.0))
    terrain(["sand.png", "rock.png"], (40.0, 30.0), (NUMX, NUMZ), CELLS, (0.25, 0.5, 0.75, 120.0, 1))
    gfx("Decals", decals)
    gfx("Grass", grass)
    gfx("GlobalShadow", lambda: None)
    line(3, "</Node>")
    node_head("Hidden", "Terrain", (30.0, -2.0, 10.0), (2.0, 2.0, 2.0))
    terrain([], (10.0, 10.0), (2, 2), [(1, 0.0)] * 4, (0.5, 0.5, 0.5, 300.0, 0))
    gfx("TerraHide", lambda: None)
    line(3, "</Node>")
    line(2, "</SceneObjects>")
    line(2, "<SceneControllers>")
    line(2, "</SceneControllers>")
    line(1, "</Scene>")
    return "".join(lines)


def huge():
    lines.clear()
    line(0, '<?xml version="1.0" encoding="UTF-8"?>')
    line(1, "<Scene>")
    line(2, "<SceneObjects>")
    node_head("Huge", "Terrain", (0.0, 0.0, 0.0), (1.0, 1.0, 1.0))
    terrain([], (1000.0, 1000.0), (100000, 100000), [(1, 0.0)] * 3, (0.5, 0.5, 0.5, 300.0, 1))
    line(3, "</Node>")
    line(2, "</SceneObjects>")
    line(1, "</Scene>")
    return "".join(lines)


if __name__ == "__main__":
    for name, text in (("terrain_scene.xml", scene()), ("huge_grid.xml", huge())):
        with open(name, "w", newline="\n") as out:
            out.write(text)
