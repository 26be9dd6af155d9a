// DDS reading and writing over memory blocks, and conversion of a surface to
// RGBA bytes (DXT block decoding included). Every size read from a header is
// checked against the block before it is used.
//
// [SECTION] Format table   [SECTION] Image geometry   [SECTION] Reading
// [SECTION] Writing        [SECTION] Conversion to RGBA
#include "render/dds.h"

#include <cstring>

namespace {

// [SECTION] Format table

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
// The main header's length, which the file also stores in its first header field. ReadDds and
// IsDdsFile both expect this value there. Because the header follows the 4-byte magic, legacy
// pixel data starts at byte 128.
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// A DX10 extension header sits between the main header and the pixel data when the four-character
// code is DX10. ReadDds reads the format, dimension, misc flags and array size from its first 16
// bytes.
constexpr uint32_t kDx10HeaderSize = 20;
constexpr uint32_t kFourCcDx10 = 0x30315844;  // 'DX10'
constexpr uint32_t kFourCcDxt2 = 0x32545844;  // premultiplied variants decode like 3 and 5
constexpr uint32_t kFourCcDxt4 = 0x34545844;

// Header flags.
constexpr uint32_t kFlagCaps = 0x1, kFlagHeight = 0x2, kFlagWidth = 0x4, kFlagPitch = 0x8;
constexpr uint32_t kFlagPixelFormat = 0x1000, kFlagMipMapCount = 0x20000;
constexpr uint32_t kFlagLinearSize = 0x80000, kFlagDepth = 0x800000;
// Pixel-format flags.
constexpr uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCc = 0x4, kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
// Caps.
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2Cube = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;

// One row links a device format to the flags, bit count and channel masks of a DDS pixel-format
// header. Reading matches every field against a row and writing copies the row out, so a format
// written from this table reads back as itself.
struct MaskFormat {
  uint32_t format;
  uint32_t flags;  // kPfRgb, kPfLuminance or kPfAlpha, plus kPfAlphaPixels
  uint32_t bitCount;
  uint32_t r, g, b, a;
};

// Each format appears once, so FindMaskFormat's first match is its only match. A8 and L8 share bit
// count 8 but differ in kind flags. The X variants carry alpha mask 0 and no kPfAlphaPixels.
constexpr MaskFormat kMaskFormats[] = {
    {kDdsA8R8G8B8, kPfRgb | kPfAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {kDdsX8R8G8B8, kPfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {kDdsA8B8G8R8, kPfRgb | kPfAlphaPixels, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {kDdsX8B8G8R8, kPfRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {kDdsG16R16, kPfRgb, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {kDdsR8G8B8, kPfRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {kDdsR5G6B5, kPfRgb, 16, 0xF800, 0x7E0, 0x1F, 0},
    {kDdsX1R5G5B5, kPfRgb, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {kDdsA1R5G5B5, kPfRgb | kPfAlphaPixels, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {kDdsA4R4G4B4, kPfRgb | kPfAlphaPixels, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {kDdsA8L8, kPfLuminance | kPfAlphaPixels, 16, 0xFF, 0, 0, 0xFF00},
    {kDdsL8, kPfLuminance, 8, 0xFF, 0, 0, 0},
    {kDdsA8, kPfAlpha, 8, 0, 0, 0, 0xFF},
};

// Formats written as their own number in the four-character-code field.
constexpr uint32_t kNumericFourCcFormats[] = {kDdsA16B16G16R16, kDdsR16F, kDdsG16R16F, kDdsA16B16G16R16F,
                                              kDdsR32F, kDdsG32R32F, kDdsA32B32G32R32F};

// Maps DX10 extension format numbers to device codes. Several numbers land on one code, and
// WriteDds only ever writes the legacy header, so such files come back with a legacy pixel format.
struct DxgiFormat {
  uint32_t dxgi;
  uint32_t format;
};
constexpr DxgiFormat kDxgiFormats[] = {
    {71, kDdsDxt1}, {72, kDdsDxt1}, {74, kDdsDxt3}, {75, kDdsDxt3}, {77, kDdsDxt5}, {78, kDdsDxt5},
    {28, kDdsA8B8G8R8}, {29, kDdsA8B8G8R8}, {87, kDdsA8R8G8B8}, {91, kDdsA8R8G8B8},
    {88, kDdsX8R8G8B8}, {93, kDdsX8R8G8B8}, {85, kDdsR5G6B5}, {86, kDdsA1R5G5B5},
    {65, kDdsA8}, {11, kDdsA16B16G16R16}, {35, kDdsG16R16}, {10, kDdsA16B16G16R16F},
    {34, kDdsG16R16F}, {54, kDdsR16F}, {2, kDdsA32B32G32R32F}, {16, kDdsG32R32F}, {41, kDdsR32F},
};

// Linear search. It gives nullptr for the DXT and the 16-bit-per-channel and float formats, and
// callers use that to choose the four-character-code path.
const MaskFormat* FindMaskFormat(uint32_t format) {
  for (const MaskFormat& m : kMaskFormats)
    if (m.format == format) return &m;
  return nullptr;
}

// Little-endian read whatever the host byte order. The caller must guarantee four readable bytes.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The edge of a mip level is the edge halved level times, but never less than 1. Level 32 or more
// gives 1 instead of an out-of-range shift. Example: edge 10 is 2 at level 2, and at level 4 the
// shift gives 0, which becomes 1.
uint32_t Shrink(uint32_t edge, uint32_t level) {
  uint32_t v = level < 32 ? edge >> level : 0;
  return v == 0 ? 1 : v;
}

// Total bytes of every surface, or UINT64_MAX for an unknown format.
uint64_t ImageBytes(uint32_t format, DdsKind kind, uint32_t width, uint32_t height, uint32_t depth,
                    uint32_t levels) {
  // Sums one face's whole chain, then multiplies by 6 for a cube. Example: DXT1 8x8 with 4 levels
  // gives 4 blocks x 8 = 32, then 8, 8 and 8, for a total of 56. The sum is kept in 64 bits.
  uint64_t face = 0;
  for (uint32_t level = 0; level < levels; ++level) {
    uint64_t slice = DdsSliceSize(format, Shrink(width, level), Shrink(height, level));
    // A zero slice size means the format has neither a block size nor a known pixel size.
    // UINT64_MAX is the sentinel that callers test.
    if (slice == 0) return UINT64_MAX;
    face += slice * (kind == DdsKind::kVolume ? Shrink(depth, level) : 1);
  }
  return face * (kind == DdsKind::kCube ? 6 : 1);
}

// pf points at the 32-byte pixel-format structure. Flags are at offset 4, the four-character code
// at 8, the bit count at 12, and the r, g, b and a masks at 16, 20, 24 and 28.
uint32_t FormatFromPixelFormat(const uint8_t* pf) {
  uint32_t flags = ReadU32(pf + 4);
  uint32_t fourCc = ReadU32(pf + 8);
  if (flags & kPfFourCc) {
    // The DXT device codes are the four-character codes themselves, so they return unchanged.
    if (fourCc == kDdsDxt1 || fourCc == kDdsDxt3 || fourCc == kDdsDxt5) return fourCc;
    if (fourCc == kFourCcDxt2) return kDdsDxt3;
    if (fourCc == kFourCcDxt4) return kDdsDxt5;
    // The float and 16-bit-per-channel formats are stored as their own number in the
    // four-character-code field.
    for (uint32_t f : kNumericFourCcFormats)
      if (fourCc == f) return f;
    return kDdsUnknown;
  }
  uint32_t bitCount = ReadU32(pf + 12);
  uint32_t r = ReadU32(pf + 16), g = ReadU32(pf + 20), b = ReadU32(pf + 24);
  // The alpha mask is read only when the flags declare alpha. A file with leftover bits in that
  // field but no alpha flag therefore still matches the X row, whose mask is 0.
  uint32_t a = (flags & (kPfAlphaPixels | kPfAlpha)) ? ReadU32(pf + 28) : 0;
  // Only the kind flags are compared, not kPfAlphaPixels. The A and X variants are told apart by
  // the alpha mask value instead.
  uint32_t kindFlags = flags & (kPfRgb | kPfLuminance | kPfAlpha);
  for (const MaskFormat& m : kMaskFormats) {
    uint32_t mKind = m.flags & (kPfRgb | kPfLuminance | kPfAlpha);
    if (mKind == kindFlags && m.bitCount == bitCount && m.r == r && m.g == g && m.b == b && m.a == a)
      return m.format;
  }
  return kDdsUnknown;
}

}  // namespace

// The final return covers values outside the enumerators, which the switch leaves unhandled.
const char* DdsErrorText(DdsError error) {
  switch (error) {
    case DdsError::kNone: return "no error";
    case DdsError::kTooSmall: return "file too small for a DDS header";
    case DdsError::kNotDds: return "not a DDS file";
    case DdsError::kBadHeader: return "damaged DDS header";
    case DdsError::kUnsupportedFormat: return "unsupported DDS pixel format";
    case DdsError::kTruncated: return "DDS pixel data truncated";
  }
  return "unknown error";
}

// [SECTION] Image geometry

bool DdsIsCompressed(uint32_t format) {
  return format == kDdsDxt1 || format == kDdsDxt3 || format == kDdsDxt5;
}

// Table formats take bitCount / 8 (R8G8B8: 24 bits gives 3 bytes). The rest come from the switch,
// and unknown ones give 0.
uint32_t DdsBytesPerPixel(uint32_t format) {
  if (const MaskFormat* m = FindMaskFormat(format)) return m->bitCount / 8;
  switch (format) {
    case kDdsA16B16G16R16: return 8;
    case kDdsR16F: return 2;
    case kDdsG16R16F: return 4;
    case kDdsA16B16G16R16F: return 8;
    case kDdsR32F: return 4;
    case kDdsG32R32F: return 8;
    case kDdsA32B32G32R32F: return 16;
    default: return 0;
  }
}

// The block count rounds each edge up to whole 4x4 blocks, and an edge of 0 still counts one
// block. Example: DXT5 5x3 gives 2 x 1 blocks x 16 = 32 bytes.
uint64_t DdsSliceSize(uint32_t format, uint32_t width, uint32_t height) {
  if (DdsIsCompressed(format)) {
    uint64_t blocks = uint64_t((width + 3) / 4 > 0 ? (width + 3) / 4 : 1) *
                      uint64_t((height + 3) / 4 > 0 ? (height + 3) / 4 : 1);
    return blocks * (format == kDdsDxt1 ? 8 : 16);
  }
  // An unknown format has 0 bytes per pixel, so the product is 0. The multiplication happens in 64
  // bits.
  return uint64_t(DdsBytesPerPixel(format)) * width * height;
}

// Counts the halvings of the largest edge down to 1, rounding down each step. Example: 300x200x1
// goes 300, 150, 75, 37, 18, 9, 4, 2, 1, which is 9 levels.
uint32_t DdsFullMipCount(uint32_t width, uint32_t height, uint32_t depth) {
  uint32_t largest = width > height ? width : height;
  if (depth > largest) largest = depth;
  uint32_t count = 1;
  while (largest > 1) {
    largest >>= 1;
    ++count;
  }
  return count;
}

uint32_t DdsImage::LevelWidth(uint32_t level) const { return Shrink(width, level); }
uint32_t DdsImage::LevelHeight(uint32_t level) const { return Shrink(height, level); }
// Only volumes shrink in depth; a 2D or cube level is always one slice deep.
uint32_t DdsImage::LevelDepth(uint32_t level) const {
  return kind == DdsKind::kVolume ? Shrink(depth, level) : 1;
}

size_t DdsImage::LevelSize(uint32_t level) const {
  return size_t(DdsSliceSize(format, LevelWidth(level), LevelHeight(level)) * LevelDepth(level));
}

// Faces are whole mip chains laid back to back, so the face size is needed before a face can be
// skipped. Example: a DXT1 8x8 cube with 4 levels has 56-byte faces, so face 2, level 1 starts at
// 2 x 56 + 32 = 144. A level at or past mipLevels leaves offset 0, which is the face's start.
size_t DdsImage::SurfaceOffset(uint32_t face, uint32_t level) const {
  size_t faceSize = 0, offset = 0;
  for (uint32_t l = 0; l < mipLevels; ++l) {
    if (l == level) offset = faceSize;
    faceSize += LevelSize(l);
  }
  return faceSize * face + offset;
}

// Unknown formats report 0 rather than the sentinel.
size_t DdsImage::TotalSize() const {
  uint64_t bytes = ImageBytes(format, kind, width, height, depth, mipLevels);
  return bytes == UINT64_MAX ? 0 : size_t(bytes);
}

// [SECTION] Reading

bool IsDdsFile(const uint8_t* data, size_t size) {
  // Looks only at the first 8 bytes. ReadDds makes its own full size checks.
  return data != nullptr && size >= 8 && ReadU32(data) == kMagic && ReadU32(data + 4) == kHeaderSize;
}

// Every early return happens before out is touched, so on an error out keeps its previous
// contents.
DdsError ReadDds(const uint8_t* data, size_t size, DdsImage& out) {
  if (data == nullptr || size < 4 + kHeaderSize) return DdsError::kTooSmall;
  if (ReadU32(data) != kMagic) return DdsError::kNotDds;
  // Offsets within the header: flags at 4, height at 8 (before width at 12), depth at 20, mip
  // count at 24, pixel format at 72 and caps2 at 108.
  const uint8_t* h = data + 4;
  if (ReadU32(h) != kHeaderSize) return DdsError::kBadHeader;
  uint32_t flags = ReadU32(h + 4);
  uint32_t height = ReadU32(h + 8), width = ReadU32(h + 12);
  uint32_t depth = ReadU32(h + 20), mipCount = ReadU32(h + 24);
  const uint8_t* pf = h + 72;
  uint32_t caps2 = ReadU32(h + 108);
  size_t dataStart = 4 + kHeaderSize;

  if ((caps2 & kCaps2Cube) && (caps2 & kCaps2Volume)) return DdsError::kBadHeader;
  DdsKind kind = DdsKind::k2D;
  if (caps2 & kCaps2Cube) kind = DdsKind::kCube;
  // A volume flag with depth 0 leaves the image 2D.
  if ((caps2 & kCaps2Volume) && depth > 0) kind = DdsKind::kVolume;

  uint32_t format = kDdsUnknown;
  uint32_t pfFlags = ReadU32(pf + 4);
  // With a DX10 extension, its dimension and misc fields replace the kind taken from caps2.
  if ((pfFlags & kPfFourCc) && ReadU32(pf + 8) == kFourCcDx10) {
    // The legacy check already guarantees 128 bytes; this one adds the 20 extension bytes before
    // they are read.
    if (size < dataStart + kDx10HeaderSize) return DdsError::kTooSmall;
    const uint8_t* x = data + dataStart;
    dataStart += kDx10HeaderSize;
    uint32_t dxgi = ReadU32(x), dimension = ReadU32(x + 4), misc = ReadU32(x + 8), arraySize = ReadU32(x + 12);
    for (const DxgiFormat& d : kDxgiFormats)
      if (d.dxgi == dxgi) format = d.format;
    if (format == kDdsUnknown) return DdsError::kUnsupportedFormat;
    // Texture arrays and 1D textures have no counterpart in the device.
    if (arraySize != 1 || (dimension != 3 && dimension != 4)) return DdsError::kUnsupportedFormat;
    if (dimension == 4) {
      kind = DdsKind::kVolume;
    } else {
      // Bit 0x4 of the misc field selects a cube map.
      kind = (misc & 0x4) ? DdsKind::kCube : DdsKind::k2D;
    }
  } else {
    format = FormatFromPixelFormat(pf);
    if (format == kDdsUnknown) return DdsError::kUnsupportedFormat;
  }

  // DX10 files do not list their faces in caps2, so the all-faces test applies only to legacy
  // headers.
  if (kind == DdsKind::kCube && (caps2 & kCaps2AllFaces) != kCaps2AllFaces &&
      !((pfFlags & kPfFourCc) && ReadU32(pf + 8) == kFourCcDx10))
    return DdsError::kBadHeader;  // a cube map with missing faces
  // Non-volumes ignore whatever the depth field holds, so it cannot affect the size checks.
  if (kind != DdsKind::kVolume) depth = 1;
  // These limits keep ImageBytes well inside 64 bits and bound the allocation.
  if (width == 0 || height == 0 || width > kDdsMaxEdge || height > kDdsMaxEdge || depth == 0 ||
      depth > kDdsMaxDepth)
    return DdsError::kBadHeader;
  if (kind == DdsKind::kCube && width != height) return DdsError::kBadHeader;
  // The mip count is used only when its flag is set and it is nonzero; otherwise there is one
  // level. Example: flag clear with a count of 9 gives 1 level.
  uint32_t levels = (flags & kFlagMipMapCount) && mipCount > 0 ? mipCount : 1;
  // Example: 256x256 allows at most 9 levels, so a count of 10 is a bad header.
  if (levels > DdsFullMipCount(width, height, depth)) return DdsError::kBadHeader;

  uint64_t bytes = ImageBytes(format, kind, width, height, depth, levels);
  if (bytes == UINT64_MAX) return DdsError::kUnsupportedFormat;
  // size - dataStart cannot wrap, because size was already checked to be at least dataStart.
  if (bytes > size - dataStart) return DdsError::kTruncated;

  out.kind = kind;
  out.format = format;
  out.width = width;
  out.height = height;
  out.depth = depth;
  out.mipLevels = levels;
  // Copies exactly the surfaces; trailing bytes are dropped.
  out.data.assign(data + dataStart, data + dataStart + bytes);
  return DdsError::kNone;
}

// [SECTION] Writing

bool WriteDds(const DdsImage& image, std::vector<uint8_t>& out) {
  bool compressed = DdsIsCompressed(image.format);
  // The format must be a DXT format or an uncompressed format whose size is known.
  if (!compressed && DdsBytesPerPixel(image.format) == 0) return false;
  // Non-volumes are written with depth 1 whatever image.depth holds.
  uint32_t depth = image.kind == DdsKind::kVolume ? image.depth : 1;
  // These are the same limits ReadDds enforces, so a written file passes them on reading.
  // mipLevels must be at least 1.
  if (image.width == 0 || image.height == 0 || image.width > kDdsMaxEdge || image.height > kDdsMaxEdge ||
      depth == 0 || depth > kDdsMaxDepth || image.mipLevels == 0 ||
      image.mipLevels > DdsFullMipCount(image.width, image.height, depth))
    return false;
  if (image.kind == DdsKind::kCube && image.width != image.height) return false;
  // The data must match the computed size exactly: no padding and no trailing bytes.
  if (image.data.size() != ImageBytes(image.format, image.kind, image.width, image.height, depth, image.mipLevels))
    return false;

  // Zero-initialised so the reserved fields, and the four-character code of mask formats, stay 0.
  uint8_t header[4 + kHeaderSize] = {};
  PutU32(header, kMagic);
  uint8_t* h = header + 4;
  uint32_t flags = kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat;
  flags |= compressed ? kFlagLinearSize : kFlagPitch;
  // With one level the flag is omitted, and ReadDds reads a missing flag as one level.
  if (image.mipLevels > 1) flags |= kFlagMipMapCount;
  if (image.kind == DdsKind::kVolume) flags |= kFlagDepth;
  PutU32(h, kHeaderSize);
  PutU32(h + 4, flags);
  PutU32(h + 8, image.height);
  PutU32(h + 12, image.width);
  // Compressed formats store the byte size of the top slice. Others store the row pitch, for
  // example 256 pixels of A8R8G8B8 is 1024.
  PutU32(h + 16, compressed ? uint32_t(DdsSliceSize(image.format, image.width, image.height))
                            : image.width * DdsBytesPerPixel(image.format));
  PutU32(h + 20, image.kind == DdsKind::kVolume ? depth : 0);
  PutU32(h + 24, image.mipLevels);
  uint8_t* pf = h + 72;
  PutU32(pf, kPixelFormatSize);
  // Mask formats write their row. Others write their code into the four-character-code field,
  // where FormatFromPixelFormat recognises both the DXT codes and the numeric ones.
  if (const MaskFormat* m = FindMaskFormat(image.format)) {
    PutU32(pf + 4, m->flags);
    PutU32(pf + 12, m->bitCount);
    PutU32(pf + 16, m->r);
    PutU32(pf + 20, m->g);
    PutU32(pf + 24, m->b);
    PutU32(pf + 28, m->a);
  } else {
    PutU32(pf + 4, kPfFourCc);
    PutU32(pf + 8, image.format);
  }
  uint32_t caps = kCapsTexture;
  if (image.mipLevels > 1) caps |= kCapsComplex | kCapsMipMap;
  if (image.kind != DdsKind::k2D) caps |= kCapsComplex;
  uint32_t caps2 = 0;
  // All six faces are flagged because data always holds six, and ReadDds rejects a legacy cube
  // with any face missing.
  if (image.kind == DdsKind::kCube) caps2 = kCaps2Cube | kCaps2AllFaces;
  if (image.kind == DdsKind::kVolume) caps2 = kCaps2Volume;
  PutU32(h + 104, caps);
  PutU32(h + 108, caps2);

  // Appends rather than replaces. out is touched only after every check has passed.
  out.insert(out.end(), header, header + sizeof header);
  out.insert(out.end(), image.data.begin(), image.data.end());
  return true;
}

// [SECTION] Conversion to RGBA

namespace {

// Widens each channel by repeating its top bits, so full scale reaches 255. Example: 5-bit 16
// gives 128 | 4 = 132, and 6-bit 63 gives 252 | 3 = 255.
void Rgb565(uint32_t c, uint8_t* rgb) {
  uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  rgb[0] = uint8_t(r << 3 | r >> 2);
  rgb[1] = uint8_t(g << 2 | g >> 4);
  rgb[2] = uint8_t(b << 3 | b >> 2);
}

// Colour part of a DXT block: 4x4 RGBA into block[16][4]; the 3-colour mode
// with transparent black exists only in DXT1.
void DecodeColourBlock(const uint8_t* p, bool dxt1, uint8_t block[16][4]) {
  // The two endpoints are little-endian 16-bit 5:6:5 colours.
  uint32_t c0 = p[0] | p[1] << 8, c1 = p[2] | p[3] << 8;
  uint8_t colours[4][4];
  Rgb565(c0, colours[0]);
  Rgb565(c1, colours[1]);
  colours[0][3] = colours[1][3] = 255;
  for (int i = 0; i < 3; ++i) {
    // Four-colour mode applies when c0 > c1, and always for DXT3/5. Example: endpoint channels 255
    // and 0 give 170 and 85.
    if (c0 > c1 || !dxt1) {
      colours[2][i] = uint8_t((2 * colours[0][i] + colours[1][i]) / 3);
      colours[3][i] = uint8_t((colours[0][i] + 2 * colours[1][i]) / 3);
    } else {
      colours[2][i] = uint8_t((colours[0][i] + colours[1][i]) / 2);
      // Three-colour mode: index 2 is the midpoint and index 3 is transparent black.
      colours[3][i] = 0;
    }
  }
  colours[2][3] = 255;
  colours[3][3] = (c0 > c1 || !dxt1) ? 255 : 0;
  uint32_t bits = ReadU32(p + 4);
  // Two bits per pixel, with pixel 0 in the lowest bits and the pixels row by row within the
  // block.
  for (int i = 0; i < 16; ++i) std::memcpy(block[i], colours[(bits >> (2 * i)) & 3], 4);
}

// A DXT3/5 block holds 8 alpha bytes followed by an 8-byte colour block.
void DecodeDxtBlock(uint32_t format, const uint8_t* p, uint8_t block[16][4]) {
  if (format == kDdsDxt1) {
    DecodeColourBlock(p, true, block);
    return;
  }
  DecodeColourBlock(p + 8, false, block);
  if (format == kDdsDxt3) {
    for (int i = 0; i < 16; ++i) {
      // Four bits per pixel, low nibble first. Multiplying by 17 maps 15 to 255.
      uint32_t a = (p[i / 2] >> ((i & 1) * 4)) & 15;
      block[i][3] = uint8_t(a * 17);
    }
    return;
  }
  // With a0 > a1, six values lie between the endpoints; otherwise four lie between them, plus 0
  // and 255. Example: a0 = 255 and a1 = 0 give alphas[2] = 6 x 255 / 7 = 218.
  uint32_t a0 = p[0], a1 = p[1];
  uint8_t alphas[8] = {uint8_t(a0), uint8_t(a1)};
  for (int i = 2; i < 8; ++i) {
    if (a0 > a1)
      alphas[i] = uint8_t(((8 - i) * a0 + (i - 1) * a1) / 7);
    else
      alphas[i] = i < 6 ? uint8_t(((6 - i) * a0 + (i - 1) * a1) / 5) : (i == 6 ? 0 : 255);
  }
  uint64_t bits = 0;
  // The 48 bits of 3-bit indices in bytes 2 to 7 are gathered into one little-endian word.
  for (int i = 0; i < 6; ++i) bits |= uint64_t(p[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) block[i][3] = alphas[(bits >> (3 * i)) & 7];
}

// Shifts the field down to bit 0, then scales it to 0..255 with rounding. Example: mask 0x7C00
// holding 16 gives (16 x 255 + 15) / 31 = 132. A zero mask gives the caller's default.
uint8_t Channel(uint32_t pixel, uint32_t mask, uint8_t missing) {
  if (mask == 0) return missing;
  uint32_t shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  uint32_t max = mask >> shift;
  uint32_t v = (pixel & mask) >> shift;
  return uint8_t((v * 255 + max / 2) / max);
}

}  // namespace

// TotalSize is 0 for an unknown format, and the data must hold every surface before any offset is
// used.
bool DdsSurfaceToRgba(const DdsImage& image, uint32_t face, uint32_t level, std::vector<uint8_t>& rgba) {
  if (face >= image.FaceCount() || level >= image.mipLevels || image.data.size() < image.TotalSize() ||
      image.TotalSize() == 0)
    return false;
  uint32_t w = image.LevelWidth(level), h = image.LevelHeight(level), d = image.LevelDepth(level);
  const uint8_t* src = image.data.data() + image.SurfaceOffset(face, level);
  const MaskFormat* mask = FindMaskFormat(image.format);
  // G16R16 has a table row but is refused here, as are formats with no row.
  if (!DdsIsCompressed(image.format) && (mask == nullptr || image.format == kDdsG16R16)) return false;
  // The output holds w x h x d pixels of 4 bytes, starting zeroed.
  rgba.assign(size_t(w) * h * d * 4, 0);
  size_t sliceBytes = size_t(DdsSliceSize(image.format, w, h));
  for (uint32_t z = 0; z < d; ++z) {
    const uint8_t* slice = src + sliceBytes * z;
    uint8_t* dst = rgba.data() + size_t(w) * h * 4 * z;
    if (DdsIsCompressed(image.format)) {
      uint32_t blockBytes = image.format == kDdsDxt1 ? 8 : 16;
      // Partial edge blocks are decoded whole, and pixels past w or h are dropped. Example: width
      // 5 gives 2 blocks per row, and x = 5 to 7 are skipped.
      uint32_t bw = (w + 3) / 4;
      for (uint32_t by = 0; by < (h + 3) / 4; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
          uint8_t block[16][4];
          DecodeDxtBlock(image.format, slice + (size_t(by) * bw + bx) * blockBytes, block);
          for (uint32_t i = 0; i < 16; ++i) {
            uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
            if (x < w && y < h) std::memcpy(dst + (size_t(y) * w + x) * 4, block[i], 4);
          }
        }
      }
      continue;
    }
    uint32_t bpp = mask->bitCount / 8;
    bool luminance = (mask->flags & kPfLuminance) != 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
      uint32_t pixel = 0;
      // Builds the pixel little-endian from its bpp bytes.
      for (uint32_t b = 0; b < bpp; ++b) pixel |= uint32_t(slice[i * bpp + b]) << (8 * b);
      uint8_t* o = dst + i * 4;
      if (luminance) {
        // Luminance formats copy the r-masked value into all three colour bytes.
        o[0] = o[1] = o[2] = Channel(pixel, mask->r, 255);
      } else {
        // A8 has no colour masks, so its pixels come out black with their alpha.
        o[0] = Channel(pixel, mask->r, image.format == kDdsA8 ? 0 : 255);
        o[1] = Channel(pixel, mask->g, image.format == kDdsA8 ? 0 : 255);
        o[2] = Channel(pixel, mask->b, image.format == kDdsA8 ? 0 : 255);
      }
      // Formats without an alpha mask come out opaque.
      o[3] = Channel(pixel, mask->a, 255);
    }
  }
  return true;
}
