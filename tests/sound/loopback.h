// The sound tests' view of the mix: the program's SoundSystem opened on OpenAL Soft's loopback
// device, rendered into memory in steps the test chooses, with the level of each step per side.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/sound_system.h"

constexpr int kMixRate = 44100;

// The root-mean-square level of a stretch of the mix, per side.
struct MixLevel {
  float left = 0, right = 0;
  float Both() const { return std::sqrt((left * left + right * right) / 2); }
};

inline std::string SoundFixture(const char* name) { return std::string(KETRA_TEST_DATA "/sound/") + name; }

class LoopbackMix : public ::testing::Test {
 protected:
  void SetUp() override {
    sound.ReadFromDisk();
    ASSERT_TRUE(sound.Init(AudioTarget::kLoopback, kMixRate)) << "OpenAL Soft's loopback device";
  }
  void TearDown() override {
    sound.Free();
    sound.SetMasterVolume(100);
    sound.SetStreamVolume(100);
    sound.SetSampleVolume(100);
  }

  // Mixes seconds of sound (after the output's Update) and returns the interleaved frames.
  std::vector<float> Render(float seconds) {
    std::vector<float> out(size_t(seconds * kMixRate) * 2);
    sound.Update();
    sound.Output().RenderLoopback(out.data(), int(out.size() / 2));
    return out;
  }
  static MixLevel Level(const std::vector<float>& mix) {
    double l = 0, r = 0;
    size_t frames = mix.size() / 2;
    for (size_t i = 0; i < frames; ++i) l += double(mix[2 * i]) * mix[2 * i], r += double(mix[2 * i + 1]) * mix[2 * i + 1];
    if (frames == 0) return {};
    return {float(std::sqrt(l / double(frames))), float(std::sqrt(r / double(frames)))};
  }
  MixLevel RenderLevel(float seconds) { return Level(Render(seconds)); }
  // The level once a change of volume or place has come through: OpenAL Soft applies changes
  // at its next mixing step and glides to them, so the first stretch after one is skipped.
  MixLevel SettledLevel() {
    Render(0.05f);
    return RenderLevel(0.2f);
  }

  SoundSystem& sound = TheSoundSystem();
};
