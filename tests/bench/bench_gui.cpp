// bench_gui: what the widget toolkit costs per frame on the headless device
// at 1024 x 768: the gallery (one of every widget kind) updated and drawn,
// waited for with an occlusion query: idle (its kept picture copied), changing
// every frame (drawn whole and kept again) and with kept pictures off; and
// the allocations of an idle frame (reported as a counter; expected 0).
// Measure with LP_NUM_THREADS=0: the single-threaded software renderer's CPU
// time hardly depends on the machine's load.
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
// Argument 0: idle; 1: the pointer moves on and off a button every frame,
// so every frame is drawn whole and kept; 2: kept pictures off, every quad
// drawn every frame.
void BM_GalleryFrame(benchmark::State& state) {
  Bench& b = TheBench();
  if (!b.ready) {
    state.SkipWithError("no headless device or no skin");
    return;
  }
  const int mode = int(state.range(0));
  GuiRenderer& r = b.gui->Renderer();
  r.SetRetained(mode != 2);
  int query = b.device.CreateOcclusionQuery();
  for (int i = 0; i < 3; ++i) b.Frame();
  uint32_t pixels = 0;
  long replayed = 0, frames = 0;
  for (auto _ : state) {
    if (mode == 1) {
      bool over = (frames & 1) == 0;  // over "Push me", or over the list
      b.input.pointerX = over ? 0.08f : 0.5f, b.input.pointerY = over ? 0.1f : 0.4f;
    }
    b.device.BeginQuery(query);
    b.Frame();
    b.device.EndQuery(query);
    pixels = b.device.GetQueryResult(query);
    replayed += r.Replayed();
    ++frames;
  }
  b.input.pointerX = 0.5f, b.input.pointerY = 0.4f;
  r.SetRetained(true);
  state.counters["pixels"] = double(pixels);
  state.counters["quads"] = double(r.Quads().size());
  state.counters["draws"] = double(r.DrawCalls());
  state.counters["kept_copied"] = double(replayed) / double(std::max<long>(frames, 1));
}
BENCHMARK(BM_GalleryFrame)->ArgName("idle0_changing1_whole2")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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
