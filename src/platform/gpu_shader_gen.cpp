// Fixed-function emulation programs (see gpu_shader_gen.h).
//
// Conventions shared with the device: matrices arrive as the callers'
// row-major, row-vector arrays uploaded untransposed (so "M * v" in GLSL is
// "v * M" for the caller); clip-space y is turned over so that row 0 of every
// image is the top row; depth runs 0..1 as the callers expect and is mapped to
// GL's -w..w; a half-pixel shift puts pixel centres on integer coordinates.
#include "platform/gpu_shader_gen.h"

#include "platform/gpu_types.h"

namespace {

// Decimal text of an int, used to build numbered GLSL names such as uTexture2 or vTex1 and to
// embed mode values.
std::string Num(int i) { return std::to_string(i); }

// Uniforms and inputs every vertex program may use; the GLSL compiler drops
// what a program does not read. Outputs are declared per program (Varyings),
// since every interpolated value costs per pixel in a software rasteriser.
const char* kVertexHeader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor0;
layout(location = 3) in vec4 aColor1;
layout(location = 4) in vec4 aTex0;
layout(location = 5) in vec4 aTex1;
layout(location = 6) in vec4 aTex2;
layout(location = 7) in vec4 aTex3;
uniform mat4 uWorldViewProj;
uniform mat4 uWorldView;
uniform vec4 uScreen;       // 2 / width, 2 / height, viewport x, viewport y
uniform vec2 uPixelOffset;  // half a pixel in NDC
uniform vec4 uFogParams;    // start, end, density, 1 = depth is w
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform int uLightCount;
uniform vec4 uLightPos[8];     // view space, w = type
uniform vec4 uLightDir[8];     // view space, towards the light
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uLightAmbient[8];
uniform vec4 uLightAtten[8];   // a0, a1, a2, range
)";

// The fog factor of a depth (1 = no fog).
const char* kFogFunction = R"(
float FogFactor(float d, int mode) {
  if (mode == 3) return clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-6), 0.0, 1.0);
  if (mode == 1) return clamp(exp(-d * uFogParams.z), 0.0, 1.0);
  if (mode == 2) { float t = d * uFogParams.z; return clamp(exp(-t * t), 0.0, 1.0); }
  return 1.0;
}
)";

// Which interpolated values a program passes from vertex to fragment stage.
struct Varyings {
  // Set by specularEnable or by any active stage argument that selects kTaSpecular; when false,
  // the fragment program uses vec4(0.0) for specular instead of an input.
  bool specular = false;
  bool fog = false;
  // Indexed by texture coordinate set, not by stage, so two stages that read the same set share
  // one varying.
  bool texCoord[4] = {};
};

// Counts stages from 0 up to the first whose colorOp is kTopDisable, so a disabled stage ends the
// chain even if later stages are set. For example, ops {Modulate, Disable, Add} give 1. The result
// is never more than kFfStages.
int ActiveStages(const FfProgramKey& key) {
  int active = 0;
  while (active < kFfStages && key.stages[active].colorOp != kTopDisable) ++active;
  return active;
}

// Compares only the selector bits, so modifier flags such as complement or alpha-replicate do not
// hide the source.
bool ArgReads(uint8_t arg, uint32_t what) { return (arg & kTaSelectMask) == what; }

// Derives the varying set from the key alone; both generators call it, so vertex outputs and
// fragment inputs agree by name.
Varyings UsedVaryings(const FfProgramKey& key) {
  Varyings v;
  v.fog = key.fogEnable != 0;
  v.specular = key.specularEnable != 0;
  for (int i = 0; i < ActiveStages(key); ++i) {
    const FfStageKey& st = key.stages[i];
    for (uint8_t arg : {st.colorArg0, st.colorArg1, st.colorArg2, st.alphaArg0, st.alphaArg1, st.alphaArg2})
      if (ArgReads(arg, kTaSpecular)) v.specular = true;
    // A coordinate set is passed only for a stage that samples, whose index names a set the
    // vertices supply and fits the four vTex slots; otherwise the fragment program reads a zero
    // coordinate.
    if (st.textureKind != 0 && st.texCoordIndex < key.texCoordCount && st.texCoordIndex < 4)
      v.texCoord[st.texCoordIndex] = true;
  }
  return v;
}

// vDiffuse is always declared; qualifier is "out" for the vertex program and "in" for the fragment
// program.
std::string DeclareVaryings(const Varyings& v, const char* qualifier) {
  std::string s = std::string(qualifier) + " vec4 vDiffuse;\n";
  if (v.specular) s += std::string(qualifier) + " vec4 vSpecular;\n";
  if (v.fog) s += std::string(qualifier) + " float vFog;\n";
  for (int i = 0; i < 4; ++i)
    if (v.texCoord[i]) s += std::string(qualifier) + " vec4 vTex" + Num(i) + ";\n";
  return s;
}

}  // namespace

// Builds the vertex program in a fixed order: position path, then lighting or pass-through
// colours, then texture coordinates, then fog.
std::string GenerateFfVertexShader(const FfProgramKey& key) {
  Varyings used = UsedVaryings(key);
  std::string s = kVertexHeader;
  s += DeclareVaryings(used, "out");
  s += kFogFunction;
  s += "void main() {\n";
  if (key.pretransformed) {
    // aPosition.w is taken as a reciprocal, with zero treated as 1. x and y become NDC by
    // subtracting the viewport origin and scaling by 2/size. For example, x = 320 in a 640-wide
    // viewport at 0 gives 320 * (2/640) - 1 = 0. Every component is then multiplied by w so the
    // divide restores them, with z first moved from 0..1 to -1..1. No view-space position exists
    // on this path, so viewPos is zero.
    s += "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
         "  vec2 ndc = vec2((aPosition.x - uScreen.z) * uScreen.x - 1.0,\n"
         "                  (aPosition.y - uScreen.w) * uScreen.y - 1.0);\n"
         "  gl_Position = vec4((ndc + uPixelOffset) * w, (2.0 * aPosition.z - 1.0) * w, w);\n"
         "  float depth = uFogParams.w != 0.0 ? w : aPosition.z;\n"
         "  vec3 viewPos = vec3(0.0);\n";
  } else {
    // Fog depth is read before the clip fix-ups: w when uFogParams.w is set, else the 0..1 z after
    // the divide. y is negated, z is remapped from 0..w to -w..w, and the half-pixel offset is
    // scaled by w so it stays constant after the divide.
    s += "  vec4 clip = uWorldViewProj * vec4(aPosition.xyz, 1.0);\n"
         "  float depth = uFogParams.w != 0.0 ? clip.w : clip.z / clip.w;\n"
         "  clip.y = -clip.y;\n"
         "  clip.z = 2.0 * clip.z - clip.w;\n"
         "  clip.xy += uPixelOffset * clip.w;\n"
         "  gl_Position = clip;\n"
         "  vec3 viewPos = (uWorldView * vec4(aPosition.xyz, 1.0)).xyz;\n";
  }
  // Lighting needs a view-space position, so pretransformed vertices take the pass-through branch
  // below.
  if (key.lighting && !key.pretransformed) {
    // A material colour comes from a vertex colour only when colorVertex is set, the source names
    // that colour and the vertex carries it; otherwise the material uniform is used.
    auto source = [&](uint8_t src, const char* material) -> std::string {
      if (key.colorVertex && src == kMcsColor1 && key.hasDiffuse) return "aColor0";
      if (key.colorVertex && src == kMcsColor2 && key.hasSpecular) return "aColor1";
      return material;
    };
    s += "  vec4 matDiffuse = " + source(key.diffuseSource, "uMatDiffuse") + ";\n";
    s += "  vec4 matAmbient = " + source(key.ambientSource, "uMatAmbient") + ";\n";
    s += "  vec4 matSpecular = " + source(key.specularSource, "uMatSpecular") + ";\n";
    s += "  vec4 matEmissive = " + source(key.emissiveSource, "uMatEmissive") + ";\n";
    // Without a normal, n is zero, so nl is 0 and only the emissive, global-ambient and per-light
    // ambient terms remain.
    s += key.hasNormal ? "  vec3 n = normalize(mat3(uWorldView) * aNormal);\n" : "  vec3 n = vec3(0.0);\n";
    // Lights with w == 3 use the given direction and no attenuation. Other lights are skipped
    // beyond a positive range and are otherwise scaled by 1 / (a0 + a1*d + a2*d*d). For example,
    // a0 = 1, a1 = 0 and a2 = 0.25 at d = 2 give 1/2. Per-light ambient is attenuated too.
    s += "  vec3 diffuse = matEmissive.rgb + matAmbient.rgb * uGlobalAmbient.rgb;\n"
         "  vec3 specular = vec3(0.0);\n"
         "  vec3 toEye = normalize(-viewPos);\n"
         "  for (int i = 0; i < uLightCount; ++i) {\n"
         "    vec3 l;\n"
         "    float atten = 1.0;\n"
         "    if (uLightPos[i].w == 3.0) {\n"
         "      l = uLightDir[i].xyz;\n"
         "    } else {\n"
         "      vec3 d = uLightPos[i].xyz - viewPos;\n"
         "      float dist = length(d);\n"
         "      if (uLightAtten[i].w > 0.0 && dist > uLightAtten[i].w) continue;\n"
         "      l = d / max(dist, 1e-6);\n"
         "      atten = 1.0 / max(uLightAtten[i].x + uLightAtten[i].y * dist + uLightAtten[i].z * dist * dist, 1e-6);\n"
         "    }\n"
         "    float nl = max(dot(n, l), 0.0);\n"
         "    diffuse += (matAmbient.rgb * uLightAmbient[i].rgb + matDiffuse.rgb * uLightDiffuse[i].rgb * nl) * atten;\n";
    // Blinn-Phong half-vector term, added only where the surface faces the light; the exponent is
    // floored at 1e-3 so a zero power does not become pow(x, 0).
    if (key.specularEnable)
      s += "    if (nl > 0.0) specular += matSpecular.rgb * uLightSpecular[i].rgb *\n"
           "        pow(max(dot(n, normalize(l + toEye)), 0.0), max(uMatPower, 1e-3)) * atten;\n";
    // Alpha is not lit: diffuse alpha comes from the diffuse source, and specular alpha from
    // aColor1.
    s += "  }\n"
         "  vDiffuse = vec4(clamp(diffuse, 0.0, 1.0), matDiffuse.a);\n";
    // Written only if the fragment program reads specular; with specularEnable off, the rgb stays
    // zero.
    if (used.specular) s += "  vSpecular = vec4(clamp(specular, 0.0, 1.0), aColor1.a);\n";
  } else {
    // Unlit: vertex colours pass through unchanged.
    s += "  vDiffuse = aColor0;\n";
    if (used.specular) s += "  vSpecular = aColor1;\n";
  }
  for (int i = 0; i < 4; ++i)
    if (used.texCoord[i]) s += "  vTex" + Num(i) + " = aTex" + Num(i) + ";\n";
  // When both fog modes are set, table fog wins. Vertex fog computes the factor per vertex from
  // view-space distance (or pretransformed depth). Table fog sends raw depth for per-pixel
  // evaluation. Otherwise the factor is the specular alpha.
  if (key.fogEnable && key.fogTableMode == kFogNone && key.fogVertexMode != kFogNone)
    s += "  vFog = FogFactor(" + std::string(key.pretransformed ? "depth" : "abs(viewPos.z)") + ", " +
         Num(key.fogVertexMode) + ");\n";
  else if (key.fogEnable && key.fogTableMode != kFogNone)
    s += "  vFog = depth;\n";  // the factor is taken per pixel
  else if (key.fogEnable)
    s += "  vFog = aColor1.a;\n";  // fog from the vertices' specular alpha
  s += "}\n";
  return s;
}

namespace {

// The selector picks the source: texture means this stage's sample, factor and constant both map
// to uTFactor, and unknown selectors fall back to current. Alpha-replicate, or any alpha-channel
// argument, broadcasts .a. Complement subtracts the value from 1, and the .rgb or .a swizzle comes
// last.
std::string ArgExpr(uint8_t arg, int stage, bool alpha) {
  std::string base;
  switch (arg & kTaSelectMask) {
    case kTaDiffuse: base = "diffuse"; break;
    case kTaCurrent: base = "current"; break;
    case kTaTexture: base = "tex" + Num(stage); break;
    case kTaTFactor: case kTaConstant: base = "uTFactor"; break;
    case kTaSpecular: base = "specular"; break;
    case kTaTemp: base = "temp"; break;
    default: base = "current"; break;
  }
  std::string v = (arg & kTaAlphaReplicate) || alpha ? "vec4(" + base + ".a)" : base;
  if (arg & kTaComplement) v = "(vec4(1.0) - " + v + ")";
  return v + (alpha ? ".a" : ".rgb");
}

// Combines already-built argument strings; a0 is read only by multiply-add and lerp, and the
// caller clamps the result.
std::string OpExpr(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                   int stage, bool alpha) {
  // Matches the operand type so the lerp's subtraction is well typed for both rgb and alpha.
  std::string one = alpha ? "1.0" : "vec3(1.0)";
  // A scalar factor f gives a1*f + a2*(1-f); for example, f = 0.25 yields a quarter of a1 plus
  // three quarters of a2.
  auto blend = [&](const std::string& f) { return a1 + " * " + f + " + " + a2 + " * (1.0 - " + f + ")"; };
  switch (op) {
    case kTopSelectArg1: return a1;
    case kTopSelectArg2: return a2;
    case kTopModulate: return a1 + " * " + a2;
    case kTopModulate2x: return a1 + " * " + a2 + " * 2.0";
    case kTopModulate4x: return a1 + " * " + a2 + " * 4.0";
    case kTopAdd: return a1 + " + " + a2;
    case kTopAddSigned: return a1 + " + " + a2 + " - 0.5";
    case kTopAddSigned2x: return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case kTopSubtract: return a1 + " - " + a2;
    case kTopAddSmooth: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case kTopBlendDiffuseAlpha: return blend("diffuse.a");
    case kTopBlendTextureAlpha: return blend("tex" + Num(stage) + ".a");
    case kTopBlendFactorAlpha: return blend("uTFactor.a");
    case kTopBlendCurrentAlpha: return blend("current.a");
    case kTopBlendTextureAlphaPm: return a1 + " + " + a2 + " * (1.0 - tex" + Num(stage) + ".a)";
    // Maps inputs from 0..1 to -0.5..0.5, takes the dot product times 4 and clamps it; two (1,
    // 0.5, 0.5) inputs give 4 * 0.25 = 1. Alpha scalars are widened to vec3 first, and colour
    // broadcasts the scalar.
    case kTopDotProduct3: {
      std::string d = "clamp(4.0 * dot(" + (alpha ? std::string("vec3(") + a1 + ")" : a1) + " - 0.5, " +
                      (alpha ? std::string("vec3(") + a2 + ")" : a2) + " - 0.5), 0.0, 1.0)";
      return alpha ? d : "vec3(" + d + ")";
    }
    case kTopMultiplyAdd: return a0 + " + " + a1 + " * " + a2;
    case kTopLerp: return a0 + " * " + a1 + " + (" + one + " - " + a0 + ") * " + a2;
    // Unknown operations select the first argument.
    default: return a1;
  }
}

}  // namespace

// Builds the fragment program: inputs and one sampler per active stage, the stage chain on
// current, then specular, fog and the alpha test, in that order.
std::string GenerateFfFragmentShader(const FfProgramKey& key) {
  Varyings used = UsedVaryings(key);
  std::string s = "#version 330 core\n";
  s += DeclareVaryings(used, "in");
  s += "uniform vec4 uTFactor;\nuniform vec4 uFogColor;\nuniform vec4 uFogParams;\nuniform float uAlphaRef;\n";
  s += "out vec4 oColor;\n";
  int active = ActiveStages(key);
  for (int i = 0; i < active; ++i) {
    // The low two bits of textureKind choose the sampler type, so kinds 0 and 1 both declare
    // sampler2D.
    const char* sampler[] = {"sampler2D", "sampler2D", "samplerCube", "sampler3D"};
    s += "uniform " + std::string(sampler[key.stages[i].textureKind & 3]) + " uTexture" + Num(i) + ";\n";
  }
  s += kFogFunction;
  // current starts as the interpolated diffuse colour, so stage 0's "current" argument reads it;
  // temp stays zero in this program.
  s += "void main() {\n"
       "  vec4 diffuse = vDiffuse;\n"
       "  vec4 specular = " + std::string(used.specular ? "vSpecular" : "vec4(0.0)") + ";\n"
       "  vec4 current = diffuse;\n  vec4 temp = vec4(0.0);\n";
  for (int i = 0; i < active; ++i) {
    const FfStageKey& st = key.stages[i];
    // Uses a zero coordinate when the stage's set was not passed; masking with 3 keeps the array
    // index in range.
    std::string coord = used.texCoord[st.texCoordIndex & 3] && st.texCoordIndex < 4
                            ? "vTex" + Num(st.texCoordIndex)
                            : "vec4(0.0)";
    // A stage without a texture reads opaque white.
    switch (st.textureKind) {
      // Kind 1 samples in 2D with xy; kinds 2 and 3 use xyz for the cube and 3D samplers.
      case 1: s += "  vec4 tex" + Num(i) + " = texture(uTexture" + Num(i) + ", " + coord + ".xy);\n"; break;
      case 2: case 3: s += "  vec4 tex" + Num(i) + " = texture(uTexture" + Num(i) + ", " + coord + ".xyz);\n"; break;
      default: s += "  vec4 tex" + Num(i) + " = vec4(1.0);\n"; break;
    }
    std::string c = OpExpr(st.colorOp, ArgExpr(st.colorArg0, i, false), ArgExpr(st.colorArg1, i, false),
                           ArgExpr(st.colorArg2, i, false), i, false);
    // A disabled alpha operation keeps the previous alpha rather than ending the chain.
    std::string a = st.alphaOp == kTopDisable
                        ? "current.a"
                        : OpExpr(st.alphaOp, ArgExpr(st.alphaArg0, i, true), ArgExpr(st.alphaArg1, i, true),
                                 ArgExpr(st.alphaArg2, i, true), i, true);
    // Each stage result is clamped before it becomes current; for example, Modulate4x of 0.5 and
    // 0.75 gives 1.5, stored as 1.0. The braces let c and a be redeclared for every stage.
    s += "  { vec3 c = clamp(" + c + ", 0.0, 1.0);\n    float a = clamp(" + a + ", 0.0, 1.0);\n"
         "    current = vec4(c, a); }\n";
  }
  // Specular is added after all stages rather than passing through them.
  if (key.specularEnable) s += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  // In table mode the factor is computed here from the passed depth; otherwise vFog already holds
  // a factor. A factor of 1 keeps the colour and 0 gives uFogColor.
  if (key.fogEnable) {
    if (key.fogTableMode != kFogNone)
      s += "  float fog = FogFactor(vFog, " + Num(key.fogTableMode) + ");\n";
    else
      s += "  float fog = clamp(vFog, 0.0, 1.0);\n";
    s += "  current.rgb = mix(uFogColor.rgb, current.rgb, fog);\n";
  }
  // Alpha is rounded to 0..255 before comparing with uAlphaRef; for example, 0.5 becomes
  // floor(128.0) = 128. A func of 0 or Always emits no test, and an unlisted func leaves the test
  // true.
  if (key.alphaFunc != 0 && key.alphaFunc != kCmpAlways) {
    const char* test = "true";
    switch (key.alphaFunc) {
      case kCmpNever: test = "false"; break;
      case kCmpLess: test = "a255 < uAlphaRef"; break;
      case kCmpEqual: test = "a255 == uAlphaRef"; break;
      case kCmpLessEqual: test = "a255 <= uAlphaRef"; break;
      case kCmpGreater: test = "a255 > uAlphaRef"; break;
      case kCmpNotEqual: test = "a255 != uAlphaRef"; break;
      case kCmpGreaterEqual: test = "a255 >= uAlphaRef"; break;
    }
    s += "  float a255 = floor(current.a * 255.0 + 0.5);\n  if (!(" + std::string(test) + ")) discard;\n";
  }
  s += "  oColor = current;\n}\n";
  return s;
}
