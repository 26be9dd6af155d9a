// Grass: the blades of the terrain's grass layers. Each vertex carries its
// blade-local corner as the position and the blade's root (terrain node
// space) in the normal; the tips sway with "fTime", each blade in its own
// phase. Texels below half alpha are cut out, so blades need no sorting and
// write depth like solid ground.
parameter matrix matWorldViewProj = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter float fTime = 0
sampler GrassTexture 0

vertex_program BladeVs
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 4) in vec2 aTex0;
out vec2 uv;
out vec4 colour;
out float shade;
void main() {
  vec3 root = aNormal;
  vec3 p = root + aPosition;
  float sway = sin(fTime * 1.7 + root.x * 0.37 + root.z * 0.23) * 0.12 * aPosition.y;
  p.x += sway;
  p.z += sway * 0.5;
  gl_Position = matWorldViewProj * vec4(p, 1.0);
  uv = aTex0;
  colour = aColor;
  // Darker toward the root: blades shade one another near the ground.
  shade = 0.55 + 0.45 * clamp(aPosition.y / 1.5, 0.0, 1.0);
}
end_program

fragment_program BladeFs
in vec2 uv;
in vec4 colour;
in float shade;
out vec4 fragColor;
void main() {
  vec4 c = texture(GrassTexture, uv) * colour;
  if (c.a < 0.5) discard;
  fragColor = vec4(c.rgb * shade, 1.0);
}
end_program

technique Grass
  pass P0
    vertex BladeVs
    fragment BladeFs
    CullMode = None
    ZEnable = true
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = false
  end
end
