// Texture loading: every picture format decoded with its pixels, conversions
// (S3TC and 16-bit), resizing and mip chains, damaged files refused, and a
// textured quad drawn headless from each format, a cube map and a DDS save.
#include "../support/headless_device.h"
#include "../support/pixels.h"
#include "render/texture_loader.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

#include "platform/window_system.h"
#include "render/geometry_buffers.h"

namespace {

// Reads a fixture from the test-data folder; a file that cannot be opened gives an empty vector,
// which the decode test asserts against.
std::vector<uint8_t> ReadData(const std::string& path) {
  std::ifstream in(std::string(KETRA_TEST_DATA) + "/" + path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The fixtures: 8 x 8, red / green on top, blue / white (transparent where
// the format has alpha) below.
struct PictureCase {
  const char* file;
  int tolerance;  // JPEG is lossy
  // True where the fixture's lower-right quadrant is transparent, so the alpha check applies to
  // it.
  bool alpha;
};

// The four picture formats, then DDS files in DXT1, DXT5, ARGB and XRGB, all of the same 8 x 8
// picture.
const PictureCase kPictures[] = {
    {"textures/quad.png", 0, true}, {"textures/quad.tga", 0, true}, {"textures/quad.bmp", 0, false},
    {"textures/quad.jpg", 8, false}, {"dds/im_dxt1.dds", 0, false}, {"dds/im_dxt5.dds", 0, true},
    {"dds/im_argb.dds", 0, true}, {"dds/im_xrgb.dds", 0, false},
};

// Checks pixels (1, 1), (6, 1) and (1, 6), one in each of three quadrants, for red, green and blue
// within tolerance and fully opaque; with alpha, pixel (6, 6) must have alpha 0; width is the row
// length in pixels, four bytes each.
void ExpectQuadrants(const std::vector<uint8_t>& rgba, uint32_t width, int tolerance, bool alpha, const char* what) {
  struct Spot {
    uint32_t x, y;
    int r, g, b;
  };
  for (const Spot& s : {Spot{1, 1, 255, 0, 0}, Spot{6, 1, 0, 255, 0}, Spot{1, 6, 0, 0, 255}}) {
    const uint8_t* p = rgba.data() + (size_t(s.y) * width + s.x) * 4;
    EXPECT_NEAR(p[0], s.r, tolerance) << what << " at " << s.x << "," << s.y;
    EXPECT_NEAR(p[1], s.g, tolerance) << what << " at " << s.x << "," << s.y;
    EXPECT_NEAR(p[2], s.b, tolerance) << what << " at " << s.x << "," << s.y;
    EXPECT_EQ(p[3], 255) << what;
  }
  if (alpha) {
    EXPECT_EQ(rgba[(6 * width + 6) * 4 + 3], 0) << what;
  }
}

TEST(TextureLoader, DecodesEveryPictureFormat) {
  for (const PictureCase& c : kPictures) {
    std::vector<uint8_t> bytes = ReadData(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    DdsImage image;
    std::string error;
    ASSERT_TRUE(DecodeImageFile(bytes.data(), bytes.size(), image, &error)) << c.file << ": " << error;
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 8u);
    std::vector<uint8_t> rgba;
    // Surface 0 at mip level 0 is turned into RGBA for the check.
    ASSERT_TRUE(DdsSurfaceToRgba(image, 0, 0, rgba)) << c.file;
    ExpectQuadrants(rgba, 8, c.tolerance, c.alpha, c.file);
  }
}

// Pictures without alpha come as X8R8G8B8, so that draws know their texels
// are opaque; those with alpha keep it; DDS files keep their own format.
TEST(TextureLoader, PicturesWithoutAlphaDecodeAsXrgb) {
  for (const PictureCase& c : kPictures) {
    std::vector<uint8_t> bytes = ReadData(c.file);
    DdsImage image;
    ASSERT_TRUE(DecodeImageFile(bytes.data(), bytes.size(), image)) << c.file;
    // rfind at position 0 only tests whether the path starts with dds/; DDS files keep their
    // stored format, so only the other files have their format checked.
    bool dds = std::string(c.file).rfind("dds/", 0) == 0;
    if (!dds) {
      EXPECT_EQ(image.format, uint32_t(c.alpha ? kDdsA8R8G8B8 : kDdsX8R8G8B8)) << c.file;
    }
    // The alpha flag is compared only for the two 32-bit formats, where it must agree with the
    // fixture.
    if (image.format == kDdsA8R8G8B8 || image.format == kDdsX8R8G8B8) {
      EXPECT_EQ(TextureFormatHasAlpha(image.format), c.alpha) << c.file;
    }
  }
  EXPECT_FALSE(TextureFormatHasAlpha(kDdsR5G6B5));
  EXPECT_TRUE(TextureFormatHasAlpha(kDdsDxt1));  // one bit of it, maybe
  // Format 0 is reported as having alpha.
  EXPECT_TRUE(TextureFormatHasAlpha(0));
}

TEST(TextureLoader, RefusesDamagedPictures) {
  std::vector<uint8_t> png = ReadData("textures/quad.png");
  // The first 40 bytes of the PNG, and the DXT1 DDS cut to 130 bytes, stand beside an empty input
  // and three stray bytes; each must fail and leave an error message.
  std::vector<uint8_t> cut(png.begin(), png.begin() + 40);
  std::vector<uint8_t> dds = ReadData("dds/im_dxt1.dds");
  dds.resize(130);
  const std::vector<uint8_t> cases[] = {{}, {'x', 'y', 'z'}, cut, dds};
  for (const auto& bytes : cases) {
    DdsImage image;
    std::string error;
    EXPECT_FALSE(DecodeImageFile(bytes.data(), bytes.size(), image, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(TextureLoader, ConvertsResizesAndBuildsMipChains) {
  std::vector<uint8_t> png = ReadData("textures/quad.png");
  struct Case {
    uint32_t format;
    size_t bytes;
  };
  // Sizes for one 8 x 8 level: four 4 x 4 blocks at 16 bytes for DXT5 and DXT3 or 8 for DXT1, 64
  // texels at 2 bytes for the 16-bit formats and 4 for X8R8G8B8.
  for (Case c : {Case{kDdsDxt5, 64}, Case{kDdsDxt1, 32}, Case{kDdsDxt3, 64}, Case{kDdsR5G6B5, 128},
                 Case{kDdsA1R5G5B5, 128}, Case{kDdsA4R4G4B4, 128}, Case{kDdsX8R8G8B8, 256}}) {
    DdsImage image;
    // Each conversion starts from a fresh decode of the PNG.
    ASSERT_TRUE(DecodeImageFile(png.data(), png.size(), image));
    ASSERT_TRUE(ConvertImage(image, c.format)) << c.format;
    EXPECT_EQ(image.data.size(), c.bytes) << c.format;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(DdsSurfaceToRgba(image, 0, 0, rgba));
    // DXT1, R5G6B5 and X8R8G8B8 are spared the transparency check; the other formats must keep
    // pixel (6, 6) transparent.
    bool alpha = c.format != kDdsDxt1 && c.format != kDdsR5G6B5 && c.format != kDdsX8R8G8B8;
    ExpectQuadrants(rgba, 8, 0, alpha, "converted");
  }
  DdsImage image;
  ASSERT_TRUE(DecodeImageFile(png.data(), png.size(), image));
  // With 0, the chain runs down to 1 x 1: levels of 8, 4, 2 and 1 texels across, 4 bytes a texel,
  // 340 bytes in all.
  ASSERT_TRUE(BuildMipChain(image, 0));
  EXPECT_EQ(image.mipLevels, 4u);
  EXPECT_EQ(image.data.size(), size_t(4) * (64 + 16 + 4 + 1));
  // Resizing to 16 x 4 drops the chain to a single level of 16 * 4 * 4 = 256 bytes.
  ASSERT_TRUE(ResizeImage(image, 16, 4));
  EXPECT_EQ(image.mipLevels, 1u);
  EXPECT_EQ(image.data.size(), 16u * 4 * 4);
  EXPECT_FALSE(ConvertImage(image, kDdsA16B16G16R16F));  // no encoder for it
}

constexpr uint32_t kW = 256, kH = 192;

class TexturesOnDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = OpenHeadlessWindow("texture test", kW, kH);
    ASSERT_NE(window_, kNoWindow);
  }
  static void TearDownTestSuite() { VideoShutdown(); }
  // Each test gets a fresh device, a viewport over the whole window and one four-vertex screen
  // quad to draw with.
  void SetUp() override {
    ASSERT_EQ(CreateHeadlessDevice(device_, window_, kW, kH), 0);
    ASSERT_EQ(device_.SetViewport(0, 0, kW, kH), 0);
    buffers_ = std::make_unique<GeometryBuffers>(device_);
    buffers_->Initialize(window_);
    buffers_->CreateVertexBuffer(quad_, FormatScreen, 4);
  }
  void TearDown() override {
    buffers_.reset();
    device_.RestoreGammaAndRelease();
  }
  // Draws the texture over the whole viewport, point-sampled, on grey.
  void DrawTextured(GpuTexture* texture) {
    GpuDevice& d = *device_.Device();
    // The quad covers the whole viewport with texture coordinates 0 to 1; point sampling with no
    // mip filter makes each quarter of the screen show one texel quadrant.
    buffers_->SetQuad(quad_, 0, 0, 1, 1, 0xFFFFFFFF, 0, 0, 1, 1, 0.5f);
    d.Clear(0, nullptr, 0x3, 0xFF808080, 1.f, 0);
    d.BeginScene();
    d.SetRenderState(kRsZEnable, 0);
    d.SetRenderState(kRsLighting, 0);
    d.SetRenderState(kRsCullMode, kCullNone);
    d.SetRenderState(kRsAlphaBlendEnable, 0);
    d.SetTexture(0, texture);
    d.SetSamplerState(0, kSampMinFilter, kFilterPoint);
    d.SetSamplerState(0, kSampMagFilter, kFilterPoint);
    d.SetSamplerState(0, kSampMipFilter, kFilterNone);
    d.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    d.SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    d.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    buffers_->Select(0, quad_);
    device_.DrawPrimitive(kPrimTriangleStrip, 0, 2);
    d.EndScene();
    // Stage 0 is cleared so it no longer names the texture the caller releases next.
    d.SetTexture(0, nullptr);
  }
  // Masks off alpha, leaving 0xRRGGBB.
  uint32_t Pixel(uint32_t x, uint32_t y) { return BackBufferPixel(*device_.Device(), x, y) & 0xFFFFFF; }

  static inline WindowHandle window_ = kNoWindow;
  RenderDevice device_;
  std::unique_ptr<GeometryBuffers> buffers_;
  int quad_ = -1;
};

TEST_F(TexturesOnDevice, TexturedQuadFromEachFormat) {
  for (const PictureCase& c : kPictures) {
    // Format 0 keeps the file's own format; DXT5 converts to it.
    for (uint32_t format : {0u, uint32_t(kDdsDxt5)}) {  // the file's own format, then compressed
      std::vector<uint8_t> bytes = ReadData(c.file);
      GpuTexture* texture = nullptr;
      int kind = -1;
      // A return of 0 means success; kind is set to the texture's kind, 0 for these flat pictures.
      ASSERT_EQ(LoadTextureFromMemory(device_, &texture, bytes.data(), bytes.size(), 0, 0, 0, format, kind), 0)
          << c.file;
      ASSERT_NE(texture, nullptr);
      EXPECT_EQ(kind, 0);
      EXPECT_EQ(texture->Levels(), 4u) << c.file;  // a full chain for 8 x 8
      if (format != 0) {
        EXPECT_EQ(texture->Format(), uint32_t(kDdsDxt5));
      }
      DrawTextured(texture);
      texture->Release();
      // Compares the three colour bytes of a pixel, allowing the file's tolerance plus 2.
      auto near = [&](uint32_t pixel, uint32_t expected) {
        for (int shift : {0, 8, 16}) {
          int a = int(pixel >> shift & 255), b = int(expected >> shift & 255);
          if (std::abs(a - b) > c.tolerance + 2) return false;
        }
        return true;
      };
      // The points kW / 4, kH / 4 and the others are (64, 48), (192, 48) and (64, 144), the
      // middles of the top-left, top-right and bottom-left quarters.
      EXPECT_TRUE(near(Pixel(kW / 4, kH / 4), 0xFF0000)) << c.file << " " << std::hex << Pixel(kW / 4, kH / 4);
      EXPECT_TRUE(near(Pixel(kW * 3 / 4, kH / 4), 0x00FF00)) << c.file;
      EXPECT_TRUE(near(Pixel(kW / 4, kH * 3 / 4), 0x0000FF)) << c.file;
    }
  }
}

TEST_F(TexturesOnDevice, CubeAndVolumeFilesMakeTheirKinds) {
  for (DdsKind kindWanted : {DdsKind::kCube, DdsKind::kVolume}) {
    // A 4 x 4 A8R8G8B8 image, 2 deep for a volume, filled with 0x80, written to DDS bytes and
    // loaded back from them.
    DdsImage image;
    image.kind = kindWanted;
    image.format = kDdsA8R8G8B8;
    image.width = image.height = 4;
    image.depth = kindWanted == DdsKind::kVolume ? 2 : 1;
    image.data.assign(image.TotalSize(), 0x80);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteDds(image, bytes));
    GpuTexture* texture = nullptr;
    int kind = -1;
    ASSERT_EQ(LoadTextureFromMemory(device_, &texture, bytes.data(), bytes.size(), 0, 0, 0, 0, kind), 0);
    // The kind LoadTextureFromMemory reports is the DdsKind value as an int.
    EXPECT_EQ(kind, int(kindWanted));
    EXPECT_EQ(texture->Format(), uint32_t(kDdsA8R8G8B8));
    // Read back as it would be saved: the same bytes on every face.
    DdsImage back;
    ASSERT_TRUE(ReadTextureImage(device_, texture, kind, back));
    EXPECT_EQ(back.kind, kindWanted);
    EXPECT_EQ(back.FaceCount(), image.FaceCount());
    std::vector<uint8_t> rgba;
    // The last face is the one checked, and its first byte, the red of the first texel, must still
    // be 0x80.
    ASSERT_TRUE(DdsSurfaceToRgba(back, back.FaceCount() - 1, 0, rgba));
    EXPECT_EQ(rgba[0], 0x80);
    texture->Release();
  }
}

TEST_F(TexturesOnDevice, SecondAttemptSizeAndSixteenBitFormat) {
  std::vector<uint8_t> png = ReadData("textures/quad.png");
  GpuTexture* texture = nullptr;
  int kind = -1;
  // The 8 x 8 PNG is resized to the 16 x 16 asked for and stored as A1R5G5B5, with levels of 16,
  // 8, 4, 2 and 1.
  ASSERT_EQ(LoadTextureFromMemory(device_, &texture, png.data(), png.size(), 16, 16, 0, kDdsA1R5G5B5, kind), 0);
  EXPECT_EQ(texture->Width(), 16u);
  EXPECT_EQ(texture->Height(), 16u);
  EXPECT_EQ(texture->Format(), uint32_t(kDdsA1R5G5B5));
  EXPECT_EQ(texture->Levels(), 5u);
  texture->Release();
  std::vector<uint8_t> junk = {1, 2, 3};
  // Undecodable bytes give a nonzero result and set the texture pointer to null.
  EXPECT_NE(LoadTextureFromMemory(device_, &texture, junk.data(), junk.size(), 0, 0, 0, 0, kind), 0);
  EXPECT_EQ(texture, nullptr);
}

}  // namespace
