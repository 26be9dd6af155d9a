#!/usr/bin/env python3
"""Writes the compiled-effect (.fxo) container fixtures, laid out from the
table in docs/effect_format.md with struct.pack (not with our own writer).
Run from this folder; the outputs are committed, so this only documents how
they were made. tests/render/effect_object_fixture_test.cpp spells the
expected values out again.

  glow.fxo       "KFXO", version 1, the byte count N, then N bytes of source.
  trailing.fxo   glow.fxo followed by 6 bytes that are not part of the
                 source: N alone says where the source ends.
  glow_v2.fxo    glow.fxo with version 2: refused.
  cut.fxo        glow.fxo without its last 10 bytes: N asks for more than
                 the file holds, refused.
"""
import struct

SOURCE = b"""// Hand-made container fixture.
parameter matrix WorldViewProj
parameter float Strength = 0.5
sampler BaseMap 0

vertex_program Vs
layout(location = 0) in vec4 aPosition;
void main() { gl_Position = WorldViewProj * aPosition; }
end_program

fragment_program Fs
out vec4 fragColor;
void main() { fragColor = texture(BaseMap, vec2(0.5)) * Strength; }
end_program

technique Glow
  pass P0
    vertex Vs
    fragment Fs
    ZWriteEnable = false
  end
end
"""


def fxo(version, source):
    return b"KFXO" + struct.pack("<II", version, len(source)) + source


FILES = {
    "glow.fxo": fxo(1, SOURCE),
    "trailing.fxo": fxo(1, SOURCE) + b"\xff\xfe\x00end",
    "glow_v2.fxo": fxo(2, SOURCE),
    "cut.fxo": fxo(1, SOURCE)[:-10],
}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(name, "wb") as f:
            f.write(data)
