// bench_terrain: building a terrain's geometry (a 256 x 256 grid with three painted layers,
// its blend regions and surface), and drawing the demo island's ground, its grass and its
// shadow at 1024 x 768 on the headless device, each waited for with an occlusion query. On
// Mesa's software renderer the drawing figures are what the demo's frame pays for the terrain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "../support/headless_device.h"
#include "nodes/all_types.h"
#include "nodes/terrain/global_shadow.h"
#include "nodes/terrain/grass.h"
#include "nodes/terrain/terrain.h"
#include "platform/file_io.h"
#include "scene/scene.h"
#include "scene/type_registry.h"

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

HeadlessServices& Headless() {
  static HeadlessServices* headless = [] {
    auto* h = new HeadlessServices("bench terrain", kWidth, kHeight);
    for (const char* name : {"Terra", "Grass"}) {
      std::vector<uint8_t> text;
      if (ReadWholeFile(std::string(KETRA_DATA_DIR "/Data/Shaders/") + name + ".fx", text, nullptr))
        h->services.effects.AddEffect(text.data(), text.size(), std::string(name) + ".fx", "Data\\Shaders\\", false,
                                      true);
    }
    return h;
  }();
  return *headless;
}

float Hill(float x, float z) { return 9 * std::exp(-(x * x + z * z) / 1800) + 1.5f * std::sin(x * 0.2f) * std::cos(z * 0.17f); }

// A terrain of n x n points over size units: hilly, painted in three layers by height.
Terrain* MakeTerrain(Scene& scene, int n, float size) {
  auto* t = static_cast<Terrain*>(scene.CreateNode("Terrain"));
  scene.AddNode(t);
  t->MakeGrid(size, size, n, n);
  for (const char* name : {"a.png", "b.png", "c.png"}) t->AddTexture(name);
  for (TerrainCell& cell : t->cells) {
    cell.height = Hill(cell.x, cell.z);
    cell.textureIndex = cell.height < 1.5f ? 2 : cell.height > 7 ? 3 : 1;
  }
  t->fogEnabled = false;
  return t;
}

void BM_BuildGeometry256(benchmark::State& state) {
  const bool withDevice = state.range(0) != 0;
  DevicelessServices offline;
  Scene scene{ProgramTypes(), withDevice ? Headless().services : offline.services};
  scene.Initialise();
  Terrain* t = MakeTerrain(scene, 256, 800);
  for (auto _ : state) t->RebuildGeometry();
  int blend = 0;
  for (int l = 0; l < kTerrainLayerCount; ++l) blend += t->chunks[0].layers[l].blendCount;
  state.counters["blend_triangles"] = blend;
  state.SetItemsProcessed(state.iterations() * 255 * 255);
  scene.Clear();
}
BENCHMARK(BM_BuildGeometry256)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMillisecond);

// The demo island's ground seen from the hill view: 45 x 45 points over 140 units.
// Argument: 0 ground only, 1 with the shadow, then grass with mode - 1 tufts per point (100 more:
// the same tufts too small to cover a pixel).
void BM_DrawIsland(benchmark::State& state) {
  HeadlessServices& h = Headless();
  Scene scene{ProgramTypes(), h.services};
  scene.Initialise();
  Terrain* t = MakeTerrain(scene, 45, 140);
  t->RebuildGeometry();
  const int mode = int(state.range(0));
  if (mode >= 1) {
    GfxModifier* shadow = scene.Registry().CreateGfx("GlobalShadow");
    shadow->Attach(*t);
    t->modifiers.push_back(shadow);
  }
  if (mode >= 2) {
    auto* grass = static_cast<Grass*>(scene.Registry().CreateGfx("Grass"));
    grass->Attach(*t);
    t->modifiers.push_back(grass);
    GrassLayer& layer = grass->AddLayer("blades.png");
    layer.MinHgt = 0.8f, layer.MaxHgt = 1.25f, layer.MinWd = 1.6f, layer.MaxWd = 2.4f;
    if (mode >= 100) layer.MinHgt = layer.MaxHgt = layer.MinWd = layer.MaxWd = 0.01f;  // no pixels: the per-blade cost
    for (int r = 0; r < 45; ++r)
      for (int c = 0; c < 45; ++c)
        if (t->Cell(c, r).textureIndex == 1) layer.density[size_t(r) * 45 + size_t(c)] = mode % 100 - 1;
    grass->RemakeLayers();
    state.counters["blades"] = double(Grass::BladeCount(layer));
  }
  RenderDevice& device = h.device;
  device.SetViewport(0, 0, kWidth, kHeight);
  device.SetPerspective(60, 0.5f, 300);
  device.LookAt({-44, 16, -46}, {34, 8, 22}, {0, 1, 0});
  const int query = device.CreateOcclusionQuery();
  scene.Update(0);
  for (auto _ : state) {
    device.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    device.BeginScene();
    device.BeginQuery(query);
    scene.Render(false);
    device.EndQuery(query);
    benchmark::DoNotOptimize(device.GetQueryResult(query));
    device.EndScene();
  }
  scene.Clear();
}
BENCHMARK(BM_DrawIsland)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(5)->Arg(105)->ArgName("mode")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
