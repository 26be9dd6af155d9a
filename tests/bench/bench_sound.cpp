// bench_sound: the audio update's cost per frame on the loopback device, with the demo's music
// stream and three 3D effects playing: an ordinary 60 Hz frame (usually nothing to decode), and
// the worst frame, in which every chunk of the stream's queue has played and is decoded again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "sound/sound_system.h"

namespace {

constexpr int kRate = 44100;

struct Playing {
  Playing() {
    sound.ReadFromDisk();
    if (!sound.Init(AudioTarget::kLoopback, kRate)) return;
    stream = sound.LoadStream(KETRA_CONTENT_SOUND "/music_loop.ogg", kSoundLoop);
    sound.PlayStream(stream, true);
    for (const char* name : {"/waves.ogg", "/bird.ogg", "/chime.ogg"}) {
      int sample = sound.LoadSample((std::string(KETRA_CONTENT_SOUND) + name).c_str(), kSound3D);
      sound.PlaySample(sample, true);
      samples.push_back(sample);
    }
  }
  ~Playing() { sound.Free(); }
  bool Ok() const { return sound.Enabled() && sound.StreamPlaying(stream); }
  // What the Music and SFX nodes do in a frame, then the output's update.
  void Frame() {
    sound.SetStreamAttributes(stream, -1, 80, -1);
    const float direction[3] = {0.6f, 0, 0.8f}, still[3] = {0, 0, 0};
    for (int s : samples) {
      sound.SetSample3DPosition(s, direction, still);
      sound.SetSample3DAttributes(s, 100, 100, -1, -1, 0);
      sound.SetSampleAttributes(s, -1, 50, -1);
    }
    sound.Update();
  }
  void Mix(int frames) {
    mix.resize(size_t(frames) * 2);
    sound.Output().RenderLoopback(mix.data(), frames);
  }

  SoundSystem& sound = TheSoundSystem();
  int stream = -1;
  std::vector<int> samples;
  std::vector<float> mix;
};

template <class Fn>
double Seconds(Fn&& fn) {
  auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A frame at 60 Hz: the mix moves on by a sixtieth of a second between updates.
void BM_AudioFrame60Hz(benchmark::State& state) {
  Playing p;
  if (!p.Ok()) return state.SkipWithError("no loopback device or demo sound");
  for (auto _ : state) {
    p.Mix(kRate / 60);
    state.SetIterationTime(Seconds([&] { p.Frame(); }));
  }
}
BENCHMARK(BM_AudioFrame60Hz)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The worst frame: the whole queue has played since the last update (a long stall), so every
// chunk is decoded at once. This bounds what one update can cost.
void BM_AudioFrameWholeQueue(benchmark::State& state) {
  Playing p;
  if (!p.Ok()) return state.SkipWithError("no loopback device or demo sound");
  for (auto _ : state) {
    p.Mix(AudioOutput::kStreamChunks * AudioOutput::kStreamChunkFrames);
    state.SetIterationTime(Seconds([&] { p.Frame(); }));
  }
}
BENCHMARK(BM_AudioFrameWholeQueue)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
