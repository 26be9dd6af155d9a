// Glow: a bloom made from the bright parts of the picture. "Glow" keeps what
// is brighter than the cut-off (scaled by fLuminance's exposure) into the
// small target, "Bloom" blurs it (run several times), "Screen" adds it onto
// the picture at fPower. Stage 0 holds the chain's input image; the chain
// sets fTexelSizeX/Y to one texel of the image being read.
parameter float fLuminance = 0.08
parameter float fWhiteCutoff = 0.4
parameter float fPower = 0.25
parameter float fTexelSizeX = 0.0009765625
parameter float fTexelSizeY = 0.0013020833
sampler InputImage 0

// The chain's quad always covers the whole viewport: its corners come from
// the vertex order of the quad (bottom-left, top-left, bottom-right, top-right).
vertex_program ScreenVs
layout(location = 4) in vec2 aTex0;
out vec2 uv;
void main() {
  vec2 corner = vec2(gl_VertexID >= 2 ? 1.0 : -1.0, (gl_VertexID & 1) == 1 ? 1.0 : -1.0);
  gl_Position = vec4(corner, 0.5, 1.0);
  uv = aTex0;
}
end_program

// Four bilinear taps two texels apart cover the 4 x 4 texels of the full
// image that shrink into one texel of the small target.
fragment_program BrightFs
in vec2 uv;
out vec4 fragColor;
void main() {
  vec2 d = vec2(fTexelSizeX, fTexelSizeY) * 1.0;
  vec3 c = (texture(InputImage, uv + vec2(-d.x, -d.y)).rgb + texture(InputImage, uv + vec2(d.x, -d.y)).rgb +
            texture(InputImage, uv + vec2(-d.x, d.y)).rgb + texture(InputImage, uv + vec2(d.x, d.y)).rgb) * 0.25;
  // Exposure by the scene's mean luminance, then only what passes the white
  // cut-off: a dark picture gives nothing at all.
  vec3 v = c * (0.18 / (fLuminance + 0.001));
  v *= 1.0 + v / (fWhiteCutoff * fWhiteCutoff);
  v = max(v - 5.0, 0.0);
  v /= 10.0 + v;
  fragColor = vec4(v, 1.0);
}
end_program

// A 9-tap blur with the taps between texels: each run spreads the glow by
// about three texels of the small target.
fragment_program BloomFs
in vec2 uv;
out vec4 fragColor;
void main() {
  vec2 d = vec2(fTexelSizeX, fTexelSizeY) * 1.5;
  vec3 c = texture(InputImage, uv).rgb * 0.2;
  c += (texture(InputImage, uv + vec2(d.x, 0.0)).rgb + texture(InputImage, uv - vec2(d.x, 0.0)).rgb +
        texture(InputImage, uv + vec2(0.0, d.y)).rgb + texture(InputImage, uv - vec2(0.0, d.y)).rgb) * 0.12;
  c += (texture(InputImage, uv + d).rgb + texture(InputImage, uv - d).rgb +
        texture(InputImage, uv + vec2(d.x, -d.y)).rgb + texture(InputImage, uv + vec2(-d.x, d.y)).rgb) * 0.08;
  fragColor = vec4(c, 1.0);
}
end_program

// Where nothing glows the picture stays as it is: no blending to do there,
// which is most of the screen (a software renderer feels every blend).
fragment_program ScreenFs
in vec2 uv;
out vec4 fragColor;
void main() {
  vec3 glow = texture(InputImage, uv).rgb * fPower;
  if (max(glow.r, max(glow.g, glow.b)) < 0.002) discard;
  fragColor = vec4(glow, 1.0);
}
end_program

technique Glow
  pass P0
    vertex ScreenVs
    fragment BrightFs
    ZEnable = false
    CullMode = None
    AlphaBlendEnable = false
    AlphaTestEnable = false
  end
end

technique Bloom
  pass P0
    vertex ScreenVs
    fragment BloomFs
    ZEnable = false
    CullMode = None
    AlphaBlendEnable = false
    AlphaTestEnable = false
  end
end

// Added onto the picture: the glow only ever brightens.
technique Screen
  pass P0
    vertex ScreenVs
    fragment ScreenFs
    ZEnable = false
    CullMode = None
    AlphaTestEnable = false
    AlphaBlendEnable = true
    SrcBlend = One
    DestBlend = One
  end
end
