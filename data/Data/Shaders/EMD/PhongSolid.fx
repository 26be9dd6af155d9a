// PhongSolid: Phong.fx for closed or one-sided surfaces seen from their
// front (terrain, rocks, buildings): the same programs and batches, but
// faces turned away from the eye are culled instead of lit and then hidden,
// which saves a software renderer a good part of a frame. Keep the two files
// the same apart from this comment and the cull mode (a test compares them).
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
out vec3 toEye;
// Per draw; each fragment program reads the ones of its batch.
flat out vec3 baseLight;                               // ambient colour + ambient_pow
flat out vec3 dirTravel0, dirTravel1, dirTravel2;      // unit directions the lights travel
flat out vec3 dirColour0, dirColour1, dirColour2;      // colour x power
flat out vec3 pointColour0, pointColour1;              // colour x power
flat out float pointReach0, pointReach1;               // 1 / radius
void main() {
  uvec4 i = min(aIndices, uvec4(59u));
  mat4 skin = Bones[i.x] * aWeights.x + Bones[i.y] * aWeights.y + Bones[i.z] * aWeights.z +
              Bones[i.w] * aWeights.w;
  vec4 p = skin * vec4(aPosition, 1.0);
  gl_Position = matWorldViewProj * p;
  worldPos = (mWorld * p).xyz;
  worldNormal = mat3(mWorld) * (mat3(skin) * aNormal);
  toEye = view_position.xyz - worldPos;
  uv = aTex0;
  baseLight = ambient.rgb + vec3(ambient_pow);
  dirTravel0 = normalize(dir_dir[0].xyz);
  dirTravel1 = normalize(dir_dir[1].xyz);
  dirTravel2 = normalize(dir_dir[2].xyz);
  dirColour0 = dir_color[0].rgb * dir_color[0].a;
  dirColour1 = dir_color[1].rgb * dir_color[1].a;
  dirColour2 = dir_color[2].rgb * dir_color[2].a;
  pointColour0 = pt_color[0].rgb * pt_color[0].a;
  pointColour1 = pt_color[1].rgb * pt_color[1].a;
  pointReach0 = 1.0 / max(pt_pos[0].w, 0.0001);
  pointReach1 = 1.0 / max(pt_pos[1].w, 0.0001);
}
end_program

fragment_program Dir1Fs
in vec2 uv;
in vec3 toEye;
in vec3 worldNormal;
flat in vec3 dirTravel0;
flat in vec3 dirColour0;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal), v = normalize(toEye);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  diffuse += dirColour0 * max(-dot(n, dirTravel0), 0.0);
  specular += dirColour0 * pow(max(dot(reflect(dirTravel0, n), v), 0.0), specular_k);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  // Added ONE/ONE: the fade is applied here.
  fragColor = vec4(lit * (t.a * model_color.a), 1.0);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Dir1BaseFs
in vec2 uv;
in vec3 toEye;
in vec3 worldNormal;
flat in vec3 baseLight;
flat in vec3 dirTravel0;
flat in vec3 dirColour0;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal), v = normalize(toEye);
  vec3 diffuse = baseLight, specular = vec3(0.0);
  diffuse += dirColour0 * max(-dot(n, dirTravel0), 0.0);
  specular += dirColour0 * pow(max(dot(reflect(dirTravel0, n), v), 0.0), specular_k);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  fragColor = vec4(lit, t.a * model_color.a);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Dir2Fs
in vec2 uv;
in vec3 toEye;
in vec3 worldNormal;
flat in vec3 dirTravel0, dirTravel1;
flat in vec3 dirColour0, dirColour1;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal), v = normalize(toEye);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  diffuse += dirColour0 * max(-dot(n, dirTravel0), 0.0);
  specular += dirColour0 * pow(max(dot(reflect(dirTravel0, n), v), 0.0), specular_k);
  diffuse += dirColour1 * max(-dot(n, dirTravel1), 0.0);
  specular += dirColour1 * pow(max(dot(reflect(dirTravel1, n), v), 0.0), specular_k);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  // Added ONE/ONE: the fade is applied here.
  fragColor = vec4(lit * (t.a * model_color.a), 1.0);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Dir2BaseFs
in vec2 uv;
in vec3 toEye;
in vec3 worldNormal;
flat in vec3 baseLight;
flat in vec3 dirTravel0, dirTravel1;
flat in vec3 dirColour0, dirColour1;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal), v = normalize(toEye);
  vec3 diffuse = baseLight, specular = vec3(0.0);
  diffuse += dirColour0 * max(-dot(n, dirTravel0), 0.0);
  specular += dirColour0 * pow(max(dot(reflect(dirTravel0, n), v), 0.0), specular_k);
  diffuse += dirColour1 * max(-dot(n, dirTravel1), 0.0);
  specular += dirColour1 * pow(max(dot(reflect(dirTravel1, n), v), 0.0), specular_k);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  fragColor = vec4(lit, t.a * model_color.a);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Dir3Fs
in vec2 uv;
in vec3 toEye;
in vec3 worldNormal;
flat in vec3 dirTravel0, dirTravel1, dirTravel2;
flat in vec3 dirColour0, dirColour1, dirColour2;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal), v = normalize(toEye);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  diffuse += dirColour0 * max(-dot(n, dirTravel0), 0.0);
  specular += dirColour0 * pow(max(dot(reflect(dirTravel0, n), v), 0.0), specular_k);
  diffuse += dirColour1 * max(-dot(n, dirTravel1), 0.0);
  specular += dirColour1 * pow(max(dot(reflect(dirTravel1, n), v), 0.0), specular_k);
  diffuse += dirColour2 * max(-dot(n, dirTravel2), 0.0);
  specular += dirColour2 * pow(max(dot(reflect(dirTravel2, n), v), 0.0), specular_k);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  // Added ONE/ONE: the fade is applied here.
  fragColor = vec4(lit * (t.a * model_color.a), 1.0);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Dir3BaseFs
in vec2 uv;
in vec3 toEye;
in vec3 worldNormal;
flat in vec3 baseLight;
flat in vec3 dirTravel0, dirTravel1, dirTravel2;
flat in vec3 dirColour0, dirColour1, dirColour2;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal), v = normalize(toEye);
  vec3 diffuse = baseLight, specular = vec3(0.0);
  diffuse += dirColour0 * max(-dot(n, dirTravel0), 0.0);
  specular += dirColour0 * pow(max(dot(reflect(dirTravel0, n), v), 0.0), specular_k);
  diffuse += dirColour1 * max(-dot(n, dirTravel1), 0.0);
  specular += dirColour1 * pow(max(dot(reflect(dirTravel1, n), v), 0.0), specular_k);
  diffuse += dirColour2 * max(-dot(n, dirTravel2), 0.0);
  specular += dirColour2 * pow(max(dot(reflect(dirTravel2, n), v), 0.0), specular_k);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  fragColor = vec4(lit, t.a * model_color.a);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Point1Fs
in vec2 uv;
in vec3 worldPos;
in vec3 toEye;
in vec3 worldNormal;
flat in vec3 pointColour0;
flat in float pointReach0;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal), v = normalize(toEye);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  vec3 d, l, c;
  d = pt_pos[0].xyz - worldPos;
  l = normalize(d);
  c = pointColour0 * clamp(1.0 - length(d) * pointReach0, 0.0, 1.0);
  diffuse += c * max(dot(n, l), 0.0);
  specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  // Added ONE/ONE: the fade is applied here.
  fragColor = vec4(lit * (t.a * model_color.a), 1.0);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Point1BaseFs
in vec2 uv;
in vec3 worldPos;
in vec3 toEye;
in vec3 worldNormal;
flat in vec3 baseLight;
flat in vec3 pointColour0;
flat in float pointReach0;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal), v = normalize(toEye);
  vec3 diffuse = baseLight, specular = vec3(0.0);
  vec3 d, l, c;
  d = pt_pos[0].xyz - worldPos;
  l = normalize(d);
  c = pointColour0 * clamp(1.0 - length(d) * pointReach0, 0.0, 1.0);
  diffuse += c * max(dot(n, l), 0.0);
  specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  fragColor = vec4(lit, t.a * model_color.a);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Point2Fs
in vec2 uv;
in vec3 worldPos;
in vec3 toEye;
in vec3 worldNormal;
flat in vec3 pointColour0, pointColour1;
flat in float pointReach0, pointReach1;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal), v = normalize(toEye);
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  vec3 d, l, c;
  d = pt_pos[0].xyz - worldPos;
  l = normalize(d);
  c = pointColour0 * clamp(1.0 - length(d) * pointReach0, 0.0, 1.0);
  diffuse += c * max(dot(n, l), 0.0);
  specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  d = pt_pos[1].xyz - worldPos;
  l = normalize(d);
  c = pointColour1 * clamp(1.0 - length(d) * pointReach1, 0.0, 1.0);
  diffuse += c * max(dot(n, l), 0.0);
  specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  // Added ONE/ONE: the fade is applied here.
  fragColor = vec4(lit * (t.a * model_color.a), 1.0);
  if (t.a < alpha_ref) discard;
}
end_program

fragment_program Point2BaseFs
in vec2 uv;
in vec3 worldPos;
in vec3 toEye;
in vec3 worldNormal;
flat in vec3 baseLight;
flat in vec3 pointColour0, pointColour1;
flat in float pointReach0, pointReach1;
out vec4 fragColor;
void main() {
  vec4 t = texture(DiffuseMap, uv) * Color;
  vec3 n = normalize(worldNormal), v = normalize(toEye);
  vec3 diffuse = baseLight, specular = vec3(0.0);
  vec3 d, l, c;
  d = pt_pos[0].xyz - worldPos;
  l = normalize(d);
  c = pointColour0 * clamp(1.0 - length(d) * pointReach0, 0.0, 1.0);
  diffuse += c * max(dot(n, l), 0.0);
  specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  d = pt_pos[1].xyz - worldPos;
  l = normalize(d);
  c = pointColour1 * clamp(1.0 - length(d) * pointReach1, 0.0, 1.0);
  diffuse += c * max(dot(n, l), 0.0);
  specular += c * pow(max(dot(reflect(-l, n), v), 0.0), specular_k);
  vec3 lit = t.rgb * diffuse * model_color.rgb + specular * specular_pow;
  fragColor = vec4(lit, t.a * model_color.a);
  if (t.a < alpha_ref) discard;
}
end_program

technique RenderEMD_Dir1
  pass P0
    vertex SkinVs
    fragment Dir1BaseFs
    CullMode = CCW
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Dir1_Opaque
  pass P0
    vertex SkinVs
    fragment Dir1BaseFs
    CullMode = CCW
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = false
  end
end
technique RenderEMD_Dir1_Add
  pass P0
    vertex SkinVs
    fragment Dir1Fs
    CullMode = CCW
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
    CullMode = CCW
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Dir2_Opaque
  pass P0
    vertex SkinVs
    fragment Dir2BaseFs
    CullMode = CCW
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = false
  end
end
technique RenderEMD_Dir2_Add
  pass P0
    vertex SkinVs
    fragment Dir2Fs
    CullMode = CCW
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
    CullMode = CCW
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Dir3_Opaque
  pass P0
    vertex SkinVs
    fragment Dir3BaseFs
    CullMode = CCW
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = false
  end
end
technique RenderEMD_Dir3_Add
  pass P0
    vertex SkinVs
    fragment Dir3Fs
    CullMode = CCW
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
    CullMode = CCW
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Point1_Opaque
  pass P0
    vertex SkinVs
    fragment Point1BaseFs
    CullMode = CCW
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = false
  end
end
technique RenderEMD_Point1_Add
  pass P0
    vertex SkinVs
    fragment Point1Fs
    CullMode = CCW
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
    CullMode = CCW
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
technique RenderEMD_Point2_Opaque
  pass P0
    vertex SkinVs
    fragment Point2BaseFs
    CullMode = CCW
    ZWriteEnable = true
    ZFunc = LessEqual
    AlphaBlendEnable = false
  end
end
technique RenderEMD_Point2_Add
  pass P0
    vertex SkinVs
    fragment Point2Fs
    CullMode = CCW
    ZWriteEnable = false
    ZFunc = LessEqual
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end
