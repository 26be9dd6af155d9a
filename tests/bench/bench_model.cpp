// bench_model: loading a 50,000-vertex EMD (a 250 x 200 grid with one normal
// and a seam-free texture channel per vertex, plus a band of hard edges that
// gives some vertices a second normal): ParseEmd alone, the corner
// de-duplication alone, and EmdMesh::Load from memory with the GPU buffers
// on the headless device. Reports vertices per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/emd_data.h"
#include "model/emd_geometry.h"
#include "model/emd_mesh.h"
#include "platform/window_system.h"
#include "render/render_services.h"

namespace {

constexpr int kColumns = 250, kRows = 200;  // 50,000 vertices

std::vector<uint8_t> GridFile() {
  EmdFile f;
  f.materials.push_back({1, 1, {"grid.dds"}});
  f.bones.resize(4);
  for (size_t i = 0; i < f.bones.size(); ++i) f.bones[i].name = "b" + std::to_string(i);
  EmdObject o;
  o.name = "grid";
  o.vertices.resize(size_t(kColumns) * kRows);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      EmdVertex& v = o.vertices[size_t(r) * kColumns + size_t(c)];
      v.position = {float(c), float((r * 7 + c * 3) % 11) * 0.1f, float(r)};
      v.influences = {{c % 4, 0.75f}, {(c + 1) % 4, 0.25f}};
      v.normals.push_back({{0, 1, 0}, v.influences});
      if (c == kColumns / 2) v.normals.push_back({{1, 0, 0}, v.influences});  // a crease
      v.channels.push_back({EmdTexCoord{float(c) / kColumns, float(r) / kRows}});
    }
  EmdFaceGroup g;
  g.material = 0;
  g.texCoordIndices.resize(1);
  for (int r = 0; r + 1 < kRows; ++r)
    for (int c = 0; c + 1 < kColumns; ++c) {
      const int a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
      for (int corner : {a, d, e, a, e, b}) {
        g.vertexIndices.push_back(corner);
        // Quads right of the crease use its second normal.
        g.normalIndices.push_back(corner % kColumns == kColumns / 2 && c >= kColumns / 2 ? 1 : 0);
        g.texCoordIndices[0].push_back(0);
      }
    }
  o.faceGroups.push_back(g);
  f.objects.push_back(o);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!WriteEmd(f, bytes, error)) std::abort();
  return bytes;
}

const std::vector<uint8_t>& Grid() {
  static const std::vector<uint8_t> bytes = GridFile();
  return bytes;
}

// The benchmarks' device with its own caches; null without a headless GL device.
RenderServices* HeadlessDevice() {
  static RenderDevice device;
  static RenderServices services(device);
  static const bool ok = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("KETRA3D_NO_MESSAGE_BOX", "1", 1);
    if (!VideoInit()) return false;
    WindowDesc desc;
    desc.style = WindowStyle::kTestWindow;
    desc.title = "bench";
    desc.width = 64, desc.height = 64;
    desc.forDevice = true;
    WindowHandle window = CreateAppWindow(desc, nullptr);
    if (window == kNoWindow) return false;
    DisplayFacts facts;
    facts.description = "bench";
    facts.modes = {{64, 64, 32}};
    device.EnumerateAdapters({facts});
    device.SetDisplayMode(64, 64, 32, 0);
    device.SetWaitForVerticalRetrace(false);
    if (device.CreateDevice(window) != 0) return false;
    services.geometry.Initialize(window);
    services.textures.Initialize(kFmtX8R8G8B8, nullptr);
    return true;
  }();
  return ok ? &services : nullptr;
}

void BM_EmdParse(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Grid();
  for (auto _ : state) {
    EmdFile file;
    std::string error;
    if (!ParseEmd(bytes.data(), bytes.size(), file, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(file.objects.data());
  }
  state.SetItemsProcessed(state.iterations() * kColumns * kRows);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_EmdParse)->Unit(benchmark::kMillisecond);

void BM_EmdCornerKeys(benchmark::State& state) {
  EmdFile file;
  std::string error;
  ParseEmd(Grid().data(), Grid().size(), file, error);
  for (auto _ : state) {
    EmdObjectGeometry geometry;
    if (!BuildEmdGeometry(file.objects[0], 4, geometry, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(geometry.vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_EmdCornerKeys)->Unit(benchmark::kMillisecond);

// Parse plus GPU build; the same mesh is loaded again each time, reusing its
// buffer slots as a retried cache entry would.
void BM_EmdMeshLoad(benchmark::State& state) {
  RenderServices* render = HeadlessDevice();
  if (render == nullptr) {
    state.SkipWithError("no headless GL device");
    return;
  }
  const std::vector<uint8_t>& bytes = Grid();
  EmdMesh mesh(*render);
  for (auto _ : state) {
    if (!mesh.Load("Data/Meshes/grid.EMD", bytes.data(), bytes.size())) state.SkipWithError("load failed");
  }
  state.counters["gpu_vertices"] = mesh.Loaded() ? mesh.Object(0).gpuVertexCount : 0;
  state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_EmdMeshLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
