// bench_textures: texture loading from a media pack (pictures per second and
// MB/s of packed pictures, PNG and DDS) and effect parameter setting per draw
// (a matrix, a colour and a float, then CommitChanges), on the headless device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <stb_image_write.h>  // Required for: stbi_write_png_to_func (test pictures)

#include "media/archive_writer.h"
#include "platform/window_system.h"
#include "render/dds.h"
#include "render/effect_cache.h"
#include "render/texture_cache.h"

namespace {

// Sets environment variables, then opens an offscreen 256 x 256 window and creates the render
// device on it; ok is true only if both succeed. SDL_VIDEODRIVER is set without overwriting, so a
// value already in the environment is kept.
struct Headless {
  Headless() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("KETRA3D_NO_MESSAGE_BOX", "1", 1);
    if (!VideoInit()) return;
    WindowDesc desc;
    desc.style = WindowStyle::kTestWindow;
    desc.title = "bench";
    desc.width = 256, desc.height = 256;
    desc.forDevice = true;
    WindowHandle window = CreateAppWindow(desc, nullptr);
    DisplayFacts facts;
    facts.description = "bench";
    facts.modes = {{256, 256, 32}};
    device.EnumerateAdapters({facts});
    device.SetDisplayMode(256, 256, 32, 0);
    device.SetWaitForVerticalRetrace(false);
    ok = window != kNoWindow && device.CreateDevice(window) == 0;
  }
  // Releases the device before shutting video down; because TheHeadless holds the object as a
  // static, this runs at process exit.
  ~Headless() {
    device.RestoreGammaAndRelease();
    VideoShutdown();
  }
  RenderDevice device;
  bool ok = false;
};

// Built on first call, outside any timed loop, and shared by both benchmarks.
Headless& TheHeadless() {
  static Headless headless;
  return headless;
}

std::vector<uint8_t> Picture(bool dds, uint32_t seed) {
  const uint32_t size = 256;
  std::vector<uint8_t> rgba(size * size * 4);
  // Each seed shifts the pattern; i >> 10 changes every 1024 bytes, i.e. once per 256-pixel row.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 31 + seed * 7 + (i >> 10)) & 0xFF);
  std::vector<uint8_t> out;
  if (dds) {
    DdsImage image;
    // A 256 x 256 A8R8G8B8 image stores the same RGBA bytes without compression.
    image.format = kDdsA8R8G8B8;
    image.width = image.height = size;
    image.data = rgba;
    WriteDds(image, out);
  } else {
    // The callback appends each chunk stb hands it to out; the stride is 256 * 4 = 1024 bytes.
    stbi_write_png_to_func(
        [](void* context, void* data, int bytes) {
          auto* v = static_cast<std::vector<uint8_t>*>(context);
          v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bytes);
        },
        &out, int(size), int(size), 4, rgba.data(), int(size * 4));
  }
  return out;
}

void BM_TextureLoadFromPack(benchmark::State& state) {
  Headless& h = TheHeadless();
  if (!h.ok) {
    state.SkipWithError("no headless GL device");
    return;
  }
  bool dds = state.range(0) != 0;
  const int kCount = 8;
  ArchiveWriter writer(ArchiveWriterOptions{});
  size_t bytes = 0;
  for (int i = 0; i < kCount; ++i) {
    std::vector<uint8_t> picture = Picture(dds, uint32_t(i));
    // The total packed size of the pictures, used for the MB/s figure.
    bytes += picture.size();
    writer.AddFile("Data\\Textures\\t" + std::to_string(i) + (dds ? ".dds" : ".png"), picture.data(),
                   picture.size(), 0);
  }
  std::vector<uint8_t> pack = writer.Finish();
  for (auto _ : state) {
    // The cache is built inside the loop, so its construction, Initialize and SetPack are timed
    // together with the eight loads.
    TextureCache cache(h.device);
    cache.Initialize(kFmtX8R8G8B8, nullptr);
    cache.fromPack = true;
    cache.SetPack({pack.data(), pack.size()});
    for (int i = 0; i < kCount; ++i)
      benchmark::DoNotOptimize(cache.Load(("t" + std::to_string(i) + (dds ? ".dds" : ".png")).c_str(),
                                          "Data/Textures/", true));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
BENCHMARK(BM_TextureLoadFromPack)->Arg(0)->Arg(1)->ArgName("dds")->Unit(benchmark::kMillisecond);

void BM_EffectParametersPerDraw(benchmark::State& state) {
  Headless& h = TheHeadless();
  EffectCache cache(h.device);
  std::string source =
      "parameter matrix WorldViewProj\nparameter vector Color\nparameter float ambient_pow\n"
      "vertex_program V\nvoid main() { gl_Position = vec4(0.0); }\nend_program\n"
      "fragment_program F\nout vec4 c;\nvoid main() { c = Color; }\nend_program\n"
      "technique Phong\n  pass P\n    vertex V\n    fragment F\n  end\nend\n";
  std::vector<uint8_t> object = WriteEffectObject(source);
  cache.AddEffect(object.data(), object.size(), "phong.fxo", "Data\\Shaders\\", false);
  EffectRef ref = cache.Find("Phong");
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float colour[4] = {1, 0.5f, 0.25f, 1};
  float f = 0;
  for (auto _ : state) {
    // Element 12 and f change every iteration, so each Set call passes a value that differs from
    // the previous one.
    matrix[12] = f;
    cache.SetMatrix(ref, "WorldViewProj", matrix);
    cache.SetVector(ref, "Color", colour);
    cache.SetFloat(ref, "ambient_pow", f);
    cache.CommitChanges(ref);
    f += 0.001f;
  }
  // Each iteration counts as one draw's parameter update.
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_EffectParametersPerDraw);

}  // namespace

BENCHMARK_MAIN();
