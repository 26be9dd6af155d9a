// Two passes over one texture.
parameter matrix WorldViewProj
parameter vector Color = 1 0.5 0.25 1
parameter float Weights[3] = 0.25 0.5 0.25
parameter int Count = 3
parameter bool UseFog = true
sampler DiffuseMap 0
sampler SkyMap 3 Cube

vertex_program Vs
layout(location = 0) in vec4 aPosition;
void main() { gl_Position = WorldViewProj * aPosition; }
end_program

fragment_program Fs
out vec4 fragColor;
void main() { fragColor = Color; }
end_program

technique Glow
  pass Base
    vertex Vs
    fragment Fs
    CullMode = None
    ZWriteEnable = false
  end
  pass Add   // additive
    vertex Vs
    fragment Fs
    AlphaBlendEnable = TRUE
    SrcBlend = one
    DestBlend = One
    DepthBias = -0.5
    AlphaRef = 0x80
  end
end
technique Other
  pass P
    fragment Fs
    vertex Vs
  end
end
