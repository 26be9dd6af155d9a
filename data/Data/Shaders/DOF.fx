// DOF: depth of field. Each "DOF" pass blurs the picture on stage 0 by the
// depth mask on stage 1 (0 near, in focus; 1 far, white where nothing was
// drawn) times fPower; the chain runs three passes, so the far field grows
// softer with each while the focus stays sharp.
parameter float fPower = 0.85
parameter float fTexelSizeX = 0.0009765625
parameter float fTexelSizeY = 0.0013020833
sampler InputImage 0
sampler DepthMask 1

vertex_program ScreenVs
layout(location = 4) in vec2 aTex0;
out vec2 uv;
void main() {
  vec2 corner = vec2(gl_VertexID >= 2 ? 1.0 : -1.0, (gl_VertexID & 1) == 1 ? 1.0 : -1.0);
  gl_Position = vec4(corner, 0.5, 1.0);
  uv = aTex0;
}
end_program

fragment_program DofFs
in vec2 uv;
out vec4 fragColor;
void main() {
  float blur = clamp(texture(DepthMask, uv).r * fPower, 0.0, 1.0);
  vec2 d = vec2(fTexelSizeX, fTexelSizeY) * (1.0 + 2.0 * blur);
  vec4 centre = texture(InputImage, uv);
  vec4 around = (texture(InputImage, uv + vec2(d.x, 0.0)) + texture(InputImage, uv - vec2(d.x, 0.0)) +
                 texture(InputImage, uv + vec2(0.0, d.y)) + texture(InputImage, uv - vec2(0.0, d.y)) +
                 texture(InputImage, uv + d) + texture(InputImage, uv - d) +
                 texture(InputImage, uv + vec2(d.x, -d.y)) + texture(InputImage, uv + vec2(-d.x, d.y))) * 0.125;
  fragColor = vec4(mix(centre.rgb, around.rgb, blur), 1.0);
}
end_program

technique DOF
  pass P0
    vertex ScreenVs
    fragment DofFs
    ZEnable = false
    CullMode = None
    AlphaBlendEnable = false
    AlphaTestEnable = false
  end
end
