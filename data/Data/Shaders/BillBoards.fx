// BillBoards: the billboard node's quads, placed in the world on the CPU
// (each corner already faces the camera), tinted by the vertex colour.
// "Blend" adds the texture weighted by alpha, "Alpha" blends by alpha; the
// fogged twins fade the quads out between fog_begin and fog_dist of view
// depth (through mView).
parameter matrix matWorldViewProj = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix mView = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter float fog_dist = 50
parameter float fog_begin = 25
sampler BillBoardMap 0

vertex_program BillBoardVs
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColour;
layout(location = 4) in vec2 aTex0;
out vec2 uv;
out vec4 colour;
out float fog;
void main() {
  gl_Position = matWorldViewProj * vec4(aPosition, 1.0);
  float depth = (mView * vec4(aPosition, 1.0)).z;
  float span = max(fog_dist - fog_begin, 0.0001);
  fog = clamp((fog_dist - depth) / span, 0.0, 1.0);
  uv = aTex0;
  colour = aColour;
}
end_program

fragment_program BlendFs
in vec2 uv;
in vec4 colour;
in float fog;
out vec4 fragColor;
void main() {
  vec4 c = texture(BillBoardMap, uv) * colour;
  fragColor = vec4(c.rgb * c.a, 1.0);
}
end_program

fragment_program BlendFoggedFs
in vec2 uv;
in vec4 colour;
in float fog;
out vec4 fragColor;
void main() {
  vec4 c = texture(BillBoardMap, uv) * colour;
  fragColor = vec4(c.rgb * c.a * fog, 1.0);
}
end_program

fragment_program AlphaFs
in vec2 uv;
in vec4 colour;
in float fog;
out vec4 fragColor;
void main() {
  fragColor = texture(BillBoardMap, uv) * colour;
}
end_program

fragment_program AlphaFoggedFs
in vec2 uv;
in vec4 colour;
in float fog;
out vec4 fragColor;
void main() {
  vec4 c = texture(BillBoardMap, uv) * colour;
  fragColor = vec4(c.rgb, c.a * fog);
}
end_program

technique BillBoardBlend
  pass P0
    vertex BillBoardVs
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
technique BillBoardFoggedBlend
  pass P0
    vertex BillBoardVs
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
technique BillBoardAlpha
  pass P0
    vertex BillBoardVs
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
technique BillBoardFoggedAlpha
  pass P0
    vertex BillBoardVs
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
