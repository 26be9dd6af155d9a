// DDS image files: reading from a memory block with explicit bounds and
// writing, for 2D textures, cube maps and volumes with their mip chains, in
// DXT1/3/5 and the common uncompressed formats. No dependencies beyond the
// C++ library; format numbers are the render device's format codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The pixel formats a DDS file may hold here (values are the device's format codes).
enum DdsFormat : uint32_t {
  kDdsUnknown = 0,
  kDdsR8G8B8 = 20,
  kDdsA8R8G8B8 = 21,
  kDdsX8R8G8B8 = 22,
  kDdsR5G6B5 = 23,
  kDdsX1R5G5B5 = 24,
  kDdsA1R5G5B5 = 25,
  kDdsA4R4G4B4 = 26,
  kDdsA8 = 28,
  kDdsA8B8G8R8 = 32,
  kDdsX8B8G8R8 = 33,
  kDdsG16R16 = 34,
  kDdsA16B16G16R16 = 36,
  kDdsL8 = 50,
  kDdsA8L8 = 51,
  kDdsR16F = 111,
  kDdsG16R16F = 112,
  kDdsA16B16G16R16F = 113,
  kDdsR32F = 114,
  kDdsG32R32F = 115,
  kDdsA32B32G32R32F = 116,
  kDdsDxt1 = 0x31545844,  // 'DXT1'
  kDdsDxt3 = 0x33545844,  // 'DXT3'
  kDdsDxt5 = 0x35545844,  // 'DXT5'
};

enum class DdsKind { k2D = 0, kCube = 1, kVolume = 2 };  // the texture kinds 0, 1, 2

enum class DdsError {
  kNone,
  kTooSmall,           // shorter than the magic and header
  kNotDds,             // no "DDS " magic
  kBadHeader,          // header sizes, dimensions or mip count out of range
  kUnsupportedFormat,  // a pixel format we do not read
  kTruncated,          // the pixel data runs past the end of the block
};
const char* DdsErrorText(DdsError error);

// Largest edge and depth accepted; bigger claims are treated as damage so a
// few header bytes can never make us allocate gigabytes.
constexpr uint32_t kDdsMaxEdge = 16384;
constexpr uint32_t kDdsMaxDepth = 2048;

// One image with all its surfaces. data holds them in file order: for each
// face (6 for a cube: +X, -X, +Y, -Y, +Z, -Z; else 1) the levels from the
// largest down, each level tightly packed (rows of whole pixels or 4x4
// blocks; a volume level holds all its slices).
struct DdsImage {
  DdsKind kind = DdsKind::k2D;
  uint32_t format = kDdsUnknown;
  uint32_t width = 0, height = 0, depth = 1;
  uint32_t mipLevels = 1;
  std::vector<uint8_t> data;

  uint32_t FaceCount() const { return kind == DdsKind::kCube ? 6 : 1; }
  // Size of one level of one face; offset of that surface in data.
  size_t LevelSize(uint32_t level) const;
  size_t SurfaceOffset(uint32_t face, uint32_t level) const;
  uint32_t LevelWidth(uint32_t level) const;
  uint32_t LevelHeight(uint32_t level) const;
  uint32_t LevelDepth(uint32_t level) const;
  // Bytes all surfaces need (what data must hold).
  size_t TotalSize() const;
};

bool DdsIsCompressed(uint32_t format);
// Bytes per pixel of an uncompressed format we know; 0 for block formats and unknown ones.
uint32_t DdsBytesPerPixel(uint32_t format);
// Bytes of one width x height slice (whole 4x4 blocks for DXT); 0 for an unknown format.
uint64_t DdsSliceSize(uint32_t format, uint32_t width, uint32_t height);
// Number of levels of a full mip chain down to 1 x 1 x 1.
uint32_t DdsFullMipCount(uint32_t width, uint32_t height, uint32_t depth);

// True when the block starts like a DDS file (magic and header size).
bool IsDdsFile(const uint8_t* data, size_t size);
// Reads a whole file image. Trailing bytes after the last surface are ignored.
DdsError ReadDds(const uint8_t* data, size_t size, DdsImage& out);
// Appends the file bytes of image to out. False (out unchanged) when the
// image does not describe a valid DDS (unknown format, bad sizes, data of the
// wrong size).
bool WriteDds(const DdsImage& image, std::vector<uint8_t>& out);

// Converts one surface to 8-bit RGBA (R, G, B, A bytes per pixel, rows
// top-down, all slices of a volume level one after the other). Handles DXT1/3/5
// and the 8-bit-per-channel, 16-bit and luminance/alpha formats; false for
// the others (the 16-bit-per-channel and float ones).
bool DdsSurfaceToRgba(const DdsImage& image, uint32_t face, uint32_t level, std::vector<uint8_t>& rgba);
