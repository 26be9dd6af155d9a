// FlatOcean: the flat water plane. The animated normal map (stage 0) bends
// the surface normal; the planar reflection (stage 2, drawn mirrored left to
// right, hence u turned back) shows the sky box and the marked geometry
// where they cover the picture (its alpha), the environment cube (stage 1)
// elsewhere; the fresnel term (the curve of the node's fresnel ramp,
// computed rather than read) mixes the reflection over the water colour,
// and the sun adds a highlight.
// "FlatOceanBlend" lets what lies under the water show through by power;
// "FlatOceanSky" and "FlatOceanSkyBlend" are the same under a sky box,
// which the reflection pass mirrors, so the cube is not read.
parameter matrix view_proj_matrix = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix loc_matrix = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter vector view_position = 0 0 0 1
parameter vector sun_vec = 0 0.087 0.996 0
parameter vector waterColor = 0.07 0.57 0.86 1
parameter float power = 1
parameter float freshnelK = 1
parameter float bump_scale = 1
sampler NormalMap 0
sampler EnvMap 1 Cube
sampler ReflectionMap 2

vertex_program WaterVs
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec2 aTex0;
out vec2 uv;
out vec3 worldPos;
out vec4 clipPos;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  worldPos = (loc_matrix * p).xyz;
  clipPos = view_proj_matrix * p;
  gl_Position = clipPos;
  uv = aTex0;
}
end_program

fragment_program WaterFs
in vec2 uv;
in vec3 worldPos;
in vec4 clipPos;
out vec4 fragColor;
void main() {
  vec3 bent = texture(NormalMap, uv).xyz * 2.0 - 1.0;
  vec3 n = normalize(vec3(bent.x * bump_scale, max(bent.z, 0.05), bent.y * bump_scale));
  vec3 v = normalize(view_position.xyz - worldPos);
  float facing = clamp(dot(n, v), 0.0, 1.0);
  // The ramp's curve (Schlick's, as the generated ramp holds it) worked out
  // here: one texture read less for every water pixel.
  float grazing = 1.0 - facing, grazing2 = grazing * grazing;
  float fresnel = clamp((0.02 + 0.98 * grazing2 * grazing2 * grazing) * freshnelK, 0.0, 1.0);
  vec2 ndc = clipPos.xy / clipPos.w;
  vec2 ruv = vec2(0.5 - 0.5 * ndc.x, 0.5 - 0.5 * ndc.y) + n.xz * 0.02;
  vec4 mirrored = texture(ReflectionMap, ruv);
  vec3 reflected = mix(texture(EnvMap, reflect(-v, n)).rgb, mirrored.rgb, mirrored.a);
  vec3 colour = mix(waterColor.rgb, reflected, fresnel);
  // x^64 by squaring: a software renderer's pow costs as much as a texture read.
  float highlight = clamp(dot(reflect(-v, n), sun_vec.xyz), 0.0, 1.0);
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  fragColor = vec4(colour + vec3(highlight), power);
}
end_program

// Under a sky box: the reflection pass has drawn the sky into the mirror,
// which is then whole; no cube is read (a texture read less a pixel).
fragment_program WaterSkyFs
in vec2 uv;
in vec3 worldPos;
in vec4 clipPos;
out vec4 fragColor;
void main() {
  vec3 bent = texture(NormalMap, uv).xyz * 2.0 - 1.0;
  vec3 n = normalize(vec3(bent.x * bump_scale, max(bent.z, 0.05), bent.y * bump_scale));
  vec3 v = normalize(view_position.xyz - worldPos);
  float facing = clamp(dot(n, v), 0.0, 1.0);
  // The ramp's curve (Schlick's, as the generated ramp holds it) worked out
  // here: one texture read less for every water pixel.
  float grazing = 1.0 - facing, grazing2 = grazing * grazing;
  float fresnel = clamp((0.02 + 0.98 * grazing2 * grazing2 * grazing) * freshnelK, 0.0, 1.0);
  vec2 ndc = clipPos.xy / clipPos.w;
  vec2 ruv = vec2(0.5 - 0.5 * ndc.x, 0.5 - 0.5 * ndc.y) + n.xz * 0.02;
  vec4 mirrored = texture(ReflectionMap, ruv);
  vec3 reflected = mirrored.rgb;
  vec3 colour = mix(waterColor.rgb, reflected, fresnel);
  // x^64 by squaring: a software renderer's pow costs as much as a texture read.
  float highlight = clamp(dot(reflect(-v, n), sun_vec.xyz), 0.0, 1.0);
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  fragColor = vec4(colour + vec3(highlight), power);
}
end_program

technique FlatOcean
  pass P0
    vertex WaterVs
    fragment WaterFs
    ZEnable = true
    ZWriteEnable = true
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = false
  end
end

technique FlatOceanBlend
  pass P0
    vertex WaterVs
    fragment WaterFs
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end

technique FlatOceanSky
  pass P0
    vertex WaterVs
    fragment WaterSkyFs
    ZEnable = true
    ZWriteEnable = true
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = false
  end
end

technique FlatOceanSkyBlend
  pass P0
    vertex WaterVs
    fragment WaterSkyFs
    ZEnable = true
    ZWriteEnable = false
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = true
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
  end
end
