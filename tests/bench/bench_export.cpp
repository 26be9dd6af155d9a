// bench_export: the demo exported as a stand-alone saver, in the demo's
// staged pack folder (build/saver_pack_data, the editor's working folder):
// collecting its files, then the whole export at compression levels 0, 3
// and 5 (3 is the shipped pack's). Compression is expected to dominate.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/temp_folder.h"
#include "export/saver_export.h"
#include "export/scene_files.h"

namespace {

namespace fs = std::filesystem;

// A copy of the demo's folder with a description naming its pictures; the
// process works inside it.
struct DemoFolder {
  DemoFolder() {
    fs::copy(fs::path(KETRA_BUILD_DIR) / "saver_pack_data", work, fs::copy_options::recursive);
    std::ofstream(work / "export.ini") << "[EXPORT]\nOutDirectory=OUT\nSettings=Data/cfg/settings.txt\n"
                                          "Icon=Data/Bitmap/Logo.bmp\n[DIALOG]\nDialog_text=Data/cfg/Text.txt\n";
    fs::current_path(work);
  }
  TempFolder temp{"ketra_bench_export_"};
  fs::path work = fs::path(temp.path) / "work";
};

DemoFolder& Demo() {
  static DemoFolder demo;
  return demo;
}

class Quiet : public ExportProgress {
 public:
  void Line(const std::string&) override {}
};

void BM_CollectSceneFiles(benchmark::State& state) {
  Demo();
  size_t files = 0;
  for (auto _ : state) {
    ExportFileList list;
    std::string error;
    if (!CollectSceneFiles("Data/Scene.xml", ExportKind::kSaver, list, error)) state.SkipWithError(error.c_str());
    files = list.Names().size();
  }
  state.counters["files"] = double(files);
}
BENCHMARK(BM_CollectSceneFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportSaver(benchmark::State& state) {
  Demo();
  ExportFileList list;
  std::string error;
  CollectSceneFiles("Data/Scene.xml", ExportKind::kSaver, list, error);
  ExportRequest request;
  request.iniPath = "export.ini";
  request.sceneFile = "Data/Scene.xml";
  request.saverTemplate = std::string(KETRA_BUILD_DIR) + "/bin/ketra3d-saver";
  request.files = list.Names();
  request.packLevel = int(state.range(0));
  Quiet quiet;
  size_t packBytes = 0;
  for (auto _ : state) {
    ExportResult result = ExportSaver(request, quiet);
    if (!result.ok) state.SkipWithError(result.message.c_str());
    packBytes = result.packBytes;
  }
  state.counters["pack_bytes"] = double(packBytes);
}
BENCHMARK(BM_ExportSaver)->Arg(0)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
