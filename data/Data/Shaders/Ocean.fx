// Ocean: the wave patches. The vertex normal of the waves is bent by the
// animated normal map (stage 0); the planar reflection (stage 2, mirrored
// left to right) and the environment cube (stage 1) are mixed over the
// water colours by a fresnel term: penaPow at normal view, growing toward
// grazing angles by refPow. Foam (stage 3) shows on the crests.
// "OceanFogged" fades into fog_color from fog_begin over fog_dist units.
// "OceanProj" and "OceanProj2Layer" draw the ProjTexture decals over the
// same patches: the first layer (stage 0) around (proj_x, proj_z), turned
// by proj_angle, proj_size units across, times the second layer (stage 5,
// as stage 1 is read as a cube) repeated proj_tile times.
parameter matrix view_proj_matrix = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix loc_matrix = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix mView = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter vector view_position = 0 0 0 1
parameter vector sun_vec = 0.34 0.087 0.94 0
parameter vector waterColor = 0.043 0.1 0.098 1
parameter vector waterColor2 = 0.42 0.525 0.62 1
parameter float refPow = 1
parameter float penaPow = 0.15
parameter vector fog_color = 1 1 1 1
parameter float fog_dist = 50
parameter float fog_begin = 25
parameter float proj_x = 0
parameter float proj_z = 0
parameter float proj_size = 5
parameter float proj_angle = 0
parameter float proj_tile = 1
sampler NormalMap 0
sampler EnvMap 1 Cube
sampler ReflectionMap 2
sampler FoamMap 3
// The decals' second layer: stage 1 holds the environment cube here.
sampler SecondLayer 5

vertex_program OceanVs
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec2 aTex0;
out vec2 uv;
out vec3 worldPos;
out vec3 normal;
out vec4 clipPos;
out float crest;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  worldPos = (loc_matrix * p).xyz;
  clipPos = view_proj_matrix * p;
  gl_Position = clipPos;
  normal = aNormal;
  crest = aPosition.y;
  uv = aTex0;
}
end_program

fragment_program OceanFs
in vec2 uv;
in vec3 worldPos;
in vec3 normal;
in vec4 clipPos;
in float crest;
out vec4 fragColor;
vec4 Shade() {
  vec3 bent = texture(NormalMap, uv * 4.0).xyz * 2.0 - 1.0;
  vec3 n = normalize(normal + vec3(bent.x, 0.0, bent.y) * 0.35);
  vec3 v = normalize(view_position.xyz - worldPos);
  float facing = clamp(dot(n, v), 0.0, 1.0);
  float grazing = (1.0 - facing) * (1.0 - facing);
  float fresnel = clamp(penaPow + grazing * grazing * refPow, 0.0, 1.0);
  vec2 ndc = clipPos.xy / clipPos.w;
  vec4 mirrored = texture(ReflectionMap, vec2(0.5 - 0.5 * ndc.x, 0.5 - 0.5 * ndc.y) + n.xz * 0.02);
  vec3 env = texture(EnvMap, reflect(-v, n)).rgb;
  vec3 reflected = mix(env, mirrored.rgb, mirrored.a);
  vec3 body = mix(waterColor.rgb, waterColor2.rgb, 0.5 * (1.0 - facing));
  vec3 colour = mix(body, reflected, fresnel);
  float foam = smoothstep(0.25, 0.9, crest) * texture(FoamMap, uv * 2.0).r;
  colour = mix(colour, vec3(1.0), foam * 0.6);
  // x^128 by squaring: a software renderer's pow costs as much as a texture read.
  float highlight = clamp(dot(reflect(-v, n), sun_vec.xyz), 0.0, 1.0);
  for (int i = 0; i < 7; ++i) highlight *= highlight;
  return vec4(colour + vec3(highlight), 1.0);
}
void main() {
  fragColor = Shade();
}
end_program

fragment_program OceanFoggedFs
in vec2 uv;
in vec3 worldPos;
in vec3 normal;
in vec4 clipPos;
in float crest;
out vec4 fragColor;
void main() {
  vec3 bent = texture(NormalMap, uv * 4.0).xyz * 2.0 - 1.0;
  vec3 n = normalize(normal + vec3(bent.x, 0.0, bent.y) * 0.35);
  vec3 v = normalize(view_position.xyz - worldPos);
  float facing = clamp(dot(n, v), 0.0, 1.0);
  float grazing = (1.0 - facing) * (1.0 - facing);
  float fresnel = clamp(penaPow + grazing * grazing * refPow, 0.0, 1.0);
  vec2 ndc = clipPos.xy / clipPos.w;
  vec4 mirrored = texture(ReflectionMap, vec2(0.5 - 0.5 * ndc.x, 0.5 - 0.5 * ndc.y) + n.xz * 0.02);
  vec3 env = texture(EnvMap, reflect(-v, n)).rgb;
  vec3 reflected = mix(env, mirrored.rgb, mirrored.a);
  vec3 body = mix(waterColor.rgb, waterColor2.rgb, 0.5 * (1.0 - facing));
  vec3 colour = mix(body, reflected, fresnel);
  float foam = smoothstep(0.25, 0.9, crest) * texture(FoamMap, uv * 2.0).r;
  colour = mix(colour, vec3(1.0), foam * 0.6);
  float distance = length(view_position.xyz - worldPos);
  float fog = clamp((distance - fog_begin) / max(fog_dist, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(colour, fog_color.rgb, fog), 1.0);
}
end_program

fragment_program ProjFs
in vec2 uv;
in vec3 worldPos;
in vec3 normal;
in vec4 clipPos;
in float crest;
out vec4 fragColor;
vec2 DecalUv() {
  vec2 d = worldPos.xz - vec2(proj_x, proj_z);
  float c = cos(proj_angle), s = sin(proj_angle);
  vec2 turned = vec2(c * d.x + s * d.y, -s * d.x + c * d.y);
  return turned / max(proj_size, 0.001) + 0.5;
}
void main() {
  vec2 t = DecalUv();
  if (t.x < 0.0 || t.y < 0.0 || t.x > 1.0 || t.y > 1.0) discard;
  fragColor = texture(NormalMap, t);
}
end_program

fragment_program Proj2Fs
in vec2 uv;
in vec3 worldPos;
in vec3 normal;
in vec4 clipPos;
in float crest;
out vec4 fragColor;
void main() {
  vec2 d = worldPos.xz - vec2(proj_x, proj_z);
  float c = cos(proj_angle), s = sin(proj_angle);
  vec2 t = vec2(c * d.x + s * d.y, -s * d.x + c * d.y) / max(proj_size, 0.001) + 0.5;
  if (t.x < 0.0 || t.y < 0.0 || t.x > 1.0 || t.y > 1.0) discard;
  fragColor = texture(NormalMap, t) * texture(SecondLayer, t * proj_tile);
}
end_program

technique Ocean
  pass P0
    vertex OceanVs
    fragment OceanFs
    ZEnable = true
    ZWriteEnable = true
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = false
  end
end

technique OceanFogged
  pass P0
    vertex OceanVs
    fragment OceanFoggedFs
    ZEnable = true
    ZWriteEnable = true
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = false
  end
end

technique OceanProj
  pass P0
    vertex OceanVs
    fragment ProjFs
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end

technique OceanProj2Layer
  pass P0
    vertex OceanVs
    fragment Proj2Fs
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
