// Phong: the model's texture lit per pixel by the frame's lights, in
// batches of up to 3 directional and 2 point lights per pass. The first
// pass of a sub-material adds the ambient light and blends over the scene by
// the node's power; the "_Add" passes add further batches (ONE/ONE)
// without the ambient term. Each fragment program tests alpha last: on a
// software renderer everything after a discard runs under a branch, which
// made these programs a fifth slower, and the pixels are the same.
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
parameter float ambient_pow = 0.2
parameter float specular_pow = 1.0
parameter float specular_k = 32
parameter vector ambient = 0.2 0.2 0.2 1
parameter vector dir_color[3]
parameter vector dir_dir[3]
parameter vector pt_color[2]
parameter vector pt_pos[2]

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

fragment_program Dir1Fs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal);
  vec3 v = normalize(view_position.xyz - worldPos);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  for (int k = 0; k < 1; ++k) {
    vec3 l = -normalize(dir_dir[k].xyz);
    vec3 c = dir_color[k].rgb * dir_color[k].a;
    diffuse += c * max(dot(n, l), 0.0);
    specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  }
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  // Added ONE/ONE: the fade is applied here.
  fragColor = vec4(lit * (t.a * model_color.a), 1.0);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Dir1BaseFs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal);
  vec3 v = normalize(view_position.xyz - worldPos);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  for (int k = 0; k < 1; ++k) {
    vec3 l = -normalize(dir_dir[k].xyz);
    vec3 c = dir_color[k].rgb * dir_color[k].a;
    diffuse += c * max(dot(n, l), 0.0);
    specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  }
  diffuse += ambient.rgb + vec3(ambient_pow);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  fragColor = vec4(lit, t.a * model_color.a);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Dir2Fs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal);
  vec3 v = normalize(view_position.xyz - worldPos);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  for (int k = 0; k < 2; ++k) {
    vec3 l = -normalize(dir_dir[k].xyz);
    vec3 c = dir_color[k].rgb * dir_color[k].a;
    diffuse += c * max(dot(n, l), 0.0);
    specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  }
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  // Added ONE/ONE: the fade is applied here.
  fragColor = vec4(lit * (t.a * model_color.a), 1.0);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Dir2BaseFs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal);
  vec3 v = normalize(view_position.xyz - worldPos);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  for (int k = 0; k < 2; ++k) {
    vec3 l = -normalize(dir_dir[k].xyz);
    vec3 c = dir_color[k].rgb * dir_color[k].a;
    diffuse += c * max(dot(n, l), 0.0);
    specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  }
  diffuse += ambient.rgb + vec3(ambient_pow);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  fragColor = vec4(lit, t.a * model_color.a);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Dir3Fs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal);
  vec3 v = normalize(view_position.xyz - worldPos);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  for (int k = 0; k < 3; ++k) {
    vec3 l = -normalize(dir_dir[k].xyz);
    vec3 c = dir_color[k].rgb * dir_color[k].a;
    diffuse += c * max(dot(n, l), 0.0);
    specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  }
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  // Added ONE/ONE: the fade is applied here.
  fragColor = vec4(lit * (t.a * model_color.a), 1.0);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Dir3BaseFs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal);
  vec3 v = normalize(view_position.xyz - worldPos);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  for (int k = 0; k < 3; ++k) {
    vec3 l = -normalize(dir_dir[k].xyz);
    vec3 c = dir_color[k].rgb * dir_color[k].a;
    diffuse += c * max(dot(n, l), 0.0);
    specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  }
  diffuse += ambient.rgb + vec3(ambient_pow);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  fragColor = vec4(lit, t.a * model_color.a);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Point1Fs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal);
  vec3 v = normalize(view_position.xyz - worldPos);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  for (int k = 0; k < 1; ++k) {
    vec3 d = pt_pos[k].xyz - worldPos;
    float att = clamp(1.0 - length(d) / max(pt_pos[k].w, 0.0001), 0.0, 1.0);
    vec3 l = normalize(d);
    vec3 c = pt_color[k].rgb * pt_color[k].a * att;
    diffuse += c * max(dot(n, l), 0.0);
    specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  }
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  // Added ONE/ONE: the fade is applied here.
  fragColor = vec4(lit * (t.a * model_color.a), 1.0);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Point1BaseFs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal);
  vec3 v = normalize(view_position.xyz - worldPos);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  for (int k = 0; k < 1; ++k) {
    vec3 d = pt_pos[k].xyz - worldPos;
    float att = clamp(1.0 - length(d) / max(pt_pos[k].w, 0.0001), 0.0, 1.0);
    vec3 l = normalize(d);
    vec3 c = pt_color[k].rgb * pt_color[k].a * att;
    diffuse += c * max(dot(n, l), 0.0);
    specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  }
  diffuse += ambient.rgb + vec3(ambient_pow);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  fragColor = vec4(lit, t.a * model_color.a);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Point2Fs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal);
  vec3 v = normalize(view_position.xyz - worldPos);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  for (int k = 0; k < 2; ++k) {
    vec3 d = pt_pos[k].xyz - worldPos;
    float att = clamp(1.0 - length(d) / max(pt_pos[k].w, 0.0001), 0.0, 1.0);
    vec3 l = normalize(d);
    vec3 c = pt_color[k].rgb * pt_color[k].a * att;
    diffuse += c * max(dot(n, l), 0.0);
    specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  }
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  // Added ONE/ONE: the fade is applied here.
  fragColor = vec4(lit * (t.a * model_color.a), 1.0);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Point2BaseFs
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal);
  vec3 v = normalize(view_position.xyz - worldPos);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  for (int k = 0; k < 2; ++k) {
    vec3 d = pt_pos[k].xyz - worldPos;
    float att = clamp(1.0 - length(d) / max(pt_pos[k].w, 0.0001), 0.0, 1.0);
    vec3 l = normalize(d);
    vec3 c = pt_color[k].rgb * pt_color[k].a * att;
    diffuse += c * max(dot(n, l), 0.0);
    specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  }
  diffuse += ambient.rgb + vec3(ambient_pow);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  fragColor = vec4(lit, t.a * model_color.a);
  if (t.a < alpha_ref) discard;
}
end_program

technique RenderEMD_Dir1
  pass P0
    vertex SkinVs
    fragment Dir1BaseFs
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Dir1_Add
  pass P0
    vertex SkinVs
    fragment Dir1Fs
    CullMode = None
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end

technique RenderEMD_Dir2
  pass P0
    vertex SkinVs
    fragment Dir2BaseFs
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Dir2_Add
  pass P0
    vertex SkinVs
    fragment Dir2Fs
    CullMode = None
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end

technique RenderEMD_Dir3
  pass P0
    vertex SkinVs
    fragment Dir3BaseFs
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Dir3_Add
  pass P0
    vertex SkinVs
    fragment Dir3Fs
    CullMode = None
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end

technique RenderEMD_Point1
  pass P0
    vertex SkinVs
    fragment Point1BaseFs
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Point1_Add
  pass P0
    vertex SkinVs
    fragment Point1Fs
    CullMode = None
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end

technique RenderEMD_Point2
  pass P0
    vertex SkinVs
    fragment Point2BaseFs
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Point2_Add
  pass P0
    vertex SkinVs
    fragment Point2Fs
    CullMode = None
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end
