#!/usr/bin/env python3
"""Writes sound_scene.xml: a scene file with the two sound node types, laid out by the scene
format's rules (two spaces of indentation per level; one element per value with a "val"
attribute; floats "%f", flags "1"/"0"; a file value as NAME_filname and NAME_path; the common
ActiveOnStartUp, ShowOnStartUp and, for types with a position, x, y, z first). Run from this
folder; the output is the same on every run."""

lines = []


def line(level, text):
    lines.append("  " * level + text + "\n")


def value(level, name, val):
    line(level, '<%s val="%s"></%s>' % (name, val, name))


def two_lines(level, name, val):
    line(level, '<%s val="%s">' % (name, val))
    lines.append("</%s>\n" % name)


def flag(level, name, on):
    value(level, name, "1" if on else "0")


def real(level, name, x):
    value(level, name, "%f" % x)


def file_value(level, name, file, folder):
    value(level, name + "_filname", file)
    value(level, name + "_path", folder)


def node(name, tree, type_name, active, shown, position, body):
    line(3, "<Node>")
    value(4, "Name", name)
    value(4, "TreePath", tree)
    line(4, '<Type val="%s">' % type_name)
    lines.append("</Type>\n")
    line(4, "<Properties>")
    flag(5, "ActiveOnStartUp", active)
    flag(5, "ShowOnStartUp", shown)
    if position is not None:
        for axis, v in zip("xyz", position):
            real(5, axis, v)
    body()
    line(4, "</Properties>")
    line(3, "</Node>")


def music(start, loop, volume, fade):
    def body():
        file_value(5, "Start", start[0], start[1])
        file_value(5, "Loop", loop[0], loop[1])
        real(5, "Volume", volume)
        real(5, "FadeTime", fade)
    return body


def sfx(file, folder, three_d, distance, fall, looped, volume):
    def body():
        file_value(5, "SFX", file, folder)
        flag(5, "SND3D", three_d)
        real(5, "Distance", distance)
        real(5, "DistToFall", fall)
        flag(5, "Looped", looped)
        real(5, "Volume", volume)
    return body


lines.append('<?xml version="1.0" encoding="UTF-8"?>\n')
line(1, "<Scene>")
two_lines(2, "NumofNodes", 4)
for name, v in (("xc", 0), ("yc", 2), ("zc", -10), ("alpha", 90), ("betta", 0)):
    two_lines(2, name, "%f" % v)
value(2, "folder_index", 1)
line(2, "<sceneFolders>")
line(3, "<Folder>")
value(4, "path", "Sound")
value(4, "state", 1)
line(3, "</Folder>")
line(2, "</sceneFolders>")
line(2, "<SceneObjects>")
node("Music", "Sound", "Music", True, True, None,
     music(("music_start.ogg", "Data/Sound/"), ("music_loop.ogg", "Data/Sound/"), 80, 2.5))
node("LoopOnly", "Sound", "Music", False, True, None, music(("", ""), ("loop.wav", "Data\\Sound\\"), 100, -1.5))
node("Surf", "Sound", "SFX", True, True, (12.5, 0, -40.25),
     sfx("waves.ogg", "Data/Sound/", True, 45, 15, True, 70))
node("Chime", "", "SFX", False, False, (0, 0, 0), sfx("chime.ogg", "Data/Sound/", False, 30, 10, False, 100))
line(2, "</SceneObjects>")
line(2, "<SceneControllers>")
line(2, "</SceneControllers>")
line(1, "</Scene>")

with open("sound_scene.xml", "w", newline="\n") as f:
    f.write("".join(lines))
