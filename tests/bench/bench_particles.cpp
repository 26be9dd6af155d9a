// bench_particles: what ten full particle emitters (400 particles each) cost
// a frame, on the headless device at 1024 x 768: the Update of the ten
// (spawning, flight, fades), and a whole frame of them (Update, the vertex
// buffers refilled, the quads drawn through "Particals" with the demo's
// spray sprite sampled as the saver samples it, and a wait for the renderer
// through an occlusion query, whose count of pixels drawn is reported),
// beside the same frame without them (clear and wait); drawn as point
// sprites where they fit, or as quads only. Half the
// emitters blend by alpha, half add. On Mesa's software renderer the
// difference is what they add to a demo frame. Every timed frame starts
// from the same state (the pools 5 s into their flight), so the figure does
// not drift with the number of iterations the library picks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "base/fixed_text.h"
#include "nodes/all_types.h"
#include "nodes/particles/particale_emmiter.h"
#include "platform/file_io.h"
#include "scene/scene.h"
#include "scene/type_registry.h"

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr int kEmitters = 10;

struct Bench {
  Bench() {
    if (!headless.ready) return;
    std::vector<uint8_t> text;
    if (!ReadWholeFile(KETRA_DATA_DIR "/Data/Shaders/Particals.fx", text, nullptr) ||
        !headless.services.effects.AddEffect(text.data(), text.size(), "Particals.fx", "Data\\Shaders\\", false, true))
      return;
    scene.Initialise();
    // A row of emitters across the view, each a plume of spray.
    for (int i = 0; i < kEmitters; ++i) {
      auto* e = static_cast<ParticaleEmmiter*>(scene.CreateNode("ParticaleEmmiter"));
      scene.AddNode(e);
      e->SetPosition(-9.0f + 2.0f * float(i), -3, 0);
      e->NumPerSpawn = 400;
      e->TimeToSpawn = 0.05f;
      e->MinTimeLife = 20, e->MaxTimeLife = 30;
      e->SpawnMaxConus = 30;
      e->MinSpeed = 0.1f, e->MaxSpeed = 0.3f;
      e->UseAlpha = i % 2 == 1;
      // The demo's spray sprite, loaded as the demo loads it.
      CopyText(e->TexName.file, "particle.png");
      CopyText(e->TexName.folder, KETRA_CONTENT_DIR "/Data/Textures/");
      e->LoadTexture();
      if (!headless.services.textures.IsLoaded(e->texture.index)) return;
      e->Update(0.01f, kSceneUpdateTag);
      if (e->aliveCount != 400) return;
      emitters.push_back(e);
    }
    scene.showAllHelpers = false;
    SetSizes(true);
    for (int i = 0; i < 250; ++i) Update();
    saved.resize(emitters.size());
    for (size_t i = 0; i < emitters.size(); ++i) saved[i] = Saved::Of(*emitters[i]);
    RenderDevice& device = headless.device;
    // The saver's sampling: trilinear (the device wraps by default).
    for (uint32_t stage = 0; stage < 2; ++stage) {
      device.Device()->SetSamplerState(stage, kSampMinFilter, kFilterLinear);
      device.Device()->SetSamplerState(stage, kSampMipFilter, kFilterLinear);
      device.Device()->SetSamplerState(stage, kSampMagFilter, kFilterLinear);
    }
    device.SetViewport(0, 0, kWidth, kHeight);
    // Seen from 40 units, as the demo's spray mostly is: quads of some 7 to
    // 15 pixels across.
    device.LookAt({0, 0, -40}, {0, 0, 0}, {0, 1, 0});
    device.SetPerspective(60, 0.1f, 300);
    query = device.CreateOcclusionQuery();
    ok = true;
  }

  // Sizes of the emitters and of every live particle (and of the saved
  // ones): a full size, or pin-points, which leave the renderer only the
  // geometry.
  void SetSizes(bool full) {
    for (size_t i = 0; i < emitters.size(); ++i) {
      ParticaleEmmiter* e = emitters[i];
      e->InitSize = full ? 0.4f : 0.01f, e->FinalSize = full ? 0.9f : 0.01f;
      for (Particle& p : e->particles) p.initSize = e->InitSize, p.finalSize = e->FinalSize;
      if (i < saved.size())
        for (Particle& p : saved[i].particles) p.initSize = e->InitSize, p.finalSize = e->FinalSize;
    }
  }

  // What an emitter's Update changes.
  struct Saved {
    Particle particles[kParticlePoolSize];
    int aliveCount;
    float spawnTimer, time;
    static Saved Of(const ParticaleEmmiter& e) {
      Saved s;
      std::memcpy(s.particles, e.particles, sizeof s.particles);
      s.aliveCount = e.aliveCount, s.spawnTimer = e.spawnTimer, s.time = e.time;
      return s;
    }
    void RestoreTo(ParticaleEmmiter& e) const {
      std::memcpy(e.particles, particles, sizeof particles);
      e.aliveCount = aliveCount, e.spawnTimer = spawnTimer, e.time = time;
    }
  };
  void Restore() {
    for (size_t i = 0; i < emitters.size(); ++i) saved[i].RestoreTo(*emitters[i]);
  }

  // Keeps every pool full: the oldest would die only after 20 s.
  void Update() { scene.Update(0.02f); }

  // drawEmitters false: the same frame without them, the baseline.
  void Frame(bool drawEmitters) {
    RenderDevice& device = headless.device;
    GpuDevice& d = *device.Device();
    if (drawEmitters) Update();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF203040, 1.0f, 0);
    d.BeginScene();
    device.BeginQuery(query);
    if (drawEmitters) scene.Render(false);
    device.EndQuery(query);
    d.EndScene();
    samples = device.GetQueryResult(query);  // waits for the renderer
  }

  HeadlessServices headless{"bench particles", kWidth, kHeight};
  Scene scene{ProgramTypes(), headless.services};
  std::vector<ParticaleEmmiter*> emitters;
  std::vector<Saved> saved;
  int query = -1;
  long samples = 0;
  bool ok = false;
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void BM_TenFullEmittersUpdate(benchmark::State& state) {
  Bench& b = Shared();
  if (!b.ok) {
    state.SkipWithError("no headless device or no Particals effect");
    return;
  }
  for (auto _ : state) {
    b.Update();
    state.PauseTiming();
    b.Restore();
    state.ResumeTiming();
  }
  int alive = 0;
  for (const ParticaleEmmiter* e : b.emitters) alive += e->aliveCount;
  state.counters["particles"] = alive;
}
BENCHMARK(BM_TenFullEmittersUpdate)->Unit(benchmark::kMillisecond);

void BM_TenFullEmittersFrame(benchmark::State& state) {
  Bench& b = Shared();
  if (!b.ok) {
    state.SkipWithError("no headless device or no Particals effect");
    return;
  }
  b.SetSizes(state.range(0) == 1);
  b.headless.device.pointSpritesOff = state.range(1) == 0;
  for (auto _ : state) {
    b.Frame(true);
    state.PauseTiming();
    b.Restore();
    state.ResumeTiming();
  }
  b.Restore();
  b.headless.device.pointSpritesOff = false;
  int drawn = 0, points = 0;
  for (const ParticaleEmmiter* e : b.emitters) drawn += e->visibleCount, points += e->pointCount;
  state.counters["particles"] = drawn;
  state.counters["points"] = points;
  state.counters["pixels"] = double(b.samples);
}
// First argument 1: particles of full size; 0: pin-points (the geometry
// alone). Second argument 1: point sprites where they fit; 0: quads only.
BENCHMARK(BM_TenFullEmittersFrame)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMillisecond);

// The emitters' own work without the renderer's: Update and the refill of
// the ten vertex buffers.
void BM_TenFullEmittersUpdateAndFill(benchmark::State& state) {
  Bench& b = Shared();
  if (!b.ok) {
    state.SkipWithError("no headless device or no Particals effect");
    return;
  }
  for (auto _ : state) {
    b.Update();
    for (ParticaleEmmiter* e : b.emitters) e->FillVertexBuffer();
    state.PauseTiming();
    b.Restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TenFullEmittersUpdateAndFill)->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State& state) {
  Bench& b = Shared();
  if (!b.ok) {
    state.SkipWithError("no headless device or no Particals effect");
    return;
  }
  for (auto _ : state) b.Frame(false);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
