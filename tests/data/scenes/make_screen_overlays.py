#!/usr/bin/env python3
"""Writes screen_overlays.xml: a scene holding one node of every screen-layer,
post-effect and overlay type (Back2D, Fade, Glow, DOF, Clock3D, Messages,
X Day), written from the scene file format's rules by hand rather than by
our own writer: one element per value with a "val" attribute, floats "%f",
ints "%i", flags "1"/"0", files as NAME_filname / NAME_path, colours as
NAME_R/_G/_B/_A, the rotation as Mat_Rotate with m11..m43, two spaces of
indentation per level, and the "Type" and view values in their two-line
form. The pictures named are members of the saver's pack.

Run: python3 make_screen_overlays.py (writes next to this script)."""

import os

lines = []


def put(level, text):
    lines.append("  " * level + text + "\n")


def value(level, name, text):
    put(level, '<%s val="%s"></%s>' % (name, text, name))


def two_lines(level, name, text):
    put(level, '<%s val="%s">' % (name, text))
    lines.append("</%s>\n" % name)


def f(level, name, number):
    value(level, name, "%f" % number)


def i(level, name, number):
    value(level, name, "%i" % number)


def flag(level, name, on):
    value(level, name, "1" if on else "0")


def file_value(level, name, file, folder):
    value(level, name + "_filname", file)
    value(level, name + "_path", folder)


def colour(level, name, r, g, b, a):
    for suffix, c in zip("RGBA", (r, g, b, a)):
        f(level, "%s_%s" % (name, suffix), c)


def rotation(level, rows):
    put(level, "<Mat_Rotate>")
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            f(level + 1, "m%d%d" % (r + 1, c + 1), v)
    put(level, "</Mat_Rotate>")


def node(name, folder, type_name, body, active=True, shown=True):
    put(3, "<Node>")
    value(4, "Name", name)
    value(4, "TreePath", folder)
    two_lines(4, "Type", type_name)
    put(4, "<Properties>")
    flag(5, "ActiveOnStartUp", active)
    flag(5, "ShowOnStartUp", shown)
    body(5)
    put(4, "</Properties>")
    put(3, "</Node>")


def back2d(l):
    file_value(l, "Texture", "Loader.jpg", "Data\\Notification\\")
    colour(l, "Color", 0.5, 0.75, 1.0, 1.0)
    flag(l, "UseDesktop", False)
    f(l, "Power", 1.0)


def fade(l):
    file_value(l, "Texture", "", "")
    colour(l, "Color", 1.0, 0.0, 0.0, 1.0)
    flag(l, "UseAlpha", True)
    f(l, "Power", 0.5)


def glow(l):
    f(l, "Luminance", 0.08)
    f(l, "WhiteCutoff", 0.4)
    f(l, "power", 0.25)


def dof(l):
    f(l, "power", 0.6)


def clock3d(l):
    f(l, "x", 1.5)
    f(l, "y", 2.0)
    f(l, "z", -3.25)
    # A quarter turn about y: the clock faces along x.
    rotation(l, [[0, 0, -1], [0, 1, 0], [1, 0, 0], [0, 0, 0]])
    value(l, "HA_Object", "Hour hand")
    f(l, "HA_ZOffset", 0.5)
    value(l, "MA_Object", "Minute hand")
    f(l, "MA_ZOffset", 0.75)
    value(l, "SA_Object", "")
    f(l, "SA_ZOffset", 0.0)


def messages(l):
    f(l, "FideTime", 0.5)
    f(l, "ShowTime", 2.0)
    f(l, "DelayToShow", 0.25)
    for picture, x, y, w, h in (("Table.tga", 384, 256, 256, 256), ("loader_lu.tga", 0, 0, 256, 128)):
        put(l, "<message>")
        value(l + 1, "txt_name", picture)
        value(l + 1, "txt_path", "Data\\Clock\\" if picture == "Table.tga" else "Data\\Notification\\")
        f(l + 1, "x", x)
        f(l + 1, "y", y)
        f(l + 1, "w", w)
        f(l + 1, "h", h)
        put(l, "</message>")


def x_day(l):
    file_value(l, "BackTexture", "loader_ld.tga", "Data\\Notification\\")
    file_value(l, "DigitTexture", "digits.tga", "Data\\Digits\\")
    file_value(l, "XDayTexture", "Table.tga", "Data\\Clock\\")
    f(l, "Width", 256)
    f(l, "Height", 128)
    f(l, "DigitX", 20)
    f(l, "DigitY", 30)
    f(l, "DigitHeight", 64)
    f(l, "DigitWidth", 40)
    i(l, "day", 31)
    i(l, "month", 12)
    i(l, "year", 2099)


def main():
    lines.append('<?xml version="1.0" encoding="UTF-8"?>\n')
    put(1, "<Scene>")
    two_lines(2, "NumofNodes", "%i" % 7)
    for name, v in (("xc", 0), ("yc", 4), ("zc", -12), ("alpha", 90), ("betta", -5)):
        two_lines(2, name, "%f" % v)
    value(2, "folder_index", "1")
    put(2, "<sceneFolders>")
    put(3, "<Folder>")
    value(4, "path", "Screen")
    value(4, "state", "1")
    put(3, "</Folder>")
    put(2, "</sceneFolders>")
    put(2, "<SceneObjects>")
    node("Backdrop", "Screen", "Back2D", back2d)
    node("Red fade", "Screen", "Fade", fade)
    node("Bloom", "Screen", "Glow", glow)
    node("Focus", "Screen", "DOF", dof, active=False)
    node("Clock", "", "Clock3D", clock3d)
    node("Notes", "", "Messages", messages)
    node("Holiday", "", "X Day", x_day, shown=False)
    put(2, "</SceneObjects>")
    put(2, "<SceneControllers>")
    put(2, "</SceneControllers>")
    put(1, "</Scene>")
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "screen_overlays.xml"), "w", newline="\n") as out:
        out.write("".join(lines))


if __name__ == "__main__":
    main()
