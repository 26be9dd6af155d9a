// BillBoards, Flare and Sun without a device: fades and commands, the
// flicker cycle in and out of step, upright billboards, adding one in front
// of the camera on a turned node, the glow's size over the view angle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "nodes/all_types.h"
#include "nodes/billboards/billboards.h"
#include "nodes/billboards/flare.h"
#include "nodes/billboards/sun.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

class Glows : public ::testing::Test {
 protected:
  Glows() { scene.Initialise(); }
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

TEST_F(Glows, FlareAndSunFadeOnCommandsWhilePlaying) {
  for (const char* type : {"Flare", "Sun"}) {
    SCOPED_TRACE(type);
    scene.Clear();
    auto* f = Add<Flare>(type);
    EXPECT_EQ(f->sortKey, 20);
    ASSERT_NE(scene.Index().Find("Sun"), nullptr);
    EXPECT_EQ(scene.Index().Find("Sun")->size(), 1u);
    scene.StartPlaying();
    // Over the given seconds: 1 -> 0.5 at 0.25 per second.
    f->HandleCommand("setPower", 2, Params({"0.5", "2"}));
    f->Update(1.0f, kSceneUpdateTag);
    EXPECT_FLOAT_EQ(f->pow, 0.75f);
    f->Update(1.5f, kSceneUpdateTag);
    EXPECT_FLOAT_EQ(f->pow, 0.5f);
    f->HandleCommand("appear", 0, Params({}));  // too few parameters: ignored
    f->Update(1.0f, kSceneUpdateTag);
    EXPECT_FLOAT_EQ(f->pow, 0.5f);
    f->HandleCommand("vanish", 1, Params({"0"}));  // no time: 1 per second
    f->Update(0.25f, kSceneUpdateTag);
    EXPECT_FLOAT_EQ(f->pow, 0.25f);
    f->HandleCommand("setColor", 4, Params({"0", "0", "255", "1"}));
    f->Update(0.5f, kSceneUpdateTag);
    EXPECT_NEAR(f->color.r, 0.902f * 0.5f, 1e-3f);
    EXPECT_NEAR(f->color.b, 0.216f + (1 - 0.216f) * 0.5f, 1e-3f);
    scene.StopPlaying();
    EXPECT_FLOAT_EQ(f->pow, 1.0f);
    EXPECT_NEAR(f->color.b, 0.216f, 1e-3f);
  }
}

TEST_F(Glows, GlowSizeOverTheViewAngle) {
  auto* f = Add<Flare>("Flare");
  EXPECT_FLOAT_EQ(f->GlowSize(0), 0.35f + 0.75f);
  EXPECT_FLOAT_EQ(f->GlowSize(11), 0.35f + 0.375f);
  EXPECT_FLOAT_EQ(f->GlowSize(22), 0.35f);
  EXPECT_FLOAT_EQ(f->GlowSize(30), 0.35f);
}

TEST_F(Glows, BillBoardCommandsAndPlay) {
  auto* b = Add<BillBoards>("BillBoards");
  b->init_overall_power = 0.8f;
  scene.StartPlaying();
  EXPECT_FLOAT_EQ(b->power, 0.8f);
  b->HandleCommand("setColor", 4, Params({"255", "0", "0", "1"}));  // not a billboard command
  b->HandleCommand("vanish", 1, Params({"2"}));  // 1 / 2 per second
  b->Update(1.0f, kSceneUpdateTag);
  EXPECT_FLOAT_EQ(b->power, 0.3f);
  b->HandleCommand("setPower", 2, Params({"0.5", "0.5"}));
  b->Update(0.25f, kSceneUpdateTag);
  EXPECT_FLOAT_EQ(b->power, 0.4f);
  b->HandleCommand("Hide", 0, Params({}));
  EXPECT_FALSE(b->IsVisible());
  scene.StopPlaying();
  EXPECT_FLOAT_EQ(b->power, 0.8f);
  EXPECT_TRUE(b->IsVisible());
}

TEST_F(Glows, FlickerCycleAndStepping) {
  auto* b = Add<BillBoards>("BillBoards");
  b->list.resize(3);
  b->Enable = true;
  b->Async = false;
  b->Flick_time = 0.5f;  // 2 per second from 0 to 1
  b->Delay_in_from = 0.25f;
  b->Delay_in_to = 0.5f;
  b->LoadResources();
  EXPECT_FLOAT_EQ(b->flickerRate, 2);
  EXPECT_FLOAT_EQ(b->flickerDirection, 1);
  struct Step {
    float seconds;
    int state;
    float value;
  };
  const Step steps[] = {{0.25f, 0, 0.5f}, {0.3f, 1, 1.0f},  {0.2f, 1, 1.0f}, {0.1f, 2, 1.0f},
                        {0.25f, 2, 0.5f}, {0.3f, 3, 0.0f},  {0.6f, 0, 0.0f}, {0.25f, 0, 0.5f}};
  for (const Step& s : steps) {
    b->Update(s.seconds, kSceneUpdateTag);
    for (const BillBoard& bb : b->list) {  // all in step with the first
      EXPECT_EQ(bb.flickerState, s.state);
      EXPECT_NEAR(bb.flickerValue, s.value, 1e-5f);
    }
  }
  // Equal limits: no direction, the cycle stays in its rise.
  b->Flick_from = b->Flick_to = 0.5f;
  b->LoadResources();
  EXPECT_FLOAT_EQ(b->flickerDirection, 0);
  for (int i = 0; i < 10; ++i) b->Update(0.3f, kSceneUpdateTag);
  EXPECT_EQ(b->list[0].flickerState, 0);
  // With Async each starts somewhere of its own within the limits.
  b->Flick_from = 0.2f, b->Flick_to = 0.9f;
  b->Async = true;
  b->list.resize(40);
  b->LoadResources();
  int states[4] = {};
  for (const BillBoard& bb : b->list) {
    ASSERT_GE(bb.flickerState, 0);
    ASSERT_LE(bb.flickerState, 3);
    ++states[bb.flickerState];
    EXPECT_GE(bb.flickerValue, 0.2f);
    EXPECT_LE(bb.flickerValue, 0.9f);
  }
  EXPECT_GT(states[0] * states[1] * states[2] * states[3], 0);
  // The alpha carries the flicker, the colour the power.
  BillBoard one;
  one.power = 1, one.flickerValue = 0.5f;
  b->power = 1;
  EXPECT_EQ(b->VertexColour(one), 0x7FFFFFFFu);
  b->Enable = false;
  EXPECT_EQ(b->VertexColour(one), 0xFFFFFFFFu);
}

TEST_F(Glows, UprightBillboardsIgnoreThePitch) {
  auto* b = Add<BillBoards>("BillBoards");
  b->bLockYAxis = true;
  scene.View().alpha = 30;
  scene.View().betta = 60;  // looking steeply down
  Float4x4 o = b->Orientation();
  EXPECT_NEAR(o.m[1][0], 0, 1e-5f);
  EXPECT_NEAR(o.m[1][1], 1, 1e-5f);
  EXPECT_NEAR(o.m[1][2], 0, 1e-5f);
  // Facing the yaw direction: the quad's normal lies in the ground plane.
  EXPECT_NEAR(o.m[2][0], std::cos(30 * 3.14159265f / 180), 1e-5f);
  EXPECT_NEAR(o.m[2][1], 0, 1e-5f);
}

TEST_F(Glows, AddOnATurnedNodeLandsInFrontOfTheCamera) {
  auto* b = Add<BillBoards>("BillBoards");
  b->SetPosition(1, 2, 3);
  // Turned 90 degrees about y.
  b->rotation.m[0][0] = 0, b->rotation.m[0][2] = -1, b->rotation.m[2][0] = 1, b->rotation.m[2][2] = 0;
  const Float3 point = BillBoards::PointInFront({10, 0, 0}, 90, 0);
  EXPECT_NEAR(point.x, 10, 1e-4f);
  EXPECT_NEAR(point.z, 7, 1e-4f);
  b->Add(point);
  ASSERT_EQ(b->list.size(), 1u);
  EXPECT_EQ(b->selectedIndex, 0);
  // Back to the world through the node's rotation and position.
  const BillBoard& n = b->list[0];
  const Matrix4& r = b->rotation;
  EXPECT_NEAR(n.x * r.m[0][0] + n.y * r.m[1][0] + n.z * r.m[2][0] + 1, 10, 1e-4f);
  EXPECT_NEAR(n.x * r.m[0][2] + n.y * r.m[1][2] + n.z * r.m[2][2] + 3, 7, 1e-4f);
  EXPECT_FLOAT_EQ(n.size, 1);
  b->list[0].size = 3;
  b->Duplicate();
  b->Duplicate();
  ASSERT_EQ(b->list.size(), 3u);
  EXPECT_FLOAT_EQ(b->list[2].size, 3);
  b->list[2].size = 5, b->list[2].power = 0.5f;
  b->ApplySelectedToAll();
  EXPECT_FLOAT_EQ(b->list[0].size, 5);
  EXPECT_FLOAT_EQ(b->list[0].power, 0.5f);
  b->selectedIndex = 0;
  b->Delete();
  EXPECT_EQ(b->list.size(), 2u);
  EXPECT_EQ(b->selectedIndex, -1);
}

TEST_F(Glows, PickingTakesTheNearestUnderTheMouse) {
  auto* b = Add<BillBoards>("BillBoards");
  RenderDevice& device = offline.device;
  device.SetWorld(kIdentity4x4);
  device.LookAt({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
  device.SetPerspective(60, 0.1f, 100);
  BillBoard far, near, aside;
  far.z = 5, near.z = -2, aside.x = 6;
  b->list = {far, near, aside};
  EXPECT_EQ(b->PickAt(0.5f, 0.5f), 1);  // both under the centre: the nearer
  EXPECT_EQ(b->PickAt(0.02f, 0.02f), -1);
  // Where the one aside shows: its centre through the device's transform.
  const Float4x4& m = device.GetWorldViewProj();
  const float sx = (6 * m.m[0][0] + m.m[3][0]) / (6 * m.m[0][3] + m.m[3][3]);
  EXPECT_EQ(b->PickAt((sx + 1) / 2, 0.5f), 2);
  // Behind the camera: never picked.
  b->list = {BillBoard{0, 0, -20, 1, 1, 0, 0, 0}};
  EXPECT_EQ(b->PickAt(0.5f, 0.5f), -1);
}

}  // namespace
