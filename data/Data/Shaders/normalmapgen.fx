// normalmapgen: turns the water's height image (16-bit heights in the red
// channel, 0.5 meaning level) into a normal map, packed as 0.5 + 0.5 n with
// z up, for the water effects. Drawn as one quad over the whole target; the
// quad's texture coordinates place it, so the target's size does not matter.
parameter vector texel = 0.0078125 0.0078125 0 0
parameter float strength = 24
sampler HeightMap 0

vertex_program QuadVs
layout(location = 4) in vec2 aTex0;
out vec2 uv;
void main() {
  gl_Position = vec4(aTex0.x * 2.0 - 1.0, 1.0 - aTex0.y * 2.0, 0.5, 1.0);
  uv = aTex0;
}
end_program

fragment_program NormalFs
in vec2 uv;
out vec4 fragColor;
void main() {
  float l = texture(HeightMap, uv - vec2(texel.x, 0.0)).r;
  float r = texture(HeightMap, uv + vec2(texel.x, 0.0)).r;
  float d = texture(HeightMap, uv - vec2(0.0, texel.y)).r;
  float u = texture(HeightMap, uv + vec2(0.0, texel.y)).r;
  vec3 n = normalize(vec3((l - r) * strength, (d - u) * strength, 1.0));
  fragColor = vec4(n * 0.5 + 0.5, 1.0);
}
end_program

technique NormalMap
  pass P0
    vertex QuadVs
    fragment NormalFs
    ZFunc = Always
    ZWriteEnable = false
    CullMode = None
    AlphaBlendEnable = false
  end
end
