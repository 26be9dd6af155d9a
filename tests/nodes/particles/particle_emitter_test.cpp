// The four particle emitters without a device: the batch schedule of long
// frames, guards against a spawn period or frame step that would never end
// the spawn loop, the cone, gravity, fades, commands, the box spread, the
// model emitters' case-sensitive model name and their scene file values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "nodes/all_types.h"
#include "nodes/particles/particale_box_emmiter.h"
#include "nodes/particles/particale_emmiter.h"
#include "nodes/particles/particale_model_box_emmiter.h"
#include "nodes/particles/particale_model_emmiter.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

class Emitters : public ::testing::Test {
 protected:
  Emitters() {
    std::srand(7);
    scene.Initialise();
  }
  template <class T>
  T* Add(const char* type) {
    auto* node = dynamic_cast<T*>(scene.CreateNode(type));
    EXPECT_NE(node, nullptr) << type;
    scene.AddNode(node);
    return node;
  }
  static CommandParams Params(std::initializer_list<const char*> texts) {
    CommandParams params;
    int i = 0;
    for (const char* t : texts) std::snprintf(params.p[i++], kCommandParamSize, "%s", t);
    return params;
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
};

int Alive(const ParticaleEmmiter& e) {
  int n = 0;
  for (const Particle& p : e.particles) n += p.alive;
  EXPECT_EQ(n, e.aliveCount);
  return n;
}

TEST_F(Emitters, DefaultsAndOneBatchPerPeriod) {
  auto* e = Add<ParticaleEmmiter>("ParticaleEmmiter");
  EXPECT_STREQ(e->TexName.file, "particle.jpg");
  EXPECT_STREQ(e->TexName.folder, "Data/Textures/");
  EXPECT_EQ(e->sortKey, 12);
  const auto* list = scene.Index().Find("ParticaleEmmiter");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), 1u);
  // The timer starts at 0: the first Update spawns one batch of five.
  e->Update(0.01f, kSceneUpdateTag);
  EXPECT_EQ(Alive(*e), 5);
  EXPECT_NEAR(e->spawnTimer, 0.74f, 1e-5f);
  e->Update(0.5f, kSceneUpdateTag);
  EXPECT_EQ(Alive(*e), 5);
  e->Update(0.25f, kSceneUpdateTag);  // timer below 0 again: the second batch
  EXPECT_EQ(Alive(*e), 10);
}

TEST_F(Emitters, ALongFrameSpreadsItsBatchesAlongTheFlight) {
  auto* e = Add<ParticaleEmmiter>("ParticaleEmmiter");
  e->SpawnMinConus = e->SpawnMaxConus = 0;  // straight up
  e->MinSpeed = e->MaxSpeed = 1;
  e->MinTimeLife = e->MaxTimeLife = 10;
  e->TimeToSpawn = 0.5f;
  e->NumPerSpawn = 1;
  // 1.6 s: the timer falls to -1.6, four batches bring it to 0.4; the
  // particles fly 0.5 s after each batch from the second on, then 0.1 s.
  e->Update(1.6f, kSceneUpdateTag);
  ASSERT_EQ(Alive(*e), 4);
  EXPECT_NEAR(e->spawnTimer, 0.4f, 1e-5f);
  float heights[4];
  for (int i = 0; i < 4; ++i) heights[i] = e->particles[i].y;
  // The first two batches start together; each later one a period after.
  EXPECT_NEAR(heights[0], 1.6f, 1e-3f);
  EXPECT_NEAR(heights[1], 1.6f, 1e-3f);
  EXPECT_NEAR(heights[2], 1.1f, 1e-3f);
  EXPECT_NEAR(heights[3], 0.6f, 1e-3f);
  EXPECT_NEAR(e->particles[0].age, 1.6f, 1e-4f);
}

TEST_F(Emitters, SpawnPeriodsAndStepsThatCouldHangTheLoopDoNot) {
  struct Case {
    const char* what;
    float timeToSpawn, step;
    int alive;  // particles afterwards (-1: any number, but some)
  };
  const float nan = std::nanf(""), inf = INFINITY;
  const Case cases[] = {
      {"period 0 is the shortest period", 0.0f, 0.35f, 20},  // 1 + 3 batches of 5
      {"negative period likewise", -1.0f, 0.35f, 20},
      {"period not a number likewise", nan, 0.35f, 20},
      {"step not a number counts as 0", 0.75f, nan, 5},
      {"infinite step counts as 0", 0.75f, inf, 5},
      {"negative step counts as 0", 0.75f, -3.0f, 5},
      {"a huge step ends, leaving the last batches alive", 0.75f, 1e30f, -1},
      {"a tiny period with a long step fills the pool and stops", 1e-30f, 5.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.Clear();
    auto* e = Add<ParticaleEmmiter>("ParticaleEmmiter");
    e->TimeToSpawn = c.timeToSpawn;
    e->MinTimeLife = e->MaxTimeLife = 100;
    e->Update(0.01f, kSceneUpdateTag);  // the first batch
    e->Update(c.step, kSceneUpdateTag);
    if (c.alive >= 0) {
      EXPECT_EQ(Alive(*e), c.alive);
    } else {
      EXPECT_GT(Alive(*e), 0);
    }
    EXPECT_TRUE(std::isfinite(e->spawnTimer));
    EXPECT_GE(e->spawnTimer, 0.0f);
    for (const Particle& p : e->particles) {
      if (!p.alive) continue;
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.age));
    }
    // The emitter goes on working afterwards.
    e->Update(0.1f, kSceneUpdateTag);
    EXPECT_TRUE(std::isfinite(e->spawnTimer));
  }
}

TEST_F(Emitters, ThePoolHoldsFourHundred) {
  auto* e = Add<ParticaleEmmiter>("ParticaleEmmiter");
  e->NumPerSpawn = 1000;
  e->MinTimeLife = e->MaxTimeLife = 100;
  e->Update(0.01f, kSceneUpdateTag);
  EXPECT_EQ(Alive(*e), 400);
  e->Update(1.0f, kSceneUpdateTag);
  EXPECT_EQ(Alive(*e), 400);
}

TEST_F(Emitters, ConeAroundTheTurnedYAxis) {
  struct Case {
    const char* what;
    float minCone, maxCone;
    bool turned;  // 90 degrees about z (row vectors: +Y goes to -X)
    float Particle::*axis;
    float atLeast;  // every direction's component on axis is at least this
  };
  const Case cases[] = {{"straight up", 0, 0, false, &Particle::dy, 0.9999f},
                        {"straight up, turned", 0, 0, true, &Particle::dy, -0.001f},
                        {"a narrow cone", 0, 10, false, &Particle::dy, 0.98f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.Clear();
    auto* e = Add<ParticaleEmmiter>("ParticaleEmmiter");
    e->SpawnMinConus = c.minCone, e->SpawnMaxConus = c.maxCone;
    e->NumPerSpawn = 50;
    if (c.turned) {
      e->rotation.m[0][0] = 0, e->rotation.m[0][1] = 1, e->rotation.m[1][0] = -1, e->rotation.m[1][1] = 0;
    }
    e->Update(0.001f, kSceneUpdateTag);
    ASSERT_EQ(Alive(*e), 50);
    for (const Particle& p : e->particles) {
      if (!p.alive) continue;
      ASSERT_GE(p.*c.axis, c.atLeast);
      if (c.turned) {
        ASSERT_LT(p.dx, -0.9999f);
      }
    }
  }
  // The whole sphere: some go down.
  scene.Clear();
  auto* e = Add<ParticaleEmmiter>("ParticaleEmmiter");
  e->NumPerSpawn = 200;
  e->Update(0.001f, kSceneUpdateTag);
  int down = 0;
  for (const Particle& p : e->particles) down += p.alive && p.dy < -0.5f;
  EXPECT_GT(down, 10);
}

TEST_F(Emitters, GravityBendsThePathBySpeed) {
  auto* e = Add<ParticaleEmmiter>("ParticaleEmmiter");
  e->NumPerSpawn = 1;
  e->SpawnMinConus = e->SpawnMaxConus = 90;  // sideways
  e->MinSpeed = e->MaxSpeed = 2;
  e->MinTimeLife = e->MaxTimeLife = 10;
  e->Gravity = 1;
  e->Update(1e-6f, kSceneUpdateTag);
  ASSERT_EQ(e->aliveCount, 1);
  const Particle& p = e->particles[0];
  const float y0 = p.y, dy0 = p.dy;
  for (int i = 0; i < 1000; ++i) e->Update(0.001f, kSceneUpdateTag);
  // y = y0 + speed x (dy0 t - t^2 / 2 gravity): an acceleration of 2 units/s^2.
  EXPECT_NEAR(p.y - y0, 2 * dy0 - 1.0f, 0.01f);
}

TEST_F(Emitters, AlphaOverTheLife) {
  struct Case {
    float whenBlend, age;
    float alpha;
  };
  const Case cases[] = {{0, 0.0f, 255}, {0, 0.99f, 255}, {1, 0.0f, 0}, {1, 0.25f, 127.5f}, {1, 0.5f, 255},
                        {1, 0.75f, 127.5f}, {0.5f, 0.125f, 127.5f}, {0.5f, 0.5f, 255}, {0.5f, 0.875f, 127.5f}};
  for (const Case& c : cases) {
    Particle p;
    p.life = 1, p.age = c.age;
    EXPECT_NEAR(ParticleAlpha(p, c.whenBlend), c.alpha, 0.01f) << c.whenBlend << " " << c.age;
  }
  // The colour: additive carries the fade in R, G, B; alpha keeps them.
  auto* e = Add<ParticaleEmmiter>("ParticaleEmmiter");
  e->Color = {1, 0.5f, 0, 1};
  Particle p;
  p.life = 1, p.age = 0.25f;  // alpha 127.5
  EXPECT_EQ(e->ParticleColour(p), 0x7F7F3F00u);
  e->UseAlpha = true;
  EXPECT_EQ(e->ParticleColour(p), 0x7FFF7F00u);
  // A power above 1 saturates instead of wrapping to dark.
  e->Power = 3;
  EXPECT_EQ(e->ParticleColour(p) >> 24, 0xFFu);
}

TEST_F(Emitters, CommandsFadeWhilePlaying) {
  auto* e = Add<ParticaleEmmiter>("ParticaleEmmiter");
  scene.StartPlaying();
  e->HandleCommand("setColor", 4, Params({"255", "255", "0", "0"}));
  e->Update(0.5f, kSceneUpdateTag);
  EXPECT_FLOAT_EQ(e->Color.r, 1);
  EXPECT_FLOAT_EQ(e->Color.b, 0.5f);  // blue falls at 1 per second, not at once
  e->Update(0.6f, kSceneUpdateTag);
  EXPECT_FLOAT_EQ(e->Color.b, 0);
  // "appear" without its time changes nothing; with it the power fades up.
  e->Power = 0;
  e->targetPower = 0;
  e->HandleCommand("appear", 0, Params({}));
  e->Update(0.5f, kSceneUpdateTag);
  EXPECT_FLOAT_EQ(e->Power, 0);
  e->HandleCommand("APPEAR", 1, Params({"2"}));
  e->Update(1.0f, kSceneUpdateTag);
  EXPECT_FLOAT_EQ(e->Power, 0.5f);
  e->HandleCommand("setPower", 2, Params({"0.25", "0"}));
  e->Update(0.1f, kSceneUpdateTag);
  EXPECT_FLOAT_EQ(e->Power, 0.4f);
  // Play stop restores what play start saw, and empties the pool.
  scene.StopPlaying();
  EXPECT_FLOAT_EQ(e->Power, 1);
  EXPECT_FLOAT_EQ(e->Color.b, 1);
  EXPECT_EQ(Alive(*e), 0);
}

TEST_F(Emitters, InactiveWhilePlayingSpawnsNothing) {
  auto* e = Add<ParticaleEmmiter>("ParticaleEmmiter");
  e->activeOnStartUp = false;
  scene.StartPlaying();
  e->Update(2.0f, kSceneUpdateTag);
  EXPECT_EQ(Alive(*e), 0);
  EXPECT_EQ(e->spawnTimer, 0);
  e->SetActive(true);
  e->Update(0.01f, kSceneUpdateTag);
  EXPECT_EQ(Alive(*e), 5);
}

TEST_F(Emitters, BoxTypesStartAnywhereInTheirBox) {
  auto* quad = Add<ParticaleBoxEmmiter>("ParticaleBoxEmmiter");
  auto* model = Add<ParticaleModelBoxEmmiter>("ParticaleModelBoxEmmiter");
  for (SceneNode* node : {static_cast<SceneNode*>(quad), static_cast<SceneNode*>(model)}) {
    node->SetPosition(10, 0, 0);
    node->scale[0] = 4, node->scale[1] = 1, node->scale[2] = 1;
  }
  quad->NumPerSpawn = model->NumPerSpawn = 300;
  quad->MinSpeed = quad->MaxSpeed = model->MinSpeed = model->MaxSpeed = 0;
  quad->Update(0.001f, kSceneUpdateTag);
  model->Update(0.001f, kSceneUpdateTag);
  ASSERT_EQ(quad->aliveCount, 300);
  ASSERT_EQ(model->aliveCount, 300);
  float lo = 100, hi = -100;
  for (const Particle& p : quad->particles)
    if (p.alive) lo = std::fmin(lo, p.x), hi = std::fmax(hi, p.x);
  EXPECT_GE(lo, 8.0f);
  EXPECT_LT(lo, 8.2f);
  EXPECT_LE(hi, 12.0f);
  EXPECT_GT(hi, 11.8f);
  lo = 100, hi = -100;
  for (const ModelParticle& p : model->particles)
    if (p.alive) lo = std::fmin(lo, p.x), hi = std::fmax(hi, p.x);
  EXPECT_GE(lo, 8.0f);
  EXPECT_LE(hi, 12.0f);
  EXPECT_GT(hi - lo, 3.6f);
  EXPECT_FLOAT_EQ(quad->bounds[0], 2.0f);
  EXPECT_FLOAT_EQ(quad->bounds[1], -2.0f);
}

TEST_F(Emitters, ModelNameComparesExactly) {
  SceneNode* gull = scene.CreateNode("Model");
  gull->SetName("Gull");
  scene.AddNode(gull);
  auto* e = Add<ParticaleModelEmmiter>("ParticaleModelEmmiter");
  std::snprintf(e->ModelName, sizeof e->ModelName, "gull");
  EXPECT_EQ(e->FindModel(), nullptr);
  std::snprintf(e->ModelName, sizeof e->ModelName, "Gull");
  EXPECT_EQ(e->FindModel(), gull);
  // Drawing moves the model to each particle and puts it back.
  gull->SetPosition(1, 2, 3);
  e->Update(0.1f, kSceneUpdateTag);
  ASSERT_GT(e->aliveCount, 0);
  e->Render(0, 12);
  EXPECT_FLOAT_EQ(gull->position[0], 1);
  EXPECT_FLOAT_EQ(gull->position[2], 3);
}

TEST_F(Emitters, ModelEmitterSliders) {
  auto* e = Add<ParticaleModelEmmiter>("ParticaleModelEmmiter");
  EXPECT_STREQ(ParticaleModelEmmiter::SliderName(0, false), "IDPRMD_TMSP_SL");
  EXPECT_STREQ(ParticaleModelEmmiter::SliderName(10, true), "IDPRMDB_GRAV_SL");
  e->SetFromSlider(0, 4);
  EXPECT_FLOAT_EQ(e->TimeToSpawn, 0.3f);
  e->SetFromSlider(1, 9);
  EXPECT_EQ(e->NumPerSpawn, 10);
  EXPECT_EQ(e->SliderPosition(1), 9);
  e->SetFromSlider(3, 30);
  e->SetFromSlider(2, 50);  // not above the maximum
  EXPECT_FLOAT_EQ(e->SpawnMinConus, 30);
  e->SetFromSlider(9, 2);  // 0.3, below the minimum life 0.75
  EXPECT_FLOAT_EQ(e->MaxTimeLife, 0.75f);
  e->SetFromSlider(10, 3);
  EXPECT_FLOAT_EQ(e->Gravity, 0.6f);
  EXPECT_EQ(e->SliderPosition(10), 3);
}

}  // namespace
