// SkyBox: the six faces of the sky box, each with its own texture on stage 0,
// tinted by Color (alpha is the node's power). The box is drawn first and
// behind everything: depth always passes and is not written (the depth test
// itself stays on, as every other effect expects), and every vertex
// is put just inside the far plane so a box larger than the view distance
// is never cut off. "SkyBoxBlend" lets a fading box show what lies behind.
parameter matrix mWorldViewProj = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter vector Color = 1 1 1 1
sampler SideMap 0

vertex_program SkyVs
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec2 aTex0;
out vec2 uv;
void main() {
  vec4 p = mWorldViewProj * vec4(aPosition, 1.0);
  p.z = p.w * 0.99999;
  gl_Position = p;
  uv = aTex0;
}
end_program

fragment_program SkyFs
in vec2 uv;
out vec4 fragColor;
void main() {
  fragColor = texture(SideMap, uv) * Color;
}
end_program

technique SkyBox
  pass P0
    vertex SkyVs
    fragment SkyFs
    ZFunc = Always
    ZWriteEnable = false
    CullMode = None
    AlphaBlendEnable = false
  end
end

technique SkyBoxBlend
  pass P0
    vertex SkyVs
    fragment SkyFs
    ZFunc = Always
    ZWriteEnable = false
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
