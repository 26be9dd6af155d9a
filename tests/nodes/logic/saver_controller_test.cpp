// The SaverController: one static camera shown cycle after cycle without a
// fade and its start trigger activated each cycle, new cycles never starting
// with the previous cycle's first shot, the two-second fade, camera-track
// shots writing the Viewpoint and their end triggers, the shot's projection,
// and a scene without cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "../camera/camera_test_helpers.h"
#include "nodes/all_types.h"
#include "nodes/camera/camera_track.h"
#include "nodes/camera/static_camera.h"
#include "render/render_device.h"
#include "base/fixed_text.h"
#include "nodes/logic/saver_controller.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "nodes/logic/triger.h"
#include "scene/type_registry.h"

namespace {

// Each test gets a new scene that already holds a SaverController, so cameras added later join the
// scene after it.
class Controller : public ::testing::Test {
 protected:
  Controller() {
    // A fixed seed makes any std::rand use in the playlist shuffle give the same orders on every
    // run.
    std::srand(12345);
    scene.Initialise();
    controller = static_cast<SaverController*>(scene.CreateNode("SaverController"));
    scene.AddNode(controller);
  }

  // The camera is placed at (x, 0, 0), and its time is the shot's length in seconds. An empty
  // trigger name stands for no trigger.
  StaticCamera* AddCamera(const char* name, float x, float time, const char* startTriger = "",
                          const char* endTriger = "") {
    auto* camera = static_cast<StaticCamera*>(scene.CreateNode("StaticCamera"));
    camera->SetName(name);
    camera->SetPosition(x, 0, 0);
    camera->time = time;
    CopyText(camera->startTriger, startTriger);
    CopyText(camera->endTriger, endTriger);
    scene.AddNode(camera);
    return camera;
  }

  // A trigger that never fires by itself within a test: activation is what we watch.
  Triger* AddWatch(const char* name) {
    auto* t = static_cast<Triger*>(scene.CreateNode("Triger"));
    t->SetName(name);
    t->timeToSend = 1000;
    // The trigger starts inactive, so IsActive turns true only when a shot activates it.
    t->activeOnStartUp = false;
    scene.AddNode(t);
    return t;
  }

  // This returns null while the index is -1, as before the first update or when there are no
  // cameras.
  SceneNode* Current() const {
    return controller->index >= 0 ? controller->playlist[size_t(controller->index)].node : nullptr;
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  SaverController* controller;
};

TEST_F(Controller, OneStaticCameraPlaysCycleAfterCycleWithoutAFade) {
  StaticCamera* camera = AddCamera("only", 4, 1, "start");
  Triger* start = AddWatch("start");
  scene.StartPlaying();
  int activations = 0;
  for (int frame = 0; frame < 64 * 5; ++frame) {
    scene.Update(kStep);
    // The trigger is reset after each activation, so every cycle's activation is counted on its
    // own.
    if (start->IsActive()) {
      ++activations;
      start->SetActive(false);
    }
    ASSERT_EQ(controller->fadeAlpha, 0) << "frame " << frame;
    ASSERT_EQ(Current(), camera);
    // The view stays at the camera's x of 4 through every cycle.
    ASSERT_EQ(scene.View().xc, 4);
  }
  // 1 s shots over 5 s: the first, then one at each of the 4 following cycles
  // (the count-down ends a shot one frame late, so the fifth starts after 5 s).
  EXPECT_GE(activations, 4);
  EXPECT_LE(activations, 5);
  EXPECT_TRUE(controller->firstShot) << "a single camera stays the first shot";
}

TEST_F(Controller, NewCycleNeverStartsWithThePreviousCyclesFirstShot) {
  AddCamera("a", 1, 1);
  AddCamera("b", 2, 1);
  AddCamera("c", 3, 1);
  std::set<std::vector<SceneNode*>> orders;
  SceneNode* previousFirst = nullptr;
  for (int cycle = 0; cycle < 300; ++cycle) {
    // The playlist is rebuilt directly without playing. Each rebuild must reset the index to 0 and
    // hold every camera once.
    controller->BuildPlaylist();
    ASSERT_EQ(controller->playlist.size(), 3u);
    ASSERT_EQ(controller->index, 0);
    std::vector<SceneNode*> order;
    for (const Shot& s : controller->playlist) order.push_back(s.node);
    EXPECT_EQ(std::set<SceneNode*>(order.begin(), order.end()).size(), 3u) << "every camera once";
    // previousFirst starts as null, so the first cycle always passes.
    ASSERT_NE(order[0], previousFirst) << "cycle " << cycle;
    previousFirst = order[0];
    orders.insert(order);
  }
  EXPECT_GE(orders.size(), 5u) << "the shuffle varies the order";
}

TEST_F(Controller, TwoShotsAlternateTheirFirstPlaceThroughTheFrames) {
  AddCamera("a", 1, 0.5f);
  AddCamera("b", 2, 0.5f);
  scene.StartPlaying();
  std::vector<SceneNode*> firsts;
  int previousIndex = -1;
  for (int frame = 0; frame < 64 * 10; ++frame) {
    scene.Update(kStep);
    // An index that returns to 0 from another value marks a new cycle, so its first shot is
    // recorded.
    if (controller->index == 0 && previousIndex != 0) firsts.push_back(controller->playlist[0].node);
    previousIndex = controller->index;
  }
  ASSERT_GE(firsts.size(), 4u);
  for (size_t i = 1; i < firsts.size(); ++i) EXPECT_NE(firsts[i], firsts[i - 1]);
}

TEST_F(Controller, FadeGoesFromOneToZeroInTwoSeconds) {
  AddCamera("a", 1, 1);
  AddCamera("b", 2, 5);
  scene.StartPlaying();
  // The first update picks the first shot. Whichever camera it is, it lasts at most 5 s, well
  // within the 640-frame guard below.
  scene.Update(kStep);
  SceneNode* first = Current();
  EXPECT_EQ(controller->fadeAlpha, 0) << "no fade before the very first shot";
  int frames = 0;
  while (Current() == first) {
    scene.Update(kStep);
    ASSERT_LT(++frames, 64 * 10);
  }
  EXPECT_EQ(controller->fadeAlpha, 1);
  // The fade drops by 0.5 per second: 64 steps of 1/64 s give 0.5, 127 steps leave a little above
  // 0, and the 128th step reaches exactly 0.
  for (int i = 0; i < 64; ++i) scene.Update(kStep);
  EXPECT_NEAR(controller->fadeAlpha, 0.5f, 1e-5);
  for (int i = 0; i < 63; ++i) scene.Update(kStep);
  EXPECT_GT(controller->fadeAlpha, 0);
  scene.Update(kStep);
  EXPECT_EQ(controller->fadeAlpha, 0);
}

TEST_F(Controller, CameraTrackShotWritesTheViewAndEndsWithItsTrigger) {
  auto* track = static_cast<CameraTrack*>(scene.CreateNode("CameraTrack"));
  track->SetName("flight");
  // The path runs from (0, 1, 0) to (10, 1, -10), a length of sqrt(200), about 14.14 units.
  MakePath(track->path, {{0, 1, 0}, {10, 1, -10}});
  track->fov = 90;
  CopyText(track->startTriger, "takeoff");
  CopyText(track->endTriger, "landing");
  scene.AddNode(track);
  Triger* takeoff = AddWatch("takeoff");
  // The end trigger is named "landing", but the trigger here is "LANDING".
  Triger* landing = AddWatch("LANDING");  // found by name in any letter case
  scene.StartPlaying();
  scene.Update(kStep);
  EXPECT_TRUE(takeoff->IsActive());
  EXPECT_FALSE(landing->IsActive());
  // With a field of view of 90 degrees, the projection's m[0][0] is 1/tan(45°) = 1. The device is
  // given the same matrix.
  EXPECT_NEAR(controller->projection.m[0][0], 1.0f, 1e-5) << "the shot's field of view of 90 degrees";
  EXPECT_NEAR(offline.device.GetProjection().m[0][0], 1.0f, 1e-5);
  // After 11 steps of 1/64 s at 20 units per second, the camera is about 3.4 units along the path.
  for (int i = 0; i < 10; ++i) scene.Update(kStep);
  // Along (1, 0, -1) from (0, 1, 0): alpha 315, betta 0.
  EXPECT_NEAR(scene.View().xc, -scene.View().zc, 1e-3);
  EXPECT_GT(scene.View().xc, 1);
  EXPECT_NEAR(scene.View().yc, 1, 1e-4);
  EXPECT_NEAR(scene.View().alpha, 315, 0.5);
  EXPECT_NEAR(scene.View().betta, 0, 1e-3);
  int frames = 11;
  while (!landing->IsActive()) {
    scene.Update(kStep);
    ASSERT_LT(++frames, 200);
  }
  // sqrt(200) units at 20 units per second: about 0.71 s.
  EXPECT_NEAR(frames * kStep, std::sqrt(200.0f) / 20, 2 * kStep);
  // The track is the only shot, so reaching its end starts a new cycle at index 0.
  EXPECT_EQ(controller->index, 0) << "the only shot starts again in a new cycle";
}

TEST_F(Controller, WithoutCamerasTheControllerDoesNothing) {
  scene.StartPlaying();
  Viewpoint before = scene.View();
  for (int i = 0; i < 10; ++i) scene.Update(kStep);
  // With no cameras, the playlist stays empty, the index stays at -1 and the view is never
  // written.
  EXPECT_EQ(controller->index, -1);
  EXPECT_TRUE(controller->playlist.empty());
  EXPECT_EQ(scene.View().xc, before.xc);
  EXPECT_EQ(scene.View().alpha, before.alpha);
}

TEST_F(Controller, MissingTriggersAreIgnoredAndPlayStopRestoresTheProjection) {
  // No trigger is named "nobody" or "nobody either", so these shots run without a trigger to
  // activate.
  AddCamera("a", 1, 0.25f, "nobody", "nobody either");
  AddCamera("b", 2, 0.25f, "", "");
  scene.StartPlaying();
  for (int i = 0; i < 64; ++i) scene.Update(kStep);
  EXPECT_GE(controller->index, 0);
  scene.StopPlaying();
  // Play stop restores a 45-degree field of view, which gives m[0][0] = 1/tan(22.5°), about 2.414.
  float expected = 1.0f / std::tan(45.0f * 3.14159265f / 360.0f);
  EXPECT_NEAR(offline.device.GetProjection().m[0][0], expected, 1e-5);
  scene.StartPlaying();
  EXPECT_EQ(controller->index, -1) << "play start begins a new first cycle";
  EXPECT_TRUE(controller->firstShot);
}

}  // namespace
