// Particals: the particle emitters' camera-facing quads. Each vertex carries
// its corner (-1/1), the particle's centre, colour, uv, rotation speed and
// half size; the vertex program turns the corner by fTime x rotation speed,
// scales it by the half size and lays it in the camera's plane through mRot
// (the view's inverse without translation). "Blend" adds the colour (which
// carries the fade), "Alpha" blends by alpha; the fogged twins fade the
// quads out between fog_begin and fog_dist of view depth (through mView).
// The "Points" twins draw the same squares as point sprites, one vertex per
// particle: its corner x carries the point's width in pixels, corner y and z
// how much wider than the square the point is along x and y (for a turning
// square's diagonal, and for a projection that scales x and y unlike); the
// fragment program maps the point back onto the turned square and drops
// what falls outside it.
parameter matrix matWorldViewProj = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix mRot = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix mView = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter float fTime = 0
parameter float fog_dist = 50
parameter float fog_begin = 25
sampler ParticleMap 0

vertex_program ParticleVs
layout(location = 0) in vec3 aCorner;
layout(location = 1) in vec3 aCentre;
layout(location = 2) in vec4 aColour;
layout(location = 4) in vec2 aTex0;
layout(location = 5) in vec2 aSpin;  // rotation speed, half size
out vec2 uv;
out vec4 colour;
out float fog;
void main() {
  float a = fTime * aSpin.x;
  float c = cos(a), s = sin(a);
  vec2 corner = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * aSpin.y;
  vec3 world = aCentre + (mRot * vec4(corner, 0.0, 0.0)).xyz;
  gl_Position = matWorldViewProj * vec4(world, 1.0);
  float depth = (mView * vec4(world, 1.0)).z;
  float span = max(fog_dist - fog_begin, 0.0001);
  fog = clamp((fog_dist - depth) / span, 0.0, 1.0);
  uv = aTex0;
  colour = aColour;
}
end_program

vertex_program ParticlePointVs
layout(location = 0) in vec3 aCorner;
layout(location = 1) in vec3 aCentre;
layout(location = 2) in vec4 aColour;
layout(location = 5) in vec2 aSpin;  // rotation speed, half size
out vec4 colour;
out float fog;
flat out vec4 turn;  // cos and sin of the turn, sprite scales along x and y
void main() {
  gl_Position = matWorldViewProj * vec4(aCentre, 1.0);
  gl_PointSize = aCorner.x;
  float depth = (mView * vec4(aCentre, 1.0)).z;
  float span = max(fog_dist - fog_begin, 0.0001);
  fog = clamp((fog_dist - depth) / span, 0.0, 1.0);
  float a = fTime * aSpin.x;
  turn = vec4(cos(a), sin(a), aCorner.y, aCorner.z);
  colour = aColour;
}
end_program

fragment_program BlendFs
in vec2 uv;
in vec4 colour;
in float fog;
out vec4 fragColor;
void main() {
  vec4 t = texture(ParticleMap, uv);
  fragColor = vec4(t.rgb * colour.rgb * t.a, 1.0);
}
end_program

fragment_program BlendFoggedFs
in vec2 uv;
in vec4 colour;
in float fog;
out vec4 fragColor;
void main() {
  vec4 t = texture(ParticleMap, uv);
  fragColor = vec4(t.rgb * colour.rgb * t.a * fog, 1.0);
}
end_program

fragment_program AlphaFs
in vec2 uv;
in vec4 colour;
in float fog;
out vec4 fragColor;
void main() {
  fragColor = texture(ParticleMap, uv) * colour;
}
end_program

fragment_program AlphaFoggedFs
in vec2 uv;
in vec4 colour;
in float fog;
out vec4 fragColor;
void main() {
  vec4 c = texture(ParticleMap, uv) * colour;
  fragColor = vec4(c.rgb, c.a * fog);
}
end_program

fragment_program PointBlendFs
in vec4 colour;
in float fog;
flat in vec4 turn;
out vec4 fragColor;
// The point's own coordinate grows rightwards and up the picture; the
// square's corner is that offset turned back by the particle's turn.
vec2 SpriteUv() {
  vec2 o = (gl_PointCoord - 0.5) * 2.0 * turn.zw;
  vec2 corner = vec2(turn.x * o.x + turn.y * o.y, turn.x * o.y - turn.y * o.x);
  if (max(abs(corner.x), abs(corner.y)) > 1.0) discard;
  return vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5;
}
void main() {
  vec4 t = texture(ParticleMap, SpriteUv());
  fragColor = vec4(t.rgb * colour.rgb * t.a, 1.0);
}
end_program

fragment_program PointBlendFoggedFs
in vec4 colour;
in float fog;
flat in vec4 turn;
out vec4 fragColor;
// The point's own coordinate grows rightwards and up the picture; the
// square's corner is that offset turned back by the particle's turn.
vec2 SpriteUv() {
  vec2 o = (gl_PointCoord - 0.5) * 2.0 * turn.zw;
  vec2 corner = vec2(turn.x * o.x + turn.y * o.y, turn.x * o.y - turn.y * o.x);
  if (max(abs(corner.x), abs(corner.y)) > 1.0) discard;
  return vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5;
}
void main() {
  vec4 t = texture(ParticleMap, SpriteUv());
  fragColor = vec4(t.rgb * colour.rgb * t.a * fog, 1.0);
}
end_program

fragment_program PointAlphaFs
in vec4 colour;
in float fog;
flat in vec4 turn;
out vec4 fragColor;
// The point's own coordinate grows rightwards and up the picture; the
// square's corner is that offset turned back by the particle's turn.
vec2 SpriteUv() {
  vec2 o = (gl_PointCoord - 0.5) * 2.0 * turn.zw;
  vec2 corner = vec2(turn.x * o.x + turn.y * o.y, turn.x * o.y - turn.y * o.x);
  if (max(abs(corner.x), abs(corner.y)) > 1.0) discard;
  return vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5;
}
void main() {
  fragColor = texture(ParticleMap, SpriteUv()) * colour;
}
end_program

fragment_program PointAlphaFoggedFs
in vec4 colour;
in float fog;
flat in vec4 turn;
out vec4 fragColor;
// The point's own coordinate grows rightwards and up the picture; the
// square's corner is that offset turned back by the particle's turn.
vec2 SpriteUv() {
  vec2 o = (gl_PointCoord - 0.5) * 2.0 * turn.zw;
  vec2 corner = vec2(turn.x * o.x + turn.y * o.y, turn.x * o.y - turn.y * o.x);
  if (max(abs(corner.x), abs(corner.y)) > 1.0) discard;
  return vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5;
}
void main() {
  vec4 c = texture(ParticleMap, SpriteUv()) * colour;
  fragColor = vec4(c.rgb, c.a * fog);
}
end_program

technique ParticaleBlend
  pass P0
    vertex ParticleVs
    fragment BlendFs
    CullMode = None
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end
technique ParticaleBlendFogged
  pass P0
    vertex ParticleVs
    fragment BlendFoggedFs
    CullMode = None
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end
technique ParticaleAlpha
  pass P0
    vertex ParticleVs
    fragment AlphaFs
    CullMode = None
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique ParticaleAlphaFogged
  pass P0
    vertex ParticleVs
    fragment AlphaFoggedFs
    CullMode = None
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique ParticaleBlendPoints
  pass P0
    vertex ParticlePointVs
    fragment PointBlendFs
    CullMode = None
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end
technique ParticaleBlendFoggedPoints
  pass P0
    vertex ParticlePointVs
    fragment PointBlendFoggedFs
    CullMode = None
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end
technique ParticaleAlphaPoints
  pass P0
    vertex ParticlePointVs
    fragment PointAlphaFs
    CullMode = None
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique ParticaleAlphaFoggedPoints
  pass P0
    vertex ParticlePointVs
    fragment PointAlphaFoggedFs
    CullMode = None
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
