// bench_model_effects: what a screenful of each model effect technique costs
// (data/Data/Shaders/EMD, as the saver draws them: the 64-byte skinned vertex,
// a mipmapped 256 x 256 texture tiled with trilinear filtering, one light),
// on the headless device at 1024 x 768. Each iteration covers the screen
// kLayers times, nearest layer first, so the later ones are hidden; an
// occlusion query around the draws waits for the renderer and counts the
// pixels that passed. Reports the time of such a frame and pixels drawn per
// second; on Mesa's software renderer this is where a demo frame goes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "platform/file_io.h"
#include "platform/window_system.h"
#include "render/effect_cache.h"

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr int kLayers = 2;
constexpr uint32_t kSkinnedFvf = 0x125E;

// The model vertex as the EMD code writes it.
struct SkinVertex {
  float x, y, z;
  float weights[4];
  uint8_t bones[4];
  float nx, ny, nz;
  uint32_t colour;
  float u0, v0, u1, v1;
};
static_assert(sizeof(SkinVertex) == 64);

struct Bench {
  Bench() {
    WindowHandle window = OpenHeadlessWindow("bench model effects", kWidth, kHeight);
    if (window == kNoWindow || CreateHeadlessDevice(device, window, kWidth, kHeight) != 0) return;
    effects = new EffectCache(device);
    for (const char* name : {"Single", "Phong", "PhongSolid"}) {
      std::vector<uint8_t> text;
      std::string path = std::string(KETRA_DATA_DIR "/Data/Shaders/EMD/") + name + ".fx";
      if (!ReadWholeFile(path, text, nullptr) ||
          !effects->AddEffect(text.data(), text.size(), std::string(name) + ".fx", "Data\\Shaders\\EMD\\", true, true))
        return;
      EffectRef ref = effects->Find(name);
      std::vector<Float4x4> identity(60, kIdentity4x4);
      effects->SetMatrixArray(ref, "Bones", identity[0].Data(), 60);
      const float sun[4] = {1, 0.93f, 0.8f, 1.1f}, down[4] = {0.3f, -0.8f, 0.5f, 0};
      effects->SetVectorArray(ref, "dir_color", sun, 1);
      effects->SetVectorArray(ref, "dir_dir", down, 1);
      const float lamp[4] = {1, 1, 1, 1}, near[4] = {0, 0, -0.5f, 4};
      effects->SetVectorArray(ref, "pt_color", lamp, 1);
      effects->SetVectorArray(ref, "pt_pos", near, 1);
      effects->SetFloat(ref, "alpha_ref", 0.1f);
    }
    ok = MakeTexture() && MakeLayers();
    query = device.CreateOcclusionQuery();
    // The saver's sampling: trilinear on every stage.
    for (uint32_t stage = 0; stage < 4; ++stage) {
      device.SetSamplerState(stage, kSampMinFilter, kFilterLinear);
      device.SetSamplerState(stage, kSampMagFilter, kFilterLinear);
      device.SetSamplerState(stage, kSampMipFilter, kFilterLinear);
    }
  }
  ~Bench() {
    if (texture != nullptr) texture->Release();
    delete effects;
    device.RestoreGammaAndRelease();
    VideoShutdown();
  }

  bool MakeTexture() {
    GpuDevice& d = *device.Device();
    if (d.CreateTexture(256, 256, 0, 0, kFmtA8R8G8B8, &texture) != kGpuOk) return false;
    GpuLockedRect rect;
    if (texture->LockRect(0, rect, 0) != kGpuOk) return false;
    for (uint32_t y = 0; y < 256; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + size_t(y) * uint32_t(rect.pitch));
      for (uint32_t x = 0; x < 256; ++x) row[x] = 0xFF000000u | (x * 0x010000u) | (y * 0x0100u) | ((x ^ y) & 0xFF);
    }
    texture->UnlockRect(0);
    texture->GenerateMipmaps();
    return true;
  }

  // kLayers screen-filling quads, nearest first, each tiling the texture 8
  // times across so that it is both magnified and minified.
  bool MakeLayers() {
    for (int layer = 0; layer < kLayers; ++layer) {
      float z = 0.2f + 0.3f * float(layer);
      const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
      for (const auto& c : corners) {
        SkinVertex v;
        std::memset(&v, 0, sizeof v);
        v.x = c[0], v.y = c[1], v.z = z;
        v.weights[0] = 1;
        v.nz = -1;
        v.colour = 0xFFFFFFFF;
        v.u0 = (c[0] + 1) * 4, v.v0 = (c[1] + 1) * 4 * float(kHeight) / float(kWidth);
        quads.push_back(v);
      }
    }
    return true;
  }

  // One frame of the technique: clear, the layers, and the wait. Returns the
  // pixels drawn.
  uint32_t Frame(const char* effect, const char* technique) {
    GpuDevice& d = *device.Device();
    EffectRef ref = effects->Find(effect);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    d.BeginScene();
    d.SetTexture(0, texture);
    d.SetFVF(kSkinnedFvf);
    device.BeginQuery(query);
    effects->Begin(ref, technique);
    while (effects->NextPass(ref)) {
      for (int layer = 0; layer < kLayers; ++layer)
        d.DrawPrimitiveUP(kPrimTriangleStrip, 2, &quads[size_t(layer) * 4], sizeof(SkinVertex));
      effects->EndPass(ref);
    }
    effects->End(ref);
    device.EndQuery(query);
    d.EndScene();
    return device.GetQueryResult(query);
  }

  RenderDevice device;
  EffectCache* effects = nullptr;
  GpuTexture* texture = nullptr;
  std::vector<SkinVertex> quads;
  int query = -1;
  bool ok = false;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void BM_ModelEffect(benchmark::State& state, const char* effect, const char* technique) {
  Bench& b = TheBench();
  if (!b.ok) {
    state.SkipWithError("no headless device or effects");
    return;
  }
  uint64_t pixels = 0;
  for (auto _ : state) pixels += b.Frame(effect, technique);
  // The hidden layers fail the depth test, so about one screenful of
  // pixels is drawn per iteration (more for the additive passes, which
  // leave the depth alone).
  state.SetItemsProcessed(int64_t(pixels));
}

// Each first pass with its "_Opaque" twin, an additive pass, the larger
// batches, and the culling variant.
struct Case {
  const char* name;
  const char* effect;
  const char* technique;
};
const Case kCases[] = {
    {"Single", "Single", "RenderEMD"},           {"SingleOpaque", "Single", "RenderEMD_Opaque"},
    {"PhongDir1", "Phong", "RenderEMD_Dir1"},    {"PhongDir1Opaque", "Phong", "RenderEMD_Dir1_Opaque"},
    {"PhongDir1Add", "Phong", "RenderEMD_Dir1_Add"}, {"PhongDir3", "Phong", "RenderEMD_Dir3"},
    {"PhongPoint2", "Phong", "RenderEMD_Point2"}, {"PhongSolidDir1", "PhongSolid", "RenderEMD_Dir1"},
};

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : kCases)
    benchmark::RegisterBenchmark((std::string("BM_ModelEffect/") + c.name).c_str(), BM_ModelEffect, c.effect,
                                 c.technique)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
