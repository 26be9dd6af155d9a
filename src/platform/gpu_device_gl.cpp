// The render device on OpenGL 3.3 core (see gpu_device.h).
//
// [SECTION] Formats
// [SECTION] Device state
// [SECTION] Creation and present
// [SECTION] States
// [SECTION] Draw preparation: targets, program, samplers, uniforms, vertex input
// [SECTION] Programs of the caller
// [SECTION] Drawing and clearing
// [SECTION] Resources
// [SECTION] Render targets and copies
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gpu_device.h"

#include <GL/glcorearb.h>  // OpenGL 3.3 core entry points
#include <SDL.h>           // GL context, swap, gamma ramps

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/gpu_shader_gen.h"
#include "platform/sdl_window_internal.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
// Enum values for the three S3TC block formats, defined here only when the included GL header does
// not already provide them.
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

// [SECTION] Formats

namespace {

// How one device format is stored and read in GL: internal storage, the client layout used for
// uploads and readback, and the swizzle that LookupFormat sets.
struct GlFormat {
  GLenum internal = 0, format = 0, type = 0;
  // Block-compressed formats leave format and type at 0 as well, and callers use bytes == 0 to
  // choose the glCompressedTex* paths.
  uint32_t bytes = 0;  // per pixel; 0 = block compressed
  // The swizzle is applied to the texture when it is created, so shaders read formats with fewer
  // channels as full RGBA.
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

// Resets f first, so on an unknown format (false) the caller gets zeroed fields and the identity
// swizzle rather than leftovers from an earlier lookup.
bool LookupFormat(uint32_t format, GlFormat& f) {
  f = GlFormat{};
  // The comma operator assigns all four fields in a single expression statement.
  auto set = [&](GLenum i, GLenum fm, GLenum t, uint32_t b) { f.internal = i, f.format = fm, f.type = t, f.bytes = b; };
  switch (format) {
    case kFmtA8R8G8B8: set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4); break;
    // Same storage as A8R8G8B8, but the swizzle makes sampled alpha read as 1 whatever the stored
    // X byte holds.
    case kFmtX8R8G8B8: set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4); f.swizzle[3] = GL_ONE; break;
    case kFmtA8B8G8R8: set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4); break;
    case kFmtR8G8B8: set(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3); break;
    case kFmtR5G6B5: set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2); break;
    // The stored 1-bit alpha is swizzled to 1 for the X variant, so it reads as opaque.
    case kFmtX1R5G5B5: set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2); f.swizzle[3] = GL_ONE; break;
    case kFmtA1R5G5B5: set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2); break;
    case kFmtA4R4G4B4: set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2); break;
    case kFmtA8:
      set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
      // Alpha-only is stored in a one-channel red texture and swizzled to (0, 0, 0, red), so a
      // sample of 0x80 reads as (0, 0, 0, 0.502).
      f.swizzle[0] = f.swizzle[1] = f.swizzle[2] = GL_ZERO, f.swizzle[3] = GL_RED;
      break;
    case kFmtL8:
      set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
      // Luminance is copied into red, green and blue, and alpha reads as 1.
      f.swizzle[0] = f.swizzle[1] = f.swizzle[2] = GL_RED, f.swizzle[3] = GL_ONE;
      break;
    case kFmtA8L8:
      set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2);
      // Two channels: red holds luminance, copied into rgb, and green holds alpha.
      f.swizzle[0] = f.swizzle[1] = f.swizzle[2] = GL_RED, f.swizzle[3] = GL_GREEN;
      break;
    // Two-channel formats read blue and alpha as 1. The one-channel float formats below also fill
    // green with 1.
    case kFmtG16R16: set(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4); f.swizzle[2] = f.swizzle[3] = GL_ONE; break;
    case kFmtA16B16G16R16: set(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8); break;
    case kFmtR16F: set(GL_R16F, GL_RED, GL_HALF_FLOAT, 2); f.swizzle[1] = f.swizzle[2] = f.swizzle[3] = GL_ONE; break;
    case kFmtG16R16F: set(GL_RG16F, GL_RG, GL_HALF_FLOAT, 4); f.swizzle[2] = f.swizzle[3] = GL_ONE; break;
    case kFmtA16B16G16R16F: set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8); break;
    case kFmtR32F: set(GL_R32F, GL_RED, GL_FLOAT, 4); f.swizzle[1] = f.swizzle[2] = f.swizzle[3] = GL_ONE; break;
    case kFmtG32R32F: set(GL_RG32F, GL_RG, GL_FLOAT, 8); f.swizzle[2] = f.swizzle[3] = GL_ONE; break;
    case kFmtA32B32G32R32F: set(GL_RGBA32F, GL_RGBA, GL_FLOAT, 16); break;
    // bytes 0 marks the three DXT formats as block compressed. Their size comes from
    // GpuFormatImageSize instead.
    case kFmtDxt1: set(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0); break;
    case kFmtDxt3: set(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0); break;
    case kFmtDxt5: set(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0); break;
    case kFmtD16: set(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2); break;
    case kFmtD24X8: set(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4); break;
    case kFmtD32: set(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4); break;
    // Only this depth format carries stencil. BindTargets checks for it to attach stencil as well.
    case kFmtD24S8: set(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4); break;
    default: return false;
  }
  return true;
}

// Depth formats pass LookupFormat, so creators that take colour formats call this to reject them.
bool IsDepthFormat(uint32_t format) {
  return format == kFmtD16 || format == kFmtD24X8 || format == kFmtD32 || format == kFmtD24S8;
}

}  // namespace

// Matches the three formats for which LookupFormat leaves bytes at 0.
bool GpuFormatIsCompressed(uint32_t format) {
  return format == kFmtDxt1 || format == kFmtDxt3 || format == kFmtDxt5;
}

// Gives 0 both for compressed formats and for formats LookupFormat does not know.
uint32_t GpuFormatBytes(uint32_t format) {
  GlFormat f;
  return LookupFormat(format, f) ? f.bytes : 0;
}

// Compressed rows are rows of 4x4 blocks, 8 bytes each for DXT1 and 16 for DXT3/5. Width 10 in
// DXT1 gives (13/4) = 3 blocks × 8 = 24 bytes, and width 1 still gives one whole block.
uint32_t GpuFormatPitch(uint32_t format, uint32_t width) {
  if (GpuFormatIsCompressed(format)) return std::max(1u, (width + 3) / 4) * (format == kFmtDxt1 ? 8 : 16);
  // Unknown formats give a pitch of 0, because GpuFormatBytes returns 0 for them.
  return width * GpuFormatBytes(format);
}

// A 10×6 DXT1 image is 24 bytes per block row × max(1, 9/4 = 2) block rows = 48 bytes. A 10×6
// A8R8G8B8 image is 40 × 6 = 240.
uint32_t GpuFormatImageSize(uint32_t format, uint32_t width, uint32_t height) {
  if (GpuFormatIsCompressed(format)) return GpuFormatPitch(format, width) * std::max(1u, (height + 3) / 4);
  return GpuFormatPitch(format, width) * height;
}

// [SECTION] Device state

namespace {

// Bounds the stage arrays of State. samplerDirty keeps one bit per stage, so eight stages fill its
// low byte (0xFF).
constexpr int kMaxStages = 8;
// Vertex streams the device keeps. SetupVertexInput reads an out-of-range declared stream as
// stream 0.
constexpr int kMaxStreams = 4;
// Colour attachments BindTargets sets up, GL_COLOR_ATTACHMENT0 to 3.
constexpr int kMaxTargets = 4;
constexpr GLuint kScratchUnit = 15;  // texture unit for uploads, never a stage

// Uniform groups with their own change counters. Each fixed-function program records the counter
// it last uploaded, so a group is sent only to programs that have not yet seen its latest values.
enum UniformGroup { kGroupTransform, kGroupScreen, kGroupTFactor, kGroupFog, kGroupAlphaRef, kGroupLights, kGroupCount };

// A generated fixed-function program and its cached uniform locations. A location of -1 means the
// program lacks that uniform, and its upload is skipped.
struct FfProgram {
  GLuint program = 0;
  GLint uWorldViewProj, uWorldView, uScreen, uPixelOffset, uFogParams, uFogColor, uTFactor, uAlphaRef;
  GLint uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive, uMatPower, uGlobalAmbient, uLightCount;
  GLint uLightPos, uLightDir, uLightDiffuse, uLightSpecular, uLightAmbient, uLightAtten;
  // Starts at 0 while State::versions starts at 1, so a newly made program uploads every group on
  // its first draw.
  uint32_t seen[kGroupCount] = {};
};

// A bound vertex buffer with byte offset and stride. SetStreamSource holds a reference on the
// buffer while it is bound.
struct Stream {
  GpuVertexBuffer* buffer = nullptr;
  uint32_t offset = 0, stride = 0;
};

// The restrict qualifiers require out to differ from both inputs. The results are written into out
// only after each row is finished, and all callers pass separate destination matrices.
void Multiply(const float* __restrict a, const float* __restrict b, float* __restrict out) {
  // Row i of the product is a's row i combining b's rows: four vector
  // multiply-adds per row, which the compiler keeps in SIMD registers.
  for (int r = 0; r < 4; ++r) {
    float row[4];
    for (int c = 0; c < 4; ++c) row[c] = a[r * 4] * b[c];
    for (int k = 1; k < 4; ++k)
      for (int c = 0; c < 4; ++c) row[c] += a[r * 4 + k] * b[k * 4 + c];
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = row[c];
  }
}

// Row-major identity. GetTransform returns it for transform types the device does not keep.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Reinterprets the bits without conversion. Float render states such as fog start or point size
// are stored as uint32 and read back through this pair.
float AsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
uint32_t AsBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Splits a packed ARGB colour into RGBA floats in 0..1. 0x80FF0000 becomes (1, 0, 0, 0.502).
void ColorToFloats(uint32_t argb, float out[4]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
  out[3] = (argb >> 24) / 255.0f;
}

// Table lookup by the device compare-function code. Index 0 and any code from 9 up give GL_ALWAYS.
GLenum CompareFunc(uint32_t f) {
  static const GLenum kFuncs[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f < 9 ? kFuncs[f] : GL_ALWAYS;
}

// Unknown blend factors fall back to GL_ONE.
GLenum BlendFactor(uint32_t b) {
  switch (b) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case kBlendBlendFactor: return GL_CONSTANT_COLOR;
    case kBlendInvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

// Unknown blend operations fall back to addition.
GLenum BlendEquation(uint32_t op) {
  switch (op) {
    case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin: return GL_MIN;
    case kBlendOpMax: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// Index 0 and any code from 9 up map to GL_KEEP.
GLenum StencilOp(uint32_t op) {
  static const GLenum kOps[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return op < 9 ? kOps[op] : GL_KEEP;
}

// Turns a primitive count into a vertex (or index) count. A strip of 10 triangles needs 12
// vertices and a list of 10 needs 30. Unknown types give 0, which the draw calls reject as an
// invalid call.
GLenum PrimitiveMode(uint32_t type, uint32_t count, uint32_t& vertices) {
  switch (type) {
    case kPrimPointList: vertices = count; return GL_POINTS;
    case kPrimLineList: vertices = count * 2; return GL_LINES;
    case kPrimLineStrip: vertices = count + 1; return GL_LINE_STRIP;
    case kPrimTriangleList: vertices = count * 3; return GL_TRIANGLES;
    case kPrimTriangleStrip: vertices = count + 2; return GL_TRIANGLE_STRIP;
    case kPrimTriangleFan: vertices = count + 2; return GL_TRIANGLE_FAN;
    default: vertices = 0; return GL_POINTS;
  }
}

// One attribute array of a vertex layout.
struct AttribLayout {
  // components may also hold GL_BGRA, which GL accepts with normalized unsigned bytes to read
  // colours stored in B, G, R, A byte order.
  uint8_t location, stream;
  GLint components;
  GLenum type;
  GLboolean normalized;
  uint16_t offset;
};

// The attribute arrays of a flexible vertex format, and its stride.
int FvfLayout(uint32_t fvf, AttribLayout* out, uint32_t& stride) {
  // n counts attributes written and offset walks the vertex in bytes. offset ends up as the
  // stride, including bytes that get no attribute.
  int n = 0;
  uint16_t offset = 0;
  // The position field decides the layout of the leading bytes. A value of 0 means the vertex has
  // no position attribute.
  uint32_t position = fvf & kFvfPositionMask;
  // Pretransformed and four-component positions are both four floats (16 bytes). UpdateProgram
  // treats only XYZRHW as pretransformed.
  if (position == kFvfXyzRhw) {
    out[n++] = {kAttrPosition, 0, 4, GL_FLOAT, GL_FALSE, offset};
    offset += 16;
  } else if (position == kFvfXyzw) {
    out[n++] = {kAttrPosition, 0, 4, GL_FLOAT, GL_FALSE, offset};
    offset += 16;
  } else if (position != 0) {
    out[n++] = {kAttrPosition, 0, 3, GL_FLOAT, GL_FALSE, offset};
    offset += 12;
    // Only the beta-carrying position kinds reach the weight and index handling.
    if (position >= kFvfXyzB1 && position <= kFvfXyzB5) {
      // 1 to 5 betas after the position; with a last-beta flag the last one
      // holds four bone indices (skinned vertices) and the rest are weights.
      int betas = int(position - kFvfXyzRhw) / 2;
      // Either last-beta flag turns the final beta into the four-byte index attribute instead of a
      // weight.
      bool indexed = (fvf & (kFvfLastBetaUByte4 | kFvfLastBetaColor)) != 0;
      int weights = indexed ? betas - 1 : betas;
      // With a single beta that holds indices, no weight attribute is made, but the four index
      // bytes still follow the position.
      if (weights > 0) out[n++] = {kAttrBlendWeight, 0, weights, GL_FLOAT, GL_FALSE, offset};
      offset += static_cast<uint16_t>(weights * 4);
      if (indexed) {
        out[n++] = {kAttrBlendIndices, 0, 4, GL_UNSIGNED_BYTE, GL_FALSE, offset};
        offset += 4;
      }
    }
  }
  // Normal, point size, diffuse, specular and texture coordinates follow in this fixed order, and
  // each is present only if its bit is set.
  if (fvf & kFvfNormal) {
    out[n++] = {kAttrNormal, 0, 3, GL_FLOAT, GL_FALSE, offset};
    offset += 12;
  }
  // Point size takes 4 bytes of the vertex but gets no attribute, so only the offsets of what
  // follows move.
  if (fvf & kFvfPSize) offset += 4;
  if (fvf & kFvfDiffuse) {
    // Colours are four normalized bytes read in BGRA order, so a stored 0xAARRGGBB reaches the
    // shader as (R, G, B, A).
    out[n++] = {kAttrColor0, 0, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset};
    offset += 4;
  }
  if (fvf & kFvfSpecular) {
    out[n++] = {kAttrColor1, 0, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset};
    offset += 4;
  }
  // The set count is capped at 8 by the loop, which keeps texcoord locations inside the eight
  // texcoord slots.
  uint32_t sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  for (uint32_t i = 0; i < sets && i < 8; ++i) {
    static const uint8_t kSizes[4] = {2, 3, 4, 1};
    // Two bits per set, starting at bit 16, pick the coordinate size from {2, 3, 4, 1}. For
    // example, XYZ + diffuse + one two-float set gives position 0, colour 12, texcoord 16 and
    // stride 24.
    uint8_t size = kSizes[(fvf >> (16 + i * 2)) & 3];
    out[n++] = {static_cast<uint8_t>(kAttrTexCoord0 + i), 0, size, GL_FLOAT, GL_FALSE, offset};
    offset += size * 4;
  }
  stride = offset;
  return n;
}

// Maps declaration elements to attribute locations. It stops at an end marker or after
// kAttributeCount entries. Unknown usages, usage indices the fixed slots cannot hold, and unknown
// data types are skipped without error.
int DeclLayout(const GpuVertexDeclaration& decl, AttribLayout* out) {
  int n = 0;
  for (const GpuVertexElement& e : decl.Elements()) {
    // An element with stream 0xFF ends the list, as in the GpuVertexDeclaration constructor.
    if (e.stream == 0xFF || n >= static_cast<int>(kAttributeCount)) break;
    int location = -1;
    switch (e.usage) {
      // Only index 0 has a location for position and normal, and colour takes indices 0 and 1. A
      // second position stream, for example, is dropped.
      case kUsagePosition: case kUsagePositionT: location = e.usageIndex == 0 ? int{kAttrPosition} : -1; break;
      case kUsageNormal: location = e.usageIndex == 0 ? int{kAttrNormal} : -1; break;
      case kUsageColor: location = e.usageIndex < 2 ? kAttrColor0 + e.usageIndex : -1; break;
      case kUsageTexCoord: location = e.usageIndex < 8 ? kAttrTexCoord0 + e.usageIndex : -1; break;
      case kUsageBlendWeight: location = kAttrBlendWeight; break;
      case kUsageBlendIndices: location = kAttrBlendIndices; break;
      case kUsageTangent: location = kAttrTangent; break;
      case kUsageBinormal: location = kAttrBinormal; break;
    }
    // This catches usages outside the switch as well, because location stays -1 for them.
    if (location < 0) continue;
    // The defaults are four floats, so the four-component cases below only change type or
    // normalization.
    AttribLayout a{static_cast<uint8_t>(location), static_cast<uint8_t>(e.stream), 4, GL_FLOAT, GL_FALSE, e.offset};
    switch (e.type) {
      case kDeclFloat1: a.components = 1; break;
      case kDeclFloat2: a.components = 2; break;
      case kDeclFloat3: a.components = 3; break;
      case kDeclFloat4: a.components = 4; break;
      // Packed colour uses the same BGRA-ordered normalized bytes as the FVF diffuse colour.
      case kDeclColor: a.components = GL_BGRA; a.type = GL_UNSIGNED_BYTE, a.normalized = GL_TRUE; break;
      case kDeclUByte4: a.type = GL_UNSIGNED_BYTE; break;
      case kDeclUByte4N: a.type = GL_UNSIGNED_BYTE, a.normalized = GL_TRUE; break;
      case kDeclShort2: a.components = 2, a.type = GL_SHORT; break;
      case kDeclShort4: a.type = GL_SHORT; break;
      case kDeclShort2N: a.components = 2, a.type = GL_SHORT, a.normalized = GL_TRUE; break;
      case kDeclShort4N: a.type = GL_SHORT, a.normalized = GL_TRUE; break;
      case kDeclFloat16x2: a.components = 2, a.type = GL_HALF_FLOAT; break;
      case kDeclFloat16x4: a.type = GL_HALF_FLOAT; break;
      // Any other declaration type is skipped with no attribute made, rather than failing the
      // draw.
      default: continue;
    }
    out[n++] = a;
  }
  return n;
}

}  // namespace

// All device state behind the pimpl. It holds the values the caller set (render, stage and sampler
// states, transforms, lights) beside the GL objects and the dirty flags and versions that let
// PrepareDraw redo only what changed since the last draw.
struct GpuDevice::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GpuPresentParams params;
  float maxPointSize = 1;

  // Indexed by the render-state enum, one 32-bit word each. Float states hold their bit pattern
  // (see AsBits).
  uint32_t rs[kRenderStateCount] = {};
  uint32_t tss[kMaxStages][kTextureStageStateCount] = {};
  uint32_t ss[kMaxStages][kSamplerStateCount] = {};
  // Row-major, as the caller supplies them. SetTransform copies 64 bytes into each.
  float world[16], view[16], projection[16];
  // Cached products: viewProj is rebuilt only while viewProjDirty is set, and worldViewProj only
  // while wvpVersion trails the transform version.
  float worldViewProj[16], worldView[16], viewProj[16];
  // Set by any view or projection change. A world change alone leaves viewProj valid.
  bool viewProjDirty = true;
  GpuMaterial material;
  GpuLight lights[kFfMaxLights];
  bool lightEnabled[kFfMaxLights] = {};
  GpuViewport viewport;
  GpuRect scissor{0, 0, 0, 0};
  // Each bound texture holds a reference taken in SetTexture, and the array index equals the GL
  // texture unit.
  GpuTexture* textures[kMaxStages] = {};

  // Vertex input.
  uint32_t fvf = 0;
  // Not reference counted. When non-null it overrides fvf for both layout and program key.
  const GpuVertexDeclaration* declaration = nullptr;
  Stream streams[kMaxStreams];
  GpuIndexBuffer* indices = nullptr;
  // Set when the layout, a stream, or a buffer's contents change. Also kept set after a
  // user-memory draw so that the next buffer draw rebinds attributes.
  bool inputDirty = true;
  // A single VAO, bound once at creation, holds every attribute and the element binding. The two
  // extra buffers hold user-memory vertex and index data.
  GLuint vao = 0, upVertexBuffer = 0, upIndexBuffer = 0;
  // Bit i set means attribute array i is enabled. SetupVertexInput compares against it to toggle
  // only changed arrays.
  uint32_t enabledAttribs = 0;

  // Targets.
  GpuSurface* targets[kMaxTargets] = {};
  // Referenced. Its format decides whether BindTargets attaches stencil as well.
  GpuSurface* depth = nullptr;
  // The surface Present blits to the window. The device holds one reference of its own, separate
  // from the one in targets[0].
  GpuSurface* backBuffer = nullptr;
  // The depth buffer made at creation when requested. Held separately from depth so it survives
  // SetDepthStencilSurface swaps.
  GpuSurface* autoDepth = nullptr;
  // fbo is the draw framebuffer for rendering. readFbo is the read side of blits and readbacks.
  GLuint fbo = 0, readFbo = 0;
  // Set whenever another framebuffer was bound or a target changed. The next draw or clear then
  // calls BindTargets again.
  bool targetsDirty = true;

  // Programs and samplers.
  std::unordered_map<FfProgramKey, FfProgram, FfProgramKeyHash> programs;
  // Points into programs. Elements of an unordered_map stay at the same address when it rehashes,
  // so this pointer survives later insertions.
  FfProgram* program = nullptr;
  // Set by any state that changes the fixed-function program key. The next PrepareDraw then
  // rebuilds the key and looks it up.
  bool keyDirty = true;
  GLuint customProgram = 0;  // the caller's program, drawn with while nonzero
  // Programs created through CreateProgram, deleted with the device. SetProgram accepts only
  // numbers listed here.
  std::vector<GLuint> customPrograms;
  // Bit per stage whose sampler object must be rebound. 0xFF binds all eight stages on the first
  // draw.
  uint32_t samplerDirty = 0xFF;
  // Sampler objects keyed by the packed sampler state, created on first use and shared by all
  // stages.
  std::unordered_map<uint64_t, GLuint> samplers;
  // Start at 1 so each group differs from a new program's seen value of 0.
  uint32_t versions[kGroupCount] = {1, 1, 1, 1, 1, 1};
  uint32_t wvpVersion = 0;  // transform version the cached products belong to

  // Presentation.
  GLuint presentTexture = 0, presentFbo = 0, presentProgram = 0, presentGammaProgram = 0, gammaTexture = 0;
  // The ramp last set, 256 entries of 16 bits per channel. Used for the gamma present pass and for
  // software gamma on readback.
  GpuGammaRamp ramp;
  // True when SDL accepted the ramp for the window. The present pass and readback then skip the
  // software curve.
  bool hardwareGamma = false;
  // An identity ramp needs no software curve, so Present uses the plain program.
  bool rampIsIdentity = true;
  // ReadPresentedFrame refuses to read until one Present has filled presentTexture.
  bool framePresented = false;
  uint32_t maxTextureSize = 0;
  // Set at creation when the GL renderer string names one of the known software rasterizers.
  bool softwareRenderer = false;
};

// Deletes the object when the count reaches 0 and returns the count left, so 0 means the object is
// gone.
uint32_t GpuResource::Release() {
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Copies the elements up to, but not including, the 0xFF-stream terminator. A null list gives an
// empty declaration.
GpuVertexDeclaration::GpuVertexDeclaration(const GpuVertexElement* elements) {
  for (const GpuVertexElement* e = elements; e != nullptr && e->stream != 0xFF; ++e) elements_.push_back(*e);
}

// [SECTION] Creation and present

namespace {

// Compiles and links a vertex and fragment shader. On any failure it appends the GL info log to
// log (if given), deletes what it made, and returns 0.
GLuint CompileProgram(const std::string& vertex, const std::string& fragment, std::string* log) {
  auto compile = [&](GLenum type, const std::string& source) -> GLuint {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buffer[2048];
      glGetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
      if (log != nullptr) *log += buffer;
      glDeleteShader(shader);
      return 0;
    }
    return shader;
  };
  // Both stages are compiled before either result is checked, so the logs of both failing shaders
  // are collected.
  GLuint vs = compile(GL_VERTEX_SHADER, vertex);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
  // If one stage failed, the other, successful shader is deleted here, since no program will own
  // it.
  if (vs == 0 || fs == 0) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  // A program returned here must be deleted with glDeleteProgram by its owner (the device
  // destructor or DeleteProgram).
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting shaders after attaching only marks them. GL keeps them until the program itself is
  // deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  // A link failure deletes the program and returns 0, the same result as a compile failure.
  if (!ok) {
    char buffer[2048];
    glGetProgramInfoLog(program, sizeof(buffer), nullptr, buffer);
    if (log != nullptr) *log += buffer;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// The present pass: the back buffer stretched over the window, turned right
// way up; the second fragment program also puts it through the brightness
// curve. Two programs rather than a switch on a uniform: llvmpipe made every
// pixel pay for the curve's three lookups even with the switch off.
const char* kPresentVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
// Alpha is forced to 1 so the window shows no translucency from whatever alpha the frame holds.
const char* kPresentFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
out vec4 oColor;
void main() {
  oColor = vec4(texture(uImage, vUv).rgb, 1.0);
}
)";
// Maps each channel through the 256-texel ramp texture. For example c = 1.0 gives (255 + 0.5) /
// 256, the centre of texel 255, and c = 0 gives the centre of texel 0, so nearest filtering picks
// exactly one entry.
const char* kPresentGammaFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform sampler2D uRamp;
out vec4 oColor;
void main() {
  vec3 c = texture(uImage, vUv).rgb;
  vec3 i = (floor(clamp(c, 0.0, 1.0) * 255.0 + 0.5) + 0.5) / 256.0;
  oColor = vec4(texture(uRamp, vec2(i.r, 0.5)).r, texture(uRamp, vec2(i.g, 0.5)).g, texture(uRamp, vec2(i.b, 0.5)).b, 1.0);
}
)";

// Requests a double-buffered 3.3 core context. The attributes must be set before
// SDL_GL_CreateContext, which reads them.
SDL_GLContext MakeContext(SDL_Window* window) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // frames are drawn off screen
  return SDL_GL_CreateContext(window);
}

}  // namespace

// The only constructor body. Create fills the state and the GL objects after this.
GpuDevice::GpuDevice() : s_(std::make_unique<State>()) {}

uint32_t GpuDevice::MaxSamples() {
  // GL 3.x guarantees four samples for colour and depth renderbuffers.
  return 4;
}

// Builds the device in order: context, format check, back buffer and optional depth buffer, then
// the shared GL objects, the default states, and a full GL state sync. Failure before the back
// buffer exists deletes the context and returns null.
std::unique_ptr<GpuDevice> GpuDevice::Create(WindowHandle window, const GpuPresentParams& params) {
  SDL_Window* sdl = SdlWindowOf(window);
  if (sdl == nullptr) return nullptr;
  // The new context becomes current on creation, and every GL call below relies on that.
  SDL_GLContext context = MakeContext(sdl);
  if (context == nullptr) return nullptr;
  std::unique_ptr<GpuDevice> device(new GpuDevice());
  State& s = *device->s_;
  s.window = sdl;
  s.context = context;
  s.params = params;
  SDL_GL_SetSwapInterval(params.waitForVerticalRetrace ? 1 : 0);

  // maxSamples is used only to cap the requested multisample count. maxTexture is reported through
  // MaxTextureSize.
  GLint maxSamples = 0, maxTexture = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  s.maxTextureSize = static_cast<uint32_t>(maxTexture);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // The flag is raised when any of the three names occurs in the renderer string, which may also
  // be null.
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (renderer != nullptr && std::strstr(renderer, name) != nullptr) s.softwareRenderer = true;
  // A sample count the GL cannot give is dropped to 0 (no multisampling) rather than failing
  // creation. The back buffer and auto depth use the adjusted value.
  if (s.params.multiSampleType > static_cast<uint32_t>(maxSamples)) s.params.multiSampleType = 0;

  // Back buffer and its depth buffer.
  GlFormat f;
  // The back buffer must be a known colour format. Depth formats are rejected here, before any
  // resource is made.
  if (!LookupFormat(params.backBufferFormat, f) || IsDepthFormat(params.backBufferFormat)) {
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  // The back buffer is an ordinary renderbuffer render target, drawn into through fbo and copied
  // to the window by Present.
  GpuSurface* back = nullptr;
  if (GpuFailed(device->CreateRenderTarget(params.backBufferWidth, params.backBufferHeight,
                                           params.backBufferFormat, s.params.multiSampleType, &back))) {
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  s.backBuffer = back;
  // A failed depth creation is not checked. autoDepth then stays null, and drawing runs without a
  // depth buffer.
  if (params.autoDepthStencil)
    device->CreateDepthStencilSurface(params.backBufferWidth, params.backBufferHeight,
                                      params.depthStencilFormat, s.params.multiSampleType, &s.autoDepth);

  // This VAO stays bound for the device's life, so attribute setup and element bindings all land
  // in it.
  glGenVertexArrays(1, &s.vao);
  glBindVertexArray(s.vao);
  glGenBuffers(1, &s.upVertexBuffer);
  glGenBuffers(1, &s.upIndexBuffer);
  glGenFramebuffers(1, &s.fbo);
  glGenFramebuffers(1, &s.readFbo);
  glGenFramebuffers(1, &s.presentFbo);

  glGenTextures(1, &s.presentTexture);
  // The scratch unit keeps this setup from disturbing textures bound to the stage units.
  glActiveTexture(GL_TEXTURE0 + kScratchUnit);
  glBindTexture(GL_TEXTURE_2D, s.presentTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, params.backBufferWidth, params.backBufferHeight, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A single level with MAX_LEVEL 0 keeps the texture complete under its non-mipmap filters.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // The ramp texture gets its image in SetGammaRamp. Nearest filtering keeps the lookup to one
  // exact entry.
  glGenTextures(1, &s.gammaTexture);
  glBindTexture(GL_TEXTURE_2D, s.gammaTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // No log is kept for these built-in programs. A failed compile leaves 0, which glUseProgram in
  // Present accepts.
  s.presentProgram = CompileProgram(kPresentVertex, kPresentFragment, nullptr);
  s.presentGammaProgram = CompileProgram(kPresentVertex, kPresentGammaFragment, nullptr);
  // Sampler uniforms are set once per program: the image on unit 0 and the ramp on unit 1, the
  // units Present binds. A program without uRamp gets location -1, which GL ignores.
  for (GLuint program : {s.presentProgram, s.presentGammaProgram}) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uImage"), 0);
    glUniform1i(glGetUniformLocation(program, "uRamp"), 1);
  }

  // The identity ramp: i × 257 spreads 8-bit values over 16 bits, so 255 becomes 65535, and 65535
  // >> 8 is 255 again, which is what the identity test in SetGammaRamp checks.
  for (int i = 0; i < 256; ++i) s.ramp.red[i] = s.ramp.green[i] = s.ramp.blue[i] = static_cast<uint16_t>(i * 257);

  // Initial states as the fixed-function interface defines them.
  uint32_t* rs = s.rs;
  // Depth testing starts on only when a depth buffer was created with the device.
  rs[kRsZEnable] = params.autoDepthStencil ? 1 : 0;
  rs[kRsFillMode] = kFillSolid;
  rs[kRsShadeMode] = kShadeGouraud;
  rs[kRsZWriteEnable] = 1;
  rs[kRsLastPixel] = 1;
  rs[kRsSrcBlend] = kBlendOne;
  rs[kRsDestBlend] = kBlendZero;
  rs[kRsCullMode] = kCullCcw;
  rs[kRsZFunc] = kCmpLessEqual;
  rs[kRsAlphaFunc] = kCmpAlways;
  rs[kRsFogEnd] = AsBits(1.0f);
  rs[kRsFogDensity] = AsBits(1.0f);
  rs[kRsStencilFail] = rs[kRsStencilZFail] = rs[kRsStencilPass] = kStencilKeep;
  rs[kRsStencilFunc] = kCmpAlways;
  rs[kRsStencilMask] = rs[kRsStencilWriteMask] = 0xFFFFFFFF;
  rs[kRsTextureFactor] = 0xFFFFFFFF;
  rs[kRsClipping] = 1;
  rs[kRsLighting] = 1;
  rs[kRsColorVertex] = 1;
  rs[kRsLocalViewer] = 1;
  rs[kRsDiffuseMaterialSource] = kMcsColor1;
  rs[kRsSpecularMaterialSource] = kMcsColor2;
  rs[kRsAmbientMaterialSource] = kMcsMaterial;
  rs[kRsEmissiveMaterialSource] = kMcsMaterial;
  rs[kRsPointSize] = AsBits(1.0f);
  rs[kRsMultisampleAntialias] = 1;
  rs[kRsColorWriteEnable] = 0xF;
  rs[kRsBlendOp] = kBlendOpAdd;
  rs[kRsBlendFactor] = 0xFFFFFFFF;
  rs[kRsSrcBlendAlpha] = kBlendOne;
  rs[kRsDestBlendAlpha] = kBlendZero;
  rs[kRsBlendOpAlpha] = kBlendOpAdd;
  // Stage 0 starts as texture modulate for colour and texture select for alpha. Every later stage
  // starts disabled, so default programs read at most one texture.
  for (int i = 0; i < kMaxStages; ++i) {
    uint32_t* t = s.tss[i];
    t[kTssColorOp] = i == 0 ? kTopModulate : kTopDisable;
    t[kTssColorArg1] = kTaTexture;
    t[kTssColorArg2] = kTaCurrent;
    t[kTssAlphaOp] = i == 0 ? kTopSelectArg1 : kTopDisable;
    t[kTssAlphaArg1] = kTaTexture;
    t[kTssAlphaArg2] = kTaCurrent;
    t[kTssTexCoordIndex] = static_cast<uint32_t>(i);
    t[kTssColorArg0] = t[kTssAlphaArg0] = t[kTssResultArg] = kTaCurrent;
    uint32_t* sm = s.ss[i];
    // Samplers start wrapping, with point filtering and no mipmaps, which the first BindSamplers
    // turns into GL objects.
    sm[kSampAddressU] = sm[kSampAddressV] = sm[kSampAddressW] = kTaddWrap;
    sm[kSampMagFilter] = sm[kSampMinFilter] = kFilterPoint;
    sm[kSampMipFilter] = kFilterNone;
    sm[kSampMaxAnisotropy] = 1;
  }
  // Identity transforms, so a draw without SetTransform passes positions through unchanged.
  std::memcpy(s.world, kIdentity, sizeof(s.world));
  std::memcpy(s.view, kIdentity, sizeof(s.view));
  std::memcpy(s.projection, kIdentity, sizeof(s.projection));
  // Light 0 is reset to a default light. It stays disabled until LightEnable.
  s.lights[0] = GpuLight{};
  // targets[0] takes its own reference to the back buffer, separate from backBuffer's, and the
  // destructor releases both.
  s.targets[0] = back;
  back->AddRef();
  // The current depth surface starts as the auto depth buffer (or null) with its own reference.
  s.depth = s.autoDepth;
  if (s.depth != nullptr) s.depth->AddRef();
  // Viewport and scissor cover the whole back buffer, which also makes a full clear the default
  // clear area.
  s.viewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0, 1};
  s.scissor = {0, 0, static_cast<int32_t>(params.backBufferWidth), static_cast<int32_t>(params.backBufferHeight)};

  // Alignment 1 makes GL read and write rows tightly packed, which matches the pitches from
  // GpuFormatPitch for every row width.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Lets shaders set gl_PointSize. glPointSize below applies only to programs that do not write
  // it.
  glEnable(GL_PROGRAM_POINT_SIZE);
  GLfloat pointSizes[2] = {1, 1};
  glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
  // The upper end of the point size range, reported through MaxPointSize.
  s.maxPointSize = pointSizes[1];
  // Pushes every state set above into GL at once, since the context still has GL's own defaults.
  device->ApplyFixedGlState();
  return device;
}

// Makes the context current first, because the releases below may delete GL objects and every
// delete needs this context.
GpuDevice::~GpuDevice() {
  State& s = *s_;
  SDL_GL_MakeCurrent(s.window, s.context);
  // Unbinding through the setters drops the references held by stages, streams and indices in the
  // normal way.
  for (int i = 0; i < kMaxStages; ++i) SetTexture(i, nullptr);
  for (int i = 0; i < kMaxStreams; ++i) SetStreamSource(i, nullptr, 0, 0);
  SetIndices(nullptr);
  // Each target slot and the separate depth, auto depth and back buffer pointers hold their own
  // references, so each is released once.
  for (GpuSurface*& t : s.targets)
    if (t != nullptr) t->Release(), t = nullptr;
  if (s.depth != nullptr) s.depth->Release();
  if (s.autoDepth != nullptr) s.autoDepth->Release();
  if (s.backBuffer != nullptr) s.backBuffer->Release();
  // Generated programs and the caller's are deleted here, including any the caller never deleted.
  for (auto& [key, program] : s.programs) glDeleteProgram(program.program);
  for (GLuint program : s.customPrograms) glDeleteProgram(program);
  for (auto& [key, sampler] : s.samplers) glDeleteSamplers(1, &sampler);
  glDeleteProgram(s.presentProgram);
  glDeleteProgram(s.presentGammaProgram);
  GLuint textures[] = {s.presentTexture, s.gammaTexture};
  glDeleteTextures(2, textures);
  GLuint fbos[] = {s.fbo, s.readFbo, s.presentFbo};
  glDeleteFramebuffers(3, fbos);
  GLuint buffers[] = {s.upVertexBuffer, s.upIndexBuffer};
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &s.vao);
  // The context goes last, after every GL object made in it.
  SDL_GL_DeleteContext(s.context);
}

const GpuPresentParams& GpuDevice::PresentParams() const { return s_->params; }

float GpuDevice::MaxPointSize() const { return s_->maxPointSize; }

// Copies the back buffer (resolving multisampling) into presentTexture, draws it over the window
// with one triangle, optionally through the gamma curve, swaps, and then restores every GL binding
// and state it touched so drawing continues as before.
GpuResult GpuDevice::Present() {
  State& s = *s_;
  uint32_t w = s.params.backBufferWidth, h = s.params.backBufferHeight;
  // Resolve (multisampled) and keep the frame: it is what a screenshot shows.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFbo);
  // A back buffer made by CreateRenderTarget is a renderbuffer, and that is what is attached as
  // the blit source.
  if (s.backBuffer->renderbuffer_ != 0)
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.backBuffer->renderbuffer_);
  // presentTexture is attached again each frame because StretchRect reuses presentFbo for its own
  // destination.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.presentFbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.presentTexture, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // A blit of equal size resolves a multisampled source into the single-sampled texture.
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);

  // The drawable size can differ from the back buffer size (high-DPI or a resized window). The
  // texture's linear filter does the stretching.
  int drawW = 0, drawH = 0;
  SDL_GL_GetDrawableSize(s.window, &drawW, &drawH);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, drawW, drawH);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // The curve runs on the GPU only when SDL refused the hardware ramp and the ramp is not the
  // identity. Otherwise the plain copy is used.
  glUseProgram(!s.hardwareGamma && !s.rampIsIdentity ? s.presentGammaProgram : s.presentProgram);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.presentTexture);
  glBindSampler(0, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, s.gammaTexture);
  glBindSampler(1, 0);
  // Three vertices with no attributes. The vertex shader makes one triangle from gl_VertexID that
  // covers the whole window.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  SDL_GL_SwapWindow(s.window);
  // From now on ReadPresentedFrame can read presentTexture.
  s.framePresented = true;

  // Put back what the present pass changed.
  glUseProgram(s.customProgram != 0 ? s.customProgram : s.program != nullptr ? s.program->program : 0);
  // Units 0 and 1 were rebound for the present pass. The stage textures go back on them with their
  // own targets.
  for (int i = 0; i < 2; ++i) {
    glActiveTexture(GL_TEXTURE0 + i);
    GpuTexture* t = s.textures[i];
    glBindTexture(t != nullptr ? t->target_ : GL_TEXTURE_2D, t != nullptr ? t->name_ : 0);
  }
  // Samplers 0 and 1 were reset to none, so all stages are rebound on the next draw, and
  // framebuffer 0 was bound, so the targets are too.
  s.samplerDirty = 0xFF;
  s.targetsDirty = true;
  ApplyFixedGlState();
  return kGpuOk;
}

// Returns the last presented frame at back buffer size as 0xAARRGGBB, with alpha forced to 255 and
// the software gamma curve applied when Present used it. It returns false before the first
// Present.
bool GpuDevice::ReadPresentedFrame(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
  State& s = *s_;
  if (!s.framePresented) return false;
  width = s.params.backBufferWidth;
  height = s.params.backBufferHeight;
  // One 32-bit word per pixel. BGRA with the reversed 8888 type puts alpha in the top byte and
  // blue in the bottom one.
  pixels.resize(static_cast<size_t>(width) * height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.presentFbo);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  s.targetsDirty = true;
  // The curve is applied on the CPU under the same condition Present uses, so the pixels match
  // what the window showed.
  if (!s.hardwareGamma && !s.rampIsIdentity)
    for (uint32_t& p : pixels) {
      // The high byte of each 16-bit entry gives the 8-bit output. A red byte of 0x80 becomes
      // ramp.red[128] >> 8.
      uint32_t r = s.ramp.red[(p >> 16) & 0xFF] >> 8, g = s.ramp.green[(p >> 8) & 0xFF] >> 8,
               b = s.ramp.blue[p & 0xFF] >> 8;
      p = 0xFF000000u | r << 16 | g << 8 | b;
    }
  else
    for (uint32_t& p : pixels) p |= 0xFF000000u;
  return true;
}

GpuResult GpuDevice::TestCooperativeLevel() const { return kGpuOk; }

// Stores the ramp, tests it for identity, tries it as the window's hardware ramp, and uploads it
// as a 256×1 texture for the software path. The upload happens even when the hardware path
// succeeds.
GpuResult GpuDevice::SetGammaRamp(const GpuGammaRamp& ramp) {
  State& s = *s_;
  s.ramp = ramp;
  s.rampIsIdentity = true;
  // Only the high byte of each entry is compared, so a ramp with different low bits still counts
  // as identity.
  for (int i = 0; i < 256; ++i)
    if (ramp.red[i] >> 8 != i || ramp.green[i] >> 8 != i || ramp.blue[i] >> 8 != i) s.rampIsIdentity = false;
  // SDL returns 0 on success. A failure leaves the software present pass to apply the curve.
  s.hardwareGamma = SDL_SetWindowGammaRamp(s.window, ramp.red, ramp.green, ramp.blue) == 0;
  // Channels are interleaved per entry (RGB RGB ...) to match the GL_RGB layout of the upload.
  uint16_t texels[256 * 3];
  for (int i = 0; i < 256; ++i) texels[i * 3] = ramp.red[i], texels[i * 3 + 1] = ramp.green[i], texels[i * 3 + 2] = ramp.blue[i];
  glActiveTexture(GL_TEXTURE0 + kScratchUnit);
  glBindTexture(GL_TEXTURE_2D, s.gammaTexture);
  // Respecifies the whole image each time. 16-bit storage keeps the full ramp precision for the
  // shader lookup.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, texels);
  return kGpuOk;
}

void GpuDevice::GetGammaRamp(GpuGammaRamp& ramp) const { ramp = s_->ramp; }
bool GpuDevice::HardwareGamma() const { return s_->hardwareGamma; }
uint32_t GpuDevice::MaxTextureSize() const { return s_->maxTextureSize; }
bool GpuDevice::IsSoftwareRenderer() const { return s_->softwareRenderer; }
uint32_t GpuDevice::ProgramCount() const { return static_cast<uint32_t>(s_->programs.size()); }

// [SECTION] States

void GpuDevice::ApplyFixedGlState() {
  // Writes every render state that has a direct GL form, plus viewport and scissor, into GL.
  // Callers use it after any operation that changed GL state behind the device's back.
  State& s = *s_;
  const uint32_t* rs = s.rs;
  (rs[kRsZEnable] ? glEnable : glDisable)(GL_DEPTH_TEST);
  glDepthMask(rs[kRsZWriteEnable] ? GL_TRUE : GL_FALSE);
  glDepthFunc(CompareFunc(rs[kRsZFunc]));
  (rs[kRsAlphaBlendEnable] ? glEnable : glDisable)(GL_BLEND);
  // Without the separate-alpha state, the colour factors and operation apply to alpha too.
  if (rs[kRsSeparateAlphaBlendEnable]) {
    glBlendFuncSeparate(BlendFactor(rs[kRsSrcBlend]), BlendFactor(rs[kRsDestBlend]),
                        BlendFactor(rs[kRsSrcBlendAlpha]), BlendFactor(rs[kRsDestBlendAlpha]));
    glBlendEquationSeparate(BlendEquation(rs[kRsBlendOp]), BlendEquation(rs[kRsBlendOpAlpha]));
  } else {
    glBlendFunc(BlendFactor(rs[kRsSrcBlend]), BlendFactor(rs[kRsDestBlend]));
    glBlendEquation(BlendEquation(rs[kRsBlendOp]));
  }
  float factor[4];
  ColorToFloats(rs[kRsBlendFactor], factor);
  glBlendColor(factor[0], factor[1], factor[2], factor[3]);
  // Faces: every image is kept upside down in GL terms, which turns the
  // winding over, so culling counter-clockwise faces culls GL's back faces.
  if (rs[kRsCullMode] == kCullNone) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(rs[kRsCullMode] == kCullCcw ? GL_BACK : GL_FRONT);
  }
  // Any fill mode other than wireframe or point gives solid fill.
  glPolygonMode(GL_FRONT_AND_BACK, rs[kRsFillMode] == kFillWireframe ? GL_LINE
                                   : rs[kRsFillMode] == kFillPoint  ? GL_POINT
                                                                    : GL_FILL);
  // Bits 0 to 3 of the state enable red, green, blue and alpha writes, so 0xF writes all four.
  uint32_t mask = rs[kRsColorWriteEnable];
  glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
              mask & 8 ? GL_TRUE : GL_FALSE);
  (rs[kRsStencilEnable] ? glEnable : glDisable)(GL_STENCIL_TEST);
  // The reference is passed as a signed GL int and the mask as given. 0xFFFFFFFF compares all
  // bits.
  glStencilFunc(CompareFunc(rs[kRsStencilFunc]), static_cast<GLint>(rs[kRsStencilRef]), rs[kRsStencilMask]);
  glStencilOp(StencilOp(rs[kRsStencilFail]), StencilOp(rs[kRsStencilZFail]), StencilOp(rs[kRsStencilPass]));
  glStencilMask(rs[kRsStencilWriteMask]);
  // Both biases are floats stored as bits. Offset is enabled only when either one is nonzero.
  float bias = AsFloat(rs[kRsDepthBias]), slope = AsFloat(rs[kRsSlopeScaleDepthBias]);
  if (bias != 0 || slope != 0) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The constant bias is scaled by 16777216 for GL's units. A bias of 0.0001 becomes 1677.7216
    // units.
    glPolygonOffset(slope, bias * 16777216.0f);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  (rs[kRsMultisampleAntialias] ? glEnable : glDisable)(GL_MULTISAMPLE);
  (rs[kRsClipping] ? glDisable : glEnable)(GL_DEPTH_CLAMP);
  // Points smaller than 1 are raised to 1.
  glPointSize(std::max(1.0f, AsFloat(rs[kRsPointSize])));
  // Included so that callers restoring the whole state also restore the scissor enable and
  // rectangle.
  ApplyViewportAndScissor();
}

// The scissor test follows the render state. The rectangle's left and top are passed as GL x and
// y.
void GpuDevice::ApplyViewportAndScissor() {
  State& s = *s_;
  glViewport(s.viewport.x, s.viewport.y, s.viewport.width, s.viewport.height);
  glDepthRange(s.viewport.minZ, s.viewport.maxZ);
  if (s.rs[kRsScissorTestEnable]) {
    glEnable(GL_SCISSOR_TEST);
    // A rectangle with right < left or bottom < top gets zero size and clips everything instead of
    // passing a negative size.
    glScissor(s.scissor.left, s.scissor.top, std::max(0, s.scissor.right - s.scissor.left),
              std::max(0, s.scissor.bottom - s.scissor.top));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

// Stores the value and then does the least work the state needs. Program-key states only mark the
// key dirty, uniform states bump a version, a few set GL directly, and the rest resync the fixed
// GL state. Unchanged values return at once.
GpuResult GpuDevice::SetRenderState(uint32_t state, uint32_t value) {
  State& s = *s_;
  if (state >= kRenderStateCount) return kGpuInvalidCall;
  // The early return also skips the version bumps, so setting the same fog colour again uploads
  // nothing.
  if (s.rs[state] == value) return kGpuOk;
  s.rs[state] = value;
  // Any state not listed is stored only, and later read through GetRenderState.
  switch (state) {
    case kRsLighting: case kRsSpecularEnable: case kRsColorVertex: case kRsFogEnable: case kRsFogTableMode:
    case kRsFogVertexMode: case kRsAlphaTestEnable: case kRsAlphaFunc: case kRsDiffuseMaterialSource:
    case kRsSpecularMaterialSource: case kRsAmbientMaterialSource: case kRsEmissiveMaterialSource:
      s.keyDirty = true;
      break;
    // Texture factor, fog, alpha reference and ambient reach the program as uniforms, so only
    // their group versions change.
    case kRsTextureFactor: ++s.versions[kGroupTFactor]; break;
    case kRsFogColor: case kRsFogStart: case kRsFogEnd: case kRsFogDensity: ++s.versions[kGroupFog]; break;
    case kRsAlphaRef: ++s.versions[kGroupAlphaRef]; break;
    case kRsAmbient: ++s.versions[kGroupLights]; break;
    case kRsZEnable: (value ? glEnable : glDisable)(GL_DEPTH_TEST); break;
    case kRsZWriteEnable: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
    case kRsZFunc: glDepthFunc(CompareFunc(value)); break;
    case kRsAlphaBlendEnable: (value ? glEnable : glDisable)(GL_BLEND); break;
    // These states are grouped into one full resync because several GL calls combine more than one
    // state (blend factors, stencil function and operations, polygon offset).
    case kRsSrcBlend: case kRsDestBlend: case kRsBlendOp: case kRsSeparateAlphaBlendEnable:
    case kRsSrcBlendAlpha: case kRsDestBlendAlpha: case kRsBlendOpAlpha: case kRsBlendFactor:
    case kRsCullMode: case kRsFillMode: case kRsColorWriteEnable: case kRsStencilEnable: case kRsStencilFunc:
    case kRsStencilRef: case kRsStencilMask: case kRsStencilFail: case kRsStencilZFail: case kRsStencilPass:
    case kRsStencilWriteMask: case kRsDepthBias: case kRsSlopeScaleDepthBias: case kRsScissorTestEnable:
    case kRsMultisampleAntialias: case kRsPointSize:
      ApplyFixedGlState();
      break;
    // Off, nothing is cut at the near and far planes: depths are clamped
    // into the depth range instead (the sides still clip).
    case kRsClipping: (value ? glDisable : glEnable)(GL_DEPTH_CLAMP); break;
    default: break;  // kept for GetRenderState only (dithering, shading, ...)
  }
  return kGpuOk;
}

GpuResult GpuDevice::GetRenderState(uint32_t state, uint32_t* value) const {
  if (state >= kRenderStateCount || value == nullptr) return kGpuInvalidCall;
  *value = s_->rs[state];
  return kGpuOk;
}

// Every stage state is part of the program key, so any change marks it dirty. Values equal to the
// stored one change nothing.
GpuResult GpuDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (stage >= kMaxStages || type >= kTextureStageStateCount) return kGpuInvalidCall;
  if (s_->tss[stage][type] == value) return kGpuOk;
  s_->tss[stage][type] = value;
  // Stage states past the first disabled stage also set this flag, even though UpdateProgram does
  // not read them.
  s_->keyDirty = true;
  return kGpuOk;
}

GpuResult GpuDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const {
  if (stage >= kMaxStages || type >= kTextureStageStateCount || value == nullptr) return kGpuInvalidCall;
  *value = s_->tss[stage][type];
  return kGpuOk;
}

// Only the stage's dirty bit is set. BindSamplers looks up or makes the sampler object on the next
// draw.
GpuResult GpuDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  if (sampler >= kMaxStages || type >= kSamplerStateCount) return kGpuInvalidCall;
  if (s_->ss[sampler][type] == value) return kGpuOk;
  s_->ss[sampler][type] = value;
  s_->samplerDirty |= 1u << sampler;
  return kGpuOk;
}

GpuResult GpuDevice::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const {
  if (sampler >= kMaxStages || type >= kSamplerStateCount || value == nullptr) return kGpuInvalidCall;
  *value = s_->ss[sampler][type];
  return kGpuOk;
}

// Copies the matrix and bumps the versions of everything derived from it. Texture transform types
// are accepted and ignored.
GpuResult GpuDevice::SetTransform(uint32_t type, const float matrix[16]) {
  State& s = *s_;
  float* target = type == kTsWorld ? s.world : type == kTsView ? s.view : type == kTsProjection ? s.projection : nullptr;
  if (target == nullptr) return kGpuOk;  // texture transforms are not emulated
  std::memcpy(target, matrix, 64);
  ++s.versions[kGroupTransform];
  // viewProj depends only on view and projection, so a world-only change keeps the cached product.
  if (type != kTsWorld) s.viewProjDirty = true;
  if (type == kTsView) ++s.versions[kGroupLights];  // lights are uploaded in view space
  // Fog parameters include a perspective flag read from the projection matrix, so the fog group
  // changes with it.
  if (type == kTsProjection) ++s.versions[kGroupFog];
  return kGpuOk;
}

GpuResult GpuDevice::GetTransform(uint32_t type, float matrix[16]) const {
  const State& s = *s_;
  const float* source = type == kTsWorld ? s.world : type == kTsView ? s.view : type == kTsProjection ? s.projection : kIdentity;
  std::memcpy(matrix, source, 64);
  return kGpuOk;
}

// The material is uploaded with the lights, so it shares their version.
GpuResult GpuDevice::SetMaterial(const GpuMaterial& material) {
  s_->material = material;
  ++s_->versions[kGroupLights];
  return kGpuOk;
}

// Stored as given. UploadUniforms moves the position and direction into view space at upload time.
GpuResult GpuDevice::SetLight(uint32_t index, const GpuLight& light) {
  if (index >= kFfMaxLights) return kGpuInvalidCall;
  s_->lights[index] = light;
  ++s_->versions[kGroupLights];
  return kGpuOk;
}

// Disabled lights are left out of the uploaded arrays, so enabling changes the uploaded light
// count.
GpuResult GpuDevice::LightEnable(uint32_t index, bool enable) {
  if (index >= kFfMaxLights) return kGpuInvalidCall;
  s_->lightEnabled[index] = enable;
  ++s_->versions[kGroupLights];
  return kGpuOk;
}

// Sets GL at once and bumps the screen group, since programs take viewport size and origin as
// uniforms.
GpuResult GpuDevice::SetViewport(const GpuViewport& viewport) {
  State& s = *s_;
  s.viewport = viewport;
  ++s.versions[kGroupScreen];
  // The viewport's x and y are passed unchanged as GL x and y.
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  glDepthRange(viewport.minZ, viewport.maxZ);
  return kGpuOk;
}

GpuResult GpuDevice::GetViewport(GpuViewport& viewport) const {
  viewport = s_->viewport;
  return kGpuOk;
}

// Stored and applied at once. GL uses it only while the scissor render state is on.
GpuResult GpuDevice::SetScissorRect(const GpuRect& rect) {
  s_->scissor = rect;
  ApplyViewportAndScissor();
  return kGpuOk;
}

// [SECTION] Draw preparation: targets, program, samplers, uniforms, vertex input

void GpuDevice::BindTargets() {
  // Cleared before binding, so any later operation that binds another framebuffer must set it
  // again.
  State& s = *s_;
  s.targetsDirty = false;
  glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  GLenum buffers[kMaxTargets];
  int count = 0;
  // Empty slots are detached and get GL_NONE in the draw buffer list, so later attachments keep
  // their index: a target in slot 2 writes colour output 2.
  for (int i = 0; i < kMaxTargets; ++i) {
    GpuSurface* t = s.targets[i];
    GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
    if (t == nullptr) {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
      buffers[i] = GL_NONE;
    } else if (t->texture_ != nullptr) {
      GpuTexture* tex = t->texture_;
      // A surface taken from a cube texture attaches its face image. Every other texture surface
      // attaches as 2D.
      GLenum target = tex->target_ == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + t->face_ : GL_TEXTURE_2D;
      glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, tex->name_, t->level_);
      buffers[i] = attachment;
      // count ends as the highest filled slot + 1. Targets in slots 0 and 2 give count 3 with
      // GL_NONE in between.
      count = i + 1;
    } else {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, t->renderbuffer_);
      buffers[i] = attachment;
      count = i + 1;
    }
  }
  // At least one entry is passed, so even with no targets the draw buffer list is never empty.
  glDrawBuffers(std::max(count, 1), buffers);
  GLuint depthName = s.depth != nullptr ? s.depth->renderbuffer_ : 0;
  bool stencil = s.depth != nullptr && s.depth->format_ == kFmtD24S8;
  // The combined attachment is cleared first because attaching plain depth does not detach the
  // stencil of a previous D24S8 surface.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                            GL_RENDERBUFFER, depthName);
}

// Builds the fixed-function program key from the vertex input, render states and active stages,
// then finds or generates the matching program and makes it current. A program that fails to
// compile is cached as 0 so it is not compiled again on every draw.
void GpuDevice::UpdateProgram() {
  State& s = *s_;
  s.keyDirty = false;
  FfProgramKey key;
  // Zeroing first makes states the loop never sets compare equal between keys, for example the
  // stages after the first disabled one.
  std::memset(&key, 0, sizeof(key));
  uint32_t fvf = s.fvf;
  // A declaration, when set, overrides fvf for the input flags.
  if (s.declaration != nullptr) {
    for (const GpuVertexElement& e : s.declaration->Elements()) {
      if (e.usage == kUsagePositionT) key.pretransformed = 1;
      if (e.usage == kUsageNormal) key.hasNormal = 1;
      if (e.usage == kUsageColor && e.usageIndex == 0) key.hasDiffuse = 1;
      if (e.usage == kUsageColor && e.usageIndex == 1) key.hasSpecular = 1;
      // The count is one past the highest texcoord index present, so texcoords 0 and 2 give 3.
      if (e.usage == kUsageTexCoord) key.texCoordCount = std::max<uint8_t>(key.texCoordCount, e.usageIndex + 1);
    }
  } else {
    // Only XYZRHW counts as pretransformed. XYZW positions are transformed like XYZ.
    key.pretransformed = (fvf & kFvfPositionMask) == kFvfXyzRhw;
    key.hasNormal = (fvf & kFvfNormal) != 0;
    key.hasDiffuse = (fvf & kFvfDiffuse) != 0;
    key.hasSpecular = (fvf & kFvfSpecular) != 0;
    key.texCoordCount = static_cast<uint8_t>((fvf & kFvfTexCountMask) >> kFvfTexCountShift);
  }
  const uint32_t* rs = s.rs;
  // Pretransformed vertices are never lit, whatever the lighting state holds.
  key.lighting = rs[kRsLighting] && !key.pretransformed;
  key.specularEnable = rs[kRsSpecularEnable] != 0;
  key.colorVertex = rs[kRsColorVertex] != 0;
  // Material sources enter the key only with lighting. Unlit draws leave them at 0 and clear
  // colorVertex, so they share one program whatever those states hold.
  if (key.lighting) {
    key.diffuseSource = static_cast<uint8_t>(rs[kRsDiffuseMaterialSource]);
    key.specularSource = static_cast<uint8_t>(rs[kRsSpecularMaterialSource]);
    key.ambientSource = static_cast<uint8_t>(rs[kRsAmbientMaterialSource]);
    key.emissiveSource = static_cast<uint8_t>(rs[kRsEmissiveMaterialSource]);
  } else {
    key.colorVertex = 0;
  }
  key.fogEnable = rs[kRsFogEnable] != 0;
  // The fog modes likewise enter the key only while fog is on.
  if (key.fogEnable) {
    key.fogTableMode = static_cast<uint8_t>(rs[kRsFogTableMode]);
    key.fogVertexMode = static_cast<uint8_t>(rs[kRsFogVertexMode]);
  }
  // With alpha testing off the function is recorded as 0, so changing it does not make a new
  // program.
  key.alphaFunc = rs[kRsAlphaTestEnable] ? static_cast<uint8_t>(rs[kRsAlphaFunc]) : 0;
  // Only the first kFfStages stages are looked at, even though eight stage states are kept.
  for (int i = 0; i < kFfStages; ++i) {
    const uint32_t* t = s.tss[i];
    FfStageKey& st = key.stages[i];
    st.colorOp = static_cast<uint8_t>(t[kTssColorOp]);
    if (st.colorOp == kTopDisable) break;  // later stages do not run
    st.colorArg0 = static_cast<uint8_t>(t[kTssColorArg0]);
    st.colorArg1 = static_cast<uint8_t>(t[kTssColorArg1]);
    st.colorArg2 = static_cast<uint8_t>(t[kTssColorArg2]);
    st.alphaOp = static_cast<uint8_t>(t[kTssAlphaOp]);
    st.alphaArg0 = static_cast<uint8_t>(t[kTssAlphaArg0]);
    st.alphaArg1 = static_cast<uint8_t>(t[kTssAlphaArg1]);
    st.alphaArg2 = static_cast<uint8_t>(t[kTssAlphaArg2]);
    // Only the low byte of the index state is kept.
    st.texCoordIndex = static_cast<uint8_t>(t[kTssTexCoordIndex] & 0xFF);
    GpuTexture* tex = s.textures[i];
    // The texture kind is 0 (none), 1 (2D), 2 (cube) or 3 (volume), so binding a different kind of
    // texture needs another program.
    st.textureKind = tex == nullptr ? 0
                     : tex->Kind() == GpuResourceKind::kCubeTexture ? 2
                     : tex->Kind() == GpuResourceKind::kVolumeTexture ? 3
                                                                       : 1;
  }
  // A hit reuses the program and its uniform locations. Every uniform group is then uploaded again
  // only if this program has not seen its current version.
  auto found = s.programs.find(key);
  if (found == s.programs.end()) {
    FfProgram p;
    std::string log;
    p.program = CompileProgram(GenerateFfVertexShader(key), GenerateFfFragmentShader(key), &log);
    // A failed program is still stored, with program 0. PrepareDraw then refuses draws under this
    // key.
    if (p.program == 0) std::fprintf(stderr, "fixed-function program failed: %s\n", log.c_str());
    // With no program every location is -1, so UploadUniforms would skip each upload.
    auto loc = [&](const char* name) { return p.program ? glGetUniformLocation(p.program, name) : -1; };
    p.uWorldViewProj = loc("uWorldViewProj"), p.uWorldView = loc("uWorldView"), p.uScreen = loc("uScreen");
    p.uPixelOffset = loc("uPixelOffset"), p.uFogParams = loc("uFogParams"), p.uFogColor = loc("uFogColor");
    p.uTFactor = loc("uTFactor"), p.uAlphaRef = loc("uAlphaRef"), p.uMatDiffuse = loc("uMatDiffuse");
    p.uMatAmbient = loc("uMatAmbient"), p.uMatSpecular = loc("uMatSpecular"), p.uMatEmissive = loc("uMatEmissive");
    p.uMatPower = loc("uMatPower"), p.uGlobalAmbient = loc("uGlobalAmbient"), p.uLightCount = loc("uLightCount");
    p.uLightPos = loc("uLightPos"), p.uLightDir = loc("uLightDir"), p.uLightDiffuse = loc("uLightDiffuse");
    p.uLightSpecular = loc("uLightSpecular"), p.uLightAmbient = loc("uLightAmbient"), p.uLightAtten = loc("uLightAtten");
    // Sampler uniform i is set to texture unit i once. SetTexture binds stage i to unit i, so the
    // mapping holds for the program's life.
    if (p.program != 0) {
      glUseProgram(p.program);
      for (int i = 0; i < kFfStages; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "uTexture%d", i);
        GLint l = glGetUniformLocation(p.program, name);
        if (l >= 0) glUniform1i(l, i);
      }
    }
    // The entry stores the locations found above, so they are looked up once per key.
    found = s.programs.emplace(key, p).first;
  }
  // glUseProgram is called only when the program actually changes between draws.
  if (s.program != &found->second) {
    s.program = &found->second;
    glUseProgram(s.program->program);
  }
}

// For each dirty stage, packs the sampler states and the texture's mip count into a key, finds or
// makes a GL sampler object for it, and binds it to the stage's unit.
void GpuDevice::BindSamplers() {
  State& s = *s_;
  for (int i = 0; i < kMaxStages; ++i) {
    // Clean stages keep whatever sampler is bound to them.
    if (!(s.samplerDirty & (1u << i))) continue;
    const uint32_t* sm = s.ss[i];
    GpuTexture* tex = s.textures[i];
    // A texture with one level, or no texture, ignores the mip filter, so its key and minification
    // filter never ask for mip levels it lacks.
    bool mipmapped = tex != nullptr && tex->levels_ > 1;
    // Bit layout: three bits per address mode at 0, 3 and 6, two bits each for mag, min and mip
    // filter at 9, 11 and 13, anisotropy capped at 16 from bit 15, and the full border colour in
    // the high 32 bits.
    uint64_t key = uint64_t(sm[kSampAddressU] & 7) | uint64_t(sm[kSampAddressV] & 7) << 3 |
                   uint64_t(sm[kSampAddressW] & 7) << 6 | uint64_t(sm[kSampMagFilter] & 3) << 9 |
                   uint64_t(sm[kSampMinFilter] & 3) << 11 | uint64_t(mipmapped ? sm[kSampMipFilter] & 3 : 0) << 13 |
                   uint64_t(std::min<uint32_t>(sm[kSampMaxAnisotropy], 16)) << 15 |
                   uint64_t(sm[kSampBorderColor]) << 32;
    auto found = s.samplers.find(key);
    if (found == s.samplers.end()) {
      GLuint sampler = 0;
      glGenSamplers(1, &sampler);
      auto wrap = [](uint32_t a) -> GLint {
        switch (a) {
          case kTaddMirror: return GL_MIRRORED_REPEAT;
          case kTaddClamp: return GL_CLAMP_TO_EDGE;
          case kTaddBorder: return GL_CLAMP_TO_BORDER;
          case kTaddMirrorOnce: return GL_MIRRORED_REPEAT;
          default: return GL_REPEAT;
        }
      };
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap(sm[kSampAddressU]));
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap(sm[kSampAddressV]));
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrap(sm[kSampAddressW]));
      bool magLinear = sm[kSampMagFilter] >= kFilterLinear;
      bool minLinear = sm[kSampMinFilter] >= kFilterLinear;
      // The mip filter only takes effect for mipmapped textures, the same choice the key makes.
      uint32_t mip = mipmapped ? sm[kSampMipFilter] : kFilterNone;
      // None gives plain filtering, point picks the nearest level, and anything else blends two
      // levels. Min linear with mip point gives GL_LINEAR_MIPMAP_NEAREST.
      GLint minFilter = mip == kFilterNone    ? (minLinear ? GL_LINEAR : GL_NEAREST)
                        : mip == kFilterPoint ? (minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                              : (minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
      glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
      glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
      float border[4];
      // The border colour is applied as RGBA floats and only matters with border addressing.
      ColorToFloats(sm[kSampBorderColor], border);
      glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
      found = s.samplers.emplace(key, sampler).first;
    }
    // Binds to the unit with the stage's number, overriding the texture's own parameters.
    glBindSampler(i, found->second);
  }
  // All stages are clean now, including those skipped above.
  s.samplerDirty = 0;
}

// Uploads each uniform group whose version changed since the current program last saw it. Groups
// are compared one by one, so switching between two cached programs sends only what each has
// missed.
void GpuDevice::UploadUniforms() {
  State& s = *s_;
  // Requires a current program that compiled. PrepareDraw returns before this call otherwise.
  FfProgram& p = *s.program;
  const uint32_t* v = s.versions;
  // The products are cached in State, so a second program that needs the same transform version
  // reuses them without multiplying again.
  if (p.seen[kGroupTransform] != v[kGroupTransform]) {
    // Objects change the world matrix for nearly every draw; the camera's
    // product is kept, so each draw costs one multiplication (two with
    // lighting or fog, which need the world-view matrix).
    if (s.wvpVersion != v[kGroupTransform]) {
      if (s.viewProjDirty) {
        Multiply(s.view, s.projection, s.viewProj);
        s.viewProjDirty = false;
      }
      Multiply(s.world, s.viewProj, s.worldViewProj);
      s.wvpVersion = v[kGroupTransform];
    }
    // Uploaded row-major as stored, with no transpose flag. The generated shaders are written to
    // match that layout.
    if (p.uWorldViewProj >= 0) glUniformMatrix4fv(p.uWorldViewProj, 1, GL_FALSE, s.worldViewProj);
    if (p.uWorldView >= 0) {
      // World-view is recomputed for every program that uses it, even when the transform version
      // is unchanged for the device.
      Multiply(s.world, s.view, s.worldView);
      glUniformMatrix4fv(p.uWorldView, 1, GL_FALSE, s.worldView);
    }
    p.seen[kGroupTransform] = v[kGroupTransform];
  }
  // The screen uniforms go to pretransformed programs. A viewport of 640×480 at (0, 0) gives
  // uScreen (0.003125, 0.0041667, 0, 0) and uPixelOffset (0.0015625, 0.0020833).
  if (p.seen[kGroupScreen] != v[kGroupScreen]) {
    // Width and height are taken as at least 1, so a zero-sized viewport does not divide by zero.
    float w = static_cast<float>(std::max(1u, s.viewport.width)), h = static_cast<float>(std::max(1u, s.viewport.height));
    if (p.uScreen >= 0) glUniform4f(p.uScreen, 2.0f / w, 2.0f / h, static_cast<float>(s.viewport.x), static_cast<float>(s.viewport.y));
    if (p.uPixelOffset >= 0) glUniform2f(p.uPixelOffset, 1.0f / w, 1.0f / h);
    p.seen[kGroupScreen] = v[kGroupScreen];
  }
  if (p.seen[kGroupTFactor] != v[kGroupTFactor]) {
    float c[4];
    ColorToFloats(s.rs[kRsTextureFactor], c);
    if (p.uTFactor >= 0) glUniform4fv(p.uTFactor, 1, c);
    p.seen[kGroupTFactor] = v[kGroupTFactor];
  }
  if (p.seen[kGroupFog] != v[kGroupFog]) {
    float c[4];
    ColorToFloats(s.rs[kRsFogColor], c);
    if (p.uFogColor >= 0) glUniform4fv(p.uFogColor, 1, c);
    // Depth for fog is the eye distance (w) under a perspective projection.
    float usesW = s.projection[11] != 0.0f ? 1.0f : 0.0f;
    // The fourth component carries the perspective flag computed just above.
    if (p.uFogParams >= 0)
      glUniform4f(p.uFogParams, AsFloat(s.rs[kRsFogStart]), AsFloat(s.rs[kRsFogEnd]), AsFloat(s.rs[kRsFogDensity]), usesW);
    p.seen[kGroupFog] = v[kGroupFog];
  }
  if (p.seen[kGroupAlphaRef] != v[kGroupAlphaRef]) {
    // Only the low byte is used, as a value in 0..255. A reference of 0x180 gives 128.
    if (p.uAlphaRef >= 0) glUniform1f(p.uAlphaRef, static_cast<float>(s.rs[kRsAlphaRef] & 0xFF));
    p.seen[kGroupAlphaRef] = v[kGroupAlphaRef];
  }
  // Programs without lighting lack uLightCount, so the group stays unseen for them at no cost. The
  // material and light locations are assumed present whenever uLightCount is.
  if (p.seen[kGroupLights] != v[kGroupLights] && p.uLightCount >= 0) {
    const GpuMaterial& m = s.material;
    glUniform4fv(p.uMatDiffuse, 1, &m.diffuse.r);
    glUniform4fv(p.uMatAmbient, 1, &m.ambient.r);
    glUniform4fv(p.uMatSpecular, 1, &m.specular.r);
    glUniform4fv(p.uMatEmissive, 1, &m.emissive.r);
    glUniform1f(p.uMatPower, m.power);
    float ambient[4];
    ColorToFloats(s.rs[kRsAmbient], ambient);
    glUniform4fv(p.uGlobalAmbient, 1, ambient);
    float pos[kFfMaxLights][4], dir[kFfMaxLights][4], dif[kFfMaxLights][4], spe[kFfMaxLights][4],
        amb[kFfMaxLights][4], att[kFfMaxLights][4];
    int n = 0;
    const float* vw = s.view;
    // Disabled lights are skipped, so the arrays are packed: light slots 0 and 3 enabled give n =
    // 2.
    for (int i = 0; i < kFfMaxLights; ++i) {
      if (!s.lightEnabled[i]) continue;
      const GpuLight& l = s.lights[i];
      const float px = l.position.x, py = l.position.y, pz = l.position.z;
      // The position is taken into view space as a row vector with the translation in elements 12
      // to 14. The identity view leaves it unchanged.
      pos[n][0] = px * vw[0] + py * vw[4] + pz * vw[8] + vw[12];
      pos[n][1] = px * vw[1] + py * vw[5] + pz * vw[9] + vw[13];
      pos[n][2] = px * vw[2] + py * vw[6] + pz * vw[10] + vw[14];
      // The w component carries the light type for the shader to branch on.
      pos[n][3] = static_cast<float>(l.type);
      // A direction of (0, 0, 1) through the identity view becomes (0, 0, -1).
      float dx = -l.direction.x, dy = -l.direction.y, dz = -l.direction.z;  // towards the light
      float tx = dx * vw[0] + dy * vw[4] + dz * vw[8], ty = dx * vw[1] + dy * vw[5] + dz * vw[9],
            tz = dx * vw[2] + dy * vw[6] + dz * vw[10];
      // Normalized after the view transform, since view scaling would change the length. A zero
      // direction is left at zero.
      float len = std::sqrt(tx * tx + ty * ty + tz * tz);
      if (len > 0) tx /= len, ty /= len, tz /= len;
      dir[n][0] = tx, dir[n][1] = ty, dir[n][2] = tz, dir[n][3] = 0;
      std::memcpy(dif[n], &l.diffuse.r, 16);
      std::memcpy(spe[n], &l.specular.r, 16);
      std::memcpy(amb[n], &l.ambient.r, 16);
      // Range rides in the fourth attenuation slot.
      att[n][0] = l.attenuation0, att[n][1] = l.attenuation1, att[n][2] = l.attenuation2, att[n][3] = l.range;
      // Directional lights get attenuation 1, 0, 0 whatever was set, so their intensity never
      // falls off.
      if (l.type == kLightDirectional) att[n][0] = 1, att[n][1] = att[n][2] = 0;
      ++n;
    }
    // The count goes up even when it is 0, which turns off every light in the shader.
    glUniform1i(p.uLightCount, n);
    if (n > 0) {
      glUniform4fv(p.uLightPos, n, pos[0]);
      glUniform4fv(p.uLightDir, n, dir[0]);
      glUniform4fv(p.uLightDiffuse, n, dif[0]);
      glUniform4fv(p.uLightSpecular, n, spe[0]);
      glUniform4fv(p.uLightAmbient, n, amb[0]);
      glUniform4fv(p.uLightAtten, n, att[0]);
    }
    p.seen[kGroupLights] = v[kGroupLights];
  }
}

// Points each layout attribute at its buffer and offset and enables exactly those arrays.
// userVertices selects the user-memory buffer, which takes only stream 0 at offset 0, and the
// stream buffers are used otherwise.
void GpuDevice::SetupVertexInput(const uint8_t* userVertices, uint32_t userStride) {
  State& s = *s_;
  AttribLayout layout[kAttributeCount];
  int n = 0;
  uint32_t fvfStride = 0;
  // The stride from FvfLayout is not used here: streams and user draws carry their own stride.
  if (s.declaration != nullptr) n = DeclLayout(*s.declaration, layout);
  else n = FvfLayout(s.fvf, layout, fvfStride);
  uint32_t wanted = 0;
  for (int i = 0; i < n; ++i) {
    const AttribLayout& a = layout[i];
    GLuint buffer;
    uint32_t stride;
    uintptr_t base;
    // userVertices only chooses the path. The data was already copied into upVertexBuffer by the
    // caller, so attribute offsets are relative to 0.
    if (userVertices != nullptr) {
      buffer = s.upVertexBuffer, stride = userStride, base = 0;
      // User-memory draws have a single stream, so attributes declared on other streams are
      // dropped and read as defaults.
      if (a.stream != 0) continue;
    } else {
      // A declared stream of kMaxStreams or more is read from stream 0.
      const Stream& st = s.streams[a.stream < kMaxStreams ? a.stream : 0];
      // Attributes on an empty stream are left disabled and read the default value set below.
      if (st.buffer == nullptr) continue;
      buffer = st.buffer->name_, stride = st.stride, base = st.offset;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Only unnormalized byte blend indices take the integer path. Every other attribute, including
    // blend indices given as floats, goes to the shader as float.
    if (a.type == GL_FLOAT || a.normalized || a.type == GL_HALF_FLOAT || a.location != kAttrBlendIndices)
      glVertexAttribPointer(a.location, a.components, a.type, a.normalized, stride,
                            reinterpret_cast<const void*>(base + a.offset));
    else
      glVertexAttribIPointer(a.location, a.components, a.type, stride, reinterpret_cast<const void*>(base + a.offset));
    wanted |= 1u << a.location;
  }
  // The XOR keeps only the arrays whose enabled state differs from the last call, so an unchanged
  // layout costs no enable calls.
  uint32_t changed = wanted ^ s.enabledAttribs;
  for (uint32_t i = 0; i < kAttributeCount; ++i) {
    if (!(changed & (1u << i))) continue;
    if (wanted & (1u << i)) {
      glEnableVertexAttribArray(i);
    } else {
      glDisableVertexAttribArray(i);
      // Missing inputs read as the fixed pipeline's defaults.
      if (i == kAttrColor0) glVertexAttrib4f(i, 1, 1, 1, 1);
      else if (i == kAttrColor1) glVertexAttrib4f(i, 0, 0, 0, 0);
      else glVertexAttrib4f(i, 0, 0, 0, 1);
    }
  }
  // The enabled mask now matches GL for the next call's comparison.
  s.enabledAttribs = wanted;
  s.inputDirty = userVertices != nullptr;  // user data is replaced by the next draw
}

// Brings GL up to date for a draw: targets first, then program, samplers and uniforms. It returns
// false only when the fixed-function program for the current key failed to build. Vertex input is
// left to the draw calls.
bool GpuDevice::PrepareDraw() {
  State& s = *s_;
  // Targets come first because clears and blits elsewhere may have bound other framebuffers.
  if (s.targetsDirty) BindTargets();
  if (s.customProgram != 0) {
    // The caller's program takes its values from the caller; only the
    // stage samplers are the device's.
    if (s.samplerDirty) BindSamplers();
    return true;
  }
  // Rebuilding the key also rebinds the program, which a caller's program may have replaced.
  if (s.keyDirty) UpdateProgram();
  // program can also be null right after SetProgram(0) if UpdateProgram did not run. Both cases
  // refuse the draw.
  if (s.program == nullptr || s.program->program == 0) return false;
  if (s.samplerDirty) BindSamplers();
  // Runs on every draw, but each group is compared against the program's seen versions and only
  // changed groups are uploaded.
  UploadUniforms();
  return true;
}

// [SECTION] Programs of the caller

GpuResult GpuDevice::CreateProgram(const char* vertexText, const char* fragmentText, uint32_t* out,
                                   std::string* log) {
  // out is cleared once the arguments are checked, so a failed compile leaves 0 there.
  if (vertexText == nullptr || fragmentText == nullptr || out == nullptr) return kGpuInvalidCall;
  *out = 0;
  // The caller's main runs under another name; the real main then turns its
  // clip position as the generated programs do (images are kept upside down
  // in GL terms, and depth runs 0..w).
  std::string vertex = vertexText;
  // The #version line must stay first, so the rename define goes after it. Only text that begins
  // with #version counts.
  size_t lineEnd = vertex.compare(0, 8, "#version") == 0 ? vertex.find('\n') : std::string::npos;
  size_t insertAt = lineEnd == std::string::npos ? 0 : lineEnd + 1;
  // A lone #version line with no newline gets one appended, and the define then goes at the end of
  // the text.
  if (insertAt == 0 && vertex.compare(0, 8, "#version") == 0) {
    vertex += '\n';
    insertAt = vertex.size();
  }
  // Renames the caller's main, so the wrapper appended below can call it and then adjust
  // gl_Position.
  vertex.insert(insertAt, "#define main KetraEffectMain\n");
  // The wrapper flips y and remaps depth: z' = 2z - w, so z = 0 becomes -w and z = w stays w.
  vertex += "\n#undef main\n"
            "void main() {\n"
            "  KetraEffectMain();\n"
            "  gl_Position.y = -gl_Position.y;\n"
            "  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
            "}\n";
  // The fragment text is compiled unchanged. Errors from both stages go to log.
  GLuint program = CompileProgram(vertex, fragmentText, log);
  if (program == 0) return kGpuFail;
  // Recorded so SetProgram can check the number and the destructor can delete it.
  s_->customPrograms.push_back(program);
  *out = program;
  return kGpuOk;
}

// Ignores numbers that CreateProgram did not return. A current program is unbound first, so the
// device does not keep a deleted number as current.
void GpuDevice::DeleteProgram(uint32_t program) {
  State& s = *s_;
  auto found = std::find(s.customPrograms.begin(), s.customPrograms.end(), program);
  if (found == s.customPrograms.end()) return;
  if (s.customProgram == program) SetProgram(0);
  glDeleteProgram(program);
  s.customPrograms.erase(found);
}

// Makes a caller's program current (or 0 for fixed-function). Numbers not made by CreateProgram
// are refused. Setting the same program again does nothing.
GpuResult GpuDevice::SetProgram(uint32_t program) {
  State& s = *s_;
  if (program != 0 && std::find(s.customPrograms.begin(), s.customPrograms.end(), program) == s.customPrograms.end())
    return kGpuInvalidCall;
  if (s.customProgram == program) return kGpuOk;
  s.customProgram = program;
  // glUseProgram is called now, so the SetUniform calls that follow write into this program.
  if (program != 0) {
    glUseProgram(program);
  } else {
    // The next draw binds the fixed-function program again.
    s.program = nullptr;
    s.keyDirty = true;
  }
  return kGpuOk;
}

uint32_t GpuDevice::CurrentProgram() const { return s_->customProgram; }

// Queries GL for any nonzero program number, not just the caller's. An unknown name gives -1.
int32_t GpuDevice::UniformLocation(uint32_t program, const char* name) const {
  if (program == 0 || name == nullptr) return -1;
  return glGetUniformLocation(program, name);
}

// Sends 1 to 4 floats per element, count elements, to the current caller's program. glUniform
// writes to the current program, so calls without one are refused.
GpuResult GpuDevice::SetUniformFloats(int32_t location, uint32_t components, uint32_t count, const float* values) {
  if (s_->customProgram == 0 || components < 1 || components > 4 || values == nullptr) return kGpuInvalidCall;
  // Location -1 (a name the program lacks) or a count of 0 succeeds with no upload, as glUniform
  // does for -1.
  if (location < 0 || count == 0) return kGpuOk;
  GLsizei n = static_cast<GLsizei>(count);
  switch (components) {
    case 1: glUniform1fv(location, n, values); break;
    case 2: glUniform2fv(location, n, values); break;
    case 3: glUniform3fv(location, n, values); break;
    default: glUniform4fv(location, n, values); break;
  }
  return kGpuOk;
}

// count 4×4 matrices, taken as stored with no transpose.
GpuResult GpuDevice::SetUniformMatrices(int32_t location, uint32_t count, const float* values) {
  if (s_->customProgram == 0 || values == nullptr) return kGpuInvalidCall;
  if (location >= 0 && count > 0) glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, values);
  return kGpuOk;
}

// Uploaded as plain ints, count elements, in the current caller's program.
GpuResult GpuDevice::SetUniformInts(int32_t location, uint32_t count, const int32_t* values) {
  if (s_->customProgram == 0 || values == nullptr) return kGpuInvalidCall;
  if (location >= 0 && count > 0) glUniform1iv(location, static_cast<GLsizei>(count), values);
  return kGpuOk;
}

// Points a sampler uniform at a stage's texture unit. The stage must be below kMaxStages, since
// only those units get textures and samplers.
GpuResult GpuDevice::SetSamplerStage(int32_t location, uint32_t stage) {
  if (s_->customProgram == 0 || stage >= kMaxStages) return kGpuInvalidCall;
  if (location >= 0) glUniform1i(location, static_cast<GLint>(stage));
  return kGpuOk;
}

// [SECTION] Drawing and clearing

GpuResult GpuDevice::Clear(uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color, float z,
                           uint32_t stencil) {
  // Clears the selected buffers of the current targets inside the viewport (narrowed by the
  // scissor when on), for each given rectangle or for the whole area. It goes through the scissor
  // test and restores all fixed state afterwards.
  State& s = *s_;
  // The clear must reach the device's framebuffer, which another framebuffer may have replaced.
  if (s.targetsDirty) BindTargets();
  float c[4];
  ColorToFloats(color, c);
  glClearColor(c[0], c[1], c[2], c[3]);
  glClearDepth(z);
  glClearStencil(static_cast<GLint>(stencil));
  // All write masks are opened so the caller's masks do not limit the clear. ApplyFixedGlState
  // puts them back at the end.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFF);
  // Flags outside the three clear bits are ignored, and a mask of 0 makes each glClear do nothing.
  GLbitfield mask = (flags & kClearTarget ? GL_COLOR_BUFFER_BIT : 0) | (flags & kClearZBuffer ? GL_DEPTH_BUFFER_BIT : 0) |
                    (flags & kClearStencil ? GL_STENCIL_BUFFER_BIT : 0);
  // A clear covers the viewport (and the scissor rectangle while scissoring).
  GpuRect area{static_cast<int32_t>(s.viewport.x), static_cast<int32_t>(s.viewport.y),
               static_cast<int32_t>(s.viewport.x + s.viewport.width), static_cast<int32_t>(s.viewport.y + s.viewport.height)};
  if (s.rs[kRsScissorTestEnable]) {
    area.left = std::max(area.left, s.scissor.left), area.top = std::max(area.top, s.scissor.top);
    area.right = std::min(area.right, s.scissor.right), area.bottom = std::min(area.bottom, s.scissor.bottom);
  }
  // Scissoring is forced on to limit each glClear to its rectangle, whatever the render state
  // holds.
  glEnable(GL_SCISSOR_TEST);
  // A viewport (0, 0, 640, 480), scissor on at (100, 100)-(300, 200) and a rectangle (0, 0)-(200,
  // 400) clear (100, 100)-(200, 200).
  auto clearRect = [&](const GpuRect& r) {
    int l = std::max(r.left, area.left), t = std::max(r.top, area.top);
    int rr = std::min(r.right, area.right), b = std::min(r.bottom, area.bottom);
    // Rectangles that miss the area or are empty clear nothing.
    if (rr <= l || b <= t) return;
    glScissor(l, t, rr - l, b - t);
    glClear(mask);
  };
  // A count of 0 or no rectangles clears the whole area.
  if (count == 0 || rects == nullptr) clearRect(area);
  else for (uint32_t i = 0; i < count; ++i) clearRect(rects[i]);
  // Restores the scissor state and the colour, depth and stencil masks the clear overrode.
  ApplyFixedGlState();
  return kGpuOk;
}

// Scenes need no GL work, so both calls only succeed.
GpuResult GpuDevice::BeginScene() { return kGpuOk; }
GpuResult GpuDevice::EndScene() { return kGpuOk; }

// Selecting an FVF also drops any declaration. Both the layout and the program key depend on the
// input, so both are marked dirty.
GpuResult GpuDevice::SetFVF(uint32_t fvf) {
  State& s = *s_;
  // Returns early only when this FVF is already the active input. A declaration still set means
  // the FVF must take over.
  if (s.fvf == fvf && s.declaration == nullptr) return kGpuOk;
  s.fvf = fvf;
  s.declaration = nullptr;
  s.inputDirty = s.keyDirty = true;
  return kGpuOk;
}

// A non-null declaration clears fvf. Passing null afterwards leaves fvf at 0 until SetFVF.
GpuResult GpuDevice::SetVertexDeclaration(const GpuVertexDeclaration* declaration) {
  State& s = *s_;
  if (s.declaration == declaration) return kGpuOk;
  s.declaration = declaration;
  if (declaration != nullptr) s.fvf = 0;
  s.inputDirty = s.keyDirty = true;
  return kGpuOk;
}

// Binds a vertex buffer to a stream with the device holding a reference. Same buffer, offset and
// stride return at once.
GpuResult GpuDevice::SetStreamSource(uint32_t stream, GpuVertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  State& s = *s_;
  if (stream >= kMaxStreams) return kGpuInvalidCall;
  Stream& st = s.streams[stream];
  // Comparing all three lets a new offset or stride on the same buffer mark the input dirty.
  if (st.buffer == buffer && st.offset == offset && st.stride == stride) return kGpuOk;
  // The new buffer gets its reference before the old one loses its own, so rebinding the same
  // buffer with another offset never drops its count to 0 in between.
  if (buffer != nullptr) buffer->AddRef();
  if (st.buffer != nullptr) st.buffer->Release();
  st = {buffer, offset, stride};
  s.inputDirty = true;
  return kGpuOk;
}

// Binds the element buffer into the VAO at once, so indexed draws find it without another bind.
GpuResult GpuDevice::SetIndices(GpuIndexBuffer* buffer) {
  State& s = *s_;
  if (s.indices == buffer) return kGpuOk;
  if (buffer != nullptr) buffer->AddRef();
  if (s.indices != nullptr) s.indices->Release();
  s.indices = buffer;
  // Other code that binds GL_ELEMENT_ARRAY_BUFFER must restore this binding, which the index
  // buffer code does.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer != nullptr ? buffer->name_ : 0);
  return kGpuOk;
}

// Draws from the bound streams with no indices. startVertex is the first vertex drawn.
GpuResult GpuDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
  uint32_t vertices = 0;
  // 0 vertices (an unknown type, or a count of 0 for lists and points) is an invalid call before
  // any GL work.
  GLenum mode = PrimitiveMode(type, primitiveCount, vertices);
  if (vertices == 0) return kGpuInvalidCall;
  if (!PrepareDraw()) return kGpuFail;
  // Attribute setup runs after PrepareDraw and only when the input changed since the last buffer
  // draw.
  if (s_->inputDirty) SetupVertexInput(nullptr, 0);
  glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
  return kGpuOk;
}

// Indexed draw from the bound index buffer. baseVertex is added to each index, and minIndex and
// vertexCount only bound the range hint.
GpuResult GpuDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                          uint32_t startIndex, uint32_t primitiveCount) {
  State& s = *s_;
  uint32_t indices = 0;
  GLenum mode = PrimitiveMode(type, primitiveCount, indices);
  if (indices == 0 || s.indices == nullptr) return kGpuInvalidCall;
  if (!PrepareDraw()) return kGpuFail;
  if (s.inputDirty) SetupVertexInput(nullptr, 0);
  // Index buffers hold only 16- or 32-bit indices, as CreateIndexBuffer checks.
  bool wide = s.indices->format_ == kFmtIndex32;
  // Offset in bytes into the bound element buffer. startIndex 30 with 16-bit indices starts at
  // byte 60.
  uintptr_t offset = static_cast<uintptr_t>(startIndex) * (wide ? 4 : 2);
  // The range end is minIndex + vertexCount - 1. A vertexCount of 0 is treated as 1, so the end
  // never comes before the start.
  glDrawRangeElementsBaseVertex(mode, minIndex, minIndex + std::max(vertexCount, 1u) - 1, static_cast<GLsizei>(indices),
                                wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset), baseVertex);
  return kGpuOk;
}

// Draws vertices from caller memory. They are copied into the user vertex buffer, which is used as
// stream 0, and stream 0 is left unbound afterwards.
GpuResult GpuDevice::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
  State& s = *s_;
  uint32_t count = 0;
  GLenum mode = PrimitiveMode(type, primitiveCount, count);
  if (count == 0 || vertices == nullptr) return kGpuInvalidCall;
  if (!PrepareDraw()) return kGpuFail;
  // Must be bound before the copy, since glBufferData writes to whatever is bound to
  // GL_ARRAY_BUFFER.
  glBindBuffer(GL_ARRAY_BUFFER, s.upVertexBuffer);
  // Copies count × stride bytes. 12 vertices of 24 bytes are 288 bytes, respecified in full on
  // each call.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * stride, vertices, GL_STREAM_DRAW);
  SetupVertexInput(static_cast<const uint8_t*>(vertices), stride);
  glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  // Unbinding stream 0 drops any reference it held. The following buffer draw needs a new
  // SetStreamSource.
  SetStreamSource(0, nullptr, 0, 0);  // as after any user-memory draw
  return kGpuOk;
}

// The same as DrawPrimitiveUP with indices from caller memory. Afterwards stream 0 and the index
// buffer are both unbound.
GpuResult GpuDevice::DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t vertexCount,
                                            uint32_t primitiveCount, const void* indexData, uint32_t indexFormat,
                                            const void* vertices, uint32_t stride) {
  State& s = *s_;
  uint32_t count = 0;
  GLenum mode = PrimitiveMode(type, primitiveCount, count);
  if (count == 0 || vertices == nullptr || indexData == nullptr) return kGpuInvalidCall;
  if (!PrepareDraw()) return kGpuFail;
  glBindBuffer(GL_ARRAY_BUFFER, s.upVertexBuffer);
  // Copies vertices 0 to minIndex + vertexCount - 1, enough for any index in the stated range.
  // Indices outside it read past the copied data.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(minIndex + vertexCount) * stride, vertices, GL_STREAM_DRAW);
  SetupVertexInput(static_cast<const uint8_t*>(vertices), stride);
  bool wide = indexFormat == kFmtIndex32;
  // Binding the user index buffer replaces the VAO's element binding, which is restored right
  // after the draw.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.upIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * (wide ? 4 : 2), indexData, GL_STREAM_DRAW);
  glDrawElements(mode, static_cast<GLsizei>(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
  // Restores the device's element binding before SetIndices, so SetIndices(nullptr) sees the
  // binding it expects.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices != nullptr ? s.indices->name_ : 0);
  SetStreamSource(0, nullptr, 0, 0);
  // Releases the device's reference, so the index buffer must be set again for the next indexed
  // draw.
  SetIndices(nullptr);
  return kGpuOk;
}

// [SECTION] Resources

GpuResult GpuDevice::CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, GpuVertexBuffer** out) {
  // A size of 0 is refused before anything is allocated.
  if (out == nullptr || size == 0) return kGpuInvalidCall;
  // The buffer starts with one reference owned by the caller, which it drops with Release.
  auto* b = new GpuVertexBuffer(this);
  b->size_ = size, b->usage_ = usage, b->fvf_ = fvf;
  glGenBuffers(1, &b->name_);
  glBindBuffer(GL_ARRAY_BUFFER, b->name_);
  // Storage is allocated uninitialized. Contents arrive through Lock and Unlock.
  glBufferData(GL_ARRAY_BUFFER, size, nullptr, usage & kUsageDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  // The new buffer was bound to GL_ARRAY_BUFFER, so the next draw sets its attributes up again.
  s_->inputDirty = true;
  *out = b;
  return kGpuOk;
}

// Runs from Release once the last reference goes, with the device's context expected to be
// current.
GpuVertexBuffer::~GpuVertexBuffer() { glDeleteBuffers(1, &name_); }

// Returns a pointer into a CPU copy of the whole buffer. Nothing reaches GL until Unlock. A second
// lock before Unlock is refused.
GpuResult GpuVertexBuffer::Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) {
  if (out == nullptr || locked_ || offset > size_) return kGpuInvalidCall;
  // A size of 0, or one reaching past the end, locks from offset to the end. Size 100 with offset
  // 60 and size 0 locks 40 bytes.
  if (size == 0 || offset + size > size_) size = size_ - offset;
  // The copy is made on the first lock and kept, so bytes outside later locked ranges still hold
  // earlier writes.
  if (shadow_.empty()) shadow_.resize(size_);
  lockOffset_ = offset, lockSize_ = size, locked_ = true;
  // Discard is ignored for read-only locks.
  discard_ = (flags & kLockDiscard) != 0 && !(flags & kLockReadOnly);
  *out = shadow_.data() + offset;
  return kGpuOk;
}

// Uploads the locked range, or the whole copy for a discard lock, to the GL buffer.
GpuResult GpuVertexBuffer::Unlock() {
  if (!locked_) return kGpuInvalidCall;
  locked_ = false;
  glBindBuffer(GL_ARRAY_BUFFER, name_);
  if (discard_)  // a fresh store: the GL need not wait for draws still reading the old one
    glBufferData(GL_ARRAY_BUFFER, size_, shadow_.data(), usage_ & kUsageDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  else
    glBufferSubData(GL_ARRAY_BUFFER, lockOffset_, lockSize_, shadow_.data() + lockOffset_);
  // Marks vertex input dirty so attribute setup runs again on the next buffer draw.
  device_->s_->inputDirty = true;
  return kGpuOk;
}

// Only 16- and 32-bit index formats are accepted.
GpuResult GpuDevice::CreateIndexBuffer(uint32_t size, uint32_t usage, uint32_t format, GpuIndexBuffer** out) {
  if (out == nullptr || size == 0 || (format != kFmtIndex16 && format != kFmtIndex32)) return kGpuInvalidCall;
  auto* b = new GpuIndexBuffer(this);
  b->size_ = size, b->usage_ = usage, b->format_ = format;
  glGenBuffers(1, &b->name_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->name_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, size, nullptr, usage & kUsageDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  // Creating the buffer bound it as the element buffer in the VAO, so the device's index buffer is
  // bound again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_->indices != nullptr ? s_->indices->name_ : 0);
  *out = b;
  return kGpuOk;
}

GpuIndexBuffer::~GpuIndexBuffer() { glDeleteBuffers(1, &name_); }

// Works like the vertex buffer lock: a CPU copy of the whole buffer, the range clipped to the end,
// and one lock at a time.
GpuResult GpuIndexBuffer::Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) {
  if (out == nullptr || locked_ || offset > size_) return kGpuInvalidCall;
  if (size == 0 || offset + size > size_) size = size_ - offset;
  if (shadow_.empty()) shadow_.resize(size_);
  lockOffset_ = offset, lockSize_ = size, locked_ = true;
  // Unlike the vertex buffer, a read-only lock with the discard flag still discards.
  discard_ = (flags & kLockDiscard) != 0;
  *out = shadow_.data() + offset;
  return kGpuOk;
}

// Uploads the locked range, or the whole copy for a discard lock, then puts the device's element
// binding back.
GpuResult GpuIndexBuffer::Unlock() {
  if (!locked_) return kGpuInvalidCall;
  locked_ = false;
  // The element binding belongs to the vertex array; put the device's back.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name_);
  if (discard_)
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, size_, shadow_.data(), usage_ & kUsageDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  else
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, lockOffset_, lockSize_, shadow_.data() + lockOffset_);
  // Reads the current binding from the device, so unlocking a buffer that is not bound leaves the
  // bound one in place.
  GpuIndexBuffer* bound = device_->s_->indices;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bound != nullptr ? bound->name_ : 0);
  return kGpuOk;
}

namespace {

// Counts mip levels down to 1×1×1, halving each side and stopping at 1. 256×64 gives 9 levels and
// 1×1 gives 1.
uint32_t FullChain(uint32_t w, uint32_t h, uint32_t d) {
  uint32_t levels = 1;
  while (w > 1 || h > 1 || d > 1) w = std::max(1u, w / 2), h = std::max(1u, h / 2), d = std::max(1u, d / 2), ++levels;
  return levels;
}

}  // namespace

// Holds the texture and renderbuffer setup shared by the create functions below.
struct GpuGlAccess {
  // Creates the GL texture and sets its level limit and swizzle. Levels must already be set on t.
  static void MakeTexture(GpuTexture* t, GLenum target, const GlFormat& f) {
    glGenTextures(1, &t->name_);
    // The scratch unit keeps stage units untouched while the texture is created.
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(target, t->name_);
    // Only the levels the texture has, so that it is complete for any filter.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->levels_ - 1));
    // Applies the per-format swizzle from LookupFormat, for example alpha-only textures reading
    // (0, 0, 0, a).
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
  }
  // Gives the surface a renderbuffer. More than one sample makes it multisampled, and 0 or 1
  // sample makes it single-sampled. Unknown and compressed formats are refused before any GL
  // object is made.
  static GpuResult MakeRenderbuffer(uint32_t width, uint32_t height, uint32_t format, uint32_t samples,
                                    GpuSurface* surface) {
    GlFormat f;
    if (!LookupFormat(format, f) || f.bytes == 0) return kGpuInvalidCall;
    glGenRenderbuffers(1, &surface->renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer_);
    if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, f.internal, width, height);
    else glRenderbufferStorage(GL_RENDERBUFFER, f.internal, width, height);
    return kGpuOk;
  }
};

// Makes a 2D texture with all its levels allocated, contents undefined. levels 0 asks for the full
// chain, and larger counts are cut to it. Depth formats are refused.
GpuResult GpuDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                   GpuTexture** out) {
  GlFormat f;
  if (out == nullptr || width == 0 || height == 0 || !LookupFormat(format, f) || IsDepthFormat(format)) return kGpuInvalidCall;
  auto* t = new GpuTexture(this, GpuResourceKind::kTexture);
  t->width_ = width, t->height_ = height, t->format_ = format, t->usage_ = usage, t->target_ = GL_TEXTURE_2D;
  // 512×512 with 0 levels gives 10, and asking for 20 also gives 10.
  t->levels_ = levels == 0 ? FullChain(width, height, 1) : std::min(levels, FullChain(width, height, 1));
  GpuGlAccess::MakeTexture(t, GL_TEXTURE_2D, f);
  // Each level halves the size, never below 1. Level 3 of 100×40 is 12×5.
  for (uint32_t l = 0; l < t->levels_; ++l) {
    uint32_t w = std::max(1u, width >> l), h = std::max(1u, height >> l);
    // Compressed levels are allocated through glCompressedTexImage2D with a size in bytes from the
    // block layout.
    if (f.bytes == 0)
      glCompressedTexImage2D(GL_TEXTURE_2D, l, f.internal, w, h, 0, GpuFormatImageSize(format, w, h), nullptr);
    else
      glTexImage2D(GL_TEXTURE_2D, l, f.internal, w, h, 0, f.format, f.type, nullptr);
  }
  *out = t;
  return kGpuOk;
}

// Like CreateTexture, for six square faces, each with the same level chain.
GpuResult GpuDevice::CreateCubeTexture(uint32_t size, uint32_t levels, uint32_t usage, uint32_t format, GpuTexture** out) {
  GlFormat f;
  if (out == nullptr || size == 0 || !LookupFormat(format, f) || IsDepthFormat(format)) return kGpuInvalidCall;
  auto* t = new GpuTexture(this, GpuResourceKind::kCubeTexture);
  t->width_ = t->height_ = size, t->format_ = format, t->usage_ = usage, t->target_ = GL_TEXTURE_CUBE_MAP;
  t->levels_ = levels == 0 ? FullChain(size, size, 1) : std::min(levels, FullChain(size, size, 1));
  GpuGlAccess::MakeTexture(t, GL_TEXTURE_CUBE_MAP, f);
  // Face order follows GL's consecutive cube face targets starting at +X.
  for (uint32_t face = 0; face < 6; ++face)
    for (uint32_t l = 0; l < t->levels_; ++l) {
      uint32_t w = std::max(1u, size >> l);
      if (f.bytes == 0)
        glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, l, f.internal, w, w, 0, GpuFormatImageSize(format, w, w), nullptr);
      else
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, l, f.internal, w, w, 0, f.format, f.type, nullptr);
    }
  *out = t;
  return kGpuOk;
}

// Like CreateTexture for 3D textures. Block-compressed formats are refused as well, since the
// upload path has no compressed 3D branch.
GpuResult GpuDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                         uint32_t format, GpuTexture** out) {
  GlFormat f;
  if (out == nullptr || width == 0 || height == 0 || depth == 0 || !LookupFormat(format, f) || f.bytes == 0 ||
      IsDepthFormat(format))
    return kGpuInvalidCall;
  auto* t = new GpuTexture(this, GpuResourceKind::kVolumeTexture);
  t->width_ = width, t->height_ = height, t->depth_ = depth, t->format_ = format, t->usage_ = usage;
  t->target_ = GL_TEXTURE_3D;
  t->levels_ = levels == 0 ? FullChain(width, height, depth) : std::min(levels, FullChain(width, height, depth));
  GpuGlAccess::MakeTexture(t, GL_TEXTURE_3D, f);
  // Each level halves width, height and depth separately, none below 1.
  for (uint32_t l = 0; l < t->levels_; ++l)
    glTexImage3D(GL_TEXTURE_3D, l, f.internal, std::max(1u, width >> l), std::max(1u, height >> l),
                 std::max(1u, depth >> l), 0, f.format, f.type, nullptr);
  *out = t;
  return kGpuOk;
}

// Runs from Release once the last reference goes, including those held by surfaces from
// GetSurfaceLevel.
GpuTexture::~GpuTexture() { glDeleteTextures(1, &name_); }

// Returns the CPU copy for one level and face, allocated on first use. Slots are made for six
// faces even for 2D textures so that one index formula works for all.
GpuTexture::LockState& GpuTexture::Shadow(uint32_t level, uint32_t face) {
  if (shadows_.empty()) shadows_.resize(static_cast<size_t>(levels_) * 6);
  // Slot = face × levels + level. With 3 levels, face 2 level 1 is slot 7.
  LockState& state = shadows_[face * levels_ + level];
  if (state.bytes.empty()) {
    uint32_t w = std::max(1u, width_ >> level), h = std::max(1u, height_ >> level), d = std::max(1u, depth_ >> level);
    // One image per depth slice, so a 3D level holds d whole images. depth_ is 1 (or 0, which max
    // turns into 1) for 2D and cube textures.
    state.bytes.resize(static_cast<size_t>(GpuFormatImageSize(format_, w, h)) * d);
  }
  return state;
}

// Re-uploads a whole level from bytes, whatever part was locked. Cube faces go to their own
// targets.
void GpuTexture::Upload(uint32_t level, uint32_t face, const uint8_t* bytes) {
  GlFormat f;
  // The format was checked at creation, so the result of the lookup is not tested here.
  LookupFormat(format_, f);
  uint32_t w = std::max(1u, width_ >> level), h = std::max(1u, height_ >> level), d = std::max(1u, depth_ >> level);
  glActiveTexture(GL_TEXTURE0 + kScratchUnit);
  glBindTexture(target_, name_);
  GLenum target = target_ == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target_;
  // Volume textures go through glTexSubImage3D. Block-compressed 2D data is passed with its byte
  // size.
  if (target_ == GL_TEXTURE_3D)
    glTexSubImage3D(target, level, 0, 0, 0, w, h, d, f.format, f.type, bytes);
  else if (f.bytes == 0)
    glCompressedTexSubImage2D(target, level, 0, 0, w, h, f.internal, GpuFormatImageSize(format_, w, h), bytes);
  else
    glTexSubImage2D(target, level, 0, 0, w, h, f.format, f.type, bytes);
}

// Locks one 2D or cube level, handing out the full level's CPU copy with a tightly packed pitch.
// The rectangle and flags are not used, and volume textures must use LockBox.
GpuResult GpuTexture::LockRect(uint32_t level, GpuLockedRect& out, uint32_t, uint32_t face) {
  // Faces above 0 are only valid for cube textures.
  if (level >= levels_ || face >= 6 || (face > 0 && target_ != GL_TEXTURE_CUBE_MAP) || target_ == GL_TEXTURE_3D)
    return kGpuInvalidCall;
  LockState& state = Shadow(level, face);
  if (state.locked) return kGpuInvalidCall;
  state.locked = true;
  // DXT1 level 0 of width 64 has a pitch of 16 blocks × 8 = 128 bytes.
  out.pitch = static_cast<int>(GpuFormatPitch(format_, std::max(1u, width_ >> level)));
  out.bits = state.bytes.data();
  return kGpuOk;
}

// Ends a lock and uploads the whole level. Fails if that level and face were never locked, or if
// no lock was taken at all.
GpuResult GpuTexture::UnlockRect(uint32_t level, uint32_t face) {
  if (level >= levels_ || face >= 6 || shadows_.empty()) return kGpuInvalidCall;
  LockState& state = shadows_[face * levels_ + level];
  if (!state.locked) return kGpuInvalidCall;
  state.locked = false;
  // The whole level is uploaded even if only a few rows were written, since the copy holds the
  // full image.
  Upload(level, face, state.bytes.data());
  return kGpuOk;
}

// Locks one level of a volume texture, storing it in face slot 0. The box argument is not used.
GpuResult GpuTexture::LockBox(uint32_t level, GpuLockedRect& out, int& slicePitch, uint32_t) {
  if (level >= levels_ || target_ != GL_TEXTURE_3D) return kGpuInvalidCall;
  LockState& state = Shadow(level, 0);
  if (state.locked) return kGpuInvalidCall;
  state.locked = true;
  uint32_t w = std::max(1u, width_ >> level), h = std::max(1u, height_ >> level);
  out.pitch = static_cast<int>(GpuFormatPitch(format_, w));
  // slicePitch is one 2D image of the level. 16×16 A8R8G8B8 has a pitch of 64 and a slice pitch of
  // 1024.
  slicePitch = static_cast<int>(GpuFormatImageSize(format_, w, h));
  out.bits = state.bytes.data();
  return kGpuOk;
}

// Volume copies live in face slot 0, so unlocking reuses the face-0 rectangle path.
GpuResult GpuTexture::UnlockBox(uint32_t level) { return UnlockRect(level, 0); }

// GL builds the lower levels from level 0. Compressed formats and single-level textures are left
// as they are.
void GpuTexture::GenerateMipmaps() {
  if (levels_ < 2 || GpuFormatIsCompressed(format_)) return;
  glActiveTexture(GL_TEXTURE0 + kScratchUnit);
  glBindTexture(target_, name_);
  glGenerateMipmap(target_);
}

// Returns a new surface for one level and face of a 2D or cube texture. Each call makes a fresh
// surface holding a reference on the texture, and the caller owns the surface's one reference.
GpuResult GpuTexture::GetSurfaceLevel(uint32_t level, GpuSurface** out, uint32_t face) {
  if (out == nullptr || level >= levels_ || face >= 6 || target_ == GL_TEXTURE_3D) return kGpuInvalidCall;
  auto* surface = new GpuSurface(device_);
  surface->texture_ = this;
  // The surface keeps the texture alive until the surface is destroyed.
  AddRef();
  surface->level_ = level, surface->face_ = face;
  surface->width_ = std::max(1u, width_ >> level), surface->height_ = std::max(1u, height_ >> level);
  surface->format_ = format_;
  *out = surface;
  return kGpuOk;
}

// A texture-level surface releases its texture. A renderbuffer surface deletes its renderbuffer.
GpuSurface::~GpuSurface() {
  if (texture_ != nullptr) texture_->Release();
  if (renderbuffer_ != 0) glDeleteRenderbuffers(1, &renderbuffer_);
}

// Renderbuffer surfaces cannot be locked. Texture levels forward to the texture with the surface's
// level and face.
GpuResult GpuSurface::LockRect(GpuLockedRect& out, uint32_t flags) {
  if (texture_ == nullptr) return kGpuInvalidCall;
  return texture_->LockRect(level_, out, flags, face_);
}

GpuResult GpuSurface::UnlockRect() {
  if (texture_ == nullptr) return kGpuInvalidCall;
  return texture_->UnlockRect(level_, face_);
}

// Makes a depth (or depth-stencil) renderbuffer. The multisample count is stored on the surface
// and used for the storage.
GpuResult GpuDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSampleType,
                                               GpuSurface** out) {
  if (out == nullptr || width == 0 || height == 0 || !IsDepthFormat(format)) return kGpuInvalidCall;
  auto* surface = new GpuSurface(this);
  surface->width_ = width, surface->height_ = height, surface->format_ = format, surface->samples_ = multiSampleType;
  // On failure the half-made surface is released, which deletes it.
  if (GpuFailed(GpuGlAccess::MakeRenderbuffer(width, height, format, multiSampleType, surface))) {
    surface->Release();
    return kGpuInvalidCall;
  }
  *out = surface;
  return kGpuOk;
}

// Makes a colour renderbuffer. Only depth formats are refused here; unknown and compressed formats
// fail in MakeRenderbuffer.
GpuResult GpuDevice::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSampleType,
                                        GpuSurface** out) {
  if (out == nullptr || width == 0 || height == 0 || IsDepthFormat(format)) return kGpuInvalidCall;
  auto* surface = new GpuSurface(this);
  surface->width_ = width, surface->height_ = height, surface->format_ = format, surface->samples_ = multiSampleType;
  if (GpuFailed(GpuGlAccess::MakeRenderbuffer(width, height, format, multiSampleType, surface))) {
    surface->Release();
    return kGpuInvalidCall;
  }
  *out = surface;
  return kGpuOk;
}

// Only occlusion queries are supported. Other types, or a null out, give kGpuNotAvailable.
GpuResult GpuDevice::CreateQuery(uint32_t type, GpuQuery** out) {
  if (out == nullptr || type != kQueryOcclusion) return kGpuNotAvailable;
  auto* q = new GpuQuery(this);
  glGenQueries(1, &q->name_);
  *out = q;
  return kGpuOk;
}

GpuQuery::~GpuQuery() { glDeleteQueries(1, &name_); }

// Begin starts counting passing samples. End stops it and marks the query as having a result.
// Flags with neither bit do nothing.
GpuResult GpuQuery::Issue(uint32_t flags) {
  if (flags & kIssueBegin) {
    glBeginQuery(GL_SAMPLES_PASSED, name_);
  } else if (flags & kIssueEnd) {
    glEndQuery(GL_SAMPLES_PASSED);
    // Set only at end, so GetData before the first end reports 0.
    issued_ = true;
  }
  return kGpuOk;
}

// Writes 4 bytes with the sample count. Without a result pending it returns kGpuFalse unless flush
// is set. A query never ended writes 0 at once.
GpuResult GpuQuery::GetData(void* out, uint32_t size, bool flush) {
  if (out == nullptr || size < 4) return kGpuInvalidCall;
  if (!issued_) {
    std::memset(out, 0, 4);
    return kGpuOk;
  }
  GLuint available = 0;
  glGetQueryObjectuiv(name_, GL_QUERY_RESULT_AVAILABLE, &available);
  if (!available && !flush) return kGpuFalse;
  GLuint samples = 0;
  // The count is stored as 32 bits, the width the caller's buffer is checked for.
  glGetQueryObjectuiv(name_, GL_QUERY_RESULT, &samples);  // waits when flushing
  std::memcpy(out, &samples, 4);
  return kGpuOk;
}

// Binds a texture to a stage's unit, moving the device's reference from the old texture to the new
// one. The program key is marked dirty when the bound texture kind changes, and the sampler is
// marked dirty in every case.
GpuResult GpuDevice::SetTexture(uint32_t stage, GpuTexture* texture) {
  State& s = *s_;
  if (stage >= kMaxStages) return kGpuInvalidCall;
  GpuTexture* old = s.textures[stage];
  if (old == texture) return kGpuOk;
  // The new texture gets its reference before the old one loses its own.
  if (texture != nullptr) texture->AddRef();
  GLenum oldTarget = old != nullptr ? old->target_ : 0;
  GLenum newKind = texture != nullptr ? texture->target_ : 0;
  glActiveTexture(GL_TEXTURE0 + stage);
  // A unit holds one texture per target. An old texture on another target is unbound, so it does
  // not stay bound beside the new one.
  if (old != nullptr && (texture == nullptr || oldTarget != newKind)) glBindTexture(oldTarget, 0);
  if (texture != nullptr) glBindTexture(texture->target_, texture->name_);
  s.textures[stage] = texture;
  if (old != nullptr) old->Release();
  // The program depends on what kind of texture (if any) a stage reads, and
  // the sampler on whether it has mipmaps.
  if (stage < kFfStages && oldTarget != newKind) s.keyDirty = true;
  // The sampler key depends on the texture's level count, so any texture change rebinds the
  // stage's sampler.
  s.samplerDirty |= 1u << stage;
  return kGpuOk;
}

// Returns the stage's texture without adding a reference. Out-of-range stages give null.
GpuTexture* GpuDevice::GetTexture(uint32_t stage) const { return stage < kMaxStages ? s_->textures[stage] : nullptr; }

// [SECTION] Render targets and copies

GpuResult GpuDevice::SetRenderTarget(uint32_t index, GpuSurface* surface) {
  // Sets a colour target slot with the device holding a reference. Slot 0 cannot be empty. Setting
  // slot 0 also resets the viewport to the full surface.
  State& s = *s_;
  // The null check for slot 0 keeps the viewport reset below from reading a null surface.
  if (index >= kMaxTargets || (index == 0 && surface == nullptr)) return kGpuInvalidCall;
  // Adding the reference before releasing keeps a surface set again on the same slot alive.
  if (surface != nullptr) surface->AddRef();
  if (s.targets[index] != nullptr) s.targets[index]->Release();
  s.targets[index] = surface;
  s.targetsDirty = true;
  if (index == 0) {  // a new main target resets the viewport to all of it
    // The reset goes through SetViewport, so the screen uniforms are uploaded again for the new
    // size.
    GpuViewport vp{0, 0, surface->width_, surface->height_, 0, 1};
    SetViewport(vp);
  }
  return kGpuOk;
}

// Gives the slot's surface with a reference the caller must release. An empty slot gives null and
// kGpuNotAvailable.
GpuResult GpuDevice::GetRenderTarget(uint32_t index, GpuSurface** out) {
  if (index >= kMaxTargets || out == nullptr) return kGpuInvalidCall;
  *out = s_->targets[index];
  // No reference is taken for an empty slot.
  if (*out == nullptr) return kGpuNotAvailable;
  (*out)->AddRef();
  return kGpuOk;
}

// Null is allowed and detaches depth and stencil on the next BindTargets.
GpuResult GpuDevice::SetDepthStencilSurface(GpuSurface* surface) {
  State& s = *s_;
  if (surface != nullptr) surface->AddRef();
  if (s.depth != nullptr) s.depth->Release();
  s.depth = surface;
  s.targetsDirty = true;
  return kGpuOk;
}

// Like GetRenderTarget: the caller releases the reference it receives.
GpuResult GpuDevice::GetDepthStencilSurface(GpuSurface** out) {
  if (out == nullptr) return kGpuInvalidCall;
  *out = s_->depth;
  if (*out == nullptr) return kGpuNotAvailable;
  (*out)->AddRef();
  return kGpuOk;
}

// The back buffer exists for the device's whole life, so it is returned with a new reference and
// no null check.
GpuResult GpuDevice::GetBackBuffer(GpuSurface** out) {
  if (out == nullptr) return kGpuInvalidCall;
  *out = s_->backBuffer;
  (*out)->AddRef();
  return kGpuOk;
}

// Attaches a colour surface (a texture level or a renderbuffer) to the bound
// read or draw framebuffer.
static void AttachSurface(GLenum fboTarget, GLuint renderbuffer, GpuTexture* texture, uint32_t level, uint32_t face) {
  // Cube faces attach their face image. Every other texture level attaches as 2D.
  if (texture != nullptr) {
    GLenum target = texture->Kind() == GpuResourceKind::kCubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    glFramebufferTexture2D(fboTarget, GL_COLOR_ATTACHMENT0, target, texture->GlName(), level);
  } else {
    glFramebufferRenderbuffer(fboTarget, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
  }
}

// Copies a colour rectangle between two surfaces with a framebuffer blit. Unscaled copies and the
// point filter use nearest sampling, and the rest are linear. Full surfaces are used when a
// rectangle is null.
GpuResult GpuDevice::StretchRect(GpuSurface* source, const GpuRect* sourceRect, GpuSurface* dest, const GpuRect* destRect,
                                 uint32_t filter) {
  State& s = *s_;
  if (source == nullptr || dest == nullptr || IsDepthFormat(source->format_) || IsDepthFormat(dest->format_))
    return kGpuInvalidCall;
  // Rectangles are left, top, right, bottom and passed to GL as x0, y0, x1, y1.
  GpuRect sr = sourceRect != nullptr ? *sourceRect
                                     : GpuRect{0, 0, static_cast<int32_t>(source->width_), static_cast<int32_t>(source->height_)};
  GpuRect dr = destRect != nullptr ? *destRect
                                   : GpuRect{0, 0, static_cast<int32_t>(dest->width_), static_cast<int32_t>(dest->height_)};
  // Scaled means the width or height differs. A move at the same size counts as unscaled.
  bool scaled = sr.right - sr.left != dr.right - dr.left || sr.bottom - sr.top != dr.bottom - dr.top;
  GLuint tempBuffer = 0, tempFbo = 0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFbo);
  AttachSurface(GL_READ_FRAMEBUFFER, source->renderbuffer_, source->texture_, source->level_, source->face_);
  // GL cannot scale while resolving samples, so the source is first resolved at its own size into
  // a temporary single-sampled buffer.
  if (source->samples_ > 1 && scaled) {
    // A multisampled image is resolved at its own size before scaling.
    glGenRenderbuffers(1, &tempBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, tempBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, source->width_, source->height_);
    glGenFramebuffers(1, &tempFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, tempFbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, tempBuffer);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, source->width_, source->height_, 0, 0, source->width_, source->height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, tempFbo);
  }
  // presentFbo serves as the draw side. Present attaches its own texture again every frame, so
  // borrowing it here is harmless.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.presentFbo);
  AttachSurface(GL_DRAW_FRAMEBUFFER, dest->renderbuffer_, dest->texture_, dest->level_, dest->face_);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Scissor and colour masks are forced open because a blit obeys them. ApplyFixedGlState restores
  // both afterwards.
  glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom, GL_COLOR_BUFFER_BIT,
                    filter == kFilterPoint || !scaled ? GL_NEAREST : GL_LINEAR);
  // The temporary resolve objects live only for this call.
  if (tempFbo != 0) glDeleteFramebuffers(1, &tempFbo);
  if (tempBuffer != 0) glDeleteRenderbuffers(1, &tempBuffer);
  // Another framebuffer was bound, so the next draw binds the device's targets again.
  s.targetsDirty = true;
  ApplyFixedGlState();
  return kGpuOk;
}

// Reads a whole colour surface as 0xAARRGGBB words. Multisampled surfaces are first resolved into
// a temporary A8R8G8B8 render target.
GpuResult GpuDevice::ReadSurface(GpuSurface* surface, std::vector<uint32_t>& pixels) {
  State& s = *s_;
  if (surface == nullptr || IsDepthFormat(surface->format_)) return kGpuInvalidCall;
  GpuSurface* plain = surface;
  // glReadPixels cannot read a multisampled buffer, so a single-sampled copy is made first.
  if (surface->samples_ > 1) {
    if (GpuFailed(CreateRenderTarget(surface->width_, surface->height_, kFmtA8R8G8B8, 0, &plain))) return kGpuFail;
    StretchRect(surface, nullptr, plain, nullptr, kFilterPoint);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFbo);
  AttachSurface(GL_READ_FRAMEBUFFER, plain->renderbuffer_, plain->texture_, plain->level_, plain->face_);
  pixels.resize(static_cast<size_t>(surface->width_) * surface->height_);
  // Reads width × height pixels from (0, 0), with rows packed tightly because of the alignment set
  // at creation.
  glReadPixels(0, 0, surface->width_, surface->height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  // The temporary resolve target is released (and deleted) after reading.
  if (plain != surface) plain->Release();
  // readFbo was bound as the read framebuffer, so the targets are rebound before the next draw.
  s.targetsDirty = true;
  return kGpuOk;
}
