// The Music and SFX node types: their scene file values saved byte for byte, and playing on
// OpenAL Soft's loopback device: the fade, the hand-over from the start piece to the loop, the
// distance attenuation and direction of 3D effects, looping, and the edge cases of files that
// are missing, fade times out of range and a sound system that never started.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "loopback.h"
#include "nodes/all_types.h"
#include "platform/file_io.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "sound/music.h"
#include "sound/sfx.h"
#include "sound/sound_system.h"

namespace {

// OpenAL's configuration for this process, before its first call: the default device is its
// file writer, whose mixer runs on a thread of its own (the loopback device has none).
struct WaveWriterConfig {
  WaveWriterConfig() : folder(MakeTempFolder("ketra_wave_")) {
    std::ofstream(folder + "/alsoft.conf") << "[general]\ndrivers = wave\n[wave]\nfile = " << folder << "/out.wav\n";
    setenv("ALSOFT_CONF", (folder + "/alsoft.conf").c_str(), 1);
  }
  ~WaveWriterConfig() { RemoveFolder(folder); }
  const std::string folder;
} const kWaveWriter;

// A node of type with the given properties, its files in the fixtures' folder.
std::string Node(const char* type, const char* name, const std::string& properties) {
  return std::string("<Node><Name val=\"") + name + "\"></Name><TreePath val=\"\"></TreePath><Type val=\"" + type +
         "\"></Type><Properties>" + properties + "</Properties></Node>\n";
}
std::string File(const char* property, const char* file) {
  return std::string("<") + property + "_filname val=\"" + file + "\"/><" + property + "_path val=\"" +
         KETRA_TEST_DATA "/sound/\"/>";
}
std::string Value(const char* name, float v) {
  return std::string("<") + name + " val=\"" + std::to_string(v) + "\"/>";
}

class SoundNodes : public LoopbackMix {
 protected:
  void SetUp() override {
    LoopbackMix::SetUp();
    scene.Initialise();
    offline.device.SetView(kIdentity4x4);  // camera space is world space
  }
  void TearDown() override {
    if (scene.IsPlaying()) scene.StopPlaying();
    LoopbackMix::TearDown();
  }
  void Load(const std::string& nodes) {
    std::string text = "<?xml version=\"1.0\"?><Scene><SceneObjects>" + nodes + "</SceneObjects></Scene>";
    ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  }
  // One frame as the saver runs it: the scene, then the sound system, and the mix of its time.
  MixLevel Frame(float seconds, std::vector<float>* keep = nullptr) {
    scene.Update(seconds);
    std::vector<float> mix = Render(seconds);
    if (keep != nullptr) keep->insert(keep->end(), mix.begin(), mix.end());
    return Level(mix);
  }
  MixLevel Play(float seconds, float step = 0.02f) {
    std::vector<float> mix;
    for (float t = 0; t < seconds - 1e-4f; t += step) Frame(step, &mix);
    return Level(mix);
  }
  template <class T>
  T& At(int i) {
    return *dynamic_cast<T*>(scene.ObjectAt(i));
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
};

// [SECTION] Music

TEST_F(SoundNodes, MusicFadesInOverFadeTimeAndOutToASilentRunningStream) {
  Load(Node("Music", "m", File("Loop", "tone_b.wav") + Value("Volume", 100) + Value("FadeTime", 2)));
  scene.StartPlaying();
  Music& music = At<Music>(0);
  EXPECT_EQ(music.selector, 1) << "only a loop: it starts at once";
  EXPECT_TRUE(sound.StreamPlaying(music.loopStream));
  Play(1.0f);
  EXPECT_NEAR(music.currentVolume, 50, 0.5f);
  EXPECT_EQ(sound.StreamVolume(music.loopStream), int(music.currentVolume));
  float half = Play(0.1f).Both();
  Play(0.9f);
  EXPECT_EQ(music.currentVolume, 100) << "full volume FadeTime seconds after play start";
  float full = Play(0.2f).Both();
  EXPECT_GT(full, 0.1f);
  EXPECT_NEAR(half / full, 0.52f, 0.05f);

  music.SetActive(false);
  Play(1.0f);
  EXPECT_NEAR(music.currentVolume, 50, 0.5f);
  Play(1.0f);
  EXPECT_EQ(music.currentVolume, 0);
  EXPECT_LT(Play(0.2f).Both(), 1e-4f) << "silent 2 seconds after deactivation";
  EXPECT_TRUE(sound.StreamPlaying(music.loopStream)) << "the stream runs on";
}

TEST_F(SoundNodes, TheStartPieceHandsOverToTheLoopWithoutAGap) {
  // The hand-over comes with the first frame after the start piece ends, so the gap depends on
  // the frame time: from a fast frame rate to the slowest the saver is meant to run at.
  Load(Node("Music", "m", File("Start", "tone_a.wav") + File("Loop", "tone_b.wav") + Value("FadeTime", 0)));
  Music& music = At<Music>(0);
  for (float step : {0.01f, 0.02f, 0.033f}) {
    SCOPED_TRACE(testing::Message() << "frames of " << step << " s");
    scene.StartPlaying();
    EXPECT_EQ(music.selector, 0);
    std::vector<float> mix;
    for (float t = 0; t < 0.6f; t += step) Frame(step, &mix);  // the start piece is 0.25 seconds
    EXPECT_EQ(music.selector, 1);
    EXPECT_FALSE(sound.StreamPlaying(music.startStream));
    EXPECT_TRUE(sound.StreamPlaying(music.loopStream));
    // The longest stretch without sound after the music first sounds, in 1 ms windows.
    const size_t window = kMixRate / 1000, windows = mix.size() / 2 / window;
    int first = -1, longest = 0, run = 0;
    for (size_t w = 0; w < windows; ++w) {
      float peak = 0;
      for (size_t i = w * window * 2; i < (w + 1) * window * 2; ++i) peak = std::max(peak, std::fabs(mix[i]));
      bool quiet = peak < 0.01f;
      if (first < 0) {
        if (!quiet) first = int(w);
        continue;
      }
      run = quiet ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    ASSERT_GE(first, 0) << "the music was heard";
    EXPECT_LT(longest, 50) << "milliseconds of silence at the hand-over";
    RecordProperty("longest_gap_ms_at_" + std::to_string(int(step * 1000)) + "_ms_frames", longest);
    EXPECT_GT(Level({mix.end() - 0.1 * kMixRate * 2, mix.end()}).Both(), 0.1f) << "the loop plays on";
    scene.StopPlaying();
  }
}

TEST_F(SoundNodes, OnlyAStartPiecePlaysOnceThenNothing) {
  Load(Node("Music", "m", File("Start", "tone_a.wav") + Value("FadeTime", 0.05f)));
  scene.StartPlaying();
  Music& music = At<Music>(0);
  EXPECT_EQ(music.loopStream, -1);
  EXPECT_GT(Play(0.2f).Both(), 0.05f);
  Play(0.2f);
  EXPECT_EQ(music.selector, 1) << "handed over to no loop";
  EXPECT_LT(Play(0.2f).Both(), 1e-4f);
}

TEST_F(SoundNodes, FadeTimeIsMadePositiveWithAMinimum) {
  struct Case {
    float file, playing, stopped;
  };
  const Case cases[] = {{2, 2, 2}, {0, 0.05f, 0.05f}, {-3, 3, 3}, {-0.01f, 0.05f, 0.05f}};
  for (const Case& c : cases) {
    Load(Node("Music", "m", File("Loop", "tone_b.wav") + Value("FadeTime", c.file)));
    Music& music = At<Music>(scene.ObjectCount() - 1);
    scene.StartPlaying();
    EXPECT_FLOAT_EQ(music.FadeTime, c.playing) << c.file;
    Frame(0.01f);
    EXPECT_NEAR(music.currentVolume, std::min(100.f, 100 / c.playing * 0.01f), 1e-3f) << c.file;
    scene.StopPlaying();
    EXPECT_FLOAT_EQ(music.FadeTime, c.stopped) << c.file;
    EXPECT_EQ(music.currentVolume, 100);
    EXPECT_EQ(music.loopStream, -1) << "freed at play stop";
  }
}

TEST_F(SoundNodes, EachPlayLoadsFreshStreamsAndFreesTheOldOnes) {
  Load(Node("Music", "m", File("Start", "tone_a.wav") + File("Loop", "tone_b.wav")));
  Music& music = At<Music>(0);
  EXPECT_EQ(music.startStream, 0) << "loaded with the scene";
  for (int play = 0; play < 3; ++play) {
    scene.StartPlaying();
    EXPECT_EQ(sound.StreamVolume(music.startStream), 0) << "silent until the fade begins";
    int live = 0;
    for (int i = 0; i < sound.StreamCount(); ++i) live += sound.Stream(i)->loaded;
    EXPECT_EQ(live, 2) << "play " << play;
    scene.StopPlaying();
  }
}

// [SECTION] SFX

std::string Effect(float x, float z, bool looped = true, float volume = 100) {
  return File("SFX", "tone_b.wav") + Value("x", x) + Value("z", z) + Value("Distance", 30) +
         Value("DistToFall", 10) + Value("Volume", volume) + "<Looped val=\"" + (looped ? "1" : "0") + "\"/>";
}

TEST_F(SoundNodes, AnEffectFadesWithDistance) {
  Load(Node("SFX", "s", Effect(0, 5)));
  scene.StartPlaying();
  SFX& sfx = At<SFX>(0);
  struct Case {
    float z;
    int volume;
  };
  // Behind the camera as loud as in front: only the side is heard from the direction.
  const Case cases[] = {{5, 100}, {10, 100}, {20, 50}, {25, 25}, {30, 0}, {31, 0}, {-20, 50}};
  float atFive = 0;
  for (const Case& c : cases) {
    sfx.SetPosition(0, 0, c.z);
    Frame(0.02f);
    EXPECT_EQ(sound.SampleVolume(sfx.sample), c.volume) << c.z;
    float level = Play(0.2f).Both();
    if (c.z == 5) atFive = level;
    if (c.volume == 0) {
      EXPECT_LT(level, 1e-4f) << c.z;
    } else {
      EXPECT_NEAR(level / atFive, c.volume / 100.f, 0.03f) << c.z;
    }
  }
}

TEST_F(SoundNodes, AnEffectIsHeardFromItsSideOfTheCamera) {
  Load(Node("SFX", "s", Effect(0, 0)));
  scene.StartPlaying();
  SFX& sfx = At<SFX>(0);
  // The camera at the origin looking along +x: world +z is on its left, -z on its right.
  Float4x4 view;
  ASSERT_TRUE(MatrixLookAtLH({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, view));
  offline.device.SetView(view);
  struct Case {
    float x, z;
    int side;
  };
  const Case cases[] = {{0, 8, -1}, {0, -8, 1}, {8, 0, 0}};
  for (const Case& c : cases) {
    sfx.SetPosition(c.x, 0, c.z);
    Frame(0.05f);
    MixLevel m = Play(0.2f);
    SCOPED_TRACE(testing::Message() << c.x << "," << c.z << ": " << m.left << " " << m.right);
    if (c.side < 0) {
      EXPECT_GT(m.left, 2 * m.right);
    } else if (c.side > 0) {
      EXPECT_GT(m.right, 2 * m.left);
    } else {
      EXPECT_NEAR(m.left / m.right, 1, 0.05f);
    }
  }
}

TEST_F(SoundNodes, ALoopedEffectRepeatsAndIsNotRestartedBySetActive) {
  Load(Node("SFX", "s", Effect(0, 5)) + Node("SFX", "once", Effect(0, 5, false) + "<ActiveOnStartUp val=\"0\"/>"));
  scene.StartPlaying();
  SFX& looped = At<SFX>(0);
  SFX& once = At<SFX>(1);
  AudioHandle channel = sound.Sample(looped.sample)->channel;
  for (int i = 0; i < 5; ++i) EXPECT_GT(Play(0.2f).Both(), 0.05f) << "repeating at " << 0.2f * float(i + 1);
  looped.SetActive(true);
  EXPECT_EQ(sound.Sample(looped.sample)->channel, channel) << "the playing loop is not restarted";
  looped.SetActive(false);
  EXPECT_LT(Play(0.1f).Both(), 1e-4f);

  // Not looped: played once per activation.
  once.SetActive(true);
  EXPECT_GT(Play(0.1f).Both(), 0.05f);
  Play(0.2f);
  EXPECT_FALSE(sound.SamplePlaying(once.sample));
  once.SetActive(true);
  EXPECT_GT(Play(0.1f).Both(), 0.05f) << "ended, so activated again it plays again";
  scene.StopPlaying();
  EXPECT_EQ(looped.sample, -1);
  EXPECT_LT(Play(0.1f).Both(), 1e-4f);
}

TEST_F(SoundNodes, AFlatEffectPlaysAtItsVolumeAnywhere) {
  Load(Node("SFX", "s", Effect(0, 500, true, 40) + "<SND3D val=\"0\"/>") + Node("SFX", "near", Effect(0, 5)));
  scene.StartPlaying();
  At<SFX>(1).SetActive(false);
  float flat = Play(0.2f).Both();
  At<SFX>(0).SetActive(false);
  At<SFX>(1).SetActive(true);
  Frame(0.02f);
  EXPECT_NEAR(flat / Play(0.2f).Both(), 0.4f, 0.03f);
}

// [SECTION] With OpenAL's mixer on its own thread

// The hand-over while OpenAL mixes on its own thread, in real time: the end of the start piece
// reaches the node on this thread, from the sound system's update (run it under ThreadSanitizer
// to check that nothing else touches the node).
TEST(SoundNodesThreaded, TheHandOverComesOnTheMainThread) {
  SoundSystem& sound = TheSoundSystem();
  sound.ReadFromDisk();
  if (!sound.Init(AudioTarget::kDefaultDevice)) GTEST_SKIP() << "OpenAL's file writer did not open";
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  std::string text = "<?xml version=\"1.0\"?><Scene><SceneObjects>" +
                     Node("Music", "m", File("Start", "tone_a.wav") + File("Loop", "tone_b.wav")) +
                     "</SceneObjects></Scene>";
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  scene.StartPlaying();
  auto* music = dynamic_cast<Music*>(scene.ObjectAt(0));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (music->selector == 0 && std::chrono::steady_clock::now() < end) {
    scene.Update(0.01f);
    sound.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(music->selector, 1) << "the start piece of 0.25 seconds ended";
  EXPECT_TRUE(sound.StreamPlaying(music->loopStream));
  scene.StopPlaying();
  sound.Free();
}

// [SECTION] Without a sound system

TEST(SoundNodesSilent, EveryLoadAfterAFailedInitIsMinusOne) {
  SoundSystem& sound = TheSoundSystem();
  ASSERT_FALSE(sound.Enabled());
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  std::string text = "<?xml version=\"1.0\"?><Scene><SceneObjects>" +
                     Node("Music", "m", File("Start", "tone_a.wav") + File("Loop", "tone_b.wav")) +
                     Node("SFX", "s", Effect(0, 5)) + "</SceneObjects></Scene>";
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  scene.StartPlaying();
  for (int i = 0; i < 10; ++i) scene.Update(0.1f), sound.Update();
  auto* music = dynamic_cast<Music*>(scene.ObjectAt(0));
  auto* sfx = dynamic_cast<SFX*>(scene.ObjectAt(1));
  EXPECT_EQ(music->startStream, -1);
  EXPECT_EQ(music->loopStream, -1);
  EXPECT_EQ(sfx->sample, -1);
  EXPECT_EQ(music->currentVolume, 50) << "the fade runs on without sound";
  scene.StopPlaying();
  EXPECT_EQ(sound.SampleCount() + sound.StreamCount(), 0);
}

// [SECTION] Scene files

TEST(SoundSceneFile, MusicAndSfxLoadAndSaveByteForByte) {
  const std::string path = KETRA_TEST_DATA "/sound/sound_scene.xml";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  SceneLoadReport report;
  ASSERT_EQ(scene.LoadScene(path.c_str(), &report), kSceneLoaded) << report.error;
  EXPECT_TRUE(report.issues.empty()) << "nothing skipped";
  ASSERT_EQ(report.nodesRead, 4);
  auto& music = *dynamic_cast<Music*>(scene.ObjectAt(0));
  EXPECT_STREQ(music.Start.file, "music_start.ogg");
  EXPECT_STREQ(music.Start.folder, "Data/Sound/");
  EXPECT_STREQ(music.Loop.file, "music_loop.ogg");
  EXPECT_EQ(music.Volume, 80);
  EXPECT_EQ(music.FadeTime, 2.5f);
  auto& loopOnly = *dynamic_cast<Music*>(scene.ObjectAt(1));
  EXPECT_STREQ(loopOnly.Start.file, "");
  EXPECT_STREQ(loopOnly.Loop.folder, "Data\\Sound\\");
  EXPECT_EQ(loopOnly.FadeTime, -1.5f) << "kept as written until played";
  EXPECT_FALSE(loopOnly.activeOnStartUp);
  auto& surf = *dynamic_cast<SFX*>(scene.ObjectAt(2));
  EXPECT_STREQ(surf.SFXFile.file, "waves.ogg");
  EXPECT_TRUE(surf.SND3D);
  EXPECT_EQ(surf.Distance, 45);
  EXPECT_EQ(surf.DistToFall, 15);
  EXPECT_TRUE(surf.Looped);
  EXPECT_EQ(surf.Volume, 70);
  EXPECT_EQ(surf.position[0], 12.5f);
  EXPECT_EQ(surf.position[2], -40.25f);
  auto& chime = *dynamic_cast<SFX*>(scene.ObjectAt(3));
  EXPECT_FALSE(chime.SND3D);
  EXPECT_FALSE(chime.Looped);
  EXPECT_FALSE(chime.showOnStartUp);
  EXPECT_EQ(scene.SaveSceneToText(), std::string(bytes.begin(), bytes.end()));
}

TEST(SoundSceneFile, DefaultsWhenTheFileGivesNothing) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  std::string text = "<?xml version=\"1.0\"?><Scene><SceneObjects>" + Node("Music", "m", "") + Node("SFX", "s", "") +
                     "</SceneObjects></Scene>";
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  auto& music = *dynamic_cast<Music*>(scene.ObjectAt(0));
  EXPECT_EQ(music.Volume, 100);
  EXPECT_EQ(music.FadeTime, 2);
  auto& sfx = *dynamic_cast<SFX*>(scene.ObjectAt(1));
  EXPECT_TRUE(sfx.SND3D);
  EXPECT_EQ(sfx.Distance, 30);
  EXPECT_EQ(sfx.DistToFall, 10);
  EXPECT_FALSE(sfx.Looped);
  EXPECT_EQ(sfx.Volume, 100);
}

}  // namespace
