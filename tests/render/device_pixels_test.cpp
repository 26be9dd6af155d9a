// The render device drawing headless (SDL's offscreen driver, software GL):
// each case draws into the back buffer and checks pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../support/pixels.h"
#include "platform/window_system.h"
#include "render/render_device.h"

namespace {

// Each test draws through one RenderDevice on a 640 x 480 offscreen window, then reads pixels
// back. The window and the video system last for the whole suite: SetUpTestSuite initialises video
// before creating the window, and TearDownTestSuite shuts video down. Each test gets a newly
// created device from SetUp, which enumerates one adapter with a single 32-bit mode, selects that
// mode and creates the device on the shared window. TearDown releases the device. ScreenQuad draws
// a pre-transformed quad and MakeTexture fills an A8R8G8B8 texture for the tests.
constexpr uint32_t kW = 640, kH = 480;

uint32_t FloatBits(float f) {
  uint32_t u;
  // Float render states take the float's bit pattern as a uint32, and memcpy copies it without
  // breaking aliasing rules.
  std::memcpy(&u, &f, 4);
  return u;
}

// Field order follows the kScreenFvf flags: position with rhw, diffuse colour, then one texture
// coordinate pair.
struct ScreenVertex {  // pre-transformed
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
// One texture coordinate set, matching u and v in ScreenVertex.
constexpr uint32_t kScreenFvf = kFvfXyzRhw | kFvfDiffuse | (1 << kFvfTexCountShift);

struct WorldVertex {
  float x, y, z;
  uint32_t colour;
};
constexpr uint32_t kWorldFvf = kFvfXyz | kFvfDiffuse;

class DevicePixels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The final 0 keeps any video driver already chosen in the environment, while the message-box
    // switch is always overwritten with 1.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("KETRA3D_NO_MESSAGE_BOX", "1", 1);
    ASSERT_TRUE(VideoInit());
    WindowDesc desc;
    desc.style = WindowStyle::kTestWindow;
    desc.title = "device test";
    desc.width = kW, desc.height = kH;
    desc.forDevice = true;
    window_ = CreateAppWindow(desc, nullptr);
    ASSERT_NE(window_, kNoWindow);
  }
  static void TearDownTestSuite() { VideoShutdown(); }

  void SetUp() override {
    DisplayFacts facts;
    facts.description = "test";
    facts.modes = {{kW, kH, 32}};
    // The device calls here return 0 on success, which the assertions rely on.
    ASSERT_EQ(device_.EnumerateAdapters({facts}), 0);
    device_.SetDisplayMode(kW, kH, 32, 0);  // the list starts with the 16-bit mode
    device_.SetWaitForVerticalRetrace(false);
    ASSERT_EQ(device_.CreateDevice(window_), 0);
    d_ = device_.Device();
  }
  void TearDown() override { device_.RestoreGammaAndRelease(); }

  // Coordinates index the back buffer with row 0 at the top, as the quad tests check.
  uint32_t Pixel(int x, int y) { return BackBufferPixel(*d_, uint32_t(x), uint32_t(y)); }

  // Quad over pixels [x0, x1) x [y0, y1), pixel centres on integers.
  void ScreenQuad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f) {
    // The vertices run top-left, top-right, bottom-left, bottom-right, the order a two-triangle
    // strip needs. rhw is 1, and texture coordinates run from 0 to 1 across the quad.
    ScreenVertex q[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, colour, 0, 0},
                         {x1 - 0.5f, y0 - 0.5f, z, 1, colour, 1, 0},
                         {x0 - 0.5f, y1 - 0.5f, z, 1, colour, 0, 1},
                         {x1 - 0.5f, y1 - 0.5f, z, 1, colour, 1, 1}};
    d_->SetFVF(kScreenFvf);
    ASSERT_EQ(d_->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof(ScreenVertex)), 0);
  }

  GpuTexture* MakeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    GpuTexture* t = nullptr;
    EXPECT_EQ(device_.CreateTexture(&t, w, h, 0, kFmtA8R8G8B8), 0);
    int pitch = 0;
    void* bits = nullptr;
    EXPECT_TRUE(device_.LockRect(t, 0, 0, pitch, bits));
    // Rows are copied one at a time because the locked pitch may be wider than w x 4 bytes.
    for (uint32_t y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(bits) + y * pitch, &argb[y * w], w * 4);
    device_.UnlockRect(t, 0, 0);
    return t;
  }

  static WindowHandle window_;
  RenderDevice device_;
  GpuDevice* d_ = nullptr;
};

// One window serves every test, so it is a static pointer set once in SetUpTestSuite.
WindowHandle DevicePixels::window_ = kNoWindow;

// Channels of two colours differ by at most tolerance.
::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 2) {
  // All four bytes, alpha included, are compared, so callers mask with 0xFFFFFF where alpha is not
  // of interest.
  for (int shift = 0; shift < 32; shift += 8) {
    int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
    if (std::abs(a - b) > tolerance)
    {
      char text[64];
      std::snprintf(text, sizeof(text), "got 0x%08X, want 0x%08X", got, want);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(DevicePixels, ClearColourAndViewport) {
  ASSERT_EQ(device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF336699, 1.0f, 0), 0);
  EXPECT_EQ(Pixel(0, 0), 0xFF336699u);
  EXPECT_EQ(Pixel(kW - 1, kH - 1), 0xFF336699u);
  // A viewport at 10, 20 of 30 x 40 covers columns 10 to 39 and rows 20 to 59. The four checks sit
  // just inside and just outside its corner and its right and bottom edges.
  device_.SetViewport(10, 20, 30, 40);  // a clear covers the viewport only
  device_.Clear(0, nullptr, kClearTarget, 0xFFFF0000, 1.0f, 0);
  EXPECT_EQ(Pixel(10, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(39, 59), 0xFFFF0000u);
  EXPECT_EQ(Pixel(40, 59), 0xFF336699u);
  EXPECT_EQ(Pixel(10, 60), 0xFF336699u);
  GpuRect rect{0, 0, 5, 5};
  device_.SetViewport(0, 0, kW, kH);
  // A rect clear of {0, 0, 5, 5} covers pixels 0 to 4 on each axis.
  device_.Clear(1, &rect, kClearTarget, 0xFF00FF00, 1.0f, 0);
  EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u);
  EXPECT_EQ(Pixel(5, 4), 0xFF336699u);
}

TEST_F(DevicePixels, DefaultStatesAreTheFixedPipelineDefaults) {
  struct Expect {
    uint32_t state, value;
  };
  // Each render state is read back and compared with its expected starting value.
  const Expect states[] = {{kRsZEnable, 1}, {kRsZWriteEnable, 1}, {kRsZFunc, kCmpLessEqual}, {kRsCullMode, kCullCcw},
                           {kRsLighting, 1}, {kRsAlphaBlendEnable, 0}, {kRsSrcBlend, kBlendOne},
                           {kRsDestBlend, kBlendZero}, {kRsAlphaFunc, kCmpAlways}, {kRsTextureFactor, 0xFFFFFFFF},
                           {kRsFogEnable, 0}, {kRsColorWriteEnable, 0xF}};
  for (const Expect& e : states) {
    uint32_t v = 0;
    device_.GetRenderState(e.state, &v);
    EXPECT_EQ(v, e.value) << "state " << e.state;
  }
  uint32_t op = 0;
  d_->GetTextureStageState(0, kTssColorOp, &op);
  EXPECT_EQ(op, uint32_t{kTopModulate});
  d_->GetTextureStageState(1, kTssColorOp, &op);
  EXPECT_EQ(op, uint32_t{kTopDisable});
  // With the default states an untextured pre-transformed quad shows its vertex colour.
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  ScreenQuad(100, 100, 200, 200, 0xFF20C040);
  EXPECT_EQ(Pixel(150, 150), 0xFF20C040u);
}

TEST_F(DevicePixels, PreTransformedQuadCoversExactlyItsPixels) {
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  // The quad spans columns 10 to 19 and rows 30 to 39. The six checks are its two inner corners
  // and the pixel just beyond each edge.
  ScreenQuad(10, 30, 20, 40, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(10, 30), 0xFFFFFFFFu);  // top-left pixel, rows counted from the top
  EXPECT_EQ(Pixel(19, 39), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(9, 30), 0xFF000000u);
  EXPECT_EQ(Pixel(20, 39), 0xFF000000u);
  EXPECT_EQ(Pixel(10, 29), 0xFF000000u);
  EXPECT_EQ(Pixel(10, 40), 0xFF000000u);
}

TEST_F(DevicePixels, TextureStageModulateAndAlphaTest) {
  // Left texel opaque red, right texel nearly transparent white.
  GpuTexture* texture = MakeTexture(2, 1, {0xFFFF0000, 0x20FFFFFF});
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  device_.SetTexture(0, texture);
  // Point sampling gives each texel a sharp half of the quad: x below 50 shows the red texel, and
  // x above it shows the other texel.
  device_.SetSamplerState(0, kSampMagFilter, kFilterPoint);
  device_.SetTextureStageState(0, kTssColorOp, kTopModulate);
  device_.SetTextureStageState(0, kTssColorArg1, kTaTexture);
  device_.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  device_.SetTextureStageState(0, kTssAlphaOp, kTopModulate);
  device_.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
  device_.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  ScreenQuad(0, 0, 100, 50, 0xFF808080);
  EXPECT_TRUE(Near(Pixel(25, 25), 0xFF800000));  // red x grey
  // The texel's alpha is not compared, only its colour: white times grey is grey.
  EXPECT_TRUE(Near(Pixel(75, 25) & 0xFFFFFF, 0x808080));

  device_.Clear(0, nullptr, kClearTarget, 0xFF0000FF, 1.0f, 0);
  device_.SetRenderState(kRsAlphaTestEnable, 1);
  // 48 lies above the right texel's alpha of 0x20 and below the left texel's 255.
  device_.SetRenderState(kRsAlphaRef, 48);
  device_.SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);
  ScreenQuad(0, 0, 100, 50, 0xFFFFFFFF);
  EXPECT_TRUE(Near(Pixel(25, 25), 0xFFFF0000));  // alpha 255 passes
  EXPECT_EQ(Pixel(75, 25), 0xFF0000FFu);           // alpha 0x20 < 48: discarded
  device_.SetRenderState(kRsAlphaRef, 0x20);
  ScreenQuad(0, 0, 100, 50, 0xFFFFFFFF);
  EXPECT_TRUE(Near(Pixel(75, 25) & 0xFFFFFF, 0xFFFFFF));  // 0x20 >= 0x20 passes
  device_.SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DevicePixels, FirstStageResetGivesTextureTimesDiffuse) {
  auto stage = [&](uint32_t type) {
    uint32_t value = 0;
    d_->GetTextureStageState(0, type, &value);
    return value;
  };
  auto scramble = [&] {
    for (uint32_t type : {kTssColorOp, kTssAlphaOp}) device_.SetTextureStageState(0, type, kTopSelectArg1);
    for (uint32_t type : {kTssColorArg1, kTssColorArg2, kTssAlphaArg1, kTssAlphaArg2})
      device_.SetTextureStageState(0, type, kTaTFactor);
  };
  scramble();
  device_.ResetFirstStageAlpha();
  EXPECT_EQ(stage(kTssColorOp), uint32_t{kTopSelectArg1});  // the colour half is left alone
  EXPECT_EQ(stage(kTssColorArg1), uint32_t{kTaTFactor});
  EXPECT_EQ(stage(kTssAlphaOp), uint32_t{kTopModulate});
  EXPECT_EQ(stage(kTssAlphaArg1), uint32_t{kTaTexture});
  EXPECT_EQ(stage(kTssAlphaArg2), uint32_t{kTaDiffuse});

  scramble();
  // ResetFirstStage restores the colour half as well as the alpha half.
  device_.ResetFirstStage();
  EXPECT_EQ(stage(kTssColorOp), uint32_t{kTopModulate});
  EXPECT_EQ(stage(kTssColorArg1), uint32_t{kTaTexture});
  EXPECT_EQ(stage(kTssColorArg2), uint32_t{kTaDiffuse});
  EXPECT_EQ(stage(kTssAlphaOp), uint32_t{kTopModulate});
  EXPECT_EQ(stage(kTssAlphaArg1), uint32_t{kTaTexture});
  EXPECT_EQ(stage(kTssAlphaArg2), uint32_t{kTaDiffuse});
  // And it draws so: an opaque red texel times a grey vertex colour.
  GpuTexture* texture = MakeTexture(1, 1, {0xFFFF0000});
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  device_.SetTexture(0, texture);
  ScreenQuad(0, 0, 10, 10, 0xFF808080);
  // 0xFF times 0x80 gives 0x80 in red, with the other colour channels zero.
  EXPECT_TRUE(Near(Pixel(5, 5), 0xFF800000));
  device_.SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DevicePixels, BlendingSourceAlpha) {
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF0000FF, 1.0f, 0);
  // Alpha from the vertices (a stage without a texture reads opaque white).
  device_.SetTextureStageState(0, kTssAlphaOp, kTopModulate);
  device_.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  device_.SetRenderState(kRsAlphaBlendEnable, 1);
  device_.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  device_.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  ScreenQuad(0, 0, 10, 10, 0x80FF0000);
  // Source alpha 0x80 is about one half: red 0xFF x 0.5 gives 0x80, and about half of the blue
  // background remains, 0x7F.
  EXPECT_TRUE(Near(Pixel(5, 5) & 0xFFFFFF, 0x80007F));
  device_.SetRenderState(kRsDestBlend, kBlendOne);  // additive, as the shell's frames set it
  ScreenQuad(20, 0, 30, 10, 0x80FF0000);
  // With DestBlend set to one, the background passes in full: red is still 0x80 and blue stays
  // 0xFF.
  EXPECT_TRUE(Near(Pixel(25, 5) & 0xFFFFFF, 0x8000FF));
}

TEST_F(DevicePixels, DepthTestKeepsTheNearerQuad) {
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  ScreenQuad(0, 0, 10, 10, 0xFF00FF00, 0.2f);
  // The farther quad fails the less-or-equal depth test against the 0.2 already stored, so green
  // stays.
  ScreenQuad(0, 0, 10, 10, 0xFFFF0000, 0.6f);
  EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);
}

TEST_F(DevicePixels, LinearTableFog) {
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  device_.SetRenderState(kRsLighting, 0);
  device_.SetRenderState(kRsCullMode, kCullNone);
  device_.SetRenderState(kRsFogEnable, 1);
  device_.SetRenderState(kRsFogTableMode, kFogLinear);
  device_.SetRenderState(kRsFogStart, FloatBits(10.0f));
  device_.SetRenderState(kRsFogEnd, FloatBits(30.0f));
  device_.SetRenderState(kRsFogColor, 0xFFFFFFFF);
  device_.Width = kW, device_.Height = kH;
  device_.SetPerspective(45.0f, 0.05f, 300.0f);
  device_.LookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  // A wall at depth 20: half fog, black mixed with white.
  WorldVertex wall[4] = {{-50, -50, 20, 0xFF000000}, {50, -50, 20, 0xFF000000}, {-50, 50, 20, 0xFF000000}, {50, 50, 20, 0xFF000000}};
  d_->SetFVF(kWorldFvf);
  ASSERT_EQ(d_->DrawPrimitiveUP(kPrimTriangleStrip, 2, wall, sizeof(WorldVertex)), 0);
  // Linear fog at depth 20, between start 10 and end 30, has factor (30 - 20) / (30 - 10) = 0.5,
  // so black and white mix to about 0x80; a tolerance of 3 allows for rounding.
  EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), 0xFF808080, 3));
  WorldVertex near[4] = {{-1, -1, 5, 0xFF000000}, {1, -1, 5, 0xFF000000}, {-1, 1, 5, 0xFF000000}, {1, 1, 5, 0xFF000000}};
  // The small quad at depth 5 covers the centre in front of the wall, and 5 is below the fog
  // start.
  d_->DrawPrimitiveUP(kPrimTriangleStrip, 2, near, sizeof(WorldVertex));
  EXPECT_EQ(Pixel(kW / 2, kH / 2), 0xFF000000u);  // before the fog starts
}

TEST_F(DevicePixels, TransformedTriangleIsRightWayUp) {
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  device_.SetRenderState(kRsLighting, 0);
  device_.Width = kW, device_.Height = kH;
  device_.SetPerspective(45.0f, 0.05f, 300.0f);
  device_.LookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  // Clockwise on the screen: front facing, survives the default culling.
  WorldVertex upper[3] = {{-1, 0.5f, 5, 0xFFFF0000}, {0, 2, 5, 0xFFFF0000}, {1, 0.5f, 5, 0xFFFF0000}};
  d_->SetFVF(kWorldFvf);
  d_->DrawPrimitiveUP(kPrimTriangleList, 1, upper, sizeof(WorldVertex));
  // The samples sit 80 rows above and below the centre; only the upper triangle covers the upper
  // one.
  EXPECT_EQ(Pixel(kW / 2, kH / 2 - 80), 0xFFFF0000u);  // above the centre: positive y is up
  EXPECT_EQ(Pixel(kW / 2, kH / 2 + 80), 0xFF000000u);
  // Counter-clockwise on the screen: culled.
  WorldVertex back[3] = {{-1, -0.5f, 5, 0xFF00FF00}, {0, -2, 5, 0xFF00FF00}, {1, -0.5f, 5, 0xFF00FF00}};
  // Its winding on screen is the reverse of the upper triangle's, so the default culling drops it
  // and the lower sample stays black.
  d_->DrawPrimitiveUP(kPrimTriangleList, 1, back, sizeof(WorldVertex));
  EXPECT_EQ(Pixel(kW / 2, kH / 2 + 80), 0xFF000000u);
}

TEST_F(DevicePixels, HelperSphereIsShadedAndTinted) {
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  device_.SetRenderState(kRsCullMode, kCullNone);
  device_.Width = kW, device_.Height = kH;
  device_.SetPerspective(45.0f, 0.05f, 300.0f);
  device_.LookAt({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
  device_.DrawHelperSphere(0, 0, 0, 1.0f, 0xFFFF8000);
  uint32_t centre = Pixel(kW / 2, kH / 2);
  EXPECT_NE(centre & 0xFFFFFF, 0u);
  EXPECT_GT((centre >> 16) & 0xFF, (centre >> 8) & 0xFF);  // orange: red above green
  EXPECT_EQ(centre & 0xFF, 0u);                           // no blue in the tint
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);                     // nothing far outside
  uint32_t op = 0;
  d_->GetTextureStageState(0, kTssColorArg1, &op);
  EXPECT_EQ(op, uint32_t{kTaTexture});  // stage 0 back to texture x diffuse
  // Rotation circle and angle helper draw without disturbing the states.
  device_.DrawRotationCircle({0, 0, 0}, 1.0f, 2, 0xFFFFFFFF, 0xFF808080, true);
  device_.DrawAngleHelper({0, 0, 0}, 1.0f, 0xFF00FF00, -30, 30);
  uint32_t zFunc = 0;
  device_.GetRenderState(kRsZFunc, &zFunc);
  // The depth function is still the default less-or-equal after both helpers.
  EXPECT_EQ(zFunc, uint32_t{kCmpLessEqual});
}

// An emitter's cone of 30 degrees about +Y is the band 150..180 of the
// angle helper: a cap on top of the sphere, or below when the node is
// turned upside down; the whole cone is the whole sphere.
TEST_F(DevicePixels, AngleHelperShowsTheConeAboutTheTurnedAxis) {
  device_.SetRenderState(kRsCullMode, kCullNone);
  device_.Width = kW, device_.Height = kH;
  device_.SetPerspective(45.0f, 0.05f, 300.0f);
  device_.LookAt({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
  Float4x4 upsideDown = kIdentity4x4;  // half a turn about z
  // Negating the first two diagonal entries flips x and y, a half turn about z.
  upsideDown.m[0][0] = upsideDown.m[1][1] = -1;
  struct Case {
    float minAngle, maxAngle;
    bool turned;
    bool above, below;
  };
  const Case cases[] = {{150, 180, false, true, false}, {150, 180, true, false, true}, {0, 180, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minAngle << ".." << c.maxAngle << (c.turned ? " turned" : ""));
    device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device_.DrawAngleHelper({0, 0, 0}, 1.0f, 0xFFFFFFFF, c.minAngle, c.maxAngle, c.turned ? upsideDown : kIdentity4x4);
    const std::vector<uint32_t> view = ReadView(*d_, kW, kH);
    int above = 0, below = 0;
    for (uint32_t i = 0; i < view.size(); ++i)
      if ((view[i] & 0xFFFFFF) != 0) (i / kW < kH / 2 ? above : below) += 1;
    // More than 500 lit pixels make a half count as covered.
    EXPECT_EQ(above > 500, c.above) << above;
    EXPECT_EQ(below > 500, c.below) << below;
  }
}

TEST_F(DevicePixels, ProgramsAreCachedByState) {
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  ScreenQuad(0, 0, 10, 10, 0xFFFFFFFF);
  uint32_t programs = d_->ProgramCount();
  // Only the vertex colour changes between these draws; no state changes.
  for (int i = 0; i < 20; ++i) ScreenQuad(0, 0, 10, 10, 0xFF000000 | static_cast<uint32_t>(i));
  EXPECT_EQ(d_->ProgramCount(), programs);  // the same states reuse their program
  device_.SetRenderState(kRsAlphaTestEnable, 1);
  ScreenQuad(0, 0, 10, 10, 0xFFFFFFFF);
  // Enabling the alpha test makes a new state combination, so exactly one more program is built.
  EXPECT_EQ(d_->ProgramCount(), programs + 1);
  EXPECT_GE(device_.GetMaxTextureWidth(), 2048u);
}

TEST_F(DevicePixels, OcclusionQueryCountsDrawnPixels) {
  device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  int q = device_.CreateOcclusionQuery();
  ASSERT_GE(q, 0);
  device_.BeginQuery(q);
  ScreenQuad(0, 0, 10, 20, 0xFFFFFFFF);
  device_.EndQuery(q);
  // 10 x 20 pixels, each passing the depth test on a cleared buffer, give 200.
  EXPECT_EQ(device_.GetQueryResult(q), 200u);
}

TEST_F(DevicePixels, RenderTargetStackAndBackBufferCopy) {
  GpuTexture* target = nullptr;
  ASSERT_EQ(device_.CreateTexture(&target, 64, 64, 3, kFmtA8R8G8B8), 0);
  device_.Clear(0, nullptr, kClearTarget, 0xFF112233, 1.0f, 0);
  // Push saves the current target so that Pop can return to the back buffer.
  device_.PushRenderTarget();
  GpuSurface* surface = device_.GetSurface(target, 0, 3);
  device_.SetRenderTarget(surface, nullptr);
  device_.Clear(0, nullptr, kClearTarget, 0xFFAA0000, 1.0f, 0);
  std::vector<uint32_t> texels;
  d_->ReadSurface(surface, texels);
  EXPECT_EQ(texels[0], 0xFFAA0000u);
  // Pop returns 0 and restores the back buffer and its full-width viewport, as the checks after it
  // show.
  EXPECT_EQ(device_.PopRenderTarget(), 0);
  EXPECT_EQ(Pixel(3, 3), 0xFF112233u);  // back on the back buffer, untouched
  EXPECT_EQ(device_.GetViewport().width, kW);
  // The back buffer, cleared to 0xFF112233 before the push, is copied into the same texture
  // surface the red clear went to.
  ASSERT_EQ(device_.CopyBackBuffer(target, 3), 0);
  d_->ReadSurface(surface, texels);
  EXPECT_EQ(texels[0], 0xFF112233u);
  // The surface from GetSurface is released before the texture it came from.
  surface->Release();
  device_.ReleaseTexture(target);
}

TEST_F(DevicePixels, SoftwareBrightnessCurveOnPresent) {
  device_.Clear(0, nullptr, kClearTarget, 0xFF406080, 1.0f, 0);
  device_.Brightness = 200;
  device_.ApplyBrightness();
  ASSERT_EQ(device_.Present(), 0);
  std::vector<uint32_t> frame;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(d_->ReadPresentedFrame(frame, w, h));
  EXPECT_EQ(w, kW);
  GpuGammaRamp ramp;
  RenderDevice::BrightnessRamp(200, ramp);
  // The curve is expected in the read-back frame only when the device has no hardware gamma.
  if (!d_->HardwareGamma()) {
    // Each 8-bit channel indexes the 16-bit ramp, and the high byte of that entry is the expected
    // channel.
    uint32_t want = 0xFF000000u | (ramp.red[0x40] >> 8) << 16 | (ramp.green[0x60] >> 8) << 8 | (ramp.blue[0x80] >> 8);
    EXPECT_TRUE(Near(frame[0], want, 1));
  }
  device_.Brightness = 100;
  device_.ApplyBrightness();
  device_.Present();
  d_->ReadPresentedFrame(frame, w, h);
  // At brightness 100 the presented frame matches the cleared colour within 1.
  EXPECT_TRUE(Near(frame[0], 0xFF406080, 1));
}

}  // namespace
