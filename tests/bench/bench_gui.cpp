// bench_gui: what the widget toolkit costs per frame on the headless device
// at 1024 x 768: the gallery (one of every widget kind) updated and drawn,
// waited for with a one-pixel read-back, and the allocations of that idle
// frame (reported as a counter; expected 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../support/allocation_counter.h"
#include "../support/headless_device.h"
#include "gui/gallery.h"
#include "gui/gui_manager.h"
#include "platform/input_devices.h"
#include "platform/window_system.h"
#include "render/render_device.h"
#include "render/texture_cache.h"

namespace {
constexpr uint32_t kWidth = 1024, kHeight = 768;

struct Bench {
  Bench() {
    WindowHandle window = OpenHeadlessWindow("bench gui", kWidth, kHeight);
    if (window == kNoWindow || CreateHeadlessDevice(device, window, kWidth, kHeight) != 0) return;
    textures = new TextureCache(device);
    textures->Initialize(device.BackBufferFormat, nullptr);
    gui = new GuiManager(&device, textures);
    std::string root = KETRA_GUI_DATA_DIR "/";
    if (!gui->Init((root + "Data/GUI/skin.xml").c_str(), root.c_str())) return;
    BuildGallery(*gui);
    input.pointerX = 0.5f, input.pointerY = 0.4f;
    ready = true;
  }
  void Frame() {
    gui->Update(input, true, now += 16);
    gui->UpdateKeys(input);
    GalleryFrame(*gui);
    device.BeginScene();
    gui->Draw();
    device.EndScene();
  }
  RenderDevice device;
  TextureCache* textures = nullptr;
  GuiManager* gui = nullptr;
  InputState input;
  uint32_t now = 1000;
  bool ready = false;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

// The gallery's frame, finished: an occlusion query around the draws waits
// for the renderer to draw everything (the screen clear is not counted).
void BM_GalleryFrame(benchmark::State& state) {
  Bench& b = TheBench();
  if (!b.ready) {
    state.SkipWithError("no headless device or no skin");
    return;
  }
  int query = b.device.CreateOcclusionQuery();
  for (int i = 0; i < 3; ++i) b.Frame();
  uint32_t pixels = 0;
  for (auto _ : state) {
    b.device.BeginQuery(query);
    b.Frame();
    b.device.EndQuery(query);
    pixels = b.device.GetQueryResult(query);
  }
  state.counters["pixels"] = double(pixels);
  state.counters["quads"] = double(b.gui->Renderer().Quads().size());
  state.counters["draws"] = double(b.gui->Renderer().DrawCalls());
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond);

// The same frame's CPU side alone (update, layout, quads), no device work.
void BM_GalleryQuads(benchmark::State& state) {
  Bench& b = TheBench();
  if (!b.ready) {
    state.SkipWithError("no headless device or no skin");
    return;
  }
  GuiRenderer& r = b.gui->Renderer();
  for (int i = 0; i < 3; ++i) b.Frame();
  long before = AllocationCount();
  for (auto _ : state) {
    b.gui->Update(b.input, true, b.now += 16);
    r.Begin();
    b.gui->Widget::Draw(r);
    benchmark::DoNotOptimize(r.Quads().data());
  }
  state.counters["allocations_per_frame"] =
      double(AllocationCount() - before) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_GalleryQuads)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
