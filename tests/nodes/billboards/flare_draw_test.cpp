// Flare, Sun, "PtL Flare" and BillBoards drawn headless: a flare in the open
// is drawn brighter than the same flare behind a wall, half hidden at half
// intensity, the occlusion result arrives one frame late, nothing is drawn
// beyond 35 degrees or behind the camera, the Sun beyond the far plane is
// hidden by a wall too, and without occlusion queries the glows keep full
// strength. Billboards face the camera where they stand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "model/emd_markers.h"
#include "nodes/all_types.h"
#include "nodes/billboards/billboards.h"
#include "nodes/billboards/flare.h"
#include "nodes/billboards/ptl_flare.h"
#include "platform/file_io.h"
#include "scene/scene.h"
#include "scene/type_registry.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kW = 128, kH = 96;

struct WallVertex {
  float x, y, z;
  uint32_t colour;
};
constexpr uint32_t kWallFvf = kFvfXyz | kFvfDiffuse;

class GlowDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    headless_ = new HeadlessServices("flare draw test", kW, kH);
    ASSERT_TRUE(headless_->ready);
    char folder[] = "/tmp/ketra_flare_draw_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    previous_ = fs::current_path();
    fs::current_path(folder_);
    fs::create_directories("Data/Editor/Meshes");
    std::string error;
    ASSERT_TRUE(WriteEmdMarkers("Data/Editor/Meshes/", error)) << error;
    // The glows ask for "sphere.EMD" and "Sphere.emd": loose files are found
    // ignoring case, as in a pack.
    std::vector<uint8_t> text;
    ASSERT_TRUE(ReadWholeFile(KETRA_DATA_DIR "/Data/Shaders/BillBoards.fx", text, nullptr));
    ASSERT_TRUE(headless_->services.effects.AddEffect(text.data(), text.size(), "BillBoards.fx", "Data\\Shaders\\",
                                                      false, true));
  }
  static void TearDownTestSuite() {
    delete headless_;
    headless_ = nullptr;
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  void SetUp() override {
    headless_->device.occlusionQueriesOff = false;
    scene_.Initialise();
    scene_.showAllHelpers = false;
    RenderDevice& device = headless_->device;
    device.SetViewport(0, 0, kW, kH);
    device.LookAt({0, 0, -6}, {0, 0, 0}, {0, 1, 0});
    device.SetPerspective(60, 0.1f, 100);
  }
  void TearDown() override { headless_->device.occlusionQueriesOff = false; }

  // One frame; wallRight: a wall between the camera and the origin, over
  // the whole view (1) or its left half (0.0 as its right edge).
  int64_t Frame(bool wall, float wallRight = 50) {
    RenderDevice& device = headless_->device;
    GpuDevice& d = *device.Device();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    if (wall) {
      device.SetWorld(kIdentity4x4);
      d.SetRenderState(kRsLighting, 0);
      d.SetRenderState(kRsCullMode, kCullNone);
      WallVertex quad[4] = {{-50, -50, -2, 0xFF000000}, {wallRight, -50, -2, 0xFF000000},
                            {-50, 50, -2, 0xFF000000},  {wallRight, 50, -2, 0xFF000000}};
      d.SetFVF(kWallFvf);
      d.DrawPrimitiveUP(kPrimTriangleStrip, 2, quad, sizeof(WallVertex));
      d.SetRenderState(kRsCullMode, kCullCcw);
    }
    scene_.Render(false);
    d.EndScene();
    device.Present();
    int64_t sum = 0;
    for (uint32_t p : ReadView(d, kW, kH)) sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
    return sum;
  }

  static inline HeadlessServices* headless_ = nullptr;
  static inline fs::path folder_, previous_;
  Scene scene_{ProgramTypes(), headless_->services};
};

TEST_F(GlowDrawing, AFlareBehindAWallIsDimmerOneFrameLater) {
  auto* flare = static_cast<Flare*>(scene_.CreateNode("Flare"));
  scene_.AddNode(flare);
  ASSERT_TRUE(flare->occlusion.Available());
  Frame(false);
  const int64_t open = Frame(false);
  EXPECT_TRUE(flare->drawnLastFrame);
  EXPECT_NEAR(flare->lastIntensity, 1.0f, 0.02f);
  EXPECT_GT(flare->occlusion.totalPixels, 50u);
  // The wall's first frame still shows the open result: it is read a frame late.
  Frame(true);
  EXPECT_NEAR(flare->lastIntensity, 1.0f, 0.02f);
  const int64_t hidden = Frame(true);
  EXPECT_NEAR(flare->lastIntensity, 0.0f, 0.02f);
  EXPECT_GT(open, 1000);
  EXPECT_LT(hidden * 4, open);
  // Half of it behind the wall: half the intensity.
  Frame(true, 0.0f);
  Frame(true, 0.0f);
  EXPECT_NEAR(flare->lastIntensity, 0.5f, 0.1f);
}

TEST_F(GlowDrawing, WithoutQueriesTheGlowsKeepTheirStrength) {
  headless_->device.occlusionQueriesOff = true;
  auto* flare = static_cast<Flare*>(scene_.CreateNode("Flare"));
  scene_.AddNode(flare);
  SceneNode* light = scene_.CreateNode("PointLight");
  scene_.AddNode(light);
  GfxModifier* glow = scene_.Registry().CreateGfx("PtL Flare");
  glow->Attach(*light);
  light->modifiers.push_back(glow);
  auto* ptl = static_cast<PtLFlare*>(glow);
  EXPECT_FALSE(flare->occlusion.Available());
  EXPECT_FALSE(ptl->occlusion.Available());
  Frame(true);
  Frame(true);
  EXPECT_FLOAT_EQ(flare->lastIntensity, 1.0f);
  EXPECT_FLOAT_EQ(ptl->visibility, 1.0f);
}

TEST_F(GlowDrawing, PointLightFlareDimsBehindAWall) {
  SceneNode* light = scene_.CreateNode("PointLight");
  scene_.AddNode(light);
  GfxModifier* glow = scene_.Registry().CreateGfx("PtL Flare");
  glow->Attach(*light);
  light->modifiers.push_back(glow);
  auto* ptl = static_cast<PtLFlare*>(glow);
  ASSERT_TRUE(ptl->occlusion.Available());
  Frame(false);
  const int64_t open = Frame(false);
  EXPECT_NEAR(ptl->visibility, 1.0f, 0.02f);
  Frame(true);
  const int64_t hidden = Frame(true);
  EXPECT_NEAR(ptl->visibility, 0.0f, 0.02f);
  EXPECT_GT(open, 1000);
  EXPECT_LT(hidden * 4, open);
}

TEST_F(GlowDrawing, NothingBeyondThirtyFiveDegreesOrBehind) {
  auto* flare = static_cast<Flare*>(scene_.CreateNode("Flare"));
  scene_.AddNode(flare);
  struct Case {
    float x, z;
    bool drawn;
  };
  // From the camera at z -6: 6 * tan(30) = 3.46 is inside, tan(40) outside.
  const Case cases[] = {{0, 0, true}, {3.4f, 0, true}, {5.1f, 0, false}, {0, -10, false}};
  for (const Case& c : cases) {
    flare->SetPosition(c.x, 0, c.z);
    const int64_t sum = Frame(false);
    EXPECT_EQ(flare->drawnLastFrame, c.drawn) << c.x << " " << c.z;
    if (!c.drawn) {
      EXPECT_EQ(sum, 0);
    }
  }
}

TEST_F(GlowDrawing, SunFollowsItsAxis) {
  auto* sun = static_cast<Flare*>(scene_.CreateNode("Sun"));
  scene_.AddNode(sun);
  // +Y turned to +Z: straight ahead of the camera.
  sun->rotation = kIdentityMatrix;
  sun->rotation.m[1][1] = 0, sun->rotation.m[1][2] = 1, sun->rotation.m[2][1] = -1, sun->rotation.m[2][2] = 0;
  Frame(false);
  EXPECT_TRUE(sun->drawnLastFrame);
  EXPECT_NEAR(sun->currentAngle, 0, 0.5f);
  // Unturned, +Y is straight up: 90 degrees off the view.
  sun->rotation = kIdentityMatrix;
  Frame(false);
  EXPECT_FALSE(sun->drawnLastFrame);
}

// The Sun stands 350 away, beyond the far plane (100 here): its occluder is
// still counted, so a wall hides it as it hides a flare, whatever depth
// test the scene left set.
TEST_F(GlowDrawing, TheSunBeyondTheFarPlaneDimsBehindAWall) {
  auto* sun = static_cast<Flare*>(scene_.CreateNode("Sun"));
  scene_.AddNode(sun);
  ASSERT_TRUE(sun->occlusion.Available());
  sun->rotation = kIdentityMatrix;
  sun->rotation.m[1][1] = 0, sun->rotation.m[1][2] = 1, sun->rotation.m[2][1] = -1, sun->rotation.m[2][2] = 0;
  headless_->device.SetRenderState(kRsZFunc, kCmpLess);
  Frame(false);
  Frame(false);
  EXPECT_GT(sun->occlusion.totalPixels, 50u);
  EXPECT_NEAR(sun->lastIntensity, sun->pow, 0.02f);
  Frame(true);
  Frame(true);
  EXPECT_NEAR(sun->lastIntensity, 0.0f, 0.02f);
  uint32_t zFunc = 0, clipping = 0;
  headless_->device.GetRenderState(kRsZFunc, &zFunc);
  headless_->device.GetRenderState(kRsClipping, &clipping);
  EXPECT_EQ(zFunc, uint32_t(kCmpLess));
  EXPECT_EQ(clipping, 1u);
  headless_->device.SetRenderState(kRsZFunc, kCmpLessEqual);
}

TEST_F(GlowDrawing, BillboardsFaceTheCameraWhereTheyStand) {
  auto* b = static_cast<BillBoards*>(scene_.CreateNode("BillBoards"));
  scene_.AddNode(b);
  BillBoard left, right;
  left.x = -2, left.size = 1;
  right.x = 2, right.size = 1, right.power = 0.5f;
  b->list = {left, right};
  // The brightest blue in each half of the view.
  auto brightest = [](const std::vector<uint32_t>& view, bool rightHalf) {
    uint32_t best = 0;
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = rightHalf ? kW / 2 : 0; x < (rightHalf ? kW : kW / 2); ++x)
        best = std::max(best, view[y * kW + x] & 0xFF);
    return best;
  };
  Frame(false);
  const std::vector<uint32_t> view = ReadView(*headless_->device.Device(), kW, kH);
  EXPECT_GT(brightest(view, false), 0xF0u);
  // Additive: half power in colour and in alpha, a quarter of the light.
  EXPECT_NEAR(double(brightest(view, true)), 0x40, 8);
  EXPECT_EQ(view[kH / 2 * kW + kW / 2], 0u);  // nothing between them
  // Alpha blending over black: the colour at half alpha, again a quarter.
  b->bUseAlpha = true;
  Frame(false);
  const std::vector<uint32_t> alpha = ReadView(*headless_->device.Device(), kW, kH);
  EXPECT_NEAR(double(brightest(alpha, true)), 0x40, 8);
  EXPECT_GT(brightest(alpha, false), 0xF0u);
}

}  // namespace
