// TextureCache headless: sharing by name and folder, the compressed-format
// rule, loading from a pack and from disk, image lists with their timing,
// missing and damaged files, render targets with sharing, drawn into and
// read back, and the desktop picture.
#include "../support/headless_device.h"
#include "render/texture_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

#include "media/archive_writer.h"
#include "platform/window_system.h"
#include "render/dds.h"
#include "render/geometry_buffers.h"

namespace {

// Reads a fixture from the test-data folder whole into a byte vector; a file that cannot be opened
// yields an empty vector, because the stream iterator is at its end at once.
std::vector<uint8_t> ReadData(const std::string& path) {
  std::ifstream in(std::string(KETRA_TEST_DATA) + "/" + path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Size of the headless window and of the back buffer each test's device gets; the render-target
// test draws into 64 x 64 targets inside this.
constexpr uint32_t kW = 128, kH = 96;

class TextureCacheTest : public ::testing::Test {
 protected:
  // The window is opened once for the suite and shared; each test then builds its own device on it
  // in SetUp.
  static void SetUpTestSuite() {
    window_ = OpenHeadlessWindow("texture cache test", kW, kH);
    ASSERT_NE(window_, kNoWindow);
  }
  static void TearDownTestSuite() { VideoShutdown(); }
  // Each test gets a fresh device, a cache initialized for X8R8G8B8 and a new temporary folder
  // holding the fixtures, so entry indices start again at 0 in every test.
  void SetUp() override {
    ASSERT_EQ(CreateHeadlessDevice(device_, window_, kW, kH), 0);
    // The headless GL is Mesa's software renderer, which the cache would
    // otherwise keep from compressing.
    device_.compressOnSoftwareRenderer = true;
    // The cache is built only after compressOnSoftwareRenderer is set: the first test shows that
    // the flag, as it stands when a cache is made and initialized, decides CompressionSupported.
    cache_ = std::make_unique<TextureCache>(device_);
    cache_->Initialize(kFmtX8R8G8B8, nullptr);

    // A folder on disk with every picture and two image lists.
    char pattern[] = "/tmp/ketra_textures_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then names the created folder; dir_ ends in
    // a slash because Put and Load join folder and name directly.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = std::string(pattern) + "/";
    // Every picture format under the one base name quad, so tests can pick a format by extension
    // alone; the DDS copy comes from the DXT5 fixture.
    for (const char* f : {"quad.png", "quad.jpg", "quad.tga", "quad.bmp"}) Put(f, ReadData(std::string("textures/") + f));
    Put("quad.dds", ReadData("dds/im_dxt5.dds"));
    // The same picture in a subfolder, to show that entries are told apart by folder as well as by
    // name.
    Put("other/quad.png", ReadData("textures/quad.png"));
    // Seven bytes that start like a PNG and then stop, so loading it must leave its entry
    // unloaded.
    Put("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    // An image list: each line holds a picture name, a space or tab, and that frame's duration in
    // seconds, here 0.5 s for quad.png and 1.5 s for quad.tga.
    Put("anim.ifl", Text("quad.png 0.5\nquad.tga\t1.5\n"));
  }
  // The cache is reset before the device it was built on is released, then the temporary folder is
  // removed.
  void TearDown() override {
    cache_.reset();
    device_.RestoreGammaAndRelease();
    std::system(("rm -rf " + dir_).c_str());
  }
  static std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
  // mkdir creates only the folder directly above the file, so names may nest one level under dir_;
  // its failure on a folder that already exists is ignored.
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir_ + name;
    mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // Static inline, so the window opened in SetUpTestSuite reaches every fixture instance.
  static inline WindowHandle window_ = kNoWindow;
  RenderDevice device_;
  std::unique_ptr<TextureCache> cache_;
  std::string dir_;
};

TEST_F(TextureCacheTest, SoftwareRendererKeepsPicturesUncompressed) {
  ASSERT_TRUE(device_.Device()->IsSoftwareRenderer());  // llvmpipe, as everywhere these tests run
  // With the flag off, the cache on the software renderer reports no compression.
  device_.compressOnSoftwareRenderer = false;
  TextureCache plain(device_);
  plain.Initialize(kFmtX8R8G8B8, nullptr);
  EXPECT_FALSE(plain.CompressionSupported());
  // FormatFor giving 0 means no conversion, so the PNG keeps its decoded A8R8G8B8.
  EXPECT_EQ(plain.FormatFor("a.png"), 0u);
  TextureRef ref = plain.Load("quad.png", dir_.c_str(), true);
  ASSERT_TRUE(plain.IsLoaded(ref.index));
  EXPECT_EQ(plain.Entry(ref.index).texture->Format(), uint32_t(kFmtA8R8G8B8));
}

TEST_F(TextureCacheTest, ChoosesTheCompressedAndFallbackFormats) {
  EXPECT_TRUE(cache_->CompressionSupported());
  EXPECT_EQ(cache_->CompressedFormat(), uint32_t(kFmtDxt5));  // DXT4 is not offered, DXT5 is
  EXPECT_EQ(cache_->FallbackFormat(), uint32_t(kFmtA1R5G5B5));
  // The rule: jpg, bmp, png and the desktop name Screen become DXT5; tga and dds, whatever the
  // case of the extension, get 0 and keep their own format.
  const std::pair<const char*, uint32_t> cases[] = {
      {"a.jpg", kFmtDxt5}, {"a.bmp", kFmtDxt5}, {"a.png", kFmtDxt5}, {"a.tga", 0}, {"a.TGA", 0},
      {"a.dds", 0},        {"a.DDS", 0},        {"Screen", kFmtDxt5},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(cache_->FormatFor(name), format) << name;
}

// A Load equal in name, folder and compress flag returns the existing entry (b is a); a different
// folder (c), flag (d) or letter case of name (e) each takes the next index.
TEST_F(TextureCacheTest, SharesByNameAndFolderAndKeepsFormatsByTheRule) {
  TextureRef a = cache_->Load("quad.png", dir_.c_str(), true);
  TextureRef b = cache_->Load("quad.png", dir_.c_str(), true);
  TextureRef c = cache_->Load("quad.png", (dir_ + "other/").c_str(), true);
  TextureRef d = cache_->Load("quad.png", dir_.c_str(), false);
  TextureRef e = cache_->Load("QUAD.png", dir_.c_str(), true);  // names compare exactly; the disk ignores case
  EXPECT_EQ(a.index, 0);
  EXPECT_STREQ(a.name, "quad.png");
  EXPECT_EQ(b.index, 0);
  EXPECT_EQ(c.index, 1);
  EXPECT_EQ(d.index, 2);
  EXPECT_EQ(e.index, 3);
  EXPECT_TRUE(cache_->IsLoaded(0) && cache_->IsLoaded(1) && cache_->IsLoaded(2) && cache_->IsLoaded(3));
  // Unlike nothere.png in the next test, which gets an unloaded entry, these two names get no
  // entry at all.
  EXPECT_EQ(cache_->Load("none", dir_.c_str(), true).index, -1);
  EXPECT_EQ(cache_->Load("", dir_.c_str(), true).index, -1);

  struct FormatCase {
    const char* file;
    uint32_t format;
  };
  // From disk, jpg and bmp are compressed to DXT5, tga stays A8R8G8B8 by the rule, and the dds
  // file keeps its own DXT5; each of the four is of kind 0.
  for (FormatCase f : {FormatCase{"quad.jpg", kFmtDxt5}, FormatCase{"quad.bmp", kFmtDxt5},
                       FormatCase{"quad.tga", kFmtA8R8G8B8}, FormatCase{"quad.dds", kFmtDxt5}}) {
    TextureRef ref = cache_->Load(f.file, dir_.c_str(), true);
    ASSERT_TRUE(cache_->IsLoaded(ref.index)) << f.file;
    EXPECT_EQ(cache_->Entry(ref.index).texture->Format(), f.format) << f.file;
    EXPECT_EQ(cache_->Entry(ref.index).kind, 0);
  }
}

TEST_F(TextureCacheTest, MissingAndDamagedFilesDrawNothing) {
  // A missing file still gets an entry index, but the entry stays unloaded.
  TextureRef missing = cache_->Load("nothere.png", dir_.c_str(), true);
  TextureRef broken = cache_->Load("broken.png", dir_.c_str(), true);
  EXPECT_GE(missing.index, 0);
  EXPECT_FALSE(cache_->IsLoaded(missing.index));
  EXPECT_FALSE(cache_->IsLoaded(broken.index));
  // Binding an unloaded entry leaves stage 0 with no texture.
  cache_->Bind(0, broken.index);
  EXPECT_EQ(device_.Device()->GetTexture(0), nullptr);
  // Bind ignores what is out of range, and -1 unbinds.
  TextureRef good = cache_->Load("quad.png", dir_.c_str(), true);
  cache_->Bind(0, good.index);
  EXPECT_EQ(device_.Device()->GetTexture(0), cache_->Entry(good.index).texture);
  // Stage 8 is past the stages Bind accepts and index 99 past the three entries made here
  // (missing, broken, good), so stage 0 still shows good.
  cache_->Bind(8, good.index);
  cache_->Bind(0, 99);
  EXPECT_EQ(device_.Device()->GetTexture(0), cache_->Entry(good.index).texture);
  cache_->Bind(0, -1);
  EXPECT_EQ(device_.Device()->GetTexture(0), nullptr);
  // A released entry keeps its index and loads again in place.
  cache_->Release(good.index);
  EXPECT_FALSE(cache_->IsLoaded(good.index));
  // The reload returns the released entry's own index rather than a new one.
  EXPECT_EQ(cache_->Load("quad.png", dir_.c_str(), true).index, good.index);
  EXPECT_TRUE(cache_->IsLoaded(good.index));
}

TEST_F(TextureCacheTest, LoadsFromThePackAndSkipsMissingMembers) {
  ArchiveWriter writer;
  std::vector<uint8_t> png = ReadData("textures/quad.png");
  std::vector<uint8_t> list = Text("quad.png 0.5\r\nquad.png 1.5\r\n");
  // Members are stored under backslash paths, yet Load below finds them from the folder
  // Data/Textures/ written with forward slashes.
  ASSERT_TRUE(writer.AddFile("Data\\Textures\\quad.png", png.data(), png.size(), 0));
  // CRLF line ends; both frames name quad.png, which is already an entry by the time the list
  // loads.
  ASSERT_TRUE(writer.AddFile("Data\\Textures\\fire.ifl", list.data(), list.size(), 0));
  std::vector<uint8_t> pack = writer.Finish();
  // fromPack is set before SetPack so that the following loads read members from the pack bytes,
  // which stay alive to the end of the test.
  cache_->fromPack = true;
  cache_->SetPack({pack.data(), pack.size()});
  TextureRef ref = cache_->Load("quad.png", "Data/Textures/", true);
  EXPECT_TRUE(cache_->IsLoaded(ref.index));
  // From the pack, a member that is not there gets no entry, unlike a missing file on disk.
  EXPECT_EQ(cache_->Load("gone.png", "Data/Textures/", true).index, -1);
  TextureRef fire = cache_->Load("fire.ifl", "Data/Textures/", true);
  ASSERT_TRUE(cache_->IsLoaded(fire.index));
  // Image lists are of kind 6.
  EXPECT_EQ(cache_->Entry(fire.index).kind, 6);
  ASSERT_EQ(cache_->Entry(fire.index).frames.size(), 2u);
  // The second frame reuses the entry of the quad.png loaded above instead of adding one.
  EXPECT_EQ(cache_->Entry(fire.index).frames[1].texture.index, ref.index);  // frames share
  EXPECT_EQ(cache_->Entry(fire.index).frames[1].duration, 1.5f);
}

TEST_F(TextureCacheTest, LoadsEveryPictureFormatFromThePack) {
  struct FormatCase {
    const char* file;
    const char* source;
    uint32_t format;
  };
  // The same formats as from disk: DXT5 for png, jpg and bmp, A8R8G8B8 kept for tga, and the DDS
  // file's own DXT5.
  const FormatCase cases[] = {
      {"quad.png", "textures/quad.png", kFmtDxt5}, {"quad.jpg", "textures/quad.jpg", kFmtDxt5},
      {"quad.bmp", "textures/quad.bmp", kFmtDxt5}, {"quad.tga", "textures/quad.tga", kFmtA8R8G8B8},
      {"quad.dds", "dds/im_dxt5.dds", kFmtDxt5},
  };
  ArchiveWriter writer;
  for (const FormatCase& c : cases) {
    std::vector<uint8_t> bytes = ReadData(c.source);
    ASSERT_TRUE(writer.AddFile(std::string("Data\\Textures\\") + c.file, bytes.data(), bytes.size(), 0));
  }
  std::vector<uint8_t> pack = writer.Finish();
  cache_->fromPack = true;
  cache_->SetPack({pack.data(), pack.size()});
  for (const FormatCase& c : cases) {
    TextureRef ref = cache_->Load(c.file, "Data/Textures/", true);
    ASSERT_TRUE(cache_->IsLoaded(ref.index)) << c.file;
    EXPECT_EQ(cache_->Entry(ref.index).texture->Format(), c.format) << c.file;
  }
}

TEST_F(TextureCacheTest, ImageListsAnimateThroughTheirFrames) {
  TextureRef list = cache_->Load("anim.ifl", dir_.c_str(), true);
  ASSERT_TRUE(cache_->IsLoaded(list.index));
  const TextureEntry& e = cache_->Entry(list.index);
  ASSERT_EQ(e.frames.size(), 2u);
  // The frames' textures are looked up here to compare with what Bind puts on a stage: binding a
  // list binds its current frame's texture.
  GpuTexture* first = cache_->Entry(e.frames[0].texture.index).texture;
  GpuTexture* second = cache_->Entry(e.frames[1].texture.index).texture;
  struct Step {
    float seconds;
    GpuTexture* shown;
  };
  // 0.5 s and 1.5 s: 2.6 s in all wraps to 0.6, inside the second frame.
  for (Step s : {Step{0.25f, first}, Step{0.3f, second}, Step{1.45f, second}, Step{0.6f, second}}) {
    cache_->Update(s.seconds);
    cache_->Bind(1, list.index);
    EXPECT_EQ(device_.Device()->GetTexture(1), s.shown) << "after " << s.seconds;
  }
  EXPECT_NEAR(cache_->Entry(list.index).time, 0.6f, 1e-5);
  cache_->Update(1.5f);  // 2.1 wraps to 0.1: the first frame again
  cache_->Bind(1, list.index);
  EXPECT_EQ(device_.Device()->GetTexture(1), first);

  // A list naming itself does not recurse; a list without frames is not loaded.
  Put("self.ifl", Text("self.ifl 1\nquad.png 1\n"));
  Put("empty.ifl", Text(""));
  TextureRef self = cache_->Load("self.ifl", dir_.c_str(), true);
  EXPECT_EQ(cache_->Entry(self.index).frames.size(), 1u);
  EXPECT_FALSE(cache_->IsLoaded(cache_->Load("empty.ifl", dir_.c_str(), true).index));
  EXPECT_FALSE(cache_->IsLoaded(cache_->Load("absent.ifl", dir_.c_str(), true).index));
}

TEST_F(TextureCacheTest, RenderTargetsShareAndAreDrawnAndSaved) {
  // Arguments are width, height, kind, format and whether the target may be shared.
  TextureRef a = cache_->CreateRenderTarget(64, 64, 3, kFmtA8R8G8B8, true);
  TextureRef b = cache_->CreateRenderTarget(64, 64, 3, kFmtA8R8G8B8, true);
  TextureRef c = cache_->CreateRenderTarget(32, 64, 3, kFmtA8R8G8B8, true);
  TextureRef d = cache_->CreateRenderTarget(64, 64, 3, kFmtA8R8G8B8, false);
  TextureRef depth = cache_->CreateRenderTarget(64, 64, 5, kFmtD16, true);
  TextureRef depthSmaller = cache_->CreateRenderTarget(32, 16, 5, kFmtD16, true);
  TextureRef depthBigger = cache_->CreateRenderTarget(128, 64, 5, kFmtD16, true);
  // a and b match in size, kind and format and both allow sharing, so b gets a's entry; c differs
  // in width and d refused sharing.
  EXPECT_EQ(a.index, b.index);
  EXPECT_NE(c.index, a.index);
  EXPECT_NE(d.index, a.index);
  EXPECT_EQ(depthSmaller.index, depth.index);  // any depth surface at least as large
  // A depth request 128 wide is larger than the 64 x 64 surface, so it needs one of its own.
  EXPECT_NE(depthBigger.index, depth.index);
  for (int i : {a.index, c.index, d.index, depth.index}) EXPECT_TRUE(cache_->IsLoaded(i)) << i;
  // Colour targets are of kind 3, and created is set on them.
  EXPECT_EQ(cache_->Entry(a.index).kind, 3);
  EXPECT_TRUE(cache_->Entry(a.index).created);

  // Draw a green quad into the target, then save it and read the file back.
  cache_->PushRenderTarget();
  // Targets a as the colour target and depth as its depth surface; PushRenderTarget before and
  // PopRenderTarget after bracket the drawing into a.
  cache_->SetRenderTarget(a.index, 0, depth.index, 0);
  GpuDevice& gd = *device_.Device();
  // Clears to opaque blue, which stays where the quad does not reach; the right half is checked
  // for it below.
  gd.Clear(0, nullptr, 0x3, 0xFF0000FF, 1.f, 0);
  GeometryBuffers buffers(device_);
  buffers.Initialize(window_);
  int quad = -1;
  buffers.CreateVertexBuffer(quad, FormatScreen, 4);
  device_.SetViewport(0, 0, 64, 64);
  // The quad spans 0 to 0.5 across and the full height of the 64 x 64 viewport in opaque green, so
  // pixel (10, 32) falls inside it and (50, 32) outside.
  buffers.SetQuad(quad, 0, 0, 0.5f, 1, 0xFF00FF00, 0, 0, 1, 1, 0.5f);
  gd.BeginScene();
  // No depth test, lighting or culling, and stage 0 passes the vertex colour alone, so the pixels
  // are exactly the quad's green.
  gd.SetRenderState(kRsZEnable, 0);
  gd.SetRenderState(kRsLighting, 0);
  gd.SetRenderState(kRsCullMode, kCullNone);
  gd.SetTexture(0, nullptr);
  gd.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
  gd.SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
  gd.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
  gd.SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
  buffers.Select(0, quad);
  device_.DrawPrimitive(kPrimTriangleStrip, 0, 2);
  gd.EndScene();
  cache_->PopRenderTarget();

  std::string file = dir_ + "target.dds";
  ASSERT_TRUE(cache_->Save(a.index, file.c_str()));
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  DdsImage image;
  ASSERT_EQ(ReadDds(bytes.data(), bytes.size(), image), DdsError::kNone);
  EXPECT_EQ(image.width, 64u);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(DdsSurfaceToRgba(image, 0, 0, rgba));
  // at gives the red, green and blue bytes of pixel (x, y) in the 64-wide RGBA image, four bytes
  // per pixel.
  auto at = [&](int x, int y) { return std::vector<int>(rgba.begin() + (y * 64 + x) * 4, rgba.begin() + (y * 64 + x) * 4 + 3); };
  EXPECT_EQ(at(10, 32), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(at(50, 32), (std::vector<int>{0, 0, 255}));
  EXPECT_FALSE(cache_->Save(depth.index, file.c_str()));  // a depth surface has no picture
}

TEST_F(TextureCacheTest, FillLockAndCopyReachTheTextures) {
  // Both 16 x 16 and unshared, so source and dest are separate entries.
  TextureRef source = cache_->CreateRenderTarget(16, 16, 0, kFmtA8R8G8B8, false);
  TextureRef dest = cache_->CreateRenderTarget(16, 16, 3, kFmtA8R8G8B8, false);
  ASSERT_TRUE(cache_->IsLoaded(source.index) && cache_->IsLoaded(dest.index));
  // Fill: red on the left half, blue on the right (A, R, G, B out).
  cache_->Fill(source.index,
               [](float out[4], const float coord[2], const float*, void*) {
                 // The callback writes A, R, G, B into out; coord[0] runs across the texture, so
                 // texels in its left half get red and those in the right half blue.
                 out[0] = 1;
                 out[1] = coord[0] < 0.5f ? 1.f : 0.f;
                 out[3] = coord[0] < 0.5f ? 0.f : 1.f;
               },
               nullptr);
  int pitch = 0;
  void* bits = nullptr;
  // Lock gives level 0's texels; row[0] is the first texel of the top row and row[15] the last,
  // read as 32-bit ARGB.
  ASSERT_TRUE(cache_->Lock(source.index, 0, pitch, bits));
  auto* row = static_cast<uint32_t*>(bits);
  EXPECT_EQ(row[0], 0xFFFF0000u);
  EXPECT_EQ(row[15], 0xFF0000FFu);
  cache_->Unlock(source.index, 0);
  // 77 names no entry, so Lock fails.
  EXPECT_FALSE(cache_->Lock(77, 0, pitch, bits));

  // Copy moves the filled texels into dest, which is then saved and decoded to show they arrived.
  cache_->Copy(source.index, dest.index);
  std::string file = dir_ + "copy.dds";
  ASSERT_TRUE(cache_->Save(dest.index, file.c_str()));
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  DdsImage image;
  ASSERT_EQ(ReadDds(bytes.data(), bytes.size(), image), DdsError::kNone);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(DdsSurfaceToRgba(image, 0, 0, rgba));
  EXPECT_EQ(rgba[0], 255);                // red at the left
  // Byte (8 * 16 + 15) * 4 + 2 is the blue of pixel (15, 8), the right end of row 8.
  EXPECT_EQ(rgba[(8 * 16 + 15) * 4 + 2], 255);  // blue at the right
}

TEST_F(TextureCacheTest, TheDesktopIsAPictureEvenWithoutADisplay) {
  // Each LoadDesktop makes a new loaded entry named Screen with an empty folder, even on the
  // headless display.
  TextureRef screen = cache_->LoadDesktop();
  TextureRef again = cache_->LoadDesktop();
  EXPECT_STREQ(screen.name, "Screen");
  EXPECT_TRUE(cache_->IsLoaded(screen.index));
  EXPECT_NE(again.index, screen.index);  // never shared
  EXPECT_STREQ(cache_->Entry(screen.index).folder, "");
}

}  // namespace
