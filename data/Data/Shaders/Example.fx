// Example: one texture tinted by a colour, drawn without culling. Nothing in
// the saver draws with it; it is the smallest effect that runs through the
// compiler and into the saver's pack.
parameter matrix WorldViewProj = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter vector Color = 1 1 1 1
sampler DiffuseMap 0

vertex_program TexturedVs
layout(location = 0) in vec4 aPosition;
layout(location = 4) in vec2 aTex0;
out vec2 uv;
void main() {
  gl_Position = WorldViewProj * vec4(aPosition.xyz, 1.0);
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

technique Example
  pass P0
    vertex TexturedVs
    fragment TexturedFs
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
