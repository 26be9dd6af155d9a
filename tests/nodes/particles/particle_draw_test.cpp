// The quad emitters drawn headless through "Particals": particles appear
// and rise between two frames, the additive technique adds to what is
// behind while the alpha one covers it, and the fogged techniques fade
// particles beyond the fog distance; point sprites draw the same picture as
// quads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "nodes/all_types.h"
#include "nodes/particles/particale_emmiter.h"
#include "nodes/particles/particale_model_emmiter.h"
#include "platform/file_io.h"
#include "scene/scene.h"
#include "scene/type_registry.h"

namespace {

constexpr uint32_t kW = 128, kH = 96;

class ParticleDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    headless_ = new HeadlessServices("particle draw test", kW, kH);
    ASSERT_TRUE(headless_->ready);
    std::vector<uint8_t> text;
    ASSERT_TRUE(ReadWholeFile(KETRA_DATA_DIR "/Data/Shaders/Particals.fx", text, nullptr));
    ASSERT_TRUE(headless_->services.effects.AddEffect(text.data(), text.size(), "Particals.fx", "Data\\Shaders\\",
                                                      false, true));
  }
  static void TearDownTestSuite() {
    delete headless_;
    headless_ = nullptr;
  }
  void SetUp() override {
    scene_.Initialise();
    scene_.showAllHelpers = false;
    RenderDevice& device = headless_->device;
    device.SetViewport(0, 0, kW, kH);
    device.LookAt({0, 0, -6}, {0, 0, 0}, {0, 1, 0});
    device.SetPerspective(60, 0.1f, 100);
  }
  ParticaleEmmiter* AddEmitter() {
    auto* e = static_cast<ParticaleEmmiter*>(scene_.CreateNode("ParticaleEmmiter"));
    scene_.AddNode(e);
    e->SpawnMinConus = e->SpawnMaxConus = 0;
    e->MinSpeed = e->MaxSpeed = 1;
    e->MinTimeLife = e->MaxTimeLife = 10;
    e->InitSize = e->FinalSize = 0.6f;
    e->WhenBlend = 0;
    e->NumPerSpawn = 1;
    e->TimeToSpawn = 100;
    return e;
  }
  std::vector<uint32_t> Frame(uint32_t background) {
    GpuDevice& d = *headless_->device.Device();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, background, 1.f, 0);
    d.BeginScene();
    scene_.Render(false);
    d.EndScene();
    headless_->device.Present();
    return ReadView(d, kW, kH);
  }
  // Mean row of the pixels that differ from the background; -1 for none.
  static float MeanRow(const std::vector<uint32_t>& pixels, uint32_t background, int* count) {
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
      if (pixels[i] != (background & 0xFFFFFF)) sum += double(i / kW), ++n;
    *count = n;
    return n > 0 ? float(sum / n) : -1.0f;
  }

  static inline HeadlessServices* headless_ = nullptr;
  Scene scene_{ProgramTypes(), headless_->services};
};

TEST_F(ParticleDrawing, ParticlesAppearAndRiseBetweenFrames) {
  AddEmitter();
  EXPECT_EQ(Frame(0xFF000000), std::vector<uint32_t>(kW * kH, 0));  // nothing spawned yet
  scene_.Update(0.01f);
  int first = 0, second = 0;
  const float row0 = MeanRow(Frame(0xFF000000), 0, &first);
  scene_.Update(0.5f);
  const float row1 = MeanRow(Frame(0xFF000000), 0, &second);
  ASSERT_GT(first, 30);
  EXPECT_NEAR(row0, kH / 2.0f, 3.0f);  // at the emitter, the middle of the view
  EXPECT_NEAR(second, first, first / 4);
  EXPECT_LT(row1, row0 - 3);  // risen half a unit: up the picture
}

TEST_F(ParticleDrawing, AdditiveAddsAndAlphaCovers) {
  ParticaleEmmiter* e = AddEmitter();
  e->Color = {1, 0, 0, 1};
  scene_.Update(0.01f);
  const uint32_t grey = 0xFF808080;
  e->UseAlpha = false;
  const uint32_t added = Frame(grey)[kH / 2 * kW + kW / 2];
  e->UseAlpha = true;
  const uint32_t covered = Frame(grey)[kH / 2 * kW + kW / 2];
  // Red added to grey saturates red and keeps the grey's green; blended at
  // full alpha the red replaces it.
  EXPECT_GE((added >> 16) & 0xFF, 0xF0u);
  EXPECT_NEAR(double((added >> 8) & 0xFF), 0x80, 3);
  EXPECT_GE((covered >> 16) & 0xFF, 0xF0u);
  EXPECT_LE((covered >> 8) & 0xFF, 3u);
  // Half the power: the additive quad adds half the red, the alpha one lets
  // half the grey through.
  e->Power = 0.5f;
  e->UseAlpha = false;
  const uint32_t halfAdded = Frame(grey)[kH / 2 * kW + kW / 2];
  EXPECT_NEAR(double((halfAdded >> 16) & 0xFF), 0x80 + 0x7F, 4);
  e->UseAlpha = true;
  const uint32_t halfCovered = Frame(grey)[kH / 2 * kW + kW / 2];
  EXPECT_NEAR(double((halfCovered >> 8) & 0xFF), 0x40, 4);
}

TEST_F(ParticleDrawing, FogHidesParticlesBeyondItsDistance) {
  ParticaleEmmiter* e = AddEmitter();
  scene_.Update(0.01f);
  int near = 0, far = 0;
  e->UseFog = true;
  e->fog_begin = 20, e->fog_distance = 40;  // the emitter is 6 away: clear
  MeanRow(Frame(0xFF000000), 0, &near);
  e->fog_begin = 1, e->fog_distance = 2;  // beyond the fog
  MeanRow(Frame(0xFF000000), 0, &far);
  EXPECT_GT(near, 30);
  EXPECT_EQ(far, 0);
}

TEST_F(ParticleDrawing, ModelEmittersMarkParticlesWhenTheNameFindsNoModel) {
  SceneNode* gull = scene_.CreateNode("Model");  // no mesh: draws nothing itself
  gull->SetName("Gull");
  scene_.AddNode(gull);
  auto* e = static_cast<ParticaleModelEmmiter*>(scene_.CreateNode("ParticaleModelEmmiter"));
  scene_.AddNode(e);
  e->MinSpeed = e->MaxSpeed = 0;
  e->MinTimeLife = e->MaxTimeLife = 2;
  scene_.Update(0.01f);
  scene_.Update(0.5f);  // a quarter of the life: alpha 127
  auto yellow = [](const std::vector<uint32_t>& view) {
    int n = 0;
    for (uint32_t p : view) n += (p >> 16 & 0xFF) > 0x30 && (p >> 8 & 0xFF) > 0x30 && (p & 0xFF) < 0x10;
    return n;
  };
  // The name differs in letter case only: no model, so yellow markers.
  std::snprintf(e->ModelName, sizeof e->ModelName, "gull");
  EXPECT_GT(yellow(Frame(0xFF000000)), 10);
  // The model found: it is drawn at each particle instead (here: nothing).
  std::snprintf(e->ModelName, sizeof e->ModelName, "Gull");
  EXPECT_EQ(yellow(Frame(0xFF000000)), 0);
}

// A sprite whose every texel differs: red grows to the right, green
// downwards, and a turned or mirrored copy shows at once.
TextureRef GradientSprite(TextureCache& textures) {
  TextureRef sprite = textures.CreateRenderTarget(32, 32, 0, kFmtA8R8G8B8, false);
  textures.Fill(sprite.index, [](float out[4], const float uv[2], const float*, void*) {
    out[0] = 0.75f, out[1] = uv[0], out[2] = uv[1], out[3] = 0.25f;
  }, nullptr);
  return sprite;
}

// The same particle drawn as a point sprite and, with points off on the
// device, as a quad: every technique, still and turning, under the view's
// projection (which scales x and y a little unlike). The two may rasterise a
// pixel of the square's border differently; elsewhere the pictures match.
TEST_F(ParticleDrawing, PointSpritesDrawTheSameSquaresAsQuads) {
  ParticaleEmmiter* e = AddEmitter();
  e->InitSize = e->FinalSize = 1.5f;  // some 29 pixels across, 41 when turning
  e->LoadTexture();
  e->texture = GradientSprite(headless_->services.textures);
  scene_.Update(0.01f);
  ASSERT_EQ(e->aliveCount, 1);
  e->particles[0].y = 0;  // at the middle of the view
  struct Case {
    bool alpha, fog;
    float rotationSpeed;
  };
  const Case cases[] = {{false, false, 0}, {true, false, 0},    {false, true, 0},
                        {true, true, 0},   {false, false, 1.3f}, {true, false, -2.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " fog " << c.fog << " turn " << c.rotationSpeed);
    e->UseAlpha = c.alpha, e->UseFog = c.fog;
    e->fog_begin = 2, e->fog_distance = 10;  // the particle half faded
    e->particles[0].rotationSpeed = c.rotationSpeed;
    e->time = 0.5f;
    const std::vector<uint32_t> points = Frame(0xFF204060);
    EXPECT_EQ(e->pointCount, 1);
    headless_->device.pointSpritesOff = true;
    const std::vector<uint32_t> quads = Frame(0xFF204060);
    headless_->device.pointSpritesOff = false;
    EXPECT_EQ(e->pointCount, 0);
    int drawn = 0, differ = 0;
    for (size_t i = 0; i < quads.size(); ++i) {
      drawn += quads[i] != 0x204060;
      int worst = 0;
      for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int(points[i] >> shift & 0xFF) - int(quads[i] >> shift & 0xFF)));
      differ += worst > 4;
    }
    EXPECT_GT(drawn, 700);
    EXPECT_LE(differ, drawn / 50) << drawn << " drawn";
  }
}

int CountDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return n;
}

// Blending by alpha lays overlapping particles in the order they are drawn:
// two particles of one emitter, across the view's edge (so quads), look as
// the same two drawn by two emitters one after the other.
TEST_F(ParticleDrawing, QuadsAreDrawnInPoolOrder) {
  auto place = [](Particle& p, float rotationSpeed) {
    p.x = 3.3f, p.y = 0, p.z = 0;  // across the view's side edge
    p.rotationSpeed = rotationSpeed;
  };
  auto emitter = [&](int count) {
    ParticaleEmmiter* e = AddEmitter();
    e->NumPerSpawn = count;
    e->UseAlpha = true;
    e->InitSize = e->FinalSize = 1.5f;
    e->LoadTexture();
    e->texture = GradientSprite(headless_->services.textures);
    e->time = 0.5f;
    return e;
  };
  ParticaleEmmiter* both = emitter(2);
  scene_.Update(0.01f);
  ASSERT_EQ(both->aliveCount, 2);
  place(both->particles[0], 0);
  place(both->particles[1], 1.3f);
  const std::vector<uint32_t> oneEmitter = Frame(0xFF204060);
  const float turnTime = both->time;
  EXPECT_EQ(both->pointCount, 0);
  both->SetVisible(false);

  ParticaleEmmiter* first = emitter(1);
  ParticaleEmmiter* second = emitter(1);
  scene_.Update(0.01f);
  place(first->particles[0], 0);
  place(second->particles[0], 1.3f);
  first->time = second->time = turnTime;
  const std::vector<uint32_t> twoEmitters = Frame(0xFF204060);
  const std::vector<uint32_t> background(twoEmitters.size(), 0xFF204060);
  EXPECT_GT(CountDiffering(twoEmitters, background), 200);
  EXPECT_EQ(CountDiffering(oneEmitter, twoEmitters), 0);
}

}  // namespace
