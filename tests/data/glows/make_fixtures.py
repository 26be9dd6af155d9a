#!/usr/bin/env python3
"""Writes glow_scene.xml: a scene file holding every particle emitter type,
BillBoards, Flare, Sun and a PointLight carrying a "PtL Flare", laid out as
the scene file format describes (two spaces per level; one-line value
elements <NAME val="..."></NAME>; two-line elements with the closing tag at
the start of the next line; floats "%f", ints "%i", flags 1/0; colours as
NAME_R.._A, files as NAME_filname and NAME_path). The emitters and the Sun
keep their rotation as two-line m11..m33 elements, the model emitters their
spawn values after it, BillBoards one <BillBoard> block per entry.
Standard library only; run from anywhere, writes beside itself."""
import os

lines = []


def line(level, text):
    lines.append("  " * level + text + "\n")


def one(level, name, value):
    line(level, '<%s val="%s"></%s>' % (name, value, name))


def two(level, name, value):
    lines.append("  " * level + '<%s val="%s">\n</%s>\n' % (name, value, name))


def f(v):
    return "%f" % v


def colour(level, name, rgba):
    for suffix, v in zip("RGBA", rgba):
        one(level, "%s_%s" % (name, suffix), f(v))


def rotation(level, m):
    for r in range(3):
        for c in range(3):
            two(level, "m%d%d" % (r + 1, c + 1), f(m[r][c]))


def node_start(name, folder, type_name, active=True, position=None, scale=None):
    line(3, "<Node>")
    one(4, "Name", name)
    one(4, "TreePath", folder)
    lines.append("  " * 4 + '<Type val="%s">\n</Type>\n' % type_name)
    line(4, "<Properties>")
    one(5, "ActiveOnStartUp", "1" if active else "0")
    one(5, "ShowOnStartUp", "1")
    if position is not None:
        for axis, v in zip("xyz", position):
            one(5, axis, f(v))
    if scale is not None:
        for axis, v in zip(("sx", "sy", "sz"), scale):
            one(5, axis, f(v))


def node_end(modifiers=""):
    line(4, "</Properties>")
    lines.append(modifiers)
    line(3, "</Node>")


TILTED = [[1, 0, 0], [0, 0.866025, 0.5], [0, -0.5, 0.866025]]
IDENTITY = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]


def quad_emitter(name, type_name, position, scale, rot, values):
    node_start(name, "Effects", type_name, True, position, scale)
    one(5, "TexName_filname", values["tex"])
    one(5, "TexName_path", "Data/Textures/")
    colour(5, "Color", values["color"])
    one(5, "Power", f(values["power"]))
    one(5, "UseAlpha", values["alpha"])
    one(5, "UseFog", values["fog"])
    one(5, "fog_distance", f(60))
    one(5, "fog_begin", f(30))
    one(5, "Gravity", f(values["gravity"]))
    one(5, "TimeToSpawn", f(values["period"]))
    one(5, "NumPerSpawn", "%i" % values["count"])
    one(5, "SpawnMinConus", f(0))
    one(5, "SpawnMaxConus", f(25))
    one(5, "WhenBlend", f(0.8))
    one(5, "InitSize", f(0.4))
    one(5, "FinalSize", f(1.5))
    one(5, "MinSpeed", f(1))
    one(5, "MaxSpeed", f(2.5))
    one(5, "MinTimeLife", f(1.5))
    one(5, "MaxTimeLife", f(2.25))
    one(5, "MinRotSpeed", f(-0.5))
    one(5, "MaxRotSpeed", f(0.5))
    rotation(5, rot)
    node_end()


def model_emitter(name, type_name, position, scale, model):
    node_start(name, "Effects", type_name, True, position, scale)
    rotation(5, IDENTITY)
    one(5, "TimeToSpawn", f(0.5))
    one(5, "NumPerSpawn", "%i" % 3)
    one(5, "SpawnMinConus", f(10))
    one(5, "SpawnMaxConus", f(60))
    one(5, "InitSize", f(0.3))
    one(5, "FinalSize", f(0.6))
    one(5, "MinSpeed", f(1.5))
    one(5, "MaxSpeed", f(2))
    one(5, "MinTimeLife", f(2))
    one(5, "MaxTimeLife", f(3))
    one(5, "Gravity", f(0.2))
    one(5, "ModelName", model)
    node_end()


quad_emitter("Smoke", "ParticaleEmmiter", (3, 1, -2), None, TILTED,
             {"tex": "smoke.png", "color": (0.6, 0.6, 0.65, 1), "power": 0.75, "alpha": "1", "fog": "1",
              "gravity": -0.2, "period": 0.25, "count": 4})
quad_emitter("Spray", "ParticaleBoxEmmiter", (-4, 0, 6), (4, 0.5, 1), IDENTITY,
             {"tex": "particle.png", "color": (0.9, 0.95, 1, 1), "power": 1, "alpha": "0", "fog": "0",
              "gravity": 1.5, "period": 0.1, "count": 6})
model_emitter("Gulls", "ParticaleModelEmmiter", (0, 12, 0), None, "Gull")
model_emitter("Leaves", "ParticaleModelBoxEmmiter", (5, 8, 5), (6, 1, 6), "Leaf")

node_start("Stars", "Sky", "BillBoards", True, (0, 40, 0))
one(5, "UseFog", "0")
one(5, "fog_distance", f(50))
one(5, "fog_begin", f(25))
one(5, "Enable", "1")
one(5, "Async", "1")
one(5, "Start_pow", f(0))
one(5, "Flick_time", f(0.5))
one(5, "Flick_from", f(0.25))
one(5, "Delay_in_from", f(0.1))
one(5, "Flick_to", f(1))
one(5, "Delay_in_to", f(0.3))
one(5, "bLockYAxis", "1")
one(5, "bUseAlpha", "0")
one(5, "TexName", "star.png")
one(5, "init_overall_power", f(0.9))
for x, y, z, size, power in ((1, 2, 3, 0.5, 1), (-4, 0.5, 2, 1.25, 0.75)):
    line(5, "<BillBoard>")
    for element, v in zip(("x", "y", "z", "size", "power"), (x, y, z, size, power)):
        one(6, element, f(v))
    line(5, "</BillBoard>")
node_end()

node_start("Beacon", "Sky", "Flare", True, (10, 20, 30))
colour(5, "color", (1, 0.8, 0.5, 1))
one(5, "pow", f(0.85))
one(5, "SizeMin", f(0.3))
one(5, "SizeMax", f(0.6))
node_end()

node_start("TheSun", "Sky", "Sun", True, (0, 100, 0))
colour(5, "sun_color", (0.902, 0.706, 0.216, 1))
one(5, "sun_pow", f(1))
one(5, "Sun_SizeMin", f(0.35))
one(5, "Sun_SizeMax", f(0.75))
rotation(5, TILTED)
one(5, "R", f(0.2))
one(5, "G", f(0.25))
one(5, "B", f(0.3))
node_end()

glow = ("        <GFX>\n"
        "          <Type val=\"PtL Flare\">\n</Type>\n"
        "          <Properties>\n"
        "          <TexName val=\"lamp_glow.png\">\n</TexName>\n"
        "          <Size val=\"4.500000\"></Size>\n"
        "          </Properties>\n"
        "        </GFX>\n")
node_start("Lamp", "Lights", "PointLight", False, (34, 24, 22))
colour(5, "color", (1, 0.9, 0.6, 1))
one(5, "radius", f(12))
one(5, "power", f(1))
one(5, "Fickering", "0")
one(5, "Flick_time", f(0.5))
one(5, "Flick_delta", f(0.5))
node_end(glow)

body = "".join(lines)
nodes = 8 + 1  # the nodes and the one modifier
head = ['<?xml version="1.0" encoding="UTF-8"?>\n', "  <Scene>\n"]
out = "".join(head)
out += '    <NumofNodes val="%i">\n</NumofNodes>\n' % nodes
for name, v in (("xc", 0), ("yc", 5), ("zc", -20), ("alpha", 90), ("betta", 0)):
    out += '    <%s val="%s">\n</%s>\n' % (name, f(v), name)
out += '    <folder_index val="0"></folder_index>\n'
out += "    <sceneFolders>\n"
for folder in ("Effects", "Sky", "Lights"):
    out += '      <Folder>\n        <path val="%s"></path>\n        <state val="1"></state>\n      </Folder>\n' % folder
out += "    </sceneFolders>\n"
out += "    <SceneObjects>\n" + body + "    </SceneObjects>\n"
out += "    <SceneControllers>\n    </SceneControllers>\n  </Scene>\n"

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "glow_scene.xml"), "w", newline="\n") as fh:
    fh.write(out)
