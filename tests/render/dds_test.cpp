// DDS reader and writer: files written by ImageMagick read back with the right
// pixels, round trips of every kind and format, our files read by ImageMagick
// (when it is installed), and damaged headers refused without reading outside
// the block.
#include "render/dds.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

#include "../support/tool_runner.h"

namespace {

// Tests the DDS reader and writer built around DdsImage: ReadDds parses a byte block into an
// image, WriteDds produces the block, DdsSurfaceToRgba decodes one surface to 8-bit RGBA, and
// LevelSize, SurfaceOffset and TotalSize give the layout of the pixel data. Fixture files come
// from the test data folder. Other images are made by MakeImage, filled with a byte pattern and
// sized by TotalSize. Damaged files are made by patching one field of a file that WriteDds
// produced. Parameterised suites run one body over each listed case, and the ImageMagick test is
// skipped when no converter is found.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KETRA_TEST_DATA) + "/dds/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Rgba {
  uint8_t r, g, b, a;
};

Rgba PixelAt(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
  // The offset is computed in size_t so that row times width cannot wrap in 32 bits. There are
  // four bytes per pixel, in R, G, B, A order.
  const uint8_t* p = rgba.data() + (size_t(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Every fixture holds the same 8 x 8 picture: red, green / blue, transparent white quadrants.
struct FixtureCase {
  const char* file;
  uint32_t format;
  uint32_t mipLevels;
  bool hasAlpha;
};

class DdsFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(DdsFixture, ReadsImageMagickFilesWithTheirPixels) {
  const FixtureCase& c = GetParam();
  std::vector<uint8_t> bytes = ReadFixture(c.file);
  // An unreadable fixture yields an empty vector, so this assertion catches a missing file before
  // parsing.
  ASSERT_FALSE(bytes.empty());
  DdsImage image;
  ASSERT_EQ(ReadDds(bytes.data(), bytes.size(), image), DdsError::kNone);
  EXPECT_EQ(image.kind, DdsKind::k2D);
  EXPECT_EQ(image.format, c.format);
  EXPECT_EQ(image.width, 8u);
  EXPECT_EQ(image.height, 8u);
  EXPECT_EQ(image.mipLevels, c.mipLevels);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(DdsSurfaceToRgba(image, 0, 0, rgba));
  ASSERT_EQ(rgba.size(), 8u * 8 * 4);
  // x and y in {0, 3} are corners of the top-left 4 x 4 quadrant; adding 4 moves to the same spots
  // in the other quadrants.
  for (uint32_t y : {0u, 3u}) {
    for (uint32_t x : {0u, 3u}) {
      Rgba red = PixelAt(rgba, 8, x, y), green = PixelAt(rgba, 8, x + 4, y), blue = PixelAt(rgba, 8, x, y + 4);
      EXPECT_EQ((std::array<int, 4>{red.r, red.g, red.b, red.a}), (std::array<int, 4>{255, 0, 0, 255}));
      EXPECT_EQ((std::array<int, 4>{green.r, green.g, green.b, green.a}), (std::array<int, 4>{0, 255, 0, 255}));
      EXPECT_EQ((std::array<int, 4>{blue.r, blue.g, blue.b, blue.a}), (std::array<int, 4>{0, 0, 255, 255}));
      if (c.hasAlpha) {
        // The alpha of the transparent white quadrant is checked only for formats that carry
        // alpha.
        EXPECT_EQ(PixelAt(rgba, 8, x + 4, y + 4).a, 0);
      }
    }
  }
  // The smallest level of a mip chain is a real surface of its own.
  if (c.mipLevels > 1) {
    ASSERT_TRUE(DdsSurfaceToRgba(image, 0, c.mipLevels - 1, rgba));
    // For the 4-level fixture the chain is 8, 4, 2, 1, so the last level is 1 x 1, giving 4 bytes
    // of RGBA.
    EXPECT_EQ(rgba.size(), size_t(image.LevelWidth(c.mipLevels - 1)) * image.LevelHeight(c.mipLevels - 1) * 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DdsFixture,
                         ::testing::Values(FixtureCase{"im_dxt1.dds", kDdsDxt1, 1, false},
                                           FixtureCase{"im_dxt5.dds", kDdsDxt5, 1, true},
                                           FixtureCase{"im_dxt5_mips.dds", kDdsDxt5, 4, true},
                                           FixtureCase{"im_argb.dds", kDdsA8R8G8B8, 1, true},
                                           FixtureCase{"im_xrgb.dds", kDdsR8G8B8, 1, false}));

DdsImage MakeImage(DdsKind kind, uint32_t format, uint32_t width, uint32_t height, uint32_t depth,
                   uint32_t levels) {
  DdsImage image;
  image.kind = kind;
  image.format = format;
  image.width = width;
  image.height = height;
  image.depth = depth;
  image.mipLevels = levels;
  // Sizing data by TotalSize keeps it consistent with the header fields; the wrongSize case shows
  // that WriteDds refuses a mismatch.
  image.data.resize(image.TotalSize());
  // The i / 251 term shifts the pattern so it does not repeat every 256 bytes, so a misplaced or
  // dropped byte shows in a comparison.
  for (size_t i = 0; i < image.data.size(); ++i) image.data[i] = uint8_t(i * 7 + i / 251);
  return image;
}

struct RoundTripCase {
  DdsKind kind;
  uint32_t format;
  uint32_t width, height, depth, levels;
};

class DdsRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(DdsRoundTrip, WrittenFileReadsBackUnchanged) {
  const RoundTripCase& c = GetParam();
  DdsImage image = MakeImage(c.kind, c.format, c.width, c.height, c.depth, c.levels);
  ASSERT_GT(image.data.size(), 0u);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(WriteDds(image, bytes));
  // The written file is the 128-byte header followed directly by the pixel data, with nothing
  // after it.
  EXPECT_EQ(bytes.size(), 128 + image.data.size());
  EXPECT_TRUE(IsDdsFile(bytes.data(), bytes.size()));
  DdsImage back;
  ASSERT_EQ(ReadDds(bytes.data(), bytes.size(), back), DdsError::kNone);
  EXPECT_EQ(back.kind, c.kind);
  EXPECT_EQ(back.format, c.format);
  EXPECT_EQ(back.width, c.width);
  EXPECT_EQ(back.height, c.height);
  // Depth is carried only for volumes; other kinds read back with depth 1.
  EXPECT_EQ(back.depth, c.kind == DdsKind::kVolume ? c.depth : 1u);
  EXPECT_EQ(back.mipLevels, c.levels);
  EXPECT_EQ(back.data, image.data);
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndFormats, DdsRoundTrip,
    ::testing::Values(RoundTripCase{DdsKind::k2D, kDdsDxt1, 16, 8, 1, 5},
                      RoundTripCase{DdsKind::k2D, kDdsDxt3, 6, 6, 1, 3},  // edges not a multiple of 4
                      RoundTripCase{DdsKind::k2D, kDdsDxt5, 4, 4, 1, 1},
                      RoundTripCase{DdsKind::k2D, kDdsA8R8G8B8, 5, 3, 1, 3},
                      RoundTripCase{DdsKind::k2D, kDdsX8R8G8B8, 2, 2, 1, 2},
                      RoundTripCase{DdsKind::k2D, kDdsA8B8G8R8, 3, 1, 1, 1},
                      RoundTripCase{DdsKind::k2D, kDdsR8G8B8, 3, 3, 1, 2},
                      RoundTripCase{DdsKind::k2D, kDdsR5G6B5, 4, 2, 1, 1},
                      RoundTripCase{DdsKind::k2D, kDdsA1R5G5B5, 4, 2, 1, 1},
                      RoundTripCase{DdsKind::k2D, kDdsX1R5G5B5, 4, 2, 1, 1},
                      RoundTripCase{DdsKind::k2D, kDdsA4R4G4B4, 4, 2, 1, 1},
                      RoundTripCase{DdsKind::k2D, kDdsL8, 7, 2, 1, 1},
                      RoundTripCase{DdsKind::k2D, kDdsA8L8, 2, 7, 1, 1},
                      RoundTripCase{DdsKind::k2D, kDdsA8, 1, 1, 1, 1},
                      RoundTripCase{DdsKind::k2D, kDdsA16B16G16R16F, 2, 2, 1, 2},
                      RoundTripCase{DdsKind::k2D, kDdsR32F, 2, 2, 1, 1},
                      RoundTripCase{DdsKind::kCube, kDdsDxt1, 8, 8, 1, 4},
                      RoundTripCase{DdsKind::kCube, kDdsA8R8G8B8, 4, 4, 1, 1},
                      RoundTripCase{DdsKind::kVolume, kDdsA8R8G8B8, 4, 4, 4, 3},
                      RoundTripCase{DdsKind::kVolume, kDdsDxt5, 8, 4, 2, 2}));

TEST(Dds, SurfacesOfACubeAreLaidOutFaceByFace) {
  DdsImage cube = MakeImage(DdsKind::kCube, kDdsA8R8G8B8, 4, 4, 1, 3);
  // Level sizes 64, 16, 4 bytes per face.
  EXPECT_EQ(cube.LevelSize(0), 64u);
  EXPECT_EQ(cube.LevelSize(2), 4u);
  // Level 1 of face 0 starts after level 0's 64 bytes. Each face holds its whole chain, 64 + 16 +
  // 4 = 84 bytes, before the next face starts.
  EXPECT_EQ(cube.SurfaceOffset(0, 1), 64u);
  EXPECT_EQ(cube.SurfaceOffset(1, 0), 84u);
  // For face 5, level 2: five whole faces (420 bytes) plus levels 0 and 1 of that face (80 bytes),
  // 500 in all.
  EXPECT_EQ(cube.SurfaceOffset(5, 2), 5 * 84u + 80u);
  EXPECT_EQ(cube.TotalSize(), 6 * 84u);
  DdsImage volume = MakeImage(DdsKind::kVolume, kDdsL8, 4, 4, 4, 3);
  EXPECT_EQ(volume.LevelSize(0), 64u);
  EXPECT_EQ(volume.LevelSize(1), 8u);  // 2 x 2 x 2
  // The total is 64 + 8 + 1: the 1 x 1 x 1 last level adds one byte of L8.
  EXPECT_EQ(volume.TotalSize(), 73u);
}

TEST(Dds, DecodesKnownDxtBlocks) {
  // DXT1 in its three-colour mode (colour0 <= colour1): index 3 is transparent black.
  DdsImage dxt1 = MakeImage(DdsKind::k2D, kDdsDxt1, 4, 4, 1, 1);
  const uint8_t block1[8] = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0xE4, 0xE4, 0xE4};  // indices 0 1 2 3 per row
  std::copy(block1, block1 + 8, dxt1.data.begin());
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(DdsSurfaceToRgba(dxt1, 0, 0, rgba));
  // The first row is expected as black, white, their mid grey, then transparent black, as four
  // RGBA pixels.
  const uint8_t row1[16] = {0, 0, 0, 255, 255, 255, 255, 255, 127, 127, 127, 255, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(row1, row1 + 16, rgba.begin()));

  // DXT3: explicit 4-bit alpha; DXT5: interpolated alpha (a0 = 255, a1 = 0, index 2 = 218).
  DdsImage dxt3 = MakeImage(DdsKind::k2D, kDdsDxt3, 4, 4, 1, 1);
  const uint8_t block3[16] = {0xF0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0, 0x1F, 0, 0, 0, 0, 0};
  std::copy(block3, block3 + 16, dxt3.data.begin());
  ASSERT_TRUE(DdsSurfaceToRgba(dxt3, 0, 0, rgba));
  // Only the first two pixels are compared: both blue, with alpha 0 then 255.
  EXPECT_EQ((std::array<int, 8>{rgba[0], rgba[1], rgba[2], rgba[3], rgba[4], rgba[5], rgba[6], rgba[7]}),
            (std::array<int, 8>{0, 0, 255, 0, 0, 0, 255, 255}));

  DdsImage dxt5 = MakeImage(DdsKind::k2D, kDdsDxt5, 4, 4, 1, 1);
  const uint8_t block5[16] = {255, 0, 0x0A, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  std::copy(block5, block5 + 16, dxt5.data.begin());
  ASSERT_TRUE(DdsSurfaceToRgba(dxt5, 0, 0, rgba));
  // Alpha indices 2, 1, 0 for the first three pixels.
  EXPECT_EQ(rgba[3], 218);
  EXPECT_EQ(rgba[7], 0);
  EXPECT_EQ(rgba[11], 255);
  EXPECT_EQ(rgba[0], 255);
}

TEST(Dds, WriterRefusesImagesThatAreNotValid) {
  std::vector<uint8_t> out;
  DdsImage wrongSize = MakeImage(DdsKind::k2D, kDdsA8R8G8B8, 4, 4, 1, 1);
  // This leaves the data one byte short of TotalSize.
  wrongSize.data.pop_back();
  DdsImage notSquareCube = MakeImage(DdsKind::kCube, kDdsA8R8G8B8, 4, 2, 1, 1);
  DdsImage tooManyLevels = MakeImage(DdsKind::k2D, kDdsA8R8G8B8, 4, 4, 1, 1);
  // A 4 x 4 chain has only three levels (4, 2, 1).
  tooManyLevels.mipLevels = 4;
  DdsImage unknownFormat = MakeImage(DdsKind::k2D, kDdsA8R8G8B8, 4, 4, 1, 1);
  unknownFormat.format = 99;
  for (const DdsImage* image : {&wrongSize, &notSquareCube, &tooManyLevels, &unknownFormat}) {
    EXPECT_FALSE(WriteDds(*image, out));
    // out is reused across the cases and must be empty after each refusal.
    EXPECT_TRUE(out.empty());
  }
}

// Damaged files, made by patching one field of a good file.
struct DamageCase {
  const char* what;
  size_t offset;   // byte to patch, SIZE_MAX: cut the file to `value` bytes
  uint32_t value;  // 32-bit little-endian value written at offset
  DdsError expected;
};

class DdsDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DdsDamage, IsRefusedWithItsReason) {
  const DamageCase& c = GetParam();
  DdsImage image = MakeImage(DdsKind::k2D, kDdsDxt1, 8, 8, 1, 4);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(WriteDds(image, bytes));
  if (c.offset == SIZE_MAX) {
    // In cutting mode the file keeps only its first value bytes.
    bytes.resize(c.value);
  } else {
    // Writes value little-endian over the four bytes starting at offset.
    for (int i = 0; i < 4; ++i) bytes[c.offset + i] = uint8_t(c.value >> (8 * i));
  }
  DdsImage out;
  // A sentinel: ReadDds must leave out alone when it fails, which the second check verifies.
  out.width = 77;
  // The exact sized copy keeps AddressSanitizer watching the end of the block.
  std::vector<uint8_t> exact(bytes.begin(), bytes.end());
  EXPECT_EQ(ReadDds(exact.data(), exact.size(), out), c.expected) << c.what;
  EXPECT_EQ(out.width, 77u) << "the image is untouched on failure: " << c.what;
}

// Offsets are byte positions in the file, magic included. The 8 x 8 DXT1 chain of four levels
// holds 32 + 8 + 8 + 8 bytes (one 8-byte block per started 4 x 4 area), so 128 + 56 - 1 is the
// good file less its final byte. A height of 16384 passes the header checks but claims far more
// pixel data than follows, so it is reported as truncated rather than as a bad header.
INSTANTIATE_TEST_SUITE_P(
    Headers, DdsDamage,
    ::testing::Values(DamageCase{"empty", SIZE_MAX, 0, DdsError::kTooSmall},
                      DamageCase{"header cut", SIZE_MAX, 100, DdsError::kTooSmall},
                      DamageCase{"last byte missing", SIZE_MAX, 128 + 32 + 8 + 8 + 8 - 1, DdsError::kTruncated},
                      DamageCase{"no pixels", SIZE_MAX, 128, DdsError::kTruncated},
                      DamageCase{"magic", 0, 0x20534445, DdsError::kNotDds},
                      DamageCase{"header size", 4, 123, DdsError::kBadHeader},
                      DamageCase{"zero height", 12, 0, DdsError::kBadHeader},
                      DamageCase{"huge width", 16, 0x7FFFFFFF, DdsError::kBadHeader},
                      DamageCase{"more levels than the chain", 28, 5, DdsError::kBadHeader},
                      DamageCase{"unknown four-character code", 84, 0x31315858, DdsError::kUnsupportedFormat},
                      DamageCase{"partial cube map", 112, 0x200 | 0x400, DdsError::kBadHeader},
                      DamageCase{"cube and volume", 112, 0x200 | 0xFC00 | 0x200000, DdsError::kBadHeader},
                      DamageCase{"large claimed size", 12, 16384, DdsError::kTruncated}));

TEST(Dds, ReadsTheExtendedHeaderForACubeMap) {
  DdsImage image = MakeImage(DdsKind::k2D, kDdsDxt5, 4, 4, 1, 1);
  // Six faces of one 16-byte DXT5 block each: the data a 4 x 4 cube needs.
  image.data.resize(6 * 16);
  std::vector<uint8_t> bytes;
  DdsImage plain = MakeImage(DdsKind::k2D, kDdsDxt5, 4, 4, 1, 1);
  ASSERT_TRUE(WriteDds(plain, bytes));
  // Only the 128-byte header of a plain file is kept. Its four-character code becomes DX10, and
  // the 20-byte extension and the cube data are appended after it.
  bytes.resize(128);
  const uint8_t dx10[4] = {'D', 'X', '1', '0'};
  std::copy(dx10, dx10 + 4, bytes.begin() + 84);
  const uint32_t extension[5] = {77, 3, 0x4, 1, 0};  // BC3, 2D, cube, one element
  for (uint32_t v : extension)
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  bytes.insert(bytes.end(), image.data.begin(), image.data.end());
  DdsImage out;
  ASSERT_EQ(ReadDds(bytes.data(), bytes.size(), out), DdsError::kNone);
  EXPECT_EQ(out.kind, DdsKind::kCube);
  EXPECT_EQ(out.format, kDdsDxt5);
  EXPECT_EQ(out.data, image.data);
  // A texture array has nothing to become.
  bytes[128 + 12] = 2;
  EXPECT_EQ(ReadDds(bytes.data(), bytes.size(), out), DdsError::kUnsupportedFormat);
}

// ImageMagick is an independent reader: what it decodes from our files must be our pixels.
std::string FindImageMagick() {
  // The first executable path in the list wins; an empty result makes the test skip.
  for (const char* path : {"/usr/bin/convert-im6.q16", "/usr/bin/convert-im6", "/usr/bin/magick"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

TEST(Dds, ImageMagickReadsOurFiles) {
  std::string convert = FindImageMagick();
  if (convert.empty()) GTEST_SKIP() << "ImageMagick is not installed";
  for (uint32_t format : {kDdsA8R8G8B8, kDdsDxt1, kDdsDxt5}) {
    // Two solid 4 x 4 blocks, so DXT holds the colours exactly.
    DdsImage image;
    image.format = kDdsA8R8G8B8;
    image.width = 8;
    image.height = 4;
    image.data.resize(image.TotalSize());
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 8; ++x) {
        // Rows are 8 pixels of 4 bytes; the left half is green and the right half blue.
        uint8_t* p = image.data.data() + (y * 8 + x) * 4;  // B, G, R, A in memory
        p[0] = x < 4 ? 0 : 255;
        p[1] = x < 4 ? 255 : 0;
        p[2] = 0;
        p[3] = 255;
      }
    if (format != kDdsA8R8G8B8) {
      // Solid blocks: colour0 = colour1 = the colour, every index 0.
      DdsImage packed;
      packed.format = format;
      packed.width = 8;
      packed.height = 4;
      packed.data.assign(packed.TotalSize(), 0);
      uint32_t blockBytes = format == kDdsDxt1 ? 8 : 16;
      for (int b = 0; b < 2; ++b) {
        // For DXT5 the colour half is the last 8 bytes of each 16-byte block, after the alpha
        // half; a DXT1 block is colour only, so the offset is 0.
        uint8_t* block = packed.data.data() + b * blockBytes + (blockBytes - 8);
        uint16_t colour = b == 0 ? 0x07E0 : 0x001F;  // green, blue
        block[0] = block[2] = uint8_t(colour);
        block[1] = block[3] = uint8_t(colour >> 8);
        // Both alpha endpoints are 255 and every index is 0, so every pixel stays opaque.
        if (format == kDdsDxt5) packed.data[b * blockBytes] = packed.data[b * blockBytes + 1] = 255;
      }
      image = packed;
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteDds(image, bytes));
    char path[] = "/tmp/ketra_dds_XXXXXX";
    // mkstemp needs XXXXXX at the end of the name, so the .dds suffix is added afterwards by
    // renaming.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    std::string dds = std::string(path) + ".dds";
    std::rename(path, dds.c_str());
    // rgba:- with -depth 8 asks for raw 8-bit RGBA on standard output: 8 x 4 pixels of 4 bytes,
    // 128 bytes in all.
    std::string command = convert + " " + dds + " -depth 8 rgba:-";
    const std::string output = RunCommand(command, Capture::kOutputOnly).output;  // binary: no messages
    std::vector<uint8_t> decoded(output.begin(), output.end());
    // The file is removed before the assertions, so a failing one does not leave it behind.
    std::remove(dds.c_str());
    ASSERT_EQ(decoded.size(), 8u * 4 * 4) << "format " << format;
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 8; ++x) {
        Rgba p = PixelAt(decoded, 8, x, y);
        EXPECT_EQ(p.r, 0);
        EXPECT_EQ(p.g, x < 4 ? 255 : 0) << "format " << format << " at " << x << "," << y;
        EXPECT_EQ(p.b, x < 4 ? 0 : 255);
        EXPECT_EQ(p.a, 255);
      }
  }
}

}  // namespace
