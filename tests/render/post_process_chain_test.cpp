// The post-processing chain: its effect list (re-declaring, parameters and
// enabling by name in any letter case, limits), the order of passes with
// their ping-pong targets, and pictures run through it headless on back
// buffers of two sizes: an identity effect gives the picture back in place,
// the glow brightens around a bright object and leaves a dark frame dark, the
// depth of field blurs the far field and keeps the focus sharp; the glow's
// screen pass drawn only over the tiles where it adds something gives the
// same picture as drawn whole, and the tiles are found with the reach of
// filtering.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "../support/pixels.h"
#include "platform/file_io.h"
#include "platform/window_system.h"
#include "render/post/post_process_chain.h"
#include "render/render_services.h"

namespace {

// [SECTION] Tiles of a small picture that hold colour

struct TileCase {
  const char* what;
  std::vector<std::pair<int, int>> lit;  // texels of a 200 x 120 picture
  int tilesShown;
  std::vector<GpuRect> rects;  // in a viewport at (10, 20) of 400 x 240
};

TEST(ShownTiles, RunsOfTilesWithColourBecomeRectanglesOfTheViewport) {
  // 20 x 12 tiles of 10 x 10 texels; each is 20 x 20 pixels of the viewport.
  const TileCase cases[] = {
      {"black: nothing to draw", {}, 0, {}},
      {"a texel inside a tile", {{55, 55}}, 1, {{10 + 100, 20 + 100, 10 + 120, 20 + 120}}},
      {"a texel at a tile's edge reaches the next tile", {{59, 55}}, 2, {{110, 120, 150, 140}}},
      {"the picture's last texel", {{199, 119}}, 1, {{10 + 380, 20 + 220, 10 + 400, 20 + 240}}},
      {"two runs in one row", {{5, 5}, {105, 5}}, 2, {{10, 20, 30, 40}, {210, 20, 230, 40}}},
      {"a corner reaches three more tiles", {{10, 10}}, 4, {{10, 20, 50, 40}, {10, 40, 50, 60}}},
  };
  std::vector<uint32_t> picture(200 * 120);
  const GpuViewport viewport{10, 20, 400, 240, 0, 1};
  ShownTiles shown;
  for (const TileCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(picture.begin(), picture.end(), 0xFF000000u);  // alpha alone is no colour
    for (auto [x, y] : c.lit) picture[size_t(y * 200 + x)] = 0xFF010000u;
    FindShownTiles(picture.data(), 200, 120, 20, 12, viewport, shown);
    EXPECT_EQ(shown.tilesTotal, 240);
    EXPECT_EQ(shown.tilesShown, c.tilesShown);
    ASSERT_EQ(shown.count, int(c.rects.size()));
    for (int i = 0; i < shown.count; ++i) {
      EXPECT_EQ(shown.rects[i].left, c.rects[size_t(i)].left) << i;
      EXPECT_EQ(shown.rects[i].top, c.rects[size_t(i)].top) << i;
      EXPECT_EQ(shown.rects[i].right, c.rects[size_t(i)].right) << i;
      EXPECT_EQ(shown.rects[i].bottom, c.rects[size_t(i)].bottom) << i;
    }
  }
  // Every tile lit: one rectangle per row, edge to edge of the viewport.
  std::fill(picture.begin(), picture.end(), 0xFFFFFFFFu);
  FindShownTiles(picture.data(), 200, 120, 20, 12, viewport, shown);
  ASSERT_EQ(shown.count, 12);
  EXPECT_EQ(shown.rects[11].left, 10);
  EXPECT_EQ(shown.rects[11].right, 410);
  EXPECT_EQ(shown.rects[11].bottom, 260);
  // More tiles than rectangles can hold: nothing found rather than a write past them.
  FindShownTiles(picture.data(), 200, 120, 40, 40, viewport, shown);
  EXPECT_EQ(shown.count, 0);
}

// [SECTION] The effect list, without a device

class ChainList : public ::testing::Test {
 protected:
  RenderDevice device;
  RenderServices services{device};
  PostProcessChain& chain = services.post;
};

TEST_F(ChainList, RegisteringAgainRedeclaresTheSameRecord) {
  chain.RegisterEffect("Glow");
  chain.AddPass("Glow");
  chain.AddParam("fPower", 0.5f);
  chain.RegisterEffect("DOF");
  chain.RegisterEffect("GLOW");  // the same effect: emptied, current again
  EXPECT_EQ(chain.EffectCount(), 2);
  EXPECT_EQ(chain.Current(), 0);
  EXPECT_EQ(chain.EffectAt(0).passCount, 0);
  EXPECT_EQ(chain.EffectAt(0).paramCount, 0);
  EXPECT_STREQ(chain.EffectAt(0).name, "Glow");
  chain.AddPass("Screen");
  EXPECT_STREQ(chain.EffectAt(0).passes[0], "Screen");
  EXPECT_EQ(chain.EffectAt(1).passCount, 0);
}

TEST_F(ChainList, SetParamAndEnableByNameInAnyCase) {
  chain.RegisterEffect("Glow");
  chain.AddParam("fPower", 0.25f);
  chain.AddParam("fLuminance", 0.08f);
  chain.AddParam("FPOWER", 0.1f);  // a second parameter of the same name
  chain.RegisterEffect("DOF");
  chain.AddParam("fPower", 0.85f);

  chain.SetParam("gLoW", "fpower", 0.75f);
  EXPECT_EQ(chain.Current(), 0);
  EXPECT_FLOAT_EQ(chain.EffectAt(0).params[0].value, 0.75f);
  EXPECT_FLOAT_EQ(chain.EffectAt(0).params[1].value, 0.08f);
  EXPECT_FLOAT_EQ(chain.EffectAt(0).params[2].value, 0.75f);
  EXPECT_FLOAT_EQ(chain.EffectAt(1).params[0].value, 0.85f);

  // A missing effect: nothing changes, not even the current effect.
  chain.RegisterEffect("DOF");
  chain.AddParam("fPower", 0.85f);
  chain.SetParam("Bloom", "fPower", 9.0f);
  EXPECT_EQ(chain.Current(), 1);
  EXPECT_FLOAT_EQ(chain.EffectAt(0).params[0].value, 0.75f);
  EXPECT_FLOAT_EQ(chain.EffectAt(1).params[0].value, 0.85f);

  chain.EnableEffect("dof", false);
  EXPECT_TRUE(chain.EffectAt(0).enabled);
  EXPECT_FALSE(chain.EffectAt(1).enabled);
  chain.EnableEffect("DoF", true);
  EXPECT_TRUE(chain.EffectAt(1).enabled);
}

TEST_F(ChainList, LimitsDropWhatDoesNotFit) {
  chain.RegisterEffect("Long");
  for (int i = 0; i < kMaxPostPasses + 5; ++i) chain.AddPass("Bloom");
  for (int i = 0; i < kMaxPostParams + 5; ++i) chain.AddParam("p", float(i));
  EXPECT_EQ(chain.EffectAt(0).passCount, kMaxPostPasses);
  EXPECT_EQ(chain.EffectAt(0).paramCount, kMaxPostParams);
  std::string long_name(400, 'x');  // cut to the record's 255 characters
  chain.RegisterEffect(long_name.c_str());
  EXPECT_EQ(std::strlen(chain.EffectAt(1).name), 255u);
  for (int i = 2; i < kMaxPostEffects; ++i) chain.RegisterEffect(("e" + std::to_string(i)).c_str());
  EXPECT_EQ(chain.EffectCount(), kMaxPostEffects);
  chain.RegisterEffect("one too many");
  EXPECT_EQ(chain.EffectCount(), kMaxPostEffects);
  EXPECT_EQ(chain.Current(), -1);
  chain.AddPass("Bloom");  // no current effect: ignored
  EXPECT_EQ(chain.EffectAt(kMaxPostEffects - 1).passCount, 0);
}

TEST_F(ChainList, WithoutADeviceTheStageDrawsNothing) {
  chain.Initialize();
  EXPECT_FALSE(chain.Ready());
  chain.RegisterEffect("Glow");
  chain.AddPass("Glow");
  bool maskDrawn = false;
  chain.SetDepthMask(true);
  chain.RunStage([](void* flag) { *static_cast<bool*>(flag) = true; }, &maskDrawn);
  EXPECT_FALSE(maskDrawn);
  EXPECT_TRUE(chain.LastRunDraws().empty());
}

// [SECTION] Pictures, on back buffers of two sizes

// Reads stage 0 unchanged: the chain's copies and quads alone decide where
// the picture lands.
const char* const kCopyEffect =
    "sampler InputImage 0\n"
    "parameter float fTexelSizeX\n"
    "parameter float fTexelSizeY\n"
    "vertex_program Vs\n"
    "layout(location = 4) in vec2 aTex0;\n"
    "out vec2 uv;\n"
    "void main() {\n"
    "  vec2 corner = vec2(gl_VertexID >= 2 ? 1.0 : -1.0, (gl_VertexID & 1) == 1 ? 1.0 : -1.0);\n"
    "  gl_Position = vec4(corner, 0.5, 1.0);\n"
    "  uv = aTex0;\n"
    "}\n"
    "end_program\n"
    "fragment_program Fs\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(texture(InputImage, uv).rgb, 1.0); }\n"
    "end_program\n"
    "technique Copy\n"
    "  pass P0\n    vertex Vs\n    fragment Fs\n    ZEnable = false\n    CullMode = None\n"
    "    AlphaBlendEnable = false\n  end\n"
    "end\n";

struct Size {
  uint32_t w, h;
};

class ChainPictures : public ::testing::TestWithParam<Size> {
 public:
  static void TearDownTestSuite() { VideoShutdown(); }
  void SetUp() override {
    w_ = GetParam().w, h_ = GetParam().h;
    gpu_ = std::make_unique<HeadlessServices>("post chain test", w_, h_);
    ASSERT_TRUE(gpu_->ready);
    for (const char* name : {"Glow", "DOF"}) {
      std::vector<uint8_t> text;
      std::string path = std::string(KETRA_DATA_DIR "/Data/Shaders/") + name + ".fx";
      ASSERT_TRUE(ReadWholeFile(path, text, nullptr)) << path;
      ASSERT_TRUE(Effects().AddEffect(text.data(), text.size(), std::string(name) + ".fx", "Data\\Shaders\\", false,
                                      true));
    }
    ASSERT_TRUE(Effects().AddEffect(reinterpret_cast<const uint8_t*>(kCopyEffect), std::strlen(kCopyEffect),
                                    "Copy.fx", "Data\\Shaders\\", false, true));
    Chain().Initialize();
    ASSERT_TRUE(Chain().Ready());
    gpu_->services.geometry.CreateVertexBuffer(quad_, FormatScreen, 4);
  }
  void TearDown() override {
    gpu_->services.textures.ReleaseAll();
    gpu_.reset();
  }

  PostProcessChain& Chain() { return gpu_->services.post; }
  EffectCache& Effects() { return gpu_->services.effects; }
  RenderDevice& Device() { return gpu_->device; }
  uint32_t Pixel(uint32_t x, uint32_t y) { return BackBufferPixel(*Device().Device(), x, y) & 0xFFFFFF; }
  static int Channel(uint32_t rgb, int shift) { return int(rgb >> shift & 0xFF); }

  // Flat colour quads in fractions of the viewport, drawn without texture.
  void Rect(float x, float y, float w, float h, uint32_t argb) {
    RenderDevice& d = Device();
    d.SetRenderState(kRsZEnable, 0);
    d.SetRenderState(kRsLighting, 0);
    d.SetRenderState(kRsCullMode, kCullNone);
    d.SetRenderState(kRsAlphaBlendEnable, 0);
    d.SetTexture(0, nullptr);
    d.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    d.SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
    d.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    d.SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
    gpu_->services.geometry.Select(0, quad_);
    gpu_->services.geometry.SetQuad(quad_, x, y, w, h, argb, 0, 0, 1, 1, 0.5f);
    d.DrawPrimitive(kPrimTriangleStrip, 0, 2);
  }
  void BeginFrame(uint32_t clear) {
    Device().SetViewport(0, 0, w_, h_);
    Device().Clear(0, nullptr, kClearTarget | kClearZBuffer, clear, 1.0f, 0);
    Device().BeginScene();
  }
  void RegisterGlow() {
    Chain().RegisterEffect("Glow");
    for (const char* pass : {"DownFilter", "Glow", "Bloom", "Bloom", "Bloom", "Bloom", "Screen"}) Chain().AddPass(pass);
    Chain().AddParam("fLuminance", 0.08f);
    Chain().AddParam("fWhiteCutoff", 0.4f);
    Chain().AddParam("fPower", 1.0f);
  }
  void RegisterDof() {
    Chain().RegisterEffect("DOF");
    for (int i = 0; i < 3; ++i) Chain().AddPass("DOF");
    Chain().AddParam("fPower", 1.0f);
    Chain().SetDepthMask(true);
  }

  uint32_t w_ = 0, h_ = 0;
  std::unique_ptr<HeadlessServices> gpu_;
  int quad_ = -1;
};

TEST_P(ChainPictures, PassesRunThroughThePingPongTargetsInRegistrationOrder) {
  RegisterGlow();
  RegisterDof();
  BeginFrame(0xFF000000);
  Chain().RunStage(nullptr, nullptr);
  Device().EndScene();
  auto target = [&](PostProcessChain::Target t) { return Chain().TargetIndex(t); };
  struct Expected {
    const char* technique;
    int output;
  };
  const Expected expected[] = {{"Glow", target(PostProcessChain::kE)},  {"Bloom", target(PostProcessChain::kF)},
                               {"Bloom", target(PostProcessChain::kE)}, {"Bloom", target(PostProcessChain::kF)},
                               {"Bloom", target(PostProcessChain::kE)}, {"Screen", -1},
                               {"DOF", target(PostProcessChain::kC)},   {"DOF", target(PostProcessChain::kD)},
                               {"DOF", -1}};
  const auto& draws = Chain().LastRunDraws();
  ASSERT_EQ(draws.size(), std::size(expected));
  for (size_t i = 0; i < draws.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(draws[i].technique, expected[i].technique);
    EXPECT_EQ(draws[i].output, expected[i].output);
  }
  // A disabled effect is skipped; "UpFilter" back to the full pair.
  Chain().EnableEffect("GLOW", false);
  Chain().RegisterEffect("Copy");
  for (const char* pass : {"DownFilter", "Copy", "UpFilter", "Copy", "Copy"}) Chain().AddPass(pass);
  BeginFrame(0xFF000000);
  Chain().RunStage(nullptr, nullptr);
  Device().EndScene();
  const Expected second[] = {{"DOF", target(PostProcessChain::kC)},
                             {"DOF", target(PostProcessChain::kD)},
                             {"DOF", -1},
                             {"Copy", target(PostProcessChain::kE)},
                             {"Copy", target(PostProcessChain::kC)},
                             {"Copy", -1}};
  ASSERT_EQ(draws.size(), std::size(second));
  for (size_t i = 0; i < draws.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(draws[i].technique, second[i].technique);
    EXPECT_EQ(draws[i].output, second[i].output);
  }
  // The chain leaves the back buffer as the target again.
  EXPECT_EQ(Device().RenderTargetDepth(), 0);
}

TEST_P(ChainPictures, TheResultIsNeitherStretchedNorShifted) {
  // Through a full-size target and back: two passes of the identity effect.
  Chain().RegisterEffect("Copy");
  Chain().AddPass("Copy");
  Chain().AddPass("Copy");
  BeginFrame(0xFF000000);
  Rect(0, 0, 0.5f, 1, 0xFFFF0000);                  // left half red
  Rect(0.5f, 0, 0.5f, 1, 0xFF00FF00);               // right half green
  Rect(0.25f, 0.25f, 0.125f, 0.125f, 0xFFFFFFFF);   // a white square, top left quarter
  Chain().RunStage(nullptr, nullptr);
  Device().EndScene();
  const uint32_t half = w_ / 2, sx = w_ / 4, sy = h_ / 4, sw = w_ / 8, sh = h_ / 8;
  EXPECT_EQ(Pixel(half - 3, h_ / 2), 0xFF0000u);
  EXPECT_EQ(Pixel(half + 2, h_ / 2), 0x00FF00u);
  EXPECT_EQ(Pixel(2, 2), 0xFF0000u);
  EXPECT_EQ(Pixel(w_ - 3, h_ - 3), 0x00FF00u);
  EXPECT_EQ(Pixel(sx + 2, sy + 2), 0xFFFFFFu);
  EXPECT_EQ(Pixel(sx + sw - 3, sy + sh - 3), 0xFFFFFFu);
  EXPECT_EQ(Pixel(sx - 3, sy + sh / 2), 0xFF0000u);
  EXPECT_EQ(Pixel(sx + sw + 2, sy + sh / 2), 0xFF0000u);
  EXPECT_EQ(Pixel(sx + sw / 2, sy - 3), 0xFF0000u);
  EXPECT_EQ(Pixel(sx + sw / 2, sy + sh + 2), 0xFF0000u);
}

TEST_P(ChainPictures, AViewportInsideTheBackBufferComesBackInPlace) {
  Chain().RegisterEffect("Copy");
  Chain().AddPass("Copy");
  Chain().AddPass("Copy");
  BeginFrame(0xFF0000FF);  // all of the back buffer blue
  const uint32_t vx = w_ / 8, vy = h_ / 8, vw = w_ * 3 / 4, vh = h_ * 3 / 4;
  Device().SetViewport(vx, vy, vw, vh);
  Rect(0, 0, 0.5f, 1, 0xFFFF0000);
  Rect(0.5f, 0, 0.5f, 1, 0xFF00FF00);
  Chain().RunStage(nullptr, nullptr);
  Device().EndScene();
  EXPECT_EQ(Pixel(vx + 2, vy + 2), 0xFF0000u);
  EXPECT_EQ(Pixel(vx + vw / 2 - 3, vy + vh / 2), 0xFF0000u);
  EXPECT_EQ(Pixel(vx + vw / 2 + 2, vy + vh / 2), 0x00FF00u);
  EXPECT_EQ(Pixel(vx + vw - 3, vy + vh - 3), 0x00FF00u);
  // Outside the viewport nothing changed.
  EXPECT_EQ(Pixel(vx - 3, vy + vh / 2), 0x0000FFu);
  EXPECT_EQ(Pixel(vx + vw + 2, vy + vh / 2), 0x0000FFu);
  EXPECT_EQ(Pixel(vx + vw / 2, vy + vh + 2), 0x0000FFu);
  // The viewport is the caller's again.
  GpuViewport v = Device().GetViewport();
  EXPECT_EQ(v.x, vx);
  EXPECT_EQ(v.width, vw);
}

TEST_P(ChainPictures, GlowBrightensAroundABrightObjectAndLeavesDarkDark) {
  RegisterGlow();
  // A dark grey frame: nothing passes the cut-off.
  BeginFrame(0xFF202020);
  Chain().RunStage(nullptr, nullptr);
  Device().EndScene();
  for (auto [x, y] : {std::pair{w_ / 2, h_ / 2}, {5u, 5u}, {w_ - 5, h_ - 5}}) EXPECT_EQ(Pixel(x, y), 0x202020u);

  // A white square on black: a halo around it, black far away.
  BeginFrame(0xFF000000);
  Rect(0.45f, 0.45f, 0.1f, 0.1f, 0xFFFFFFFF);
  Chain().RunStage(nullptr, nullptr);
  Device().EndScene();
  const uint32_t right = uint32_t(0.55f * float(w_)), cy = h_ / 2;
  int near = Channel(Pixel(right + 4, cy), 8);
  int further = Channel(Pixel(right + w_ / 40, cy), 8);
  EXPECT_GT(near, 20);
  EXPECT_GT(near, further);
  EXPECT_EQ(Pixel(w_ / 20, h_ / 20), 0u);
  EXPECT_EQ(Pixel(w_ / 2, h_ / 2), 0xFFFFFFu);  // already white: stays white
}

TEST_P(ChainPictures, GlowDrawnWhereItShowsEqualsTheGlowDrawnWhole) {
  RegisterGlow();
  // Bright spots on grey in the middle, at a tile's edge and in two corners.
  auto draw = [&](bool onlyWhereShown) {
    Chain().SetAddOnlyWhereShown(onlyWhereShown);
    BeginFrame(0xFF303030);
    Rect(0.40f, 0.45f, 0.04f, 0.06f, 0xFFFFFFFF);
    Rect(0.0995f, 0.25f, 0.01f, 0.01f, 0xFFFFF0C0);
    Rect(0.0f, 0.0f, 0.02f, 0.02f, 0xFFFFFFFF);
    Rect(0.98f, 0.97f, 0.02f, 0.03f, 0xFFFFFFFF);
    Chain().RunStage(nullptr, nullptr);
    Device().EndScene();
    return ReadBackBuffer(*Device().Device());
  };
  const Picture whole = draw(false);
  const Picture tiled = draw(true);
  const ShownTiles& shown = Chain().LastShownTiles();
  EXPECT_GT(shown.tilesShown, 0);
  EXPECT_LT(shown.tilesShown * 4, shown.tilesTotal);  // most of the screen was left alone
  ASSERT_EQ(whole.pixels.size(), tiled.pixels.size());
  size_t differing = 0;
  for (size_t i = 0; i < whole.pixels.size(); ++i) differing += whole.pixels[i] != tiled.pixels[i];
  EXPECT_EQ(differing, 0u);
  // The glow did show: brighter than the grey beside the middle spot.
  EXPECT_GT(Channel(Pixel(uint32_t(0.44f * float(w_)) + 3, h_ / 2), 8), 0x30);
}

TEST_P(ChainPictures, DepthOfFieldBlursTheFarFieldAndKeepsTheFocusSharp) {
  RegisterDof();
  BeginFrame(0xFF000000);
  // Vertical stripes four pixels wide over the whole frame.
  for (uint32_t x = 0; x < w_; x += 8) Rect(float(x) / float(w_), 0, 4.0f / float(w_), 1, 0xFFFFFFFF);
  // The depth mask: the left half near (black), the rest far (the white clear).
  auto drawMask = [](void* self) {
    static_cast<ChainPictures*>(self)->Rect(0, 0, 0.5f, 1, 0xFF000000);
  };
  Chain().RunStage(drawMask, this);
  Device().EndScene();
  auto contrast = [&](uint32_t from) {
    int low = 255, high = 0;
    for (uint32_t x = from; x < from + 16; ++x) {
      int v = Channel(Pixel(x, h_ / 2), 8);
      low = std::min(low, v), high = std::max(high, v);
    }
    return high - low;
  };
  EXPECT_GT(contrast(w_ / 8), 200);        // in focus: the stripes stay
  EXPECT_LT(contrast(w_ * 3 / 4), 120);    // far: blurred towards grey
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, ChainPictures, ::testing::Values(Size{800, 600}, Size{1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
