// Single: the model's texture tinted by the material colour, without lights.
// Skinned on the GPU through the bone palette. Alpha is tested last, as in
// Phong.fx: cheaper on a software renderer, the same pixels. Depth writing
// and testing are set here, as an additive Phong batch before may have
// turned depth writes off. "RenderEMD_Opaque" does not blend, for draws
// whose pixels come out opaque anyway (see Phong.fx).
parameter matrix matWorldViewProj = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix mWorld = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix mRot = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix mView = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix mInvView = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
// The bone palette: row-major bone matrices of the current pose (identity
// for static models, whose vertices all sit on bone 0 with weight 1).
parameter matrix Bones[60]
parameter vector view_position = 0 0 0 1
parameter vector view_dir = 0 0 1 1
// The node's colour (rgb) and power (a): fades and colour commands.
parameter vector model_color = 1 1 1 1
// Texels with less alpha than this are not drawn (the sub-material's AlphaRef).
parameter float alpha_ref = 0
sampler DiffuseMap 0
parameter vector Color = 1 1 1 1

// Skinned vertex: 4 weights and 4 bone indices of the 64-byte model vertex.
vertex_program SkinVs
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec2 aTex0;
layout(location = 12) in vec4 aWeights;
layout(location = 13) in uvec4 aIndices;
out vec2 uv;
out vec3 worldPos;
out vec3 worldNormal;
void main() {
  uvec4 i = min(aIndices, uvec4(59u));
  mat4 skin = Bones[i.x] * aWeights.x + Bones[i.y] * aWeights.y + Bones[i.z] * aWeights.z +
              Bones[i.w] * aWeights.w;
  vec4 p = skin * vec4(aPosition, 1.0);
  gl_Position = matWorldViewProj * p;
  worldPos = (mWorld * p).xyz;
  worldNormal = mat3(mWorld) * (mat3(skin) * aNormal);
  uv = aTex0;
}
end_program

fragment_program SingleFs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 c = texture(DiffuseMap, uv) * Color;
  fragColor = c * model_color;
  if (c.a < alpha_ref) discard;
}
end_program

technique RenderEMD
  pass P0
    vertex SkinVs
    fragment SingleFs
    CullMode = None
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Opaque
  pass P0
    vertex SkinVs
    fragment SingleFs
    CullMode = None
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = false
  end
end
