// The demo scene's sound as generated for the saver's pack: its Music and SFX nodes load their
// files, the music and surf are heard, the bird's call stays with the bird as it flies and its
// timer makes it call again and again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "loopback.h"
#include "nodes/all_types.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "sound/music.h"
#include "sound/sfx.h"

namespace {

class DemoSound : public LoopbackMix {
 protected:
  void SetUp() override {
    // The scene names its files relative to the content folder, as they stand in the pack.
    ASSERT_EQ(getcwd(previous_, sizeof(previous_)), previous_);
    ASSERT_EQ(chdir(KETRA_CONTENT_FOLDER), 0);
    LoopbackMix::SetUp();
    scene.Initialise();
  }
  void TearDown() override {
    if (scene.IsPlaying()) scene.StopPlaying();
    LoopbackMix::TearDown();
    ASSERT_EQ(chdir(previous_), 0);
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  char previous_[4096] = {};
};

TEST_F(DemoSound, MusicSurfAndTheBirdsCall) {
  SceneLoadReport report;
  ASSERT_EQ(scene.LoadScene("Data/Scene.xml", &report), kSceneLoaded) << report.error;
  auto* music = dynamic_cast<Music*>(scene.FindNodeByName("Music"));
  auto* call = dynamic_cast<SFX*>(scene.FindNodeByName("BirdCall"));
  SceneNode* bird = scene.FindNodeByName("Bird");
  ASSERT_NE(music, nullptr);
  ASSERT_NE(call, nullptr);
  ASSERT_NE(bird, nullptr);
  ASSERT_NE(scene.FindNodeByName("SurfWest"), nullptr);

  scene.StartPlaying();
  EXPECT_TRUE(sound.Stream(music->startStream)->loaded);
  EXPECT_TRUE(sound.Stream(music->loopStream)->loaded);
  EXPECT_TRUE(sound.Sample(call->sample)->loaded);
  const float start[3] = {bird->position[0], bird->position[1], bird->position[2]};
  int calls = 0;
  bool wasPlaying = false;
  float loudest = 0;
  // Twenty seconds in frames of 40 ms: the start piece hands over, the bird calls a few times.
  for (int frame = 0; frame < 500; ++frame) {
    scene.Update(0.04f);
    loudest = std::max(loudest, Level(Render(0.04f)).Both());
    bool playing = sound.SamplePlaying(call->sample);
    calls += playing && !wasPlaying;
    wasPlaying = playing;
    for (int i = 0; i < 3; ++i) ASSERT_NEAR(call->position[i], bird->position[i], 1e-3f) << "frame " << frame;
  }
  EXPECT_GT(std::hypot(bird->position[0] - start[0], bird->position[2] - start[2]), 1.f) << "the bird flew";
  EXPECT_EQ(music->selector, 1) << "the start piece handed over to the loop";
  EXPECT_EQ(music->currentVolume, music->Volume);
  EXPECT_GT(loudest, 0.02f);
  EXPECT_GE(calls, 2) << "the timer repeats the call";
}

}  // namespace
