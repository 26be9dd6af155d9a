// The model effects (Single, Phong, PhongSolid, ZPass_EMD under Data/Shaders/EMD) drawn
// headless with the 64-byte skinned vertex: bone palette skinning with four
// weights and indices, every light-batch technique the Phong template asks
// for, lighting by direction and the additive passes. Pixels are read back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "platform/file_io.h"
#include "render/effect_cache.h"

namespace {

constexpr uint32_t kW = 64, kH = 64;
constexpr uint32_t kSkinnedFvf = 0x125E;

// The model vertex as the EMD code writes it.
struct SkinVertex {
  float x, y, z;
  float weights[4];
  uint8_t bones[4];
  float nx, ny, nz;
  uint32_t colour;
  float u0, v0, u1, v1;
};
static_assert(sizeof(SkinVertex) == 64);

class ModelEffects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = OpenHeadlessWindow("model effects test", kW, kH);
    ASSERT_NE(window_, kNoWindow);
  }
  static void TearDownTestSuite() { VideoShutdown(); }
  void SetUp() override {
    ASSERT_EQ(CreateHeadlessDevice(device_, window_, kW, kH), 0);
    ASSERT_EQ(device_.SetViewport(0, 0, kW, kH), 0);
    cache_ = std::make_unique<EffectCache>(device_);
    for (const char* name : {"Single", "Phong", "PhongSolid", "ZPass_EMD"}) {
      std::vector<uint8_t> text;
      std::string path = std::string(KETRA_DATA_DIR "/Data/Shaders/EMD/") + name + ".fx";
      ASSERT_TRUE(ReadWholeFile(path, text, nullptr)) << path;
      ASSERT_TRUE(cache_->AddEffect(text.data(), text.size(), std::string(name) + ".fx", "Data\\Shaders\\EMD\\", true,
                                    true))
          << name;
      // The mesh always hands over a palette; static models get identities.
      std::vector<Float4x4> identity(60, kIdentity4x4);
      cache_->SetMatrixArray(cache_->Find(name), "Bones", identity[0].Data(), 60);
    }
    GpuDevice& d = *device_.Device();
    // A white texture on stage 0: the colours come from parameters and lights.
    ASSERT_EQ(d.CreateTexture(1, 1, 1, 0, kFmtA8R8G8B8, &white_), 0);
    GpuLockedRect rect;
    ASSERT_EQ(white_->LockRect(0, rect, 0), 0);
    *static_cast<uint32_t*>(rect.bits) = 0xFFFFFFFF;
    white_->UnlockRect(0);
    d.SetTexture(0, white_);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    d.SetFVF(kSkinnedFvf);
  }
  void TearDown() override {
    device_.Device()->SetTexture(0, nullptr);
    white_->Release();
    cache_.reset();
    device_.RestoreGammaAndRelease();
  }

  // A quad over the left half of the view (clip space), facing -z (towards
  // the viewer of a left-handed view), on the given bones and weights.
  // Bone 0 with weight 1: how a static model's vertices come.
  static constexpr uint8_t kStaticBones[4] = {0, 0, 0, 0};
  static constexpr float kStaticWeights[4] = {1, 0, 0, 0};
  static void LeftHalf(SkinVertex out[4], const uint8_t bones[4] = kStaticBones,
                       const float weights[4] = kStaticWeights) {
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {0, -1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      SkinVertex& v = out[i];
      std::memset(&v, 0, sizeof v);
      v.x = corners[i][0], v.y = corners[i][1], v.z = 0.5f;
      std::memcpy(v.weights, weights, sizeof v.weights);
      std::memcpy(v.bones, bones, sizeof v.bones);
      v.nz = -1;
      v.colour = 0xFFFFFFFF;
    }
  }
  // Phong with the ambient and specular terms off: only its light batches light.
  EffectRef PhongLitByBatchesOnly() {
    EffectRef phong = cache_->Find("Phong");
    const float noAmbient[4] = {0, 0, 0, 1};
    cache_->SetVector(phong, "ambient", noAmbient);
    cache_->SetFloat(phong, "ambient_pow", 0);
    cache_->SetFloat(phong, "specular_pow", 0);
    return phong;
  }
  void Draw(const char* effect, const char* technique, const SkinVertex quad[4]) {
    EffectRef ref = cache_->Find(effect);
    ASSERT_GE(ref.index, 0);
    cache_->Begin(ref, technique);
    ASSERT_TRUE(cache_->NextPass(ref)) << technique;
    ASSERT_EQ(device_.Device()->DrawPrimitiveUP(kPrimTriangleStrip, 2, quad, sizeof(SkinVertex)), 0);
    cache_->EndPass(ref);
    cache_->End(ref);
  }
  uint32_t Pixel(uint32_t x, uint32_t y) { return BackBufferPixel(*device_.Device(), x, y) & 0xFFFFFF; }
  static Float4x4 Translation(float x) { return MatrixTranslation(x, 0, 0); }

  static inline WindowHandle window_ = kNoWindow;
  RenderDevice device_;
  std::unique_ptr<EffectCache> cache_;
  GpuTexture* white_ = nullptr;
};

TEST_F(ModelEffects, BonesMoveVerticesByTheirWeights) {
  // Bone 0 stays, bone 1 moves by one unit (half the view), bone 2 by two.
  Float4x4 palette[60];
  for (Float4x4& m : palette) m = kIdentity4x4;
  palette[1] = Translation(1.0f);
  palette[2] = Translation(2.0f);
  struct Case {
    uint8_t bones[4];
    float weights[4];
    float shift;  // in clip units
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {1, 0, 0, 0}, 0.0f},       // a static model: bone 0, weight 1
      {{1, 0, 0, 0}, {1, 0, 0, 0}, 1.0f},       // wholly on bone 1
      {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, 0.5f},  // half on each
      {{0, 0, 0, 2}, {0.5f, 0, 0, 0.5f}, 1.0f},  // the fourth index and weight count too
      {{3, 2, 1, 0}, {0, 0.25f, 0.5f, 0.25f}, 1.0f},
  };
  EffectRef single = cache_->Find("Single");
  cache_->SetMatrixArray(single, "Bones", &palette[0].m[0][0], 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shift " << c.shift);
    device_.Device()->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    SkinVertex quad[4];
    LeftHalf(quad, c.bones, c.weights);
    Draw("Single", "RenderEMD", quad);
    // The half-width quad starts at -1 + shift (clip), i.e. column (shift / 2) x width.
    int firstColumn = int(c.shift * 0.5f * kW + 0.5f);
    for (int x : {firstColumn + 2, firstColumn + int(kW / 2) - 3})
      EXPECT_EQ(Pixel(uint32_t(x), kH / 2), 0xFFFFFFu) << "column " << x;
    if (firstColumn > 2) {
      EXPECT_EQ(Pixel(uint32_t(firstColumn - 2), kH / 2), 0u);
    }
    if (firstColumn + kW / 2 + 2 < kW) {
      EXPECT_EQ(Pixel(uint32_t(firstColumn + kW / 2 + 2), kH / 2), 0u);
    }
  }
  device_.Device()->EndScene();
}

TEST_F(ModelEffects, SingleTakesColourPowerAndAlphaReference) {
  SkinVertex quad[4];
  LeftHalf(quad);
  EffectRef single = cache_->Find("Single");
  const float color[4] = {1, 0.5f, 0, 1}, node[4] = {1, 1, 1, 0.5f};
  cache_->SetFloatArray(single, "Color", color, 4);
  cache_->SetFloatArray(single, "model_color", node, 4);
  device_.Device()->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF0000FF, 1.f, 0);
  Draw("Single", "RenderEMD", quad);
  // Half power blends half over the blue background.
  uint32_t p = Pixel(kW / 4, kH / 2);
  EXPECT_NEAR(double(p >> 16), 128, 2);
  EXPECT_NEAR(double((p >> 8) & 0xFF), 64, 2);
  EXPECT_NEAR(double(p & 0xFF), 128, 2);
  // Texels below the alpha reference are not drawn.
  const float faint[4] = {1, 1, 1, 0.05f};
  cache_->SetFloatArray(single, "Color", faint, 4);
  cache_->SetFloat(single, "alpha_ref", 0.1f);
  device_.Device()->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF0000FF, 1.f, 0);
  Draw("Single", "RenderEMD", quad);
  EXPECT_EQ(Pixel(kW / 4, kH / 2), 0x0000FFu);
  device_.Device()->EndScene();
}

TEST_F(ModelEffects, PhongHasEveryBatchTechniqueOfItsTemplate) {
  const EffectEntry& phong = cache_->Entry(cache_->Find("Phong").index);
  for (int n = 1; n <= 3; ++n)
    for (const char* suffix : {"", "_Add"}) {
      std::string name = "RenderEMD_Dir" + std::to_string(n) + suffix;
      EXPECT_GE(phong.source.FindTechnique(name), 0) << name;
    }
  for (int n = 1; n <= 2; ++n)
    for (const char* suffix : {"", "_Add"}) {
      std::string name = "RenderEMD_Point" + std::to_string(n) + suffix;
      EXPECT_GE(phong.source.FindTechnique(name), 0) << name;
    }
  for (const char* parameter : {"view_position", "view_dir", "matWorldViewProj", "mRot", "mWorld", "mView", "mInvView",
                                "ambient", "dir_color", "dir_dir", "pt_color", "pt_pos", "Bones"})
    EXPECT_GE(phong.source.FindParameter(parameter), 0) << parameter;
  EXPECT_GE(cache_->Entry(cache_->Find("Single").index).source.FindTechnique("RenderEMD"), 0);
  EXPECT_GE(cache_->Entry(cache_->Find("ZPass_EMD").index).source.FindTechnique("RenderEMD"), 0);
}

TEST_F(ModelEffects, PhongLightsByDirectionAndAddsFurtherBatches) {
  SkinVertex quad[4];
  LeftHalf(quad);
  EffectRef phong = PhongLitByBatchesOnly();
  struct Case {
    const char* technique;
    float colour[4];     // one light, RGB and power
    float direction[4];  // the way the light travels
    uint32_t expected;   // over a background of 0x202020
  };
  const Case cases[] = {
      {"RenderEMD_Dir1", {1, 0, 0, 1}, {0, 0, 1, 0}, 0xFF0000},      // straight onto the face
      {"RenderEMD_Dir1", {1, 0, 0, 1}, {0, 0, -1, 0}, 0x000000},     // from behind: dark
      {"RenderEMD_Dir1", {0, 1, 0, 0.5f}, {0, 0, 1, 0}, 0x008000},   // power halves it
      {"RenderEMD_Dir1_Add", {0, 0, 1, 1}, {0, 0, 1, 0}, 0x2020FF},  // added to what is there
      {"RenderEMD_Dir1_Add", {1, 0, 0, 1}, {0, 0, -1, 0}, 0x202020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    device_.Device()->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF202020, 1.f, 0);
    cache_->SetVectorArray(phong, "dir_color", c.colour, 1);
    cache_->SetVectorArray(phong, "dir_dir", c.direction, 1);
    Draw("Phong", c.technique, quad);
    uint32_t p = Pixel(kW / 4, kH / 2);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(double((p >> shift) & 0xFF), double((c.expected >> shift) & 0xFF), 2) << std::hex << p;
  }
  device_.Device()->EndScene();
}

TEST_F(ModelEffects, EveryPhongTechniqueLeavesTexelsBelowTheAlphaReference) {
  SkinVertex quad[4];
  LeftHalf(quad);
  EffectRef phong = cache_->Find("Phong");
  // White lights straight onto the face, so every technique changes the
  // background where it draws.
  const float white[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const float onto[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float inFront[8] = {-0.5f, 0, -0.5f, 4, -0.5f, 0, -0.5f, 4};
  cache_->SetVectorArray(phong, "dir_color", white, 3);
  cache_->SetVectorArray(phong, "dir_dir", onto, 3);
  cache_->SetVectorArray(phong, "pt_color", white, 2);
  cache_->SetVectorArray(phong, "pt_pos", inFront, 2);
  cache_->SetFloat(phong, "alpha_ref", 0.1f);
  const char* techniques[] = {"RenderEMD_Dir1",          "RenderEMD_Dir1_Add",    "RenderEMD_Dir1_Opaque",
                              "RenderEMD_Dir2",          "RenderEMD_Dir2_Add",    "RenderEMD_Dir2_Opaque",
                              "RenderEMD_Dir3",          "RenderEMD_Dir3_Add",    "RenderEMD_Dir3_Opaque",
                              "RenderEMD_Point1",        "RenderEMD_Point1_Add",  "RenderEMD_Point1_Opaque",
                              "RenderEMD_Point2",        "RenderEMD_Point2_Add",  "RenderEMD_Point2_Opaque"};
  for (const char* technique : techniques)
    for (float alpha : {0.05f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << technique << " alpha " << alpha);
      const float colour[4] = {1, 1, 1, alpha};
      cache_->SetFloatArray(phong, "Color", colour, 4);
      device_.Device()->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF202020, 1.f, 0);
      Draw("Phong", technique, quad);
      if (alpha < 0.1f)
        EXPECT_EQ(Pixel(kW / 4, kH / 2), 0x202020u);
      else
        EXPECT_NE(Pixel(kW / 4, kH / 2), 0x202020u);
    }
  device_.Device()->EndScene();
}

// PhongSolid must stay Phong with culling: the same parameters, programs
// and techniques, every pass culling faces turned away.
TEST(ModelEffectFiles, PhongSolidIsPhongWithBackFacesCulled) {
  auto body = [](const char* name) {
    std::vector<uint8_t> bytes;
    std::string path = std::string(KETRA_DATA_DIR "/Data/Shaders/EMD/") + name;
    EXPECT_TRUE(ReadWholeFile(path, bytes, nullptr)) << path;
    std::string text(bytes.begin(), bytes.end());
    size_t start = 0;  // past the opening comment
    while (text.compare(start, 2, "//") == 0) start = text.find('\n', start) + 1;
    return text.substr(start);
  };
  std::string phong = body("Phong.fx"), solid = body("PhongSolid.fx");
  const std::string none = "CullMode = None", ccw = "CullMode = CCW";
  int passes = 0;
  for (size_t at = solid.find(ccw); at != std::string::npos; at = solid.find(ccw, at)) {
    solid.replace(at, ccw.size(), none);
    ++passes;
  }
  EXPECT_EQ(passes, 15);  // five batch sizes: first pass, its opaque twin, the additive pass
  EXPECT_EQ(solid, phong);
}

TEST_F(ModelEffects, PhongSolidCullsFacesTurnedAwayAndPhongDrawsBoth) {
  SkinVertex front[4], back[4];
  LeftHalf(front);
  // The same quad wound the other way round: its back seen.
  for (int i = 0; i < 4; ++i) back[i] = front[i ^ 1];
  const float white[4] = {1, 1, 1, 1}, onto[4] = {0, 0, 1, 0};
  struct Case {
    const char* effect;
    const SkinVertex* quad;
    bool drawn;
  };
  const Case cases[] = {{"Phong", front, true}, {"Phong", back, true}, {"PhongSolid", front, true}, {"PhongSolid", back, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.effect << (c.quad == front ? " front" : " back"));
    EffectRef ref = cache_->Find(c.effect);
    cache_->SetVectorArray(ref, "dir_color", white, 1);
    cache_->SetVectorArray(ref, "dir_dir", onto, 1);
    device_.Device()->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF202020, 1.f, 0);
    Draw(c.effect, "RenderEMD_Dir1", c.quad);
    EXPECT_EQ(Pixel(kW / 4, kH / 2) != 0x202020u, c.drawn);
  }
  device_.Device()->EndScene();
}

// An additive batch leaves depth writes off behind it (pass states stay set
// after the pass); the next model's first pass must write depth again, or
// what is drawn behind it later shows through.
TEST_F(ModelEffects, FirstPassesWriteDepthAfterAnAdditiveBatch) {
  SkinVertex nearQuad[4], farQuad[4];
  LeftHalf(nearQuad);
  LeftHalf(farQuad);
  for (SkinVertex& v : nearQuad) v.z = 0.3f;
  const float black[4] = {0, 0, 0, 1};
  for (const char* effect : {"Phong", "PhongSolid", "Single"}) {
    SCOPED_TRACE(effect);
    EffectRef ref = cache_->Find(effect);
    cache_->SetFloatArray(ref, "Color", black, 4);  // the near quad draws black
    device_.Device()->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    Draw("Phong", "RenderEMD_Dir1_Add", farQuad);
    Draw(effect, std::string(effect) == "Single" ? "RenderEMD" : "RenderEMD_Dir1", nearQuad);
    // White and behind: hidden where the near quad wrote its depth.
    Draw("Single", "RenderEMD", farQuad);
    EXPECT_EQ(Pixel(kW / 4, kH / 2), 0u);
    const float white[4] = {1, 1, 1, 1};
    cache_->SetFloatArray(ref, "Color", white, 4);
  }
  device_.Device()->EndScene();
}

// The "_Opaque" twins draw what their blended first pass draws when the
// pixels come out opaque, over any background, and leave blending off.
TEST_F(ModelEffects, OpaqueTwinsDrawWhatTheirFirstPassDraws) {
  SkinVertex quad[4];
  LeftHalf(quad);
  const float lights[12] = {1, 0.9f, 0.6f, 1, 0.2f, 0.3f, 1, 0.5f, 1, 1, 1, 0.25f};
  const float ways[12] = {0, 0, 1, 0, 0.5f, -0.5f, 1, 0, -0.3f, 0.2f, 1, 0};
  const float lamps[8] = {-0.5f, 0, -0.5f, 3, -0.8f, 0.5f, -0.2f, 2};
  const float colour[4] = {0.8f, 0.6f, 0.4f, 1};
  struct Case {
    const char* effect;
    const char* technique;
  };
  const Case cases[] = {{"Single", "RenderEMD"},       {"Phong", "RenderEMD_Dir1"},   {"Phong", "RenderEMD_Dir2"},
                        {"Phong", "RenderEMD_Dir3"},   {"Phong", "RenderEMD_Point1"}, {"Phong", "RenderEMD_Point2"},
                        {"PhongSolid", "RenderEMD_Dir1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.effect << " " << c.technique);
    EffectRef ref = cache_->Find(c.effect);
    cache_->SetVectorArray(ref, "dir_color", lights, 3);
    cache_->SetVectorArray(ref, "dir_dir", ways, 3);
    cache_->SetVectorArray(ref, "pt_color", lights, 2);
    cache_->SetVectorArray(ref, "pt_pos", lamps, 2);
    cache_->SetFloatArray(ref, "Color", colour, 4);
    std::vector<uint32_t> pictures[2];
    for (int twin = 0; twin < 2; ++twin) {
      device_.Device()->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF3060A0, 1.f, 0);
      Draw(c.effect, twin ? (std::string(c.technique) + "_Opaque").c_str() : c.technique, quad);
      for (uint32_t y = 0; y < kH; y += 4)
        for (uint32_t x = 0; x < kW; x += 4) pictures[twin].push_back(Pixel(x, y));
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    uint32_t blending = 1;
    device_.GetRenderState(kRsAlphaBlendEnable, &blending);
    EXPECT_EQ(blending, 0u);
  }
  device_.Device()->EndScene();
}

TEST_F(ModelEffects, PhongPointLightFallsOffWithDistance) {
  SkinVertex quad[4];
  LeftHalf(quad);
  EffectRef phong = PhongLitByBatchesOnly();
  // The quad lies at z 0.5 across x -1..0; a light of radius 2 in front of its
  // middle lights the middle more than the far edge.
  const float colour[4] = {1, 1, 1, 1}, position[4] = {-0.5f, 0, -0.5f, 2};
  cache_->SetVectorArray(phong, "pt_color", colour, 1);
  cache_->SetVectorArray(phong, "pt_pos", position, 1);
  device_.Device()->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
  Draw("Phong", "RenderEMD_Point1", quad);
  uint32_t middle = Pixel(kW / 4, kH / 2) & 0xFF, corner = Pixel(1, 1) & 0xFF;
  EXPECT_GT(middle, 100u);
  EXPECT_LT(corner, middle);
  device_.Device()->EndScene();
}

}  // namespace
