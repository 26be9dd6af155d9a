// bench_editor_history: what one undo step costs on the demo scene. A step
// is the scene's saved text (taken after every completed edit and compared
// with the last one) and its restore is a Clear and a load from that text;
// the counters give the bytes one step keeps.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "editor/editor_history.h"
#include "nodes/all_types.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

// The demo scene, read from the content folder (its meshes are read from there too).
struct DemoScene {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  bool loaded = false;
  DemoScene() {
    if (chdir(KETRA_CONTENT_DIR) != 0) return;
    scene.Initialise();
    loaded = scene.LoadScene("Data/Scene.xml") == kSceneLoaded && scene.ObjectCount() > 0;
  }
};

DemoScene& Demo() {
  static DemoScene demo;
  return demo;
}

void BM_TakeSnapshot(benchmark::State& state) {
  Scene& scene = Demo().scene;
  if (!Demo().loaded) state.SkipWithError("the demo scene did not load");
  size_t bytes = 0;
  for (auto _ : state) {
    EditorHistory::Snapshot s = EditorHistory::Take(scene);
    bytes = s.text.size();
    benchmark::DoNotOptimize(s);
  }
  state.counters["bytes_per_step"] = double(bytes);
  state.counters["nodes"] = scene.ObjectCount() + scene.ControllerCount();
}
BENCHMARK(BM_TakeSnapshot)->Unit(benchmark::kMillisecond);

// A completed GUI action that changed nothing: the text taken and compared.
void BM_RecordUnchanged(benchmark::State& state) {
  Scene& scene = Demo().scene;
  if (!Demo().loaded) state.SkipWithError("the demo scene did not load");
  EditorHistory history;
  history.Reset(scene);
  for (auto _ : state) benchmark::DoNotOptimize(history.Record(scene));
}
BENCHMARK(BM_RecordUnchanged)->Unit(benchmark::kMillisecond);

// An undo: the scene rebuilt from the previous step's text.
void BM_UndoRedo(benchmark::State& state) {
  Scene& scene = Demo().scene;
  if (!Demo().loaded) state.SkipWithError("the demo scene did not load");
  EditorHistory history;
  history.Reset(scene);
  scene.ObjectAt(0)->position[0] += 1;
  history.Record(scene);
  for (auto _ : state) {
    benchmark::DoNotOptimize(history.Undo(scene));
    benchmark::DoNotOptimize(history.Redo(scene));
  }
  state.counters["restores"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMillisecond);

// The memory of a full history: the steps' texts together.
void BM_FullHistoryBytes(benchmark::State& state) {
  Scene& scene = Demo().scene;
  if (!Demo().loaded) state.SkipWithError("the demo scene did not load");
  size_t bytes = 0;
  for (auto _ : state) {
    EditorHistory history;
    history.Reset(scene);
    for (int i = 0; i < history.MaxSteps(); ++i) {
      scene.ObjectAt(0)->position[0] += 1;
      history.Record(scene);
    }
    bytes = history.Bytes();
  }
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_FullHistoryBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
