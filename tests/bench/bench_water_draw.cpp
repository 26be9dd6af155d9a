// bench_water_draw: what the water and sky types cost a software-rendered
// frame at 1024 x 768 on the headless device: a FlatOcean filling the view
// (its Update, which animates the bump map, and its Render; its Render
// alone; under a sky box, which its reflection pass mirrors), an Ocean
// filling the view, and the sky box alone. Each iteration reads a pixel back so that the
// renderer has finished; times are the process's CPU time (run with
// LP_NUM_THREADS=1 for the work of one renderer thread). KETRA_WATER_FX=FILE draws the water with another
// FlatOcean effect file, for trying variants of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "../support/pixels.h"
#include "nodes/all_types.h"
#include "platform/file_io.h"
#include "scene/scene.h"
#include "scene/type_registry.h"

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

HeadlessServices& Headless() {
  static HeadlessServices* headless = [] {
    auto* h = new HeadlessServices("bench water draw", kWidth, kHeight);
    const char* custom = std::getenv("KETRA_WATER_FX");
    for (const char* name : {"SkyBox", "FlatOcean", "Ocean", "normalmapgen"}) {
      std::string path = std::string(KETRA_DATA_DIR "/Data/Shaders/") + name + ".fx";
      if (custom != nullptr && std::string(name) == "FlatOcean") path = custom;
      std::vector<uint8_t> text;
      if (ReadWholeFile(path, text, nullptr))
        h->services.effects.AddEffect(text.data(), text.size(), std::string(name) + ".fx", "Data\\Shaders\\", false, true);
    }
    return h;
  }();
  return *headless;
}

void Frame(benchmark::State& state, const std::string& objects, bool update) {
  HeadlessServices& h = Headless();
  if (!h.ready) {
    state.SkipWithError("no headless device");
    return;
  }
  Scene scene(ProgramTypes(), h.services);
  scene.Initialise();
  std::string text = "<?xml version=\"1.0\"?><Scene><SceneObjects>" + objects + "</SceneObjects></Scene>";
  if (scene.LoadSceneFromText(text.data(), text.size()) != kSceneLoaded) {
    state.SkipWithError("scene");
    return;
  }
  RenderDevice& device = h.device;
  device.SetViewport(0, 0, kWidth, kHeight);
  device.SetPerspective(60, 0.5f, 300);
  // Looking down at the water from 12 units: it fills the view.
  device.LookAt({0, 12, -20}, {0, 0, 10}, {0, 1, 0});
  GpuDevice& d = *device.Device();
  for (auto _ : state) {
    if (update) scene.Update(1.0f / 60);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    scene.Render(false);
    d.EndScene();
    benchmark::DoNotOptimize(BackBufferPixel(d, kWidth / 2, kHeight / 2));
  }
  scene.Clear();
}

const char* kSea = "<Node><Name val=\"sea\"/><Type val=\"FlatOcean\"/><Properties/></Node>";
const char* kOcean = "<Node><Name val=\"ocean\"/><Type val=\"Ocean\"/><Properties/></Node>";
// A sky box of six sides (their texture missing: the sampler reads black).
const char* kSky =
    "<Node><Name val=\"sky\"/><Type val=\"SkyBox\"/><Properties><Side val=\"a.png\"/><Side val=\"a.png\"/>"
    "<Side val=\"a.png\"/><Side val=\"a.png\"/><Side val=\"a.png\"/><Side val=\"a.png\"/></Properties></Node>";

void BM_Nothing(benchmark::State& state) { Frame(state, "", false); }
BENCHMARK(BM_Nothing)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_FlatOceanFillingTheView(benchmark::State& state) { Frame(state, kSea, true); }
BENCHMARK(BM_FlatOceanFillingTheView)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_FlatOceanDrawOnly(benchmark::State& state) { Frame(state, kSea, false); }
BENCHMARK(BM_FlatOceanDrawOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The sea under a sky box: the reflection pass mirrors the sky.
void BM_FlatOceanUnderTheSkyBox(benchmark::State& state) { Frame(state, std::string(kSky) + kSea, false); }
BENCHMARK(BM_FlatOceanUnderTheSkyBox)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_OceanFillingTheView(benchmark::State& state) { Frame(state, kOcean, true); }
BENCHMARK(BM_OceanFillingTheView)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SkyBoxAlone(benchmark::State& state) { Frame(state, kSky, false); }
BENCHMARK(BM_SkyBoxAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
