// EmdMesh and EmdCache on the headless device: loading from memory and disk,
// textures from the model's folder before "Data\Textures\", the instance
// transform and locators, drawing with an effect and through the
// fixed-function pipeline (pixels read back), the bind pose without a
// controller, culling of a posed model, and the cache's sharing, retries,
// pack reading and warning text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "../support/pixels.h"
#include "../support/temp_folder.h"
#include "emd_test_files.h"
#include "media/archive_writer.h"
#include "model/anim_controller.h"
#include "model/anim_graph.h"
#include "model/anim_sequence.h"
#include "model/emd_cache.h"
#include "model/emd_markers.h"
#include "model/emd_mesh.h"
#include "base/quaternion.h"
#include "render/render_services.h"
#include "base/fixed_text.h"

namespace {

constexpr uint32_t kW = 64, kH = 64;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A 2 x 2 24-bit BMP, left column one colour, right column another (0xRRGGBB).
std::vector<uint8_t> SolidBmp(uint32_t rgb, uint32_t rightRgb);
std::vector<uint8_t> SolidBmp(uint32_t rgb) { return SolidBmp(rgb, rgb); }
std::vector<uint8_t> SolidBmp(uint32_t rgb, uint32_t rightRgb) {
  std::vector<uint8_t> b(54 + 16, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  b[0] = 'B', b[1] = 'M';
  put32(2, uint32_t(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  b[26] = 1;
  b[28] = 24;
  put32(34, 16);
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 2; ++x) {
      uint8_t* p = &b[54 + size_t(row) * 8 + size_t(x) * 3];
      const uint32_t c = x == 0 ? rgb : rightRgb;
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
    }
  return b;
}

// A 2 x 2 32-bit TGA of one colour with alpha (0xAARRGGBB).
std::vector<uint8_t> SolidTga(uint32_t argb) {
  std::vector<uint8_t> b(18, 0);
  b[2] = 2;  // uncompressed true colour
  b[12] = 2, b[14] = 2;
  b[16] = 32;
  b[17] = 8;  // 8 alpha bits
  for (int i = 0; i < 4; ++i)
    for (int shift : {0, 8, 16, 24}) b.push_back(uint8_t(argb >> shift));
  return b;
}

std::vector<uint8_t> Bytes(const EmdFile& f) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(WriteEmd(f, bytes, error)) << error;
  return bytes;
}

// Two unit squares side by side in the z = 0 plane (left x in [-1, 0],
// right in [0, 1]), each its own face group and material, wound clockwise
// seen from -z.
EmdFile TwoSquares() {
  EmdFile f;
  f.materials.push_back({1, 1, {"red.bmp"}});
  f.materials.push_back({1, 1, {"green.bmp"}});
  EmdObject o;
  o.name = "squares";
  for (int i = 0; i < 6; ++i) {
    EmdVertex v;
    v.position = {float(i % 3) - 1.f, i < 3 ? -1.f : 1.f, 0};
    v.normals.push_back({{0, 0, -1}, {}});
    v.channels.push_back({{0.5f, 0.5f}});
    o.vertices.push_back(v);
  }
  for (int half = 0; half < 2; ++half) {
    EmdFaceGroup g;
    g.material = half;
    const int a = half, b = half + 1, c = half + 3, d = half + 4;
    g.vertexIndices = {a, c, d, a, d, b};
    g.normalIndices.assign(6, 0);
    g.texCoordIndices = {std::vector<int32_t>(6, 0)};
    o.faceGroups.push_back(g);
  }
  f.objects.push_back(o);
  return f;
}

// Draws vertices as given (clip space, x and y scaled by 0.5), skinned by
// the palette "Bones" with the first index, coloured by stage 0's texture or
// white.
const char* const kSkinEffect =
    "parameter matrix Bones[4]\n"
    "parameter bool UseTexture = false\n"
    "sampler Picture 0\n"
    "vertex_program Vs\n"
    "layout(location = 0) in vec4 aPosition;\n"
    "layout(location = 13) in vec4 aBones;\n"
    "layout(location = 4) in vec2 aTex0;\n"
    "out vec2 uv;\n"
    "void main() {\n"
    "  vec4 p = Bones[int(aBones.x)] * vec4(aPosition.xyz, 1.0);\n"
    "  gl_Position = vec4(p.x * 0.5, p.y * 0.5, 0.5, 1.0);\n"
    "  uv = aTex0;\n"
    "}\n"
    "end_program\n"
    "fragment_program Fs\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "  fragColor = UseTexture ? texture(Picture, uv) : vec4(1.0);\n"
    "}\n"
    "end_program\n"
    "technique RenderEMD\n"
    "  pass P0\n    vertex Vs\n    fragment Fs\n    ZEnable = false\n    CullMode = None\n"
    "    AlphaBlendEnable = false\n  end\n"
    "end\n";

class EmdMeshTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    headless_ = new HeadlessServices("emd mesh test", kW, kH);
    ASSERT_TRUE(headless_->ready);
    EffectCache& effects = headless_->services.effects;
    ASSERT_TRUE(effects.AddEffect(reinterpret_cast<const uint8_t*>(kSkinEffect), std::strlen(kSkinEffect), "Skin.fx",
                                  "Data\\Shaders\\", false, true));
    effect_ = effects.Find("skin");
    ASSERT_GE(effect_.index, 0);
  }
  static void TearDownTestSuite() {
    delete headless_;
    headless_ = nullptr;
  }

  void SetUp() override {
    dir_ = MakeTempFolder("ketra_emd_");
    ASSERT_FALSE(dir_.empty());
    ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    mkdir("Data", 0755);
    mkdir("Data/Textures", 0755);
    mkdir("models", 0755);
    RenderDevice& d = headless_->device;
    d.SetViewport(0, 0, kW, kH);
    d.LookAt({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    d.SetPerspective(60.f, 0.5f, 100.f);
    d.SetWorld(kIdentity4x4);
    d.SetRenderState(kRsLighting, 0);
    d.SetRenderState(kRsZEnable, 0);
    d.SetRenderState(kRsAlphaBlendEnable, 0);
    d.SetRenderState(kRsAlphaTestEnable, 0);
    for (int stage = 0; stage < 4; ++stage) d.SetTexture(uint32_t(stage), nullptr);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
  }

  void TearDown() override {
    headless_->device.EndScene();
    ASSERT_EQ(chdir(oldCwd_), 0);
    RemoveFolder(dir_);
  }

  // The back buffer as 0xRRGGBB, top row first.
  std::vector<uint32_t> Pixels() {
    // The viewport: the top-left kW x kH.
    return ReadView(*headless_->device.Device(), kW, kH);
  }
  uint32_t Pixel(uint32_t x, uint32_t y) { return Pixels()[size_t(y) * kW + x]; }

  void SetBones(const Float4x4& m) {
    const Float4x4 palette[4] = {m, m, m, m};
    headless_->services.effects.SetMatrixArray(effect_, "Bones", palette[0].Data(), 4);
  }

  // The suite's own device and caches, which the meshes draw with.
  static RenderServices& Render() { return headless_->services; }

  static inline HeadlessServices* headless_ = nullptr;
  static inline EffectRef effect_;
  std::string dir_;
  char oldCwd_[4096] = {};
};

// [SECTION] Loading

TEST_F(EmdMeshTest, LoadsFromMemoryAndDiskAndRefusesBrokenFiles) {
  const std::vector<uint8_t> bytes = emd_test::Encode(emd_test::Sample(), 0x0300);
  EmdMesh fromMemory(Render());
  ASSERT_TRUE(fromMemory.Load("models/cube.EMD", bytes.data(), bytes.size())) << fromMemory.LastError();
  EXPECT_EQ(fromMemory.GetObjectCount(), 1);
  EXPECT_EQ(fromMemory.Object(0).gpuVertexCount, 24);
  EXPECT_GE(fromMemory.Object(0).vertexBuffer, 0);
  EXPECT_GE(fromMemory.Object(0).faceGroups[0].indexBuffer, 0);
  EXPECT_EQ(fromMemory.Object(0).faceGroups[0].faceCount, 12);
  EXPECT_EQ(fromMemory.GetBoneCount(), 2);
  EXPECT_EQ(fromMemory.GetMaterialCount(), 2);

  WriteFile("models/cube.EMD", emd_test::Encode(emd_test::Sample(), 0x0306));
  EmdMesh fromDisk(Render());
  ASSERT_TRUE(fromDisk.Load("models/cube.EMD")) << fromDisk.LastError();
  EXPECT_EQ(fromDisk.GetLocatorCount(), 1);
  const float* box = fromDisk.GetBox();
  EXPECT_FLOAT_EQ(box[0], 1.f);
  EXPECT_FLOAT_EQ(box[4], -1.f);
  EXPECT_FLOAT_EQ(fromDisk.Object(0).radius, std::sqrt(3.f));

  // Loading again into the same mesh reuses its buffer slots.
  const int vertexSlots = headless_->services.geometry.VertexSlotCount();
  const int indexSlots = headless_->services.geometry.IndexSlotCount();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fromDisk.Load("models/cube.EMD"));
  EXPECT_EQ(headless_->services.geometry.VertexSlotCount(), vertexSlots);
  EXPECT_EQ(headless_->services.geometry.IndexSlotCount(), indexSlots);
  EXPECT_NE(headless_->services.geometry.VertexBuffer(fromDisk.Object(0).vertexBuffer), nullptr);

  EmdMesh missing(Render());
  EXPECT_FALSE(missing.Load("models/none.EMD"));
  EXPECT_FALSE(missing.Loaded());
  std::vector<uint8_t> v0304 = bytes;
  v0304[4] = 0x04;
  EXPECT_FALSE(missing.Load("x.EMD", v0304.data(), v0304.size()));
  EXPECT_EQ(missing.GetObjectCount(), 0);
}

TEST_F(EmdMeshTest, ObjectTooBigForSixteenBitIndicesIsRefused) {
  const EmdFile f = emd_test::TooBigForSixteenBitIndices();
  const int slotsBefore = headless_->services.geometry.VertexSlotCount();
  EmdMesh mesh(Render());
  const std::vector<uint8_t> bytes = Bytes(f);
  EXPECT_FALSE(mesh.Load("big.EMD", bytes.data(), bytes.size()));
  EXPECT_NE(mesh.LastError().find("65535"), std::string::npos) << mesh.LastError();
  EXPECT_EQ(headless_->services.geometry.VertexSlotCount(), slotsBefore);  // nothing left behind
}

TEST_F(EmdMeshTest, TexturesComeFromTheModelFolderFirstThenDataTextures) {
  WriteFile("models/red.bmp", SolidBmp(0xFF0000));
  WriteFile("Data/Textures/red.bmp", SolidBmp(0x0000FF));    // shadowed by the model's own
  WriteFile("Data/Textures/green.bmp", SolidBmp(0x00FF00));  // only here
  EmdFile f = TwoSquares();
  f.materials.push_back({0, 1, {"nowhere.bmp", "green.bmp"}});
  WriteFile("models/squares.EMD", Bytes(f));
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("models/squares.EMD")) << mesh.LastError();
  TextureCache& cache = headless_->services.textures;
  const TextureRef& red = mesh.Material(0).textures[0];
  const TextureRef& green = mesh.Material(1).textures[0];
  ASSERT_GE(red.index, 0);
  ASSERT_GE(green.index, 0);
  EXPECT_STREQ(cache.Entry(red.index).folder, "models/");
  EXPECT_STREQ(cache.Entry(green.index).folder, "Data\\Textures\\");
  EXPECT_EQ(mesh.Material(2).textureCount, 2);
  EXPECT_EQ(mesh.Material(2).textures[0].index, -1);
  EXPECT_EQ(mesh.Material(2).textures[1].index, green.index);
  EXPECT_EQ(mesh.Material(2).wrapU, 0);

  // Drawn with the effect sampling stage 0: each group its material's texture.
  SetBones(kIdentity4x4);
  headless_->services.effects.SetBool(effect_, "UseTexture", true);
  mesh.Render(effect_, "RenderEMD", false, 0);
  headless_->services.effects.SetBool(effect_, "UseTexture", false);
  EXPECT_EQ(Pixel(kW / 2 - 8, kH / 2), 0xFF0000u);
  EXPECT_EQ(Pixel(kW / 2 + 8, kH / 2), 0x00FF00u);
  EXPECT_EQ(Pixel(4, kH / 2), 0x000000u);
}

// [SECTION] Drawing

TEST_F(EmdMeshTest, WrapFlagsPickRepeatOrMirrorAndRenderLeavesWrap) {
  // Both squares sample u = 1.25 of a red | green texture: repeating lands
  // on red (0.25), mirroring on green (0.75).
  WriteFile("models/rg.bmp", SolidBmp(0xFF0000, 0x00FF00));
  EmdFile f = TwoSquares();
  f.materials[0] = {1, 1, {"rg.bmp"}};
  f.materials[1] = {0, 1, {"rg.bmp"}};
  for (EmdVertex& v : f.objects[0].vertices) v.channels[0][0] = {1.25f, 0.5f};
  WriteFile("models/wrap.EMD", Bytes(f));
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("models/wrap.EMD"));
  RenderDevice& d = headless_->device;
  d.SetSamplerState(0, kSampMinFilter, kFilterPoint);
  d.SetSamplerState(0, kSampMagFilter, kFilterPoint);
  SetBones(kIdentity4x4);
  headless_->services.effects.SetBool(effect_, "UseTexture", true);
  mesh.Render(effect_, "RenderEMD", false, 0);
  EXPECT_EQ(Pixel(kW / 2 - 8, kH / 2), 0xFF0000u);
  EXPECT_EQ(Pixel(kW / 2 + 8, kH / 2), 0x00FF00u);

  // Afterwards sampler 0 repeats again: with texturing off nothing is bound
  // or addressed per material, so the mirrored material's square, drawn
  // with the texture bound by hand, now repeats.
  headless_->device.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.f, 0);
  mesh.SetTexturing(false);
  headless_->services.textures.Bind(0, mesh.Material(1).textures[0].index);
  mesh.Render(effect_, "RenderEMD", true, 1);
  EXPECT_EQ(Pixel(kW / 2 + 8, kH / 2), 0xFF0000u);
  headless_->services.effects.SetBool(effect_, "UseTexture", false);
  d.SetSamplerState(0, kSampMinFilter, kFilterLinear);
  d.SetSamplerState(0, kSampMagFilter, kFilterLinear);
}

TEST_F(EmdMeshTest, RenderDrawsOnlyTheChosenMaterial) {
  const std::vector<uint8_t> bytes = Bytes(TwoSquares());
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("models/squares.EMD", bytes.data(), bytes.size()));
  SetBones(kIdentity4x4);
  struct Case {
    bool only;
    int material;
    uint32_t left, right;
  };
  const Case cases[] = {{false, 5, 0xFFFFFF, 0xFFFFFF}, {true, 0, 0xFFFFFF, 0}, {true, 1, 0, 0xFFFFFF}, {true, 2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "only " << c.only << " material " << c.material);
    headless_->device.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.f, 0);
    mesh.Render(effect_, "RenderEMD", c.only, c.material);
    EXPECT_EQ(Pixel(kW / 2 - 8, kH / 2), c.left);
    EXPECT_EQ(Pixel(kW / 2 + 8, kH / 2), c.right);
  }
}

TEST_F(EmdMeshTest, SkeletonWithoutControllerDrawsInBindPoseWithIdentityPalette) {
  // Both bones sit far to the right in their bind pose; the vertices follow
  // bone 1. Another model left a shifted palette in the shared effect.
  EmdFile f = TwoSquares();
  f.bones.resize(2);
  f.bones[0].position = {1.5f, 0, 0};
  f.bones[1].position = {1.5f, 0, 0};
  for (EmdVertex& v : f.objects[0].vertices) v.influences = {{1, 1.f}};
  const std::vector<uint8_t> bytes = Bytes(f);
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("m.EMD", bytes.data(), bytes.size()));
  SetBones(MatrixTranslation(1.5f, 0, 0));
  mesh.Render(effect_, "RenderEMD", false, 0);
  ASSERT_EQ(mesh.Palette().size(), 2u);
  for (const Float4x4& m : mesh.Palette()) EXPECT_EQ(std::memcmp(&m, &kIdentity4x4, sizeof m), 0);
  EXPECT_EQ(Pixel(kW / 2 - 8, kH / 2), 0xFFFFFFu);
  EXPECT_EQ(Pixel(kW / 2 + 8, kH / 2), 0xFFFFFFu);
  EXPECT_EQ(Pixel(kW - 4, kH / 2), 0x000000u);

  // A model without bones draws its rigid vertices with bone 0: identity too.
  const std::vector<uint8_t> rigid = Bytes(TwoSquares());
  ASSERT_TRUE(mesh.Load("r.EMD", rigid.data(), rigid.size()));
  SetBones(MatrixTranslation(1.5f, 0, 0));
  headless_->device.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.f, 0);
  mesh.Render(effect_, "RenderEMD", false, 0);
  EXPECT_EQ(Pixel(kW / 2 - 8, kH / 2), 0xFFFFFFu);
  EXPECT_EQ(Pixel(kW - 4, kH / 2), 0x000000u);
}

TEST_F(EmdMeshTest, VertexAnimatedObjectsAreRewrittenFromTheController) {
  // An EFA clip moves every vertex of "squares" 2 units right over a second.
  const EmdFile f = TwoSquares();
  EfaData clip;
  clip.lengthMs = 1000;
  clip.keyStepMs = 1000;
  EfaObject animated;
  CopyText(animated.name, "squares");
  for (const EmdVertex& v : f.objects[0].vertices) {
    EfaVertex vertex;
    vertex.normalCount = 1;
    for (int t : {0, 1000}) {
      EfaKey key;
      key.time = t;
      key.position = {v.position.x + 2.f * float(t) / 1000.f, v.position.y, v.position.z};
      key.normals = {Float3{0, 0, -1}};
      vertex.keys.push_back(key);
    }
    animated.vertices.push_back(vertex);
  }
  clip.objects.push_back(animated);
  ArchiveWriter writer;
  const std::vector<uint8_t> efa = WriteEfa(clip);
  ASSERT_TRUE(writer.AddFile("Data\\Anims\\slide.efa", efa.data(), efa.size(), 0));
  const std::vector<uint8_t> pack = writer.Finish();
  AnimSequenceStore store;
  store.fromPack = true;
  store.SetPack({pack.data(), pack.size()});
  AnimSequenceFile file;
  CopyText(file.path, "\\Data\\Anims\\");
  CopyText(file.name, "slide.efa");
  AnimController controller;
  ASSERT_TRUE(controller.LoadGraph(MakeStarterGraph({file}), store));
  controller.SetNode(controller.StartNode(), 0.f);

  const std::vector<uint8_t> bytes = Bytes(f);
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("m.EMD", bytes.data(), bytes.size()));
  mesh.SetAnimationController(&controller);
  SetBones(kIdentity4x4);
  mesh.Render(effect_, "RenderEMD", false, 0);
  EXPECT_EQ(Pixel(kW / 2 - 8, kH / 2), 0xFFFFFFu);  // time 0: where the file has it
  EXPECT_EQ(Pixel(kW - 4, kH / 2), 0x000000u);

  controller.Update(0.5f);  // one unit right: half a square's width on screen
  headless_->device.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.f, 0);
  mesh.Render(effect_, "RenderEMD", false, 0);
  EXPECT_EQ(Pixel(kW / 2 - 8, kH / 2), 0x000000u);
  EXPECT_EQ(Pixel(kW / 2 + 8, kH / 2), 0xFFFFFFu);
  EXPECT_EQ(Pixel(kW - 4, kH / 2), 0xFFFFFFu);
  // Only positions change: normals and texture coordinates stay.
  EXPECT_FLOAT_EQ(mesh.Object(0).gpuVertices[0].x, 0.f);
  EXPECT_FLOAT_EQ(mesh.Object(0).gpuVertices[0].nz, -1.f);
  EXPECT_FLOAT_EQ(mesh.Object(0).gpuVertices[0].u0, 0.5f);
}

TEST_F(EmdMeshTest, ControllerPoseOutsideTheViewIsNotDrawn) {
  EmdFile f = TwoSquares();
  f.bones.resize(1);
  const std::vector<uint8_t> bytes = Bytes(f);
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("m.EMD", bytes.data(), bytes.size()));
  AnimController controller;
  controller.SetBoneCount(1);
  mesh.SetAnimationController(&controller);
  SetBones(kIdentity4x4);
  struct Case {
    float z;
    uint32_t centre;
  };
  // The eye is at z = -5 looking at +z; the effect ignores the world, so
  // only the culling decides.
  for (const Case& c : {Case{0.f, 0xFFFFFF}, Case{-50.f, 0}, Case{200.f, 0}, Case{20.f, 0xFFFFFF}}) {
    SCOPED_TRACE(c.z);
    headless_->device.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.f, 0);
    mesh.SetPosition(0, 0, c.z);
    mesh.UpdateWorld();
    mesh.Render(effect_, "RenderEMD", false, 0);
    EXPECT_EQ(Pixel(kW / 2, kH / 2), c.centre);
  }
  // Without the controller nothing is culled here (the node does that).
  mesh.SetAnimationController(nullptr);
  mesh.SetPosition(0, 0, -50.f);
  mesh.UpdateWorld();
  mesh.Render(effect_, "RenderEMD", false, 0);
  EXPECT_EQ(Pixel(kW / 2, kH / 2), 0xFFFFFFu);
}

TEST_F(EmdMeshTest, RenderFixedDrawsTheCubeWhereItsWorldPutsIt) {
  EmdFile f;
  f.objects.push_back(emd_test::Cube(1.f, false));
  const std::vector<uint8_t> bytes = Bytes(f);
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("cube.EMD", bytes.data(), bytes.size()));
  headless_->device.SetRenderState(kRsCullMode, kCullCcw);
  const Float4x4 before = MatrixTranslation(7, 8, 9);
  headless_->device.SetWorld(before);
  struct Case {
    float x;
    uint32_t left, centre, right;
  };
  // The cube spans about 22 pixels; moved by 2.5 it leaves the centre.
  for (const Case& c : {Case{0.f, 0, 0xFFFFFF, 0}, Case{2.5f, 0, 0, 0xFFFFFF}, Case{-2.5f, 0xFFFFFF, 0, 0}}) {
    SCOPED_TRACE(c.x);
    headless_->device.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.f, 0);
    mesh.SetPosition(c.x, 0, 0);
    mesh.UpdateWorld();
    mesh.RenderFixed();
    EXPECT_EQ(Pixel(kW / 2 - 16, kH / 2), c.left);
    EXPECT_EQ(Pixel(kW / 2, kH / 2), c.centre);
    EXPECT_EQ(Pixel(kW / 2 + 16, kH / 2), c.right);
  }
  // The caller's world comes back.
  EXPECT_EQ(std::memcmp(&headless_->device.GetWorld(), &before, sizeof before), 0);
}

TEST_F(EmdMeshTest, FacesWoundClockwiseFromOutsideAreTheFrontFaces) {
  // The convention the marker generator and the test models follow: the
  // default culling (counter-clockwise) keeps them, culling clockwise drops them.
  const std::vector<uint8_t> bytes = Bytes(TwoSquares());
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("squares.EMD", bytes.data(), bytes.size()));
  for (uint32_t cull : {kCullCcw, kCullCw}) {
    SCOPED_TRACE(cull);
    headless_->device.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.f, 0);
    headless_->device.SetRenderState(kRsCullMode, cull);
    mesh.RenderFixed();
    EXPECT_EQ(Pixel(kW / 2 - 4, kH / 2), cull == kCullCcw ? 0xFFFFFFu : 0u);
  }
  headless_->device.SetRenderState(kRsCullMode, kCullCcw);
}

TEST_F(EmdMeshTest, RenderFixedBindsMaterialTexturesAndMarksTgaGroupsTransparent) {
  WriteFile("models/red.bmp", SolidBmp(0xFF0000));
  WriteFile("models/green.bmp", SolidBmp(0x00FF00));
  WriteFile("models/squares.EMD", Bytes(TwoSquares()));
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("models/squares.EMD"));
  headless_->device.SetRenderState(kRsCullMode, kCullNone);
  headless_->device.SetTextureStageState(0, kTssColorOp, kTopModulate);
  headless_->device.SetTextureStageState(0, kTssColorArg1, kTaTexture);
  headless_->device.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  mesh.SetScale(3, 3, 3);
  mesh.UpdateWorld();
  mesh.RenderFixed();
  EXPECT_EQ(Pixel(kW / 2 - 8, kH / 2), 0xFF0000u);
  EXPECT_EQ(Pixel(kW / 2 + 8, kH / 2), 0x00FF00u);
  EXPECT_FALSE(mesh.Object(0).faceGroups[0].transparent);

  EmdFile f = TwoSquares();
  f.materials[1].textures[0] = "leaves.TGA";
  const std::vector<uint8_t> bytes = Bytes(f);
  ASSERT_TRUE(mesh.Load("models/x.EMD", bytes.data(), bytes.size()));
  EXPECT_FALSE(mesh.Object(0).faceGroups[0].transparent);
  EXPECT_TRUE(mesh.Object(0).faceGroups[1].transparent);
  headless_->device.SetRenderState(kRsCullMode, kCullCcw);
}

TEST_F(EmdMeshTest, RenderFixedBlendsTransparentGroupsInTheSecondPhase) {
  WriteFile("models/red.bmp", SolidBmp(0xFF0000));
  WriteFile("models/half.tga", SolidTga(0x80FF0000));
  EmdFile f = TwoSquares();
  f.materials[1].textures[0] = "half.tga";
  WriteFile("models/glass.EMD", Bytes(f));
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("models/glass.EMD"));
  ASSERT_TRUE(mesh.Object(0).faceGroups[1].transparent);
  RenderDevice& d = headless_->device;
  d.SetRenderState(kRsCullMode, kCullNone);
  d.SetTextureStageState(0, kTssColorOp, kTopModulate);
  d.SetTextureStageState(0, kTssColorArg1, kTaTexture);
  d.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  mesh.SetScale(3, 3, 3);
  mesh.UpdateWorld();
  d.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.f, 0);
  mesh.RenderFixed();
  EXPECT_EQ(Pixel(kW / 2 - 8, kH / 2), 0xFF0000u);  // opaque: phase 0, no blending
  const uint32_t glass = Pixel(kW / 2 + 8, kH / 2);
  EXPECT_NEAR(double(glass >> 16), 128.0, 3.0) << std::hex << glass;  // half over black
  EXPECT_EQ(glass & 0xFFFF, 0u);
  // Blending and alpha testing are off again afterwards.
  uint32_t blend = 1, test = 1;
  d.GetRenderState(kRsAlphaBlendEnable, &blend);
  d.GetRenderState(kRsAlphaTestEnable, &test);
  EXPECT_EQ(blend, 0u);
  EXPECT_EQ(test, 0u);
  d.SetRenderState(kRsCullMode, kCullCcw);
}

TEST_F(EmdMeshTest, MarkerMeshesLoadAndDraw) {
  headless_->device.SetRenderState(kRsCullMode, kCullCcw);
  for (const char* name : kEmdMarkerNames) {
    SCOPED_TRACE(name);
    EmdFile f;
    ASSERT_TRUE(MakeEmdMarker(name, f));
    const std::vector<uint8_t> bytes = Bytes(f);
    EmdMesh mesh(Render());
    ASSERT_TRUE(mesh.Load(name, bytes.data(), bytes.size())) << mesh.LastError();
    const float* box = mesh.GetBox();
    EXPECT_LE(box[0] - box[3], 2.01f);
    EXPECT_LE(box[1] - box[4], 2.01f);
    EXPECT_GE(box[1] - box[4], 0.5f);
    headless_->device.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.f, 0);
    mesh.SetAlphaRef(100);
    mesh.RenderFixed();
    const std::vector<uint32_t> pixels = Pixels();
    int lit = 0;
    for (uint32_t p : pixels) lit += p != 0;
    // KETRA_EMD_SHOW=1 prints each silhouette (every second row).
    if (std::getenv("KETRA_EMD_SHOW")) {
      std::printf("%s lit %d\n", name, lit);
      for (uint32_t y = 0; y < kH; y += 2) {
        for (uint32_t x = 0; x < kW; ++x) std::putchar(pixels[y * kW + x] ? '#' : '.');
        std::putchar('\n');
      }
    }
    EXPECT_GT(lit, 16);  // something the size of a marker, seen from outside
    EXPECT_LT(lit, int(kW * kH / 4));
  }
  EmdFile f;
  EXPECT_FALSE(MakeEmdMarker("sphere.EMD", f));  // names are exact
}

// [SECTION] Transform and locators

TEST_F(EmdMeshTest, TransformCentresScalesRotatesAndMoves) {
  EmdFile f;
  EmdObject cube = emd_test::Cube(1.f, false);
  for (EmdVertex& v : cube.vertices) v.position.x += 3.f, v.position.y = v.position.y * 2.f;  // x 2..4, y -2..2
  f.objects.push_back(cube);
  const std::vector<uint8_t> bytes = Bytes(f);
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("m.EMD", bytes.data(), bytes.size()));
  mesh.SetHeight(8.f);  // y extent 4: scale 2
  EXPECT_FLOAT_EQ(mesh.GetScale().x, 2.f);
  EXPECT_FLOAT_EQ(mesh.GetHalfExtents().x, 2.f);
  EXPECT_FLOAT_EQ(mesh.GetHalfExtents().y, 4.f);
  EXPECT_FLOAT_EQ(mesh.ScaleForWidth(6.f), 3.f);
  EXPECT_FLOAT_EQ(mesh.ScaleForDepth(1.f), 0.5f);
  mesh.SetRotation(MatrixRotationZ(3.14159265f / 2));
  mesh.SetPosition(10, 20, 30);
  mesh.Move(1, 0, -1);
  mesh.UpdateWorld();
  // The box's max corner (4, 2, 1): centred and scaled to (2, 4, 2), turned
  // a quarter about z to (-4, 2, 2), moved.
  const Float3 p = TransformCoord({4, 2, 1}, mesh.GetWorld());
  EXPECT_NEAR(p.x, 7.f, 1e-4f);
  EXPECT_NEAR(p.y, 22.f, 1e-4f);
  EXPECT_NEAR(p.z, 31.f, 1e-4f);
  mesh.SetScale(0, 0.5f, 0);  // 0 means 1
  EXPECT_FLOAT_EQ(mesh.GetScale().x, 1.f);
  EXPECT_FLOAT_EQ(mesh.GetScale().y, 0.5f);

  // A flat model has no height to fit: the fixed factor.
  EmdFile flat = TwoSquares();
  for (EmdVertex& v : flat.objects[0].vertices) v.position.y = 0;
  const std::vector<uint8_t> flatBytes = Bytes(flat);
  ASSERT_TRUE(mesh.Load("flat.EMD", flatBytes.data(), flatBytes.size()));
  mesh.SetHeight(3.f);
  EXPECT_FLOAT_EQ(mesh.GetScale().y, 3.f * 0.019996f);
  EXPECT_FLOAT_EQ(mesh.ScaleForDepth(2.f), 2.f * 0.019996f);
}

TEST_F(EmdMeshTest, LocatorsAreFoundIgnoringCaseAndPlacedLikeTheModel) {
  EmdFile f = emd_test::Sample();
  for (EmdVertex& v : f.objects[0].vertices) v.position.x += 1.f;  // box x 0..2
  EmdLocator free;
  free.name = "Top";
  free.position = {1, 0, 0};
  free.rotation = {0, 0, 0.7071068f, 0.7071068f};
  f.locators.push_back(free);
  const std::vector<uint8_t> bytes = Bytes(f);
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("m.EMD", bytes.data(), bytes.size()));
  EXPECT_EQ(mesh.FindLocator("hand"), 0);
  EXPECT_EQ(mesh.FindLocator("TOP"), 1);
  EXPECT_EQ(mesh.FindLocator("foot"), -1);
  EXPECT_EQ(mesh.FindLocator(nullptr), -1);

  mesh.SetScale(2, 2, 2);
  mesh.SetRotation(MatrixRotationY(3.14159265f / 2));
  mesh.SetPosition(10, 0, 0);
  mesh.UpdateWorld();
  // "Top" at (1, 0, 0): scaled to (2, 0, 0), centred by -2 in x to the
  // origin, so only the move remains; its own quarter turn about z is kept
  // and followed by the model's turn about y.
  const Float4x4 m = mesh.GetLocatorMatrix(1);
  EXPECT_NEAR(m.m[3][0], 10.f, 1e-5f);
  EXPECT_NEAR(m.m[3][1], 0.f, 1e-5f);
  EXPECT_NEAR(m.m[3][2], 0.f, 1e-5f);
  const Float4x4 turn = MatrixMultiply(MatrixRotationQuaternion(free.rotation), MatrixRotationY(3.14159265f / 2));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], turn.m[r][c], 1e-5f) << r << c;
  // The same result through the world matrix, for the position.
  const Float3 viaWorld = TransformCoord({1, 0, 0}, mesh.GetWorld());
  EXPECT_NEAR(viaWorld.x, m.m[3][0], 1e-5f);
  EXPECT_NEAR(viaWorld.z, m.m[3][2], 1e-5f);

  const Float4x4 none = mesh.GetLocatorMatrix(5);
  EXPECT_EQ(std::memcmp(&none, &kIdentity4x4, sizeof none), 0);
}

TEST_F(EmdMeshTest, ControllerGetsBindMatricesAndLocatorsFollowTheirBone) {
  const std::vector<uint8_t> bytes = Bytes(emd_test::Sample());
  EmdMesh mesh(Render());
  ASSERT_TRUE(mesh.Load("m.EMD", bytes.data(), bytes.size()));
  AnimController controller;
  controller.SetBoneCount(3);  // one more than the mesh: left alone
  mesh.SetAnimationController(&controller);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(std::memcmp(&controller.Bone(i).bind, &mesh.Bone(i).bind, sizeof(Float4x4)), 0) << i;
    EXPECT_EQ(std::memcmp(&controller.Bone(i).inverseBind, &mesh.Bone(i).inverseBind, sizeof(Float4x4)), 0) << i;
  }
  EXPECT_EQ(std::memcmp(&controller.Bone(2).bind, &kIdentity4x4, sizeof(Float4x4)), 0);
  // bind x inverse bind is the identity.
  const Float4x4 product = MatrixMultiply(mesh.Bone(1).bind, mesh.Bone(1).inverseBind);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.f : 0.f, 1e-5f);
  // No sequence: every bone in its bind pose, the locator where it was.
  const Float4x4 m = mesh.GetLocatorMatrix(0);
  EXPECT_NEAR(m.m[3][1], 1.f, 1e-5f);
  mesh.SetAnimationController(nullptr);
  EXPECT_EQ(mesh.GetAnimationController(), nullptr);
}

// [SECTION] Cache

TEST_F(EmdMeshTest, CacheSharesByNameAndFolderAndRetriesFailures) {
  EmdCache cache(Render());
  mkdir("a", 0755);
  mkdir("b", 0755);
  EmdFile small;
  small.objects.push_back(emd_test::Cube(1.f, false));
  EmdFile big;
  big.objects.push_back(emd_test::Cube(4.f, false));
  WriteFile("a/m.EMD", Bytes(small));
  WriteFile("b/m.EMD", Bytes(big));
  const EmdRef a = cache.Load("m.EMD", "a/", true);
  const EmdRef b = cache.Load("m.EMD", "b/", true);
  const EmdRef again = cache.Load("m.EMD", "a/", true);
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_EQ(a.index, 0);
  EXPECT_EQ(b.index, 1);
  EXPECT_EQ(again.index, 0);
  EXPECT_STREQ(again.folder, "a/");
  EXPECT_FLOAT_EQ(cache.GetBox(a)[0], 1.f);
  EXPECT_FLOAT_EQ(cache.GetBox(b)[0], 4.f);
  EXPECT_EQ(cache.Mesh(again), cache.Mesh(a));
  // Names compare exactly; the file is found whatever its case, as in a pack.
  const EmdRef upper = cache.Load("M.EMD", "a/", true);
  EXPECT_EQ(upper.index, 2);
  EXPECT_TRUE(cache.Entry(2).loaded);
  EXPECT_FLOAT_EQ(cache.GetBox(upper)[0], 1.f);

  // A failed entry is loaded again in place once the file is there.
  const EmdRef late = cache.Load("late.EMD", "a/", true);
  EXPECT_EQ(late.index, 3);
  EXPECT_FALSE(cache.Loaded(late));
  EXPECT_EQ(cache.GetObjectCount(late), 0);
  WriteFile("a/late.EMD", Bytes(small));
  const EmdRef retried = cache.Load("late.EMD", "a/", true);
  EXPECT_EQ(retried.index, 3);
  EXPECT_TRUE(cache.Loaded(retried));
  EXPECT_EQ(cache.GetObjectCount(retried), 1);
  EXPECT_EQ(cache.Count(), 4);

  // Invalid references are ignored.
  EmdRef none;
  EXPECT_EQ(cache.Mesh(none), nullptr);
  EXPECT_EQ(cache.GetBox(none), nullptr);
  EXPECT_EQ(cache.FindLocator(none, "x"), -1);
  cache.SetPosition(none, 1, 2, 3);
  cache.RenderFixed(none);
  none.index = 99;
  cache.Render(none, effect_, "RenderEMD", false, 0);
  EXPECT_EQ(cache.GetObjectCount(none), 0);
}

TEST_F(EmdMeshTest, CacheWarnsUnlessQuiet) {
  EmdCache cache(Render());
  testing::internal::CaptureStderr();
  cache.Load("gone.EMD", "Data/Meshes/", true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  const EmdRef ref = cache.Load("gone.EMD", "Data/Meshes/", false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning!: EMD file gone.EMD not loaded. There why some objects will be missed.\n");
  EXPECT_EQ(ref.index, 0);
  // A broken file warns the same way.
  WriteFile("bad.EMD", {'e', 'm', 'd', 0, 4, 3, 0, 0, 0, 0});
  testing::internal::CaptureStderr();
  cache.Load("bad.EMD", "", false);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("EMD file bad.EMD not loaded."), std::string::npos);
}

TEST_F(EmdMeshTest, CacheReadsFromThePackWhenSwitched) {
  ArchiveWriter writer;
  const std::vector<uint8_t> bytes = emd_test::Encode(emd_test::Sample(), 0x0305);
  ASSERT_TRUE(writer.AddFile("Data\\Meshes\\Robot.EMD", bytes.data(), bytes.size(), 0));
  const std::vector<uint8_t> archive = writer.Finish();
  // The same name on disk holds something else: the pack must win.
  mkdir("Data/Meshes", 0755);
  EmdFile other;
  other.objects.resize(3);
  WriteFile("Data/Meshes/robot.EMD", Bytes(other));

  EmdCache cache(Render());
  cache.fromPack = true;
  cache.SetPack(PackView{archive.data(), archive.size()});
  const EmdRef ref = cache.Load("robot.EMD", "Data\\Meshes\\", true);
  ASSERT_TRUE(cache.Loaded(ref));
  EXPECT_EQ(cache.GetObjectCount(ref), 1);
  EXPECT_EQ(cache.Mesh(ref)->GetBoneCount(), 2);
  const EmdRef missing = cache.Load("absent.EMD", "Data\\Meshes\\", true);
  EXPECT_FALSE(cache.Loaded(missing));

  cache.fromPack = false;
  const EmdRef disk = cache.Load("robot.EMD", "Data/Meshes/", true);
  ASSERT_TRUE(cache.Loaded(disk));
  EXPECT_EQ(cache.GetObjectCount(disk), 3);
}

}  // namespace
