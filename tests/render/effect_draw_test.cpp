// Effects drawn headless with their own programs: values committed between
// draws and set between passes, a matrix parameter placing geometry, a
// sampler reading the texture of its stage, and the fixed-function pipeline
// drawing again once the effect ends. Pixels are read from the back buffer.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "platform/window_system.h"
#include "render/effect_cache.h"

namespace {

constexpr uint32_t kW = 64, kH = 64;

// Clip-space quads drawn as triangle strips: position then one texture
// coordinate pair, the texture's top row at v = 0.
struct EffectVertex {
  float x, y, z, u, v;
};
constexpr uint32_t kEffectFvf = kFvfXyz | (1u << kFvfTexCountShift);

void Quad(float left, float bottom, float right, float top, EffectVertex out[4]) {
  out[0] = {left, bottom, 0.5f, 0, 1};
  out[1] = {left, top, 0.5f, 0, 0};
  out[2] = {right, bottom, 0.5f, 1, 1};
  out[3] = {right, top, 0.5f, 1, 0};
}

// One effect for every case: a colour and a matrix for the vertices, and a
// sampler on stage 3 that the technique "Textured" reads.
const char* const kEffect =
    "parameter vector Color = 1 0 0 1\n"
    "parameter matrix Transform = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\n"
    "parameter float Scale[2] = 1 1\n"
    "parameter bool UseTexture = false\n"
    "sampler Picture 3\n"
    "vertex_program Vs\n"
    "layout(location = 0) in vec4 aPosition;\n"
    "layout(location = 4) in vec2 aTex0;\n"
    "out vec2 uv;\n"
    "void main() {\n"
    "  gl_Position = Transform * vec4(aPosition.xyz, 1.0);\n"
    "  uv = aTex0;\n"
    "}\n"
    "end_program\n"
    "fragment_program Fs\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "  vec4 c = UseTexture ? texture(Picture, uv) : Color;\n"
    "  fragColor = vec4(c.rgb * Scale[0] * Scale[1], c.a);\n"
    "}\n"
    "end_program\n"
    "technique TwoPasses\n"
    "  pass Base\n    vertex Vs\n    fragment Fs\n    ZEnable = false\n    CullMode = None\n"
    "    AlphaBlendEnable = false\n  end\n"
    "  pass Add\n    vertex Vs\n    fragment Fs\n    AlphaBlendEnable = true\n"
    "    SrcBlend = One\n    DestBlend = One\n  end\n"
    "end\n"
    "technique OnePass\n"
    "  pass Only\n    vertex Vs\n    fragment Fs\n    ZEnable = false\n    CullMode = None\n"
    "    AlphaBlendEnable = false\n  end\n"
    "end\n";

class EffectDraw : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = OpenHeadlessWindow("effect draw test", kW, kH);
    ASSERT_NE(window_, kNoWindow);
  }
  static void TearDownTestSuite() { VideoShutdown(); }
  void SetUp() override {
    ASSERT_EQ(CreateHeadlessDevice(device_, window_, kW, kH), 0);
    ASSERT_EQ(device_.SetViewport(0, 0, kW, kH), 0);
    cache_ = std::make_unique<EffectCache>(device_);
    ASSERT_TRUE(cache_->AddEffect(reinterpret_cast<const uint8_t*>(kEffect), std::strlen(kEffect), "Test.fx",
                                  "Data\\Shaders\\", false, true));
    ref_ = cache_->Find("test");
    ASSERT_EQ(ref_.index, 0);
    GpuDevice& d = *device_.Device();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    d.SetFVF(kEffectFvf);
  }
  void TearDown() override {
    cache_.reset();
    device_.RestoreGammaAndRelease();
  }
  void Draw(float left, float bottom, float right, float top) {
    EffectVertex v[4];
    Quad(left, bottom, right, top, v);
    ASSERT_EQ(device_.Device()->DrawPrimitiveUP(kPrimTriangleStrip, 2, v, sizeof(EffectVertex)), 0);
  }
  // The colour at a pixel, 0xRRGGBB, with the top row first.
  uint32_t Pixel(uint32_t x, uint32_t y) {
    GpuSurface* back = nullptr;
    device_.Device()->GetBackBuffer(&back);
    std::vector<uint32_t> pixels;
    device_.Device()->ReadSurface(back, pixels);
    uint32_t width = back->Width();
    back->Release();
    return pixels[size_t(y) * width + x] & 0xFFFFFF;
  }

  static inline WindowHandle window_ = kNoWindow;
  RenderDevice device_;
  std::unique_ptr<EffectCache> cache_;
  EffectRef ref_;
};

TEST_F(EffectDraw, ValuesReachTheProgramWithinAPassAndBetweenPasses) {
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
  cache_->SetVector(ref_, "Color", red);
  cache_->Begin(ref_, "TwoPasses");
  ASSERT_EQ(cache_->PassCount(), 2);
  ASSERT_TRUE(cache_->NextPass(ref_));
  Draw(-1, -1, 0, 1);  // left half red
  cache_->SetVector(ref_, "Color", green);
  cache_->CommitChanges(ref_);
  Draw(0, -1, 1, 1);  // right half green
  cache_->EndPass(ref_);
  // The second pass adds blue over everything: its program takes the value
  // set after the first pass ended.
  cache_->SetVector(ref_, "Color", blue);
  ASSERT_TRUE(cache_->NextPass(ref_));
  Draw(-1, -1, 1, 1);
  cache_->EndPass(ref_);
  EXPECT_FALSE(cache_->NextPass(ref_));
  cache_->End(ref_);
  device_.Device()->EndScene();

  EXPECT_EQ(Pixel(kW / 4, kH / 2), 0xFF00FFu);
  EXPECT_EQ(Pixel(kW * 3 / 4, kH / 2), 0x00FFFFu);
}

TEST_F(EffectDraw, ArraysAndBoolsReachTheProgram) {
  // Scale[0] * Scale[1] halves the colour; a bool switches to the texture
  // (none bound: black).
  const float half[2] = {0.5f, 1.0f}, white[4] = {1, 1, 1, 1};
  cache_->SetVector(ref_, "Color", white);
  cache_->SetFloatArray(ref_, "Scale", half, 2);
  cache_->Begin(ref_, "OnePass");
  ASSERT_TRUE(cache_->NextPass(ref_));
  Draw(-1, -1, 0, 1);
  cache_->SetBool(ref_, "UseTexture", true);
  cache_->CommitChanges(ref_);
  Draw(0, -1, 1, 1);
  cache_->EndPass(ref_);
  cache_->End(ref_);
  device_.Device()->EndScene();

  uint32_t left = Pixel(kW / 4, kH / 2);
  EXPECT_NEAR(double(left & 0xFF), 128.0, 1.0);
  EXPECT_EQ(left, (left & 0xFF) * 0x010101u);
  EXPECT_EQ(Pixel(kW * 3 / 4, kH / 2), 0x000000u);
}

TEST_F(EffectDraw, MatrixParameterPlacesTheGeometry) {
  // Row-major matrices for row vectors: half size, moved by (dx, dy) in the
  // fourth row. y points up, so +y lands in the top rows of the image.
  struct Case {
    float dx, dy;
    int column, row;  // the quadrant that is covered
  };
  const Case cases[] = {{0.5f, 0.5f, 1, 0}, {-0.5f, 0.5f, 0, 0}, {-0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, 1, 1}};
  const float white[4] = {1, 1, 1, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "move " << c.dx << ", " << c.dy);
    GpuDevice& d = *device_.Device();
    d.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.f, 0);
    const float m[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, c.dx, c.dy, 0, 1};
    cache_->SetMatrix(ref_, "Transform", m);
    cache_->SetVector(ref_, "Color", white);
    cache_->Begin(ref_, "OnePass");
    ASSERT_TRUE(cache_->NextPass(ref_));
    Draw(-1, -1, 1, 1);
    cache_->EndPass(ref_);
    cache_->End(ref_);
    for (int column = 0; column < 2; ++column)
      for (int row = 0; row < 2; ++row)
        EXPECT_EQ(Pixel(kW / 4 + column * kW / 2, kH / 4 + row * kH / 2),
                  column == c.column && row == c.row ? 0xFFFFFFu : 0x000000u)
            << "quadrant " << column << ", " << row;
  }
  device_.Device()->EndScene();
}

TEST_F(EffectDraw, SamplerReadsTheTextureOfItsStage) {
  GpuDevice& d = *device_.Device();
  // 2 x 2 texels, top row first: red, green / blue, white.
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  GpuTexture* picture = nullptr;
  GpuTexture* other = nullptr;
  ASSERT_EQ(d.CreateTexture(2, 2, 1, 0, kFmtA8R8G8B8, &picture), 0);
  ASSERT_EQ(d.CreateTexture(2, 2, 1, 0, kFmtA8R8G8B8, &other), 0);
  for (GpuTexture* t : {picture, other}) {
    GpuLockedRect rect;
    ASSERT_EQ(t->LockRect(0, rect, 0), 0);
    for (int y = 0; y < 2; ++y)
      std::memcpy(static_cast<uint8_t*>(rect.bits) + y * rect.pitch, t == picture ? texels + y * 2 : texels + 2, 8);
    t->UnlockRect(0);
  }
  // Stage 0 holds another picture: only stage 3 may show.
  d.SetTexture(0, other);
  d.SetTexture(3, picture);
  d.SetSamplerState(3, kSampMagFilter, kFilterPoint);
  d.SetSamplerState(3, kSampMinFilter, kFilterPoint);
  d.SetSamplerState(3, kSampAddressU, kTaddClamp);
  d.SetSamplerState(3, kSampAddressV, kTaddClamp);
  cache_->SetBool(ref_, "UseTexture", true);
  cache_->Begin(ref_, "OnePass");
  ASSERT_TRUE(cache_->NextPass(ref_));
  Draw(-1, -1, 1, 1);
  cache_->EndPass(ref_);
  cache_->End(ref_);
  d.EndScene();
  d.SetTexture(0, nullptr);
  d.SetTexture(3, nullptr);
  picture->Release();
  other->Release();

  EXPECT_EQ(Pixel(kW / 4, kH / 4), 0xFF0000u);
  EXPECT_EQ(Pixel(kW * 3 / 4, kH / 4), 0x00FF00u);
  EXPECT_EQ(Pixel(kW / 4, kH * 3 / 4), 0x0000FFu);
  EXPECT_EQ(Pixel(kW * 3 / 4, kH * 3 / 4), 0xFFFFFFu);
}

TEST_F(EffectDraw, FixedFunctionDrawsAgainAfterEnd) {
  GpuDevice& d = *device_.Device();
  const float blue[4] = {0, 0, 1, 1};
  cache_->SetVector(ref_, "Color", blue);
  cache_->Begin(ref_, "OnePass");
  ASSERT_TRUE(cache_->NextPass(ref_));
  Draw(-1, -1, 1, 1);
  cache_->EndPass(ref_);
  cache_->End(ref_);
  EXPECT_EQ(d.CurrentProgram(), 0u);

  // A screen-space quad over the left half in the vertex colour.
  struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
  };
  const uint32_t green = 0xFF00FF00;
  const ScreenVertex quad[4] = {{0, float(kH), 0, 1, green}, {0, 0, 0, 1, green}, {float(kW / 2), float(kH), 0, 1, green},
                                {float(kW / 2), 0, 0, 1, green}};
  d.SetFVF(kFvfXyzRhw | kFvfDiffuse);
  d.SetRenderState(kRsLighting, 0);
  d.SetTexture(0, nullptr);
  d.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
  d.SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
  d.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
  d.SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
  ASSERT_EQ(d.DrawPrimitiveUP(kPrimTriangleStrip, 2, quad, sizeof(ScreenVertex)), 0);
  d.EndScene();

  EXPECT_EQ(Pixel(kW / 4, kH / 2), 0x00FF00u);
  EXPECT_EQ(Pixel(kW * 3 / 4, kH / 2), 0x0000FFu);
}

TEST_F(EffectDraw, ProgramsAreBuiltOncePerPairAndTheDeviceRefusesStrangers) {
  const EffectEntry& entry = cache_->Entry(ref_.index);
  ASSERT_EQ(entry.programs.size(), 1u);  // three passes, one vertex and fragment pair
  EXPECT_NE(entry.programs[0].program, 0u);
  GpuDevice& d = *device_.Device();
  EXPECT_EQ(d.SetProgram(entry.programs[0].program + 1000), kGpuInvalidCall);
  const float one = 1.f;
  EXPECT_EQ(d.SetUniformFloats(0, 1, 1, &one), kGpuInvalidCall);  // no program of ours is current

  uint32_t program = 0;
  std::string log;
  EXPECT_NE(device_.CreateProgram("#version 330 core\nvoid main() { gl_Position = nothing; }\n",
                                  "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n", program, log),
            0);
  EXPECT_EQ(program, 0u);
  EXPECT_NE(log.find("nothing"), std::string::npos) << log;
}

}  // namespace
