// bench_particles: what ten full particle emitters (400 particles each) cost
// a frame, on the headless device at 1024 x 768: the Update of the ten
// (spawning, flight, fades), and a whole frame of them (Update, the vertex
// buffers refilled, the quads drawn additively through "Particals" with a
// soft 64 x 64 sprite, and a wait for the renderer through an occlusion
// query), beside the same frame without them (clear and wait); drawn as
// point sprites where they fit, or as quads only. Half the
// emitters blend by alpha, half add. On Mesa's software renderer the
// difference is what they add to a demo frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/headless_device.h"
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
    MakeSprite();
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
      e->LoadTexture();  // before the sprite, which it would replace
      e->texture = sprite;
      e->Update(0.01f, kSceneUpdateTag);
      if (e->aliveCount != 400) return;
      emitters.push_back(e);
    }
    scene.showAllHelpers = false;
    RenderDevice& device = headless.device;
    device.SetViewport(0, 0, kWidth, kHeight);
    // Seen from 40 units, as the demo's spray mostly is: quads of some 7 to
    // 15 pixels across.
    device.LookAt({0, 0, -40}, {0, 0, 0}, {0, 1, 0});
    device.SetPerspective(60, 0.1f, 300);
    query = device.CreateOcclusionQuery();
    ok = true;
  }

  void MakeSprite() {
    TextureCache& textures = headless.services.textures;
    sprite = textures.CreateRenderTarget(64, 64, 0, kFmtA8R8G8B8, false);
    textures.Fill(sprite.index, [](float out[4], const float uv[2], const float*, void*) {
      const float dx = uv[0] - 0.5f, dy = uv[1] - 0.5f;
      const float a = std::fmax(0.0f, 1 - 2 * std::sqrt(dx * dx + dy * dy));
      out[0] = a * a, out[1] = out[2] = out[3] = 1;
    }, nullptr);
  }

  // Sizes of the emitters and of every live particle: a full size, or
  // pin-points, which leave the renderer only the geometry.
  void SetSizes(bool full) {
    for (ParticaleEmmiter* e : emitters) {
      e->InitSize = full ? 0.4f : 0.01f, e->FinalSize = full ? 0.9f : 0.01f;
      for (Particle& p : e->particles) p.initSize = e->InitSize, p.finalSize = e->FinalSize;
    }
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
    benchmark::DoNotOptimize(device.GetQueryResult(query));  // waits for the renderer
  }

  HeadlessServices headless{"bench particles", kWidth, kHeight};
  Scene scene{ProgramTypes(), headless.services};
  std::vector<ParticaleEmmiter*> emitters;
  TextureRef sprite;
  int query = -1;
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
  for (auto _ : state) b.Update();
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
  for (auto _ : state) b.Frame(true);
  b.headless.device.pointSpritesOff = false;
  int drawn = 0, points = 0;
  for (const ParticaleEmmiter* e : b.emitters) drawn += e->visibleCount, points += e->pointCount;
  state.counters["particles"] = drawn;
  state.counters["points"] = points;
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
