// bench_post_chain: what the post-processing stage costs a frame at 1024 x 768
// on the headless device: the Glow chain as the Glow node declares it (copies
// of the back buffer, the bright pass into the small target, four blurs, the
// add back), the DOF chain (three full-size passes over the depth mask) and
// both, against a frame without effects. An occlusion query around the stage
// waits for the renderer. Also counts heap allocations per steady run (it
// must be 0). The small targets' size (kPostSmallWidth x kPostSmallHeight) is
// the knob of the Glow's cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/allocation_counter.h"
#include "../support/headless_device.h"
#include "platform/file_io.h"
#include "platform/window_system.h"
#include "render/render_services.h"

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

struct Bench {
  Bench() {
    WindowHandle window = OpenHeadlessWindow("bench post chain", kWidth, kHeight);
    if (window == kNoWindow || CreateHeadlessDevice(device, window, kWidth, kHeight) != 0) return;
    services = std::make_unique<RenderServices>(device);
    services->geometry.Initialize(window);
    services->textures.Initialize(device.BackBufferFormat, nullptr);
    // The Glow's file also under the names of the part-measuring effects.
    const char* files[4][2] = {{"Glow", "Glow"}, {"DOF", "DOF"}, {"Glow", "GlowNoBlur"}, {"Glow", "ScreenOnly"}};
    for (auto& f : files) {
      std::vector<uint8_t> text;
      std::string path = std::string(KETRA_DATA_DIR "/Data/Shaders/") + f[0] + ".fx";
      if (!ReadWholeFile(path, text, nullptr) ||
          !services->effects.AddEffect(text.data(), text.size(), std::string(f[1]) + ".fx", "Data\\Shaders\\",
                                       false, true))
        return;
    }
    PostProcessChain& chain = services->post;
    chain.Initialize();
    chain.RegisterEffect("Glow");
    for (const char* pass : {"DownFilter", "Glow", "Bloom", "Bloom", "Bloom", "Bloom", "Screen"}) chain.AddPass(pass);
    chain.AddParam("fLuminance", 0.08f);
    chain.AddParam("fWhiteCutoff", 0.4f);
    chain.AddParam("fPower", 0.25f);
    chain.RegisterEffect("DOF");
    for (int i = 0; i < 3; ++i) chain.AddPass("DOF");
    chain.AddParam("fPower", 0.85f);
    // Parts of the Glow alone, to see where its time goes.
    chain.RegisterEffect("GlowNoBlur");
    for (const char* pass : {"DownFilter", "Glow", "Screen"}) chain.AddPass(pass);
    chain.RegisterEffect("ScreenOnly");
    chain.AddPass("Screen");
    query = device.CreateOcclusionQuery();
    ok = chain.Ready();
  }

  // One frame's stage over a cleared picture; returns after the renderer.
  void Frame() {
    device.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF806040, 1.0f, 0);
    device.BeginScene();
    device.BeginQuery(query);
    services->post.RunStage(nullptr, nullptr);
    device.EndQuery(query);
    device.EndScene();
    device.GetQueryResult(query);
  }

  RenderDevice device;
  std::unique_ptr<RenderServices> services;
  int query = -1;
  bool ok = false;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

// range(0): 0 none, 1 Glow, 2 DOF, 3 both; the Glow's parts: 4 without the
// blurs, 5 only its last pass (the add onto the back buffer).
void BM_PostStage(benchmark::State& state) {
  Bench& b = TheBench();
  if (!b.ok) {
    state.SkipWithError("no headless device or effects");
    return;
  }
  int which = int(state.range(0));
  PostProcessChain& chain = b.services->post;
  chain.EnableEffect("Glow", (which & 1) != 0);
  chain.EnableEffect("DOF", (which & 2) != 0);
  chain.SetDepthMask((which & 2) != 0);
  chain.EnableEffect("GlowNoBlur", which == 4);
  chain.EnableEffect("ScreenOnly", which == 5);
  b.Frame();  // warm: programs bound and buffers sized once
  long before = AllocationCount();
  for (auto _ : state) b.Frame();
  state.counters["allocations_per_frame"] =
      benchmark::Counter(double(AllocationCount() - before) / double(state.iterations()));
}
BENCHMARK(BM_PostStage)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
