// The Terrain drawn on the headless device with the "Terra" effect: a hill of LandCell heights
// rises above the horizon a flat grid leaves empty, two painted layers blend across a quad,
// fog pulls distant ground toward its colour, the light pass scales the ground, and a hidden
// terrain draws nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "nodes/all_types.h"
#include "nodes/light/ambient_light.h"
#include "nodes/terrain/terrain.h"
#include "platform/file_io.h"
#include "platform/image_io.h"
#include "scene/scene.h"
#include "scene/type_registry.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kW = 128, kH = 96;

HeadlessServices* gHeadless = nullptr;

int Red(uint32_t p) { return int((p >> 16) & 0xFF); }
int Green(uint32_t p) { return int((p >> 8) & 0xFF); }
int Blue(uint32_t p) { return int(p & 0xFF); }

class TerrainPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gHeadless = new HeadlessServices("terrain test", kW, kH);
    ASSERT_TRUE(gHeadless->ready);
    std::vector<uint8_t> text;
    ASSERT_TRUE(ReadWholeFile(KETRA_DATA_DIR "/Data/Shaders/Terra.fx", text, nullptr));
    ASSERT_TRUE(gHeadless->services.effects.AddEffect(text.data(), text.size(), "Terra.fx", "Data\\Shaders\\", false,
                                                      true));
    char folder[] = "/tmp/ketra_terrain_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    previous_ = fs::current_path();
    fs::current_path(folder_);
    fs::create_directories("Data/Textures/Terra");
    for (auto [name, colour] : {std::pair{"white.png", 0xFFFFFFFFu}, std::pair{"red.png", 0xFFFF0000u},
                                std::pair{"blue.png", 0xFF0000FFu}})
      ASSERT_TRUE(WritePng(std::string("Data/Textures/Terra/") + name, &colour, 1, 1));
  }
  static void TearDownTestSuite() {
    delete gHeadless;
    gHeadless = nullptr;
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  void SetUp() override {
    scene_.Initialise();
    RenderDevice& device = gHeadless->device;
    device.SetViewport(0, 0, kW, kH);
    device.SetWorld(kIdentity4x4);
    device.SetPerspective(60, 0.1f, 500);
    // Full white ambient light: the light pass leaves the textures as they are.
    auto* light = static_cast<AmbientLight*>(scene_.CreateNode("AmbientLight"));
    light->color = {1, 1, 1, 1};
    scene_.AddNode(light);
  }
  void TearDown() override { scene_.Clear(); }

  Terrain* NewTerrain(float size, int points, const char* texture) {
    auto* t = static_cast<Terrain*>(scene_.CreateNode("Terrain"));
    t->SetName("ground");
    EXPECT_TRUE(t->MakeGrid(size, size, points, points));
    if (texture != nullptr) {
      EXPECT_TRUE(t->AddTexture(texture));
    }
    t->fogEnabled = false;
    scene_.AddNode(t);
    return t;
  }
  std::vector<uint32_t> Draw() {
    scene_.Update(0);
    GpuDevice& d = *gHeadless->device.Device();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    scene_.Render(false);
    d.EndScene();
    return ReadView(d, kW, kH);
  }
  static uint32_t At(const std::vector<uint32_t>& p, uint32_t x, uint32_t y) { return p[size_t(y) * kW + x] & 0xFFFFFF; }

  static inline fs::path folder_, previous_;
  Scene scene_{ProgramTypes(), gHeadless->services};
};

TEST_F(TerrainPictures, AHillOfLandCellHeightsRisesAboveTheHorizonOfAFlatGrid) {
  // Seen level from the side, a flat grid lies below the horizon; a hill in
  // its middle covers pixels above it.
  gHeadless->device.LookAt({0, 1, -12}, {0, 1, 0}, {0, 1, 0});
  Terrain* t = NewTerrain(24, 9, "white.png");
  std::vector<uint32_t> flat = Draw();
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) {
      const int d = std::max(std::abs(c - 4), std::abs(r - 4));
      t->Cell(c, r).height = d < 3 ? 3.f - float(d) : 0.f;
    }
  t->RebuildGeometry();
  std::vector<uint32_t> hill = Draw();
  // Above the horizon (the view's middle row) in the middle column: sky on the
  // flat grid, white ground with the hill.
  const uint32_t above = kH / 2 - 8;
  EXPECT_EQ(At(flat, kW / 2, above), 0u);
  EXPECT_EQ(At(hill, kW / 2, above), 0xFFFFFFu);
  // Both show ground below the horizon.
  EXPECT_EQ(At(flat, kW / 2, kH - 4), 0xFFFFFFu);
  EXPECT_EQ(At(hill, kW / 2, kH - 4), 0xFFFFFFu);
  int changed = 0;
  for (size_t i = 0; i < flat.size(); ++i) changed += (flat[i] & 0xFFFFFF) != (hill[i] & 0xFFFFFF);
  EXPECT_GT(changed, 100);
}

TEST_F(TerrainPictures, TwoPaintedLayersBlendAcrossAQuad) {
  // Straight down on one quad: the left points painted red, the right blue.
  gHeadless->device.LookAt({0, 10, 0}, {0, 0, 0}, {0, 0, 1});
  Terrain* t = NewTerrain(16, 2, "red.png");
  ASSERT_TRUE(t->AddTexture("blue.png"));
  for (int r = 0; r < 2; ++r) t->Cell(0, r).textureIndex = 1, t->Cell(1, r).textureIndex = 2;
  t->RebuildGeometry();
  std::vector<uint32_t> p = Draw();
  const uint32_t y = kH / 2;
  const uint32_t left = At(p, 4, y), right = At(p, kW - 5, y), middle = At(p, kW / 2, y);
  // Each layer fades linearly over its triangle, and blue is laid over red.
  EXPECT_GT(Red(left), 170);
  EXPECT_LT(Blue(left), 60);
  EXPECT_GT(Blue(right), 150);
  EXPECT_LT(Red(right), 60);
  // Half way the two mix; neither layer is drawn opaque over the other.
  EXPECT_GT(Red(middle), 40);
  EXPECT_GT(Blue(middle), 80);
  EXPECT_EQ(Green(middle), 0);
  // Across the quad red falls and blue rises.
  int lastRed = 256, lastBlue = -1;
  for (uint32_t x = 8; x < kW - 8; x += 8) {
    uint32_t q = At(p, x, y);
    EXPECT_LE(Red(q), lastRed + 2) << x;
    EXPECT_GE(Blue(q), lastBlue - 2) << x;
    lastRed = Red(q), lastBlue = Blue(q);
  }
}

TEST_F(TerrainPictures, FogPullsDistantGroundTowardTheFogColour) {
  gHeadless->device.LookAt({0, 3, -30}, {0, 0, 0}, {0, 1, 0});
  Terrain* t = NewTerrain(60, 7, "white.png");
  std::vector<uint32_t> clear = Draw();
  t->fogEnabled = true;
  t->fogDistance = 60;
  t->fogColour[0] = 0.2f, t->fogColour[1] = 0.4f, t->fogColour[2] = 0.2f;
  std::vector<uint32_t> fogged = Draw();
  const uint32_t nearRow = kH - 2, farRow = kH / 2 + 3;
  ASSERT_EQ(At(clear, kW / 2, nearRow), 0xFFFFFFu);
  ASSERT_EQ(At(clear, kW / 2, farRow), 0xFFFFFFu);
  const uint32_t nearPixel = At(fogged, kW / 2, nearRow), farPixel = At(fogged, kW / 2, farRow);
  // Darker than without fog, the far ground more so, and tinted as the fog is.
  EXPECT_LT(Red(nearPixel), 255);
  EXPECT_LT(Red(farPixel), Red(nearPixel) - 20);
  EXPECT_GT(Green(farPixel), Red(farPixel) + 10);
  EXPECT_NEAR(Red(farPixel), Blue(farPixel), 2);
}

TEST_F(TerrainPictures, TheLightPassScalesTheGroundByTheLights) {
  gHeadless->device.LookAt({0, 10, 0}, {0, 0, 0}, {0, 0, 1});
  NewTerrain(16, 3, "white.png");
  static_cast<AmbientLight*>(scene_.ObjectAt(0))->color = {0.5f, 0.25f, 1, 1};
  std::vector<uint32_t> p = Draw();
  const uint32_t centre = At(p, kW / 2, kH / 2);
  EXPECT_NEAR(Red(centre), 128, 3);
  EXPECT_NEAR(Green(centre), 64, 3);
  EXPECT_EQ(Blue(centre), 255);
  // A directional light straight down adds its colour on flat ground.
  auto* sun = scene_.CreateNode("DirectionLight");
  scene_.AddNode(sun);
  p = Draw();
  EXPECT_EQ(At(p, kW / 2, kH / 2), 0xFFFFFFu);
}

TEST_F(TerrainPictures, AHiddenOrSuppressedTerrainDrawsNothing) {
  gHeadless->device.LookAt({0, 10, 0}, {0, 0, 0}, {0, 0, 1});
  Terrain* t = NewTerrain(16, 3, "white.png");
  EXPECT_EQ(At(Draw(), kW / 2, kH / 2), 0xFFFFFFu);
  t->renderSuppressed = true;
  EXPECT_EQ(At(Draw(), kW / 2, kH / 2), 0u);
  t->renderSuppressed = false;
  t->SetVisible(false);
  EXPECT_EQ(At(Draw(), kW / 2, kH / 2), 0u);
}

}  // namespace
