// Terra: the terrain's passes. "Terra" lays a ground texture down opaque,
// "TerraBlend" fades one over it by the vertex alpha, "LightedTerra" scales
// what is drawn by the ambient and directional light (up to twice as bright),
// "FogTerra" blends the fog colour in with the view distance, "TerraZPass"
// writes the depth mask of the post-processing stage; "TerraBlendAlpha" draws
// the decals and "TerraShadow" the global shadow's picture over the ground.
// Every technique shares one vertex program, so each pass lands on exactly
// the depths the first one wrote and may test them with LessEqual. The
// ground's triangles turn clockwise seen from above: the far sides of hills
// are culled (CCW) before they cost a software renderer anything.
parameter matrix matWorldViewProj = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix mRot = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix mWorldView = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter vector Ambient = 0.5 0.5 0.5 1
parameter vector FogColor = 0.5 0.5 0.5 1
parameter float fgDistance = 300
parameter vector DirColor[4]
parameter vector Dir[4]
sampler SamplerTexture1 0

vertex_program TerraVs
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 4) in vec2 aTex0;
out vec2 uv;
out vec4 colour;
out vec3 normal;
out float viewDistance;
out vec3 light;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = matWorldViewProj * p;
  uv = aTex0;
  colour = aColor;
  normal = mat3(mRot) * aNormal;
  viewDistance = length((mWorldView * p).xyz);
  // The light of the ground's gentle slopes changes little across a cell:
  // worked out at the corners, the light pass costs a pixel no arithmetic.
  vec3 n = normalize(normal);
  vec3 sum = Ambient.rgb;
  for (int i = 0; i < 4; ++i) sum += max(dot(n, -Dir[i].xyz), 0.0) * DirColor[i].rgb;
  light = min(sum * 0.5, vec3(1.0));
}
end_program

fragment_program OpaqueFs
in vec2 uv;
in vec4 colour;
in vec3 normal;
in float viewDistance;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(SamplerTexture1, uv).rgb, 1.0);
}
end_program

fragment_program BlendFs
in vec2 uv;
in vec4 colour;
in vec3 normal;
in float viewDistance;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(SamplerTexture1, uv).rgb, colour.a);
}
end_program

// Written at half strength and blended as source x destination x 2.
fragment_program LightFs
in vec3 light;
out vec4 fragColor;
void main() {
  fragColor = vec4(light, 1.0);
}
end_program

fragment_program FogFs
in vec2 uv;
in vec4 colour;
in vec3 normal;
in float viewDistance;
out vec4 fragColor;
void main() {
  float f = clamp(viewDistance / max(fgDistance, 0.001), 0.0, 1.0);
  fragColor = vec4(FogColor.rgb, f);
}
end_program

fragment_program DepthFs
in vec2 uv;
in vec4 colour;
in vec3 normal;
in float viewDistance;
out vec4 fragColor;
void main() {
  fragColor = vec4(vec3(gl_FragCoord.z), 1.0);
}
end_program

// Outside its rectangle a decal's coordinates leave 0..1: nothing is drawn there.
fragment_program DecalFs
in vec2 uv;
in vec4 colour;
in vec3 normal;
in float viewDistance;
out vec4 fragColor;
void main() {
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) discard;
  fragColor = texture(SamplerTexture1, uv) * colour;
}
end_program

fragment_program ShadowFs
in vec2 uv;
in vec4 colour;
in vec3 normal;
in float viewDistance;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(SamplerTexture1, uv).rgb * colour.rgb, 1.0);
}
end_program

technique Terra
  pass P0
    vertex TerraVs
    fragment OpaqueFs
    CullMode = CCW
    ZEnable = true
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = false
  end
end
technique TerraBlend
  pass P0
    vertex TerraVs
    fragment BlendFs
    CullMode = CCW
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique LightedTerra
  pass P0
    vertex TerraVs
    fragment LightFs
    CullMode = CCW
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = DestColor
    DestBlend = SrcColor
  end
end
technique FogTerra
  pass P0
    vertex TerraVs
    fragment FogFs
    CullMode = CCW
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique TerraZPass
  pass P0
    vertex TerraVs
    fragment DepthFs
    CullMode = CCW
    ZEnable = true
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = false
  end
end
technique TerraBlendAlpha
  pass P0
    vertex TerraVs
    fragment DecalFs
    CullMode = CCW
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique TerraShadow
  pass P0
    vertex TerraVs
    fragment ShadowFs
    CullMode = CCW
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = DestColor
    DestBlend = Zero
  end
end
