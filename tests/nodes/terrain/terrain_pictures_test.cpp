// The Terrain drawn on the headless device with the "Terra" effect: a hill of LandCell heights
// rises above the horizon a flat grid leaves empty, two painted layers blend across a quad,
// fog pulls distant ground toward its colour, the light pass scales the ground, a hidden
// terrain draws nothing; and the modifiers: decals, grass blades, TerraHide, the global shadow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "nodes/all_types.h"
#include "nodes/light/ambient_light.h"
#include "nodes/light/direction_light.h"
#include "nodes/terrain/decals.h"
#include "nodes/terrain/global_shadow.h"
#include "nodes/terrain/grass.h"
#include "nodes/terrain/terra_hide.h"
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
    for (const char* name : {"Terra", "Grass"}) {
      std::vector<uint8_t> text;
      ASSERT_TRUE(ReadWholeFile(std::string(KETRA_DATA_DIR "/Data/Shaders/") + name + ".fx", text, nullptr));
      ASSERT_TRUE(gHeadless->services.effects.AddEffect(text.data(), text.size(), std::string(name) + ".fx",
                                                        "Data\\Shaders\\", false, true));
    }
    char folder[] = "/tmp/ketra_terrain_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    previous_ = fs::current_path();
    fs::current_path(folder_);
    for (const char* sub : {"Terra", "Decals", "Grass"}) {
      fs::create_directories(std::string("Data/Textures/") + sub);
      for (auto [name, colour] : {std::pair{"white.png", 0xFFFFFFFFu}, std::pair{"red.png", 0xFFFF0000u},
                                  std::pair{"blue.png", 0xFF0000FFu}})
        ASSERT_TRUE(WritePng(std::string("Data/Textures/") + sub + "/" + name, &colour, 1, 1));
    }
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
  template <class T>
  T* Attach(Terrain* t, const char* type) {
    auto* gfx = static_cast<T*>(scene_.Registry().CreateGfx(type));
    gfx->Attach(*t);
    t->modifiers.push_back(gfx);
    return gfx;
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
  // (White ground lit at full strength; the light is worked out at the
  // corners, so a slope may come out a step below pure white.)
  auto white = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) >= 0xF0 && (rgb >> 8 & 0xFF) >= 0xF0 && (rgb & 0xFF) >= 0xF0; };
  EXPECT_EQ(At(flat, kW / 2, above), 0u);
  EXPECT_PRED1(white, At(hill, kW / 2, above));
  // Both show ground below the horizon.
  EXPECT_PRED1(white, At(flat, kW / 2, kH - 4));
  EXPECT_PRED1(white, At(hill, kW / 2, kH - 4));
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
  auto* sun = static_cast<DirectionLight*>(scene_.CreateNode("DirectionLight"));
  sun->rotation.m[2][1] = 1, sun->rotation.m[2][2] = 0;  // shining along -(third row): straight down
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

// [SECTION] Modifiers

TEST_F(TerrainPictures, ADecalShowsOnlyItsRectangleAndTurnsWithItsAngle) {
  gHeadless->device.LookAt({0, 10, 0}, {0, 0, 0}, {0, 0, 1});
  Terrain* t = NewTerrain(16, 9, "white.png");  // cells of 2 units
  auto* decals = Attach<Decals>(t, "Decals");
  // In the middle of quad (4, 3) (x 0..2, z 0..2), a 1 x 1 red square.
  decals->AddDecal(1, 1, 1, 1, 0, 1, "red.png");
  std::vector<uint32_t> p = Draw();
  // The view spans about 11.5 x 8.7 units: 11 pixels per unit.
  auto px = [](float x) { return uint32_t(float(kW) / 2 + x * float(kW) / 11.55f); };
  auto py = [](float z) { return uint32_t(float(kH) / 2 - z * float(kW) / 11.55f); };
  EXPECT_EQ(At(p, px(1), py(1)), 0xFF0000u);
  // The rest of the covered quad keeps the ground: the coordinates run past 0..1 there.
  EXPECT_EQ(At(p, px(0.2f), py(0.2f)), 0xFFFFFFu);
  EXPECT_EQ(At(p, px(1.8f), py(1.8f)), 0xFFFFFFu);
  EXPECT_EQ(At(p, px(-3), py(-2)), 0xFFFFFFu);

  // A 6 x 1 strip along x; turned by 90 degrees it runs along z.
  decals->decals.clear();
  decals->AddDecal(0, 0, 6, 1, 0, 1, "blue.png");
  p = Draw();
  EXPECT_EQ(At(p, px(2.5f), py(0)), 0x0000FFu);
  EXPECT_EQ(At(p, px(0), py(2.5f)), 0xFFFFFFu);
  decals->decals[0].angle = 90;
  decals->rebuildCount = 1;
  p = Draw();
  EXPECT_EQ(At(p, px(2.5f), py(0)), 0xFFFFFFu);
  EXPECT_EQ(At(p, px(0), py(2.5f)), 0x0000FFu);
  // Half transparent: the ground shows through.
  decals->decals[0].alpha = 0.5f;
  decals->rebuildCount = 1;
  p = Draw();
  EXPECT_NEAR(Red(At(p, px(0), py(2.5f))), 128, 3);
  EXPECT_EQ(Blue(At(p, px(0), py(2.5f))), 255);
}

TEST_F(TerrainPictures, GrassBladesStandOnTheSurfaceWithinHalfACellOfTheirPoint) {
  Terrain* t = NewTerrain(8, 5, "white.png");  // cells of 2
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) t->Cell(c, r).height = float(c) * 0.5f + float(r) * 0.25f;
  t->RebuildGeometry();
  auto* grass = Attach<Grass>(t, "Grass");
  grass->AddLayer("red.png");
  ASSERT_EQ(grass->layers[0].density.size(), 25u);
  grass->layers[0].density[size_t(2 * 5 + 3)] = 3;  // point (3, 2)
  grass->BuildLayer(0);
  const GrassChunk& chunk = grass->layers[0].chunks[0];
  EXPECT_EQ(chunk.triangleCount, 12);
  auto* v = static_cast<const TerrainVertex*>(gHeadless->services.geometry.Lock(chunk.vertexBuffer));
  ASSERT_NE(v, nullptr);
  const TerrainCell& cell = t->Cell(3, 2);
  for (int i = 0; i < 36; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(std::fabs(v[i].nx - cell.x), 1.0f);
    EXPECT_LE(std::fabs(v[i].nz - cell.z), 1.0f);
    EXPECT_NEAR(v[i].ny, t->HeightAt(v[i].nx, v[i].nz), 1e-4);
    EXPECT_FLOAT_EQ(v[i].nx, v[i / 12 * 12].nx);  // one root per blade
    EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
    // The first quad lies in the x-y plane, the second in the z-y plane.
    EXPECT_EQ(i % 12 < 6 ? v[i].z : v[i].x, 0.f);
  }
  gHeadless->services.geometry.Unlock(chunk.vertexBuffer);
  // Drawn from the side, the blades show red above the ground.
  gHeadless->device.LookAt({2, 3, -12}, {2, 3, 0}, {0, 1, 0});
  std::vector<uint32_t> p = Draw();
  int red = 0;
  for (uint32_t q : p) red += (q & 0xFFFFFF) != 0 && Red(q) > 100 && Blue(q) < 50 && Green(q) < 50;
  EXPECT_GT(red, 10);
  // A layer without blades draws nothing.
  grass->layers[0].density.assign(25, 0);
  grass->BuildLayer(0);
  EXPECT_EQ(grass->layers[0].chunks[0].triangleCount, 0);
}

TEST_F(TerrainPictures, TerraHideHidesTheSurfaceWhileItsDecalsStillDraw) {
  gHeadless->device.LookAt({0, 10, 0}, {0, 0, 0}, {0, 0, 1});
  Terrain* t = NewTerrain(16, 9, "white.png");
  auto* decals = Attach<Decals>(t, "Decals");
  decals->AddDecal(0, 0, 2, 2, 0, 1, "red.png");
  auto* hide = Attach<TerraHide>(t, "TerraHide");
  EXPECT_TRUE(t->renderSuppressed);
  std::vector<uint32_t> p = Draw();
  EXPECT_EQ(At(p, kW / 2, kH / 2), 0xFF0000u);  // the decal
  EXPECT_EQ(At(p, 4, 4), 0u);                   // no ground
  hide->Release();
  t->modifiers.erase(std::find(t->modifiers.begin(), t->modifiers.end(), hide));
  delete hide;
  EXPECT_FALSE(t->renderSuppressed);
  p = Draw();
  EXPECT_EQ(At(p, 4, 4), 0xFFFFFFu);
}

TEST_F(TerrainPictures, TheGlobalShadowDarkensGroundBehindARidge) {
  gHeadless->device.LookAt({0, 10, 0}, {0, 0, 0}, {0, 0, 1});
  Terrain* t = NewTerrain(16, 17, "white.png");  // cells of 1
  for (int r = 0; r < 17; ++r) t->Cell(8, r).height = 3;  // a ridge along z at x = 0
  t->RebuildGeometry();
  // Light falling toward +x, 45 degrees down: the ground just east of the ridge lies in its shadow.
  auto* sun = static_cast<DirectionLight*>(scene_.CreateNode("DirectionLight"));
  sun->color = {0, 0, 0, 1};  // the shadow alone changes the picture
  const float s = std::sqrt(0.5f);
  sun->rotation = kIdentityMatrix;
  sun->rotation.m[2][0] = -s, sun->rotation.m[2][1] = s, sun->rotation.m[2][2] = 0;  // shines along (s, -s, 0)
  scene_.AddNode(sun);
  auto* shadow = Attach<GlobalShadow>(t, "GlobalShadow");
  Float3 d = shadow->LightDirection();
  EXPECT_NEAR(d.x, s, 1e-5);
  EXPECT_NEAR(d.y, -s, 1e-5);
  std::vector<uint32_t> p = Draw();
  ASSERT_EQ(shadow->lightX, 17);
  EXPECT_FLOAT_EQ(shadow->light[size_t(5 * 17 + 10)], kGlobalShadowDarkness);  // 2 east of the ridge
  EXPECT_FLOAT_EQ(shadow->light[size_t(5 * 17 + 14)], 1);                      // 6 east: lit again
  EXPECT_FLOAT_EQ(shadow->light[size_t(5 * 17 + 4)], 1);                       // west: lit
  const uint32_t east = At(p, kW / 2 + 22, kH / 2), west = At(p, kW / 2 - 40, kH / 2);
  EXPECT_EQ(west, 0xFFFFFFu);
  EXPECT_NEAR(Red(east), int(kGlobalShadowDarkness * 255), 15);
}

TEST_F(TerrainPictures, TheEditorMarksThePickedGrassPointOnlyWhileTheGrassIsSelected) {
  Terrain* t = NewTerrain(8, 5, "white.png");  // cells of 2
  t->Cell(3, 2).height = 1.5f;
  t->RebuildGeometry();
  t->SetPosition(1, 0, 0);
  t->Update(0, 0);
  // On the point as the terrain stands: its height, and the node's place.
  const Float3 world = TransformCoord(t->PointPosition(3, 2), t->WorldMatrix());
  ASSERT_FLOAT_EQ(world.y, 1.5f);
  gHeadless->device.LookAt(world + Float3{0, 2, -2}, world, {0, 1, 0});
  auto* grass = Attach<Grass>(t, "Grass");
  // The marker's pixels: shades of cyan where the ground is white.
  auto cyan = [](uint32_t q) { return Red(q) < 40 && Green(q) > 60 && std::abs(Green(q) - Blue(q)) < 16; };
  auto marked = [&](const std::vector<uint32_t>& p) {
    int n = 0;
    for (uint32_t q : p) n += cyan(q);
    return n;
  };
  struct Case {
    const char* what;
    bool selected;
    int column, row;
    bool shown;
  };
  for (const Case& c : {Case{"selected with a picked point", true, 3, 2, true},
                        Case{"not selected", false, 3, 2, false},
                        Case{"nothing picked", true, -1, -1, false},
                        Case{"a point off a grid remade smaller", true, 7, 2, false}}) {
    SCOPED_TRACE(c.what);
    grass->SetSelected(c.selected);
    grass->pickedColumn = c.column, grass->pickedRow = c.row;
    std::vector<uint32_t> p = Draw();
    if (!c.shown) {
      EXPECT_EQ(marked(p), 0);
      continue;
    }
    EXPECT_GT(marked(p), 40);
    Float4x4 m = MatrixMultiply(gHeadless->device.GetView(), gHeadless->device.GetProjection());
    const float x = world.x * m.m[0][0] + world.y * m.m[1][0] + world.z * m.m[2][0] + m.m[3][0];
    const float y = world.x * m.m[0][1] + world.y * m.m[1][1] + world.z * m.m[2][1] + m.m[3][1];
    const float w = world.x * m.m[0][3] + world.y * m.m[1][3] + world.z * m.m[2][3] + m.m[3][3];
    const int px = int((x / w + 1) * 0.5f * kW), py = int((1 - y / w) * 0.5f * kH);
    int near = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        near += cyan(At(p, uint32_t(px + dx), uint32_t(py + dy)));
      }
    EXPECT_GT(near, 0) << px << "," << py;
  }
}

}  // namespace
