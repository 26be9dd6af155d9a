// Names and values of the render device's states, formats, vertex layouts and
// result codes. The device operations are shaped after the classic
// fixed-function interface the scene code is written against, so the numbers
// are the ones that code passes around (formats 21/22, blend factor 5, ...).
// No graphics-library header is included here.
#pragma once

#include <cstdint>

using GpuResult = int32_t;  // 0 = success; negative = failure

constexpr GpuResult kGpuOk = 0;
constexpr GpuResult kGpuFalse = 1;  // success, "not yet" (query results)
// Each failure code has its top bit set, so the cast makes it a negative int32_t and GpuFailed
// catches it.
constexpr GpuResult kGpuFail = static_cast<int32_t>(0x80004005);
constexpr GpuResult kGpuOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr GpuResult kGpuInvalidCall = static_cast<int32_t>(0x8876086C);
constexpr GpuResult kGpuDeviceLost = static_cast<int32_t>(0x88760868);
constexpr GpuResult kGpuDeviceNotReset = static_cast<int32_t>(0x88760869);
constexpr GpuResult kGpuNotAvailable = static_cast<int32_t>(0x8876086A);
constexpr GpuResult kGpuOutOfVideoMemory = static_cast<int32_t>(0x8876017C);

// Only the sign is tested, so kGpuFalse (1) counts as success. A caller waiting on a query result
// must compare against kGpuFalse itself.
inline bool GpuFailed(GpuResult r) { return r < 0; }

// Pixel formats.
enum GpuFormat : uint32_t {
  kFmtUnknown = 0,
  kFmtR8G8B8 = 20,
  kFmtA8R8G8B8 = 21,
  kFmtX8R8G8B8 = 22,
  kFmtR5G6B5 = 23,
  kFmtX1R5G5B5 = 24,
  kFmtA1R5G5B5 = 25,
  kFmtA4R4G4B4 = 26,
  kFmtA8 = 28,
  kFmtA8B8G8R8 = 32,
  kFmtG16R16 = 34,
  kFmtA16B16G16R16 = 36,
  kFmtL8 = 50,
  kFmtA8L8 = 51,
  kFmtD32 = 71,
  kFmtD24S8 = 75,
  kFmtD24X8 = 77,
  kFmtD16 = 80,
  kFmtIndex16 = 101,
  kFmtIndex32 = 102,
  kFmtR16F = 111,
  kFmtG16R16F = 112,
  kFmtA16B16G16R16F = 113,
  kFmtR32F = 114,
  kFmtG32R32F = 115,
  kFmtA32B32G32R32F = 116,
  kFmtDxt1 = 0x31545844,  // 'DXT1'
  kFmtDxt3 = 0x33545844,
  kFmtDxt5 = 0x35545844,
};

// Bit count the saver reports for a back-buffer format.
inline int FormatBitCount(uint32_t format) {
  // Only the two 32-bit ARGB/XRGB formats give 32. Every other value, including kFmtR8G8B8, the
  // float formats and kFmtUnknown, reports 16. For example, 113 gives 16.
  return format == kFmtA8R8G8B8 || format == kFmtX8R8G8B8 ? 32 : 16;
}

// The values are sparse. kRenderStateCount is one past the highest listed state, so a table
// indexed directly by state needs 210 slots, most of them unused.
enum GpuRenderState : uint32_t {
  kRsZEnable = 7,
  kRsFillMode = 8,
  kRsShadeMode = 9,
  kRsZWriteEnable = 14,
  kRsAlphaTestEnable = 15,
  kRsLastPixel = 16,
  kRsSrcBlend = 19,
  kRsDestBlend = 20,
  kRsCullMode = 22,
  kRsZFunc = 23,
  kRsAlphaRef = 24,
  kRsAlphaFunc = 25,
  kRsDitherEnable = 26,
  kRsAlphaBlendEnable = 27,
  kRsFogEnable = 28,
  kRsSpecularEnable = 29,
  kRsFogColor = 34,
  kRsFogTableMode = 35,
  kRsFogStart = 36,  // floats are passed as their bit patterns
  kRsFogEnd = 37,
  kRsFogDensity = 38,
  kRsRangeFogEnable = 48,
  kRsStencilEnable = 52,
  kRsStencilFail = 53,
  kRsStencilZFail = 54,
  kRsStencilPass = 55,
  kRsStencilFunc = 56,
  kRsStencilRef = 57,
  kRsStencilMask = 58,
  kRsStencilWriteMask = 59,
  kRsTextureFactor = 60,
  kRsClipping = 136,
  kRsLighting = 137,
  kRsAmbient = 139,
  kRsFogVertexMode = 140,
  kRsColorVertex = 141,
  kRsLocalViewer = 142,
  kRsNormalizeNormals = 143,
  kRsDiffuseMaterialSource = 145,
  kRsSpecularMaterialSource = 146,
  kRsAmbientMaterialSource = 147,
  kRsEmissiveMaterialSource = 148,
  kRsPointSize = 154,
  kRsPointSpriteEnable = 156,
  kRsMultisampleAntialias = 161,
  kRsColorWriteEnable = 168,
  kRsBlendOp = 171,
  kRsScissorTestEnable = 174,
  kRsSlopeScaleDepthBias = 175,
  kRsBlendFactor = 193,
  kRsDepthBias = 195,
  kRsSeparateAlphaBlendEnable = 206,
  kRsSrcBlendAlpha = 207,
  kRsDestBlendAlpha = 208,
  kRsBlendOpAlpha = 209,
  kRenderStateCount = 210,
};

enum GpuBlend : uint32_t {
  kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4, kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8, kBlendDestColor = 9,
  kBlendInvDestColor = 10, kBlendSrcAlphaSat = 11, kBlendBlendFactor = 14, kBlendInvBlendFactor = 15,
};
// Like the blend factors, compare functions, cull, fill and shade modes, these start at 1, so 0 is
// not a valid value of any of them.
enum GpuBlendOp : uint32_t { kBlendOpAdd = 1, kBlendOpSubtract = 2, kBlendOpRevSubtract = 3, kBlendOpMin = 4, kBlendOpMax = 5 };
enum GpuCmp : uint32_t {
  kCmpNever = 1, kCmpLess = 2, kCmpEqual = 3, kCmpLessEqual = 4, kCmpGreater = 5, kCmpNotEqual = 6,
  kCmpGreaterEqual = 7, kCmpAlways = 8,
};
enum GpuCull : uint32_t { kCullNone = 1, kCullCw = 2, kCullCcw = 3 };
enum GpuFill : uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };
enum GpuShade : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };
// Fog modes start at 0 for "none", unlike the enums above.
enum GpuFogMode : uint32_t { kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3 };
enum GpuStencilOp : uint32_t {
  kStencilKeep = 1, kStencilZero = 2, kStencilReplace = 3, kStencilIncrSat = 4, kStencilDecrSat = 5,
  kStencilInvert = 6, kStencilIncr = 7, kStencilDecr = 8,
};
enum GpuMaterialSource : uint32_t { kMcsMaterial = 0, kMcsColor1 = 1, kMcsColor2 = 2 };

// kTextureStageStateCount is one past kTssConstant, so a per-stage array indexed by state needs 33
// entries; the numbering has gaps.
enum GpuTextureStageState : uint32_t {
  kTssColorOp = 1,
  kTssColorArg1 = 2,
  kTssColorArg2 = 3,
  kTssAlphaOp = 4,
  kTssAlphaArg1 = 5,
  kTssAlphaArg2 = 6,
  kTssTexCoordIndex = 11,
  kTssTextureTransformFlags = 24,
  kTssColorArg0 = 26,
  kTssAlphaArg0 = 27,
  kTssResultArg = 28,
  kTssConstant = 32,
  kTextureStageStateCount = 33,
};

// The numbering skips 17 to 23; only the operations listed here exist for the emulation.
enum GpuTextureOp : uint32_t {
  kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4, kTopModulate2x = 5,
  kTopModulate4x = 6, kTopAdd = 7, kTopAddSigned = 8, kTopAddSigned2x = 9, kTopSubtract = 10,
  kTopAddSmooth = 11, kTopBlendDiffuseAlpha = 12, kTopBlendTextureAlpha = 13,
  kTopBlendFactorAlpha = 14, kTopBlendTextureAlphaPm = 15, kTopBlendCurrentAlpha = 16,
  kTopDotProduct3 = 24, kTopMultiplyAdd = 25, kTopLerp = 26,
};

// Texture-stage arguments; the low bits select, the high bits modify.
enum GpuTextureArg : uint32_t {
  // An argument is one selector ORed with modifier bits. For example, kTaTexture | kTaComplement
  // is 0x12; 0x12 & kTaSelectMask gives 2 (texture), and bit 0x10 asks for the complement. Every
  // combination fits in the uint8_t argument fields of FfStageKey.
  kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3, kTaSpecular = 4, kTaTemp = 5,
  kTaConstant = 6, kTaSelectMask = 0x0F, kTaComplement = 0x10, kTaAlphaReplicate = 0x20,
};

// kSamplerStateCount (14) is larger than the highest listed state (10), so arrays sized by it have
// slots that no named state uses.
enum GpuSamplerState : uint32_t {
  kSampAddressU = 1, kSampAddressV = 2, kSampAddressW = 3, kSampBorderColor = 4,
  kSampMagFilter = 5, kSampMinFilter = 6, kSampMipFilter = 7, kSampMipMapLodBias = 8,
  kSampMaxMipLevel = 9, kSampMaxAnisotropy = 10, kSamplerStateCount = 14,
};
enum GpuTextureAddress : uint32_t { kTaddWrap = 1, kTaddMirror = 2, kTaddClamp = 3, kTaddBorder = 4, kTaddMirrorOnce = 5 };
enum GpuTextureFilter : uint32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2, kFilterAnisotropic = 3 };

enum GpuTransform : uint32_t { kTsView = 2, kTsProjection = 3, kTsTexture0 = 16, kTsWorld = 256 };

enum GpuPrimitive : uint32_t {
  kPrimPointList = 1, kPrimLineList = 2, kPrimLineStrip = 3, kPrimTriangleList = 4,
  kPrimTriangleStrip = 5, kPrimTriangleFan = 6,
};

// Flexible vertex format bits.
enum GpuFvf : uint32_t {
  // The position kinds share bits 1 to 3 plus 0x4000, so they are tested with kFvfPositionMask,
  // not as single bits. For example, kFvfXyz | kFvfDiffuse | (1 << 8) is 0x142; 0x142 & 0x400E
  // gives 0x002 (kFvfXyz), and (0x142 & kFvfTexCountMask) >> kFvfTexCountShift gives one texture
  // set.
  kFvfXyz = 0x002, kFvfXyzRhw = 0x004, kFvfXyzB1 = 0x006, kFvfXyzB2 = 0x008, kFvfXyzB3 = 0x00A,
  kFvfXyzB4 = 0x00C, kFvfXyzB5 = 0x00E, kFvfPositionMask = 0x400E, kFvfXyzw = 0x4002,
  kFvfNormal = 0x010, kFvfPSize = 0x020, kFvfDiffuse = 0x040, kFvfSpecular = 0x080,
  // kFvfTexCountShift is a shift amount kept in this enum, not a flag bit; never OR it into a
  // format.
  kFvfTexCountMask = 0xF00, kFvfTexCountShift = 8, kFvfLastBetaUByte4 = 0x1000,
  kFvfLastBetaColor = 0x8000,
};
// Size code of texture coordinate set i (0 = 2 floats, 1 = 3, 2 = 4, 3 = 1).
constexpr uint32_t FvfTexCoordSize3(int i) { return 1u << (i * 2 + 16); }
// Each set has two bits starting at bit 16, and code 0 (2 floats) needs no bits at all. For
// example, FvfTexCoordSize4(1) is 2 << 18 = 0x80000.
constexpr uint32_t FvfTexCoordSize4(int i) { return 2u << (i * 2 + 16); }
constexpr uint32_t FvfTexCoordSize1(int i) { return 3u << (i * 2 + 16); }

// Vertex declarations (element lists) for vertex layouts an FVF cannot say.
enum GpuDeclType : uint8_t {
  kDeclFloat1 = 0, kDeclFloat2 = 1, kDeclFloat3 = 2, kDeclFloat4 = 3, kDeclColor = 4,
  kDeclUByte4 = 5, kDeclShort2 = 6, kDeclShort4 = 7, kDeclUByte4N = 8, kDeclShort2N = 9,
  kDeclShort4N = 10, kDeclFloat16x2 = 15, kDeclFloat16x4 = 16, kDeclUnused = 17,
};
enum GpuDeclUsage : uint8_t {
  kUsagePosition = 0, kUsageBlendWeight = 1, kUsageBlendIndices = 2, kUsageNormal = 3,
  kUsagePSize = 4, kUsageTexCoord = 5, kUsageTangent = 6, kUsageBinormal = 7,
  kUsagePositionT = 9, kUsageColor = 10, kUsageFog = 11, kUsageDepth = 12,
};
// The fields pack into 8 bytes with no padding (two 16-bit and four 8-bit fields). A declaration
// is an array of these closed by kDeclEnd.
struct GpuVertexElement {
  uint16_t stream;
  uint16_t offset;
  uint8_t type;   // GpuDeclType
  uint8_t method; // always 0
  uint8_t usage;  // GpuDeclUsage
  uint8_t usageIndex;
};
// The end marker is told apart from real elements by stream 0xFF together with type kDeclUnused.
constexpr GpuVertexElement kDeclEnd = {0xFF, 0, kDeclUnused, 0, 0, 0};

// Vertex attribute locations that shader programs use (fixed-function
// emulation and effect programs alike).
enum GpuAttribute : uint32_t {
  kAttrPosition = 0, kAttrNormal = 1, kAttrColor0 = 2, kAttrColor1 = 3, kAttrTexCoord0 = 4,  // ..7 sets: 4..11
  kAttrBlendWeight = 12, kAttrBlendIndices = 13, kAttrTangent = 14, kAttrBinormal = 15,
  // kAttributeCount is the number of attribute locations, 0 to 15; the texture coordinate sets use
  // locations 4 to 11 inside that range.
  kAttributeCount = 16,
};

// These flags are ORed together. For example, kClearTarget | kClearZBuffer is 3 and clears colour
// and depth but not stencil.
enum GpuClearFlags : uint32_t { kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4 };
// These are single bits and may be combined, although read-only and discard together make little
// sense for one lock.
enum GpuLockFlags : uint32_t { kLockReadOnly = 0x10, kLockNoOverwrite = 0x1000, kLockDiscard = 0x2000 };
enum GpuUsage : uint32_t { kUsageRenderTarget = 0x1, kUsageDepthStencil = 0x2, kUsageDynamic = 0x200, kUsageWriteOnly = 0x8 };

enum GpuLightType : uint32_t { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };

struct GpuColorValue {
  float r, g, b, a;
};
struct GpuVector3 {
  float x, y, z;
};
// A default material reflects diffuse and ambient light fully in white, with no specular or
// emissive part and a power of 0.
struct GpuMaterial {
  GpuColorValue diffuse{1, 1, 1, 1};
  GpuColorValue ambient{1, 1, 1, 1};
  GpuColorValue specular{0, 0, 0, 0};
  GpuColorValue emissive{0, 0, 0, 0};
  float power = 0;
};
// A default light is a directional white diffuse light pointing along +z. Range, attenuation and
// cone angles stay 0 until a point or spot light sets them.
struct GpuLight {
  uint32_t type = kLightDirectional;
  GpuColorValue diffuse{1, 1, 1, 0};
  GpuColorValue specular{0, 0, 0, 0};
  GpuColorValue ambient{0, 0, 0, 0};
  GpuVector3 position{0, 0, 0};
  GpuVector3 direction{0, 0, 1};
  float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
};
// Width and height default to 0, so a viewport must be filled in before use. The depth range
// defaults to 0 to 1.
struct GpuViewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0, maxZ = 1;
};
struct GpuRect {
  int32_t left, top, right, bottom;
};
// Row y of the locked area starts at bits plus y times pitch bytes. The pitch can be larger than
// the row's pixel bytes, so rows must be stepped by pitch.
struct GpuLockedRect {
  int pitch = 0;
  void* bits = nullptr;
};
// 256 entries per channel, 0..65535.
struct GpuGammaRamp {
  uint16_t red[256];
  uint16_t green[256];
  uint16_t blue[256];
};

enum class GpuResourceKind { kTexture, kCubeTexture, kVolumeTexture, kSurface, kVertexBuffer, kIndexBuffer, kQuery };
// The faces come in +/- pairs per axis, so a face's axis is its value divided by 2, and its sign
// is the low bit.
enum GpuCubeFace : uint32_t { kFacePosX = 0, kFaceNegX = 1, kFacePosY = 2, kFaceNegY = 3, kFacePosZ = 4, kFaceNegZ = 5 };
enum GpuQueryType : uint32_t { kQueryOcclusion = 9 };
// kIssueBegin and kIssueEnd are separate bits: a query is begun with one call and ended with
// another.
enum GpuIssue : uint32_t { kIssueEnd = 1, kIssueBegin = 2 };
