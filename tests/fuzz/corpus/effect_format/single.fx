// Single: one texture modulated by a colour.
parameter matrix WorldViewProj
parameter vector Color = 1 1 1 1
sampler DiffuseMap 0 2D

vertex_program TexturedVs
layout(location = 0) in vec4 aPosition;
layout(location = 4) in vec2 aTex0;
out vec2 uv;
void main() {
  gl_Position = WorldViewProj * aPosition;
  uv = aTex0;
}
end_program

fragment_program TexturedFs
in vec2 uv;
out vec4 fragColor;
void main() {
  fragColor = texture(DiffuseMap, uv) * Color;
}
end_program

technique Single
  pass P0
    vertex TexturedVs
    fragment TexturedFs
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
